// Permission row rules (weekday mask, failure rule) and row statements on
// SQLite and on the MariaDB fixture server.
#include <gtest/gtest.h>

#include "base/paths.h"
#include "permissions/power_rows.h"
#include "perm_db.h"

namespace {

// Checks the permission rules in two layers. Table-driven tests cover the pure functions for the
// weekday mask, the failure counter and the excluded result codes, without a database. The
// parameterised fixture then opens a new database for each test and engine, adds two terminals,
// and inserts permission rows through the production insert. Its tests push rows through loading,
// write-back, cancelling and deleting, and change columns with direct SQL to reach states that a
// plain insert does not produce.
struct MaskRow {
    const char* name;
    QStringList days;
    const char* mask;
};
// The first day is the highest bit and the seventh is 0x02; the lowest bit stays clear, which is
// why all seven days give FE and not FF. In emptyCountsAsZero the second day gives 0x40 and the
// seventh 0x02, together 42.
const MaskRow kMasks[] = {
    {"everyDay", {"1", "1", "1", "1", "1", "1", "1"}, "FE"},
    {"mondayToFriday", {"1", "1", "1", "1", "1", "0", "0"}, "F8"},
    {"none", {"0", "0", "0", "0", "0", "0", "0"}, "00"},
    {"emptyCountsAsZero", {"", "1", "", "", "", "", "1"}, "42"},
    {"digitsCappedAtOne", {"7", "0", "0", "0", "0", "0", "2"}, "82"},
    {"nonDigitIsZero", {"x", "-1", "0", "0", "0", "0", "1"}, "02"},
    {"shortListFillsZero", {"1"}, "80"},
};

TEST(WeekdayMaskHex, TableOfDayColumns) {
    for (const MaskRow& r : kMasks) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(perm::WeekdayMaskHex(r.days), QString(r.mask));
    }
}

struct FailRow {
    const char* name;
    std::vector<int> results;
    // Example: four counted failures in rows 1 to 4 give 5, because row 5 is the first one not
    // sent.
    int stopsBefore;   // 1-based row the sender no longer reaches; 0 = never stops
};
// Code 0 is a success and clears the count, as do the data faults 26 to 33. Code 35 counts as a
// failure here, although automatic sending excludes it just like the data faults.
const FailRow kFails[] = {
    {"fourthFailureStopsBeforeFifth", {1, 2, 7, 7, 0, 0}, 5},
    {"dataFaultSetsBack", {2, 27, 2, 2, 2, 2, 0}, 7},   // 27 sets back: four more failures needed
    {"fullTerminalCounts", {35, 35, 35, 35, 0}, 5},
    {"successSetsBack", {2, 2, 2, 0, 2, 2, 2, 0}, 0},
    {"dataFaultsNeverStop", {26, 28, 30, 32, 33, 31, 29}, 0},
    {"fourthFailureOnLastRow", {9, 9, 9, 9}, 0},
};

TEST(FailureCounter, StopsOnceMoreThanThreeCountedFailuresFollow) {
    for (const FailRow& r : kFails) {
        SCOPED_TRACE(r.name);
        perm::FailureCounter c;
        int stoppedAt = 0;
        for (std::size_t i = 0; i < r.results.size(); ++i) {
            // The check comes before the row's result is fed in, as a sender would ask before each
            // send. Four failures in a list of four therefore never show as a stop, since no fifth
            // row asks.
            if (c.shouldStop()) {
                stoppedAt = static_cast<int>(i) + 1;
                break;
            }
            c.onSendResult(r.results[i]);
        }
        EXPECT_EQ(stoppedAt, r.stopsBefore);
    }
}

TEST(ExcludedCodes, DataFaultsAndFullTerminal) {
    // Code 34 lies between the two excluded groups and must stay sendable. Running up to 1099 also
    // shows that no larger code in that span is excluded.
    for (int c = 0; c < 1100; ++c) EXPECT_EQ(perm::excludedFromAutoSend(c), (c >= 26 && c <= 33) || c == 35) << c;
}

