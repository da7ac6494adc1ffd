// A fresh visitor database on the embedded engine (SQLite file made from the
// template) or on the MariaDB fixture server, opened as the data module's
// connection, with the message boxes answered and small row helpers.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <memory>

#include "base/helpers.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "foundation/data/TDM.h"
#include "foundation/grid/PagedGrid.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"
#include "visitors/visitor_settings.h"

// Gives each test its own database and takes it down afterwards. SetUp sets the program folder and
// texts, opens the data module's connection, brings the schema up to date, and only then publishes
// the same spec for other threads and installs the message box and file chooser hooks. The row
// helpers all run through conn(), so they write and read the database under test. TearDown removes
// the hooks before it closes the connection.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace visitortest {

enum class Engine { Sqlite, MariaDb };
// GoogleTest finds PrintTo by the argument's namespace, so this overload has to stand beside
// Engine.
inline void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::Sqlite ? "SQLite" : "MariaDB"); }
// The result becomes the last part of the test name, where GoogleTest accepts only letters, digits
// and underscores, and it must differ for each engine.
inline std::string engineName(const testing::TestParamInfo<Engine>& i) {
    return i.param == Engine::Sqlite ? "Sqlite" : "MariaDb";
}

// The database as the data module's connection (DM->ADOConn1), shared with
// worker threads; boxes answered by `answers` in turn, then yes.
class VisitorDb : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        texts::CurrentLanguage = 0;
        texts::CurrentScene = 2;
        texts::LoadPublicTexts();
        dm = std::make_unique<TDM>();
        db::ConnectionSpec s;
        if (GetParam() == Engine::Sqlite) {
            s = testkit::freshEmbeddedSpec(folder);
            // An ASSERT leaves only this SetUp. A derived SetUp goes on after the call and has to
            // check HasFatalFailure() itself.
            ASSERT_FALSE(s.file.isEmpty());
            ASSERT_TRUE(dm->ADOConn1.open(s)) << dm->ADOConn1.lastError().toStdString();
            const db::UpgradeOutcome up = db::UpgradeSchema(dm->ADOConn1);
            ASSERT_TRUE(up.ok) << up.error.toStdString();
        } else {
            // The skip returns before mariaName is set, so TearDown finds no database to drop.
            if (!testkit::mariadb()) GTEST_SKIP() << "MariaDB fixture is not running";
            mariaName = testkit::createMariaDatabase();
            ASSERT_FALSE(mariaName.isEmpty());
            s = testkit::mariaSpec(mariaName);
            ASSERT_TRUE(dm->ADOConn1.open(s)) << dm->ADOConn1.lastError().toStdString();
            const db::CreateOutcome made = db::CreateTablesMySql(dm->ADOConn1);
            ASSERT_TRUE(made.ok) << made.error.toStdString();
            const db::UpgradeOutcome up = db::UpgradeSchemaMySql(dm->ADOConn1);
            ASSERT_TRUE(up.ok) << up.error.toStdString();
        }
        db::setSharedSpec(s);
        dm->snapshotFolder = folder + "image/";
        app::visitorTerminals().replace({});
        // Answers are used up in order: with answers = {2} the first box gets 2 and the next gets
        // 1. Carriage returns are removed from the kept text, so tests compare against plain line
        // ends.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            boxes << QString(text).remove('\r');
            return answers.isEmpty() ? 1 : answers.takeFirst();
        });
        // exportFile is read when the chooser is called, so a test can set it after SetUp.
        grid::setFileChooser([this](QWidget*, const QString&) { return exportFile; });
    }
    void TearDown() override {
        // Both hooks hold this fixture's address and must not outlive it.
        app::setMessageBoxResponder({});
        grid::setFileChooser({});
        // This thread's own connection goes first, then the data module's, and the MariaDB
        // database is dropped once both are done with.
        db::releaseThreadConnection();
        if (dm) dm->ADOConn1.close();
        dm.reset();
        if (!mariaName.isEmpty()) testkit::dropMariaDatabase(mariaName);
    }

    db::Connection& conn() { return dm->ADOConn1; }
    // A failed statement ends exec() only; the calling test runs on with the failure recorded.
    void exec(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds = {}) {
        db::Query q(conn());
        q.setSql(sql);
        for (const auto& [k, v] : binds) q.bind(k, v);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString() << " " << sql.toStdString();
    }
    // EXPECT is used because an ASSERT cannot return from a function with a result. No row gives
    // an invalid QVariant, which isNull() reports just like a stored NULL.
    QVariant value(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds = {}) {
        db::Query q(conn());
        q.setSql(sql);
        for (const auto& [k, v] : binds) q.bind(k, v);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " " << sql.toStdString();
        return q.eof() ? QVariant() : q.value(0);
    }
    // The condition is pasted into the SQL, so the caller quotes its own literals.
    int count(const QString& where = "1 = 1") {
        return value("SELECT COUNT(*) FROM FC_Visitor WHERE " + where).toInt();
    }
    // A registered visitor; `created` is the registration time.
    void visitor(const QString& pid, const QString& name, const QDateTime& created, const QVariant& isPower = 0,
                 const QVariant& idNum = QString(), const QVariant& phone = QString(),
                 const QVariant& card = QString(), const QString& verify = "未审核") {
        // A null pid is stored as NULL, an empty one as an empty string. The ID number goes into
        // two columns under two bind names. The last column is the end of the day after
        // registration: created on 2026-12-30 gives 2026-12-31 23:59:59.
        exec("INSERT INTO FC_Visitor (Vis_PersonId, Vis_Name, Vis_CreateTime, Vis_CreateTimeInt, Vis_IsPower, "
             "Vis_IdNum, Vis_ID, Vis_Phone, Vis_IcNum, Vis_VerifyState, Vis_Check, Vis_JudgeDatetime) VALUES (:pid, "
             ":n, :c, :ci, :p, :id, :id2, :ph, :card, :v, 0, :j)",
             {{"pid", pid.isNull() ? QVariant() : QVariant(pid)},
              {"n", name},
              {"c", created.toString("yyyy-MM-dd hh:mm:ss")},
              {"ci", app::LocalToStoredSeconds(created)},
              {"p", isPower},
              {"id", idNum},
              {"id2", idNum},
              {"ph", phone},
              {"card", card},
              {"v", verify},
              {"j", created.date().addDays(1).toString("yyyy-MM-dd") + " 23:59:59"}});
    }
    void mark(const QString& where) {
        // The flag is bound in the form the open engine uses for true.
        exec("UPDATE FC_Visitor SET Vis_Check = :on WHERE " + where, {{"on", db::flagValue(conn().engine(), true)}});
    }
    int state(const QString& pid) {
        const QVariant v = value("SELECT Vis_IsPower FROM FC_Visitor WHERE Vis_PersonId = :p", {{"p", pid}});
        // -99 stands for a missing row as well as for a NULL state.
        return v.isNull() ? -99 : v.toInt();
    }
    // A picture file: `faces` white quadrants on black (the stand-in
    // detector's faces), scaled to `width`.
    QString photo(const QString& name, int faces = 1, int width = 64, const char* format = nullptr) {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        // The first face fills the top right quarter (x 32 to 63, y 0 to 23), the second the
        // bottom left, so the two touch only at a corner.
        if (faces >= 1) p.fillRect(32, 0, 32, 24, Qt::white);
        if (faces >= 2) p.fillRect(0, 24, 32, 24, Qt::white);
        // The painter must let go of the image before it is replaced or saved.
        p.end();
        // The height follows the width: 200 gives 200 x 150.
        if (width != 64) img = img.scaledToWidth(width);
        const QString path = folder + name;
        EXPECT_TRUE(img.save(path, format)) << path.toStdString();
        return path;
    }

    // Declared first and so destroyed last, after the members that work inside the folder.
    testkit::TempProgramFolder pf;
    QString folder;
    std::unique_ptr<TDM> dm;
    QString mariaName;
    QStringList boxes;
    QList<int> answers;
    QString exportFile;
};

}  // namespace visitortest
