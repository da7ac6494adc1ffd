// A board test site: a program folder, a database (the embedded engine or
// the MariaDB fixture) with the full schema, its settings shared with the
// service's threads, fixture boards on loopback addresses and a service
// configured for quick tests.
#pragma once

#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "boards/board_service.h"
#include "db/connection.h"
#include "testing/testkit.h"

namespace boardtest {

enum class Engine { Embedded, MariaDb };
inline void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::Embedded ? "SQLite" : "MariaDB"); }

// Waits until pred() holds, `ms` at most.
bool waitFor(const std::function<bool()>& pred, int ms);

class Site {
public:
    explicit Site(Engine e);
    ~Site();
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    db::Connection& c() { return check_; }
    bool exec(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds = {});
    QString text(const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds = {});
    // A board row (with its identifier, so that the sweep updates it).
    void addBoard(const QString& name, const QString& ip, const QString& deviceId, const QString& linked,
                  const QString& model = "1", int state = 0, const QString& noticeFlag = "2",
                  const QString& notice = "通知");
    void addWorker(const QString& name, const QString& team, const QString& workType, const QString& in,
                   const QString& out);
    QString boardState(const QString& ip);

    boards::BoardServiceConfig config;  // set before start()
    std::unique_ptr<boards::TvBoardService> service;
    bool start();
    // A fixture board on `address`, started on the boards' port; throws
    // (failing the test at once) when it cannot bind it.
    boardfixture::Board& board(const std::string& address, const std::string& mac);
    // Waits until every board has its connection and the full set (title,
    // counts) that follows it.
    bool allConnected(int ms = 15000);
    const std::vector<std::unique_ptr<boardfixture::Board>>& boards() const { return boards_; }
    int boardPort() const { return boardPort_; }
    const testkit::TempProgramFolder& folder() const { return pf_; }

private:
    testkit::TempProgramFolder pf_;
    db::Connection check_{"board-check"};
    QString maria_;
    std::string error_;
    int boardPort_ = 0;
    std::vector<std::unique_ptr<boardfixture::Board>> boards_;
};

}  // namespace boardtest
