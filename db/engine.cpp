// Engine codes, SC_SQLConfig reading, the password scramble, driver mapping.
#include "db/engine.h"

#include "base/inifile.h"
#include "base/log.h"

namespace db {

Engine engineFromMode(const QString& sqlMode) {
    const QString m = sqlMode.trimmed();
    if (m.isEmpty() || m == "2") return Engine::Embedded;
    if (m == "3") return Engine::MySql;
    return Engine::SqlServer;
}

QString engineModeCode(Engine e) {
    switch (e) {
    case Engine::SqlServer: return "1";
    case Engine::Embedded: return "2";
    case Engine::MySql: return "3";
    }
    // Reached only for a value outside the enum, which then counts as the embedded engine.
    return "2";
}

QString ScrambleDbPassword(const QString& text) {
    // Key byte for position i; never 0, so no character maps to itself, and
    // below 0x80 so that no character leaves its UTF-16 block class.
    QString out = text;
    for (int i = 0; i < out.size(); ++i) {
        // The key depends on the position alone, which is why a second pass undoes the first. For
        // i = 0 it is 0x11 + 43 = 0x3C, for i = 1 the sum 80 gives 0x61; the remainder is at most
        // 0x5C, so the largest key is 0x6D.
        const unsigned key = 0x11u + static_cast<unsigned>((i * 37 + 0x2B) % 0x5D);
        out[i] = QChar(static_cast<char16_t>(out[i].unicode() ^ key));
    }
    return out;
}

QString storedSecretText(const QString& plain) {
    // An empty secret is stored without the prefix. readSqlConfig() relies on this to see that no
    // embedded password was set.
    if (plain.isEmpty()) return {};
    // Traced for "A": 0x41 XOR 0x3C is 0x7D, so the stored text is "$sx$7d".
    return QString::fromLatin1(kStoredSecretPrefix) + QString::fromLatin1(ScrambleDbPassword(plain).toUtf8().toHex());
}

QString storedSecret(const QString& stored) {
    // Values without the prefix are unscrambled directly, so both stored forms can be read.
    // Changing the scramble would make the passwords in existing settings files unreadable.
    if (!stored.startsWith(QLatin1String(kStoredSecretPrefix))) return ScrambleDbPassword(stored);
    const QByteArray hex = stored.mid(static_cast<int>(qstrlen(kStoredSecretPrefix))).toLatin1();
    return ScrambleDbPassword(QString::fromUtf8(QByteArray::fromHex(hex)));
}

SqlConfig readSqlConfig(const QString& iniPath) {
    const std::string p = iniPath.toStdString();
    auto get = [&](const char* key, const char* def = "") {
        return QString::fromStdString(ini::readString(p, "SC_SQLConfig", key, def));
    };
    SqlConfig c;
    c.servername = get("servername");
    c.username = get("username");
    c.serverpass = storedSecret(get("serverpass"));
    c.databasename = get("databasename");
    c.successFull = get("success_full");
    c.initSql = get("InitSQL");
    c.sqlMode = get("SQLMode");
    c.dbPort = get("DBPort", "3316");
    const QString emb = get("AccessDbPass");
    // Only an empty entry takes the default; anything else is unscrambled like the server
    // password.
    c.embeddedPassword = emb.isEmpty() ? QString(kDefaultEmbeddedPassword) : storedSecret(emb);
    return c;
}

void splitServerText(const QString& server, QString* host, int* port) {
    // The last comma counts: "db1,1433" gives host "db1" and port 1433. Without a comma, or with a
    // port that is no number, the port is 0 and odbcConnectionString() fills in 1433.
    const int comma = server.lastIndexOf(',');
    if (comma < 0) {
        *host = server;
        *port = 0;
        return;
    }
    *host = server.left(comma);
    bool ok = false;
    const int p = server.mid(comma + 1).trimmed().toInt(&ok);
    *port = ok ? p : 0;
}

QString driverName(Engine e) {
    switch (e) {
    case Engine::SqlServer: return "QODBC";
    case Engine::Embedded: return "QSQLITE";
    case Engine::MySql: return "QMYSQL";
    }
    return "QSQLITE";
}

QString odbcQuote(const QString& v) {
    QString q = v;
    // The closing brace ends a quoted value, so one inside must be doubled: "a}b" becomes
    // "{a}}b}".
    q.replace("}", "}}");
    return "{" + q + "}";
}

QString odbcConnectionString(const ConnectionSpec& s) {
    QString c = "DRIVER={FreeTDS};SERVER=" + odbcQuote(s.host);
    c += ";PORT=" + QString::number(s.port > 0 ? s.port : 1433);
    // Left out when empty, so the server puts the login into its default database.
    if (!s.database.isEmpty()) c += ";DATABASE=" + odbcQuote(s.database);
    c += ";UID=" + odbcQuote(s.user) + ";PWD=" + odbcQuote(s.password);
    c += ";TDS_Version=7.4;ClientCharset=UTF-8";
    c += ";LoginTimeout=" + QString::number(s.connectTimeoutSec > 0 ? s.connectTimeoutSec : 15);
    return c;
}

}  // namespace db

