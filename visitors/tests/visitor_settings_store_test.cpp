// Visitor settings rows: reading and replacing them as the settings page does.
#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>

#include "base/paths.h"
#include "foundation/data/TDM.h"
#include "testing/testkit.h"
#include "visitors/visitor_settings.h"

namespace {

class VisitorSetRows : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        dm = std::make_unique<TDM>();
        dm->My_procedure_ChuShiHuaDataBase();
        ASSERT_TRUE(DbConnected);
    }
    void TearDown() override { dm.reset(); }
    static app::VisitorSetRow row(const QString& ip, const QString& name) {
        app::VisitorSetRow r;
        r.ip = ip;
        r.name = name;
        r.needSet = true;
        r.window = "00:00:00,18:00:00";
        r.hours = "0";
        r.mode = "0";
        return r;
    }
    testkit::TempProgramFolder pf;
    std::unique_ptr<TDM> dm;
};

TEST_F(VisitorSetRows, ReplaceWritesEveryRowAndReadsBack) {
    const QDateTime now(QDate(2026, 12, 31), QTime(9, 0));
    QString error;
    ASSERT_EQ(app::replaceVisitorSetRows(dm->ADOConn1, {row("127.0.0.1", "北门"), row("127.0.0.2", "O'Neil")}, now, &error), 2)
        << error.toStdString();
    std::vector<app::VisitorSetRow> rows;
    ASSERT_TRUE(app::readVisitorSetRows(dm->ADOConn1, &rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "O'Neil");
    EXPECT_TRUE(rows[0].needSet);
    EXPECT_EQ(app::countVisitorSetRows(dm->ADOConn1, true), 2);
    ASSERT_EQ(app::replaceVisitorSetRows(dm->ADOConn1, {row("127.0.0.3", "东门")}, now, &error), 1);
    ASSERT_TRUE(app::readVisitorSetRows(dm->ADOConn1, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ip, "127.0.0.3");
}

TEST_F(VisitorSetRows, AFailedRowLeavesTheStoredSettingsAsTheyWere) {
    const QDateTime now(QDate(2026, 12, 31), QTime(9, 0));
    QString error;
    ASSERT_EQ(app::replaceVisitorSetRows(dm->ADOConn1, {row("127.0.0.1", "北门")}, now, &error), 1);
    ASSERT_TRUE(dm->ADOConn1.exec("CREATE TRIGGER refuse BEFORE INSERT ON FC_Visitor_Set "
                                  "WHEN NEW.VisS_DevIP = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_EQ(app::replaceVisitorSetRows(dm->ADOConn1, {row("127.0.0.2", "东门"), row("bad", "x")}, now, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    std::vector<app::VisitorSetRow> rows;
    ASSERT_TRUE(app::readVisitorSetRows(dm->ADOConn1, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ip, "127.0.0.1");
}

}  // namespace