// Each test gets its own fixture object and so its own database, which lets tests rely on exact
// row counts.
class Rows : public ::testing::TestWithParam<permtest::Engine> {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // database that did not open.
        ASSERT_TRUE(tdb.open(GetParam(), pf.str()));
        dev = tdb.addDevice("10.1.1.1");
        other = tdb.addDevice("10.1.1.2");
    }
    // Inserts one permission row and returns its id. A negative device means the first terminal,
    // and an empty personId leaves the insert to take the number from the person register.
    int row(int per, int opper = perm::kOpAdd, const QString& personId = QString(), int device = -1) {
        perm::PowerRowValues v;
        v.devAutoId = device < 0 ? dev : device;
        v.perAutoId = per;
        v.personId = personId;
        v.powerMode = "全天候通行";
        v.passPeriod = "08:00,12:00,13:30,18:00";
        // Clears the sixth and seventh day, so the row loads with the Monday to Friday mask F8.
        v.days[5] = v.days[6] = 0;
        v.opper = opper;
        QString error;
        const int id = perm::InsertPowerRow(tdb.conn, v, 0, &error);
        EXPECT_GT(id, 0) << error.toStdString();
        return id;
    }
    // Declared before tdb so that it is destroyed after it: the connection to the SQLite file
    // inside this folder is closed first.
    testkit::TempProgramFolder pf;
    permtest::TestDatabase tdb;
    int dev = 0, other = 0;
};

TEST_P(Rows, InsertWritesThePersonNumberAndEveryPendingState) {
    const int p = tdb.addPerson("P001", "张三");
    const int id = row(p);
    EXPECT_EQ(tdb.value(id, "Pow_PersonID"), "P001");
    // 2 is the pending state; the write-back test uses 1 for done and 0 for a photo that was
    // missing.
    for (const char* col : {"Pow_per_IsOK", "Pow_pic_IsOK", "Pow_Passtime_IsOK", "Pow_permissions_IsOK"})
        EXPECT_EQ(tdb.value(id, col), "2") << col;
    EXPECT_EQ(tdb.value(id, "Pow_ServerIsOK"), "0");
    EXPECT_EQ(tdb.value(id, "Pow_Opper"), "1");
    // A number given by the caller wins over the register's.
    EXPECT_EQ(tdb.value(row(p, perm::kOpAdd, "X9"), "Pow_PersonID"), "X9");
}

TEST_P(Rows, PendingListFiltersCodesButNeverACancel) {
    const int a = row(tdb.addPerson("A", "甲"));
    const int b = row(tdb.addPerson("B", "乙"));
    const int c = row(tdb.addPerson("C", "丙"), perm::kOpCancel);
    const int d = row(tdb.addPerson("D", "丁"));
    const int done = row(tdb.addPerson("E", "戊"));
    row(tdb.addPerson("F", "己"), perm::kOpAdd, QString(), other);
    // Both rows get the same data fault, yet only b, an add, is filtered out; c is a cancel and
    // must still reach the terminal.
    tdb.exec(QString("UPDATE FC_Power SET Pow_ServerIsOK = 27 WHERE Pow_AutoId IN (%1, %2)").arg(b).arg(c));
    // The person part is done but the photo part is still 2, so the row counts as pending and only
    // code 35 keeps it off the list.
    tdb.exec(QString("UPDATE FC_Power SET Pow_ServerIsOK = 35, Pow_per_IsOK = 1 WHERE Pow_AutoId = %1").arg(d));
    tdb.exec(QString("UPDATE FC_Power SET Pow_per_IsOK = 1, Pow_pic_IsOK = 1 WHERE Pow_AutoId = %1").arg(done));
    // a, b, c and d are counted. The finished row has no part left at 2, and the sixth row belongs
    // to the other terminal.
    EXPECT_EQ(perm::CountPendingRows(tdb.conn, dev), 4);   // the count takes no code filter
    std::vector<perm::TDownPerInfo> rows;
    ASSERT_TRUE(perm::LoadPendingRows(tdb.conn, dev, 0, rows));
    // Must be fatal, because the checks below index into the list. The rows come in the order they
    // were inserted.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].powAutoId, a);
    EXPECT_EQ(rows[1].powAutoId, c);
    EXPECT_EQ(rows[1].opper, perm::kOpCancel);
    EXPECT_EQ(rows[0].name, "甲");
    EXPECT_EQ(rows[0].cardNumber, "123456");
    EXPECT_EQ(rows[0].idCardNumber, "110101199001011234");
    EXPECT_EQ(rows[0].weekMask, "F8");
    EXPECT_EQ(rows[0].passPeriod, "08:00,12:00,13:30,18:00");
    EXPECT_EQ(rows[0].startTime, "FFFFFFFF");
    EXPECT_EQ(rows[0].devIp, "10.1.1.1");
    EXPECT_EQ(rows[0].devPort, 8090);
}

