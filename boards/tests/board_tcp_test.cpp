// The board connection table on its own: frames queued for a board that
// stopped reading go out on its next connection, whole and in order.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <malloc.h>

#include <atomic>
#include <functional>
#include <memory>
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

namespace {

using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds bound = 20s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::size_t queuedFor(const boards::BoardTcpServer& s, const std::string& ip) {
    for (const auto& e : s.table())
        if (e.ip == ip) return e.queued;
    return 0;
}

std::size_t heapInUse() { return ::mallinfo2().uordblks; }

struct TcpSite {
    testkit::TempProgramFolder pf;
    boards::BoardReceiveRing ring;
    std::unique_ptr<boards::BoardTcpServer> server;
    explicit TcpSite(boards::BoardTcpLimits limits = {}) {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        server = std::make_unique<boards::BoardTcpServer>(
            ring, [](const std::string& ip) { return ip.rfind("127.0.4.", 0) == 0; }, nullptr, limits);
    }
};

// Stops and starts (as the receive thread's retry and the service's stop
// do) while workers send to a board that takes nothing: nothing of the
// server is touched by both sides unguarded, and no write goes to a
// descriptor closed by the stop.
TEST(BoardTcp, StopsAndStartsBesideSendsAreSafe) {
    TcpSite site;
    ASSERT_TRUE(site.server->start("127.0.0.1", 0));
    std::atomic<bool> done{false};
    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i)
        senders.emplace_back([&] {
            const std::string f = boardfixture::frame(0x04, std::string(2000, 'w'));
            while (!done) site.server->send("127.0.4.1", f);
        });
    for (int round = 0; round < 30; ++round) {
        const int fd = connectFrom("127.0.4.1", site.server->port(), 2048);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(waitUntil([&] { return site.server->connected("127.0.4.1"); }));
        ASSERT_TRUE(waitUntil([&] { return queuedFor(*site.server, "127.0.4.1") > 0; }));
        if (round % 2) {
            site.server->stop();
        }
        ASSERT_TRUE(site.server->start("127.0.0.1", 0));
        ::close(fd);
    }
    done = true;
    for (auto& t : senders) t.join();
    site.server->stop();
}

// A board that takes nothing while heartbeat replies pile up: the queue
// holds little more memory than its bytes, the replies go with the
// connection (frames of other messages stay for the next one), and all
// queues together stay within their bound.
TEST(BoardTcp, AQueueNotTakenIsCompactLosesItsRepliesAtTheCloseAndIsBounded) {
    boards::BoardTcpLimits limits;
    limits.sendTimeout = 600s;
    limits.maxQueuedBytes = std::size_t(32) << 20;
    limits.maxQueuedTotal = std::size_t(16) << 20;
    TcpSite site(limits);
    ASSERT_TRUE(site.server->start("127.0.0.1", 0));
    const int fd = connectFrom("127.0.4.2", site.server->port(), 2048);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(waitUntil([&] { return site.server->connected("127.0.4.2"); }));
    const std::string reply = boardfixture::frame(0x01, {});
    ASSERT_EQ(reply.size(), 20u);
    const std::size_t before = heapInUse();
    constexpr int kReplies = 400000;  // 8 MB of replies
    for (int i = 0; i < kReplies; ++i) ASSERT_TRUE(site.server->send("127.0.4.2", reply)) << i;
    const std::string title = boardfixture::message("push_tvboard_title", "{\"projectname\":\"一号楼\"}");
    ASSERT_TRUE(site.server->send("127.0.4.2", title));
    const std::size_t queued = queuedFor(*site.server, "127.0.4.2");
    ASSERT_GT(queued, std::size_t(kReplies) * 20 / 2);
    const std::size_t grown = heapInUse() - before;
    EXPECT_LT(grown, queued * 3 / 2) << "heap grown " << grown << " for " << queued << " bytes queued";

    // A second board that takes nothing meets the bound of all queues.
    const int fd2 = connectFrom("127.0.4.3", site.server->port(), 2048);
    ASSERT_GE(fd2, 0);
    ASSERT_TRUE(waitUntil([&] { return site.server->connected("127.0.4.3"); }));
    const std::string big = boardfixture::frame(0x04, std::string(1 << 20, 'b'));
    int taken = 0;
    while (taken < 64 && site.server->send("127.0.4.3", big)) ++taken;
    EXPECT_LT(taken, 64);
    std::size_t total = 0;
    for (const auto& e : site.server->table()) total += e.queued;
    EXPECT_LE(total, limits.maxQueuedTotal);

    ::close(fd);
    ASSERT_TRUE(waitUntil([&] { return !site.server->connected("127.0.4.2"); }));
    // Only the title waits for the next connection.
    EXPECT_EQ(queuedFor(*site.server, "127.0.4.2"), title.size());
    EXPECT_LT(heapInUse(), before + std::size_t(1 << 20) + std::size_t(taken) * big.size() * 3 / 2);
    const int again = connectFrom("127.0.4.2", site.server->port(), 1 << 20);
    ASSERT_GE(again, 0);
    const std::string got = readAll(again, 1000);
    bool tail = false;
    EXPECT_EQ(sequences(got, &tail).size(), 1u) << "the title alone, whole";
    EXPECT_FALSE(tail);
    EXPECT_NE(got.find("push_tvboard_title"), std::string::npos);
    ::close(again);
    ::close(fd2);
    site.server->stop();
}

// A board that floods frames: the frame of another board that comes later
// enters the ring after a share of the flood, not after all of it.
TEST(BoardTcp, ABacklogDoesNotHoldAnotherConnectionsFrame) {
    TcpSite site;
    ASSERT_TRUE(site.server->start("127.0.0.1", 0));
    const int flood = connectFrom("127.0.4.4", site.server->port(), 1 << 20);
    const int good = connectFrom("127.0.4.5", site.server->port(), 1 << 20);
    ASSERT_GE(flood, 0);
    ASSERT_GE(good, 0);
    ASSERT_TRUE(waitUntil([&] { return site.server->connected("127.0.4.4") && site.server->connected("127.0.4.5"); }));
    std::string burst;
    for (int i = 0; i < 5000; ++i) burst += boardfixture::heartbeat();
    std::atomic<bool> done{false};
    std::thread flooder([&] {
        while (!done)
            if (::send(flood, burst.data(), burst.size(), MSG_NOSIGNAL) <= 0) break;
    });
    // The ring is full and the flood waits behind it.
    ASSERT_TRUE(waitUntil([&] { return site.ring.size() >= 100; }));
    const std::string mine = boardfixture::message("mine", "{}");
    ASSERT_EQ(::send(good, mine.data(), mine.size(), MSG_NOSIGNAL), static_cast<ssize_t>(mine.size()));
    int before = 0;
    bool found = false;
    while (!found && before < 20000) {
        auto e = site.ring.popWait(5s);
        if (!e) break;
        if (e->ip == "127.0.4.5") found = true;
        else ++before;
    }
    done = true;
    ::shutdown(flood, SHUT_RDWR);
    flooder.join();
    EXPECT_TRUE(found);
    EXPECT_LT(before, 1000) << "flood frames taken before the other board's";
    ::close(flood);
    ::close(good);
    site.server->stop();
}

}  // namespace
