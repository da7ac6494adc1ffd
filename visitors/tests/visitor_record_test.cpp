// Identity records of visitor terminals against stored visitors, on a real
// SQLite file and the fixture MariaDB server: the row found is the one
// written, and a visitor taken off the terminals comes back unreviewed.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"
#include "visitors/visitor_settings.h"

namespace {

enum class Engine { Embedded, MariaDb };
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the enum's own
// namespace; without it a failure would show the parameter as raw bytes.
void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::Embedded ? "SQLite" : "MariaDB"); }

// The test parameter picks the engine; the test body then runs unchanged against a database that
// SetUp makes for that run.
class VisitorRecords : public ::testing::TestWithParam<Engine> {
protected:
    // A failed ASSERT leaves SetUp at once and GoogleTest skips the test body, yet TearDown still
    // runs, so it must cope with a half-finished setup.
    void SetUp() override {
        const QString folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        db::ConnectionSpec s;
        if (GetParam() == Engine::Embedded) {
            s = testkit::freshEmbeddedSpec(folder);
            ASSERT_FALSE(s.file.isEmpty());
        } else {
            ASSERT_TRUE(testkit::mariadb()) << "MariaDB fixture is not running";
            mariaName = testkit::createMariaDatabase();
            ASSERT_FALSE(mariaName.isEmpty());
            s = testkit::mariaSpec(mariaName);
        }
        ASSERT_TRUE(c.open(s)) << c.lastError().toStdString();
        // Only the MariaDB branch builds its tables here, since that database has just been
        // created by name; the embedded branch goes straight on after opening.
        if (GetParam() == Engine::MariaDb) {
            ASSERT_TRUE(db::CreateTablesMySql(c).ok);
            db::UpgradeSchemaMySql(c);
        }
    }
    void TearDown() override {
        // The connection is closed before its database is dropped. The name is still empty on
        // SQLite, or if setup stopped before creating one, and then nothing is dropped.
        c.close();
        if (!mariaName.isEmpty()) testkit::dropMariaDatabase(mariaName);
    }
    // ASSERT_TRUE returns from this helper only, so after a failed insert the test carries on and
    // reports further failures.
    void visitor(const QString& pid, const QString& idNum, const QString& name, int state) {
        db::Query q(c);
        q.setSql("INSERT INTO FC_Visitor (Vis_PersonId, Vis_IdNum, Vis_ID, Vis_Name, Vis_IsPower, Vis_VerifyState, "
                 "Vis_PathPic1) VALUES (:pid, :id, :id2, :n, :p, '已通过', :pic)");
        q.bind("pid", pid);
        q.bind("id", idNum);
        q.bind("id2", idNum);
        q.bind("n", name);
        q.bind("p", state);
        q.bind("pic", "/faces/" + pid + ".jpg");
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    static QJsonObject record(const QString& pid, const QString& idNum, const QString& name) {
        return QJsonObject{{"result", "1"},      {"personId", pid}, {"idNum", idNum},
                           {"fullname", name},   {"faceId", "F"},   {"snaptime", "2026.12.31 10:00:00"}};
    }
    testkit::TempProgramFolder pf;
    db::Connection c{"visitor-records"};
    QString mariaName;
};

// PB's record carries the identity number stored for PC. A lookup by number would change PC, so
// PC's untouched row shows that the person id decides.
TEST_P(VisitorRecords, TheRowFoundIsTheRowWrittenAndARevivedOneIsUnreviewed) {
    const QString idC = "110101199001011234";
    visitor("PA", "", "甲", 1);
    visitor("PB", "", "乙", 1);
    visitor("PC", idC, "丙", 1);
    visitor("PD", "", "丁", 4);   // signed out
    visitor("PE", "", "戊", 5);   // deleted
    visitor("PF", "", "己", 3);   // waiting for removal
    const QDateTime now(QDate(2026, 12, 31), QTime(10, 0, 5));
    const struct {
        const char *pid, *idNum, *name;
    } records[] = {{"PA", "", "甲新"}, {"PB", "110101199001011234", "乙新"}, {"PD", "", "丁新"},
                   {"PE", "", "戊新"}, {"PF", "", "己新"}};
    for (const auto& r : records) {
        QString error;
        ASSERT_TRUE(app::SaveVisitorRecord(c, record(r.pid, r.idNum, r.name), "/snap/" + QString(r.pid) + ".jpg", "",
                                           now, &error))
            << r.pid << " " << error.toStdString();
    }
    // All five saved visitors end in state 0 with the new name and picture. PA and PB, stored in
    // state 1, keep their verdict; PD, PE and PF, from states 4, 5 and 3, go back to 未审核.
    const struct {
        const char *pid, *name, *pic, *verify;
        int state;
    } expected[] = {
        {"PA", "甲新", "/snap/PA.jpg", "已通过", 0}, {"PB", "乙新", "/snap/PB.jpg", "已通过", 0},
        {"PC", "丙", "/faces/PC.jpg", "已通过", 1},  {"PD", "丁新", "/snap/PD.jpg", "未审核", 0},
        {"PE", "戊新", "/snap/PE.jpg", "未审核", 0}, {"PF", "己新", "/snap/PF.jpg", "未审核", 0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.pid);
        db::Query q(c);
        q.setSql("SELECT * FROM FC_Visitor WHERE Vis_PersonId = :pid");
        q.bind("pid", QString(e.pid));
        ASSERT_TRUE(q.open());
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldText("Vis_Name").toStdString(), e.name);
        EXPECT_EQ(q.fieldText("Vis_PathPic1").toStdString(), e.pic);
        EXPECT_EQ(q.fieldText("Vis_VerifyState").toStdString(), e.verify);
        EXPECT_EQ(q.fieldInt("Vis_IsPower", -1), e.state);
    }
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS n FROM FC_Visitor_Record");
    ASSERT_TRUE(q.open());
    // Five saves leave five history rows; PC had no record of its own.
    EXPECT_EQ(q.fieldInt("n"), 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, VisitorRecords, ::testing::Values(Engine::Embedded, Engine::MariaDb),
                         [](const ::testing::TestParamInfo<Engine>& i) {
                             return i.param == Engine::Embedded ? "SQLite" : "MariaDB";
                         });

}  // namespace