TEST_P(Rows, EmptyRowNumberFallsBackToTheRegister) {
    const int p = tdb.addPerson("Q7", "李四");
    const int id = row(p);
    // The insert already stored Q7 in the row, so it is blanked here to force the lookup at load
    // time.
    tdb.exec(QString("UPDATE FC_Power SET Pow_PersonID = '' WHERE Pow_AutoId = %1").arg(id));
    std::vector<perm::TDownPerInfo> rows;
    ASSERT_TRUE(perm::LoadPendingRows(tdb.conn, dev, 0, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].personId, "Q7");
}

TEST_P(Rows, WorkersStandInForPersonsOnConstructionSites) {
    const int w = tdb.addWorker("王五", "faces/w.jpg");
    perm::PowerRowValues v;
    v.devAutoId = dev;
    v.perAutoId = w;
    // The last argument 1 selects the worker register instead of the person register, and the load
    // below has to pass the same value.
    ASSERT_GT(perm::InsertPowerRow(tdb.conn, v, 1), 0);
    std::vector<perm::TDownPerInfo> rows;
    ASSERT_TRUE(perm::LoadPendingRows(tdb.conn, dev, 1, rows));
    ASSERT_EQ(rows.size(), 1u);
    // A worker's own row id serves as the person number.
    EXPECT_EQ(rows[0].personId, QString::number(w));
    EXPECT_EQ(rows[0].name, "王五");
    EXPECT_EQ(rows[0].cardNumber, "77");
    EXPECT_EQ(rows[0].idCardNumber, "88");
    EXPECT_EQ(rows[0].photoPath, "faces/w.jpg");
}

