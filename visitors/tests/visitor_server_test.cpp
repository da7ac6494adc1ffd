// The visitor server thread: replies, terminal ids, identity messages with
// pictures, heartbeats and the visitor log, over a real listener and a
// fixture visitor terminal on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>

#include <QDate>
#include <QFile>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "foundation/data/TDM.h"
#include "base/paths.h"
#include "boards/vxkt_frame.h"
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
        for (int i = 0; i < 2000 && server->connections().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void TearDown() override {
        thread.reset();
        server.reset();
        dm.reset();
    }
    // Sends a frame and lets the thread's step handle what arrives.
    std::string exchange(std::uint8_t command, std::uint32_t seq, const std::string& body, int waitMs = 20000) {
        term.send(fixture::vxktFrame(command, seq, body));
        auto e = ring.popWait(std::chrono::milliseconds(20000));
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
    EXPECT_FALSE(std::filesystem::exists(folder / "P001comparePic.jpg"));  // not the visitor's picture
    EXPECT_FALSE(std::filesystem::exists(folder / "P001snapPic.jpg"));
    EXPECT_EQ(count("FC_Visitor"), 0);  // result "0": only the visit record
    EXPECT_EQ(count("FC_Visitor_Record"), 1);
    db::Query q(dm->ADOConn1);
    q.setSql("SELECT VisR_snapPic, VisR_comparePic FROM FC_Visitor_Record");
    ASSERT_TRUE(q.open());
    const QString compare = q.fieldText("VisR_comparePic");
    EXPECT_TRUE(compare.contains("imageface/P001_")) << compare.toStdString();
    EXPECT_EQ(QByteArray::fromStdString(testkit::readFile(compare.toStdString())), jpeg);
    const QString snap = q.fieldText("VisR_snapPic");
    EXPECT_TRUE(snap.contains("imageface/P001_") && snap.endsWith("snapPic.jpg"));  // the path is still stored
    EXPECT_FALSE(QFile::exists(snap));   // empty picture: no file
}

// An unverified snapshot never replaces the registered visitor's photo: each
// visit record keeps a picture of its own; a verified one takes the visitor's
// name once its row is stored.
TEST_F(VisitorServer, OnlyAStoredVerifiedSnapshotReplacesTheVisitorsPhoto) {
    auto identity = [](const char* result, const QByteArray& picture) {
        return std::string(R"({"message":"visitor_snapshot_identity","data":{"result":")") + result +
               R"(","personId":"P5","idNum":"1101","fullname":"访客","snaptime":"2026.12.31 09:59:00","snapPic":")" +
               picture.toBase64().toStdString() + R"(","comparePic":")" + picture.toBase64().toStdString() + R"("}})";
    };
    const auto folder = pf.path() / "imageface";
    const QByteArray registered("registered"), first("stranger-1"), second("stranger-2"), lost("lost");
    exchange(4, 1, identity("1", registered));
    exchange(4, 2, identity("0", first));
    exchange(4, 3, identity("0", second));
    for (const char* name : {"P5snapPic.jpg", "P5comparePic.jpg"})
        EXPECT_EQ(QByteArray::fromStdString(testkit::readFile(folder / name)), registered) << name;
    db::Query q(dm->ADOConn1);
    q.setSql("SELECT Vis_PathPic1, Vis_PathPic2 FROM FC_Visitor");
    ASSERT_TRUE(q.open());
    EXPECT_TRUE(q.fieldText("Vis_PathPic1").endsWith("imageface/P5snapPic.jpg"));
    q.setSql("SELECT VisR_snapPic, VisR_comparePic FROM FC_Visitor_Record ORDER BY VisR_AutoId");
    ASSERT_TRUE(q.open());
    const QByteArray expected[] = {registered, first, second};
    QStringList seen;
    for (const QByteArray& picture : expected) {
        ASSERT_FALSE(q.eof());
        for (const char* column : {"VisR_snapPic", "VisR_comparePic"}) {
            const QString path = q.fieldText(column);
            EXPECT_EQ(QByteArray::fromStdString(testkit::readFile(path.toStdString())), picture) << column;
            EXPECT_FALSE(seen.contains(path)) << path.toStdString();
            seen << path;
        }
        q.next();
    }
    // A verified snapshot whose row is not stored leaves the photo, and no side file.
    ASSERT_TRUE(dm->ADOConn1.exec("DROP TABLE FC_Visitor_Record"));
    exchange(4, 4, identity("1", lost));
    EXPECT_EQ(QByteArray::fromStdString(testkit::readFile(folder / "P5snapPic.jpg")), registered);
    EXPECT_TRUE(QDir(QString::fromStdString(folder.string())).entryList({"*.part"}).isEmpty());
}

