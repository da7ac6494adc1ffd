// The pass-record test site: database, fixture terminals, drain thread.
#include "intake_fixture.h"

#include <Devlinka.h>

#include <QBuffer>
#include <QImage>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/schema.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/intake.h"
#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "testing/dbkit.h"

namespace rectest {

// The colour is given as 0xRRGGBB: 0xFF8000 is split into 255, 128 and 0. JPEG is lossy, so a
// decoded pixel may differ slightly from the colour asked for.
std::vector<std::uint8_t> jpegBytes(int w, int h, unsigned rgb) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 80);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The text is put together without any escaping, so the values must not contain quotes or
// backslashes. The person and record types go in as bare numbers, the temperature as a string.
std::string pushJson(const PushedPass& p) {
    std::string s = R"({"message":"record/push","data":{"personId":")" + p.personId + R"(","name":"N","personType":)" +
                    std::to_string(p.personType) + R"(,"icNum":"","idNum":"","time":")" + p.time +
                    R"(","score":90,"result":1,"recordType":)" + std::to_string(p.recordType) +
                    R"(,"PassType":1,"PassDirection":1,"SnapLeft":1,"SnapTop":2,"SnapRight":3,"SnapBottom":4,)"
                    R"("bodyTemperature":")" + p.temperature + R"(","isFirstPush":0,"SnapFlag":"f")";
    // The data object is still open here, so optional members can be added with a leading comma.
    // IdInfo closes its own brace; the final "}}" closes data and the whole message.
    if (!p.imagePath.empty()) s += R"(,"imagePath":")" + p.imagePath + "\"";
    if (!p.cardName.empty())
        s += R"(,"IdInfo":{"name":")" + p.cardName + R"(","nation":"汉","sex":"男","birthday":"19900101",)"
             R"("usefulLife":"2020-2030","issuingOrgan":"公安局","idNum":")" + p.cardIdNumber +
             R"(","address":"北京市","photoPath":")" + p.cardPhotoPath + "\"}";
    return s + "}}";
}

// A constructor cannot return a result, so a failure leaves ok_ false with the reason in error_,
// and the caller has to check ok() before using the site. The program folder is set first, ahead
// of the data module and the database work.
Site::Site(bool mariadb) : maria_(mariadb) {
    app::setProgramFolder(QString::fromStdString(pf.str()));
    dm_ = std::make_unique<TDM>();
    if (!mariadb) {
        dm_->My_procedure_ChuShiHuaDataBase();
        if (!DbConnected) {
            error_ = "no SQLite database";
            return;
        }
        db::setCurrentEngine(db::Engine::Embedded);
    } else {
        mariaName_ = testkit::createMariaDatabase();
        if (mariaName_.isEmpty()) {
            error_ = "no MariaDB database";
            return;
        }
        const db::ConnectionSpec spec = testkit::mariaSpec(mariaName_);
        // The chain stops at the first step that fails, and the upgrades run on the tables made
        // just before. The shared spec is set only after this, so it never points at a half-built
        // schema.
        if (!check_.open(spec) || !db::CreateTablesMySql(check_).ok || !db::UpgradeSchemaMySql(check_).ok ||
            !db::UpgradeSchema2(check_).ok) {
            error_ = "MariaDB schema: " + check_.lastError().toStdString();
            return;
        }
        db::setSharedSpec(spec);
        db::setCurrentEngine(db::Engine::MySql);
    }
    // The MariaDB branch has already opened check_ to build the schema; for SQLite it is opened
    // here from the shared spec.
    if (!check_.isOpen() && !check_.open(db::sharedSpec())) {
        error_ = "check connection: " + check_.lastError().toStdString();
        return;
    }
    // The terminal table and the rings are reached through free functions and outlive a site. What
    // an earlier test left in them would be taken for records of this one, so they are emptied.
    app::terminalTable().clear();
    while (app::realtimeRecordRing().pop()) {
    }
    while (app::pushedRecordRing().pop()) {
    }
    while (app::terminalStateRing().pop()) {
    }
    while (app::boardRecordRing().pop()) {
    }
    ok_ = true;
}

// The order matters: the threads end first, then the library object goes and the library is closed
// while the fixture terminals still run. The connections are closed and the data module is gone
// before the MariaDB database is dropped, so none of them is still using it.
Site::~Site() {
    stopDrain();
    demo_.reset();
    if (!terms_.empty()) Dvk_UNinit();
    for (auto& t : terms_) t->stop();
    for (auto& f : ftps_) f->stop();
    app::terminalTable().clear();
    check_.close();
    db::releaseThreadConnection();
    dm_.reset();
    if (maria_ && !mariaName_.isEmpty()) testkit::dropMariaDatabase(mariaName_);
}

