// Visitor terminal intake over 127.0.0.1 with a fixture terminal.
#include <gtest/gtest.h>

#include <QThread>
#include <map>
#include <set>

#include "base/paths.h"
#include "boards/vxkt_frame.h"
#include "visitors/visitor_intake.h"
#include "testing/testkit.h"
#include "tools/visitorfixture/visitor_fixture.h"

namespace {

// Drives takeVxktFrame by hand on one buffer that grows the way a socket's would. A call removes
// at most one frame from the front. A false result means either that more bytes are needed or,
// with tooLong set, that the frame exceeds the limit passed in.
TEST(VxktFrame, SkipsGarbageWaitsForSplitFramesAndTakesMergedOnes) {
    const std::string a = fixture::vxktFrame(4, 1, R"({"message":"login"})");
    const std::string b = fixture::vxktFrame(1, 2, "");
    // The stray "VX" is a false start of the magic placed right before the real one, so the scan
    // has to go past it and still find "VXKT" two bytes later. Ten bytes of the frame are less
    // than its 20-byte header, so no length can be read yet.
    std::string buf = "xxVX" + a.substr(0, 10);
    std::string frame;
    bool tooLong = false;
    EXPECT_FALSE(app::takeVxktFrame(buf, 1024, &frame, &tooLong));
    EXPECT_EQ(buf, a.substr(0, 10));  // garbage dropped, partial frame kept
    // Completes the first frame and appends a whole second one plus two loose bytes, so the next
    // two calls succeed without new input and the third one fails.
    buf += a.substr(10) + b + "VX";
    ASSERT_TRUE(app::takeVxktFrame(buf, 1024, &frame, &tooLong));
    EXPECT_EQ(frame, a);
    ASSERT_TRUE(app::takeVxktFrame(buf, 1024, &frame, &tooLong));
    EXPECT_EQ(frame, b);
    EXPECT_EQ(frame.size(), 20u);
    EXPECT_FALSE(app::takeVxktFrame(buf, 1024, &frame, &tooLong));
    // The tail stays in the buffer because it may be the start of the next magic; dropping it
    // would lose a frame split after its second byte.
    EXPECT_EQ(buf, "VX");

    // The body of 2000 bytes alone is over the limit of 1024. The frame is complete here, so the
    // refusal comes from its size and not from missing bytes.
    std::string big = fixture::vxktFrame(4, 3, std::string(2000, 'x'));
    EXPECT_FALSE(app::takeVxktFrame(big, 1024, &frame, &tooLong));
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(app::toHexText(std::string("\x0A\xff", 2)), "0AFF");
}

// Runs one server per test with its ring and address filter. Members are destroyed in reverse
// order, so the server goes first, while the ring it was given and the set its filter reads still
// exist. Keep server declared last.
class VisitorIntake : public ::testing::Test {
protected:
    void SetUp() override { app::setProgramFolder(QString::fromStdString(pf.str())); }
    // An empty set admits every address; otherwise only the listed ones pass. Returns whether the
    // server is listening.
    bool startServer(std::set<std::string> allowed, app::VisitorIntakeLimits limits = {}) {
        // Filled before the server exists, because the filter reads this member through the
        // captured fixture and may be asked as soon as the server listens.
        allowed_ = std::move(allowed);
        server = std::make_unique<app::VisitorIntakeServer>(
            ring, [this](const std::string& ip) { return allowed_.empty() || allowed_.count(ip) > 0; }, limits);
        // Port 0 lets the system pick a free port, so tests do not collide; terminals read the
        // real one from server->port().
        return server->start("127.0.0.1", 0);
    }
    // Waits for one ring entry and gives an empty optional when the time runs out. Tests that
    // expect no entry pass a short wait, since they spend it in full.
    std::optional<app::TDataStr> next(int ms = 3000) { return ring.popWait(std::chrono::milliseconds(ms)); }
    testkit::TempProgramFolder pf;
    app::VisitorRing ring;
    std::set<std::string> allowed_;
    std::unique_ptr<app::VisitorIntakeServer> server;
};

TEST_F(VisitorIntake, KnownTerminalFeedsTheRingFrameByFrame) {
    ASSERT_TRUE(startServer({"127.0.0.1"}));
    fixture::VisitorTerminal t;
    ASSERT_TRUE(t.connect(server->port()));
    const std::string f1 = fixture::vxktFrame(4, 0x75400000, R"({"message":"register","data":{"serial":"S1"}})");
    const std::string f2 = fixture::vxktFrame(1, 7, "");
    // Cuts the first frame at byte 15, inside its header, behind leading garbage. The pause makes
    // it likely that the server reads this part by itself before the rest arrives together with
    // the second frame.
    ASSERT_TRUE(t.send("garbage" + f1.substr(0, 15)));
    QThread::msleep(50);
    ASSERT_TRUE(t.send(f1.substr(15) + f2));
    auto e1 = next();
    ASSERT_TRUE(e1);
    EXPECT_EQ(e1->peer, "127.0.0.1");
    EXPECT_EQ(e1->data, app::toHexText(f1));
    // 56 58 4B 54 are the ASCII codes of "VXKT": the entry starts at the magic, with the garbage
    // before it gone.
    EXPECT_EQ(e1->data.substr(0, 8), "56584B54");
    auto e2 = next();
    ASSERT_TRUE(e2);
    EXPECT_EQ(e2->data, app::toHexText(f2));
    EXPECT_FALSE(next(100));

    const auto table = server->connections();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_TRUE(table[0].connected);
    EXPECT_TRUE(server->sendTo(e1->conn, "reply"));
    EXPECT_EQ(t.receive(2000), "reply");
    // A handle that belongs to no connection is refused, not routed to the one terminal that is
    // there.
    EXPECT_FALSE(server->sendTo(e1->conn + 1000, "reply"));
}

TEST_F(VisitorIntake, UnknownPeerIsRefusedAndLogged) {
    ASSERT_TRUE(startServer({"127.0.0.1"}));
    fixture::VisitorTerminal t;
    // The second argument is the address the terminal connects from. The connect itself succeeds
    // even for a refused peer, because the kernel completes the TCP handshake before the server
    // looks at the address; the refusal shows as a close afterwards.
    ASSERT_TRUE(t.connect(server->port(), "127.0.0.2"));
    t.send(fixture::vxktFrame(4, 1, R"({"message":"login"})"));
    EXPECT_TRUE(t.closedByPeer(3000));
    EXPECT_FALSE(next(200));
    EXPECT_TRUE(server->connections().empty());
}

// Both addresses end in .20, so a key made from the last part alone would merge the two terminals
// into one entry.
TEST_F(VisitorIntake, TerminalsAreKeyedByTheirWholeAddress) {
    ASSERT_TRUE(startServer({"127.0.1.20", "127.0.2.20"}));
    fixture::VisitorTerminal a, b;
    ASSERT_TRUE(a.connect(server->port(), "127.0.1.20"));
    ASSERT_TRUE(b.connect(server->port(), "127.0.2.20"));
    a.send(fixture::vxktFrame(4, 1, R"({"message":"a"})"));
    b.send(fixture::vxktFrame(4, 2, R"({"message":"b"})"));
    std::map<std::string, std::uint64_t> peers;
    // The two frames may arrive in either order, so the handles are collected by peer address. Two
    // map entries after two frames prove that each terminal delivered one.
    for (int i = 0; i < 2; ++i) {
        auto e = next();
        ASSERT_TRUE(e);
        peers[e->peer] = e->conn;
    }
    ASSERT_EQ(peers.size(), 2u);
    ASSERT_EQ(peers.count("127.0.1.20"), 1u);
    EXPECT_NE(peers["127.0.1.20"], peers["127.0.2.20"]);
    EXPECT_EQ(server->connections().size(), 2u);
    EXPECT_TRUE(server->sendTo(peers["127.0.1.20"], "to-a"));
    EXPECT_EQ(a.receive(2000), "to-a");
    EXPECT_EQ(b.receive(100), "");

    // A reconnect from the same address reuses its entry.
    a.close();
    // The server notices the close on its own time, so this polls for up to 2 s (100 times 20 ms).
    // The entry remains in the table, marked as not connected.
    for (int i = 0; i < 100 && server->connections()[0].connected; ++i) QThread::msleep(20);
    EXPECT_FALSE(server->connections()[0].connected);
    ASSERT_TRUE(a.connect(server->port(), "127.0.1.20"));
    a.send(fixture::vxktFrame(4, 3, R"({"message":"again"})"));
    // Waiting for the frame first makes sure the server has taken in the new connection before the
    // table is read.
    ASSERT_TRUE(next());
    EXPECT_EQ(server->connections().size(), 2u);
    EXPECT_TRUE(server->connections()[0].connected);
}

TEST_F(VisitorIntake, OverlongFrameClosesTheConnection) {
    ASSERT_TRUE(startServer({"127.0.0.1"}));
    fixture::VisitorTerminal t;
    ASSERT_TRUE(t.connect(server->port()));
    std::string header = fixture::vxktFrame(4, 1, "").substr(0, 16);
    // Replaces the length field, the last four header bytes, low byte first: FF FF FF 7F is
    // 2147483647. No body follows, so the server has to close on the announced length alone.
    header += std::string("\xff\xff\xff\x7f", 4);
    t.send(header);
    EXPECT_TRUE(t.closedByPeer(3000));
    EXPECT_FALSE(next(100));
}

TEST_F(VisitorIntake, BurstOfAThousandFramesLosesNothing) {
    ASSERT_TRUE(startServer({"127.0.0.1"}));
    fixture::VisitorTerminal t;
    ASSERT_TRUE(t.connect(server->port()));
    std::string burst;
    for (int i = 0; i < 1000; ++i)
        burst += fixture::vxktFrame(4, static_cast<std::uint32_t>(i), R"({"message":"n","data":{"i":")" + std::to_string(i) + "\"}}");
    // Sends from a second thread so that this one empties the ring while the burst is still coming
    // in.
    std::thread sender([&] { t.send(burst); });
    for (int i = 0; i < 1000; ++i) {
        auto e = next();
        ASSERT_TRUE(e) << "frame " << i;
        // The number is in both the header and the body, so a lost, doubled or swapped frame shows
        // at the exact index where it happens.
        const std::string want = app::toHexText(fixture::vxktFrame(
            4, static_cast<std::uint32_t>(i), R"({"message":"n","data":{"i":")" + std::to_string(i) + "\"}}"));
        ASSERT_EQ(e->data, want);
    }
    sender.join();
    EXPECT_EQ(server->lostFrames(), 0u);
}

