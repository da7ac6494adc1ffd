// Basic settings in memory.
#include "foundation/data/basic_settings.h"

#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/texts/texts.h"

#include <mutex>

namespace app {

// Reads the basic settings from the settings file and keeps one process-wide copy behind a mutex.
// ReadBasicSettings ties the parts together: it parses the file, stores the result and passes
// language and scene on to the texts module.
std::atomic<bool> DeviceInitialising{false};
std::atomic<bool> FaceDetectionAvailable{false};
void* FaceDetectionHandle = nullptr;

BasicSettings readBasicSettings(const QString& iniPath) {
    const std::string p = iniPath.toStdString();
    const ini::Document d = ini::load(p);
    // An absent key gives an empty text, which fails the integer conversion below and so leads to
    // the default.
    auto text = [&](const char* section, const char* key) {
        auto v = d.get(section, key);
        return v ? QString::fromStdString(*v) : QString();
    };
    auto integer = [&](const char* section, const char* key, int def) {
        bool ok = false;
        const int v = text(section, key).trimmed().toInt(&ok);
        // " 3 " gives 3, while "3s" gives the default.
        return ok ? v : def;
    };
    BasicSettings s;
    s.language = integer("Basic", "Language", 0);
    s.scene = integer("Basic", "Scene", 2);
    s.timeInterval = integer("Person", "TimeInterval", 0);
    s.temperatureCheck = text("Basic", "TemperatureCheck") == "1";
    s.isFeature = text("Person", "Isfeature");
    s.checkFaceOff = text("Basic", "CheckFace") == "1";
    return s;
}

namespace {
std::mutex g_mutex;
BasicSettings g_settings;  // guarded by g_mutex
}  // namespace

BasicSettings basicSettings() {
    std::lock_guard lock(g_mutex);
    // The copy is made before the lock is released.
    return g_settings;
}

void setBasicSettings(const BasicSettings& s) {
    std::lock_guard lock(g_mutex);
    g_settings = s;
}

void ReadBasicSettings() {
    // The file is read before the mutex is taken, so readers do not wait for the disk.
    const BasicSettings s = readBasicSettings(settingsPath());
    setBasicSettings(s);
    texts::CurrentLanguage = s.language;
    texts::CurrentScene = s.scene;
}

}  // namespace app
