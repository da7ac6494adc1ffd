// The program's wrapper of the device network library: one object for the
// process, created and freed by the data module. Every call is logged with
// its result to "SDKSend.txt" of the day's log folder.
#pragma once

#include <QString>

#include <Devlinka.h>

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
    // Registers the real-time record (picture) callback.
    int RegImageRecvEx(int handle, DvkPictureCallbackEx cb, void* user);
    // Registers the pushed-record callback with its picture flags.
    int RegImageRecvNew(int handle, DvkRecordPushCallback cb, void* user, int flags);
    // Registers this workstation as the terminal's push client: 0 success,
    // 3 the terminal is held by another client.
    int RegOffLineClient(int handle);
    // One line "date time::text" into the named file of today's folder.
    void WriteLog(const QString& text, const QString& fileName);

    // Control port the program connects terminals on ([Device] CtrlPort, 33000).
    static int controlPort();
};
