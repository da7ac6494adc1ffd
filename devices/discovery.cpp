// LAN search, found terminals into FC_device, the serial poll, IPv4 helpers.
#include "devices/discovery.h"

#include <arpa/inet.h>

#include <QDateTime>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "db/connection.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "permissions/download_hold.h"

namespace devices {
namespace {

constexpr std::size_t kAcceptFlagOffset = 377;
static_assert(kAcceptFlagOffset >= offsetof(DvkSearchRecord, reserved352) &&
              kAcceptFlagOffset < offsetof(DvkSearchRecord, reserved352) + sizeof(DvkSearchRecord::reserved352));

QString fixedText(const char* p, std::size_t width) {
    std::size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return QString::fromUtf8(p, static_cast<qsizetype>(n)).trimmed();
}

QString dotted(const std::uint8_t b[4]) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, b, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

void searchCallback(const DvkSearchRecord* rec, void* user) {
    if (!rec || !user) return;
    static_cast<MyThread31*>(user)->take(*rec, db::threadConnection("MyThread31"));
}

}  // namespace

std::optional<std::uint32_t> parseIpv4(const QString& text) {
    in_addr a{};
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty() || inet_pton(AF_INET, t.constData(), &a) != 1) return std::nullopt;
    return ntohl(a.s_addr);
}

QString IpToHex(const QString& ip) {
    const auto v = parseIpv4(ip);
    if (!v) return {};
    return QString("%1").arg(*v, 8, 16, QChar('0')).toUpper();
}

bool isNetmask(const QString& mask) {
    const auto m = parseIpv4(mask);
    if (!m) return false;
    const std::uint32_t inv = ~*m;
    return (inv & (inv + 1)) == 0;
}

bool SameNetwork(const QString& a, const QString& b, const QString& mask) {
    const auto x = parseIpv4(a), y = parseIpv4(b), m = parseIpv4(mask);
    if (!x || !y || !m || !isNetmask(mask)) return false;
    return (*x & *m) == (*y & *m);
}

std::uint8_t acceptFlag(const DvkSearchRecord& r) {
    return r.reserved352[kAcceptFlagOffset - offsetof(DvkSearchRecord, reserved352)];
}

bool acceptFound(const DvkSearchRecord& r, const QStringList& models) {
    if (acceptFlag(r) == 1) return true;
    const QString type = fixedText(r.model, sizeof r.model);
    for (const QString& m : models)
        if (!m.isEmpty() && type.startsWith(m, Qt::CaseInsensitive)) return true;
    return false;
}

TDevinfo foundInfo(const DvkSearchRecord& r) {
    TDevinfo d;
    d.ip = dotted(r.ip);
    d.mask = dotted(r.mask);
    d.gateway = dotted(r.gateway);
    d.type = fixedText(r.model, sizeof r.model);
    d.sn = fixedText(r.serial, sizeof r.serial);
    d.version = fixedText(r.version, sizeof r.version);
    d.further = fixedText(r.name, sizeof r.name);
    return d;
}

bool recordableIp(const QString& ip) {
    if (ip.isEmpty() || ip == "0000" || ip == "0.0.0.0") return false;
    const auto v = parseIpv4(ip);
    return v && *v != 0;
}

InsertResult InsertDev(db::Connection& c, const QString& ip, const QString& type, const QString& sn,
                       const QString& mac, const QString& mask, const QString& gateway, const QString& dns1,
                       const QString& version) {
    db::Query q(c);
    q.setSql("SELECT Dev_State FROM FC_device WHERE Dev_IP = :ip");
    q.bind("ip", ip);
    if (!q.open()) return InsertResult::Failed;
    auto bindAll = [&](db::Query& w) {
        w.bind("ip", ip);
        w.bind("type", type);
        w.bind("sn", sn);
        w.bind("mac", mac);
        w.bind("mask", mask);
        w.bind("gw", gateway);
        w.bind("dns1", dns1);
        w.bind("ver", version);
    };
    db::Query w(c);
    if (q.eof()) {
        w.setSql("INSERT INTO FC_device (Dev_IP, Dev_Type, Dev_State, Dev_SN, Dev_Mac, Dev_mask, Dev_Gateway, "
                 "Dev_dns1, Dev_Version, Dev_Check) VALUES (:ip, :type, :state, :sn, :mac, :mask, :gw, :dns1, :ver, 0)");
        bindAll(w);
        w.bind("state", kNotEnabledWord);
        return w.execSql() ? InsertResult::Inserted : InsertResult::Failed;
    }
    if (q.fieldText("Dev_State") == kNotEnabledWord) return InsertResult::Unchanged;
    w.setSql("UPDATE FC_device SET Dev_SN = :sn, Dev_Type = :type, Dev_Mac = :mac, Dev_mask = :mask, "
             "Dev_Gateway = :gw, Dev_dns1 = :dns1, Dev_Version = :ver WHERE Dev_IP = :ip");
    bindAll(w);
    return w.execSql() ? InsertResult::Refreshed : InsertResult::Failed;
}

