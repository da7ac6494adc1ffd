// In-memory terminal table.
#include "app/core/terminal_table.h"

namespace app {

// Keeps the terminals in one process-wide list and copies or edits entries only while holding its
// mutex. The IP is the look-up key, and the free functions change a single entry through
// withEntry.
void TerminalTable::replaceAll(std::vector<TDevInfo_FirstMain> entries) {
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
}

std::vector<TDevInfo_FirstMain> TerminalTable::snapshot() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

// Only the first match is visited. f must not call back into the table: std::mutex is not
// recursive, so the thread would block itself.
bool TerminalTable::withEntry(const QString& ip, const std::function<void(TDevInfo_FirstMain&)>& f) {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.Dev_IP == ip) {
            f(e);
            return true;
        }
    return false;
}

std::size_t TerminalTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

TerminalTable& terminalTable() {
    // C++ constructs this once, even when several threads race for the first call.
    static TerminalTable table;
    return table;
}

int FindDeviceInfoIndex(const QString& ip) {
    int handle = -1;
    terminalTable().withEntry(ip, [&](TDevInfo_FirstMain& e) { handle = e.handle; });
    return handle;
}

int SetDeviceHandleByIp(const QString& ip, int handle, int value) {
    const bool found = terminalTable().withEntry(ip, [&](TDevInfo_FirstMain& e) {
        e.handle = handle;
        e.handleValue = value;
    });
    return found ? handle : -1;
}

int ReplaceDeviceIp(const QString& newIp, const QString& oldIp) {
    return terminalTable().withEntry(oldIp, [&](TDevInfo_FirstMain& e) { e.Dev_IP = newIp; }) ? 1 : -1;
}

}  // namespace app
