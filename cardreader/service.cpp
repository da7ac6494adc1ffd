// Service settings, log, argument fields and the dispatcher pass.
#include "cardreader/service.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/inifile.h"

namespace cardreader {
namespace {

std::string stamp(std::time_t now, const char* format) {
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

}  // namespace

void ServiceLog::line(std::string_view message) const {
    if (path.empty()) return;
    const std::string now = stamp(std::time(nullptr), "%Y-%m-%d %H:%M:%S");
    std::error_code ec;
    const bool fresh = !std::filesystem::exists(path, ec);
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return;
    std::string text;
    if (fresh) text += now + " :" + "新创建！重要文件请勿删改！\n";
    text += now + "[srv] :" + std::string(message) + "\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string logPathFor(const std::string& workFolder, std::time_t now) {
    return workFolder + "LOG/CVR" + stamp(now, "%Y-%m-%d") + ".txt";
}

std::string startLogPathFor(const std::string& workFolder) { return workFolder + "CVR.txt"; }

std::string libraryName(std::string_view value, const char* fallback) {
    const std::string v = ini::trim(value);
    if (v.empty() || v.front() == '/' || v.find('\\') != std::string::npos) return fallback;
    for (const auto& part : std::filesystem::path(v))
        if (part == ".." || part.empty()) return fallback;
    if (v.back() == '/') return fallback;
    return v;
}

ReaderSettings readReaderSettings(const std::string& iniPath) {
    ReaderSettings s;
    s.comPort = ini::readString(iniPath, kSettingsSection, "ComPort", "");
    s.deviceType = textToInt(ini::readString(iniPath, kSettingsSection, "DeviceType", "1"), 1);
    s.debug = ini::trim(ini::readString(iniPath, kSettingsSection, "debug", "0")) == "1";
    s.cvrLibrary = libraryName(ini::readString(iniPath, kSettingsSection, "CvrLibrary", ""), kCvrLibrary);
    s.synLibrary = libraryName(ini::readString(iniPath, kSettingsSection, "SynLibrary", ""), kSynLibrary);
    s.kioskLibrary = libraryName(ini::readString(iniPath, kSettingsSection, "KioskLibrary", ""), kKioskLibrary);
    return s;
}

std::string settingsFileFor(const std::string& workFolder) {
    const std::string own = workFolder + "iniconfig/DravikConfig.ini";
    std::error_code ec;
    if (std::filesystem::exists(own, ec)) return own;
    return workFolder + "../iniconfig/DravikConfig.ini";
}

int textToInt(std::string_view text, int def) {
    const std::string t = ini::trim(text);
    std::string_view v = t;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    int out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) return def;
    return out;
}

int portFromComPort(const std::string& comPort) {
    if (comPort.size() >= 3 && ini::equalsNoCase(std::string_view(comPort).substr(0, 3), "COM")) {
        if (comPort.size() >= 4 && comPort[3] >= '0' && comPort[3] <= '9') return comPort[3] - '0';
        return 2;
    }
    const std::string digits = comPort.size() > 3 ? comPort.substr(3, 4) : std::string();
    return textToInt(digits, 1001);
}

std::string pickArgumentField(std::string_view text) {
    std::vector<std::string> fields;
    std::string cur;
    bool inField = false;  // a field was opened by a character or a "|"
    for (char c : text) {
        if (c == '|') {
            fields.push_back(cur);
            cur.clear();
            inField = true;
        } else if (static_cast<unsigned char>(c) <= ' ') {
            if (!cur.empty()) {
                fields.push_back(cur);
                cur.clear();
                inField = false;
            }
        } else {
            cur += c;
            inField = true;
        }
    }
    if (inField || !cur.empty()) fields.push_back(cur);
    if (fields.empty()) return {};
    return fields.size() > 2 ? fields[1] : fields.back();
}

int servePass(SharedArea& area, Reader& reader, bool* clientGone) {
    int served = 0;
    for (int turn = 0; turn < kSlotCount && area.isOpen(); ++turn) {
        const auto req = area.takePending();
        if (!req) continue;
        int result = -1;
        std::string record;
        const std::string field = pickArgumentField(req->argument);
        switch (req->command) {
        case kOpenPort: result = reader.openReader(); break;
        case kClosePort: result = reader.closePort(); break;
        case kReadContent: result = reader.readContent(textToInt(field, 1)); break;
        case kAuthenticate: result = reader.authenticate(); break;
        case kReadBaseMsg: result = reader.readBaseMsg(textToInt(field, 0), record); break;
        default: break;
        }
        if (record.size() > 500) record.resize(500);
        area.finish(req->slot, result, req->command == kReadBaseMsg ? &record : nullptr);
        ++served;
    }
    if (clientGone) *clientGone = area.isOpen() && area.clientAlive() == 0;
    return served;
}

}  // namespace cardreader