namespace db {

QString embeddedDataFile(const QString& programFolder) { return programFolder + "Data/DravikData.db"; }
QString embeddedTemplateFile(const QString& programFolder) {
    return programFolder + "Data/initData/DravikData.db";
}

ConnectionSpec specForTest(const QString& kind, const QString& password, const QString& user,
                           const QString& server, const QString& port, const QString& database,
                           const QString& programFolder) {
    ConnectionSpec s;
    s.user = user;
    s.password = password;
    if (kind == "SQL2000") {
        s.engine = Engine::SqlServer;
        splitServerText(server, &s.host, &s.port);
        s.database = database;
    } else if (kind == "MySql" || kind == "MySql1") {
        s.engine = Engine::MySql;
        s.host = server;
        // Text that is no number gives 0, and Connection::open() then sets no port.
        s.port = port.trimmed().toInt();
        s.database = kind == "MySql" ? QString("mysql") : database;
    } else {
        // Clears the user set above: the embedded engine needs only the file and the password.
        s = ConnectionSpec{};
        s.engine = Engine::Embedded;
        s.file = embeddedDataFile(programFolder);
        s.password = password;
    }
    return s;
}

bool specForDataModule(const SqlConfig& cfg, const QString& programFolder, ConnectionSpec* out) {
    ConnectionSpec s;
    s.engine = cfg.engine();
    s.connectTimeoutSec = kDataModuleTimeoutSec;
    if (s.engine == Engine::Embedded) {
        s.file = embeddedDataFile(programFolder);
        s.password = cfg.embeddedPassword;
        *out = s;
        return true;
    }
    // The embedded branch has returned before this test, so it does not depend on these two
    // settings. On false, *out is left untouched.
    if (cfg.successFull.trimmed() != "yes" || cfg.initSql != "1") return false;
    s.user = cfg.username;
    s.password = cfg.serverpass;
    s.database = cfg.databasename;
    if (s.engine == Engine::MySql) {
        s.host = cfg.servername;
        bool ok = false;
        s.port = cfg.dbPort.trimmed().toInt(&ok);
        // "abc" or "70000" is logged and replaced by 3316; a blank entry takes 3316 without a log
        // line.
        if (!ok || s.port < 1 || s.port > 65535) {
            if (!cfg.dbPort.trimmed().isEmpty()) app::WriteDbLog("端口设置无效:DBPort=" + cfg.dbPort + ", 3316");
            s.port = 3316;
        }
    } else {
        QString server = cfg.servername;
        // "db1" with port "1433" becomes "db1,1433", which splitServerText() takes apart again.
        if (!cfg.dbPort.isEmpty()) server += "," + cfg.dbPort;
        splitServerText(server, &s.host, &s.port);
    }
    *out = s;
    return true;
}

}  // namespace db

#include <atomic>

namespace db {
namespace {
// Stored as a number in an atomic, so any thread can read it without a lock. It is Embedded until
// setCurrentEngine() is called.
std::atomic<int> g_engine{static_cast<int>(Engine::Embedded)};
}
Engine currentEngine() { return static_cast<Engine>(g_engine.load(std::memory_order_acquire)); }
void setCurrentEngine(Engine e) { g_engine.store(static_cast<int>(e), std::memory_order_release); }
}  // namespace db
