// GoogleTest main with a QApplication on the offscreen platform, so tests can
// create windows on a machine without a display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/syscall.h>

#include <QApplication>
#include <cstdlib>
#include <string>

namespace {
// True when the program has Qt WebEngine loaded: its mapped files name the
// library. This runs while the sanitizer starts, before its shadow memory
// and interceptors are there: no instrumentation, only system calls.
__attribute__((no_sanitize("address", "undefined"))) bool webEngineLoaded() {
    static const char kName[] = "libQt6WebEngineCore";  // its first letter occurs once in it
    constexpr long kLen = sizeof kName - 1;
    static char buf[8192];
    const long fd = syscall(SYS_openat, AT_FDCWD, "/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    long matched = 0;
    bool found = false;
    while (!found) {
        const long n = syscall(SYS_read, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long i = 0; i < n && !found; ++i) {
            matched = buf[i] == kName[matched] ? matched + 1 : (buf[i] == kName[0] ? 1 : 0);
            found = matched == kLen;
        }
    }
    syscall(SYS_close, fd);
    return found;
}
}  // namespace

// Qt WebEngine (the system's Chromium) frees some of its own objects with a
// sized delete of another type, which AddressSanitizer stops on: that one
// check is off in the test programs that load it (read only under the
// sanitizer).
extern "C" __attribute__((visibility("default"), used, no_sanitize("address", "undefined"))) const char*
__asan_default_options() {
    return webEngineLoaded() ? "new_delete_type_mismatch=0" : "";
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR")) {  // Qt wants a private runtime folder
        const std::string dir = "/tmp/vq-runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
