// GoogleTest main with a QApplication on the offscreen platform, so tests can
// create windows on a machine without a display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// True when the program has Qt WebEngine loaded: its mapped files name the
// library. Raw reads into a fixed buffer: this runs before the sanitizer's
// allocator is ready.
bool webEngineLoaded() {
    static const char kName[] = "libQt6WebEngineCore";
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[8192 + sizeof kName];
    size_t kept = 0;  // the tail of the last read, so a name across two reads is found
    bool found = false;
    for (;;) {
        const ssize_t n = read(fd, buf + kept, sizeof buf - kept - 1);
        if (n <= 0) break;
        const size_t len = kept + static_cast<size_t>(n);
        buf[len] = 0;
        if (memmem(buf, len, kName, sizeof kName - 1)) {
            found = true;
            break;
        }
        kept = std::min(len, sizeof kName - 1);
        memmove(buf, buf + len - kept, kept);
    }
    close(fd);
    return found;
}
}  // namespace

// Qt WebEngine (the system's Chromium) frees some of its own objects with a
// sized delete of another type, which AddressSanitizer stops on: that one
// check is off in the test programs that load it (read only under the
// sanitizer).
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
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
