// The test kit itself: folders, ports, fixture server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "testing/testkit.h"

TEST(TempProgramFolder, HasProgramSubfoldersAndIsRemoved) {
    std::filesystem::path p;
    {
        testkit::TempProgramFolder f;
        p = f.path();
        EXPECT_TRUE(std::filesystem::is_directory(p / "iniconfig"));
        EXPECT_TRUE(std::filesystem::is_directory(p / "Data"));
        EXPECT_TRUE(std::filesystem::is_directory(p / "LOG"));
        EXPECT_EQ(f.str().back(), '/');
    }
    EXPECT_FALSE(std::filesystem::exists(p));
}

TEST(RefusingPort, RefusesConnectionsWhileItLives) {
    const testkit::RefusingPort closed;
    EXPECT_GT(closed.port(), 0);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(closed.port()));
    EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(errno, ECONNREFUSED);
    ::close(fd);
    // Nobody else can bind it meanwhile.
    const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_NE(::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(other);
}

// With every picture block taken by others, the picture ports wait for one
// to come free instead of taking a port of no block. The blocks are those of
// a temporary folder of this test's own: holding the run's real blocks would
// starve the other test processes that wait for a picture block meanwhile.
TEST(PicturePorts, WaitForABlockWhenEveryOneIsTaken) {
    constexpr int kFirst = 10000, kBlock = 2000, kBlocks = 11;
    const testkit::TempProgramFolder tmp;
    const char* old = std::getenv("TMPDIR");
    const std::string oldTmp = old ? old : "";
    ::setenv("TMPDIR", tmp.str().c_str(), 1);
    const auto dir = std::filesystem::temp_directory_path() / "vq-picture-ports";
    std::filesystem::create_directories(dir);
    std::vector<int> held;
    for (int k = 0; k < kBlocks; ++k) {
        const int fd = ::open((dir / ("block" + std::to_string(k))).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "block " << k;
        held.push_back(fd);
    }
    ::unsetenv("DEVLINKA_PICTURE_PORT");
    std::atomic<bool> done{false};
    std::thread t([&] {
        testkit::usePrivatePicturePorts();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool early = done;
    const int freed = 4;
    ::close(held[freed]);
    t.join();
    for (int k = 0; k < kBlocks; ++k)
        if (k != freed) ::close(held[k]);
    if (old)
        ::setenv("TMPDIR", oldTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_FALSE(early) << "did not wait for a block";
    const char* port = std::getenv("DEVLINKA_PICTURE_PORT");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(std::atoi(port), kFirst + freed * kBlock);
}

// Ports handed out across several blocks: distinct, never a default port,
// bindable for TCP on any loopback address and for UDP, and their block is
// locked against every other opener while this process runs.
TEST(HeldPort, DistinctFreeOnEveryLoopbackAddressAndLocked) {
    std::set<int> seen;
    for (int i = 0; i < 120; ++i) {
        const int port = testkit::heldPort();
        ASSERT_TRUE(seen.insert(port).second) << port;
        ASSERT_GE(port, 2000);
        ASSERT_LT(port, 10000);
        for (int d : {3306, 3316, 9000, 9801, 9851, 9888, 9899}) ASSERT_NE(port, d);
    }
    auto bindOn = [](int type, const char* ip, int port) {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, ip, &a.sin_addr);
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    };
    for (int port : seen) {
        EXPECT_TRUE(bindOn(SOCK_STREAM, "127.0.0.1", port)) << port;
        EXPECT_TRUE(bindOn(SOCK_STREAM, "127.0.0.77", port)) << port;
        EXPECT_TRUE(bindOn(SOCK_DGRAM, "127.0.0.1", port)) << port;
    }
    const auto dir = std::filesystem::temp_directory_path() / "vq-held-ports";
    std::set<int> blocks;
    for (int port : seen) blocks.insert((port - 2000) / 50);
    EXPECT_GE(blocks.size(), 3u);
    for (int k : blocks) {
        const int fd = ::open((dir / ("block" + std::to_string(k))).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "block " << k << " is not held";
        ::close(fd);
    }
}
