// Log file writer: one line per call, appended under a lock, with a size cap.
#include "logging.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace devlink {
namespace {

std::atomic<bool> g_enabled{false};
std::atomic<long> g_maxSize{10L * 1024 * 1024};
std::mutex g_mutex;
std::string g_path;  // guarded by g_mutex

std::string libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname) {
        return std::filesystem::path(info.dli_fname).parent_path().string();
    }
    return ".";
}

}  // namespace

std::string logFilePath() {
    std::lock_guard lock(g_mutex);
    if (g_path.empty()) {
        const char* env = std::getenv("DEVLINKA_LOG_FILE");
        g_path = (env && *env) ? std::string(env) : libraryFolder() + "/LOG/Devlinka.log";
    }
    return g_path;
}

void EnableLog(int enable) { g_enabled = enable != 0; }

void SetLogMaxSize(int size) {
    if (size > 0) g_maxSize = size;
}

void Log(const char* line) {
    if (!g_enabled || !line) return;
    const std::string path = logFilePath();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::lock_guard lock(g_mutex);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    auto size = std::filesystem::file_size(path, ec);
    if (!ec && static_cast<long>(size) >= g_maxSize) {
        std::filesystem::rename(path, path + ".1", ec);
    }
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::string text = std::string(stamp) + "::" + line;
        if (text.empty() || text.back() != '\n') text += '\n';
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

void logf(const char* fmt, ...) {
    if (!g_enabled) return;
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    Log(buf);
}

}  // namespace devlink
