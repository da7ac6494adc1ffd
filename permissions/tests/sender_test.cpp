// The automatic person download against terminal fixtures on 127.0.0.1:
// adds, updates and deletes with and without faces, the failure stop, off-line
// terminals, holds, a reconnect during a run and the sender's log.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>
#include <optional>
#include <thread>

#include "devices/device_register.h"
#include "devices/upkeep.h"
#include "permissions/grant.h"
#include "permissions/queue.h"
#include "permissions/templates.h"
#include "base/staged_file.h"
#include "persons/person_csv.h"
#include "persons/person_import.h"
#include "persons/power_rows.h"
#include "perm_db.h"
#include "sender_env.h"

namespace {

using permtest::Engine;

// Waits up to 30 s for the terminal to hold `n` persons.
bool personsReach(const devfixture::Terminal& term, int n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (term.personCount() < n && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return term.personCount() >= n;
}

class Sender : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        permtest::initLibrary();
        ASSERT_TRUE(permtest::startTerminal(term));
        ASSERT_TRUE(tdb.open(GetParam(), pf.str()));
        dev = tdb.addDevice("127.0.0.1");
        handle = permtest::connectHandle(*wrapper, term.port());
        ASSERT_GE(handle, 0);
        app::terminalTable().clear();
        permtest::enterTerminal("127.0.0.1", dev, handle);
        perm::downloader().configure(permtest::settingsFor(*wrapper, pf.str()));
    }
    void TearDown() override {
        EXPECT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(60)));
        app::terminalTable().clear();
        wrapper->DisConnCamera(handle);
        if (second >= 0) wrapper->DisConnCamera(second);
        term.stop();
    }
    int grant(int per, int opper = perm::kOpAdd, int device = -1) {
        perm::PowerRowValues v;
        v.devAutoId = device < 0 ? dev : device;
        v.perAutoId = per;
        v.passPeriod = "08:00,12:00,13:30,18:00";
        v.startTime = "2026-01-01 00:00:00";
        v.expireTime = "2027-12-31 23:59:59";
        v.days[5] = v.days[6] = 0;
        v.opper = opper;
        const int id = perm::InsertPowerRow(tdb.conn, v, 0);
        EXPECT_GT(id, 0);
        return id;
    }
    // Senders whose terminal call for a person runs `after` (once set) on the
    // sender's thread right after the terminal took the person; the step may
    // set the next one.
    void runAfterEachPersonSend(std::function<void(db::Connection&)>& after) {
        perm::SenderSettings s = permtest::settingsFor(*wrapper, pf.str());
        auto real = s.calls.PersonUpdate;
        s.calls.PersonUpdate = [&after, real](auto&&... a) {
            const int r = real(a...);
            if (after) {
                auto step = std::move(after);
                after = {};
                if (db::Connection* c = db::threadConnection("MyThread022")) step(*c);
            }
            return r;
        };
        perm::downloader().configure(s);
    }
    // One scheduler pass and every sender it started.
    int pass() {
        const int started = perm::downloader().RunSchedulerPass();
        EXPECT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(60)));
        return started;
    }
    QString senderLog() {
        const std::string day = QDate::currentDate().toString("yyyyMMdd").toStdString();
        return QString::fromStdString(testkit::readFile(pf.path() / "LOG" / day / (day + "DownPerInfo.txt")));
    }
    int pending() { return tdb.count("Pow_per_IsOK = 2 OR Pow_pic_IsOK = 2"); }

    testkit::TempProgramFolder pf;
    devfixture::Terminal term;
    permtest::TestDatabase tdb;
    std::unique_ptr<TDemoFun_Unit> wrapper = std::make_unique<TDemoFun_Unit>();
    int dev = 0, handle = -1, second = -1;
};

