// Program start-up: a second copy exits at once while the first keeps running.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>

#include "testing/testkit.h"

namespace {

// Starts a copy of the built program inside `folder` with its own runtime
// folder, on the offscreen platform.
pid_t startProgram(const std::filesystem::path& folder, const std::filesystem::path& runtime) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const std::string exe = (folder / "Vardeliq").string();
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool lockHeld(const std::filesystem::path& lock) {
    const int fd = open(lock.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

TEST(Startup, SecondCopyExitsAtOnceAndTheFirstKeepsRunning) {
    testkit::TempProgramFolder pf;
    const auto runtime = pf.path() / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::copy_file(testkit::buildProgramFolder() / "Vardeliq", pf.path() / "Vardeliq");

    const pid_t first = startProgram(pf.path(), runtime);
    QElapsedTimer t;
    t.start();
    while (!lockHeld(runtime / "Dravik.lock") && t.elapsed() < 20000) QThread::msleep(20);
    ASSERT_TRUE(lockHeld(runtime / "Dravik.lock")) << "first copy never took the lock";
    // The process keeps the program's name.
    EXPECT_EQ(testkit::readFile("/proc/" + std::to_string(first) + "/comm"), "Vardeliq\n");

    const pid_t second = startProgram(pf.path(), runtime);
    int status = -1;
    t.restart();
    pid_t done = 0;
    while ((done = waitpid(second, &status, WNOHANG)) == 0 && t.elapsed() < 10000) QThread::msleep(20);
    EXPECT_EQ(done, second) << "second copy did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "first copy ended";
    EXPECT_TRUE(lockHeld(runtime / "Dravik.lock"));
    kill(first, SIGKILL);
    waitpid(first, &status, 0);
    if (done == 0) {
        kill(second, SIGKILL);
        waitpid(second, &status, 0);
    }
    // The kernel released the lock with the process.
    EXPECT_FALSE(lockHeld(runtime / "Dravik.lock"));
}

}  // namespace
