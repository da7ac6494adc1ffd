// The visitor terminal threads against fixture terminals on loopback
// addresses, over a real SQLite file and the fixture MariaDB server: sends
// within a cycle, expiry and deletion, the failure run, sign-out.
#include <gtest/gtest.h>

#include <QDate>
#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <mutex>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/intake.h"
#include "devices/terminal_table.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "permissions/download_hold.h"
#include "terminal.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"
#include "visitors/visitor_download.h"
#include "visitors/visitor_settings.h"

namespace {

using namespace std::chrono_literals;

// The parameter of the VisitorThreads tests. SetUp treats whatever is not Embedded as MariaDb, so
// a third engine would need its own branch there as well as a name in PrintTo and in the suite's
// name function.
enum class Engine { Embedded, MariaDb };
// GoogleTest finds this by argument-dependent lookup when it prints the parameter of a failing
// test, so it has to stay in the same namespace as Engine. Without it the value is printed as a
// bare number.
void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::Embedded ? "SQLite" : "MariaDB"); }

// Plain functions only, with no database or terminal. The current time is passed in as a fixed
// value, so the results do not depend on the day the test runs.
TEST(VisitorTexts, PassPeriodAndEnd) {
    // The last day of a year, so a window that runs past midnight has to carry the day, the month
    // and the year: 20:00 to 06:00 gives 2027-01-01 06:00:00.
    const QDateTime now(QDate(2026, 12, 31), QTime(14, 0, 0));
    const QDateTime today0(QDate(2026, 12, 31), QTime(0, 0, 0));
    const QDateTime at17(QDate(2027, 1, 2), QTime(17, 30, 0));
    // An end with a time of day of its own replaces the terminal's window: 17:30 gives
    // 00:00:00,17:30:00. An end at exactly midnight counts as a date without a time, so the window
    // is returned unchanged.
    EXPECT_EQ(app::visitorPassPeriod(at17, "08:00:00,18:00:00"), "00:00:00,17:30:00");
    EXPECT_EQ(app::visitorPassPeriod(today0, "08:00:00,18:00:00"), "08:00:00,18:00:00");
    // judge is the visitor's end as stored; a null one stands for no end date, and then the pass
    // ends at the last second of today. window and mode are the terminal's settings, in the form
    // the settings row keeps them.
    struct Case {
        QDateTime judge;
        const char *window, *mode, *end;
    } cases[] = {
        {QDateTime(), "08:00:00,18:00:00", "0", "2026-12-31 23:59:59"},
        {at17, "08:00:00,18:00:00", "0", "2027-01-02 17:30:00"},
        {today0, "08:00:00,18:00:00", "0", "2026-12-31 18:00:00"},
        {today0, "20:00:00,06:00:00", "1", "2027-01-01 06:00:00"},   // across midnight, judged today
        {today0.addDays(3), "20:00:00,06:00:00", "1", "2027-01-03 06:00:00"},
        {today0, "08:00:00,12:00:00,13:00:00,18:00:00", "1", "2026-12-31 18:00:00"},
    };
    // With the overnight window, an end date of today runs on to 06:00 tomorrow, but an end date
    // three days ahead stops at 06:00 on that very day (2027-01-03), not the morning after. With
    // two windows in a day the last time in the list is the end, so 18:00 and not 12:00.
    for (const Case& c : cases)
        EXPECT_EQ(app::visitorEndTime(c.judge, c.window, c.mode, now), c.end) << c.window << " " << c.mode;
    // The samples sit on both edges: 26 and 33 are faults of the visitor's data, 25 and 34 are
    // not. The failure-run test below relies on this split.
    for (int code : {26, 30, 33}) EXPECT_TRUE(app::isVisitorDataFault(code));
    for (int code : {0, 25, 34, 4}) EXPECT_FALSE(app::isVisitorDataFault(code));
}