MyThread31::MyThread31(QStringList models, Callbacks cb) : models_(std::move(models)), cb_(std::move(cb)) {}

MyThread31::~MyThread31() { join(); }

void MyThread31::start() {
    join();
    running_ = true;
    thread_ = std::thread([this] {
        const int r = Dvk_FindDevice(&searchCallback, this);
        db::releaseThreadConnection();
        running_ = false;
        if (cb_.onDone) cb_.onDone(r);
    });
}

void MyThread31::join() {
    if (thread_.joinable()) thread_.join();
}

void MyThread31::take(const DvkSearchRecord& r, db::Connection* c) {
    if (acceptFound(r, models_)) {
        const TDevinfo d = foundInfo(r);
        InsertResult res = InsertResult::Unchanged;
        if (recordableIp(d.ip)) {
            res = c ? InsertDev(*c, d.ip, d.type, d.sn, QString(), d.mask, d.gateway, QString(), d.version)
                    : InsertResult::Failed;
        }
        if (cb_.onFound) cb_.onFound(d, res);
    }
    if (cb_.onAnswer) cb_.onAnswer();
}

SerialPoll splitSysVersion(const QString& text) {
    SerialPoll p;
    if (text.isEmpty()) return p;
    const QStringList parts = text.split('|');
    p.ok = true;
    p.sn = parts.value(0);
    p.version = parts.value(1);
    bool digitsOnly = !p.sn.isEmpty();
    for (QChar ch : p.sn)
        if (!ch.isDigit()) digitsOnly = false;
    if (p.sn.size() < 8 || p.sn.trimmed().isEmpty() || digitsOnly) p.sn.clear();
    return p;
}

SerialPoll PollSerialVersion(TDemoFun_Unit& dev, db::Connection& c, const QString& ip) {
    const int handle = app::FindDeviceHandle(ip);
    SerialPoll p = splitSysVersion(dev.QuerySysVersion(handle));
    if (!p.ok) return p;
    db::Query q(c);
    q.setSql("UPDATE FC_device SET Dev_SN = :sn, Dev_Version = :ver, Dev_State = :state WHERE Dev_IP = :ip");
    q.bind("sn", p.sn);
    q.bind("ver", p.version);
    q.bind("state", kOnlineWord);
    q.bind("ip", ip);
    if (!q.execSql()) {
        p.ok = false;
        if (DM) DM->DM_Data_Log("获取序列号异常：" + q.lastError(), "errorlog.txt");
    }
    return p;
}

MyThread33::MyThread33(TDemoFun_Unit& dev, QString ip, int settleMs,
                       std::function<void(const QString&, SerialPoll)> done)
    : dev_(dev), ip_(std::move(ip)), settleMs_(settleMs), done_(std::move(done)) {}

MyThread33::~MyThread33() { join(); }

void MyThread33::start() {
    join();
    thread_ = std::thread([this] {
        perm::DownloadHold::Token hold = perm::PersonDownloadHold().take();
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs_));
        SerialPoll p;
        if (db::Connection* c = db::threadConnection("MyThread33")) {
            p = PollSerialVersion(dev_, *c, ip_);
        } else if (DM) {
            DM->DM_Data_Log("获取序列号异常：no database connection", "errorlog.txt");
        }
        db::releaseThreadConnection();
        hold.release();
        const QString line =
            p.ok ? QString()
                 : QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") +
                       texts::InLanguage("获取设备序列号失败，请确定设备网络是否正常或是设备IP是否正确。",
                                         "Failed to get the device serial number: check the network and the device IP.");
        if (done_) done_(line, p);
    });
}

void MyThread33::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace devices
