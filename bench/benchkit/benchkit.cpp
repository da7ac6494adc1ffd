// Benchmark MariaDB server (the fixture's, or one of our own) and empty databases.
#include "benchkit.h"

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "db/connection.h"
#include "db/schema.h"

namespace benchkit {

namespace {

// Reads pairs of words parted by white space, such as "port 3307", in any order and skipping
// unknown keys. A file that gives no port, or port 0, counts as no server.
std::optional<MariaServer> readInfo(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    MariaServer s;
    std::string key, value;
    while (in >> key >> value) {
        if (key == "host") s.host = QString::fromStdString(value);
        else if (key == "port") s.port = std::stoi(value);
        else if (key == "user") s.user = QString::fromStdString(value);
        else if (key == "password") s.password = QString::fromStdString(value);
    }
    if (s.port == 0) return std::nullopt;
    return s;
}

std::unique_ptr<QTemporaryDir> g_ownDir;  // set while our own server runs
std::optional<MariaServer> g_server;
// Set before the search, so a failed search is remembered as well and the start script is not run
// again for every caller.
bool g_looked = false;

// The server is tied to this process: it stops even when a run is killed.
QString fixtureCommand(const char* verb) {
    // Needs g_ownDir to be set. The script's output is thrown away to keep it out of the benchmark
    // report.
    return QString("bash '%1' %2 '%3' %4 >/dev/null 2>&1")
        .arg(VQ_MARIADB_FIXTURE_SCRIPT, verb, g_ownDir->path() + "/mariadb")
        .arg(getpid());
}

}  // namespace

const std::optional<MariaServer>& mariaServer() {
    if (g_looked) return g_server;
    g_looked = true;
    // A named server is final: if its info file can't be read the result is nullopt, with no
    // server started instead. g_ownDir stays null, so stopMariaServer leaves a named server
    // running.
    if (const char* info = std::getenv("VQ_MARIADB_INFO")) {
        g_server = readInfo(info);
        return g_server;
    }
    g_ownDir = std::make_unique<QTemporaryDir>();
    if (std::system(fixtureCommand("start").toLocal8Bit().constData()) == 0)
        g_server = readInfo((g_ownDir->path() + "/mariadb/info").toStdString());
    return g_server;
}

// The folder exists even when the start failed, so the stop script runs then too. It must run
// before the reset, which deletes the folder whose path the command needs.
void stopMariaServer() {
    if (!g_ownDir) return;
    [[maybe_unused]] const int rc = std::system(fixtureCommand("stop").toLocal8Bit().constData());
    g_ownDir.reset();
}


bool openEmptyMariaDatabase(db::Connection& c, const QString& name) {
    const std::optional<MariaServer>& server = mariaServer();
    if (!server) return false;
    db::ConnectionSpec spec;
    spec.engine = db::Engine::MySql;
    spec.host = server->host;
    spec.port = server->port;
    spec.user = server->user;
    spec.password = server->password;
    {
        // The administrator's connection names no database, since the wanted one is about to be
        // dropped. Its own connection name keeps it apart from c, and it goes out of scope before
        // c is opened.
        db::Connection admin(c.name() + "-admin");
        if (!admin.open(spec)) return false;
        admin.exec("DROP DATABASE IF EXISTS " + name);
        if (!admin.exec("CREATE DATABASE " + name + " CHARACTER SET utf8mb4")) return false;
    }
    spec.database = name;
    // Base tables come first, then the two upgrade chains in order; the first failure stops the
    // rest.
    return c.open(spec) && db::CreateTablesMySql(c).ok && db::UpgradeSchema(c).ok && db::UpgradeSchema2(c).ok;
}

std::unique_ptr<db::Connection> emptyMariaDatabase(const QString& name, const QString& connName) {
    auto c = std::make_unique<db::Connection>(connName);
    if (!openEmptyMariaDatabase(*c, name)) return nullptr;
    return c;
}

std::unique_ptr<db::Connection> emptyEmbeddedDatabase(const QString& programFolder, const QString& connName) {
    if (!db::ensureEmbeddedTemplate(programFolder)) return nullptr;
    const QString file = db::embeddedDataFile(programFolder);
    // QFile::copy does not overwrite, so the old data file has to go first. Its -wal and -shm
    // files go with it, because SQLite could otherwise apply an old log to the new copy.
    for (const QString& f : {file, file + "-wal", file + "-shm"}) QFile::remove(f);
    if (!QFile::copy(db::embeddedTemplateFile(programFolder), file)) return nullptr;
    auto c = std::make_unique<db::Connection>(connName);
    db::ConnectionSpec s;
    s.file = file;
    if (!c->open(s)) return nullptr;
    return c;
}

}  // namespace benchkit
