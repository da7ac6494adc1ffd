// Play-handle bookkeeping of the video layer.
#include "video.h"

#include <mutex>
#include <set>

namespace devlink {
namespace {
std::mutex g_m;
std::set<int> g_handles;
int g_next = 0;
bool g_init = false;
}  // namespace

int Play_Init() {
    std::lock_guard lock(g_m);
    g_init = true;
    return 0;
}

void Play_UnInit() {
    std::lock_guard lock(g_m);
    g_handles.clear();
    g_init = false;
}

int Play_AddCamera(const char* ip) {
    std::lock_guard lock(g_m);
    if (!g_init || !ip) return -1;
    int h = g_next++;
    g_handles.insert(h);
    return h;
}

int Play_DelCamera(int playHandle) {
    std::lock_guard lock(g_m);
    g_handles.erase(playHandle);
    return 0;
}

}  // namespace devlink
