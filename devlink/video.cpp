// Play-handle bookkeeping of the video layer.
#include "video.h"

#include <map>
#include <mutex>

namespace devlink {
namespace {

// Keeps a table of play handles behind one mutex and answers calls from that state alone.
// Play_AddCamera makes an entry once Play_Init has run, the calls on a handle look it up through
// withPlay, and Play_DelCamera or Play_UnInit removes it. A recording needs an open stream, and
// closing the stream ends it.
struct Play {
    bool open = false;
    bool recording = false;
    int windows = 0;
};

std::mutex g_m;
std::map<int, Play> g_plays;
// Not set back by Play_UnInit, so a handle from before a restart does not match a newer entry.
int g_next = 0;
bool g_init = false;

// Runs f on the entry of h with g_m held, or gives -1 for an unknown handle. The mutex is not
// recursive, so f must not call another Play_ function.
template <class F>
int withPlay(int h, F&& f) {
    std::lock_guard lock(g_m);
    auto it = g_plays.find(h);
    if (it == g_plays.end()) return -1;
    return f(it->second);
}

}  // namespace

int Play_Init() {
    std::lock_guard lock(g_m);
    g_init = true;
    return 0;
}

void Play_UnInit() {
    std::lock_guard lock(g_m);
    g_plays.clear();
    g_init = false;
}

int Play_AddCamera(const char* ip) {
    std::lock_guard lock(g_m);
    if (!g_init || !ip) return -1;
    int h = g_next++;
    g_plays[h] = Play{};
    return h;
}

int Play_DelCamera(int playHandle) {
    std::lock_guard lock(g_m);
    // erase() accepts an unknown handle, so deleting twice also gives 0.
    g_plays.erase(playHandle);
    return 0;
}

int Play_OpenCamera(int h, int, int) {
    return withPlay(h, [](Play& p) { p.open = true; return 0; });
}
int Play_CloseCamera(int h) {
    return withPlay(h, [](Play& p) { p.open = false; p.recording = false; return 0; });
}
int Play_SetRealDataCallBack(int h, int, void*) { return withPlay(h, [](Play&) { return 0; }); }
int Play_SetRealDataCallBackEx(int h, int, void*, void*) { return withPlay(h, [](Play&) { return 0; }); }
int Play_AddPlayWindow(int h, void*) { return withPlay(h, [](Play& p) { ++p.windows; return 0; }); }
int Play_DelPlayWindow(int h, void*) {
    return withPlay(h, [](Play& p) {
        // Keeps the count at zero or more when windows are removed more often than added.
        if (p.windows > 0) --p.windows;
        return 0;
    });
}
// An unknown handle still gives -1; a known one gives kPlayNoFrame.
int Play_SaveBmpFile(int h, const char*) { return withPlay(h, [](Play&) { return kPlayNoFrame; }); }
int Play_SaveJpgFile(int h, const char*) { return withPlay(h, [](Play&) { return kPlayNoFrame; }); }
int Play_GetJpgBuffer(int h, std::uint8_t*, std::uint32_t*) { return withPlay(h, [](Play&) { return kPlayNoFrame; }); }
int Play_GetFrameData(int h, std::uint8_t*, std::uint32_t*, int*) {
    return withPlay(h, [](Play&) { return kPlayNoFrame; });
}
int Play_StartRecord(int h, const char*) {
    return withPlay(h, [](Play& p) {
        if (!p.open) return kPlayNoFrame;
        p.recording = true;
        return 0;
    });
}
int Play_StartRecordEx(int h, const char* path, int) { return Play_StartRecord(h, path); }
int Play_StopRecord(int h) { return withPlay(h, [](Play& p) { p.recording = false; return 0; }); }
int Play_SetDrawFunCallBack(int h, void*, int, void*) { return withPlay(h, [](Play&) { return 0; }); }
int Play_SetDrawDataOut(int h, void*, int, void*) { return withPlay(h, [](Play&) { return 0; }); }
int Play_ShowNetSignal(int h, int, int) { return withPlay(h, [](Play&) { return 0; }); }
int Play_QueryVideoState(int h) { return withPlay(h, [](Play& p) { return p.open ? 1 : 0; }); }

}  // namespace devlink
