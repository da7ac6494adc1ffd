// Device library wrapper.
#include "devices/TDemoFun_Unit.h"

#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"

TDemoFun_Unit::TDemoFun_Unit() = default;
TDemoFun_Unit::~TDemoFun_Unit() = default;

int TDemoFun_Unit::AddCamera(const QString& ip) {
    const int h = Dvk_AddCamera(ip.toUtf8().constData());
    WriteLog(QString("Dvk_AddCamera ip=%1 ReInt=%2").arg(ip).arg(h), "SDKSend.txt");
    return h < 0 ? -1 : h;
}

int TDemoFun_Unit::ConnCamera(int handle, int port, int timeoutSec) {
    const int r = Dvk_ConnCamera(handle, port, timeoutSec);
    WriteLog(QString("Dvk_ConnCamera handle=%1 port=%2 ReInt=%3").arg(handle).arg(port).arg(r), "SDKSend.txt");
    return r;
}

int TDemoFun_Unit::RegImageRecvEx(int handle, DvkPictureCallbackEx cb, void* user) {
    const int r = Dvk_RegImageRecvEx(handle, cb, user);
    WriteLog(QString("Dvk_RegImageRecvEx handle=%1 ReInt=%2").arg(handle).arg(r), "SDKSend.txt");
    return r;
}

int TDemoFun_Unit::RegImageRecvNew(int handle, DvkRecordPushCallback cb, void* user, int flags) {
    const int r = Dvk_RegImageRecvNew(handle, cb, flags, user);
    WriteLog(QString("Dvk_RegImageRecvNew handle=%1 flags=%2 ReInt=%3").arg(handle).arg(flags).arg(r), "SDKSend.txt");
    return r;
}

int TDemoFun_Unit::RegOffLineClient(int handle) {
    T_OffLineClient client{};
    client.ucRegState = 1;
    const int r = Dvk_RegOffLineClient(handle, &client);
    WriteLog(QString("Dvk_RegOffLineClient handle=%1 ReInt=%2").arg(handle).arg(r), "SDKSend.txt");
    return r;
}

void TDemoFun_Unit::WriteLog(const QString& text, const QString& fileName) { app::WriteLogFile(text, fileName); }

int TDemoFun_Unit::controlPort() {
    return ini::readInt(app::settingsPath().toStdString(), "Device", "CtrlPort", 33000);
}
