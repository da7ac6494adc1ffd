// Network group: address filter and checks, the network record queries and
// the change worker.
#include "devices/netsettings.h"

#include <arpa/inet.h>

#include <QStringList>
#include <chrono>

#include <Devlinka.h>

#include "db/connection.h"
#include "db/transaction.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/device_register.h"
#include "devices/discovery.h"
#include "devices/intake.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/texts/texts.h"
#include "permissions/download_hold.h"

namespace devices {

std::atomic<int> CurDevHandle{-1};

namespace {

QString dottedHostOrder(std::uint32_t v) {
    in_addr a{};
    a.s_addr = htonl(v);
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

QString stamp() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }

}  // namespace

AddressFilter filterAddressText(const QString& typed) {
    AddressFilter f;
    if (typed.isEmpty()) return f;
    QString kept;
    for (QChar ch : typed)
        if ((ch >= '0' && ch <= '9') || ch == '.') kept += ch;
    if (kept != typed) f.message = true;
    QStringList parts = kept.split('.');
    if (parts.size() > 4) {
        f.message = true;
        parts = parts.mid(0, 4);
    }
    QStringList valid;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty()) {
            valid << p;
            continue;
        }
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || v < 0 || v > 255) {
            f.message = true;
            f.text = valid.join('.');
            return f;
        }
        valid << p;
    }
    f.text = valid.join('.');
    return f;
}

NetCheck checkNetworkChange(db::Connection& c, const QString& currentIp, const NetAddresses& a) {
    if (!parseIpv4(a.ip) || *parseIpv4(a.ip) == 0) return NetCheck::BadIp;
    if (!isNetmask(a.mask)) return NetCheck::BadMask;
    if (!parseIpv4(a.gateway)) return NetCheck::BadGateway;
    if (!parseIpv4(a.dns1)) return NetCheck::BadDns1;
    if (!parseIpv4(a.dns2)) return NetCheck::BadDns2;
    if (a.ip.trimmed() == currentIp.trimmed()) return NetCheck::Ok;
    db::Query q(c);
    q.setSql("SELECT COUNT(*) AS Num FROM FC_device WHERE Dev_IP = :ip");
    q.bind("ip", a.ip.trimmed());
    if (!q.open() || q.eof()) return NetCheck::DbError;
    return q.fieldInt("Num") > 0 ? NetCheck::Conflict : NetCheck::Ok;
}

QString netCheckMessage(NetCheck r, const QString& newIp) {
    switch (r) {
    case NetCheck::Ok: return {};
    case NetCheck::BadIp: return texts::InLanguage("该IP不是标准的IPV4地址。", "The IP is not a standard IPV4 address.");
    case NetCheck::BadMask: return texts::InLanguage("非标准的子网掩码", "Non-standard subnet mask");
    case NetCheck::BadGateway: return texts::InLanguage("非标准的网关", "Non-standard gateway");
    case NetCheck::BadDns1: return texts::InLanguage("DNS1为非标准的DNS", "DNS1 is a non-standard DNS");
    case NetCheck::BadDns2: return texts::InLanguage("DNS2为非标准的DNS", "DNS2 is a non-standard DNS");
    case NetCheck::Conflict:
        return "【" + newIp + "】" +
               texts::InLanguage("与数据库中存在的设备IP冲突，请重新选择IP.",
                                 "conflicts with a device IP in the database, please choose another IP.");
    case NetCheck::DbError:
        return texts::InLanguage("数据库查询失败，网络参数未修改。", "Database query failed; the network settings were not changed.");
    }
    return {};
}

bool queryNetwork(int handle, NetAddresses* out) {
    if (handle == -1) return false;
    DvkNetRecord rec{};
    if (Dvk_QueryNETSetup(handle, &rec) != 0) return false;
    out->ip = dottedHostOrder(rec.ip);
    out->mask = dottedHostOrder(rec.mask);
    out->gateway = dottedHostOrder(rec.gateway);
    out->dns1 = dottedHostOrder(rec.dns1);
    out->dns2 = dottedHostOrder(rec.dns2);
    return true;
}

QString queryMac(int handle) {
    if (handle == -1) return {};
    DvkMacRecord rec{};
    if (Dvk_QueryMACSetup(handle, &rec) != 0) return {};
    QStringList parts;
    for (std::uint8_t b : rec.mac) parts << QString("%1").arg(b, 2, 16, QChar('0')).toUpper();
    return parts.join('-');
}