// Each test gets its own program folder, database, control port and empty terminal tables. The
// usual path is visitorTerminal, then LoadVisitorDeviceSettings, visitor rows, a cycle or
// sign-out, and last the checks on the row's state, the fixture's enrolled persons and the day
// log.
class VisitorThreads : public ::testing::TestWithParam<Engine> {
protected:
    // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs, so it has
    // to cope with a fixture that is only partly built.
    void SetUp() override {
        const QString folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        // The language is a process-wide value that one of the tests changes. Setting it back here
        // keeps a test that stopped halfway from passing its language on to the next one.
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
        db::ConnectionSpec s;
        if (GetParam() == Engine::Embedded) {
            s = testkit::freshEmbeddedSpec(folder);
            ASSERT_FALSE(s.file.isEmpty());
            ASSERT_TRUE(c.open(s)) << c.lastError().toStdString();
        } else {
            ASSERT_TRUE(testkit::mariadb()) << "MariaDB fixture is not running";
            // Kept in the member before the connection is opened, so TearDown drops the database
            // even when one of the following steps fails.
            mariaName = testkit::createMariaDatabase();
            ASSERT_FALSE(mariaName.isEmpty());
            s = testkit::mariaSpec(mariaName);
            ASSERT_TRUE(c.open(s)) << c.lastError().toStdString();
            const db::CreateOutcome made = db::CreateTablesMySql(c);
            ASSERT_TRUE(made.ok) << made.error.toStdString();
            db::UpgradeSchemaMySql(c);   // the visitor window columns come with the upgrade steps
        }
        // Set before any worker starts, so a connection opened from the shared settings reaches
        // this test's database and not the one of the test before.
        db::setSharedSpec(s);
        // One control port serves all terminals of a test; they differ by loopback address. It
        // goes into the ini file before the SDK is initialised and before the first
        // ConnectTerminal.
        ctlPort = static_cast<std::uint16_t>(testkit::heldPort());
        ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(ctlPort));
        testkit::usePrivatePicturePorts();
        dm = std::make_unique<TDM>();
        ASSERT_EQ(Dvk_Init(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        // Both tables live as long as the process. Entries left by an earlier test would count as
        // further terminals and change which removals are complete.
        app::terminalTable().clear();
        app::visitorTerminals().replace({});
    }
    // Order matters: the SDK is shut down before the terminals it was connected to, and both
    // database connections are given up before the MariaDB database is dropped. The SQLite file
    // goes later, with the program folder.
    void TearDown() override {
        Dvk_UNinit();
        for (auto& t : terms) t->stop();
        dm.reset();
        db::releaseThreadConnection();
        c.close();
        if (!mariaName.isEmpty()) testkit::dropMariaDatabase(mariaName);
    }
    // Each of up to ten tries asks for a new second port, while the control port stays the same. A
    // terminal that does not come up is reported but still returned. The reference stays valid
    // when more are added, because the vector holds pointers.
    devfixture::Terminal& startTerminal(const std::string& ip) {
        terms.push_back(std::make_unique<devfixture::Terminal>());
        bool up = false;
        for (int i = 0; i < 10 && !up; ++i)
            up = terms.back()->start(ctlPort, static_cast<std::uint16_t>(testkit::heldPort()), ip);
        EXPECT_TRUE(up) << ip;
        return *terms.back();
    }
    // The ASSERT leaves only this helper. A failed statement marks the test as failed, yet the
    // test body carries on after the call.
    void exec(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds = {}) {
        db::Query q(c);
        q.setSql(sql);
        for (const auto& [k, v] : binds) q.bind(k, v);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString() << " " << sql.toStdString();
    }
    // A visitor terminal: device row, settings row, and (when on line) connected.
    void visitorTerminal(const QString& ip, bool online, int needSet = 1) {
        // The fixture has to listen before ConnectTerminal below. An off-line terminal gets no
        // entry in terms, so terms[i] counts the terminals started and not the rows inserted.
        if (online) startTerminal(ip.toStdString());
        exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_Area, Dev_IsCW) VALUES (:ip, :n, :s, '', 0)",
             {{"ip", ip}, {"n", "访客机" + ip}, {"s", online ? "在线" : "离线"}});
        // needSet 1 makes this a review terminal, which takes approved visitors only; 0 takes them
        // whatever their review says. The row has no effect until the test calls
        // LoadVisitorDeviceSettings, which fills the list in memory.
        exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_DevName, VisS_SetTimeLen, "
             "VisS_SetTimeMode) VALUES (:ip, :f, '08:00:00,18:00:00', :n, '', '0')",
             {{"ip", ip}, {"f", needSet}, {"n", "访客机" + ip}});
        // -1 is the mark for no connection. It stays in the table for an off-line terminal, and
        // setOnline uses the same value.
        int handle = -1, reg = -1;
        if (online) {
            handle = app::ConnectTerminal(demoFun, ip, &reg);
            EXPECT_GE(handle, 0) << ip.toStdString();
        }
        app::terminalTable().upsert(ip, [&](app::TDevInfo_FirstMain& e) {
            e.LoginHandle = handle;
            e.DevState = online ? "在线" : "离线";
        });
    }
    // The row starts unticked (Vis_Check 0). judge is a QVariant so that a test can pass an empty
    // one for a visitor without an end date.
    void visitor(const QString& pid, const QString& name, int isPower, const QString& verify, const QVariant& judge,
                 const QString& created) {
        exec("INSERT INTO FC_Visitor (Vis_PersonId, Vis_Name, Vis_IsPower, Vis_VerifyState, Vis_JudgeDatetime, "
             "Vis_CreateTime, Vis_Check, Vis_IcNum, Vis_ID) VALUES (:pid, :n, :p, :v, :j, :c, 0, '', '')",
             {{"pid", pid}, {"n", name}, {"p", isPower}, {"v", verify}, {"j", judge}, {"c", created}});
    }
    // The values the tests meet: 0 waiting to be sent, 1 accepted, 2 refused by a terminal and to
    // be retried, 3 removal not yet confirmed everywhere, 4 removed, 5 deleted on the page. -99
    // means that the query failed or the row is missing, so neither can pass for a real state.
    int state(const QString& pid) {
        db::Query q(c);
        q.setSql("SELECT Vis_IsPower FROM FC_Visitor WHERE Vis_PersonId = :pid");
        q.bind("pid", pid);
        return q.open() && !q.eof() ? q.fieldInt("Vis_IsPower", -9) : -99;
    }
    // Read afresh at each call, so a test can compare the text before and after a cycle.
    QString dayLog() {
        return QString::fromStdString(testkit::readFile(pf.path() / "LOG" /
                                                        QDate::currentDate().toString("yyyyMMdd").toStdString() /
                                                        "DownVisitorInfo.txt"));
    }
    // A terminal of the table goes off line (no connection) or comes back.
    void setOnline(const QString& ip, bool online) {
        // The connection itself stays open; only its handle is hidden and later put back. A
        // terminal has to go off line through this function before it can come back, since an
        // address not yet in savedHandles would yield handle 0.
        app::terminalTable().upsert(ip, [&](app::TDevInfo_FirstMain& e) {
            if (!online) savedHandles[ip] = e.LoginHandle;
            e.LoginHandle = online ? savedHandles[ip] : -1;
            e.DevState = online ? "在线" : "离线";
        });
    }
    // Marks the visitor for sign-out, as the check box of a list would. The value comes from
    // flagValue because how a flag is stored depends on the engine.
    void tick(const QString& pid) {
        exec("UPDATE FC_Visitor SET Vis_Check = :on WHERE Vis_PersonId = :p",
             {{"on", db::flagValue(c.engine(), true)}, {"p", pid}});
    }
    // Signs out the visitors ticked before the call and returns when the worker has ended, so the
    // state can be checked at once.
    void signOut() {
        app::ThreadDeleteVisitor t(demoFun, 1, "admin", {});
        t.start();
        t.join();
    }
    // The senders work on after runCycle returns. Without waitIdle the checks that follow would
    // race with them.
    void cycle(app::VisitorDownload& d) {
        d.runCycle(c, QDateTime::currentDateTime());
        d.waitIdle();
    }

    // Declared first and so destroyed last: the folder outlives the connection to the SQLite file
    // inside it and the terminals.
    testkit::TempProgramFolder pf;
    db::Connection c{"visitors"};
    QString mariaName;
    std::uint16_t ctlPort = 0;
    std::unique_ptr<TDM> dm;
    TDemoFun_Unit demoFun;
    std::vector<std::unique_ptr<devfixture::Terminal>> terms;
    std::map<QString, int> savedHandles;
};

