// LAN search against fixture search responders, the serial poll and the
// network change against fixture terminals on loopback addresses, over a
// real embedded database; the address helpers by table.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/discovery.h"
#include "devices/intake.h"
#include "devices/netsettings.h"
#include "devices/terminal_table.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "permissions/download_hold.h"
#include "search_responder.h"
#include "terminal.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

using namespace std::chrono_literals;

// Asks f every 20 ms until it is true or the limit has passed. It runs no Qt event loop, so it
// suits workers that report from their own threads, and what f reads must be atomic or locked. f
// is called many times and should change nothing.
template <typename F>
bool waitFor(F f, std::chrono::milliseconds limit = 15s) {
    // The steady clock keeps the limit right even if the system time is set meanwhile.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (f()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last look, so a condition that came true during the final sleep still counts; with a
    // limit of zero f is asked exactly once.
    return f();
}

TEST(AddressHelpers, ParseHexAndSameNetwork) {
    struct Case {
        const char* ip;
        const char* hex;
    } cases[] = {{"192.168.4.1", "C0A80401"}, {"10.0.0.255", "0A0000FF"}, {"0.0.0.0", "00000000"},
                 {"10.1", ""},                {"10.0.0.256", ""},          {"1.2.3.4.5", ""},
                 {"abc", ""},                 {"", ""},                    {"127.1", ""}};
    for (const Case& c : cases) EXPECT_EQ(devices::IpToHex(c.ip), c.hex) << c.ip;
    // Classful short forms are no addresses.
    EXPECT_FALSE(devices::parseIpv4("10.1").has_value());
    EXPECT_FALSE(devices::parseIpv4("0x7f.0.0.1").has_value());
    struct Net {
        const char *a, *b, *mask;
        bool same;
    } nets[] = {{"192.168.4.10", "192.168.4.200", "255.255.255.0", true},
                {"192.168.4.10", "192.168.5.10", "255.255.255.0", false},
                {"192.168.4.10", "192.168.5.10", "255.255.0.0", true},
                {"10.0.0.1", "10.0.0.130", "255.255.255.128", false},
                {"10.0.0.1", "10.0.0.100", "255.255.255.128", true},
                {"10.0.0.1", "10.0.0.2", "255.0.255.0", false},   // not a mask
                {"10.0.0.1", "bad", "255.255.255.0", false}};
    for (const Net& n : nets) EXPECT_EQ(devices::SameNetwork(n.a, n.b, n.mask), n.same) << n.a << " " << n.b << " " << n.mask;
}

// The filter sees text while it is being typed, so unfinished input such as "192.." stays and
// raises no message. It drops a part above 255, a fifth part and letters: "19a2.168" becomes
// "192.168". The message flag is set just where something was removed.
TEST(AddressHelpers, FilterOfTheAddressEdits) {
    struct Case {
        const char* typed;
        const char* text;
        bool message;
    } cases[] = {{"192.168.4.54", "192.168.4.54", false}, {"192.168.4.300", "192.168.4", true},
                 {"192.168.4.5.6", "192.168.4.5", true},  {"19a2.168", "192.168", true},
                 {"192..", "192..", false},               {"", "", false}};
    for (const Case& c : cases) {
        const devices::AddressFilter f = devices::filterAddressText(c.typed);
        EXPECT_EQ(f.text, c.text) << c.typed;
        EXPECT_EQ(f.message, c.message) << c.typed;
    }
}