TEST_P(Sender, AddsUpdatesAndDeletesReachTheRegisterAndEachRowShowsTheAnswer) {
    const QString face = permtest::writeFace(pf.str(), "Photo/p1.jpg");
    const int withFace = tdb.addPerson("P1", " 张三 ", face);
    const int noFace = tdb.addPerson("P2", "李四");
    const int missing = tdb.addPerson("P3", "王五", "Photo/none.jpg");
    const int gone = tdb.addPerson("P4", "赵六");
    const int a = grant(withFace);
    const int b = grant(noFace, perm::kOpUpdate);
    const int c = grant(missing);
    const int d = grant(gone);
    const int skipped = grant(tdb.addPerson("P5", "钱七"), perm::kOpSkip);
    EXPECT_EQ(pass(), 1);

    devfixture::Person p;
    ASSERT_TRUE(term.person("P1", p));
    EXPECT_EQ(p.name, "张三");
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.icNum, "123456");
    EXPECT_EQ(p.idNum, "110101199001011234");
    EXPECT_EQ(p.passWeek, "1111100");   // Monday ... Sunday
    EXPECT_EQ(p.passPeriod, "08:00~12:00,13:30~18:00");
    EXPECT_EQ(p.startTime, "2025-12-31 16:00:00");   // local time at UTC+8
    ASSERT_EQ(p.faces.size(), 1u);
    EXPECT_EQ(p.faces[0].second.size(), std::filesystem::file_size(pf.path() / "Photo/p1.jpg"));
    ASSERT_TRUE(term.person("P2", p));
    EXPECT_TRUE(p.faces.empty() || p.faces[0].second.empty());
    ASSERT_TRUE(term.person("P3", p));
    for (int id : {a, b, d}) {
        EXPECT_EQ(tdb.value(id, "Pow_per_IsOK"), "1") << id;
        EXPECT_EQ(tdb.value(id, "Pow_ServerIsOK"), "0") << id;
        EXPECT_EQ(tdb.value(id, "Pow_per_FailNote"), "") << id;
        EXPECT_FALSE(tdb.value(id, "Pow_OPPersonTime").isEmpty()) << id;
    }
    EXPECT_EQ(tdb.value(a, "Pow_pic_IsOK"), "1");
    EXPECT_EQ(tdb.value(b, "Pow_pic_IsOK"), "0");   // no photo: no face on the terminal
    EXPECT_EQ(tdb.value(b, "Pow_pic_FailNote"), "");
    // A photo file that is missing: the person went, the face is not reported.
    EXPECT_EQ(tdb.value(c, "Pow_per_IsOK"), "1");
    EXPECT_EQ(tdb.value(c, "Pow_pic_IsOK"), "0");
    EXPECT_EQ(tdb.value(c, "Pow_pic_FailNote"), perm::kPhotoMissingNote);
    EXPECT_EQ(tdb.value(skipped, "Pow_per_IsOK"), "2");   // operation 4 waits
    EXPECT_EQ(term.personCount(), 4);

    // The person leaves the register: the delete still reaches the terminal.
    ASSERT_TRUE(perm::MarkRowsForPersonDelete(tdb.conn, gone, 0));
    tdb.exec(QString("DELETE FROM FC_person WHERE Per_AutoId = %1").arg(gone));
    // A cancel is a delete, whatever else the row says.
    tdb.exec(QString("UPDATE FC_Power SET Pow_Opper = 3, Pow_per_IsOK = 2, Pow_pic_IsOK = 2 WHERE Pow_AutoId = %1").arg(b));
    EXPECT_EQ(pass(), 1);
    EXPECT_FALSE(term.person("P4", p));
    EXPECT_FALSE(term.person("P2", p));
    EXPECT_TRUE(term.person("P1", p));
    EXPECT_EQ(tdb.value(d, "Pow_AutoId"), "<none>");
    EXPECT_EQ(tdb.value(b, "Pow_AutoId"), "<none>");
    EXPECT_EQ(pending(), 1);   // only the operation-4 row

    const QString log = senderLog();
    EXPECT_TRUE(log.contains("127.0.0.1开始同步人员信息:5")) << log.toStdString();
    EXPECT_TRUE(log.contains("[127.0.0.1]Person_Update--[0][] personId=P1"));
    EXPECT_TRUE(log.contains("从【127.0.0.1】删除人员【P4,】信息成功,Loginhandle:"));
    EXPECT_TRUE(log.contains("127.0.0.1开始同步人员结束:"));
}

