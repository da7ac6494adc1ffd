// The database of the attendance benchmarks: a fresh SQLite data file made
// by attendance_replay, or a fresh database on the run's MariaDB server.
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "base/paths.h"
#include "benchkit.h"
#include "db/connection.h"
#include "db/schema.h"
#include "tools/attendance_replay/replay.h"

namespace benchwork {

// `inline` gives all sources that include this header one common object. Empty means no server,
// and withDatabase then skips the MariaDB case.
inline std::optional<benchkit::MariaServer> g_server;  // the run's MariaDB server

// Must be called before the benchmarks run: withDatabase only looks at the stored result and
// starts nothing itself.
inline void startServer() { g_server = benchkit::mariaServer(); }
inline void stopServer() { benchkit::stopMariaServer(); }

// Binds by position to the `?` markers, the first value to the first marker. False stands for a
// statement that can't be prepared as well as for one that fails.
inline bool exec(db::Connection& c, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(c.database());
    if (!q.prepare(sql)) return false;
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    return q.exec();
}

// Runs `body` on a fresh database of the engine; false when none can be had.
using Body = std::function<void(db::Connection&)>;
// Returns nothing: a failure is reported through `state`, and `body` isn't called then. The
// connection handed to `body` lives only as long as the call, so `body` must not keep it.
inline void withDatabase(benchmark::State& state, bool maria, const Body& body) {
    QTemporaryDir dir;
    app::setProgramFolder(dir.path() + "/");
    if (!maria) {
        const QString file = dir.path() + "/DravikData.db";
        QString error;
        if (!attendance_replay::initDataFile(file, &error)) return state.SkipWithError(error.toUtf8().constData());
        db::Connection c("bench-schedule-sqlite");
        db::ConnectionSpec s;
        s.file = file;
        if (!c.open(s)) return state.SkipWithError("data file not opened");
        db::setSharedSpec(s);
        body(c);
        return;
    }
    if (!g_server) return state.SkipWithError("no MariaDB server");
    db::ConnectionSpec s;
    s.engine = db::Engine::MySql;
    s.host = g_server->host;
    s.port = g_server->port;
    s.user = g_server->user;
    s.password = g_server->password;
    // The process id keeps runs on one server apart.
    const QString name = QString("vqbench_sched_%1").arg(QCoreApplication::applicationPid());
    {
        db::Connection admin("bench-schedule-admin");
        if (!admin.open(s) || !admin.exec("CREATE DATABASE " + name + " CHARACTER SET utf8mb4"))
            return state.SkipWithError("database not made");
    }
    {
        // The block closes the working connection before the database is dropped. A schema failure
        // doesn't return, so the drop is reached in that case too.
        s.database = name;
        db::Connection c("bench-schedule-maria");
        if (!c.open(s) || !db::CreateTablesMySql(c).ok || !db::UpgradeSchema(c).ok || !db::UpgradeSchema2(c).ok)
            state.SkipWithError("schema not made");
        else
            body(c);
    }
    s.database.clear();
    db::Connection admin("bench-schedule-admin2");
    if (admin.open(s)) admin.exec("DROP DATABASE IF EXISTS " + name);
}

}  // namespace benchwork
