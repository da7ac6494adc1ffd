// A program folder with an embedded data file made by the schema code, and
// a message box responder that records every box.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/ui/msgbox.h"
#include "db/connection.h"
#include "db/engine.h"
#include "db/schema.h"
#include "testing/testkit.h"

namespace fixture {

struct Box {
    QString title, text;
    QStringList buttons;
};

class AccountsFolder {
public:
    AccountsFolder() {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        const auto file = pf.path() / "Data" / "DravikData.db";
        std::filesystem::create_directories(file.parent_path());
        testkit::writeFile(file, "");
        const db::CreateOutcome made = db::CreateTablesAccess(conn, QString::fromStdString(file.string()));
        EXPECT_TRUE(made.ok) << made.error.toStdString();
        app::setMessageBoxResponder([this](const QString& t, const QString& x, const QStringList& b) {
            boxes.push_back({t, x, b});
            return answer;
        });
    }
    ~AccountsFolder() {
        app::setMessageBoxResponder({});
        conn.close();
    }
    void setKey(const char* section, const char* key, const QString& value) {
        ASSERT_TRUE(ini::writeString(pf.ini().string(), section, key, value.toStdString()));
    }
    void removeKey(const char* section, const char* key) {
        ini::Document d = ini::load(pf.ini().string());
        d.removeKey(section, key);
        testkit::writeFile(pf.ini(), d.serialize());
    }
    QString key(const char* section, const char* key, const char* def = "<none>") const {
        return QString::fromStdString(ini::readString(pf.ini().string(), section, key, def));
    }
    void addOperator(const QString& name, const QString& storedPassword, const QString& power = "",
                     const QString& mode = "自定义角色") {
        db::Query q(conn);
        q.setSql("INSERT INTO FC_OptorInfo (OP_UserName, OP_PassWord, OP_Power, OP_PowerMode) "
                 "VALUES (:n, :p, :w, :m)");
        q.bind("n", name);
        q.bind("p", storedPassword);
        q.bind("w", power);
        q.bind("m", mode);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    QString column(const char* sql, const QString& name, const char* col) {
        db::Query q(conn);
        q.setSql(sql);
        q.bind("n", name);
        if (!q.open() || q.eof()) return "<none>";
        return q.fieldText(col);
    }
    QStringList texts() const {
        QStringList out;
        for (const Box& b : boxes) out << b.text;
        return out;
    }

    testkit::TempProgramFolder pf;
    db::Connection conn{"fixture"};
    std::vector<Box> boxes;
    int answer = 1;
};

}  // namespace fixture
