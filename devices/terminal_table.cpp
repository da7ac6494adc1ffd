// Device table.
#include "devices/terminal_table.h"

namespace app {

// Keeps the terminals in a vector behind one mutex and finds them by linear search on address,
// handle or Dev_AutoId. The functions callers pass in run while the mutex is held; std::mutex is
// not recursive, so they must not call back into the table. They must not keep the reference they
// get either, because an append can move the entries. For work outside the lock, snapshot()
// returns a copy.
std::vector<TDevInfo_FirstMain> TerminalTable::snapshot() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void TerminalTable::forEach(const std::function<void(TDevInfo_FirstMain&)>& f) {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_) f(e);
}

bool TerminalTable::withEntry(const QString& ip, const std::function<void(TDevInfo_FirstMain&)>& f) {
    // Entries no longer in use have an empty DevIP, so an empty address would match one of them.
    if (ip.isEmpty()) return false;
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.DevIP == ip) {
            f(e);
            return true;
        }
    return false;
}

bool TerminalTable::withHandle(int handle, const std::function<void(TDevInfo_FirstMain&)>& f) {
    // -1 stands for no handle and -11 for a failed connection; several entries can share these, so
    // a negative value identifies none.
    if (handle < 0) return false;
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.LoginHandle == handle && !e.DevIP.isEmpty()) {
            f(e);
            return true;
        }
    return false;
}

bool TerminalTable::withAutoId(int autoId, const std::function<void(TDevInfo_FirstMain&)>& f) {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.AutoId == autoId && !e.DevIP.isEmpty()) {
            f(e);
            return true;
        }
    return false;
}

void TerminalTable::update(const std::function<void(std::vector<TDevInfo_FirstMain>&)>& f) {
    std::lock_guard lock(mutex_);
    f(entries_);
}

void TerminalTable::upsert(const QString& ip, const std::function<void(TDevInfo_FirstMain&)>& f) {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.DevIP == ip) {
            f(e);
            return;
        }
    // The new entry starts from the struct's defaults, such as LoginHandle -1, before f sees it.
    entries_.emplace_back();
    entries_.back().DevIP = ip;
    f(entries_.back());
}

std::size_t TerminalTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void TerminalTable::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

TerminalTable& terminalTable() {
    static TerminalTable table;
    return table;
}

int FindDeviceHandle(const QString& ip) {
    int handle = -1;
    terminalTable().withEntry(ip, [&](TDevInfo_FirstMain& e) { handle = e.LoginHandle; });
    return handle;
}

int SetDeviceHandleByIp(const QString& ip, int handle, int value) {
    const bool found = terminalTable().withEntry(ip, [&](TDevInfo_FirstMain& e) {
        e.LoginHandle = handle;
        e.HandleValue = value;
    });
    return found ? handle : -1;
}

int ReplaceDeviceIp(const QString& newIp, const QString& oldIp, std::vector<int>* dropped) {
    if (oldIp.isEmpty() || newIp.isEmpty()) return -1;
    int found = -1;
    terminalTable().update([&](std::vector<TDevInfo_FirstMain>& entries) {
        // The pointer stays valid because this function neither adds nor removes elements.
        TDevInfo_FirstMain* moved = nullptr;
        for (TDevInfo_FirstMain& e : entries)
            if (e.DevIP == oldIp) {
                moved = &e;
                break;
            }
        // Leaves before anything is cleared, so the present holder of newIp keeps its address and
        // handle.
        if (!moved) return;
        for (TDevInfo_FirstMain& e : entries) {
            // Skipping moved matters when newIp equals oldIp: the entry would otherwise clear its
            // own address and handle.
            if (&e == moved || e.DevIP != newIp) continue;
            if (e.LoginHandle >= 0 && dropped) dropped->push_back(e.LoginHandle);
            e.DevIP.clear();
            e.DevState.clear();
            e.LoginHandle = -1;
        }
        moved->DevIP = newIp;
        found = 1;
    });
    return found;
}

}  // namespace app
