// The visitor server thread: replies, terminal ids, identity messages with
// pictures, heartbeats and the visitor log, over a real listener and a
// fixture visitor terminal on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <filesystem>
#include <fstream>
#include <unistd.h>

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
    // The id names no path: its other characters become '_' inside imageface/.
    EXPECT_FALSE(std::filesystem::exists(pf.path() / "evilsnapPic.jpg"));
    EXPECT_TRUE(std::filesystem::exists(pf.path() / "imageface" / "______evilsnapPic.jpg"));
    EXPECT_EQ(count("FC_Visitor"), 1);
    msg = R"({"message":"visitor_snapshot_identity","data":{"result":"1","personId":"P2","snaptime":"gestern"}})";
    EXPECT_EQ(exchange(4, 2, msg, 300), "");  // no reply, no row
    EXPECT_EQ(count("FC_Visitor_Record"), 1);
}

TEST_F(VisitorServer, EveryBodyIsLoggedOnce) {
    const std::string big = R"({"message":"login","pad":")" + std::string(600, 'x') + "\"}";
    exchange(4, 1, big);
    EXPECT_EQ(log().count(QString(600, 'x')), 1);
    exchange(4, 2, R"({"message":"login"})");
    EXPECT_EQ(log().count(R"({"message":"login"})"), 1);
}

}  // namespace

namespace {

// Resident memory of this process, bytes.
std::size_t residentBytes() {
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string lengthHeader(std::uint32_t len) {
    std::string h = fixture::vxktFrame(4, 1, "").substr(0, 16);
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>((len >> (8 * i)) & 0xFF));
    return h;
}

// Time until a whole reply frame arrives, or -1.
long long replyMs(fixture::VisitorTerminal& t, std::string* reply) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string got;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) {
        got += t.receive(50);
        if (got.size() >= 20 && got.size() >= 20 + app::readLe32(reinterpret_cast<const unsigned char*>(got.data()) + 16)) {
            *reply = got;
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    return -1;
}

}  // namespace

// 100 idle connections holding partial frames and one terminal that sends
// without ever reading: a second terminal still registers at once, the idle
// ones go after the idle time-out and their memory goes back.
TEST_F(VisitorServer, HostilePeersDoNotStallOtherTerminals) {
    thread.reset();
    server.reset();
    term.close();
    app::VisitorIntakeLimits limits;
    limits.idleTimeout = std::chrono::milliseconds(2500);
    limits.sendTimeout = std::chrono::milliseconds(500);
    server = std::make_unique<app::VisitorIntakeServer>(ring, [](const std::string&) { return true; }, limits);
    ASSERT_TRUE(server->start("127.0.0.1", 0));
    thread = std::make_unique<app::ThreadVisitorServer>(ring, *server, QString::fromStdString(pf.str()) + "imageface/");
    thread->start();

    const std::size_t before = residentBytes();
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{});
    };
    const auto threadsBefore = threads();
    std::vector<std::unique_ptr<fixture::VisitorTerminal>> idle;
    for (int i = 0; i < 100; ++i) {
        auto t = std::make_unique<fixture::VisitorTerminal>();
        ASSERT_TRUE(t->connect(server->port(), "127.0.4." + std::to_string(i + 1)));
        ASSERT_TRUE(t->send(lengthHeader(400000) + std::string(200000, 'p')));
        idle.push_back(std::move(t));
    }
    for (int i = 0; i < 200 && server->openConnections() < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server->openConnections(), 100u);
    EXPECT_EQ(threads(), threadsBefore) << "no thread per connection";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // their bytes read
    const std::size_t held = residentBytes();

    // Sends requests as fast as it can and never reads a reply.
    fixture::VisitorTerminal deaf;
    ASSERT_TRUE(deaf.connect(server->port(), "127.0.5.1"));
    std::thread flood([&] {
        const std::string login = fixture::vxktFrame(4, 1, R"({"message":"login"})");
        std::string batch;
        for (int i = 0; i < 200; ++i) batch += login;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end && deaf.send(batch)) {
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    fixture::VisitorTerminal second;
    ASSERT_TRUE(second.connect(server->port(), "127.0.6.1"));
    for (std::uint32_t seq : {11u, 12u}) {
        ASSERT_TRUE(second.send(fixture::vxktFrame(4, seq, R"({"message":"register","data":{"serial":"S2"}})")));
        std::string reply;
        const long long ms = replyMs(second, &reply);
        EXPECT_GE(ms, 0);
        EXPECT_LT(ms, 1000);
        ASSERT_GE(reply.size(), 20u);
        EXPECT_EQ(app::readLe32(reinterpret_cast<const unsigned char*>(reply.data()) + 12), seq);
        EXPECT_NE(body(reply).find("\"uuid\""), std::string::npos);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    flood.join();

    // The idle ones are closed after the time-out; the memory they held goes back.
    for (auto& t : idle) EXPECT_TRUE(t->closedByPeer(5000));
    // The flooding and the second terminal went silent too.
    for (int i = 0; i < 750 && server->openConnections() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server->openConnections(), 0u);
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer keeps freed memory in quarantine: checked in the plain build.)
    const std::size_t after = residentBytes();
    EXPECT_GT(held, before + (15u << 20)) << "the partial frames were not held";
    EXPECT_LT(after, before + (8u << 20)) << "before " << before << " held " << held << " after " << after;
#else
    (void)held;
    (void)before;
#endif
}

// Two connections from one terminal address each get the replies of their own requests.
TEST_F(VisitorServer, RepliesGoToTheConnectionOfTheRequest) {
    fixture::VisitorTerminal other;
    ASSERT_TRUE(other.connect(server->port()));
    for (int i = 0; i < 100 && server->openConnections() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    other.send(fixture::vxktFrame(4, 21, R"({"message":"login"})"));
    auto e = ring.popWait(std::chrono::milliseconds(3000));
    ASSERT_TRUE(e);
    thread->handle(*e, now);
    const std::string reply = other.receive(2000);
    ASSERT_GE(reply.size(), 20u);
    EXPECT_EQ(app::readLe32(reinterpret_cast<const unsigned char*>(reply.data()) + 12), 21u);
    EXPECT_EQ(term.receive(200), "");
    EXPECT_EQ(body(exchange(4, 22, R"({"message":"login"})")), R"({"result": 0,"desc": "success","data":{}})");
    EXPECT_EQ(other.receive(200), "");
}