TEST_P(Sender, RefusingTerminalStopsAfterTheFourthFailureAndRowsCarryIt) {
    std::vector<int> rows;
    for (int i = 0; i < 6; ++i) rows.push_back(grant(tdb.addPerson(QString("R%1").arg(i), "某人")));
    term.stop();   // the terminal no longer answers; the table still calls it on line
    EXPECT_EQ(pass(), 1);
    int failed = 0, untouched = 0;
    for (int id : rows) {
        EXPECT_EQ(tdb.value(id, "Pow_per_IsOK"), "2");
        const int code = tdb.value(id, "Pow_ServerIsOK").toInt();
        if (code != 0) {
            ++failed;
            EXPECT_FALSE(perm::isPersonDataFault(code)) << code;
            EXPECT_EQ(tdb.value(id, "Pow_per_FailNote"), TDemoFun_Unit::ResultText(code));
            EXPECT_EQ(tdb.value(id, "Pow_pic_FailNote"), TDemoFun_Unit::ResultText(code));
        } else {
            ++untouched;
            EXPECT_TRUE(tdb.value(id, "Pow_OPPersonTime").isEmpty());
        }
    }
    EXPECT_EQ(failed, 4);
    EXPECT_EQ(untouched, 2);
    EXPECT_TRUE(senderLog().contains("[127.0.0.1]续超过3条下载失败，本设备终止下载"));
    // The next pass tries again from the first row: the rows stay pending.
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(tdb.count("Pow_ServerIsOK <> 0"), 4);
    EXPECT_EQ(pending(), 6);
}

TEST_P(Sender, OffLineTerminalsRowsWaitAndGoOnceItIsBack) {
    const int id = grant(tdb.addPerson("W1", "等待"));
    permtest::enterTerminal("127.0.0.1", dev, handle, "离线");
    EXPECT_EQ(pass(), 0);
    permtest::enterTerminal("127.0.0.1", dev, -1, "在线");   // on line but not logged in
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(tdb.value(id, "Pow_per_IsOK"), "2");
    EXPECT_EQ(term.personCount(), 0);
    permtest::enterTerminal("127.0.0.1", dev, handle, "在线");
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(tdb.value(id, "Pow_per_IsOK"), "1");
    EXPECT_EQ(term.personCount(), 1);
}

// A terminal that answers heartbeats but pushes no pass stays on line
// through twenty minutes of heartbeat ticks, so the sender's next pass
// takes its grants; once its link is gone it is off line and skipped.
TEST_P(Sender, QuietTerminalKeepsGettingItsGrantsAfterTwentyMinutesOfTicks) {
    devices::HeartbeatTicker hb(*wrapper);
    for (int i = 0; i < 240; ++i) hb.tick(tdb.conn);
    hb.waitRecheck();
    const int id = grant(tdb.addPerson("Q1", "安静"));
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(tdb.value(id, "Pow_per_IsOK"), "1");
    EXPECT_EQ(term.personCount(), 1);
    term.stop();
    for (int i = 0; i < 300 && wrapper->QueryConnState(handle) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 61; ++i) hb.tick(tdb.conn);
    hb.waitRecheck();
    const int later = grant(tdb.addPerson("Q2", "断开"));
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(tdb.value(later, "Pow_per_IsOK"), "2");
}

TEST_P(Sender, HoldOfTwoHoldersKeepsSendersAwayUntilBothLetGo) {
    for (int i = 0; i < 3; ++i) grant(tdb.addPerson(QString("H%1").arg(i), "持有"));
    auto first = perm::PersonDownloadHold().take();
    auto secondHolder = perm::PersonDownloadHold().take();
    QSignalSpy ended(&perm::downloadNotifier(), &perm::DownloadNotifier::passEnded);
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(ended.count(), 1);   // the timer is enabled again even so
    first.release();
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(pending(), 3);
    secondHolder.release();
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(term.personCount(), 3);
}

TEST_P(Sender, HoldTakenDuringARunStopsBeforeTheNextRow) {
    for (int i = 0; i < 40; ++i) grant(tdb.addPerson(QString("S%1").arg(i, 2, 10, QChar('0')), "中途"));
    term.setJsonReplyDelayMs(20);
    perm::downloader().RunSchedulerPass();
    ASSERT_TRUE(personsReach(term, 5)) << term.personCount();
    {
        auto hold = perm::PersonDownloadHold().take();
        EXPECT_TRUE(perm::WaitForSendersIdle(std::chrono::seconds(10)));
        EXPECT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(10)));
        const int done = tdb.count("Pow_per_IsOK = 1");
        EXPECT_GE(done, 5);
        EXPECT_LT(done, 40);
        EXPECT_EQ(term.personCount(), done);   // nothing sent that the rows do not show
    }
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(pending(), 0);
}