TEST_F(VisitorServer, UnsafePersonIdsAndUnreadableTimes) {
    // Only ids of [0-9A-Za-z_-] name picture files; others are stored without pictures.
    const char* unsafe[] = {"../../evil", "P\\u0000x", "P\\nX", "P\\r", "P.1", "a/b", "C:x", "访客", " P1"};
    std::uint32_t seq = 1;
    for (const char* id : unsafe) {
        SCOPED_TRACE(id);
        const std::string msg = std::string(R"({"message":"visitor_snapshot_identity","data":{"result":"1","personId":")") +
                                id + R"(","idNum":"1","snaptime":"2026-12-31 09:00:00","snapPic":"QUJD"}})";
        EXPECT_FALSE(body(exchange(4, seq++, msg)).empty());  // answered
        EXPECT_TRUE(std::filesystem::is_empty(pf.path() / "imageface"));
    }
    EXPECT_FALSE(std::filesystem::exists(pf.path() / "evilsnapPic.jpg"));
    EXPECT_EQ(count("FC_Visitor_Record WHERE VisR_snapPic <> ''"), 0);
    EXPECT_EQ(count("FC_Visitor_Record"), static_cast<int>(std::size(unsafe)));
    const std::string safe = R"({"message":"visitor_snapshot_identity","data":{"result":"1","personId":"Ab_9-z",)"
                             R"("idNum":"1","snaptime":"2026-12-31 09:00:00","snapPic":"QUJD"}})";
    EXPECT_FALSE(body(exchange(4, seq++, safe)).empty());
    EXPECT_EQ(testkit::readFile(pf.path() / "imageface" / "Ab_9-zsnapPic.jpg"), "ABC");
    const std::string late = R"({"message":"visitor_snapshot_identity","data":{"result":"1","personId":"P2","snaptime":"gestern"}})";
    EXPECT_EQ(exchange(4, seq++, late, 300), "");  // no reply, no row
    EXPECT_EQ(count("FC_Visitor_Record"), static_cast<int>(std::size(unsafe)) + 1);
}

// A row that cannot be stored is told to the terminal (the door still opens)
// and counted.
TEST_F(VisitorServer, ARowThatIsNotStoredIsToldAndCounted) {
    ASSERT_TRUE(dm->ADOConn1.exec("DROP TABLE FC_Visitor_Record"));
    const std::size_t before = app::VisitorRecordsNotStored();
    const std::string msg = R"({"message":"visitor_snapshot_identity","data":{"result":"0","personId":"P7",)"
                            R"("snaptime":"2026-12-31 09:00:00"}})";
    EXPECT_EQ(body(exchange(4, 3, msg)),
              R"({"result": 1,"desc": "not stored","data":{"snaptime":"2026-12-31 09:00:00","opendoor":"1"}})");
    EXPECT_EQ(app::VisitorRecordsNotStored(), before + 1);
    EXPECT_TRUE(log().contains("访客记录未能保存:P7")) << log().toStdString();
}