TEST_P(VisitorThreads, ApprovedVisitorsReachEveryOnlineTerminalAndExpiredOnesAreDeleted) {
    visitorTerminal("127.0.0.2", true);
    visitorTerminal("127.0.0.3", true);
    visitorTerminal("127.0.0.4", false);   // off line: skipped
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    ASSERT_EQ(app::visitorTerminals().snapshot().size(), 3u);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Midnight of yesterday has passed at whatever hour the test runs, so V003 is expired in any
    // case.
    const QString yesterday0 = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd") + " 00:00:00";
    visitor("V001", "王五", 0, "已通过", today + " 00:00:00", today + " 09:00:00");
    visitor("V002", "赵六", 0, "未审核", today + " 00:00:00", today + " 09:01:00");
    visitor("V003", "钱七", 1, "已通过", yesterday0, today + " 08:00:00");
    // The expired visitor is on both terminals already.
    int marked = app::markExpiredVisitors(c, QDateTime::currentDateTime());
    // Only V003 is past its end. Marking alone moves it from 1 to 3, before any terminal has been
    // asked.
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(state("V003"), 3);
    // Back to 1, so that the cycle below has to find the expiry itself and the 3 expected
    // afterwards is not left over from the direct call.
    exec("UPDATE FC_Visitor SET Vis_IsPower = 1 WHERE Vis_PersonId = 'V003'");

    std::atomic<int> cycles{0};
    // The second callback runs at the end of a cycle, and the count of 1 further down shows that
    // it comes once per cycle and not once per terminal. The first one is left empty.
    app::VisitorDownload d(demoFun, {nullptr, [&] { ++cycles; }});
    // The main window's timer starts a cycle every 10 s; the test starts one.
    ASSERT_TRUE(d.startCycle());
    d.waitIdle();
    EXPECT_EQ(cycles.load(), 1);
    EXPECT_EQ(state("V001"), 1);
    EXPECT_EQ(state("V002"), 0);   // not approved
    EXPECT_EQ(state("V003"), 3);   // marked expired, removed from both; the off-line one has not confirmed
    // The two fixtures are the terminals on line. Both require review, so V002, which nobody
    // approved, must be on neither.
    for (int i = 0; i < 2; ++i) {
        devfixture::Person p;
        ASSERT_TRUE(terms[i]->person("V001", p)) << i;
        EXPECT_EQ(p.name, "王五");
        EXPECT_EQ(p.type, 3);
        EXPECT_FALSE(terms[i]->person("V002", p));
    }
    const QString log = dayLog();
    // One line per visitor and terminal: V001 sent to two terminals gives 2 updates, and V003
    // removed from two gives 2 deletes.
    EXPECT_EQ(log.count("Vis_Person_Update--0]"), 2) << log.toStdString();
    EXPECT_EQ(log.count("Vis_Person_Delete--0]"), 2) << log.toStdString();
    EXPECT_FALSE(log.contains("127.0.0.4开始同步访客信息"));
    // The cycle has to give back its hold when it ends, or whatever waits for this hold would stay
    // blocked.
    EXPECT_FALSE(perm::PersonDownloadHold().held());
    // Only the removal is left, and the terminals on line confirmed it: the
    // next cycle asks nothing of them.
    cycle(d);
    // The counts cover the whole day's log, so the same 2 as after the first cycle means that
    // nothing was added.
    EXPECT_EQ(dayLog().count("开始同步访客信息"), 2);
    EXPECT_EQ(dayLog().count("Vis_Person_Update--0]"), 2);
    EXPECT_EQ(dayLog().count("Vis_Person_Delete--"), 2);
    // Without the off-line terminal in the list nothing is left to do.
    exec("DELETE FROM FC_Visitor_Set WHERE VisS_DevIP = '127.0.0.4'");
    // The cycle works from the list in memory, so deleting the settings row counts only after this
    // reload. V003 was waiting for that terminal alone, and the next cycle can move it from 3 to 4
    // without sending anything.
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    cycle(d);
    EXPECT_EQ(state("V003"), 4);
    cycle(d);
    EXPECT_EQ(dayLog().count("开始同步访客信息"), 2);
    EXPECT_EQ(dayLog().count("Vis_Person_Delete--"), 2) << dayLog().toStdString();
}

