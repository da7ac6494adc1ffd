// The installed ID-card reader for page tests: the program's IDC/ folder
// copied into a test program folder, the simulated reader serving one card
// (李四, 11010819901023002X, a 102 x 126 portrait) in the given layout, and
// the end of the services that run from that folder.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/helpers.h"
#include "base/inifile.h"
#include "testing/testkit.h"

namespace cardtest {

namespace fs = std::filesystem;

inline const char* kCard =
    "name=李四\nsex=女\nnation=汉\nnationCode=01\nbirth=19901023\naddress=北京市海淀区\n"
    "id=11010819901023002X\nauthority=北京市公安局\nstart=20150101\nend=20350101\nphoto=face.jpg\n";

// Returns the IDC folder; `layout` is the reader type (0, 1, 2).
inline fs::path installSimulatedReader(const fs::path& programFolder, const std::string& iniFile, int layout) {
    // One shared-memory area for this process, named before the library is loaded.
    static const std::string area = "vqt_cardovan_" + std::to_string(::getpid());
    ::setenv("CARDOVAN_SHARED_MEMORY", area.c_str(), 1);
    const fs::path idc = programFolder / "IDC";
    fs::copy(testkit::buildProgramFolder() / "IDC", idc, fs::copy_options::recursive);
    ini::writeStrings(iniFile, "CardReader",
                      {{"DeviceType", std::to_string(layout)},
                       {"CvrLibrary", "libVexaCardSim.so"},
                       {"SynLibrary", "libVexaCardSim.so"}});
    QImage portrait(102, 126, QImage::Format_RGB32);
    portrait.fill(Qt::darkCyan);
    portrait.save(QString::fromStdString((idc / "face.jpg").string()));
    testkit::writeFile(idc / "SimCard.txt", kCard);
    testkit::writeFile(idc / "ICINIT.INI", "[PEOPLE]\n01=汉\n");
    return idc;
}

// Ends the services that run from `folder`.
inline void endServicesIn(const fs::path& folder) {
    const QString prefix = QDir(QString::fromStdString(folder.string())).canonicalPath() + "/";
    for (int round = 0; round < 100; ++round) {
        bool any = false;
        for (qint64 pid : app::FindProcessIds("IDLectorim"))
            if (QFileInfo("/proc/" + QString::number(pid) + "/exe").symLinkTarget().startsWith(prefix)) {
                any = true;
                ::kill(pid_t(pid), round < 50 ? SIGTERM : SIGKILL);
            }
        if (!any) return;
        QTest::qWait(50);
    }
}

}  // namespace cardtest