TEST_F(VisitorServer, EveryBodyIsLoggedOnce) {
    const std::string big = R"({"message":"login","pad":")" + std::string(600, 'x') + "\"}";
    exchange(4, 1, big);
    EXPECT_EQ(log().count(QString(600, 'x')), 1);
    exchange(4, 2, R"({"message":"login"})");
    EXPECT_EQ(log().count(R"({"message":"login"})"), 1);
    // A long body: its first 2 KB (whole characters) and its length, not all of it.
    std::string huge = R"({"message":"login","pad":")";
    while (huge.size() < 2047) huge += "x";
    for (int i = 0; i < 3000; ++i) huge += "访";
    huge += "\"}";
    exchange(4, 3, huge);
    const QStringList lines = log().split("\r\n");
    ASSERT_GE(lines.size(), 4);
    const QString line = lines[2];
    EXPECT_TRUE(line.endsWith(QString("...(共%1字节)").arg(huge.size()))) << line.toStdString();
    const QString kept = line.mid(line.indexOf("::") + 2).section("...(共", 0, 0);
    EXPECT_LE(kept.toUtf8().size(), 2048);
    EXPECT_GE(kept.toUtf8().size(), 2046);
    EXPECT_TRUE(QString::fromStdString(huge).startsWith(kept));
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
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30)) {
        got += t.receive(50);
        if (got.size() >= 20 && got.size() >= 20 + app::readLe32(reinterpret_cast<const unsigned char*>(got.data()) + 16)) {
            *reply = got;
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    return -1;
}

// A quiet terminal's reply while another floods: it comes, and within 1 s (a
// starved reply waits for the whole flood). The sanitizer build runs the
// frames' work several times slower, too slow for the bound: there the reply
// must only come.
void expectPromptReply(long long ms) {
    EXPECT_GE(ms, 0) << "no reply";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(ms, 1000);
#endif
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
    for (int i = 0; i < 2000 && server->openConnections() < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server->openConnections(), 100u);
    EXPECT_EQ(threads(), threadsBefore) << "no thread per connection";
    // Their bytes read.
    for (int i = 0; i < 2000 && server->bufferedBytes() < 100u * 200000u; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
        expectPromptReply(replyMs(second, &reply));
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
    for (int i = 0; i < 2000 && server->openConnections() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    other.send(fixture::vxktFrame(4, 21, R"({"message":"login"})"));
    auto e = ring.popWait(std::chrono::milliseconds(20000));
    ASSERT_TRUE(e);
    thread->handle(*e, now);
    const std::string reply = other.receive(20000);
    ASSERT_GE(reply.size(), 20u);
    EXPECT_EQ(app::readLe32(reinterpret_cast<const unsigned char*>(reply.data()) + 12), 21u);
    EXPECT_EQ(term.receive(200), "");
    EXPECT_EQ(body(exchange(4, 22, R"({"message":"login"})")), R"({"result": 0,"desc": "success","data":{}})");
    EXPECT_EQ(other.receive(200), "");
}

// One terminal sends large frames as fast as it can: the frames waiting in
// the ring count in the budget with the receive buffers, so memory stays
// within it, and another terminal is still served at once.
TEST_F(VisitorServer, LargeFramesWaitingForTheRingStayWithinTheBudget) {
    thread.reset();
    server.reset();
    term.close();
    app::VisitorIntakeLimits limits;
    limits.maxBufferedBytes = std::size_t(8) << 20;
    server = std::make_unique<app::VisitorIntakeServer>(ring, [](const std::string&) { return true; }, limits);
    ASSERT_TRUE(server->start("127.0.0.1", 0));
    ASSERT_EQ(server->maxFrame(), std::size_t(2) << 20);
    thread = std::make_unique<app::ThreadVisitorServer>(ring, *server, QString::fromStdString(pf.str()) + "imageface/");
    thread->start();

    const std::size_t before = residentBytes();
    std::atomic<bool> flooding{true};
    std::atomic<std::size_t> peak{0};
    std::thread watch([&] {
        while (flooding) {
            peak = std::max(peak.load(), server->bufferedBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    fixture::VisitorTerminal big;
    ASSERT_TRUE(big.connect(server->port(), "127.0.11.1"));
    std::thread flood([&] {
        const std::string pad(std::size_t(2) << 20, 'x');
        const std::string frame = fixture::vxktFrame(4, 1, R"({"message":"login","pad":")" + pad.substr(0, pad.size() - 40) + "\"}");
        for (int i = 0; i < 80 && big.send(frame); ++i) {
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fixture::VisitorTerminal good;
    ASSERT_TRUE(good.connect(server->port(), "127.0.11.2"));
    for (std::uint32_t seq : {31u, 32u, 33u}) {
        ASSERT_TRUE(good.send(fixture::vxktFrame(4, seq, R"({"message":"login"})")));
        std::string reply;
        SCOPED_TRACE(seq);
        expectPromptReply(replyMs(good, &reply));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    flood.join();
    flooding = false;
    watch.join();
    // A chunk or two of slack over the budget while a read is counted.
    EXPECT_LE(peak.load(), limits.maxBufferedBytes + (std::size_t(256) << 10));
#if !defined(__SANITIZE_ADDRESS__)
    // 80 frames of 2 MiB (4 MiB each as ring text) are far more than the process may keep.
    EXPECT_LT(residentBytes(), before + (std::size_t(64) << 20)) << "before " << before;
#else
    (void)before;
#endif
}

#include <sys/mount.h>
#include <sched.h>

namespace {

// A small file system of its own (tmpfs) over `folder`, in a mount namespace
// private to this process; unmounted when dropped. Needs root.
struct SmallDisk {
    std::filesystem::path folder;
    bool mounted = false;
    SmallDisk(const std::filesystem::path& f, const char* size) : folder(f) {
        std::filesystem::create_directories(folder);
        static const bool privateNamespace =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted = privateNamespace && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    // Fills what is left with one file.
    void fill() const {
        std::ofstream out(folder / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    ~SmallDisk() {
        if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
    }
};

class VisitorServerFullDisk : public VisitorServer {
protected:
    void SetUp() override {
        data = std::make_unique<SmallDisk>(pf.path() / "Data", "8m");
        pictures = std::make_unique<SmallDisk>(pf.path() / "imageface", "256k");
        if (!data->mounted || !pictures->mounted) GTEST_SKIP() << "no small file system can be mounted here";
        VisitorServer::SetUp();
    }
    void TearDown() override {
        VisitorServer::TearDown();
        db::releaseThreadConnection();
        pictures.reset();
        data.reset();
    }
    std::string identity(const char* id, const QByteArray& picture) {
        return std::string(R"({"message":"visitor_snapshot_identity","data":{"result":"1","personId":")") + id +
               R"(","idNum":")" + id + R"(","snaptime":"2026-12-31 09:00:00","snapPic":")" + picture.toBase64().toStdString() +
               R"(","comparePic":")" + picture.toBase64().toStdString() + R"("}})";
    }
    std::unique_ptr<SmallDisk> data, pictures;
};

// On a full disk no picture file is left behind, the row says it has no
// picture, and a row that could not be stored is told to the terminal.
TEST_F(VisitorServerFullDisk, NoEmptyPicturesAndNothingAcknowledgedThatIsNotStored) {
    const QByteArray picture(64 * 1024, 'j');
    const std::string ok = R"({"result": 0,"desc": "success","data":{"snaptime":"2026-12-31 09:00:00","opendoor":"1"}})";
    // Room for the pictures of one visitor.
    EXPECT_EQ(body(exchange(4, 1, identity("V1", picture))), ok);
    EXPECT_EQ(testkit::readFile(pf.path() / "imageface" / "V1snapPic.jpg").size(), picture.size());
    // The picture disk full: the rows are stored without pictures, no file is left.
    pictures->fill();
    for (const char* id : {"V2", "V3"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(body(exchange(4, 2, identity(id, picture))), ok);
        EXPECT_FALSE(std::filesystem::exists(pf.path() / "imageface" / (std::string(id) + "snapPic.jpg")));
        EXPECT_FALSE(std::filesystem::exists(pf.path() / "imageface" / (std::string(id) + "comparePic.jpg")));
    }
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(pf.path() / "imageface")) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3u);  // V1's two and the filler
    db::Query q(dm->ADOConn1);
    q.setSql("SELECT VisR_snapPic, VisR_comparePic FROM FC_Visitor_Record WHERE VisR_PersonId = 'V3'");
    ASSERT_TRUE(q.open());
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldText("VisR_snapPic"), "");
    EXPECT_EQ(q.fieldText("VisR_comparePic"), "");
    // The data disk full too: the terminal is told the row was not stored.
    data->fill();
    const std::size_t before = app::VisitorRecordsNotStored();
    const std::string reply = body(exchange(4, 3, identity("V4", QByteArray(2 << 20, 'k'))));
    EXPECT_NE(reply.find(R"("result": 1,"desc": "not stored")"), std::string::npos) << reply;
    EXPECT_NE(reply.find(R"("opendoor":"1")"), std::string::npos) << reply;
    EXPECT_EQ(app::VisitorRecordsNotStored(), before + 1);
}

}  // namespace