TEST_P(Sender, ReconnectDuringARunDoesNotStallIt) {
    for (int i = 0; i < 30; ++i) grant(tdb.addPerson(QString("C%1").arg(i, 2, 10, QChar('0')), "重连"));
    term.setJsonReplyDelayMs(20);
    QSignalSpy finished(&perm::downloadNotifier(), &perm::DownloadNotifier::terminalFinished);
    perm::downloader().RunSchedulerPass();
    ASSERT_TRUE(personsReach(term, 8)) << term.personCount();
    // Device management reconnects: a new handle, the old one is freed.
    second = permtest::connectHandle(*wrapper, term.port());
    ASSERT_GE(second, 0);
    app::SetDeviceHandleByIp("127.0.0.1", second, 0);
    wrapper->DisConnCamera(handle);
    handle = -1;
    ASSERT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(30)));
    EXPECT_EQ(finished.count(), 1);
    // At most the one row under way on the old handle failed; it goes next pass.
    EXPECT_LE(pending(), 1);
    EXPECT_GE(term.personCount(), 29);
    pass();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(term.personCount(), 30);
}

// The device page edits the terminal (a new address) while its sender
// runs: the entry moves with its connection closed and is connected again;
// the sender lets go of the entry it was given, and the next pass sends.
TEST_P(Sender, TerminalEditedDuringARunIsSentToByTheNextPass) {
    for (int i = 0; i < 30; ++i) grant(tdb.addPerson(QString("E%1").arg(i, 2, 10, QChar('0')), "改址"));
    term.setJsonReplyDelayMs(20);
    perm::downloader().RunSchedulerPass();
    ASSERT_TRUE(personsReach(term, 5)) << term.personCount();
    devices::moveTableEntry(*wrapper, "127.0.0.1", "127.0.0.9");
    handle = -1;
    second = permtest::connectHandle(*wrapper, term.port());
    ASSERT_GE(second, 0);
    app::terminalTable().withEntry("127.0.0.9", [&](app::TDevInfo_FirstMain& e) {
        e.LoginHandle = second;
        e.DevState = "在线";
    });
    ASSERT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(30)));
    bool busy = true;
    app::terminalTable().withEntry("127.0.0.9", [&](app::TDevInfo_FirstMain& e) { busy = e.DownBusy; });
    EXPECT_FALSE(busy);
    pass();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(term.personCount(), 30);
}

TEST_P(Sender, ProgressReachesTheWindowAndFallsSilentWhenTheLastSenderEnds) {
    grant(tdb.addPerson("G1", "进度"));
    grant(tdb.addPerson("G2", "进度"));
    QSignalSpy progress(&perm::downloadNotifier(), &perm::DownloadNotifier::progress);
    QSignalSpy idle(&perm::downloadNotifier(), &perm::DownloadNotifier::sendersIdle);
    pass();
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress[0][0].toString(), "同步总数:2,当前数:1,设备:127.0.0.1");
    EXPECT_EQ(progress[1][0].toString(), "同步总数:2,当前数:2,设备:127.0.0.1");
    EXPECT_EQ(idle.count(), 1);
    EXPECT_FALSE(perm::PersonDownloadBusy());
}

TEST_P(Sender, BusyTerminalIsSkippedByASecondPass) {
    for (int i = 0; i < 10; ++i) grant(tdb.addPerson(QString("B%1").arg(i), "忙"));
    term.setJsonReplyDelayMs(30);
    EXPECT_EQ(perm::downloader().RunSchedulerPass(), 1);
    EXPECT_EQ(perm::downloader().RunSchedulerPass(), 0);   // its sender still runs
    EXPECT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(30)));
    EXPECT_EQ(term.received(0x00021002), 10);   // every row once
    EXPECT_EQ(pending(), 0);
}

TEST_P(Sender, RowsWaitingForAManualSendStartAnEmptySenderAndSendNothing) {
    const int id = grant(tdb.addPerson("M1", "手动"));
    tdb.exec(QString("UPDATE FC_Power SET Pow_ServerIsOK = 27 WHERE Pow_AutoId = %1").arg(id));
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(term.received(0x00021002), 0);
    EXPECT_EQ(tdb.value(id, "Pow_per_IsOK"), "2");
    const QString log = senderLog();
    EXPECT_TRUE(log.contains("127.0.0.1开始同步人员信息:0")) << log.toStdString();
    EXPECT_TRUE(log.contains("127.0.0.1开始同步人员结束:"));
}

