// The in-memory terminal table: one entry per enabled FC_device row, shared
// by the pages, the record callbacks and the intake threads. Every access
// goes through the table's mutex.
#pragma once

#include <QString>
#include <functional>
#include <mutex>
#include <vector>

namespace app {

struct TDevInfo_FirstMain {
    int Dev_AutoId = 0;
    QString Dev_IP;
    int handle = -1;     // device library handle; -1 while not connected
    int handleValue = 0; // second value stored beside the handle
    QString lastRecordId;    // identity of the last record accepted
    QString lastRecordTime;  // snapshot time of the last record accepted
};

class TerminalTable {
public:
    void replaceAll(std::vector<TDevInfo_FirstMain> entries);
    std::vector<TDevInfo_FirstMain> snapshot() const;
    // Runs f on the entry with that IP under the lock; false when none.
    bool withEntry(const QString& ip, const std::function<void(TDevInfo_FirstMain&)>& f);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<TDevInfo_FirstMain> entries_;  // guarded by mutex_
};

TerminalTable& terminalTable();

// Handle of the terminal with that IP, or -1.
int FindDeviceInfoIndex(const QString& ip);
// Stores handle and value for that IP; the handle, or -1 when no entry has it.
int SetDeviceHandleByIp(const QString& ip, int handle, int value);
// Replaces oldIp by newIp; 1, or -1 when no entry has oldIp.
int ReplaceDeviceIp(const QString& newIp, const QString& oldIp);

}  // namespace app