// Each terminal is started, entered in the database, entered in the terminal table and then
// connected, in that order. False may leave some of them set up; the destructor clears those away.
// With n = 0 no terminal is started and the result is false.
bool Site::addTerminals(int n, int isCW) {
    testkit::usePrivatePicturePorts();
    // One control port for all, each terminal on its own address.
    int port = 0;
    // The port must be free on all n addresses. If one terminal fails to start, the whole set is
    // discarded and another port is tried, up to ten times.
    for (int attempt = 0; attempt < 10 && terms_.empty(); ++attempt) {
        port = testkit::heldPort();
        std::vector<std::unique_ptr<devfixture::Terminal>> ts;
        bool all = true;
        for (int i = 0; i < n && all; ++i) {
            auto t = std::make_unique<devfixture::Terminal>();
            all = t->start(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(testkit::heldPort()), ip(i));
            ts.push_back(std::move(t));
        }
        if (all) terms_ = std::move(ts);
    }
    if (terms_.empty()) return false;
    for (int i = 0; i < n; ++i) {
        auto f = std::make_unique<devfixture::FtpServer>();
        bool up = false;
        // The FTP servers need no common port, since pictureUrl puts each server's own port into
        // the address. Each one has ten tries of its own.
        for (int a = 0; a < 10 && !up; ++a) up = f->start(static_cast<std::uint16_t>(testkit::heldPort()), ip(i));
        if (!up) return false;
        ftps_.push_back(std::move(f));
    }
    // The one shared port is written to the ini file before the library is initialised and before
    // the first connect.
    ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(port));
    if (Dvk_Init() != 0) return false;
    std::uint8_t param[128] = {1};
    Dvk_SetSdkParam(param);
    demo_ = std::make_unique<TDemoFun_Unit>();
    for (int i = 0; i < n; ++i) {
        const QString a = QString::fromStdString(ip(i));
        db::Query q(check_);
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_Type, Dev_InOut, Dev_State, Dev_IsCW) "
                 "VALUES (:ip, :n, :a, 'F', :d, :s, :cw)");
        q.bind("ip", a);
        q.bind("n", QString("门%1").arg(i + 1));
        q.bind("a", QString::fromUtf8("一号楼"));
        q.bind("d", QString::fromUtf8(i % 2 ? "出口" : "入口"));
        q.bind("s", QString::fromUtf8("离线"));
        q.bind("cw", isCW);
        if (!q.execSql()) {
            error_ = q.lastError().toStdString();
            return false;
        }
        const int autoId = q.lastInsertId().toInt();
        // This entry repeats the values of the row inserted above and takes its id, so a change to
        // one has to be made in the other. Even i is an entrance, odd i an exit.
        app::terminalTable().upsert(a, [&](app::TDevInfo_FirstMain& e) {
            e.AutoId = autoId;
            e.DevName = QString("门%1").arg(i + 1);
            e.DevArea = QString::fromUtf8("一号楼");
            e.DevInOut = QString::fromUtf8(i % 2 ? "出口" : "入口");
            e.DevState = QString::fromUtf8("离线");
            e.IsCW = isCW;
        });
        int result = -5;
        int h = app::ConnectTerminal(*demo_, a, &result);
        // Only -11 is tried again, at most three times with 200 ms between, so 600 ms of waiting
        // at the worst. Other negative results fail at once.
        for (int retry = 0; retry < 3 && h == -11; ++retry) {  // a picture port still held by an old link
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            h = app::ConnectTerminal(*demo_, a, &result);
        }
        if (h < 0) {
            error_ = "connect " + ip(i) + " gave " + std::to_string(h);
            return false;
        }
        app::SetDeviceHandleByIp(a, h, 0);
    }
    return true;
}

std::string Site::pictureUrl(int i, const std::string& path) {
    return "ftp://" + ip(i) + ":" + std::to_string(ftp(i).port()) + path;
}

void Site::startDrain() {
    // The device manager's intake worker hands the rings' batches to the
    // installed handler; the state events are dropped here, so that a
    // terminal is marked on line by its passes only.
    intake_ = std::make_unique<devices::ThreadDevImageCB>();
    intake_->start();
    // The flag must be set before the thread starts, or the loop could find it false and end at
    // once.
    draining_ = true;
    drain_ = std::thread([this] {
        while (draining_)
            if (!app::terminalStateRing().popWait(std::chrono::milliseconds(20))) continue;
    });
}

// The flag is cleared before the join, which would otherwise never return. A call without a start,
// or a second call, does nothing, so a test may stop the drain itself and the destructor can still
// call this.
void Site::stopDrain() {
    if (intake_) intake_->stop();
    intake_.reset();
    draining_ = false;
    if (drain_.joinable()) drain_.join();
}

// The statement must name its result column n. -1 means that the query failed or gave no row,
// which keeps it apart from a true count of 0.
int Site::count(const QString& sql) {
    db::Query q(check_);
    q.setSql(sql);
    if (!q.open() || q.eof()) return -1;
    return q.fieldInt("n", -1);
}

QString Site::text(const QString& sql) {
    db::Query q(check_);
    q.setSql(sql);
    if (!q.open() || q.eof()) return "<none>";
    return q.fieldText("v");
}

// More than n rows also count as reached, so a test for an exact number needs count() afterwards.
// A failed query gives -1 and, for n of 0 or more, is simply tried again until the time is up.
bool Site::waitRows(int n, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (count("SELECT COUNT(*) AS n FROM FC_InOut") >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool Site::exec(const QString& sql) {
    db::Query q(check_);
    q.setSql(sql);
    return q.execSql();
}

}  // namespace rectest
