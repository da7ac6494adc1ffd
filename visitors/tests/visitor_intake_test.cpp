// Visitor terminal intake over 127.0.0.1 with a fixture terminal.
#include <gtest/gtest.h>

#include <QThread>
#include <set>

#include "base/paths.h"
#include "visitors/vxkt_frame.h"
#include "visitors/visitor_intake.h"
#include "testing/testkit.h"
#include "tools/visitorfixture/visitor_fixture.h"

namespace {

TEST(VxktFrame, SkipsGarbageWaitsForSplitFramesAndTakesMergedOnes) {
    const std::string a = fixture::vxktFrame(4, 1, R"({"message":"login"})");
    const std::string b = fixture::vxktFrame(1, 2, "");
    std::string buf = "xxVX" + a.substr(0, 10);
    std::string frame;
    bool tooLong = false;
    EXPECT_FALSE(app::takeVxktFrame(buf, 1024, &frame, &tooLong));
    EXPECT_EQ(buf, a.substr(0, 10));  // garbage dropped, partial frame kept
    buf += a.substr(10) + b + "VX";
    ASSERT_TRUE(app::takeVxktFrame(buf, 1024, &frame, &tooLong));
    EXPECT_EQ(frame, a);
    ASSERT_TRUE(app::takeVxktFrame(buf, 1024, &frame, &tooLong));
    EXPECT_EQ(frame, b);
    EXPECT_EQ(frame.size(), 20u);
    EXPECT_FALSE(app::takeVxktFrame(buf, 1024, &frame, &tooLong));
    EXPECT_EQ(buf, "VX");

    std::string big = fixture::vxktFrame(4, 3, std::string(2000, 'x'));
    EXPECT_FALSE(app::takeVxktFrame(big, 1024, &frame, &tooLong));
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(app::toHexText(std::string("\x0A\xff", 2)), "0AFF");
}

class VisitorIntake : public ::testing::Test {
protected:
    void SetUp() override { app::setProgramFolder(QString::fromStdString(pf.str())); }
    bool startServer(std::set<std::string> allowed) {
        allowed_ = std::move(allowed);
        server = std::make_unique<app::VisitorIntakeServer>(ring, [this](const std::string& ip) {
            return allowed_.count(ip) > 0;
        });
        return server->start("127.0.0.1", 0);
    }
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
    ASSERT_TRUE(t.send("garbage" + f1.substr(0, 15)));
    QThread::msleep(50);
    ASSERT_TRUE(t.send(f1.substr(15) + f2));
    auto e1 = next();
    ASSERT_TRUE(e1);
    EXPECT_EQ(e1->peer, "127.0.0.1");
    EXPECT_EQ(e1->data, app::toHexText(f1));
    EXPECT_EQ(e1->data.substr(0, 8), "56584B54");
    auto e2 = next();
    ASSERT_TRUE(e2);
    EXPECT_EQ(e2->data, app::toHexText(f2));
    EXPECT_FALSE(next(100));

    const auto table = server->connections();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_TRUE(table[0].connected);
    EXPECT_TRUE(server->sendTo("127.0.0.1", "reply"));
    EXPECT_EQ(t.receive(2000), "reply");
    EXPECT_FALSE(server->sendTo("127.0.0.9", "reply"));
}

TEST_F(VisitorIntake, UnknownPeerIsRefusedAndLogged) {
    ASSERT_TRUE(startServer({"127.0.0.1"}));
    fixture::VisitorTerminal t;
    ASSERT_TRUE(t.connect(server->port(), "127.0.0.2"));
    t.send(fixture::vxktFrame(4, 1, R"({"message":"login"})"));
    EXPECT_TRUE(t.closedByPeer(3000));
    EXPECT_FALSE(next(200));
    EXPECT_TRUE(server->connections().empty());
}

TEST_F(VisitorIntake, TerminalsAreKeyedByTheirWholeAddress) {
    ASSERT_TRUE(startServer({"127.0.1.20", "127.0.2.20"}));
    fixture::VisitorTerminal a, b;
    ASSERT_TRUE(a.connect(server->port(), "127.0.1.20"));
    ASSERT_TRUE(b.connect(server->port(), "127.0.2.20"));
    a.send(fixture::vxktFrame(4, 1, R"({"message":"a"})"));
    b.send(fixture::vxktFrame(4, 2, R"({"message":"b"})"));
    std::set<std::string> peers;
    for (int i = 0; i < 2; ++i) {
        auto e = next();
        ASSERT_TRUE(e);
        peers.insert(e->peer);
    }
    EXPECT_EQ(peers, (std::set<std::string>{"127.0.1.20", "127.0.2.20"}));
    EXPECT_EQ(server->connections().size(), 2u);
    EXPECT_TRUE(server->sendTo("127.0.1.20", "to-a"));
    EXPECT_EQ(a.receive(2000), "to-a");
    EXPECT_EQ(b.receive(100), "");

    // A reconnect from the same address reuses its entry.
    a.close();
    for (int i = 0; i < 100 && server->connections()[0].connected; ++i) QThread::msleep(20);
    EXPECT_FALSE(server->connections()[0].connected);
    ASSERT_TRUE(a.connect(server->port(), "127.0.1.20"));
    a.send(fixture::vxktFrame(4, 3, R"({"message":"again"})"));
    ASSERT_TRUE(next());
    EXPECT_EQ(server->connections().size(), 2u);
    EXPECT_TRUE(server->connections()[0].connected);
}

TEST_F(VisitorIntake, OverlongFrameClosesTheConnection) {
    ASSERT_TRUE(startServer({"127.0.0.1"}));
    fixture::VisitorTerminal t;
    ASSERT_TRUE(t.connect(server->port()));
    std::string header = fixture::vxktFrame(4, 1, "").substr(0, 16);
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
    std::thread sender([&] { t.send(burst); });
    for (int i = 0; i < 1000; ++i) {
        auto e = next();
        ASSERT_TRUE(e) << "frame " << i;
        const std::string want = app::toHexText(fixture::vxktFrame(
            4, static_cast<std::uint32_t>(i), R"({"message":"n","data":{"i":")" + std::to_string(i) + "\"}}"));
        ASSERT_EQ(e->data, want);
    }
    sender.join();
    EXPECT_EQ(server->lostFrames(), 0u);
}

TEST_F(VisitorIntake, PortInUseLeavesTheServerInactive) {
    ASSERT_TRUE(startServer({"127.0.0.1"}));
    app::VisitorIntakeServer second(ring, [](const std::string&) { return true; });
    EXPECT_FALSE(second.start("127.0.0.1", server->port()));
    EXPECT_FALSE(second.running());
}

}  // namespace
