// A program folder with the data module connected to its embedded data file
// (made from the template as at first start), operators, and a message box
// responder that records every box and answers with `answer`.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <memory>

#include "foundation/data/TDM.h"
#include "foundation/accounts/accounts.h"
#include "foundation/data/basic_settings.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "db/connection.h"
#include "testing/testkit.h"

namespace shell3 {

// Gives a test a temporary program folder, an open database and "admin" as the current operator.
// SetUp sets the program folder and writes the ports before it creates the data module. The
// language, scene and operator are globals shared with the code under test, so a test changes them
// directly and the next SetUp sets them again. Message boxes wait for no user: the responder
// stores the text in `boxes` and returns `answer`, which a test sets before the step that asks.
class ShellFolder : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        for (const auto& p : testkit::programPorts()) setKey(p.section, p.key, QString::number(p.port));
        texts::CurrentLanguage = 0;
        texts::CurrentScene = 2;
        texts::LoadPublicTexts();
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            boxes << text;
            return answer;
        });
        dm = std::make_unique<TDM>();
        dm->My_procedure_ChuShiHuaDataBase();
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(DbConnected);
        accounts::CurrentOperator = "admin";
    }
    void TearDown() override {
        dm.reset();
        // The responder captured `this`, so it must go before the fixture object does.
        app::setMessageBoxResponder({});
        accounts::CurrentOperator.clear();
        texts::CurrentLanguage = 0;
    }
    void setKey(const char* section, const char* key, const QString& value) {
        // ASSERT_TRUE leaves this helper alone: the calling test is marked failed but runs on.
        ASSERT_TRUE(ini::writeString(pf.ini().string(), section, key, value.toStdString()));
    }
    QString key(const char* section, const char* key, const char* def = "<none>") const {
        return QString::fromStdString(ini::readString(pf.ini().string(), section, key, def));
    }
    void addOperator(const QString& name, const QString& password, const QString& power) {
        QString err;
        ASSERT_TRUE(accounts::insertOperator(dm->ADOConn1, name, password, power, "自定义角色", &err))
            << err.toStdString();
    }
    int count(const QString& sql) {
        db::Query q(dm->ADOConn1);
        q.setSql(sql);
        EXPECT_TRUE(q.open()) << q.lastError().toStdString() << " " << sql.toStdString();
        // The SQL has to name its result column `n`; the fallback -1 is a number COUNT cannot
        // give.
        return q.fieldInt("n", -1);
    }
    void exec(const QString& sql) { ASSERT_TRUE(dm->ADOConn1.exec(sql)) << dm->ADOConn1.lastError().toStdString() << " " << sql.toStdString(); }
    // Runs the event loop until `done` or the time is up.
    template <typename F>
    static bool waitFor(F done, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more after the loop, so a condition met in the last round of events still
        // counts.
        return done();
    }

    testkit::TempProgramFolder pf;
    std::unique_ptr<TDM> dm;
    QStringList boxes;
    int answer = 1;
};

}  // namespace shell3
