// The test kit itself: folders, ports, fixture server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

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

TEST(FreeTcpPort, GivesUsablePort) {
    int port = testkit::freeTcpPort();
    EXPECT_GT(port, 1024);
    EXPECT_LT(port, 65536);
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
