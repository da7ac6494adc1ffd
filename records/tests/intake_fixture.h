// A small site for the pass-record tests: a program folder, a database
// (SQLite file or a fresh MariaDB database), fixture terminals on their own
// loopback addresses with an FTP server each for the snapshots, connected
// through the device library, and the device manager's intake worker that
// hands the record rings' batches to the installed record handler.
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "foundation/data/TDM.h"
#include "ftp.h"
#include "terminal.h"
#include "testing/testkit.h"

class TDemoFun_Unit;
namespace devices {
class ThreadDevImageCB;
}

namespace rectest {

// A JPEG of w x h filled with one colour.
std::vector<std::uint8_t> jpegBytes(int w, int h, unsigned rgb);

struct PushedPass {
    PushedPass(std::string id, std::string t = "2026-12-31 08:00:00", int pType = 1, int rType = 1,
               std::string temp = "36.5")
        : personId(std::move(id)), time(std::move(t)), personType(pType), recordType(rType), temperature(std::move(temp)) {}
    std::string personId;
    std::string time;
    int personType;
    int recordType;
    std::string temperature;
    std::string imagePath;  // "" = no snapshot
    std::string cardName, cardIdNumber, cardPhotoPath;
};
// The "record/push" text a terminal sends for the pass.
std::string pushJson(const PushedPass& p);

class Site {
public:
    explicit Site(bool mariadb);
    ~Site();
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Terminal i at 127.0.0.(20 + i): a row of FC_device and an entry of the
    // device table (off line, attendance flag isCW); connected.
    bool addTerminals(int n, int isCW = 1);
    devfixture::Terminal& terminal(int i) { return *terms_[static_cast<std::size_t>(i)]; }
    devfixture::FtpServer& ftp(int i) { return *ftps_[static_cast<std::size_t>(i)]; }
    static std::string ip(int i) { return "127.0.0." + std::to_string(20 + i); }
    // ftp:// address of a picture served by terminal i.
    std::string pictureUrl(int i, const std::string& path);

    // Starts (stops) the intake worker.
    void startDrain();
    void stopDrain();

    // A connection of the test's own (UI thread).
    db::Connection& check() { return check_; }
    int count(const QString& sql);
    QString text(const QString& sql);
    // Waits until COUNT(*) of FC_InOut reaches n (or ms pass).
    bool waitRows(int n, int ms);
    bool exec(const QString& sql);

    testkit::TempProgramFolder pf;

private:
    bool ok_ = false;
    std::string error_;
    bool maria_ = false;
    QString mariaName_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TDemoFun_Unit> demo_;
    db::Connection check_{"records-test-check"};
    std::vector<std::unique_ptr<devfixture::Terminal>> terms_;
    std::vector<std::unique_ptr<devfixture::FtpServer>> ftps_;
    std::unique_ptr<devices::ThreadDevImageCB> intake_;
    std::atomic<bool> draining_{false};
    std::thread drain_;
};

}  // namespace rectest