// The terminal table holds the state as one fixed word whatever the program's language. If a cycle
// compared it with the word of the current language, the terminal would look off line in languages
// 2 and 1 and the visitor would stay 0.
TEST_P(VisitorThreads, OnlineTerminalsAreServedInEveryLanguage) {
    visitorTerminal("127.0.0.2", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    visitor("E1", "Smith", 0, "", today + " 00:00:00", today + " 09:00:00");
    for (int language : {2, 1}) {
        texts::CurrentLanguage = language;
        texts::LoadPublicTexts();
        // Back to waiting, so each language has to send the visitor again and cannot pass on the
        // result of the round before.
        exec("UPDATE FC_Visitor SET Vis_IsPower = 0");
        app::VisitorDownload d(demoFun, {});
        cycle(d);
        EXPECT_EQ(state("E1"), 1) << language;
    }
    texts::CurrentLanguage = 0;
    texts::LoadPublicTexts();
    // A sender gives back only its own share: another holder's stays out.
    perm::DownloadHold::Token other = perm::PersonDownloadHold().take();
    exec("UPDATE FC_Visitor SET Vis_IsPower = 0");
    app::VisitorDownload d(demoFun, {});
    cycle(d);
    EXPECT_EQ(state("E1"), 1);
    // One holder is left, the token taken above: the cycle took its own share and returned just
    // that. Had it cleared the hold as a whole, this would be 0.
    EXPECT_EQ(perm::PersonDownloadHold().holders(), 1);
    other.release();
    EXPECT_FALSE(perm::PersonDownloadHold().held());
}

// The fixture answers the sends in the order queued, one result per visitor. Codes from
// isVisitorDataFault mark the visitor as failed but are left out of the run of failures that makes
// the worker give up on a terminal.
TEST_P(VisitorThreads, DataFaultsDoNotCountAndMoreThanThreeOtherFailuresStopTheList) {
    visitorTerminal("127.0.0.2", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // The numbers are padded to two digits (F01 to F10), so ids and creation times rise together
    // and the queued answers fall on known visitors.
    for (int i = 1; i <= 10; ++i)
        visitor(QString("F%1").arg(i, 2, 10, QChar('0')), "访客", 0, "未审核", today + " 00:00:00",
                today + QString(" 09:%1:00").arg(i, 2, 10, QChar('0')));
    // 10002 -> 26 and 10008 -> 32 are faults of the visitor's own data; 4 is not.
    terms[0]->queueJsonResults({10002, 4, 4, 4, 10008, 4, 4, 4, 4});
    app::VisitorDownload d(demoFun, {});
    cycle(d);
    // F01 has a data fault, F02 to F04 make a run of 3, and F05, again a data fault, starts the
    // run anew. F06 to F09 then make 4, which is more than 3, and the list stops. If F05 did not
    // end the run, it would stop at F06 and leave F07 waiting.
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(state(QString("F%1").arg(i, 2, 10, QChar('0'))), 2) << i;
    EXPECT_EQ(state("F10"), 0);   // left for a later pass
    EXPECT_TRUE(dayLog().contains("[127.0.0.2]续超过3条下载失败，本设备终止下载"));
    // The later pass sends them all.
    cycle(d);
    // 2 is not final: the next cycle takes those rows again along with F10. The queue is used up
    // by now, so the fixture accepts them, and the earlier run of failures no longer holds the
    // terminal back.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(state(QString("F%1").arg(i, 2, 10, QChar('0'))), 1) << i;
}

// The work is counted in pairs of visitor and terminal: 2 ticked visitors on 3 terminals make 6
// removals, 6 progress calls, 6 log lines and 6 operation log rows.
TEST_P(VisitorThreads, SignOutOfTwoVisitorsOnThreeTerminals) {
    for (const char* ip : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) visitorTerminal(ip, true);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    visitor("S1", "甲", 1, "已通过", today + " 00:00:00", today + " 09:00:00");
    visitor("S2", "乙", 1, "已通过", today + " 00:00:00", today + " 09:01:00");
    visitor("S3", "丙", 1, "已通过", today + " 00:00:00", today + " 09:02:00");
    exec("UPDATE FC_Visitor SET Vis_Check = :on WHERE Vis_PersonId IN ('S1', 'S2')",
         {{"on", db::flagValue(c.engine(), true)}});
    std::mutex m;
    std::vector<int> percents;
    // -1 tells a callback that never came from one that reports 0.
    std::atomic<int> finished{-1};
    // The starter's count is stale (3): the worker's own rows decide the total.
    app::ThreadDeleteVisitor t(demoFun, 3, "admin",
                               {[&](int p, const QString&) {
                                    // The progress callback can run on the worker's thread, hence
                                    // the lock. After join the list is read without it.
                                    std::lock_guard l(m);
                                    percents.push_back(p);
                                },
                                [&](int n) { finished = n; }});
    t.start();
    t.join();
    EXPECT_EQ(finished.load(), 6);
    ASSERT_EQ(percents.size(), 6u);
    EXPECT_EQ(percents.back(), 100);
    // With the starter's 3 as the total, the sixth step would come to 200 percent. This holds only
    // if the worker counts the 6 itself.
    for (int p : percents) EXPECT_LE(p, 100);
    for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_GE(percents[i], percents[i - 1]);
    EXPECT_EQ(state("S1"), 4);
    EXPECT_EQ(state("S2"), 4);
    // S3 was not ticked, so the sign-out leaves it alone.
    EXPECT_EQ(state("S3"), 1);
    EXPECT_EQ(dayLog().count("Person_delete--0 personId="), 6);
    EXPECT_TRUE(dayLog().contains("签退访客结束,本次签退访客数量：6"));
    db::Query q(c);
    // One operation log row for each visitor and terminal, not one per visitor.
    q.setSql("SELECT COUNT(*) AS Num FROM FC_OpLog WHERE Log_Mark = '签退访客'");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldInt("Num"), 6);
    q.setSql("SELECT COUNT(*) AS Num FROM FC_Visitor WHERE Vis_Check <> 0");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldInt("Num"), 0);
}

// The life of a visitor row: (state, review) and an action against the
// terminals' answers give (Vis_IsPower, Vis_VerifyState, enrolled where).
TEST_P(VisitorThreads, ReviewDecidesWhichTerminalsGetAVisitor) {
    visitorTerminal("127.0.0.2", true, 1);   // requires review
    visitorTerminal("127.0.0.3", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // verify is the review result in the row; onReview and onOther say whether the visitor should
    // be enrolled on terms[0], which requires review, and on terms[1], which does not.
    struct Row {
        const char* pid;
        const char* verify;
        bool onReview, onOther;
    } rows[] = {{"R1", "已拒绝", false, true}, {"R2", "已通过", true, true}, {"R3", "未审核", false, true}};
    int minute = 0;
    for (const Row& r : rows)
        visitor(r.pid, "访客", 0, r.verify, today + " 23:00:00", today + QString(" 09:0%1:00").arg(minute++));
    app::VisitorDownload d(demoFun, {});
    cycle(d);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pid);
        devfixture::Person p;
        EXPECT_EQ(terms[0]->person(r.pid, p), r.onReview);
        EXPECT_EQ(terms[1]->person(r.pid, p), r.onOther);
        // The review terminal passing over R1 and R3 is no failure: one terminal that accepted is
        // enough for state 1.
        EXPECT_EQ(state(r.pid), 1);  // accepted where it was sent
    }
}