TEST(SearchRecords, ModelCodeAndFlagByte) {
    const QStringList models = {"VQ-F1", "VQ-F2"};
    // Zeroed, so the flag byte starts at 0 and the first two checks depend on the model alone.
    DvkSearchRecord r{};
    // A model need not equal a listed code: VQ-F1-PRO passes because of VQ-F1.
    std::strcpy(r.model, "VQ-F1-PRO");
    EXPECT_TRUE(devices::acceptFound(r, models));
    std::strcpy(r.model, "XX-9");
    EXPECT_FALSE(devices::acceptFound(r, models));
    // Writes the flag through its byte offset in the record, and acceptFlag must read the same
    // byte. The value 1 lets the unlisted XX-9 in; 0 before and 2 after do not.
    reinterpret_cast<std::uint8_t*>(&r)[377] = 1;
    EXPECT_EQ(devices::acceptFlag(r), 1);
    EXPECT_TRUE(devices::acceptFound(r, models));
    reinterpret_cast<std::uint8_t*>(&r)[377] = 2;
    EXPECT_FALSE(devices::acceptFound(r, models));
    // None of these can name a terminal in the register, where rows are found by address.
    for (const char* ip : {"", "0000", "0.0.0.0", "1.2"}) EXPECT_FALSE(devices::recordableIp(ip)) << ip;
    EXPECT_TRUE(devices::recordableIp("192.168.4.9"));
    // The serial stands before the bar and the version after it. 12345678 is as long as the
    // accepted SN00A123, so it is dropped for having digits only, and the version is kept all the
    // same.
    const auto p = devices::splitSysVersion("12345678|v2");
    EXPECT_TRUE(p.sn.isEmpty());   // digits only
    EXPECT_EQ(p.version, "v2");
    EXPECT_TRUE(devices::splitSysVersion("AB12|v2").sn.isEmpty());   // short
    EXPECT_EQ(devices::splitSysVersion("SN00A123|v3").sn, "SN00A123");
    // Empty input is reported through ok, not just through empty fields.
    EXPECT_FALSE(devices::splitSysVersion("").ok);
}

