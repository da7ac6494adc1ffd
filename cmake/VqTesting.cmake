# vq_add_test(NAME name SOURCES ... LIBS ... [QT] [MARIADB])
# A GoogleTest binary with the shared test main. QT gives it a QApplication on
# the offscreen platform; MARIADB makes its tests require the private MariaDB
# server fixture (see testing/mariadb-fixture.sh).
include(GoogleTest)
function(vq_add_test)
  cmake_parse_arguments(T "QT;MARIADB" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT VQ_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  # Test binaries stay out of the program folder.
  set_target_properties(${T_NAME} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin
    BUILD_RPATH "${VQ_PROGRAM_DIR}")
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE vq_testmain_qt ${T_LIBS})
  else()
    target_link_libraries(${T_NAME} PRIVATE vq_testmain ${T_LIBS})
  endif()
  if(T_MARIADB)
    set(fixture FIXTURES_REQUIRED mariadb)
  else()
    set(fixture "")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES TIMEOUT 600 ${fixture})
endfunction()

# vq_add_fuzz(NAME name SOURCES ... LIBS ... [RUNS n] [CORPUS files...])
# A libFuzzer target (LLVMFuzzerTestOneInput) with a seed corpus of valid
# messages. In the normal build it is linked with testing/fuzz_driver.cpp and
# run by CTest as a bounded smoke run over the corpus and random inputs. With
# -DVQ_FUZZ=ON (clang) every library is built with coverage instrumentation
# and AddressSanitizer + UndefinedBehaviorSanitizer (below), the target links
# libFuzzer, and CTest runs it for a few thousand inputs over its corpus.
if(VQ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VQ_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  # The code under test is instrumented, not only the harness.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# Shared libraries link with --no-undefined, except where clang leaves the
# sanitizer runtime to the executable: its symbols stay undefined in a
# library until the program that loads it brings them.
set(VQ_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (VQ_FUZZ OR VQ_SANITIZE))
  set(VQ_NO_UNDEFINED "")
endif()

function(vq_add_fuzz)
  cmake_parse_arguments(F "" "NAME;RUNS" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(VQ_FUZZ)
    add_executable(${F_NAME} ${F_SOURCES})
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set_target_properties(${F_NAME} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
      BUILD_RPATH "${VQ_PROGRAM_DIR}")
    # The seed files (some made at build time) listed beside the target for
    # real runs: fuzz/<name>.seeds, one path a line.
    string(REPLACE ";" "\n" seeds "${F_CORPUS}")
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${F_NAME}.seeds "${seeds}\n")
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} -runs=5000 -max_total_time=60 ${F_CORPUS})
    set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 600)
  elseif(VQ_BUILD_TESTS)
    add_executable(${F_NAME} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/testing/fuzz_driver.cpp)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set_target_properties(${F_NAME} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin
      BUILD_RPATH "${VQ_PROGRAM_DIR}")
    # RUNS: fewer generated inputs for a target whose every input is slow.
    set(runs "")
    if(F_RUNS)
      set(runs -runs=${F_RUNS})
    endif()
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${runs} ${F_CORPUS})
    set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 600)
  endif()
endfunction()
