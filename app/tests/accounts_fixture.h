// A program folder with an embedded data file that holds the operator and
// role tables, and a message box responder that records every box.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "app/core/inifile.h"
#include "app/core/paths.h"
#include "app/ui/msgbox.h"
#include "db/connection.h"
#include "db/engine.h"
#include "testing/testkit.h"

namespace fixture {

// The two account tables with the columns of the schema (text columns
// without regard to case, as on every engine).
inline const char* const kAccountTables[] = {
    "CREATE TABLE FC_OptorInfo (OP_AutoID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "OP_UserName VarChar(50) COLLATE NOCASE, OP_PassWord VarChar(50) COLLATE NOCASE, "
    "OP_Department VarChar(50) COLLATE NOCASE, OP_Power VarChar(100) COLLATE NOCASE, "
    "OP_PowerMode VarChar(50) COLLATE NOCASE, Op_Note VarChar(200) COLLATE NOCASE)",
    "CREATE TABLE FC_RoleMode (RM_AutoId INTEGER PRIMARY KEY AUTOINCREMENT, "
    "RM_RoleName VarChar(50) COLLATE NOCASE, RM_Power VarChar(100) COLLATE NOCASE)",
};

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
        db::ConnectionSpec s;
        s.engine = db::Engine::Embedded;
        s.file = QString::fromStdString(file.string());
        EXPECT_TRUE(conn.open(s)) << conn.lastError().toStdString();
        for (const char* sql : kAccountTables) EXPECT_TRUE(conn.exec(sql)) << conn.lastError().toStdString();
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
