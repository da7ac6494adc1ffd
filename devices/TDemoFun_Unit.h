// The program's wrapper of the device network library: one object for the
// process, created and freed by the data module. Every call is logged with
// its result to "SDKSend.txt" of the day's log folder.
#pragma once

#include <QString>

class TDemoFun_Unit {
public:
    TDemoFun_Unit();
    ~TDemoFun_Unit();
    TDemoFun_Unit(const TDemoFun_Unit&) = delete;
    TDemoFun_Unit& operator=(const TDemoFun_Unit&) = delete;

    // Handle of the added terminal, -1 when it cannot be added.
    int AddCamera(const QString& ip);
    // 0 when connected; `port` is the terminal's control port.
    int ConnCamera(int handle, int port, int timeoutSec);
    // One line "date time::text" into the named file of today's folder.
    void WriteLog(const QString& text, const QString& fileName);

    // Control port the program connects terminals on ([Device] CtrlPort, 33000).
    static int controlPort();
};