// Caps: per address, in all, and on the receive buffers of all connections.
TEST_F(VisitorIntake, ConnectionsAndBuffersAreCapped) {
    app::VisitorIntakeLimits limits;
    limits.maxPerAddress = 2;
    limits.maxConnections = 3;
    limits.maxBufferedBytes = 1u << 20;
    ASSERT_TRUE(startServer({}, limits));
    // Polls for up to 2 s and returns the last count seen, so a failed expectation prints the real
    // number.
    auto waitOpen = [&](std::size_t n) {
        for (int i = 0; i < 200 && server->openConnections() != n; ++i) QThread::msleep(10);
        return server->openConnections();
    };
    fixture::VisitorTerminal a1, a2, a3, b1, c1;
    ASSERT_TRUE(a1.connect(server->port(), "127.0.3.1"));
    ASSERT_TRUE(a2.connect(server->port(), "127.0.3.1"));
    // Both connections must be counted before the third one comes, or it would not be certain
    // which of them meets the cap.
    EXPECT_EQ(waitOpen(2), 2u);
    ASSERT_TRUE(a3.connect(server->port(), "127.0.3.1"));
    EXPECT_TRUE(a3.closedByPeer(3000));  // third from one address
    ASSERT_TRUE(b1.connect(server->port(), "127.0.3.2"));
    EXPECT_EQ(waitOpen(3), 3u);
    // A fourth in all from an address without a connection: the address that
    // holds two gives up its older one.
    ASSERT_TRUE(c1.connect(server->port(), "127.0.3.3"));
    EXPECT_TRUE(a1.closedByPeer(3000));
    EXPECT_FALSE(c1.closedByPeer(100));
    EXPECT_EQ(waitOpen(3), 3u);
    // Every address holds one: a fourth in all is refused.
    fixture::VisitorTerminal d1;
    ASSERT_TRUE(d1.connect(server->port(), "127.0.3.4"));
    EXPECT_TRUE(d1.closedByPeer(3000));
    EXPECT_FALSE(a2.closedByPeer(100));

    // A frame longer than a quarter of the budget closes its connection.
    std::string header = fixture::vxktFrame(4, 1, "").substr(0, 16);
    // Announces 3145728 bytes, against a quarter of the 1 MiB budget, 262144. The loop below
    // writes it low byte first as 00 00 30 00. The 1100000 bytes sent are fewer than announced, so
    // the frame stays incomplete.
    const std::uint32_t len = 3u << 20;
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>((len >> (8 * i)) & 0xFF));
    b1.send(header + std::string(1100000, 'x'));
    EXPECT_TRUE(b1.closedByPeer(3000));
    EXPECT_EQ(waitOpen(2), 2u);
    // The others still work.
    a2.send(fixture::vxktFrame(4, 5, R"({"message":"x"})"));
    auto e = next();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->peer, "127.0.3.1");
}

