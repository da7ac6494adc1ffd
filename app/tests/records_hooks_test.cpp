// The pass-record handler the shell installs: a batch the intake thread
// drained goes through the pass handler into the attendance engine as one
// unit (each department day recomputed once), with one trail line per pass.
#include <gtest/gtest.h>

#include <QFile>
#include <thread>

#include "app/records_hooks.h"
#include "attendance/attendance.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "foundation/data/basic_settings.h"
#include "testing/testkit.h"

namespace {

bool run(db::Connection& c, const QString& sql) { return c.exec(sql); }

// Gives the first column of the first row as a number. A failed query or an empty result gives -1,
// which no expected count equals, so a broken statement cannot pass as a real zero.
int count(db::Connection& c, const QString& sql) {
    db::Query q(c);
    q.setSql(sql);
    return q.open() && !q.eof() ? q.value(0).toInt() : -1;
}

TEST(PassRecordHandler, ADrainedBatchReachesTheEngineAsOneUnit) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    const QString file = QString::fromStdString(pf.str()) + "hooks.db";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    db::Connection c("records-hooks-test");
    ASSERT_TRUE(db::CreateTablesAccess(c, file).ok);
    ASSERT_TRUE(db::UpgradeSchema(c).ok && db::UpgradeSchema2(c).ok);
    // Shift TWO: 08:00-12:00 and 13:00-17:00; two departments of three.
    ASSERT_TRUE(run(c,
                    "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_Mode, CW_Num, CW_StartTime1, "
                    "CW_StartTimeInt1, CW_StartBeFore1, CW_StartAfter1, CW_EndTime1, CW_EndTimeint1, CW_EndBefore1, "
                    "CW_EndAfter1, CW_StartTime2, CW_StartTimeInt2, CW_StartBeFore2, CW_StartAfter2, CW_EndTime2, "
                    "CW_EndTimeint2, CW_EndBefore2, CW_EndAfter2, CW_AllowlateNum, CW_LeaveEarly, CW_HourNum, "
                    "CW_DayNum, CW_OveTimeNum, CW_ISOpen, CW_ISDirection, CW_IsWork) VALUES ('两班', 'TWO', 1, 1, "
                    "'08:00:00', 480, 60, 30, '12:00:00', 720, 30, 20, '13:00:00', 780, 20, 30, '17:00:00', 1020, "
                    "30, 60, 5, 5, 8, 1, 60, 1, 1, 0)"));
    ASSERT_TRUE(run(c, "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_IsCW, Dev_InOut) VALUES ('10.0.0.1', '门', 1, '')"));
    // i % 2 splits the six persons by turns: P0, P2 and P4 belong to 部门0, P1, P3 and P5 to 部门1.
    // The schedule rows below give each of the two departments shift TWO on 5 March 2024.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(run(c, QString("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1) "
                                   "VALUES ('P%1', 'C%1', '员工%1', '部门%2')")
                               .arg(i)
                               .arg(i % 2)));
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(run(c, QString("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, "
                                   "WT_TypeNum, WT_IsMark) VALUES ('部门%1', '', 'TWO', 20240305, '2024-03-05', 1, 0)")
                               .arg(k)));
    ASSERT_TRUE(attendance::InitFC_CheckWork(c));
    // The handler runs on another thread with a connection of its own, so the spec is shared to
    // lead it to the same data file as `c`.
    db::setSharedSpec(c.spec());
    app::setBasicSettings(app::BasicSettings{});
    // The terminal is entered under the same address as its FC_device row and the passes below,
    // with attendance counting switched on in both places.
    app::terminalTable().upsert("10.0.0.1", [](app::TDevInfo_FirstMain& e) {
        e.DevIP = "10.0.0.1";
        e.IsCW = 1;
        e.DevState = "在线";
    });

    // Every person signs in and out of period 1: twelve passes in one batch.
    std::vector<app::TDevImageCB> batch;
    // The times form the outer loop, so all six sign-ins come before the first sign-out. 07:55 is
    // within the 60 minutes allowed before 08:00, and 12:05 within the 20 minutes allowed after
    // 12:00.
    for (const char* t : {"2024-03-05 07:55:00", "2024-03-05 12:05:00"})
        for (int i = 0; i < 6; ++i) {
            app::TDevImageCB s;
            s.ip = "10.0.0.1";
            s.record.personId = QString("P%1").arg(i);
            s.record.snapTime = t;
            s.record.personType = 1;
            // Person P0's passes come with a snapshot.
            if (i == 0) {
                // Characters 11 and 12 of the time are the hour, which gives snap07.jpg and
                // snap12.jpg. The two passes need different paths for the join further down to
                // pair each with its own row.
                s.record.snapPath = QString::fromStdString((pf.path() / ("snap" + std::string(t + 11, 2) + ".jpg")).string());
                testkit::writeFile(s.record.snapPath.toStdString(), "\xFF\xD8\xFF\xD9");
            }
            batch.push_back(s);
        }
    QObject owner;
    // The handler must be installed before the batch is handed over, and it is stopped only after
    // the thread that uses it has been joined.
    app::startPassRecords(&owner);
    // The batch is handled on a separate thread, as in the running program. That thread releases
    // its database connection itself before it ends, because a Qt connection may only be used from
    // the thread that created it.
    std::thread intake([&] {
        devices::recordHandler().handleRecords(batch, true);
        db::releaseThreadConnection();
    });
    intake.join();
    app::stopPassRecords();

    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM FC_InOut"), 12);
    // One row per person: 08:00 to 12:00 counts as 4 hours, with both the sign-in and the sign-out
    // of period 1 accepted.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_WorkHour1 = 4 AND WR_UOK1 = 1 AND WR_DOK1 = 1"), 6);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM FC_SupplementarySign"), 12);
    // The punch detail rows carry the snapshot their pass stored.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM FC_InOut WHERE IO_snapPicPath <> ''"), 2);
    // Each punch detail must carry the very path stored with its pass. Only P0 has snapshots, so
    // exactly two pairs match.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM FC_SupplementarySign s JOIN FC_InOut i ON i.IO_snapPicPath = s.SS_PathPic1 "
                       "WHERE s.SS_PathPic1 <> ''"),
              2);
    // Per department, three persons expected and three present with 4 hours each make 12 hours.
    // Two such rows mean that both departments came out complete.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM FC_DepartmentWorkRecord WHERE DWR_Time = 20240305 AND DWR_PerNum = 3 "
                       "AND DWR_PerNum1 = 3 AND DWR_WorkHour = 12"),
              2);
    const QString trail = QString::fromStdString(
        testkit::readFile(pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() /
                          "CheckWorkdata.txt"));
    // Each pass leaves one start line in the trail, although the batch was handed over as a whole.
    EXPECT_EQ(trail.count(QString::fromUtf8("开始考勤：")), 12) << trail.toStdString();
    // One recomputation per department day of the batch, not one per pass.
    EXPECT_EQ(trail.count("DWR_AverageDay："), 2) << trail.toStdString();
    // The test's own thread may hold a shared connection as well; it is released before the
    // temporary folder goes away.
    db::releaseThreadConnection();
}

}  // namespace
