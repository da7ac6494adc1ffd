// Batch grant, cancel, the download queue's manual work, the copy and the
// per-person rows, on SQLite and MariaDB, carried to terminal fixtures on
// 127.0.0.1-3 by the real sender and device library.
#include <gtest/gtest.h>

#include <QDate>

#include "perm_db.h"
#include "permissions/grant.h"
#include "permissions/queue.h"
#include "permissions/templates.h"
#include "sender_env.h"

namespace {

using permtest::Engine;

// The inputs sit on both sides of the unit changes: 59 is still given in seconds, 60 becomes a
// minute, and 3600 becomes an hour with its minutes shown even when they are 0. Remainders are
// dropped, not rounded: 90 gives 1 minute, and 4000 leaves 400 seconds after the hour, which is 6
// minutes.
TEST(Estimate, TextsOfTheDownloadTime) {
    struct Row {
        int seconds;
        const char* text;
    };
    const Row rows[] = {{40, "40秒"}, {59, "59秒"}, {60, "1分钟"}, {90, "1分钟"}, {3600, "1小时0分钟"}, {4000, "1小时6分钟"}};
    for (const Row& r : rows) EXPECT_EQ(perm::EstimateText(r.seconds), r.text) << r.seconds;
    // A partly filled last page counts as a page, so 25 rows at 10 a page make 3, while 20 make
    // exactly 2. An empty list has 0 pages, not one empty page.
    EXPECT_EQ(perm::pageCount(25, 10), 3);
    EXPECT_EQ(perm::pageCount(20, 10), 2);
    EXPECT_EQ(perm::pageCount(0, 10), 0);
    // 2025 has no 29 February, so the year added to a leap day has to land on the 28th and not run
    // over into March. The second date shows the ordinary case, which ends with the last second of
    // the same day a year on.
    EXPECT_EQ(perm::workerExpire(QDate(2024, 2, 29)), "2025-02-28 23:59:59");
    EXPECT_EQ(perm::workerExpire(QDate(2024, 5, 17)), "2025-05-17 23:59:59");
}

// Every test runs against its own program folder and database, but the downloader and the terminal
// table are shared by the whole process. SetUp and TearDown therefore empty the table, and a test
// that needs a live terminal adds it with terminal(), which keeps the database row, the device
// handle and the table entry in step.
class Grant : public ::testing::TestWithParam<Engine> {
protected:
    // The program folder is set before the library is started and the database opened. A fatal
    // failure here makes gtest skip the test body, so no test runs on a database that did not
    // open.
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        permtest::initLibrary();
        ASSERT_TRUE(tdb.open(GetParam(), pf.str()));
        app::terminalTable().clear();
    }
    // The order matters: senders still running use the handles and the terminals, so they are
    // waited for first. Then the table is emptied, the handles are disconnected, and the fixtures
    // stop last.
    void TearDown() override {
        EXPECT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(120)));
        app::terminalTable().clear();
        for (int h : handles) wrapper->DisConnCamera(h);
        for (auto& t : terms) t->stop();
    }
    // A fixture terminal on 127.0.0.<n>, registered, logged in and on line.
    int terminal(int n) {
        const QString ip = QString("127.0.0.%1").arg(n);
        auto t = std::make_unique<devfixture::Terminal>();
        bool started = false;
        // Up to ten attempts are made, each with two newly requested ports, so one port that
        // cannot be used does not fail the test.
        for (int i = 0; i < 10 && !started; ++i)
            started = t->start(std::uint16_t(testkit::heldPort()), std::uint16_t(testkit::heldPort()), ip.toStdString());
        // These checks are EXPECT and not ASSERT because the function returns a value, and gtest's
        // fatal assertions work only in functions returning void. After a failure the code runs
        // on, and later checks may fail as well.
        EXPECT_TRUE(started);
        const int dev = tdb.addDevice(ip);
        const int h = wrapper->AddCamera(ip);
        EXPECT_GE(h, 0);
        EXPECT_EQ(wrapper->ConnCamera(h, t->port(), 3), 0);
        // The handle is recorded whether or not the connection check passed, so TearDown
        // disconnects it in both cases.
        handles.push_back(h);
        permtest::enterTerminal(ip, dev, h);
        // Terminals are stored in call order, so terms[0] belongs to the first terminal() call of
        // a test and terms[1] to the second. After the move `t` is empty and must not be used.
        terms.push_back(std::move(t));
        // The result is the terminal's database key, the value the tests compare with Dev_AutoId,
        // and not the device handle.
        return dev;
    }
    // Gives the shared downloader this test's wrapper and folder. Tests that use pass() call it
    // first; the manual queue functions are handed settings() as an argument, so the queue test
    // does without it.
    void configure() { perm::downloader().configure(permtest::settingsFor(*wrapper, pf.str(), 0)); }
    perm::SenderSettings settings() { return permtest::settingsFor(*wrapper, pf.str(), 0); }
    // One scheduler pass starts the senders and the wait covers their work, so terminal and
    // database can be compared right afterwards. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    void pass() {
        perm::downloader().RunSchedulerPass();
        ASSERT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(120)));
    }
    // Returns -1 when the statement cannot be opened, so a broken query is not mistaken for a
    // count of 0. Table and condition are pasted into the SQL as they stand, so callers must pass
    // complete, correctly quoted text.
    int countWhere(const QString& table, const QString& where) {
        db::Query q(tdb.conn);
        q.setSql("SELECT COUNT(*) AS n FROM " + table + " WHERE " + where);
        return q.open() ? q.fieldInt("n") : -1;
    }
    // The handle is looked up in the terminal table at the time of each call, so the callback
    // captures nothing and sees the table as it then is.
    static perm::HandleOf handleOf() { return [](const QString& ip) { return app::FindDeviceHandle(ip); }; }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the database
    // that was opened with its path.
    testkit::TempProgramFolder pf;
    permtest::TestDatabase tdb;
    std::unique_ptr<TDemoFun_Unit> wrapper = std::make_unique<TDemoFun_Unit>();
    // Each terminal is held by pointer, so its address stays the same when the vector grows.
    std::vector<std::unique_ptr<devfixture::Terminal>> terms;
    std::vector<int> handles;
};

