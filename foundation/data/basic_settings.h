// The basic settings the main program holds in memory while it runs, read
// from the settings file when the main window is shown.
#pragma once

#include <QString>
#include <atomic>

namespace app {

struct BasicSettings {
    int language = 0;         // [Basic] Language: 0 Simplified, 1 Traditional, 2 English
    int scene = 2;            // [Basic] Scene: 0 community .. 4 government agency
    int timeInterval = 0;     // [Person] TimeInterval, seconds
    bool temperatureCheck = false;  // [Basic] TemperatureCheck == "1"
    QString isFeature;        // [Person] Isfeature, as read
    bool checkFaceOff = false;      // [Basic] CheckFace == "1"
};

// Reads the six settings from `iniPath` (missing or non-integer values give
// the defaults above).
BasicSettings readBasicSettings(const QString& iniPath);

// The process-wide copy (guarded by a mutex; readers get a copy).
BasicSettings basicSettings();
void setBasicSettings(const BasicSettings& s);
// Reads the settings file into the process-wide copy and sets
// texts::CurrentLanguage and texts::CurrentScene (UI thread).
void ReadBasicSettings();

// Run-time flags of the start-up sequence.
extern std::atomic<bool> DeviceInitialising;
extern std::atomic<bool> FaceDetectionAvailable;
// Handle of the face detection library; valid while FaceDetectionAvailable.
extern void* FaceDetectionHandle;

}  // namespace app
