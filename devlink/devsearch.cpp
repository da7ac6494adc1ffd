// Loading of the search library and the search exports' work.
#include "devsearch.h"

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>

#include "codes.h"
#include "logging.h"

namespace devlink {
namespace {

using GetDevListFn = int (*)(DvkSearchRecord*, int*);
using ShowDevListFn = int (*)(DvkFindDeviceCallback, void*);
using ModifyDevIpFn = int (*)(const char*, const char*, const char*);

constexpr int kMaxRecords = 100;

// The search library, unloaded when this goes out of scope.
struct SearchLib {
    void* h = nullptr;
    SearchLib() {
        const std::string path = ownFolder() + "libPelloquin.so";
        h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) logf("%s dlopen %s fail\n", "LoadSearchLib", path.c_str());
    }
    ~SearchLib() {
        if (h) dlclose(h);
    }
    template <class F>
    F bind(const char* name) const {
        return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
    }
};

// Callbacks of the last search, kept library-wide.
std::mutex gSearchLock;
DvkFindDeviceCallback gDeviceCb = nullptr;
DvkFindTextCallback gTextCb = nullptr;

// Runs GetDevList; records into a new buffer of kMaxRecords in out, their
// number into count.
int collect(std::unique_ptr<DvkSearchRecord[]>& out, int& count) {
    out.reset(new (std::nothrow) DvkSearchRecord[kMaxRecords]());
    if (!out) return kNoMemory;
    SearchLib lib;
    auto get = lib.bind<GetDevListFn>("GetDevList");
    if (!get) return kInvalidParam;
    count = kMaxRecords;
    get(out.get(), &count);
    if (count < 0) count = 0;
    if (count > kMaxRecords) count = kMaxRecords;
    return kOk;
}

}  // namespace

std::string ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname) return "./";
    std::string p = info.dli_fname;
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string("./") : p.substr(0, slash + 1);
}

int findDevice(DvkFindDeviceCallback cb, void* user) {
    std::lock_guard lock(gSearchLock);
    gDeviceCb = cb;
    std::unique_ptr<DvkSearchRecord[]> buf;
    int count = 0;
    const int code = collect(buf, count);
    if (code != kOk) return code;
    for (int i = 0; i < count; ++i) {
        if (gDeviceCb) gDeviceCb(&buf[i], user);
    }
    return kOk;
}

int findDeviceText(DvkFindTextCallback cb, void* user, bool mac) {
    std::lock_guard lock(gSearchLock);
    gTextCb = cb;
    std::unique_ptr<DvkSearchRecord[]> buf;
    int count = 0;
    const int code = collect(buf, count);
    if (code != kOk) return code;
    for (int i = 0; i < count; ++i) {
        char text[18];
        const DvkSearchRecord& r = buf[i];
        if (mac)
            std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", r.mac[0], r.mac[1], r.mac[2], r.mac[3],
                          r.mac[4], r.mac[5]);
        else
            std::snprintf(text, sizeof text, "%d.%d.%d.%d", r.ip[0], r.ip[1], r.ip[2], r.ip[3]);
        if (gTextCb) gTextCb(text, user);
    }
    return kOk;
}

int findDeviceEx(DvkFindDeviceCallback show, void* user) {
    std::lock_guard lock(gSearchLock);
    SearchLib lib;
    auto get = lib.bind<GetDevListFn>("GetDevList");
    auto showList = lib.bind<ShowDevListFn>("ShowDevList");
    if (!get || !showList) return kInvalidParam;
    showList(show, user);
    get(nullptr, nullptr);
    return kOk;
}

int modifyDeviceIpByMac(const char* newIp, const char* newMask, const char* mac) {
    SearchLib lib;
    auto modify = lib.bind<ModifyDevIpFn>("ModifyDevIp");
    if (!modify) return kInvalidParam;
    const int r = modify(mac, newIp, newMask);
    logf("%s:mac=%s ip=%s, eCode=%d\n", "Dvk_ModifyDeviceIpByMac", mac ? mac : "", newIp ? newIp : "",
         r != 0 ? 0 : kIpByMacFailed);
    return r != 0 ? kOk : kIpByMacFailed;
}

}  // namespace devlink