// Rules rewritten between the sender's load and its write-back: the terminal
// got the old rules, so the row stays pending and the next pass sends the new.
TEST_P(Sender, RulesRewrittenDuringASendStayPendingForTheNextPass) {
    perm::PassPeriod morning[3], afternoon[3];
    perm::JXPassPeriod("08:00:00,12:00:00", morning);
    perm::JXPassPeriod("14:00:00,18:00:00", afternoon);
    const bool days[7] = {true, true, true, true, true, false, false};
    auto values = [&](const QString& name, const perm::PassPeriod* p) {
        return perm::BuildTemplateValues(name, QDate(2026, 1, 1), QDate(2027, 12, 31), p, days, "0");
    };
    ASSERT_EQ(perm::AddTemplate(tdb.conn, values("午班", afternoon)), perm::TemplateResult::Done);
    const int source = tdb.addDevice("10.9.0.1");   // a terminal of the copy, never on line

    // What runs on the sender's thread inside the person's send.
    std::function<void(db::Connection&, int per, const QString& tmpl)> during;
    perm::SenderSettings s = permtest::settingsFor(*wrapper, pf.str());
    auto real = s.calls.PersonUpdate;
    int duringPer = 0;
    QString duringTemplate;
    s.calls.PersonUpdate = [&during, &duringPer, &duringTemplate, real](auto&&... a) {
        if (during) {
            db::Connection* c = db::threadConnection("MyThread022");
            if (c) during(*c, duringPer, duringTemplate);
            during = {};
        }
        return real(a...);
    };
    perm::downloader().configure(s);

    struct Case {
        const char* name;
        std::function<void(db::Connection&, int per, const QString& tmpl)> rewrite;
    };
    const Case cases[] = {
        {"templateEdit", [&](db::Connection& c, int, const QString& tmpl) {
             EXPECT_EQ(perm::EditTemplate(c, tmpl, values(tmpl, afternoon)).result, perm::TemplateResult::Done);
         }},
        {"copy", [&](db::Connection& c, int, const QString&) {
             EXPECT_EQ(perm::CopyPermissions(c, 0, source, {dev}).failures, 0);
         }},
        {"grantAfterItsWait", [&](db::Connection& c, int per, const QString&) {
             db::Query q(c);
             q.setSql(QString("UPDATE FC_person SET Per_PowerMode = '午班' WHERE Per_AutoId = %1").arg(per));
             EXPECT_TRUE(q.execSql());
             EXPECT_TRUE(perm::RunGrant(c, 0, {dev}, {}, QDate(2026, 6, 1)).ok);
         }},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString code = QString("R%1").arg(++n);
        const QString tmpl = QString("白班%1").arg(n);
        ASSERT_EQ(perm::AddTemplate(tdb.conn, values(tmpl, morning)), perm::TemplateResult::Done);
        const int per = tdb.addPerson(code, k.name);
        tdb.exec("UPDATE FC_person SET Per_Check = 0");
        tdb.exec(QString("UPDATE FC_person SET Per_PowerMode = '%1', Per_Check = 1 WHERE Per_AutoId = %2").arg(tmpl).arg(per));
        ASSERT_TRUE(perm::RunGrant(tdb.conn, 0, {dev}, {}, QDate(2026, 6, 1)).ok);
        const QString row = QString("Dev_AutoId = %1 AND Per_AutoId = %2").arg(dev).arg(per);
        tdb.exec(QString("DELETE FROM FC_Power WHERE Dev_AutoId = %1").arg(source));
        perm::PowerRowValues v;
        v.devAutoId = source;
        v.perAutoId = per;
        v.powerMode = "午班";
        v.passPeriod = "14:00:00,18:00:00";
        v.startTime = "2026-01-01 00:00:00";
        v.expireTime = "2027-12-31 23:59:59";
        v.days[5] = v.days[6] = 0;
        ASSERT_GT(perm::InsertPowerRow(tdb.conn, v, 0), 0);

        duringPer = per;
        duringTemplate = tmpl;
        during = k.rewrite;
        pass();
        devfixture::Person p;
        ASSERT_TRUE(term.person(code.toStdString(), p));
        EXPECT_EQ(p.passPeriod, "08:00~12:00");
        EXPECT_EQ(tdb.count(row + " AND Pow_PassPeriod = '14:00:00,18:00:00' AND Pow_per_IsOK = 2"), 1);
        pass();
        ASSERT_TRUE(term.person(code.toStdString(), p));
        EXPECT_EQ(p.passPeriod, "14:00~18:00");
        EXPECT_EQ(tdb.count(row + " AND Pow_per_IsOK = 1"), 1);
    }
}

