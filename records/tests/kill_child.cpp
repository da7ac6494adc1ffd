// The kill test's child: the program's pass road on its own (the device
// library's push callback, the intake ring and thread, the pass handler)
// for one terminal of the register, on the folder the parent made.
//   records_kill_child FOLDER IP
// Prints "ready" once the terminal is connected, then runs until killed.
#include <QCoreApplication>

#include <Devlinka.h>

#include <cstdio>
#include <thread>

#include "base/paths.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/device_table.h"
#include "devices/record_handler.h"
#include "devices/upkeep.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "records/pass_intake.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    app::setProgramFolder(QString::fromUtf8(argv[1]));
    app::setBasicSettings(app::BasicSettings{});
    TDM dm;
    dm.My_procedure_ChuShiHuaDataBase();
    if (!DbConnected) return 3;
    if (Dvk_Init() != 0) return 4;
    std::uint8_t param[128] = {1};
    Dvk_SetSdkParam(param);
    devices::LoadDeviceTable(dm.ADOConn1);
    TDemoFun_Unit wrapper;
    devices::setDeviceWrapper(&wrapper);
    records::PassIntake intake(nullptr);
    devices::setRecordHandler(&intake);
    devices::ThreadDevImageCB drain;
    drain.start();
    const QString ip = QString::fromUtf8(argv[2]);
    int handle = -1;
    for (int attempt = 0; attempt < 20 && handle < 0; ++attempt) {
        handle = devices::ConnectTableTerminal(wrapper, ip);
        if (handle < 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (handle < 0) return 5;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