TEST_P(Grant, FiveHundredFilteredPersonsReachThreeTerminalsAndAHundredCancelsDeleteThem) {
    const int d1 = terminal(1), d2 = terminal(2), d3 = terminal(3);
    configure();
    // The text holds a single period, yet the template takes an array of three, so the other two
    // carry no times here. The stored Pow_PassPeriod checked further down accordingly has just
    // this one pair.
    perm::PassPeriod p[3];
    perm::JXPassPeriod("08:00:00,18:00:00", p);
    // The week starts on Monday, so the two false values are Saturday and Sunday. The later count
    // on Pow_PassSaturday = 0 depends on this order.
    const bool days[7] = {true, true, true, true, true, false, false};
    ASSERT_EQ(perm::AddTemplate(tdb.conn, perm::BuildTemplateValues("白班", QDate(2026, 1, 1), QDate(2026, 12, 31), p, days, "0")),
              perm::TemplateResult::Done);
    ASSERT_TRUE(tdb.conn.beginTransaction());
    // 560 persons are made, but only the first 500 carry the name the filter looks for. The 60
    // visitors are there to show up as a wrong count if the filter or the marking reaches too far.
    for (int i = 0; i < 560; ++i)
        tdb.addPerson(QString("P%1").arg(i, 4, 10, QChar('0')), i < 500 ? QString("员工%1").arg(i) : QString("访客%1").arg(i));
    ASSERT_TRUE(tdb.conn.commit());
    // Every second key gets the template. Among the 500 consecutive keys selected later that is
    // 250 persons, which on three terminals gives the 750 rows with the template and the 750
    // without it.
    tdb.exec("UPDATE FC_person SET Per_PowerMode = '白班' WHERE Per_AutoId % 2 = 0");

    perm::PersonFilter f;
    f.nameText = "员工";
    const perm::Condition cond = perm::personCondition(0, f);
    // Marks are stored in the database and RunGrant works from them, so old ones are cleared
    // before the selection is marked. The same condition is used for counting and marking, and
    // both must come to 500.
    ASSERT_TRUE(perm::clearMarks(tdb.conn, 0));
    ASSERT_EQ(perm::countSelection(tdb.conn, 0, cond), 500);
    ASSERT_TRUE(perm::markAll(tdb.conn, 0, cond, true));
    ASSERT_EQ(perm::countMarked(tdb.conn, 0), 500);

    std::vector<int> progress;
    const perm::GrantOutcome g = perm::RunGrant(tdb.conn, 0, {d1, d2, d3}, [&](int pc) { progress.push_back(pc); },
                                                QDate(2026, 6, 1));
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    EXPECT_EQ(g.rowsInserted, 1500);
    // Progress is reported once per row, 500 persons x 3 terminals, but as a percentage. Many
    // neighbouring values are therefore equal; they may repeat but not fall, and the last must be
    // 100.
    ASSERT_EQ(progress.size(), 1500u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    EXPECT_FALSE(perm::PersonDownloadHold().held());   // released once the writes are done
    // A new grant is stored as operation 1 with person and picture both at 2, which means waiting
    // to be sent. The pass below turns the person state to 1.
    EXPECT_EQ(tdb.count("Pow_Opper = 1 AND Pow_per_IsOK = 2 AND Pow_pic_IsOK = 2"), 1500);
    EXPECT_EQ(tdb.count("Pow_PowerMode = '白班' AND Pow_PassPeriod = '08:00:00,18:00:00' AND Pow_PassSaturday = 0"), 750);
    // A person without a template still gets a complete rule: an empty mode name, a fixed early
    // start time and passage on Sundays too.
    EXPECT_EQ(tdb.count("Pow_PowerMode = '' AND Pow_Start_time = '2019-01-01 00:00:00' AND Pow_PassSunday = 1"), 750);
    EXPECT_EQ(countWhere("FC_person", "Per_IsPower = 1"), 500);
    // Each terminal has 500 rows waiting, so the result is the count of one terminal and not the
    // 1500 rows of all three.
    EXPECT_EQ(perm::CountMaxDownRecord(tdb.conn), 500);

    pass();
    for (auto& t : terms) EXPECT_EQ(t->personCount(), 500);
    EXPECT_EQ(tdb.count("Pow_per_IsOK = 1"), 1500);

    // A second grant over the same persons updates, never duplicates.
    const perm::GrantOutcome again = perm::RunGrant(tdb.conn, 0, {d1}, {}, QDate(2026, 6, 1));
    // The person already has a row for this terminal, so that row is changed to operation 2 and
    // set back to waiting. The empty progress callback is accepted. Only the first terminal is
    // named, so just 500 rows are affected.
    EXPECT_EQ(again.rowsUpdated, 500);
    EXPECT_EQ(again.rowsInserted, 0);
    EXPECT_EQ(tdb.count("Dev_AutoId = " + QString::number(d1) + " AND Pow_Opper = 2 AND Pow_per_IsOK = 2"), 500);
    pass();

    // Cancel the first hundred of the list on every terminal.
    ASSERT_TRUE(perm::clearMarks(tdb.conn, 0));
    // Pages count from 0, so this marks rows 1 to 100 of the filtered list. The single row fetched
    // at the end uses the same condition and must therefore be one of the cancelled persons.
    ASSERT_TRUE(perm::markPage(tdb.conn, 0, cond, 0, 100, true));
    ASSERT_EQ(perm::countMarked(tdb.conn, 0), 100);
    ASSERT_TRUE(perm::CancelGrant(tdb.conn, 0, {d1, d2, d3}));
    // Cancelling does not remove rows at once. It turns 100 x 3 of them into operation 3, and they
    // disappear only when the pass has deleted the persons from the terminals: 1500 - 300 leaves
    // 1200.
    EXPECT_EQ(tdb.count("Pow_Opper = 3"), 300);
    pass();
    for (auto& t : terms) EXPECT_EQ(t->personCount(), 400);
    EXPECT_EQ(tdb.count("1 = 1"), 1200);
    std::vector<perm::PersonLine> first;
    ASSERT_TRUE(perm::fetchPage(tdb.conn, 0, cond, 0, 1, &first));
    ASSERT_EQ(first.size(), 1u);
    // The list gives the database key, while the terminal knows a person by Per_PersonId, so the
    // number is read before the terminals are asked.
    db::Query q(tdb.conn);
    q.setSql("SELECT Per_PersonId FROM FC_person WHERE Per_AutoId = :k");
    q.bind("k", first[0].key);
    ASSERT_TRUE(q.open());
    devfixture::Person gone;
    for (auto& t : terms) EXPECT_FALSE(t->person(q.fieldText("Per_PersonId").toStdString(), gone));
}

TEST_P(Grant, SelectionPagesFiltersAndMarks) {
    // This address has no fixture behind it; the whole test works on stored rows alone.
    const int dev = tdb.addDevice("10.1.1.1");
    for (int i = 0; i < 25; ++i) tdb.addPerson(QString("C%1").arg(i), QString("名%1").arg(i), QString(), QString("CARD%1").arg(i));
    perm::Condition all;
    EXPECT_EQ(perm::countSelection(tdb.conn, 0, all), 25);
    std::vector<perm::PersonLine> page;
    // Page index 2 is the third page: after two pages of 10, 5 of the 25 persons are left.
    ASSERT_TRUE(perm::fetchPage(tdb.conn, 0, all, 2, 10, &page));
    EXPECT_EQ(page.size(), 5u);
    // Pages neither repeat nor skip a row.
    std::set<int> seen;
    // The three pages together hold 25 rows, so 25 different keys can only come out if no row is
    // given twice and none is left out.
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(perm::fetchPage(tdb.conn, 0, all, k, 10, &page));
        for (const auto& l : page) seen.insert(l.key);
    }
    EXPECT_EQ(seen.size(), 25u);
    perm::PersonFilter card;
    card.cardText = "CARD1";   // CARD1, CARD10..19
    EXPECT_EQ(perm::countSelection(tdb.conn, 0, perm::personCondition(0, card)), 11);
    perm::PersonFilter quote;
    // The quotes are part of the search text. A filter that let them end the SQL literal would
    // list all 25 persons, not 0.
    quote.nameText = "' OR '1'='1";
    EXPECT_EQ(perm::countSelection(tdb.conn, 0, perm::personCondition(0, quote)), 0);

    // The device filter counts live grants only.
    perm::PowerRowValues v;
    v.devAutoId = dev;
    // In a new database the first persons have the keys 1, 2 and 3. The third gets a cancel, so
    // the device filter must find 2 persons although three rows exist.
    for (int per : {1, 2, 3}) {
        v.perAutoId = per;
        v.opper = per == 3 ? perm::kOpCancel : perm::kOpAdd;
        perm::InsertPowerRow(tdb.conn, v, 0);
    }
    perm::PersonFilter byDev;
    byDev.devAutoId = dev;
    EXPECT_EQ(perm::countSelection(tdb.conn, 0, perm::personCondition(0, byDev)), 2);

    ASSERT_TRUE(perm::markPage(tdb.conn, 0, all, 1, 10, true));
    EXPECT_EQ(perm::countMarked(tdb.conn, 0), 10);
    // The marked page holds the second ten persons and key 1 is not among them, so the count goes
    // from 10 to 11. It would stay at 10 if markPage counted its pages from 1.
    ASSERT_TRUE(perm::markRow(tdb.conn, 0, 1, true));
    EXPECT_EQ(perm::countMarked(tdb.conn, 0), 11);
    ASSERT_TRUE(perm::clearMarks(tdb.conn, 0));
    EXPECT_EQ(perm::countMarked(tdb.conn, 0), 0);
}