int reconnectTerminal(TDemoFun_Unit& dev, int oldHandle, const QString& ip,
                      const std::function<void(const QString&)>& line) {
    if (line) line(stamp() + ":,Offline,Handle:" + QString::number(oldHandle));
    if (oldHandle != -1) {
        // The entry lets go of the handle before the library frees its slot.
        app::terminalTable().withEntry(ip, [](app::TDevInfo_FirstMain& e) {
            e.LoginHandle = -1;
            e.HandleValue = -1;
            e.DevState = kOfflineWord;
        });
        const int r = dev.DisConnCamera(oldHandle);
        if (line) line(stamp() + ":,Offline,ReInt:" + QString::number(r));
    }
    return ConnectTableTerminal(dev, ip);
}

MyThread37::MyThread37(TDemoFun_Unit& dev, QString currentIp, NetAddresses to, int ipModeIndex, Callbacks cb)
    : dev_(dev), currentIp_(std::move(currentIp)), to_(std::move(to)), ipMode_(ipModeIndex), cb_(std::move(cb)) {}

MyThread37::~MyThread37() { join(); }

void MyThread37::start() {
    join();
    thread_ = std::thread([this] { run(); });
}

void MyThread37::join() {
    if (thread_.joinable()) thread_.join();
}

void MyThread37::run() {
    using namespace std::chrono_literals;
    auto line = [this](const QString& s) {
        if (cb_.line) cb_.line(s);
    };
    // The share is taken first, so no sender starts between the check and the change.
    perm::DownloadHold::Token hold = perm::PersonDownloadHold().take();
    bool ok = false;
    try {
        if (perm::PersonDownloadBusy()) {
            waiting_ = true;
            while (perm::PersonDownloadBusy()) std::this_thread::sleep_for(100ms);
            waiting_ = false;
        }
        const QString name = texts::InLanguage("网络参数设置", "Network parameter setting");
        const int handle = app::FindDeviceHandle(currentIp_);
        const int r = dev_.NETSetup(handle, to_.ip, to_.mask, to_.gateway, to_.dns1, to_.dns2);
        if (r != 0) {
            line(stamp() + ":" + texts::InLanguage("设置", "Set") + name + ":Fail,ret:" + QString::number(r));
        } else {
            line(stamp() + ":" + texts::InLanguage("设置", "Set") + name + ":OK," +
                 texts::InLanguage("500毫秒后将重新连接设备", "The device will be reconnected after 500 ms."));
            db::Connection* c = db::threadConnection("MyThread37");
            if (c) {
                db::Query q(*c);
                q.setSql("UPDATE FC_device SET Dev_IP = :ip, Dev_mask = :mask, Dev_Gateway = :gw, Dev_dns1 = :d1, "
                         "Dev_dns2 = :d2, Dev_IPMode = :mode WHERE Dev_IP = :old");
                q.bind("ip", to_.ip);
                q.bind("mask", to_.mask);
                q.bind("gw", to_.gateway);
                q.bind("d1", to_.dns1);
                q.bind("d2", to_.dns2);
                q.bind("mode", QString::number(ipMode_));
                q.bind("old", currentIp_);
                // The rows that name the terminal by address follow it in the same step.
                QString error;
                db::Transaction t(*c);
                const bool stored =
                    t.open() && q.execSql() && carryDeviceAddress(*c, currentIp_, to_.ip, &error) && t.commit();
                if (!stored) {
                    if (error.isEmpty()) error = !q.lastError().isEmpty() ? q.lastError() : t.error();
                    t.rollback();
                    line(stamp() + ":exception:" + error);
                }
            }
            std::this_thread::sleep_for(500ms);
            std::vector<int> dropped;
            if (to_.ip != currentIp_) app::ReplaceDeviceIp(to_.ip, currentIp_, &dropped);
            for (int h : dropped) dev_.DisConnCamera(h);
            const int h = cb_.reconnect ? cb_.reconnect(to_.ip) : reconnectTerminal(dev_, handle, to_.ip, line);
            ok = h >= 0;
            if (ok && c) MarkConnected(dev_, *c, to_.ip, h);
            std::this_thread::sleep_for(200ms);
        }
    } catch (const std::exception& e) {
        line(stamp() + ":exception:" + QString::fromUtf8(e.what()));
    }
    db::releaseThreadConnection();
    hold.release();
    if (cb_.done) cb_.done(ok);
}

}  // namespace devices
