// Finding terminals on the LAN and taking them into the register, the serial
// and version poll of one terminal, and the IPv4 helpers the network
// settings use. Search answers are data: every value reaches SQL bound.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include <Devlinka.h>

class TDemoFun_Unit;

namespace db {
class Connection;
}

namespace devices {

// Dotted IPv4 text to the address in host order (inet_pton: exactly four
// decimal parts, no classful short forms).
std::optional<std::uint32_t> parseIpv4(const QString& text);
// Every part as two upper-case hex digits ("192.168.4.1" -> "C0A80401");
// "" when the text is no address.
QString IpToHex(const QString& ip);
// A mask is a run of ones followed by zeros.
bool isNetmask(const QString& mask);
// True when both addresses lie in the network of the mask; false when any
// of the three is not valid.
bool SameNetwork(const QString& a, const QString& b, const QString& mask);

// One entry of the found list.
struct TDevinfo {
    QString ip, mask, gateway, empty, type, sn, version, further;
};

// Byte 377 of a search record: 1 = take the terminal whatever its model.
std::uint8_t acceptFlag(const DvkSearchRecord& r);
// Accepted when the type text starts with a listed model code or the
// accept flag is 1.
bool acceptFound(const DvkSearchRecord& r, const QStringList& models);
TDevinfo foundInfo(const DvkSearchRecord& r);
// Not empty, not "0000", not "0.0.0.0", and a real address.
bool recordableIp(const QString& ip);

enum class InsertResult { Inserted, Refreshed, Unchanged, Failed };
// Records a found terminal: a new IP is inserted as "未启用"; a registered
// row gets its hardware columns refreshed; a found row stays as it is.
InsertResult InsertDev(db::Connection& c, const QString& ip, const QString& type, const QString& sn,
                       const QString& mac, const QString& mask, const QString& gateway, const QString& dns1,
                       const QString& version);

// The LAN search worker. Dvk_FindDevice runs on the worker's thread; each
// accepted answer with an address is recorded through the worker's own
// database connection. The callbacks run on the worker's thread: onAnswer
// for every answer (accepted or not), onFound for each accepted one,
// onDone once at the end with the library's result.
class MyThread31 {
public:
    struct Callbacks {
        std::function<void()> onAnswer;
        std::function<void(const TDevinfo&, InsertResult)> onFound;
        std::function<void(int)> onDone;
    };
    MyThread31(QStringList models, Callbacks cb);
    ~MyThread31();  // joins
    void start();
    void join();
    bool running() const { return running_.load(); }

    // The per-record work of the search callback (public for the tests).
    void take(const DvkSearchRecord& r, db::Connection* c);

private:
    QStringList models_;
    Callbacks cb_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

// The serial and version poll of one terminal (the work of MyThread33).
struct SerialPoll {
    bool ok = false;
    QString sn, version;
};
// "serial|version" as the terminal gives it: the serial is emptied when
// shorter than 8 characters, blank or only digits.
SerialPoll splitSysVersion(const QString& text);
// Asks the terminal of `ip` and, on an answer, writes Dev_SN, Dev_Version and
// Dev_State "在线" of its row. ok false when the terminal gave nothing.
SerialPoll PollSerialVersion(TDemoFun_Unit& dev, db::Connection& c, const QString& ip);

// Runs the poll on its own thread under a share of the download hold, after
// `settle` ms; done(line or "", result) runs on the worker's thread with the
// failure line for the result list ("" on success).
class MyThread33 {
public:
    MyThread33(TDemoFun_Unit& dev, QString ip, int settleMs, std::function<void(const QString&, SerialPoll)> done);
    ~MyThread33();  // joins
    void start();
    void join();

private:
    TDemoFun_Unit& dev_;
    QString ip_;
    int settleMs_;
    std::function<void(const QString&, SerialPoll)> done_;
    std::thread thread_;
};

}  // namespace devices