// Typed search text matches as typed in the filters of the batch grant,
// queue and per-person pages: "_" and "%" are no wildcards, and a
// select-all of the queue's filter marks only what it lists.
TEST_P(Grant, SearchTextMatchesAsTypedOnEveryPage) {
    const int dev = tdb.addDevice("10.1.1.3");
    // The names come with near misses: read as a wildcard, the underscore would also find the
    // second name and the percent sign the fourth. The last name holds "!", which must still match
    // as an ordinary character.
    const QStringList names = {"张_三", "张X三", "李%四", "李四", "王!五"};
    for (int i = 0; i < names.size(); ++i) {
        // Each person gets exactly one row on one terminal, so persons, queue rows and per-person
        // rows are equally many and one expected number serves all three filters below.
        perm::PowerRowValues v;
        v.devAutoId = dev;
        v.perAutoId = tdb.addPerson(QString("S%1").arg(i), names[i]);
        ASSERT_GT(perm::InsertPowerRow(tdb.conn, v, 0), 0);
    }
    struct Row {
        const char* name;
        const char* typed;
        int found;
    };
    // A lone "%" or "_" makes the difference plainest: taken as a wildcard it would find all 5
    // names, taken as typed it finds the single name that contains it.
    const Row rows[] = {{"underscore", "张_三", 1}, {"percent", "李%四", 1}, {"escapeCharacter", "王!五", 1},
                        {"plain", "四", 2},        {"percentAlone", "%", 1}, {"underscoreAlone", "_", 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        perm::PersonFilter grant;
        grant.nameText = QString::fromUtf8(r.typed);
        EXPECT_EQ(perm::countSelection(tdb.conn, 0, perm::personCondition(0, grant)), r.found);
        perm::QueueFilter queue;
        queue.nameText = QString::fromUtf8(r.typed);
        EXPECT_EQ(perm::countQueue(tdb.conn, 0, perm::queueCondition(0, queue)), r.found);
        perm::PersonPowerFilter perPerson;
        perPerson.nameText = QString::fromUtf8(r.typed);
        EXPECT_EQ(perm::countPersonPower(tdb.conn, 0, perm::personPowerCondition(0, perPerson)), r.found);
    }
    perm::QueueFilter one;
    one.nameText = "张_三";
    // Queue marks are stored in the database, so they are cleared first to make the count of 1
    // come from this call alone, and cleared again afterwards.
    ASSERT_TRUE(perm::clearQueueMarks(tdb.conn));
    ASSERT_TRUE(perm::markQueueAll(tdb.conn, 0, perm::queueCondition(0, one), true));
    EXPECT_EQ(perm::countQueueMarked(tdb.conn), 1);
    ASSERT_TRUE(perm::clearQueueMarks(tdb.conn));
}

TEST_P(Grant, WorkersGetTheAllDayRuleAndAFailedStatementFailsTheRunWithPersonAndTerminal) {
    const int dev = tdb.addDevice("10.1.1.2");
    const int w1 = tdb.addWorker("工一"), w2 = tdb.addWorker("工二");
    ASSERT_TRUE(tdb.conn.beginTransaction());
    for (int i = 0; i < 148; ++i) tdb.addWorker("工人");   // more than one insert statement's rows
    ASSERT_TRUE(tdb.conn.commit());
    // Sets the mark directly in the workers' own table for all 150 workers, which is the selection
    // RunGrant reads when its scene argument is 1.
    tdb.exec("UPDATE FC_WorkerInfo SET WI_Select = 1");
    // The date is passed in, so the expected start, and the end one year later, do not depend on
    // the day the test runs.
    perm::GrantOutcome g = perm::RunGrant(tdb.conn, 1, {dev}, {}, QDate(2024, 5, 17));
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    // QString::arg replaces every %1 with the same value, so one argument fills both conditions:
    // for a worker, Pow_PersonID is the database key written as text.
    EXPECT_EQ(tdb.count(QString("Per_AutoId = %1 AND Pow_PersonID = '%1' AND Pow_PowerMode = '全天候通行' AND "
                                "Pow_PassPeriod = '00:00:00,23:59:59' AND Pow_Start_time = '2024-05-17 00:00:00' AND "
                                "Pow_Expire_time = '2025-05-17 23:59:59'").arg(w1)), 1);
    EXPECT_EQ(countWhere("FC_WorkerInfo", "WI_IsPower = 1"), 150);
    EXPECT_EQ(g.rowsInserted, 150);

    // A statement that fails for one person: the run says so and logs who and where.
    const QString trig = GetParam() == Engine::Sqlite
        ? QString("CREATE TRIGGER refuse BEFORE INSERT ON FC_Power WHEN NEW.Per_AutoId = %1 "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(w2)
        : QString("CREATE TRIGGER refuse BEFORE INSERT ON FC_Power FOR EACH ROW BEGIN IF NEW.Per_AutoId = %1 "
                  "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END").arg(w2);
    // The trigger is created only now, after the first grant went through. It refuses inserts for
    // the second worker alone, using the error syntax of the engine under test.
    ASSERT_TRUE(tdb.exec(trig));
    // A new terminal is needed because the trigger reacts to inserts: on the first terminal every
    // worker already has a row, which a second grant would only update.
    const int dev2 = tdb.addDevice("10.1.1.3");
    g = perm::RunGrant(tdb.conn, 1, {dev2}, {}, QDate(2024, 5, 17));
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(g.failures, 1);
    EXPECT_EQ(g.rowsInserted, 149);   // the refused statement was redone row by row
    // The other 149 rows stay stored although the run reports failure, so a failed person does not
    // undo the rest.
    EXPECT_EQ(tdb.count("Dev_AutoId = " + QString::number(dev2)), 149);
    EXPECT_TRUE(g.error.contains("设备" + QString::number(dev2))) << g.error.toStdString();
    EXPECT_TRUE(g.error.contains("(" + QString::number(w2) + ")")) << g.error.toStdString();
    // The log lies below the program folder, in a folder named after the day. It must contain the
    // same text that the outcome returns, which names the terminal and, in brackets, the worker's
    // key.
    const std::string day = QDate::currentDate().toString("yyyyMMdd").toStdString();
    const QString log = QString::fromStdString(testkit::readFile(pf.path() / "LOG" / day / "PersonPowerInfo.txt"));
    EXPECT_TRUE(log.contains(g.error)) << log.toStdString();
}

TEST_P(Grant, QueueManualSendDeleteAndClearAgainstFixtures) {
    const int good = terminal(1), refusing = terminal(2);
    const int a = tdb.addPerson("A1", "甲"), b = tdb.addPerson("B1", "乙"), c = tdb.addPerson("C1", "丙");
    // Returns the key of the new row, which tdb.value() later uses to read single columns.
    auto row = [&](int dev, int per, int opper) {
        perm::PowerRowValues v;
        v.devAutoId = dev;
        v.perAutoId = per;
        v.opper = opper;
        return perm::InsertPowerRow(tdb.conn, v, 0);
    };
    const int ra = row(good, a, perm::kOpAdd), rb = row(good, b, perm::kOpAdd), rc = row(refusing, c, perm::kOpAdd);
    terms[1]->stop();   // on line in the table, but it answers nothing

    perm::QueueFilter f;
    const perm::Condition cond = perm::queueCondition(0, f);
    EXPECT_EQ(perm::countQueue(tdb.conn, 0, cond), 3);
    ASSERT_TRUE(perm::markQueueAll(tdb.conn, 0, cond, true));
    EXPECT_EQ(perm::countQueueMarked(tdb.conn), 3);
    std::vector<int> steps;
    // The callback's first number counts from 1 and rises for the failed row as well, so three
    // marked rows give 1, 2, 3 even though only two are delivered.
    perm::ManualOutcome out = perm::ManualSend(tdb.conn, 0, settings(), handleOf(),
                                               [&](int k, int, const QString&) { steps.push_back(k); });
    EXPECT_EQ(out.succeeded, 2);
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(terms[0]->personCount(), 2);
    // Delivery clears the mark and sets the person state to 1. The row that failed keeps its mark,
    // so a further run would pick it up again.
    EXPECT_EQ(tdb.value(ra, "Pow_Check"), "0");
    EXPECT_EQ(tdb.value(ra, "Pow_per_IsOK"), "1");
    EXPECT_NE(tdb.value(rc, "Pow_Check"), "0");   // the failure stays marked
    EXPECT_NE(tdb.value(rc, "Pow_ServerIsOK"), "0");

    // A marked cancel goes out as a delete, never as an add.
    tdb.exec(QString("UPDATE FC_Power SET Pow_Opper = 3, Pow_per_IsOK = 2, Pow_Check = 1 WHERE Pow_AutoId = %1").arg(rb));
    // The row of the stopped terminal is unmarked, so the next run has just the cancelled row to
    // deal with.
    tdb.exec(QString("UPDATE FC_Power SET Pow_Check = 0 WHERE Pow_AutoId = %1").arg(rc));
    out = perm::ManualSend(tdb.conn, 0, settings(), handleOf());
    EXPECT_EQ(out.succeeded, 1);
    EXPECT_EQ(tdb.value(rb, "Pow_AutoId"), "<none>");
    devfixture::Person p;
    EXPECT_FALSE(terms[0]->person("B1", p));
    EXPECT_EQ(terms[0]->personCount(), 1);

    // More than 200 marked: nothing is sent.
    ASSERT_TRUE(tdb.conn.beginTransaction());
    // 201 is the smallest number above the limit. The refusal concerns the whole run: not even the
    // first 200 go out, so the terminal still holds the one person it had.
    for (int i = 0; i < 201; ++i) row(good, tdb.addPerson(QString("M%1").arg(i), "多"), perm::kOpAdd);
    ASSERT_TRUE(tdb.conn.commit());
    ASSERT_TRUE(perm::markQueueAll(tdb.conn, 0, cond, true));
    out = perm::ManualSend(tdb.conn, 0, settings(), handleOf());
    EXPECT_TRUE(out.refusedTooMany);
    EXPECT_EQ(terms[0]->personCount(), 1);
    ASSERT_TRUE(perm::clearQueueMarks(tdb.conn));

    // Manual delete takes the register's number when the row has none.
    tdb.exec(QString("UPDATE FC_Power SET Pow_PersonID = '', Pow_Check = 1 WHERE Pow_AutoId = %1").arg(ra));
    tdb.exec(QString("UPDATE FC_Power SET Pow_Check = 1 WHERE Pow_AutoId = %1").arg(rc));
    // The first row no longer has a number of its own, so the delete has to look it up through the
    // person's record. The other row belongs to the stopped terminal and fails, keeping its mark.
    out = perm::ManualDelete(tdb.conn, 0, settings(), handleOf());
    EXPECT_EQ(out.succeeded, 1);
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(tdb.value(ra, "Pow_AutoId"), "<none>");
    EXPECT_EQ(terms[0]->personCount(), 0);
    EXPECT_NE(tdb.value(rc, "Pow_Check"), "0");

    // Clearing: a refusing terminal keeps its rows; a confirmed clear removes them.
    EXPECT_EQ(perm::ClearTerminal(tdb.conn, refusing, settings(), handleOf()), perm::ClearResult::Refused);
    // The terminal did not confirm, so its row stays. Dropping it would lose the record of what
    // that terminal may still hold.
    EXPECT_EQ(perm::countRowsOfTerminal(tdb.conn, refusing), 1);
    ASSERT_TRUE(perm::clearQueueMarks(tdb.conn));
    // The filter names the terminal and takes rows in every state; its name text is empty and
    // restricts nothing.
    ASSERT_TRUE(perm::markQueueAll(tdb.conn, 0, perm::queueCondition(0, {"", good, perm::QueueState::All}), true));
    out = perm::ManualSend(tdb.conn, 0, settings(), handleOf());   // puts the 201 on the terminal
    // 201 rows are marked again, so this run is refused too and sends nothing.
    EXPECT_EQ(out.refusedTooMany, true);
    EXPECT_EQ(perm::ClearTerminal(tdb.conn, good, settings(), handleOf()), perm::ClearResult::Done);
    EXPECT_EQ(perm::countRowsOfTerminal(tdb.conn, good), 0);
    // None of the runs above, whether finished, partly failed or refused, may leave the hold
    // taken, as downloads of persons would then stay paused.
    EXPECT_FALSE(perm::PersonDownloadHold().held());
}

TEST_P(Grant, CopyFromOneTerminalToTwoAndThePerPersonRowsShowEachState) {
    // No terminals are started here; the test checks what the copy writes to the database.
    const int src = tdb.addDevice("10.2.0.1"), t1 = tdb.addDevice("10.2.0.2"), t2 = tdb.addDevice("10.2.0.3");
    const int a = tdb.addPerson("A", "甲"), b = tdb.addPerson("B", "乙"), c = tdb.addPerson("C", "丙");
    // The period is tied to the mode name, so a row that received the source's rule can be told
    // from one that kept its old rule.
    auto row = [&](int dev, int per, const QString& mode) {
        perm::PowerRowValues v;
        v.devAutoId = dev;
        v.perAutoId = per;
        v.powerMode = mode;
        v.passPeriod = mode == "源" ? "08:00:00,09:00:00" : "";
        return perm::InsertPowerRow(tdb.conn, v, 0);
    };
    row(src, a, "源");
    row(src, b, "源");
    const int existing = row(t1, a, "旧");
    const int untouched = row(t1, c, "旧");
    // The rows of the first target are made to look fully delivered, so that a row set back to
    // waiting by the copy stands out.
    tdb.exec(QString("UPDATE FC_Power SET Pow_per_IsOK = 1, Pow_pic_IsOK = 1, Pow_Opper = 1 WHERE Dev_AutoId = %1").arg(t1));
    // The source is among its own targets and must be passed over. Two source rows on two real
    // targets make four writes: person a on t1 exists and is updated, the other three are
    // inserted.
    const perm::CopyOutcome out = perm::CopyPermissions(tdb.conn, 0, src, {src, t1, t2});
    EXPECT_EQ(out.failures, 0) << out.error.toStdString();
    EXPECT_EQ(out.updated, 1);
    EXPECT_EQ(out.inserted, 3);
    EXPECT_EQ(tdb.value(existing, "Pow_PowerMode"), "源");
    EXPECT_EQ(tdb.value(existing, "Pow_PassPeriod"), "08:00:00,09:00:00");
    // The terminal already has this person, so the copy becomes a change, operation 2, and must be
    // sent again. New rows on the other target are plain adds.
    EXPECT_EQ(tdb.value(existing, "Pow_Opper"), "2");
    EXPECT_EQ(tdb.value(existing, "Pow_per_IsOK"), "2");
    // Person c is not on the source, and the row stays as it was: a copy adds and updates but does
    // not remove what only the target has.
    EXPECT_EQ(tdb.value(untouched, "Pow_PowerMode"), "旧");
    EXPECT_EQ(perm::countRowsOfTerminal(tdb.conn, src), 2);
    EXPECT_EQ(perm::countRowsOfTerminal(tdb.conn, t2), 2);
    EXPECT_EQ(tdb.count(QString("Dev_AutoId = %1 AND Pow_Opper = 1 AND Pow_pic_IsOK = 2").arg(t2)), 2);

    // Per-person rows: success, pending, no face; paged by person, IP, key.
    tdb.exec(QString("UPDATE FC_Power SET Pow_per_IsOK = 1, Pow_pic_IsOK = 0 WHERE Pow_AutoId = %1").arg(untouched));
    std::vector<perm::QueueLine> lines;
    const perm::Condition all = perm::personPowerCondition(0, {});
    // The 7 rows are 2 on the source, 3 on t1 (two copied and the untouched one) and 2 on t2.
    EXPECT_EQ(perm::countPersonPower(tdb.conn, 0, all), 7);
    ASSERT_TRUE(perm::fetchPersonPowerPage(tdb.conn, 0, all, 0, 100, &lines));
    ASSERT_EQ(lines.size(), 7u);
    std::set<QString> states;
    for (const auto& l : lines) states.insert(l.personState + "/" + l.picState);
    EXPECT_TRUE(states.count("成功/无人脸图片"));
    EXPECT_TRUE(states.count("待下载/待下载"));
    std::set<int> keys;
    // Pages of 2 give 2 + 2 + 2 + 1 rows. Seven different keys show that the order stays the same
    // from page to page.
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(perm::fetchPersonPowerPage(tdb.conn, 0, all, k, 2, &lines));
        for (const auto& l : lines) keys.insert(l.powAutoId);
    }
    EXPECT_EQ(keys.size(), 7u);
    perm::PersonPowerFilter done;
    done.state = 1;   // person or picture on the terminal
    EXPECT_EQ(perm::countPersonPower(tdb.conn, 0, perm::personPowerCondition(0, done)), 2);
}

// The copy takes the rows the source grid lists: rows of deleted persons and a
// pending cancel stay behind, so the live person reaches the target at once.
TEST_P(Grant, CopyLeavesDeletedPersonsAndPendingCancelsBehind) {
    const int src = tdb.addDevice("10.2.0.1");
    const int target = terminal(1);
    configure();
    auto row = [&](int dev, int per, int opper) {
        perm::PowerRowValues v;
        v.devAutoId = dev;
        v.perAutoId = per;
        v.opper = opper;
        return perm::InsertPowerRow(tdb.conn, v, 0);
    };
    // Each person is deleted after the permission row is written, which leaves rows on the source
    // whose person no longer exists.
    for (int i = 0; i < 5; ++i) {
        const int gone = tdb.addPerson(QString("D%1").arg(i), "已删");
        row(src, gone, perm::kOpAdd);
        tdb.exec(QString("DELETE FROM FC_person WHERE Per_AutoId = %1").arg(gone));
    }
    const int revoked = tdb.addPerson("R1", "撤销");
    row(src, revoked, perm::kOpCancel);
    const int skipped = tdb.addPerson("S1", "跳过");
    row(src, skipped, perm::kOpSkip);
    const int live = tdb.addPerson("L1", "在职");
    row(src, live, perm::kOpAdd);
    // The adds on the source count as delivered. That state must not travel with the copy, or the
    // pass below would find nothing to send to the target.
    tdb.exec(QString("UPDATE FC_Power SET Pow_per_IsOK = 1, Pow_pic_IsOK = 1 WHERE Dev_AutoId = %1 AND Pow_Opper = 1").arg(src));

    const perm::CopyOutcome out = perm::CopyPermissions(tdb.conn, 0, src, {target});
    EXPECT_EQ(out.failures, 0) << out.error.toStdString();
    // Of the eight source rows, five belong to deleted persons, one is a cancel and one a skip, so
    // a single row is left to copy.
    EXPECT_EQ(out.inserted, 1);
    EXPECT_EQ(tdb.count(QString("Dev_AutoId = %1").arg(target)), 1);
    EXPECT_EQ(tdb.count(QString("Dev_AutoId = %1 AND Per_AutoId = %2 AND Pow_Opper = 1").arg(target).arg(live)), 1);

    pass();
    devfixture::Person p;
    EXPECT_TRUE(terms[0]->person("L1", p));
    EXPECT_FALSE(terms[0]->person("R1", p));
    EXPECT_EQ(terms[0]->personCount(), 1);
    EXPECT_EQ(tdb.count(QString("Dev_AutoId = %1 AND Pow_per_IsOK = 1").arg(target)), 1);
}

// Runs each Grant test once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, Grant, ::testing::Values(Engine::Sqlite, Engine::MariaDb), permtest::engineName);

}  // namespace
