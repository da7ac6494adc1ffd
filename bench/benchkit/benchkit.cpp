// Benchmark MariaDB server: the fixture's, or one of our own.
#include "benchkit.h"

#include <QTemporaryDir>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace benchkit {

namespace {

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
bool g_looked = false;

// The server is tied to this process: it stops even when a run is killed.
QString fixtureCommand(const char* verb) {
    return QString("bash '%1' %2 '%3' %4 >/dev/null 2>&1")
        .arg(VQ_MARIADB_FIXTURE_SCRIPT, verb, g_ownDir->path() + "/mariadb")
        .arg(getpid());
}

}  // namespace

const std::optional<MariaServer>& mariaServer() {
    if (g_looked) return g_server;
    g_looked = true;
    if (const char* info = std::getenv("VQ_MARIADB_INFO")) {
        g_server = readInfo(info);
        return g_server;
    }
    g_ownDir = std::make_unique<QTemporaryDir>();
    if (std::system(fixtureCommand("start").toLocal8Bit().constData()) == 0)
        g_server = readInfo((g_ownDir->path() + "/mariadb/info").toStdString());
    return g_server;
}

void stopMariaServer() {
    if (!g_ownDir) return;
    [[maybe_unused]] const int rc = std::system(fixtureCommand("stop").toLocal8Bit().constData());
    g_ownDir.reset();
}

}  // namespace benchkit