// Replies a peer never takes: sendTo never blocks; the queue cap and the send
// time-out close that connection only.
TEST_F(VisitorIntake, RepliesNobodyTakesCloseOnlyThatConnection) {
    app::VisitorIntakeLimits limits;
    limits.sendTimeout = std::chrono::milliseconds(300);
    ASSERT_TRUE(startServer({}, limits));
    fixture::VisitorTerminal deaf, good;
    ASSERT_TRUE(deaf.connect(server->port(), "127.0.7.1"));
    ASSERT_TRUE(good.connect(server->port(), "127.0.7.2"));
    deaf.send(fixture::vxktFrame(4, 1, R"({"message":"a"})"));
    good.send(fixture::vxktFrame(4, 2, R"({"message":"b"})"));
    std::map<std::string, std::uint64_t> conn;
    // A reply needs the connection handle, which a test learns from a ring entry; hence each
    // terminal sends one frame first.
    for (int i = 0; i < 2; ++i) {
        auto e = next();
        ASSERT_TRUE(e);
        conn[e->peer] = e->conn;
    }
    // Queue cap: the kernel buffers fill, then the queue, then sendTo refuses.
    const std::string blob(256 * 1024, 'r');
    const auto t0 = std::chrono::steady_clock::now();
    int accepted = 0;
    while (server->sendTo(conn["127.0.7.1"], blob) && accepted < 10000) ++accepted;
    // The loop has two ways to end. A count below 10000 shows that it was a refusal by sendTo and
    // not the bound, which would be about 2.6 GB of accepted replies.
    EXPECT_LT(accepted, 10000);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(server->sendTo(conn["127.0.7.1"], "x"));
    EXPECT_TRUE(server->sendTo(conn["127.0.7.2"], "to-good"));
    EXPECT_EQ(good.receive(1000), "to-good");
    for (int i = 0; i < 200 && server->openConnections() > 1; ++i) QThread::msleep(10);
    EXPECT_EQ(server->openConnections(), 1u);

    // Send time-out: a reply that stays queued closes the connection.
    fixture::VisitorTerminal slow;
    ASSERT_TRUE(slow.connect(server->port(), "127.0.7.3"));
    slow.send(fixture::vxktFrame(4, 3, R"({"message":"c"})"));
    // Once this frame is here the new connection is counted, so a count of 1 further down means
    // that it was closed, not that it had yet to be accepted.
    auto e = next();
    ASSERT_TRUE(e);
    const std::string small(64 * 1024, 's');
    // Piles up replies until sendTo refuses or 2000 of them, 125 MiB, are accepted; slow reads
    // none of them.
    for (int i = 0; i < 2000 && server->sendTo(e->conn, small); ++i) {
    }
    for (int i = 0; i < 200 && server->openConnections() > 1; ++i) QThread::msleep(10);
    EXPECT_EQ(server->openConnections(), 1u);
}

