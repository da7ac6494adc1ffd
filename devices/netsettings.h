// The network group of the parameter panel: the address edits' input
// filter, the checks before a change, the reading of the terminal's network
// and MAC records, and MyThread37, which sends a new address under the
// download hold, rewrites FC_device and the device table and reconnects.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class TDemoFun_Unit;

namespace db {
class Connection;
}

namespace devices {

// Handle of the terminal whose parameters the panel shows; -1 none.
extern std::atomic<int> CurDevHandle;

// What an address edit shows after `typed`, and whether its message is due.
struct AddressFilter {
    QString text;
    bool message = false;
};
AddressFilter filterAddressText(const QString& typed);

struct NetAddresses {
    QString ip, mask, gateway, dns1, dns2;
};

enum class NetCheck { Ok, BadIp, BadMask, BadGateway, BadDns1, BadDns2, Conflict, DbError };
// The set step's checks in order: the five addresses (a mask must be a run
// of ones), then, for a changed IP, a row of FC_device already holding it.
// A database error stops the change.
NetCheck checkNetworkChange(db::Connection& c, const QString& currentIp, const NetAddresses& a);
// The message of a refusal (language texts); "" for Ok.
QString netCheckMessage(NetCheck r, const QString& newIp);

// The terminal's network record as dotted texts; false when the query fails.
bool queryNetwork(int handle, NetAddresses* out);
// "AA-BB-CC-DD-EE-FF", "" on failure.
QString queryMac(int handle);

// Drops `oldHandle` (when not -1) and connects `ip` again; the handle is
// stored in the device table entry of `ip`. Returns the new handle, -1 or
// -11; lines for the result list go to `line`.
int reconnectTerminal(TDemoFun_Unit& dev, int oldHandle, const QString& ip,
                      const std::function<void(const QString&)>& line);

// The network change worker. The callbacks run on the worker's thread.
class MyThread37 {
public:
    struct Callbacks {
        std::function<void(const QString&)> line;       // result line
        std::function<int(const QString&)> reconnect;   // ReConnPhone of the new IP; the handle
        std::function<void(bool ok)> done;              // at the end, always
    };
    MyThread37(TDemoFun_Unit& dev, QString currentIp, NetAddresses to, int ipModeIndex, Callbacks cb);
    ~MyThread37();  // joins
    void start();
    void join();
    // True while the worker waits for a running sender to leave.
    bool waitingForSenders() const { return waiting_.load(); }

private:
    void run();
    TDemoFun_Unit& dev_;
    QString currentIp_;
    NetAddresses to_;
    int ipMode_;
    Callbacks cb_;
    std::thread thread_;
    std::atomic<bool> waiting_{false};
};

}  // namespace devices
