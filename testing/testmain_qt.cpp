// GoogleTest main with a QApplication on the offscreen platform, so tests can
// create windows on a machine without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <QApplication>
#include <cstdlib>
#include <string>

// Qt WebEngine (the system's Chromium) frees some of its own objects with a
// sized delete of another type, which AddressSanitizer stops on: that one
// check is off in the Qt test programs (read only under the sanitizer).
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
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
