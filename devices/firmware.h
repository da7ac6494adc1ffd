// Firmware packages for a terminal: the two checks against the terminal's
// version texts before anything is sent, and MyThread32, which hands an
// accepted package to the device library and reports the library's own
// progress and result. The header is read only as far as the file goes.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

namespace devices {

// Model codes of the packages that take 48 s and 80 s (settings
// Device/UpgradeModel48 and Device/UpgradeModel80, empty by default).
struct UpgradeModels {
    QString model48, model80;
};
UpgradeModels upgradeModels();

struct UpgradeVerdict {
    QString verdict = "0";   // "0" accepted, else the message
    int seconds = 50;        // expected duration
    QStringList lines;       // "acFileName:", "updataTime:" lines
};

// By the version fields of the package's description entries.
UpgradeVerdict JudgeUpDateFile(const QString& path, const QString& devSoftware, const QString& devHardware,
                               const UpgradeModels& models = upgradeModels());
// By the device types of the package's "DevTypeList.ini" member.
QString JudgeUpDateFileEX(const QString& path, const QString& devType, const QString& devHardware);

// The upgrade worker: one Dvk_FileUpdate of the package; progress gets the
// library's percentages, done its result (0 only for a complete upload).
class MyThread32 {
public:
    struct Callbacks {
        std::function<void(const QString&)> label;   // "设备正在升级中..." text
        std::function<void(const QString&)> line;    // result lines
        std::function<void(int percent)> progress;   // 0..100
        std::function<void(int code)> done;          // at the end, always
    };
    MyThread32(int handle, QString path, Callbacks cb);
    ~MyThread32();  // joins
    void start();
    void join();

private:
    void run();
    static void onProgress(int progressHandle, int percent, void* user);
    int handle_;
    QString path_;
    Callbacks cb_;
    std::thread thread_;
    std::atomic<bool> incomplete_{false};
};

// The line of an upgrade's end: the library's result decides.
QString upgradeResultLine(int code);

}  // namespace devices