// A person edit stored while the terminal gets the row: the row is not
// marked sent with the old data; it stays pending and the next pass sends the
// new name or photo.
TEST_P(Sender, PersonEditedDuringASendStaysPendingForTheNextPass) {
    // What runs on the sender's thread once the terminal has taken the row.
    std::function<void(db::Connection&)> after;
    runAfterEachPersonSend(after);
    const QString rel = permtest::writeFace(pf.str(), "PerPic/E1.jpg", 20 * 1024);
    const int per = tdb.addPerson("E1", "张三", rel);
    const int row = grant(per);
    const QString photoFile = QString::fromStdString(pf.str()) + rel;
    auto fileBytes = [&] {
        const std::string b = testkit::readFile(photoFile.toStdString());
        return std::vector<std::uint8_t>(b.begin(), b.end());
    };
    // The edit as the person page stores it: the row, its rows marked, then
    // the new photo in place.
    auto edit = [&](db::Connection& c, const QString& name, const QImage& photo) {
        db::Query q(c);
        q.setSql("UPDATE FC_person SET Per_Name = :n WHERE Per_AutoId = :k");
        q.bind("n", name);
        q.bind("k", per);
        EXPECT_TRUE(q.execSql()) << q.lastError().toStdString();
        EXPECT_TRUE(persons::MarkPersonPowerRows(c, "E1", {}, {}));
        if (!photo.isNull()) {
            app::StagedFile f(photoFile);
            EXPECT_TRUE(photo.save(f.stagingPath(), "JPG", 90));
            EXPECT_TRUE(f.commit());
        }
    };
    QImage blue(80, 90, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    struct Case {
        const char* name;
        const char* newName;
        QImage photo;
    };
    const Case cases[] = {{"name", "张三丰", {}}, {"photo", "张三丰", blue}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tdb.exec(QString("UPDATE FC_Power SET Pow_per_IsOK = 2, Pow_pic_IsOK = 2 WHERE Pow_AutoId = %1").arg(row));
        after = [&](db::Connection& c) { edit(c, QString::fromUtf8(k.newName), k.photo); };
        const std::vector<std::uint8_t> before = fileBytes();
        pass();
        EXPECT_EQ(tdb.count(QString("Pow_AutoId = %1 AND Pow_per_IsOK = 2").arg(row)), 1);
        pass();
        devfixture::Person p;
        ASSERT_TRUE(term.person("E1", p));
        EXPECT_EQ(p.name, k.newName);
        ASSERT_FALSE(p.faces.empty());
        EXPECT_EQ(p.faces.back().second, fileBytes());
        if (!k.photo.isNull()) {
            EXPECT_NE(fileBytes(), before);
        }
        EXPECT_EQ(tdb.count(QString("Pow_AutoId = %1 AND Pow_per_IsOK = 1 AND Pow_pic_IsOK = 1").arg(row)), 1);
    }
}

// The edit's rows are stored during one send and its photo takes its place
// only after that send wrote its result back: the row goes again.
TEST_P(Sender, PhotoPlacedAfterTheWriteBackSendsTheRowAgain) {
    std::function<void(db::Connection&)> after;
    runAfterEachPersonSend(after);
    const QString rel = permtest::writeFace(pf.str(), "PerPic/F1.jpg", 20 * 1024);
    const int first = tdb.addPerson("F1", "赵一", rel);
    const int second = tdb.addPerson("F2", "赵二");
    const int row = grant(first);
    grant(second);
    const QString photoFile = QString::fromStdString(pf.str()) + rel;
    std::optional<app::StagedFile> staged;
    // During F1's send: F1's edit is stored and its photo written beside the
    // old one; during F2's send (after F1's write-back) the photo takes its place.
    after = [&](db::Connection& c) {
        EXPECT_TRUE(persons::MarkPersonPowerRows(c, "F1", {}, {}));
        staged.emplace(photoFile);
        QImage blue(80, 90, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        EXPECT_TRUE(blue.save(staged->stagingPath(), "JPG", 90));
        after = [&](db::Connection& c2) { EXPECT_TRUE(persons::PlacePersonPhoto(c2, *staged, "F1")); };
    };
    pass();
    EXPECT_EQ(tdb.count(QString("Pow_AutoId = %1 AND Pow_pic_IsOK = 2").arg(row)), 1);
    pass();
    devfixture::Person p;
    ASSERT_TRUE(term.person("F1", p));
    ASSERT_FALSE(p.faces.empty());
    const std::string now = testkit::readFile(photoFile.toStdString());
    EXPECT_EQ(p.faces.back().second, std::vector<std::uint8_t>(now.begin(), now.end()));
    EXPECT_EQ(tdb.count(QString("Pow_AutoId = %1 AND Pow_pic_IsOK = 1").arg(row)), 1);
}

// A re-import that changes a person while the terminal takes their row: the
// row stays pending and the next pass sends the imported name and photo.
TEST_P(Sender, ReimportDuringASendStaysPendingForTheNextPass) {
    const QString program = QString::fromStdString(pf.str());
    auto csv = [&](const QString& file, const QString& name, const QString& photo) {
        QStringList cells;
        const QStringList values{"G1", name, "440118199010231234", "1234", "软件部", "工程师", "无", "人脸模式", "1",
                                 "2099-12-31 23:59:59", "男", "1990-10-23", "15099912345", "汉", "广东省深圳市",
                                 "南头关", photo, "备注"};
        for (int i = 0; i < 18; ++i) cells << persons::csvCell(persons::csvFields()[i], values.value(i));
        const QStringList titles{"编号", "姓名", "身份证", "卡号", "部门", "职位", "模板", "通行", "有效", "有效期",
                                 "性别", "生日", "电话", "民族", "地址", "联系", "照片", "备注"};
        QStringList head;
        for (int i = 0; i < 18; ++i) head << persons::csvCell(persons::csvFields()[i], titles[i]);
        testkit::writeFile(pf.path() / file.toStdString(),
                           "\xEF\xBB\xBF" + (head.join(",") + "\r\n" + cells.join(",") + "\r\n").toStdString());
        return program + file;
    };
    auto picture = [&](const QString& rel, QColor colour) {
        QImage img(60, 70, QImage::Format_RGB32);
        img.fill(colour);
        QDir().mkpath(QFileInfo(program + "photos/" + rel).absolutePath());
        EXPECT_TRUE(img.save(program + "photos/" + rel));
    };
    auto import = [&](db::Connection& c, const QString& file) {
        persons::ImportOptions o;
        o.csvPath = file;
        o.photoFolder = program + "photos/";
        o.programFolder = program;
        o.nowText = "2026-12-31 12:00:00";
        return persons::runPersonImport(c, o, {});
    };
    picture("Pic/G1.jpg", Qt::red);
    picture("Pic/G1b.jpg", Qt::blue);
    ASSERT_EQ(import(tdb.conn, csv("a.csv", "钱一", "Pic/G1.jpg")).stored, 1);
    db::Query k(tdb.conn);
    k.setSql("SELECT Per_AutoId FROM FC_person WHERE Per_PersonCode = 'G1'");
    ASSERT_TRUE(k.open() && !k.eof());
    const int row = grant(k.value(0).toInt());
    k.close();

    std::function<void(db::Connection&)> after = [&](db::Connection& c) {
        EXPECT_EQ(import(c, csv("b.csv", "钱一丰", "Pic/G1b.jpg")).stored, 1);
    };
    runAfterEachPersonSend(after);
    pass();
    EXPECT_EQ(tdb.count(QString("Pow_AutoId = %1 AND Pow_per_IsOK = 2").arg(row)), 1);
    pass();
    devfixture::Person p;
    ASSERT_TRUE(term.person("G1", p));
    EXPECT_EQ(p.name, "钱一丰");
    ASSERT_FALSE(p.faces.empty());
    const std::string now = testkit::readFile(pf.path() / "PerPic" / "G1.jpg");
    EXPECT_EQ(p.faces.back().second, std::vector<std::uint8_t>(now.begin(), now.end()));
    EXPECT_EQ(tdb.count(QString("Pow_AutoId = %1 AND Pow_per_IsOK = 1 AND Pow_pic_IsOK = 1").arg(row)), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Sender, ::testing::Values(Engine::Sqlite, Engine::MariaDb), permtest::engineName);

}  // namespace
