// The visitor server thread: replies, terminal ids, identity messages with
// pictures, heartbeats and the visitor log, over a real listener and a
// fixture visitor terminal on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

#include "foundation/data/TDM.h"
#include "base/paths.h"
#include "visitors/vxkt_frame.h"
#include "visitors/visitor_server.h"
#include "testing/testkit.h"
#include "tools/visitorfixture/visitor_fixture.h"

namespace {

class VisitorServer : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        dm = std::make_unique<TDM>();
        dm->My_procedure_ChuShiHuaDataBase();
        ASSERT_TRUE(DbConnected);
        server = std::make_unique<app::VisitorIntakeServer>(ring, [](const std::string&) { return true; });
        ASSERT_TRUE(server->start("127.0.0.1", 0));
        thread = std::make_unique<app::ThreadVisitorServer>(ring, *server, QString::fromStdString(pf.str()) + "imageface/");
        ASSERT_TRUE(term.connect(server->port()));
        // The entry of the connection table exists once the listener accepted.
        for (int i = 0; i < 100 && server->connections().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void TearDown() override {
        thread.reset();
        server.reset();
        dm.reset();
    }
    // Sends a frame and lets the thread's step handle what arrives.
    std::string exchange(std::uint8_t command, std::uint32_t seq, const std::string& body, int waitMs = 2000) {
        term.send(fixture::vxktFrame(command, seq, body));
        auto e = ring.popWait(std::chrono::milliseconds(3000));
        if (!e) return "no frame";
        thread->handle(*e, now);
        return term.receive(waitMs);
    }
    static std::string body(const std::string& frame) { return frame.size() >= 20 ? frame.substr(20) : std::string(); }
    int count(const char* table) {
        db::Query q(dm->ADOConn1);
        q.setSql(QString("SELECT COUNT(*) AS n FROM ") + table);
        return q.open() ? q.fieldInt("n") : -1;
    }
    QString log() {
        return QString::fromStdString(testkit::readFile(
            pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "VisitorDevlog.txt"));
    }
    testkit::TempProgramFolder pf;
    std::unique_ptr<TDM> dm;
    app::VisitorRing ring;
    std::unique_ptr<app::VisitorIntakeServer> server;
    std::unique_ptr<app::ThreadVisitorServer> thread;
    fixture::VisitorTerminal term;
    QDateTime now{QDate(2026, 12, 31), QTime(10, 0, 0)};
};

TEST_F(VisitorServer, RegisterEchoesTheSequenceAndHandsOutNewIds) {
    const std::string r1 = exchange(4, 0x00004075, R"({"message":"register","data":{"serial":"S1"}})");
    ASSERT_GE(r1.size(), 20u);
    EXPECT_EQ(r1.substr(0, 8), std::string("VXKT\x02\x04\x00\x00", 8));
    EXPECT_EQ(r1.substr(12, 4), std::string("\x75\x40\x00\x00", 4));
    EXPECT_EQ(app::readLe32(reinterpret_cast<const unsigned char*>(r1.data()) + 16), r1.size() - 20);
    EXPECT_EQ(app::readLe32(reinterpret_cast<const unsigned char*>(r1.data()) + 8),
              static_cast<std::uint32_t>(1798682400));  // 2026-12-31 10:00 local minus 8 h
    const QString id1 = thread->terminalId();
    EXPECT_EQ(id1.size(), 36);
    EXPECT_EQ(body(r1), "{\"result\": 0,\"desc\": \"success\",\"data\":{\"uuid\":\"" + id1.toStdString() +
                            "\",\"passwd\":\"90817263\"}}");
    exchange(4, 1, R"({"message":"register","data":{"serial":"S1"}})");
    EXPECT_NE(thread->terminalId(), id1);
}

TEST_F(VisitorServer, LoginGetsTheExactBodyAndOtherMessagesNoReply) {
    EXPECT_EQ(body(exchange(4, 2, R"({"message":"login"})")), R"({"result": 0,"desc": "success","data":{}})");
    EXPECT_EQ(exchange(4, 3, R"({"message":"whatever","data":{}})", 300), "");
    EXPECT_EQ(exchange(4, 4, "not json", 300), "");
    EXPECT_EQ(body(exchange(4, 5, R"({"message":"login"})")), R"({"result": 0,"desc": "success","data":{}})");
}

TEST_F(VisitorServer, HeartbeatIsRememberedNotAnswered) {
    EXPECT_EQ(exchange(1, 9, "", 300), "");
    const auto seen = thread->lastSeen();
    ASSERT_EQ(seen.count("127.0.0.1"), 1u);
    EXPECT_EQ(seen.at("127.0.0.1"), "2026-12-31 10:00:00");
}

TEST_F(VisitorServer, IdentityMessagesStorePicturesRowsAndOpenTheDoor) {
    const QByteArray jpeg("\xFF\xD8picture\xFF\xD9", 11);
    const std::string msg = R"({"message":"visitor_snapshot_identity","data":{"result":"0","personId":"P001",)"
                            R"("idNum":"1101","fullname":"访客","snaptime":"2026.12.31 09:59:00","snapPic":"",)"
                            R"("comparePic":")" + jpeg.toBase64().toStdString() + R"("}})";
    const std::string reply = exchange(4, 7, msg);
    EXPECT_EQ(body(reply), R"({"result": 0,"desc": "success","data":{"snaptime":"2026.12.31 09:59:00","opendoor":"1"}})");
    const auto folder = pf.path() / "imageface";
    EXPECT_EQ(QByteArray::fromStdString(testkit::readFile(folder / "P001comparePic.jpg")), jpeg);
    EXPECT_FALSE(std::filesystem::exists(folder / "P001snapPic.jpg"));  // empty picture: no file
    EXPECT_EQ(count("FC_Visitor"), 0);  // result "0": only the visit record
    EXPECT_EQ(count("FC_Visitor_Record"), 1);
    db::Query q(dm->ADOConn1);
    q.setSql("SELECT VisR_snapPic FROM FC_Visitor_Record");
    ASSERT_TRUE(q.open());
    EXPECT_TRUE(q.fieldText("VisR_snapPic").endsWith("imageface/P001snapPic.jpg"));  // the path is still stored
}

TEST_F(VisitorServer, UnsafePersonIdsAndUnreadableTimes) {
    std::string msg = R"({"message":"visitor_snapshot_identity","data":{"result":"1","personId":"../../evil",)"
                      R"("idNum":"1","snaptime":"2026-12-31 09:00:00","snapPic":"QUJD"}})";
    EXPECT_FALSE(body(exchange(4, 1, msg)).empty());  // answered
    EXPECT_FALSE(std::filesystem::exists(pf.path() / "evilsnapPic.jpg"));
    EXPECT_TRUE(std::filesystem::is_empty(pf.path() / "imageface"));
    EXPECT_EQ(count("FC_Visitor"), 1);
    msg = R"({"message":"visitor_snapshot_identity","data":{"result":"1","personId":"P2","snaptime":"gestern"}})";
    EXPECT_EQ(exchange(4, 2, msg, 300), "");  // no reply, no row
    EXPECT_EQ(count("FC_Visitor_Record"), 1);
}

TEST_F(VisitorServer, LongBodiesAreLoggedTwice) {
    const std::string big = R"({"message":"login","pad":")" + std::string(600, 'x') + "\"}";
    exchange(4, 1, big);
    EXPECT_EQ(log().count(QString(600, 'x')), 2);
    exchange(4, 2, R"({"message":"login"})");
    EXPECT_EQ(log().count(R"({"message":"login"})"), 1);
}

}  // namespace