// A deleted row keeps state 5, which neither sends nor removes the visitor. Only expiry takes it
// off the terminal, and with a single terminal confirming, one cycle goes the whole way from 5 to
// 4.
TEST_P(VisitorThreads, ADeletedVisitorStaysOnTheTerminalUntilItsExpiry) {
    visitorTerminal("127.0.0.2", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QDate today = QDate::currentDate();
    visitor("D1", "丁", 0, "未审核", today.toString("yyyy-MM-dd") + " 23:00:00", today.toString("yyyy-MM-dd") + " 08:00:00");
    app::VisitorDownload d(demoFun, {});
    cycle(d);
    ASSERT_EQ(state("D1"), 1);
    exec("UPDATE FC_Visitor SET Vis_Check = :on", {{"on", db::flagValue(c.engine(), true)}});
    // The page's delete: 5, not sent again, still on the terminal.
    db::Query del(c);
    // Stands in for the page: it sets 5 on the ticked rows and clears the tick in the same
    // statement.
    del.setSql("UPDATE FC_Visitor SET Vis_IsPower = 5, Vis_Check = 0 WHERE Vis_Check <> 0");
    ASSERT_TRUE(del.execSql());
    cycle(d);
    devfixture::Person p;
    EXPECT_EQ(state("D1"), 5);
    EXPECT_TRUE(terms[0]->person("D1", p));
    // One day after its end: expired, removed, signed out.
    exec("UPDATE FC_Visitor SET Vis_JudgeDatetime = :j",
         {{"j", today.addDays(-2).toString("yyyy-MM-dd") + " 23:00:00"}});
    cycle(d);
    EXPECT_EQ(state("D1"), 4);
    EXPECT_FALSE(terms[0]->person("D1", p));
}

// State 4 needs a confirmation from each terminal. One refusal or one missing connection leaves 3,
// whichever terminal it is, so the last answer must not overwrite an earlier failure.
TEST_P(VisitorThreads, SignOutIsFourOnlyWhereEveryTerminalConfirmed) {
    visitorTerminal("127.0.0.2", true, 0);
    visitorTerminal("127.0.0.3", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    struct Row {
        const char* name;
        // Prepares the terminals for the removal. It is called after the visitor has been sent and
        // ticked; queued any earlier, the refusal would be used up by the send.
        std::function<void()> answers;
        int state;
    };
    const Row rows[] = {
        {"bothConfirm", [] {}, 4},
        // The first terminal refuses; the last one confirms: still waiting for removal.
        {"firstRefuses", [&] { terms[0]->queueJsonResults({4}); }, 3},
        {"secondRefuses", [&] { terms[1]->queueJsonResults({4}); }, 3},
        // An off-line terminal (no connection): its removal failed.
        {"oneOffLine",
         [&] {
             // Only the handle is taken away while the state text still says on line, so the
             // missing connection alone has to count as a failure. Nothing restores it, which is
             // why this row comes last.
             app::terminalTable().upsert("127.0.0.3", [](app::TDevInfo_FirstMain& e) { e.LoginHandle = -1; });
         },
         3},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new id for each row, because the visitors of the earlier rows stay in the table.
        const QString pid = QString("Q%1").arg(++n);
        visitor(pid, "签", 0, "已通过", today + " 23:00:00", today + " 08:00:00");
        app::VisitorDownload d(demoFun, {});
        cycle(d);
        ASSERT_EQ(state(pid), 1);
        exec("UPDATE FC_Visitor SET Vis_Check = :on WHERE Vis_PersonId = :p",
             {{"on", db::flagValue(c.engine(), true)}, {"p", pid}});
        r.answers();
        app::ThreadDeleteVisitor t(demoFun, 1, "admin", {});
        t.start();
        t.join();
        EXPECT_EQ(state(pid), r.state);
        db::Query q(c);
        // The tick is cleared after a failed removal too. What is left to do is then carried by
        // state 3, not by the tick.
        q.setSql("SELECT COUNT(*) AS n FROM FC_Visitor WHERE Vis_Check <> 0");
        ASSERT_TRUE(q.open());
        EXPECT_EQ(q.fieldInt("n"), 0);
    }
}

// Sender and sign-out work on the same rows and terminal at the same time. The danger is a sender
// that still has C4 in its list and enrols it, or writes state 1, after the sign-out has removed
// it.
TEST_P(VisitorThreads, ASignOutDuringACycleIsNotUndoneBySenders) {
    visitorTerminal("127.0.0.2", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    for (int i = 1; i <= 6; ++i)
        visitor(QString("C%1").arg(i), "访客", 0, "已通过", today + " 23:00:00", today + QString(" 08:0%1:00").arg(i));
    exec("UPDATE FC_Visitor SET Vis_Check = :on WHERE Vis_PersonId = 'C4'", {{"on", db::flagValue(c.engine(), true)}});
    // Slows each answer down, so that the six sends last long enough for the sign-out to start
    // among them.
    terms[0]->setJsonReplyDelayMs(150);
    app::VisitorDownload d(demoFun, {});
    ASSERT_TRUE(d.startCycle());
    // The sender is inside its list when the sign-out starts.
    for (int i = 0; i < 2000 && terms[0]->personCount() < 1; ++i) std::this_thread::sleep_for(10ms);
    // The wait above gives up after 2000 steps of 10 ms, about 20 seconds. This stops the test if
    // the sender never got going, since the overlap would then not be tested.
    ASSERT_GE(terms[0]->personCount(), 1);
    app::ThreadDeleteVisitor t(demoFun, 1, "admin", {});
    t.start();
    t.join();
    d.waitIdle();
    terms[0]->setJsonReplyDelayMs(0);
    devfixture::Person p;
    // 4 is right whichever came first: C4 sent and then removed, or signed out before its turn and
    // passed over. Both threads have ended by now, so no late write can change it.
    EXPECT_EQ(state("C4"), 4);
    EXPECT_FALSE(terms[0]->person("C4", p));
    EXPECT_FALSE(perm::VisitorDownloadHold().held());
    // The next cycle sends the rest and leaves the signed-out one alone.
    cycle(d);
    // Whatever the sign-out interrupted is sent by this cycle; only C4 keeps its 4.
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(state(QString("C%1").arg(i)), i == 4 ? 4 : 1) << i;
    EXPECT_EQ(state("C4"), 4);
    EXPECT_FALSE(terms[0]->person("C4", p));
}

// A visitor approved, sent, then refused leaves the review terminal (and
// only it) without a state of its own; a refused one that no terminal took
// still expires.
TEST_P(VisitorThreads, ARefusedVisitorLeavesTheReviewTerminals) {
    visitorTerminal("127.0.0.2", true, 1);
    visitorTerminal("127.0.0.3", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QDate today = QDate::currentDate();
    visitor("N1", "拒", 0, "已通过", today.toString("yyyy-MM-dd") + " 23:00:00", today.toString("yyyy-MM-dd") + " 08:00:00");
    app::VisitorDownload d(demoFun, {});
    cycle(d);
    devfixture::Person p;
    ASSERT_TRUE(terms[0]->person("N1", p));
    ASSERT_EQ(state("N1"), 1);
    // The review save: refused, waiting to be sent.
    exec("UPDATE FC_Visitor SET Vis_VerifyState = '已拒绝', Vis_IsPower = 0 WHERE Vis_PersonId = 'N1'");
    // The same row with state 0 now means two things: removal from the terminal that requires
    // review, and a new send to the other one.
    cycle(d);
    EXPECT_FALSE(terms[0]->person("N1", p));
    EXPECT_TRUE(terms[1]->person("N1", p));
    // The 1 comes from the terminal without review accepting the visitor again. The removal from
    // the review terminal does not show in the state.
    EXPECT_EQ(state("N1"), 1);

    // Review terminals only: the refused row stays 0, and still expires.
    exec("DELETE FROM FC_Visitor_Set WHERE VisS_DevIP = '127.0.0.3'");
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    visitor("N2", "拒二", 0, "已通过", today.toString("yyyy-MM-dd") + " 23:00:00", today.toString("yyyy-MM-dd") + " 08:01:00");
    cycle(d);
    ASSERT_TRUE(terms[0]->person("N2", p));
    exec("UPDATE FC_Visitor SET Vis_VerifyState = '已拒绝', Vis_IsPower = 0 WHERE Vis_PersonId = 'N2'");
    cycle(d);
    EXPECT_FALSE(terms[0]->person("N2", p));
    // No terminal is left that may take a refused visitor, so nothing accepts it and the row stays
    // 0 although its removal is done.
    EXPECT_EQ(state("N2"), 0);
    exec("UPDATE FC_Visitor SET Vis_JudgeDatetime = :j WHERE Vis_PersonId = 'N2'",
         {{"j", today.addDays(-2).toString("yyyy-MM-dd") + " 23:00:00"}});
    cycle(d);
    // Expiry has to look at waiting rows as well as accepted ones, otherwise a refused visitor
    // would stay 0 for good.
    EXPECT_EQ(state("N2"), 4);
}

// A removal that one terminal missed while off line stays 3 and is asked
// again of it when it comes back: after a sign-out and after an expiry.
TEST_P(VisitorThreads, ARemovalMissedByAnOffLineTerminalEndsWhenItComesBack) {
    visitorTerminal("127.0.0.2", true, 0);
    visitorTerminal("127.0.0.3", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QDate today = QDate::currentDate();
    const QString day = today.toString("yyyy-MM-dd");
    struct Row {
        const char* pid;
        bool expire;  // else signed out
    } rows[] = {{"M1", false}, {"M2", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pid);
        visitor(r.pid, "离", 0, "已通过", day + " 23:00:00", day + " 08:00:00");
        app::VisitorDownload d(demoFun, {});
        cycle(d);
        devfixture::Person p;
        ASSERT_TRUE(terms[1]->person(r.pid, p));
        // Goes off line only after the visitor is enrolled there, so there is something left to
        // remove when it comes back.
        setOnline("127.0.0.3", false);
        if (r.expire) {
            // Two days back at 23:00 is about 25 hours ago even just after midnight, so the
            // visitor is past its end with a full day to spare.
            exec("UPDATE FC_Visitor SET Vis_JudgeDatetime = :j WHERE Vis_PersonId = :p",
                 {{"j", today.addDays(-2).toString("yyyy-MM-dd") + " 23:00:00"}, {"p", r.pid}});
        } else {
            tick(r.pid);
            signOut();
        }
        cycle(d);
        EXPECT_EQ(state(r.pid), 3);
        EXPECT_FALSE(terms[0]->person(r.pid, p));
        EXPECT_TRUE(terms[1]->person(r.pid, p));
        // The terminal that confirmed is not asked again, also after more cycles.
        const int confirmedDeletes = terms[0]->jsonReceived("person/delete");
        cycle(d);
        setOnline("127.0.0.3", true);
        cycle(d);
        EXPECT_EQ(terms[0]->jsonReceived("person/delete"), confirmedDeletes);
        // The returning terminal's confirmation is the last one missing and ends the removal,
        // whether a sign-out or an expiry began it.
        EXPECT_EQ(state(r.pid), 4);
        EXPECT_FALSE(terms[0]->person(r.pid, p));
        EXPECT_FALSE(terms[1]->person(r.pid, p));
    }
}

// A visitor sent while a terminal was off line reaches it when it comes back;
// a signed-out one does not come back.
TEST_P(VisitorThreads, AVisitorSentWhileATerminalWasOffLineReachesItLater) {
    visitorTerminal("127.0.0.2", true, 0);
    visitorTerminal("127.0.0.3", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    app::VisitorDownload d(demoFun, {});
    // These two cycles have no visitors. They take the same download object through the terminal
    // being on line and then away before L1 exists.
    cycle(d);
    setOnline("127.0.0.3", false);
    cycle(d);
    visitor("L1", "迟", 0, "已通过", day + " 23:00:00", day + " 08:00:00");
    visitor("L2", "退", 4, "已通过", day + " 23:00:00", day + " 08:01:00");
    cycle(d);
    devfixture::Person p;
    ASSERT_TRUE(terms[0]->person("L1", p));
    ASSERT_FALSE(terms[1]->person("L1", p));
    // Already 1 with one terminal missed, so the state cannot tell that a send is outstanding. The
    // terminal's return has to bring it about.
    ASSERT_EQ(state("L1"), 1);
    cycle(d);   // still away: nothing changes
    EXPECT_FALSE(terms[1]->person("L1", p));
    setOnline("127.0.0.3", true);
    cycle(d);
    EXPECT_TRUE(terms[1]->person("L1", p));
    EXPECT_TRUE(terms[0]->person("L1", p));
    // State 4 keeps L2 out, although its end date is still ahead and it is approved.
    EXPECT_FALSE(terms[1]->person("L2", p));
    EXPECT_EQ(state("L1"), 1);
    EXPECT_EQ(state("L2"), 4);
}

// A settings row whose terminal has no device row is no terminal: a sign-out
// or an expiry that every real terminal confirmed is complete (4).
TEST_P(VisitorThreads, ASettingsRowWithoutATerminalIsNoTerminal) {
    visitorTerminal("127.0.0.2", true, 0);
    // Only a settings row: this address has no device row and no entry in the terminal table.
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_SetTimeMode) "
         "VALUES ('10.9.9.9', 0, '08:00:00,18:00:00', '0')");
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    // The row is still loaded into the list, so it has to be left out later, when terminals are
    // served and confirmations are counted.
    ASSERT_EQ(app::visitorTerminals().snapshot().size(), 2u);
    const QDate today = QDate::currentDate();
    const QString day = today.toString("yyyy-MM-dd");
    visitor("E1", "甲", 0, "已通过", day + " 23:00:00", day + " 08:00:00");
    visitor("E2", "乙", 0, "已通过", day + " 23:00:00", day + " 08:01:00");
    app::VisitorDownload d(demoFun, {});
    cycle(d);
    ASSERT_EQ(state("E1"), 1);
    ASSERT_EQ(state("E2"), 1);
    tick("E1");
    std::atomic<int> finished{-1};
    app::ThreadDeleteVisitor t(demoFun, 1, "admin", {nullptr, [&](int n) { finished = n; }});
    t.start();
    t.join();
    // One visitor on one real terminal makes 1. Counting the settings row would give 2.
    EXPECT_EQ(finished.load(), 1);
    EXPECT_EQ(state("E1"), 4);
    // The text looked for is the label with two dashes followed by handle -1. Finding none shows
    // that no removal was tried on the address without a terminal.
    EXPECT_EQ(dayLog().count("Loginhandle---1"), 0) << dayLog().toStdString();
    exec("UPDATE FC_Visitor SET Vis_JudgeDatetime = :j WHERE Vis_PersonId = 'E2'",
         {{"j", today.addDays(-2).toString("yyyy-MM-dd") + " 23:00:00"}});
    cycle(d);
    EXPECT_EQ(state("E2"), 4);
    devfixture::Person p;
    EXPECT_FALSE(terms[0]->person("E1", p));
    EXPECT_FALSE(terms[0]->person("E2", p));
}

// Expired visitors while one listed terminal stays away: each terminal on
// line is asked each removal once; later cycles send nothing to them and log
// one line; the returning terminal alone gets the removals, which end them.
TEST_P(VisitorThreads, ARemovalGoesOnceToEachTerminalWhileAnotherIsAway) {
    visitorTerminal("127.0.0.2", true, 0);
    visitorTerminal("127.0.0.3", true, 1);
    visitorTerminal("127.0.0.4", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QDate today = QDate::currentDate();
    const QString day = today.toString("yyyy-MM-dd");
    const QStringList pids{"X1", "X2", "X3"};
    for (int i = 0; i < pids.size(); ++i)
        visitor(pids[i], "过期", 0, "已通过", day + " 23:00:00", day + QString(" 08:0%1:00").arg(i));
    app::VisitorDownload d(demoFun, {});
    cycle(d);
    for (const QString& pid : pids) ASSERT_EQ(state(pid), 1);
    setOnline("127.0.0.4", false);
    // Without a WHERE clause, so the three visitors expire together.
    exec("UPDATE FC_Visitor SET Vis_JudgeDatetime = :j", {{"j", today.addDays(-2).toString("yyyy-MM-dd") + " 23:00:00"}});
    cycle(d);
    devfixture::Person p;
    for (const QString& pid : pids) {
        EXPECT_EQ(state(pid), 3);
        EXPECT_FALSE(terms[0]->person(pid.toStdString(), p));
        EXPECT_FALSE(terms[1]->person(pid.toStdString(), p));
        EXPECT_TRUE(terms[2]->person(pid.toStdString(), p));
    }
    // Three expired visitors give 3 requests on each terminal on line. Both numbers must then
    // stand still until the end of the test.
    const int deletes2 = terms[0]->jsonReceived("person/delete"), deletes3 = terms[1]->jsonReceived("person/delete");
    EXPECT_EQ(deletes2, pids.size());
    EXPECT_EQ(deletes3, pids.size());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const qsizetype lines = dayLog().count('\n');
        cycle(d);
        EXPECT_EQ(terms[0]->jsonReceived("person/delete"), deletes2);
        EXPECT_EQ(terms[1]->jsonReceived("person/delete"), deletes3);
        // An idle cycle adds one line however many removals are waiting. Three visitors and a
        // terminal that stays away must not fill the log.
        EXPECT_EQ(dayLog().count('\n'), lines + 1) << dayLog().toStdString();
        for (const QString& pid : pids) EXPECT_EQ(state(pid), 3);
    }
    setOnline("127.0.0.4", true);
    cycle(d);
    EXPECT_EQ(terms[0]->jsonReceived("person/delete"), deletes2);
    EXPECT_EQ(terms[1]->jsonReceived("person/delete"), deletes3);
    // The returning terminal saw no delete while it was away, so its total is just the 3 it is
    // asked now.
    EXPECT_EQ(terms[2]->jsonReceived("person/delete"), pids.size());
    for (const QString& pid : pids) {
        EXPECT_EQ(state(pid), 4);
        EXPECT_FALSE(terms[2]->person(pid.toStdString(), p));
    }
}

// A removal a terminal on line refused is asked of it (and only it) again at
// each cycle, in one log line per cycle.
TEST_P(VisitorThreads, ARefusedRemovalIsAskedAgainOfThatTerminalOnly) {
    visitorTerminal("127.0.0.2", true, 0);
    visitorTerminal("127.0.0.3", true, 0);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QDate today = QDate::currentDate();
    const QString day = today.toString("yyyy-MM-dd");
    visitor("Y1", "拒删", 0, "已通过", day + " 23:00:00", day + " 08:00:00");
    visitor("Y2", "拒删二", 0, "已通过", day + " 23:00:00", day + " 08:01:00");
    app::VisitorDownload d(demoFun, {});
    cycle(d);
    exec("UPDATE FC_Visitor SET Vis_JudgeDatetime = :j", {{"j", today.addDays(-2).toString("yyyy-MM-dd") + " 23:00:00"}});
    // Two refusals, one for each visitor, so this terminal turns down both removals of the next
    // cycle while the other confirms both.
    terms[1]->queueJsonResults({4, 4});
    cycle(d);
    EXPECT_EQ(state("Y1"), 3);
    EXPECT_EQ(terms[0]->jsonReceived("person/delete"), 2);
    EXPECT_EQ(terms[1]->jsonReceived("person/delete"), 2);
    terms[1]->queueJsonResults({4, 4});
    const qsizetype lines = dayLog().count('\n');
    cycle(d);
    EXPECT_EQ(terms[0]->jsonReceived("person/delete"), 2);
    // The refusing terminal goes from 2 to 4 requests in this cycle, to 6 in the next, where it
    // confirms, and then stops. The one that confirmed at once stays at 2 throughout.
    EXPECT_EQ(terms[1]->jsonReceived("person/delete"), 4);
    EXPECT_EQ(dayLog().count('\n'), lines + 1) << dayLog().toStdString();
    EXPECT_EQ(state("Y1"), 3);
    cycle(d);   // now it confirms
    EXPECT_EQ(terms[1]->jsonReceived("person/delete"), 6);
    EXPECT_EQ(state("Y1"), 4);
    EXPECT_EQ(state("Y2"), 4);
    cycle(d);
    EXPECT_EQ(terms[0]->jsonReceived("person/delete"), 2);
    EXPECT_EQ(terms[1]->jsonReceived("person/delete"), 6);
}

// A refused visitor on review terminals only: once every terminal confirmed
// its removal it is left alone; approved again it is sent, refused again it
// is removed again.
TEST_P(VisitorThreads, ARefusedVisitorThatNoTerminalHoldsIsFinished) {
    visitorTerminal("127.0.0.2", true, 1);
    visitorTerminal("127.0.0.3", true, 1);
    ASSERT_FALSE(app::LoadVisitorDeviceSettings(c));
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    visitor("Z1", "拒", 0, "已通过", day + " 23:00:00", day + " 08:00:00");
    // Never approved and without an end date, so it is neither sent nor expired: it must not draw
    // requests at each cycle for ever.
    visitor("Z2", "从未通过", 0, "已拒绝", QVariant(), day + " 08:01:00");   // no end date
    app::VisitorDownload d(demoFun, {});
    cycle(d);
    devfixture::Person p;
    ASSERT_TRUE(terms[0]->person("Z1", p));
    exec("UPDATE FC_Visitor SET Vis_VerifyState = '已拒绝', Vis_IsPower = 0 WHERE Vis_PersonId = 'Z1'");
    cycle(d);
    // Taken as a baseline instead of a fixed number, because requests made for Z2 would be counted
    // here too.
    const int deletes[2] = {terms[0]->jsonReceived("person/delete"), terms[1]->jsonReceived("person/delete")};
    for (int t = 0; t < 2; ++t) EXPECT_FALSE(terms[t]->person("Z1", p));
    for (int i = 0; i < 3; ++i) cycle(d);
    for (int t = 0; t < 2; ++t) EXPECT_EQ(terms[t]->jsonReceived("person/delete"), deletes[t]) << t;
    // Both rows keep 0, the same state as a visitor waiting to be sent. The state therefore cannot
    // be what tells the cycle that the removal is finished.
    EXPECT_EQ(state("Z1"), 0);
    EXPECT_EQ(state("Z2"), 0);
    // Approved again: sent; refused again: removed again.
    exec("UPDATE FC_Visitor SET Vis_VerifyState = '已通过', Vis_IsPower = 0 WHERE Vis_PersonId = 'Z1'");
    cycle(d);
    EXPECT_EQ(state("Z1"), 1);
    for (int t = 0; t < 2; ++t) EXPECT_TRUE(terms[t]->person("Z1", p));
    exec("UPDATE FC_Visitor SET Vis_VerifyState = '已拒绝', Vis_IsPower = 0 WHERE Vis_PersonId = 'Z1'");
    cycle(d);
    for (int t = 0; t < 2; ++t) {
        EXPECT_FALSE(terms[t]->person("Z1", p));
        // Exactly one more request per terminal, for Z1. The new approval has to cancel the
        // earlier confirmation, or Z1 would stay enrolled; Z2 is not asked again.
        EXPECT_EQ(terms[t]->jsonReceived("person/delete"), deletes[t] + 1) << t;
    }
}

// Runs each TEST_P above once per engine. The function supplies the last part of the test name,
// where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, VisitorThreads, ::testing::Values(Engine::Embedded, Engine::MariaDb),
                         [](const ::testing::TestParamInfo<Engine>& i) {
                             return i.param == Engine::Embedded ? "SQLite" : "MariaDB";
                         });

}  // namespace