// Connections silent for the idle time-out are closed.
TEST_F(VisitorIntake, SilentConnectionsAreClosed) {
    app::VisitorIntakeLimits limits;
    limits.idleTimeout = std::chrono::milliseconds(400);
    ASSERT_TRUE(startServer({}, limits));
    fixture::VisitorTerminal quiet, talker;
    ASSERT_TRUE(quiet.connect(server->port(), "127.0.8.1"));
    ASSERT_TRUE(talker.connect(server->port(), "127.0.8.2"));
    const auto t0 = std::chrono::steady_clock::now();
    bool talkerOpen = true;
    // Runs for more than twice the idle time-out. Each pass waits up to 100 ms in closedByPeer, so
    // the talker's pauses stay well below 400 ms. Once the talker is found closed, the flag stays
    // false and nothing more is sent.
    while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(900))
        talkerOpen = talkerOpen && talker.send(fixture::vxktFrame(1, 1, "")) && !talker.closedByPeer(100);
    EXPECT_TRUE(quiet.closedByPeer(100));
    EXPECT_TRUE(talkerOpen);
    // Having sent its heartbeats does not exempt the talker: when it falls silent, it is closed
    // too.
    EXPECT_TRUE(talker.closedByPeer(3000));
}

TEST_F(VisitorIntake, PortInUseLeavesTheServerInactive) {
    ASSERT_TRUE(startServer({"127.0.0.1"}));
    app::VisitorIntakeServer second(ring, [](const std::string&) { return true; });
    // The first server still holds this port, so the bind must fail and be reported through the
    // return value.
    EXPECT_FALSE(second.start("127.0.0.1", server->port()));
    EXPECT_FALSE(second.running());
}

}  // namespace