// Sets up the database, the library and the fixture peers without a page, so the tests drive the
// worker threads directly. The workers use the database and the library, so a test must join each
// one before it ends and TearDown shuts these down.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        const QString folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
        const db::ConnectionSpec s = testkit::freshEmbeddedSpec(folder);
        ASSERT_FALSE(s.file.isEmpty());
        ASSERT_TRUE(c.open(s)) << c.lastError().toStdString();
        db::setSharedSpec(s);
        ctlPort = static_cast<std::uint16_t>(testkit::heldPort());
        ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(ctlPort));
        testkit::usePrivatePicturePorts();
        dm = std::make_unique<TDM>();
        ASSERT_EQ(Dvk_Init(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        // The table outlives a test; an old entry would make FindDeviceHandle return a handle from
        // an earlier one.
        app::terminalTable().clear();
    }
    void TearDown() override {
        // The environment belongs to the whole process, so search targets left here would reach
        // the next test.
        unsetenv("PELLOQUIN_TARGETS");
        unsetenv("PELLOQUIN_WAIT_MS");
        Dvk_UNinit();
        for (auto& t : terms) t->stop();
        for (auto& r : responders) r->stop();
        dm.reset();
        db::releaseThreadConnection();
    }
    // The number n comes from the order of the calls: the first responder reports SNX00001 and
    // ver-1, the second SNX00002 and ver-2. Tests rely on that order when they compare columns.
    devfixture::SearchResponder& responder(const std::string& ip, const std::string& model, int flag) {
        responders.push_back(std::make_unique<devfixture::SearchResponder>());
        auto& r = *responders.back();
        bool up = false;
        for (int i = 0; i < 10 && !up; ++i) up = r.start(static_cast<std::uint16_t>(testkit::heldPort()));
        EXPECT_TRUE(up);
        const auto n = static_cast<std::uint8_t>(responders.size());
        r.setIdentity(ip, {0x02, 0, 0, 0, 0, n}, "门" + std::to_string(n), 30000);
        r.setDetails(model, "SNX0000" + std::to_string(n), "ver-" + std::to_string(n), "192.168.5.1", flag);
        return r;
    }
    // Call it after the last responder has started, since the list is taken from the ports known
    // at that moment.
    void targetAll() {
        std::string list;
        for (auto& r : responders) list += (list.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(r->port());
        setenv("PELLOQUIN_TARGETS", list.c_str(), 1);
        setenv("PELLOQUIN_WAIT_MS", "2000", 1);
    }
    devfixture::Terminal& startTerminal(const std::string& ip) {
        terms.push_back(std::make_unique<devfixture::Terminal>());
        bool up = false;
        for (int i = 0; i < 10 && !up; ++i)
            up = terms.back()->start(ctlPort, static_cast<std::uint16_t>(testkit::heldPort()), ip);
        EXPECT_TRUE(up) << ip;
        return *terms.back();
    }
    QString field(const QString& ip, const QString& column) {
        db::Query q(c);
        q.setSql("SELECT " + column + " FROM FC_device WHERE Dev_IP = :ip");
        q.bind("ip", ip);
        return q.open() && !q.eof() ? q.fieldText(column) : "<none>";
    }
    // A failed query gives -1, which cannot be mistaken for a row count.
    int rows() {
        db::Query q(c);
        q.setSql("SELECT COUNT(*) AS Num FROM FC_device");
        return q.open() ? q.fieldInt("Num") : -1;
    }
    // Writes the database row only; the terminal gets neither a table entry nor a connection until
    // connectRow.
    void addRow(const QString& ip, const QString& state, const QString& name = "东门") {
        db::Query q(c);
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_Area, Dev_IsCW) VALUES (:ip, :n, :s, '一楼', 1)");
        q.bind("ip", ip);
        q.bind("n", name);
        q.bind("s", state);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    // Connects a registered terminal as the program does and puts it into the table.
    int connectRow(const QString& ip) {
        int reg = -1;
        const int h = app::ConnectTerminal(demoFun, ip, &reg);
        // The entry is written whatever the connect returned, so callers check the handle
        // themselves. The online state goes into the table only, not into the database row.
        app::terminalTable().upsert(ip, [&](app::TDevInfo_FirstMain& e) {
            e.LoginHandle = h;
            e.DevState = "在线";
        });
        return h;
    }

    // Declared before the connection and so destroyed after it, when the database file in the
    // folder is no longer in use.
    testkit::TempProgramFolder pf;
    db::Connection c{"discovery"};
    std::uint16_t ctlPort = 0;
    std::unique_ptr<TDM> dm;
    TDemoFun_Unit demoFun;
    std::vector<std::unique_ptr<devfixture::Terminal>> terms;
    std::vector<std::unique_ptr<devfixture::SearchResponder>> responders;
};

TEST_F(Discovery, TwoRespondersAreFoundAndTakenIntoTheRegister) {
    responder("192.168.5.20", "VQ-F1-A", -1);   // listed model
    responder("192.168.5.21", "OEM-77", 1);     // flag byte
    responder("192.168.5.22", "OEM-77", 0);     // neither: ignored
    responder("0.0.0.0", "VQ-F2", -1);          // listed, never recorded
    targetAll();
    addRow("192.168.5.21", "在线", "西门");      // registered: hardware columns refreshed
    // The callbacks run while this thread waits, so the list has a lock and the counters are
    // atomic. After join() the list can be read without the lock.
    std::mutex m;
    std::vector<devices::TDevinfo> found;
    std::atomic<int> answers{0};
    std::atomic<bool> done{false};
    devices::MyThread31 search({"VQ-F1", "VQ-F2"},
                               {[&] { ++answers; },
                                [&](const devices::TDevinfo& d, devices::InsertResult) {
                                    std::lock_guard l(m);
                                    found.push_back(d);
                                },
                                [&](int) { done = true; }});
    search.start();
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    // The end callback comes from the search itself, so done may be true a moment before its
    // thread is over. The join is needed before reading the list and before the second start().
    search.join();
    EXPECT_EQ(answers.load(), 4);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(field("192.168.5.20", "Dev_State"), "未启用");
    EXPECT_EQ(field("192.168.5.20", "Dev_Type"), "VQ-F1-A");
    EXPECT_EQ(field("192.168.5.20", "Dev_SN"), "SNX00001");
    EXPECT_EQ(field("192.168.5.20", "Dev_Version"), "ver-1");
    EXPECT_EQ(field("192.168.5.20", "Dev_mask"), "255.0.0.0");
    EXPECT_EQ(field("192.168.5.20", "Dev_Gateway"), "192.168.5.1");
    // The row that was there before keeps its state, name and area and takes the serial from the
    // answer. A search must not turn a working terminal into 未启用.
    EXPECT_EQ(field("192.168.5.21", "Dev_State"), "在线");
    EXPECT_EQ(field("192.168.5.21", "Dev_Name"), "西门");
    EXPECT_EQ(field("192.168.5.21", "Dev_Area"), "一楼");
    EXPECT_EQ(field("192.168.5.21", "Dev_SN"), "SNX00002");
    EXPECT_EQ(field("0.0.0.0", "Dev_State"), "<none>");
    // Found, not connected: nothing enters the device table.
    EXPECT_EQ(app::FindDeviceHandle("192.168.5.20"), -1);
    // A second search leaves a found row as it is.
    {
        db::Query q(c);
        // A value no responder sends: if the second search rewrote the row, SNX00001 would be
        // back.
        q.setSql("UPDATE FC_device SET Dev_SN = 'kept' WHERE Dev_IP = '192.168.5.20'");
        ASSERT_TRUE(q.execSql());
    }
    // Still true from the first run; without the reset the wait would end at once.
    done = false;
    search.start();
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    search.join();
    EXPECT_EQ(field("192.168.5.20", "Dev_SN"), "kept");
    EXPECT_EQ(rows(), 2);
}

TEST_F(Discovery, SearchAnswerTextsAreBoundNotSpliced) {
    // The model begins with a listed code, so the answer is accepted and its text reaches the
    // INSERT. Put into the SQL as text, the quote would end the value and the rest would run as a
    // statement.
    responder("192.168.5.30", "VQ-F1'); DELETE FROM FC_device; --", -1);
    targetAll();
    // The witness row: a DELETE that ran would take it away, while the expected count of 2 is this
    // row plus the found one.
    addRow("192.168.5.99", "离线");
    std::atomic<bool> done{false};
    // The first two callbacks may be null; only the end is of interest here.
    devices::MyThread31 search({"VQ-F1"}, {nullptr, nullptr, [&](int) { done = true; }});
    search.start();
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    search.join();
    EXPECT_EQ(rows(), 2);
    // Only the beginning is compared, so the test does not depend on how much of the long text the
    // record can hold.
    EXPECT_TRUE(field("192.168.5.30", "Dev_Type").startsWith("VQ-F1');"));
}

TEST_F(Discovery, SerialPollFillsSnAndVersion) {
    startTerminal("127.0.0.2");
    // The row starts as 离线 and connectRow leaves it so; the 在线 expected at the end must come from
    // the poll.
    addRow("127.0.0.2", "离线");
    ASSERT_GE(connectRow("127.0.0.2"), 0);
    std::atomic<bool> done{false};
    // Starts with a text, so that a callback that never wrote it cannot pass for success, which is
    // an empty line.
    QString failure = "unset";
    bool heldDuring = false;
    devices::MyThread33 poll(demoFun, "127.0.0.2", 50, [&](const QString& line, devices::SerialPoll) {
        // The line is stored before done is set; the waiting thread reads it once it sees done, so
        // the order must stay.
        failure = line;
        done = true;
    });
    poll.start();
    // Looks 20 ms into the 50 ms the poll waits before its query, when it must already hold off
    // the person downloads. With a much shorter wait the hold could be over before the look.
    std::this_thread::sleep_for(20ms);
    heldDuring = perm::PersonDownloadHold().held();
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    poll.join();
    EXPECT_TRUE(heldDuring);
    EXPECT_FALSE(perm::PersonDownloadHold().held());
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(field("127.0.0.2", "Dev_SN"), "SN000123");
    EXPECT_EQ(field("127.0.0.2", "Dev_Version"), "app-1.2.3");
    EXPECT_EQ(field("127.0.0.2", "Dev_State"), "在线");
    // A terminal that is not there gives the failure line and changes nothing.
    addRow("127.0.0.9", "离线");
    done = false;
    // This address has a row but no terminal and no table entry. The settle time is 0 as there is
    // nothing to wait for.
    devices::MyThread33 lost(demoFun, "127.0.0.9", 0, [&](const QString& line, devices::SerialPoll) {
        failure = line;
        done = true;
    });
    lost.start();
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    lost.join();
    EXPECT_TRUE(failure.contains("获取设备序列号失败")) << failure.toStdString();
    EXPECT_EQ(field("127.0.0.9", "Dev_State"), "离线");
}

// Adds a way to run one network change from start to end on top of the Discovery set-up. change()
// blocks its caller until the worker is joined, so anything that must happen during the change,
// such as the terminal's move, needs another thread.
class NetChange : public Discovery {
protected:
    // Runs a change to completion; the result lines.
    QStringList change(const QString& from, const devices::NetAddresses& to, bool* ok = nullptr) {
        // Filled by the worker under the lock and returned only after the join, when nobody writes
        // to it any more.
        QStringList lines;
        std::mutex m;
        std::atomic<bool> done{false};
        bool res = false;
        devices::MyThread37 t(demoFun, from, to, 1,
                              {[&](const QString& l) {
                                   std::lock_guard g(m);
                                   lines << l;
                               },
                               nullptr,
                               [&](bool r) {
                                   res = r;
                                   done = true;
                               }});
        t.start();
        EXPECT_TRUE(waitFor([&] { return done.load(); }));
        t.join();
        // The outcome is optional; a caller that wants only the lines passes no pointer.
        if (ok) *ok = res;
        return lines;
    }
};

TEST_F(NetChange, TerminalAnswersOnItsNewAddress) {
    devfixture::Terminal& oldT = startTerminal("127.0.0.1");
    addRow("127.0.0.1", "在线");
    const int h0 = connectRow("127.0.0.1");
    ASSERT_GE(h0, 0);
    const devices::NetAddresses to{"127.0.0.2", "255.0.0.0", "127.0.0.254", "8.8.8.8", "8.8.4.4"};
    // Only a change that passes this check is handed to the worker, so a failure further down is
    // not due to refused input.
    ASSERT_EQ(devices::checkNetworkChange(c, "127.0.0.1", to), devices::NetCheck::Ok);
    // The terminal moves: it listens on the new address once the change arrived.
    std::thread mover([&] {
        if (!oldT.waitReceived(0x00011000, 1, 10000)) return;
        devfixture::Terminal& moved = startTerminal("127.0.0.2");
        // The old address goes after its answer is out (the program reconnects 500 ms later).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        moved.setStored(0x00011000, oldT.stored(0x00011000));
        oldT.stop();
    });
    // Rows that name the terminal by address.
    for (const char* sql :
         {"INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime) VALUES ('127.0.0.1', 0, '')",
          "INSERT INTO FC_TvBulletinBoardModelInfo (TV_ModelName, TV_DevIP, TV_LinkedDev, TV_SendFlag) "
          "VALUES ('看板', '127.0.0.99', ',127.0.0.1,127.0.0.10', 0)",
          "INSERT INTO FC_PowerMode (PM_Name, PM_DevIP) VALUES ('模板甲', '127.0.0.10,127.0.0.1')"}) {
        db::Query q(c);
        q.setSql(QString::fromUtf8(sql));
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    bool ok = false;
    const QStringList lines = change("127.0.0.1", to, &ok);
    // Joined before the ASSERTs that follow, because leaving the test with a joinable std::thread
    // would end the process.
    mover.join();
    auto first = [&](const QString& sql) {
        db::Query q(c);
        q.setSql(sql);
        return q.open() && !q.eof() ? q.value(0).toString() : QString("<none>");
    };
    EXPECT_EQ(first("SELECT VisS_DevIP FROM FC_Visitor_Set"), "127.0.0.2");
    EXPECT_EQ(first("SELECT TV_LinkedDev FROM FC_TvBulletinBoardModelInfo"), ",127.0.0.2,127.0.0.10");
    EXPECT_EQ(first("SELECT PM_DevIP FROM FC_PowerMode WHERE PM_Name = '模板甲'"), "127.0.0.10,127.0.0.2");
    EXPECT_EQ(field("127.0.0.2", "Dev_State"), "在线");
    ASSERT_TRUE(ok) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.join("\n").contains("网络参数设置:OK,500毫秒后将重新连接设备")) << lines.join("\n").toStdString();
    EXPECT_EQ(field("127.0.0.2", "Dev_mask"), "255.0.0.0");
    EXPECT_EQ(field("127.0.0.2", "Dev_Gateway"), "127.0.0.254");
    EXPECT_EQ(field("127.0.0.2", "Dev_dns2"), "8.8.4.4");
    EXPECT_EQ(field("127.0.0.2", "Dev_IPMode"), "1");
    // The row is moved to the new address, not copied: nothing stays under the old one, neither
    // here nor in the terminal table below.
    EXPECT_EQ(field("127.0.0.1", "Dev_State"), "<none>");
    const int h1 = app::FindDeviceHandle("127.0.0.2");
    ASSERT_GE(h1, 0);
    EXPECT_EQ(app::FindDeviceHandle("127.0.0.1"), -1);
    EXPECT_EQ(demoFun.QueryConnState(h1), 0);
    // The moved terminal was started last, so it is the one at the back; a connection there shows
    // that the new handle does not lead to the old terminal.
    EXPECT_GE(terms.back()->connections(), 1);
    // What the terminal stored reads back through the panel's query.
    devices::NetAddresses now;
    ASSERT_TRUE(devices::queryNetwork(h1, &now));
    EXPECT_EQ(now.ip, "127.0.0.2");
    EXPECT_EQ(now.dns2, "8.8.4.4");
    EXPECT_FALSE(perm::PersonDownloadHold().held());
}

// Each refused case has a single wrong field, so the result names its cause. The conflicting
// address belongs to an offline terminal, which still counts as taken. In the last case the
// terminal's own row has the wanted address and must not be seen as a conflict.
TEST_F(NetChange, RefusalsBeforeAnyDeviceCall) {
    addRow("192.168.4.54", "在线");
    addRow("192.168.4.60", "离线");
    using devices::NetCheck;
    struct Case {
        devices::NetAddresses to;
        NetCheck want;
    } cases[] = {
        {{"192.168.4.60", "255.255.255.0", "192.168.4.1", "8.8.8.8", "8.8.8.8"}, NetCheck::Conflict},
        {{"192.168.4.61", "255.255.255.0", "192.168.4.1", "8.8.8.8", "8.8"}, NetCheck::BadDns2},
        {{"192.168.4.61", "255.255.255.0", "192.168.4.1", "8.8.8", "8.8.8.8"}, NetCheck::BadDns1},
        {{"192.168.4", "255.255.255.0", "192.168.4.1", "8.8.8.8", "8.8.8.8"}, NetCheck::BadIp},
        {{"192.168.4.61", "255.0.255.0", "192.168.4.1", "8.8.8.8", "8.8.8.8"}, NetCheck::BadMask},
        {{"192.168.4.61", "255.255.255.0", "192.168..1", "8.8.8.8", "8.8.8.8"}, NetCheck::BadGateway},
        // Unchanged IP with a new gateway: no conflict check.
        {{"192.168.4.54", "255.255.255.0", "192.168.4.2", "8.8.8.8", "8.8.8.8"}, NetCheck::Ok},
    };
    for (const Case& k : cases) EXPECT_EQ(devices::checkNetworkChange(c, "192.168.4.54", k.to), k.want) << k.to.ip.toStdString();
    EXPECT_TRUE(devices::netCheckMessage(NetCheck::Conflict, "192.168.4.60").startsWith("【192.168.4.60】"));
    // A database error stops the change.
    db::Connection broken{"broken"};
    db::ConnectionSpec s;
    // The folder does not exist, so the open fails, and its result is left aside on purpose. The
    // addresses below are valid and unused, which leaves the database as the only reason to
    // refuse.
    s.file = QString::fromStdString(pf.str()) + "/no/such/folder/x.db";
    broken.open(s);
    EXPECT_EQ(devices::checkNetworkChange(broken, "192.168.4.54",
                                          {"192.168.4.61", "255.255.255.0", "192.168.4.1", "8.8.8.8", "8.8.8.8"}),
              NetCheck::DbError);
}

// The new address equals the old one, so the terminal stays where it is and no second thread is
// needed to move it.
TEST_F(NetChange, WaitsForARunningSenderAndHoldsSendersOff) {
    devfixture::Terminal& t = startTerminal("127.0.0.3");
    addRow("127.0.0.3", "在线");
    ASSERT_GE(connectRow("127.0.0.3"), 0);
    // Stands for a download in progress; held by pointer so that the test can end it in the middle
    // with reset().
    auto sender = std::make_unique<perm::SenderBusy>();
    std::atomic<bool> done{false};
    devices::MyThread37 w(demoFun, "127.0.0.3", {"127.0.0.3", "255.0.0.0", "127.0.0.1", "8.8.8.8", "8.8.8.8"}, 1,
                          {nullptr, nullptr, [&](bool) { done = true; }});
    w.start();
    ASSERT_TRUE(waitFor([&] { return w.waitingForSenders(); }));
    // While it waits, the hold is out (no new sender starts) and nothing reached the terminal.
    EXPECT_TRUE(perm::PersonDownloadHold().held());
    // Gives the worker time to go ahead too early; the count of 0 shows that it is really waiting
    // for the sender.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(t.received(0x00011000), 0);
    sender.reset();
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    w.join();
    // Exactly one write: the change goes out once after the sender has ended and is not repeated.
    // Then the hold must be given back, or no sender could start again.
    EXPECT_EQ(t.received(0x00011000), 1);
    EXPECT_FALSE(perm::PersonDownloadHold().held());
}

}  // namespace
