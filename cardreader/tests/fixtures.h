// Test helpers: a shared-memory name of its own, removed at the end, and a
// reader folder holding the simulated reader under the library names.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "cardreader/service.h"
#include "cardreader/shared_area.h"
#include "testing/testkit.h"

namespace cardreader::testing {

class AreaName {
public:
    AreaName() {
        static std::atomic<int> n{0};
        name_ = "vqt_cvr_" + std::to_string(::getpid()) + "_" + std::to_string(n++);
    }
    ~AreaName() { SharedArea::unlink(name_); }
    const std::string& str() const { return name_; }

private:
    std::string name_;
};

// The service's folder as the build lays it out: build/program/IDC.
inline std::filesystem::path builtServiceFolder() { return testkit::buildProgramFolder() / "IDC"; }

// The simulated reader, copied in as each reader library.
inline void installSimReader(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path sim = builtServiceFolder() / kSimLibrary;
    fs::create_directories(folder / "Lib");
    for (const char* name : {kCvrLibrary, kSynLibrary, kKioskLibrary})
        fs::copy_file(sim, folder / name, fs::copy_options::overwrite_existing);
}

}  // namespace cardreader::testing