namespace {

// Bytes dripped too slowly to ever make a frame, or garbage that never makes
// one, close their connection after the frame time-out; a terminal that sends
// whole frames stays.
TEST_F(VisitorIntake, FramesNotCompleteInTimeCloseTheirConnection) {
    app::VisitorIntakeLimits limits;
    limits.frameTimeout = std::chrono::milliseconds(500);
    ASSERT_TRUE(startServer({}, limits));
    const std::string header = fixture::vxktFrame(4, 1, R"({"message":"login"})");
    struct Row {
        const char* name;
        const char* ip;
        std::function<std::string(int)> byte;  // what is sent at step i
        bool stays;
    };
    // In 15 steps the first row delivers at most 15 bytes, fewer than the 20 of a frame without a
    // body, so it cannot complete one. The steady trickle must not count as progress.
    const Row rows[] = {
        {"a frame one byte at a time", "127.0.9.1", [&](int i) { return header.substr(i % header.size(), 1); }, false},
        {"garbage that holds no magic", "127.0.9.2", [](int) { return std::string("g"); }, false},
        {"whole heartbeats", "127.0.9.3", [](int i) { return fixture::vxktFrame(1, static_cast<std::uint32_t>(i), ""); },
         true},
    };
    std::vector<std::unique_ptr<fixture::VisitorTerminal>> terms;
    for (const Row& r : rows) {
        terms.push_back(std::make_unique<fixture::VisitorTerminal>());
        ASSERT_TRUE(terms.back()->connect(server->port(), r.ip));
    }
    std::vector<bool> closedAt(std::size(rows), false);
    for (int i = 0; i < 15; ++i) {  // 1.5 s of one send each 100 ms
        // A failed send is how a close is noticed during the run; that row is then left alone
        // while the others go on.
        for (std::size_t k = 0; k < std::size(rows); ++k)
            if (!closedAt[k]) closedAt[k] = !terms[k]->send(rows[k].byte(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Empties the ring of the heartbeats, which this test does not look at.
        while (ring.pop()) {
        }
    }
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].name);
        // Rows whose sends all succeeded are checked here. The heartbeat row is watched for 600
        // ms, longer than the 500 ms frame time-out: silence after a whole frame must not be taken
        // for an unfinished one.
        if (!closedAt[k]) closedAt[k] = terms[k]->closedByPeer(rows[k].stays ? 600 : 10000);
        EXPECT_EQ(closedAt[k], !rows[k].stays);
    }
}

// All connections taken by a few addresses: an address without one still
// gets in, in place of a surplus connection of the address holding the most.
TEST_F(VisitorIntake, AnAddressWithoutAConnectionAlwaysFindsOne) {
    app::VisitorIntakeLimits limits;
    limits.maxConnections = 4;
    // Equal to the total, so a single address can take every place and the cap per address does
    // not interfere.
    limits.maxPerAddress = 4;
    ASSERT_TRUE(startServer({}, limits));
    auto waitOpen = [&](std::size_t n) {
        for (int i = 0; i < 200 && server->openConnections() != n; ++i) QThread::msleep(10);
        return server->openConnections();
    };
    std::vector<std::unique_ptr<fixture::VisitorTerminal>> hog;
    for (int i = 0; i < 4; ++i) {
        hog.push_back(std::make_unique<fixture::VisitorTerminal>());
        ASSERT_TRUE(hog.back()->connect(server->port(), "127.0.10.1"));
        ASSERT_EQ(waitOpen(hog.size()), hog.size());
    }
    // Each newcomer gets a connection; the hog gives one up each time.
    std::vector<std::unique_ptr<fixture::VisitorTerminal>> newcomers;
    for (const char* ip : {"127.0.10.2", "127.0.10.3", "127.0.10.4"}) {
        SCOPED_TRACE(ip);
        newcomers.push_back(std::make_unique<fixture::VisitorTerminal>());
        ASSERT_TRUE(newcomers.back()->connect(server->port(), ip));
        ASSERT_TRUE(newcomers.back()->send(fixture::vxktFrame(4, 1, R"({"message":"login"})")));
        // A successful connect proves little, as the kernel accepts before the server decides. The
        // frame in the ring shows that the newcomer was really let in.
        auto e = next();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->peer, ip);
        // The total stays at 4: one in, one out. The hog goes from 4 to 3, 2 and then 1 over the
        // three rounds.
        EXPECT_EQ(waitOpen(4), 4u);
    }
    int hogOpen = 0;
    for (auto& t : hog) hogOpen += t->closedByPeer(200) ? 0 : 1;
    EXPECT_EQ(hogOpen, 1);
    // Every address holds one now: a fifth one is refused, nobody is pushed out.
    fixture::VisitorTerminal late;
    ASSERT_TRUE(late.connect(server->port(), "127.0.10.5"));
    EXPECT_TRUE(late.closedByPeer(3000));
    for (auto& t : newcomers) EXPECT_FALSE(t->closedByPeer(100));
}

}  // namespace
