// The board connection table on its own: frames queued for a board that
// stopped reading go out on its next connection, whole and in order.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "base/paths.h"
#include "board_fixture.h"
#include "boards/board_tcp.h"
#include "testing/testkit.h"

namespace {

int connectFrom(const char* source, int port, int receiveBuffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &src.sin_addr);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Every byte until the far side closes or `ms` pass without data.
std::string readAll(int fd, int ms) {
    std::string out;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// The sequence numbers of the whole frames at the start of `s`, and whether
// anything else is left.
std::vector<std::uint32_t> sequences(const std::string& s, bool* tail) {
    std::vector<std::uint32_t> out;
    std::size_t at = 0;
    while (s.size() - at >= 20 && s.compare(at, 4, "VXKT") == 0) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
        const std::uint32_t len = p[16] | (p[17] << 8) | (p[18] << 16) | (std::uint32_t(p[19]) << 24);
        if (s.size() - at - 20 < len) break;
        out.push_back(p[12] | (p[13] << 8) | (p[14] << 16) | (std::uint32_t(p[15]) << 24));
        at += 20 + len;
    }
    *tail = at != s.size();
    return out;
}

TEST(BoardTcp, FramesQueuedForABoardGoOutOnItsNextConnection) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    boards::BoardReceiveRing ring;
    std::vector<std::pair<std::string, bool>> events;
    std::mutex m;
    boards::BoardTcpServer server(
        ring, [](const std::string& ip) { return ip == "127.0.0.91"; },
        [&](const std::string& ip, bool on) {
            std::lock_guard lock(m);
            events.emplace_back(ip, on);
        },
        boards::BoardTcpLimits{std::chrono::seconds(60), std::chrono::seconds(60), std::size_t(64) << 20});
    ASSERT_TRUE(server.start("127.0.0.1", 0));
    const int stuck = connectFrom("127.0.0.91", server.port(), 4096);
    ASSERT_GE(stuck, 0);
    for (int i = 0; i < 4000 && !server.connected("127.0.0.91"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(server.connected("127.0.0.91"));
    // The board reads nothing: frames pile up on its entry.
    constexpr int kFrames = 300;
    for (std::uint32_t i = 1; i <= kFrames; ++i)
        ASSERT_TRUE(server.send("127.0.0.91", boardfixture::frame(0x04, std::string(60000, 'a'), i)));
    ASSERT_GT(server.table().at(0).queued, 0u);
    // It connects again: the old connection is closed, the rest follows on the new one.
    const int fresh = connectFrom("127.0.0.91", server.port(), 1 << 20);
    ASSERT_GE(fresh, 0);
    const std::string before = readAll(stuck, 2000);
    const std::string after = readAll(fresh, 1000);
    bool tail = false;
    const std::vector<std::uint32_t> got = sequences(after, &tail);
    EXPECT_FALSE(tail) << "only whole frames on the new connection";
    ASSERT_FALSE(got.empty());
    bool oldTail = false;
    const std::vector<std::uint32_t> old = sequences(before, &oldTail);
    // In order, nothing lost: what the old connection did not deliver whole comes again.
    const std::uint32_t firstNew = old.empty() ? 1 : old.back() + 1;
    EXPECT_EQ(got.front(), firstNew);
    for (std::size_t i = 1; i < got.size(); ++i) ASSERT_EQ(got[i], got[i - 1] + 1);
    EXPECT_EQ(got.back(), static_cast<std::uint32_t>(kFrames));
    EXPECT_EQ(server.table().size(), 1u);
    EXPECT_EQ(server.table().at(0).queued, 0u);
    // A peer the filter does not know is closed at once.
    const int other = connectFrom("127.0.0.92", server.port(), 4096);
    ASSERT_GE(other, 0);
    EXPECT_EQ(readAll(other, 2000), "");
    ::close(other);
    ::close(stuck);
    ::close(fresh);
    server.stop();
    std::lock_guard lock(m);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), std::make_pair(std::string("127.0.0.91"), true));
}

}  // namespace