TEST_P(Rows, WriteBackIsOneStatementAndLeavesALaterCancelAlone) {
    const int id = row(tdb.addPerson("A", "甲"));
    std::vector<perm::TDownPerInfo> loaded;
    ASSERT_TRUE(perm::LoadPendingRows(tdb.conn, dev, 0, loaded));
    ASSERT_EQ(loaded.size(), 1u);
    const perm::TDownPerInfo& sent = loaded[0];
    // After the terminal come the person and photo states, their two notes, the result code and
    // the time. Both states stay 2 here, so a failed connection leaves the row pending.
    ASSERT_TRUE(perm::WriteSendResult(tdb.conn, sent, {}, 2, 2, "连接失败", "连接失败", 2, "2026-12-31 10:00:00"));
    EXPECT_EQ(tdb.value(id, "Pow_ServerIsOK"), "2");
    EXPECT_EQ(tdb.value(id, "Pow_per_FailNote"), "连接失败");
    EXPECT_TRUE(tdb.value(id, "Pow_OPPersonTime").startsWith("2026-12-31"));
    ASSERT_TRUE(perm::WriteSendResult(tdb.conn, sent, {}, 1, 0, "", perm::kPhotoMissingNote, 0, "2026-12-31 10:00:01"));
    EXPECT_EQ(tdb.value(id, "Pow_per_IsOK"), "1");
    EXPECT_EQ(tdb.value(id, "Pow_pic_IsOK"), "0");
    EXPECT_EQ(tdb.value(id, "Pow_pic_FailNote"), perm::kPhotoMissingNote);
    // With the states at 1 and 0 nothing is pending, so a missing photo does not cause the row to
    // be sent again.
    EXPECT_EQ(tdb.count(QString("Pow_AutoId = %1 AND (Pow_per_IsOK = 2 OR Pow_pic_IsOK = 2)").arg(id)), 0);
    // A cancel written while the send was under way must still go out.
    tdb.exec(QString("UPDATE FC_Power SET Pow_Opper = 3, Pow_per_IsOK = 2 WHERE Pow_AutoId = %1").arg(id));
    // sent still describes the add that was loaded earlier, while the row now holds operation 3.
    // The call succeeds but must leave the state at 2; otherwise the cancel would count as done
    // without being sent.
    ASSERT_TRUE(perm::WriteSendResult(tdb.conn, sent, {}, 1, 1, "", "", 0, "2026-12-31 10:00:02"));
    EXPECT_EQ(tdb.value(id, "Pow_per_IsOK"), "2");
}

TEST_P(Rows, DeleteRemovesOnlyARowThatIsStillACancel) {
    const int cancelled = row(tdb.addPerson("A", "甲"), perm::kOpCancel);
    const int regranted = row(tdb.addPerson("B", "乙"), perm::kOpAdd);
    ASSERT_TRUE(perm::DeleteCancelledRow(tdb.conn, cancelled));
    // True means the statement ran, not that a row was removed: the row is an add, so it must
    // survive.
    ASSERT_TRUE(perm::DeleteCancelledRow(tdb.conn, regranted));
    EXPECT_EQ(tdb.value(cancelled, "Pow_AutoId"), "<none>");
    EXPECT_NE(tdb.value(regranted, "Pow_AutoId"), "<none>");
}

TEST_P(Rows, PersonLeavingTheRegisterKeepsTheNumberForItsDeletes) {
    const int p = tdb.addPerson("K1", "赵六");
    const int a = row(p, perm::kOpAdd, QString(), dev);
    const int b = row(p, perm::kOpAdd, QString(), other);
    // Rows written by older code without the number, one with a data fault.
    tdb.exec(QString("UPDATE FC_Power SET Pow_PersonID = NULL, Pow_per_IsOK = 1, Pow_pic_IsOK = 1 WHERE Pow_AutoId = %1").arg(a));
    tdb.exec(QString("UPDATE FC_Power SET Pow_ServerIsOK = 27 WHERE Pow_AutoId = %1").arg(b));
    // Must run before the person is deleted, because the register is the only place left that
    // holds the number for row a.
    ASSERT_TRUE(perm::MarkRowsForPersonDelete(tdb.conn, p, 0));
    tdb.exec(QString("DELETE FROM FC_person WHERE Per_AutoId = %1").arg(p));
    // Each terminal must get its own cancel. Row b still loads despite code 27, since cancels are
    // not filtered by code.
    for (int device : {dev, other}) {
        std::vector<perm::TDownPerInfo> rows;
        ASSERT_TRUE(perm::LoadPendingRows(tdb.conn, device, 0, rows));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].personId, "K1");
        EXPECT_EQ(rows[0].opper, perm::kOpCancel);
    }
}

// Runs every Rows test once per engine, under names such as
// Engines/Rows.DeleteRemovesOnlyARowThatIsStillACancel/Sqlite. The MariaDB runs fail, rather than
// skip, when the fixture server is not running.
INSTANTIATE_TEST_SUITE_P(Engines, Rows, ::testing::Values(permtest::Engine::Sqlite, permtest::Engine::MariaDb),
                         permtest::engineName);

}  // namespace
