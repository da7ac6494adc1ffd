// A fixture terminal on 127.0.0.1 for the terminal photo panels of the
// register pages: started on free ports, its port in the settings file,
// connected through the device library and listed in the terminal table;
// pushes a face-registration snapshot the way a terminal does.
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <chrono>
#include <memory>
#include <string>

#include <Devlinka.h>

#include "base/inifile.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/intake.h"
#include "devices/terminal_table.h"
#include "foundation/data/TDM.h"
#include "terminal.h"
#include "testing/testkit.h"

namespace personstest {

struct CaptureTerminal {
    devfixture::Terminal term;
    std::unique_ptr<TDM> dm;
    TDemoFun_Unit demoFun;
    int handle = -1;

    // False (with a test failure) when the terminal cannot be started or connected.
    bool start(const std::string& settingsFile) {
        testkit::usePrivatePicturePorts();
        bool started = false;
        for (int i = 0; i < 10 && !started; ++i)
            started = term.start(static_cast<std::uint16_t>(testkit::heldPort()),
                                 static_cast<std::uint16_t>(testkit::heldPort()));
        if (!started) {
            ADD_FAILURE() << "the fixture terminal did not start";
            return false;
        }
        ini::writeString(settingsFile, "Device", "CtrlPort", std::to_string(term.port()));
        dm = std::make_unique<TDM>();
        if (Dvk_Init() != 0) {
            ADD_FAILURE() << "the device library did not start";
            return false;
        }
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        app::terminalTable().clear();
        app::terminalTable().upsert("127.0.0.1", [](app::TDevInfo_FirstMain& e) { e.AutoId = 1; });
        while (app::realtimeRecordRing().pop()) {
        }
        int result = -5;
        handle = app::ConnectTerminal(demoFun, "127.0.0.1", &result);
        if (handle < 0) {
            ADD_FAILURE() << "the fixture terminal was not connected: " << result;
            return false;
        }
        app::SetDeviceHandleByIp("127.0.0.1", handle, 0);
        return true;
    }
    void stop() {
        Dvk_UNinit();
        dm.reset();
        term.stop();
        app::terminalTable().clear();
    }
    // The terminal pushes a 120 x 160 snapshot on its picture link; the path
    // the intake saved it under, "" when none came within 5 s.
    QString pushSnapshot() {
        QImage face(120, 160, QImage::Format_RGB32);
        face.fill(Qt::magenta);
        QByteArray jpeg;
        {
            QBuffer b(&jpeg);
            b.open(QIODevice::WriteOnly);
            if (!face.save(&b, "JPG")) return {};
        }
        devfixture::Terminal::OutgoingPicture p;
        p.name = "reg";
        p.image.assign(jpeg.begin(), jpeg.end());
        if (!term.pushPicture(p)) return {};
        const auto slot = app::realtimeRecordRing().popWait(std::chrono::seconds(5));
        return slot ? slot->record.snapPath : QString();
    }
};

}  // namespace personstest
