// Board test site.
#include "board_site.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "base/paths.h"
#include "boards/board_records.h"
#include "db/engine.h"
#include "db/schema.h"
#include "testing/dbkit.h"

namespace boardtest {

// Gives each test its own database, points the process-wide connection settings at it, and
// supplies helpers to seed rows, read them back and run the service against fixture boards. The
// constructor stops at its first failure and leaves the reason in error_, so a test has to check
// ok() before using the rest. Seeding and reading go through the site's own connection, check_.
// start() builds the service from config, after which a test polls with waitFor() or
// allConnected().
bool waitFor(const std::function<bool()>& pred, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check after the deadline catches a condition that came true during the final sleep,
    // and gives ms = 0 a single try.
    return pred();
}

Site::Site(Engine e) {
    app::setProgramFolder(QString::fromStdString(pf_.str()));
    db::ConnectionSpec spec;
    if (e == Engine::Embedded) {
        spec = testkit::freshEmbeddedSpec(QString::fromStdString(pf_.str()));
        // Evaluated left to right up to the first failure, so the second upgrade runs only on a
        // database that the first one has finished.
        if (spec.file.isEmpty() || !check_.open(spec) || !db::UpgradeSchema(check_).ok || !db::UpgradeSchema2(check_).ok) {
            error_ = "SQLite schema: " + check_.lastError().toStdString();
            return;
        }
    } else {
        if (!testkit::mariadb()) {
            error_ = "MariaDB fixture is not running";
            return;
        }
        maria_ = testkit::createMariaDatabase();
        spec = testkit::mariaSpec(maria_);
        if (maria_.isEmpty() || !check_.open(spec) || !db::CreateTablesMySql(check_).ok ||
            !db::UpgradeSchemaMySql(check_).ok || !db::UpgradeSchema2(check_).ok) {
            error_ = "MariaDB schema: " + check_.lastError().toStdString();
            return;
        }
    }
    // Reached only with a complete schema, because the failure branches above return first.
    db::setSharedSpec(spec);
    db::setCurrentEngine(spec.engine);
    // The ring outlives a site, so entries left by an earlier test in the same process are drained
    // here.
    while (app::boardRecordRing().pop()) {
    }
    boardPort_ = testkit::heldPort();
    config.localIp = "127.0.0.1";
    config.bindIp = "127.0.0.1";
    config.udpPort = 0;
    config.tcpPort = 0;
    config.boardPort = boardPort_;
    config.sweepPause = std::chrono::milliseconds(1);
    config.watchPass = std::chrono::milliseconds(1);
    config.offlineAfter = std::chrono::milliseconds(1500);
    config.statisticsPause = std::chrono::milliseconds(200);
}

// The order matters: the service goes first, while its boards and database still exist, and check_
// is closed before the MariaDB database it used is dropped.
Site::~Site() {
    service.reset();
    for (auto& b : boards_) b->stop();
    boards_.clear();
    check_.close();
    if (!maria_.isEmpty()) testkit::dropMariaDatabase(maria_);
}

bool Site::exec(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds) {
    db::Query q(check_);
    q.setSql(sql);
    for (const auto& [k, v] : binds) q.bind(k, v);
    return q.execSql();
}

QString Site::text(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds) {
    db::Query q(check_);
    q.setSql(sql);
    for (const auto& [k, v] : binds) q.bind(k, v);
    if (!q.open() || q.eof()) return "<none>";
    return q.value(0).toString();
}

void Site::addBoard(const QString& name, const QString& ip, const QString& deviceId, const QString& linked,
                    const QString& model, int state, const QString& noticeFlag, const QString& notice) {
    exec("INSERT INTO FC_TvBulletinBoardModelInfo (TV_ModelName, TV_DevIP, TV_ModelSelect, TV_LinkedDev, "
         "TV_NoticeFlag, TV_SendFlag, TV_Notice, TV_DeviceID, TV_State) VALUES (:n, :ip, :m, :l, :f, 0, :t, :d, :s)",
         {{"n", name}, {"ip", ip}, {"m", model}, {"l", linked}, {"f", noticeFlag}, {"t", notice}, {"d", deviceId},
          {"s", state}});
}

void Site::addWorker(const QString& name, const QString& team, const QString& workType, const QString& in,
                     const QString& out) {
    // A null QString for in or out is stored as SQL NULL, while "" stays an empty string.
    exec("INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName, WI_WorkType, WI_InState, WI_OutState) "
         "VALUES (:n, '一建', :t, :w, :i, :o)",
         {{"n", name}, {"t", team}, {"w", workType}, {"i", in.isNull() ? QVariant() : QVariant(in)},
          {"o", out.isNull() ? QVariant() : QVariant(out)}});
}

QString Site::boardState(const QString& ip) {
    return text("SELECT TV_State FROM FC_TvBulletinBoardModelInfo WHERE TV_DevIP = :ip", {{"ip", ip}});
}

bool Site::start() {
    if (!service) service = std::make_unique<boards::TvBoardService>(config);
    return service->TvBoardServiceStart();
}

boardfixture::Board& Site::board(const std::string& address, const std::string& mac) {
    // Stored before it is started, so the destructor also stops a board whose start failed. The
    // vector holds pointers, so the returned reference survives later additions.
    boards_.push_back(std::make_unique<boardfixture::Board>(address, mac));
    if (!boards_.back()->start(boardPort_))
        throw std::runtime_error("the fixture board on " + address + " could not bind port " +
                                 std::to_string(boardPort_));
    return *boards_.back();
}

bool Site::allConnected(int ms) {
    return waitFor(
        [this] {
            // Either kind of state push is enough. With no boards the loop is empty and the wait
            // succeeds at once.
            for (const auto& b : boards_)
                if (!b->connected() || b->count("push_access_state") + b->count("push_group_state") == 0) return false;
            return true;
        },
        ms);
}

}  // namespace boardtest
