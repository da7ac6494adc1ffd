// A terminal fixture on 127.0.0.1 connected through the device wrapper and
// entered in the device table, beside a permission test database: what the
// sender tests, the kill test's child and the benchmark stand on.
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <string>

#include <Devlinka.h>

#include "base/paths.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/terminal_table.h"
#include "devices/wrapper_records.h"
#include "permissions/download_sender.h"
#include "terminal.h"
#include "testing/testkit.h"

namespace permtest {

// Starts the device library once per process with UTF-8 texts.
inline void initLibrary() {
    static const bool done = [] {
        testkit::usePrivatePicturePorts();
        Dvk_Init();
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        devices::setLibraryTextCoding(devices::TextCoding::Utf8);
        return true;
    }();
    (void)done;
}

inline bool startTerminal(devfixture::Terminal& t) {
    for (int i = 0; i < 10; ++i)
        if (t.start(static_cast<std::uint16_t>(testkit::heldPort()), static_cast<std::uint16_t>(testkit::heldPort())))
            return true;
    return false;
}

// Connects a handle to the fixture on `port`; -1 on failure.
inline int connectHandle(TDemoFun_Unit& w, int port) {
    const int h = w.AddCamera("127.0.0.1");
    if (h < 0) return -1;
    if (w.ConnCamera(h, port, 3) != 0) {
        w.DisConnCamera(h);
        return -1;
    }
    return h;
}

// Enters (or updates) the device table entry of `ip`, on line with `handle`.
inline void enterTerminal(const QString& ip, int devAutoId, int handle, const QString& state = "在线") {
    app::terminalTable().upsert(ip, [&](app::TDevInfo_FirstMain& e) {
        e.AutoId = devAutoId;
        e.DevState = state;
        e.LoginHandle = handle;
        e.DownBusy = false;
    });
}

// A JPEG of about `bytes` bytes (noise compresses badly) under the program folder.
inline QString writeFace(const std::string& programFolder, const QString& rel, int bytes = 50 * 1024) {
    int side = 64;
    QByteArray data;
    for (;;) {
        QImage img(side, side, QImage::Format_RGB32);
        std::uint32_t x = 12345;
        for (int y = 0; y < side; ++y)
            for (int c = 0; c < side; ++c) {
                x = x * 1103515245u + 12345u;
                img.setPixel(c, y, x >> 8);
            }
        const QString path = QString::fromStdString(programFolder) + rel;
        std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path());
        img.save(path, "JPG", 90);
        if (std::filesystem::file_size(path.toStdString()) >= static_cast<std::uintmax_t>(bytes) || side > 1000) break;
        side += 16;
    }
    return rel;
}

inline perm::SenderSettings settingsFor(TDemoFun_Unit& w, const std::string& programFolder, int pauseMs = 5) {
    perm::SenderSettings s;
    s.calls = perm::WrapperCalls(w);
    s.programFolder = QString::fromStdString(programFolder);
    s.pauseMs = pauseMs;
    return s;
}

}  // namespace permtest
