// The device table: the program's one in-memory list of registered
// terminals, shared by the pages, the device library callbacks and the
// workers. Entries are appended and never removed; an entry whose terminal
// left FC_device keeps its place with an empty DevIP. Every access goes
// through the table's mutex.
#pragma once

#include <QString>
#include <functional>
#include <mutex>
#include <vector>

namespace app {

struct TDevInfo_FirstMain {
    int AutoId = 0;        // Dev_AutoId
    QString DevIP;         // the key; empty = entry no longer in use
    QString DevSN, DevName, DevArea, DevType, DevInOut;
    QString DevState;      // stored word: "在线", "离线" or "未启用" (any language)
    QString DevPort;       // "8090" when the column is empty
    QString DevPassword;   // the default device password when empty
    QString DevVersion;    // filled with Dev_IP by the loader
    int IsCW = 0;          // 1 = records feed attendance
    QString PersonCount, FaceCount;
    qint64 DevTime = 0;
    int SilentTicks = 0;   // heartbeat ticks since the last sign of life
    int LoginHandle = -1;  // device library handle; -1 none; -11 connection failed
    int HandleValue = 0;   // second value stored beside the handle
    bool DownBusy = false;
    int OffLineReg = -1;   // result of the push-client registration
    QString LastPersonId;  // person id of the last record queued (up to 36 characters)
    QString LastSnapTime;  // its snapshot time (up to 20 characters)
};

class TerminalTable {
public:
    std::vector<TDevInfo_FirstMain> snapshot() const;
    // Runs f on every entry under the lock.
    void forEach(const std::function<void(TDevInfo_FirstMain&)>& f);
    // Runs f on the first entry with that IP; false when none.
    bool withEntry(const QString& ip, const std::function<void(TDevInfo_FirstMain&)>& f);
    // Runs f on the first entry with that handle; false when none.
    bool withHandle(int handle, const std::function<void(TDevInfo_FirstMain&)>& f);
    // Runs f on the entry in use with that Dev_AutoId (the key an edit
    // or a network change does not alter); false when none.
    bool withAutoId(int autoId, const std::function<void(TDevInfo_FirstMain&)>& f);
    // Runs f on the whole list under the lock (a reload is one step for
    // every reader).
    void update(const std::function<void(std::vector<TDevInfo_FirstMain>&)>& f);
    // Entry with that IP, appended when none has it.
    void upsert(const QString& ip, const std::function<void(TDevInfo_FirstMain&)>& f);
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<TDevInfo_FirstMain> entries_;  // guarded by mutex_
};

TerminalTable& terminalTable();

// Handle of the terminal with that IP, or -1.
int FindDeviceHandle(const QString& ip);
// Stores handle and value for that IP; the handle, or -1 when no entry has it.
int SetDeviceHandleByIp(const QString& ip, int handle, int value);
// Gives the entry of oldIp the address newIp; one entry holds an address,
// so any other entry with newIp is no longer in use (DevIP and DevState
// cleared, handle -1; a handle it held goes into *dropped for the caller to
// close). 1, or -1 when no entry has oldIp.
int ReplaceDeviceIp(const QString& newIp, const QString& oldIp, std::vector<int>* dropped = nullptr);

}  // namespace app
