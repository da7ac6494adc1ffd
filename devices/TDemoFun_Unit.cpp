// Device library wrapper.
#include "devices/TDemoFun_Unit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <chrono>
#include <thread>

#include "base/helpers.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "devices/terminal_table.h"
#include "devices/wrapper_records.h"

namespace {

constexpr const char* kLog = "SDKSend.txt";

QString h32(int handle) { return QString::number(static_cast<quint32>(handle)); }

// Calls f; when it fails, once more after 200 ms, logging the second result.
int withRetry(TDemoFun_Unit& w, const char* name, int handle, int (*f)(int)) {
    int r = f(handle);
    if (r != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        r = f(handle);
        w.WriteLog(QString::fromUtf8(name) + " DcHandle=[" + h32(handle) + "] Result=[" + QString::number(r) + "]",
                   kLog);
    }
    return r;
}

}  // namespace

TDemoFun_Unit::TDemoFun_Unit() = default;
TDemoFun_Unit::~TDemoFun_Unit() = default;

void TDemoFun_Unit::WriteLog(const QString& text, const QString& fileName) { app::WriteDayLog(text, fileName); }

int TDemoFun_Unit::AddCamera(const QString& ip) {
    const int h = Dvk_AddCamera(ip.toUtf8().constData());
    const int result = h < 0 ? -1 : h;
    WriteLog("Dvk_AddCamera ptIP=[" + ip + "] Result=[" + QString::number(result) + "]", kLog);
    return result;
}

int TDemoFun_Unit::ConnCamera(int handle, int port, int timeoutSec) {
    const int r = Dvk_ConnCamera(handle, port, timeoutSec);
    WriteLog("Dvk_ConnCamera DcHandle=[" + h32(handle) + "] usPort=[" + QString::number(port) + "] usTimeOut=[" +
                 QString::number(timeoutSec) + "] Result=[" + QString::number(r) + "]",
             kLog);
    return r;
}

int TDemoFun_Unit::DisConnCamera(int handle) {
    withRetry(*this, "Dvk_StopVideo", handle, &Dvk_StopVideo);
    withRetry(*this, "Dvk_DisConnCamera", handle, &Dvk_DisConnCamera);
    const int r = withRetry(*this, "Dvk_DelCamera", handle, &Dvk_DelCamera);
    WriteLog("DisConnCamera DcHandle=[" + h32(handle) + "] Result=[" + QString::number(r) + "]", kLog);
    return r;
}

int TDemoFun_Unit::QueryConnState(int handle) {
    const int r = Dvk_QueryConnState(handle);
    WriteLog("Dvk_QueryConnState DcHandle=[" + h32(handle) + "] Result=[" + QString::number(r) + "]", kLog);
    return r;
}

int TDemoFun_Unit::QueryPersonNum(int handle) {
    devices::PersonCountReply reply{};
    const int r = Dvk_QueryPersonNum(handle, &reply.num);
    WriteLog("Dvk_QueryPersonNum DcHandle=[" + h32(handle) + "] Result=[" + QString::number(r) + "]", kLog);
    return r == 0 ? devices::personCount(reply) : -1;
}

QString TDemoFun_Unit::QuerySysVersion(int handle) {
    DvkVersionRecord rec{};
    const int r = Dvk_QuerySysVersion(handle, &rec);
    const QString text = r == 0 ? devices::versionText(rec, devices::libraryTextCoding()) : QString();
    WriteLog("Dvk_QuerySysVersion DcHandle=[" + h32(handle) + "] Result=[" + QString::number(r) + "] RevStr=[" +
                 text + "]",
             kLog);
    return text;
}

int TDemoFun_Unit::PersonUpdate(int handle, const QString& personId, const QString& name, const QString& personType,
                                const QString& icCard, const QString& idNumber, const QString& startTime,
                                const QString& endTime, const QString& picturePath, const QString&,
                                const QString& passPeriods, const QString& passWeek) {
    const devices::TextCoding coding = devices::libraryTextCoding();
    T_PersonInfo person;
    QString error;
    int r = 6;  // parameter fault: a validity text is no date
    if (devices::buildPersonRecord({personId, name, personType, icCard, idNumber, startTime, endTime, passPeriods,
                                    passWeek},
                                   person, coding, &error)) {
        QByteArray picture;
        QFile f(picturePath);
        if (!picturePath.isEmpty() && f.open(QIODevice::ReadOnly)) picture = f.readAll();
        T_FaceBinInfo face;
        devices::buildFaceRecord(personId, picture, face, coding);
        r = Dvk_PersonUpdate(handle, &person, 1, &face);
    } else {
        WriteLog("Dvk_PersonUpdate acPersonId=[" + personId + "] " + error, kLog);
    }
    WriteLog("Dvk_PersonUpdate DcHandle=[" + h32(handle) + "] acPersonId=[" + personId + "]  Result=[" +
                 QString::number(r) + "]",
             kLog);
    return r;
}

int TDemoFun_Unit::PersonDelete(int handle, const QString& personId) {
    const QByteArray id = devices::encodeCut(personId, 36, devices::libraryTextCoding());
    char buffer[36];
    devices::PersonDeleteRequest req;
    devices::PersonDeleteReply reply;
    devices::buildPersonDelete(id, buffer, req, reply);
    const int r = Dvk_PersonDelete(handle, &req.ids, &reply.rsp);
    WriteLog("Dvk_PersonDelete DcHandle=[" + h32(handle) + "] acPersonId=[" + personId + "]  Result=[" +
                 QString::number(r) + "]",
             kLog);
    return r;
}

int TDemoFun_Unit::RegImageRecvEx(int handle, DvkPictureCallbackEx cb, void* user) {
    const int r = Dvk_RegImageRecvEx(handle, cb, user);
    WriteLog("Dvk_RegImageRecvEx DcHandle=[" + h32(handle) + "] Result=[" + QString::number(r) + "]", kLog);
    return r;
}

int TDemoFun_Unit::RegImageRecvNew(int handle, DvkRecordPushCallback cb, void* user, int mode) {
    return Dvk_RegImageRecvNew(handle, cb, mode, user);
}

int TDemoFun_Unit::RegOffLineClient(int handle) {
    T_OffLineClient client;
    devices::buildOffLineClient(client);
    const int r = Dvk_RegOffLineClient(handle, &client);
    WriteLog("Dvk_RegOffLineClient DcHandle=[" + h32(handle) + "] Result=[" + QString::number(r) + "]", kLog);
    return r;
}

int TDemoFun_Unit::NETSetup(int handle, const QString& ip, const QString& mask, const QString& gateway,
                            const QString& dns1, const QString& dns2) {
    DvkNetRecord rec;
    devices::buildNetRecord(ip, mask, gateway, dns1, dns2, rec);
    const int r = Dvk_NETSetup(handle, &rec);
    WriteLog("Dvk_NETSetup DcHandle=[" + h32(handle) + "] IPAddress=[" + ip + "] Result=[" + QString::number(r) + "]",
             kLog);
    return r;
}

int TDemoFun_Unit::GateSetup(int, const QString& ip, int value) {
    const int handle = app::FindDeviceHandle(ip);
    DvkGateRecord rec;
    devices::buildGateRecord(value, rec);
    const int r = Dvk_GateSetup(handle, &rec);
    WriteLog("Dvk_GateSetup DcHandle=[" + h32(handle) + "] IPAddress=[" + ip + "] Result=[" + QString::number(r) + "]",
             kLog);
    return r;
}

int TDemoFun_Unit::FaceRegSnapOpt(int handle, int option) {
    devices::FaceRegSnapOptRecord rec;
    devices::buildSnapOptRecord(option, rec);
    // The library reads the first 128 bytes of the 129-byte option record.
    const int r = Dvk_FaceRegSnapOpt(handle, reinterpret_cast<const DvkBlock128*>(rec.data));
    WriteLog("Dvk_FaceRegSnapOpt DcHandle=[" + h32(handle) + "] Result=[" + QString::number(r) + "]", kLog);
    return r;
}

QString TDemoFun_Unit::ResultText(int code) { return devices::resultText(code); }

QDateTime TDemoFun_Unit::TextToDateTime(const QString& text) {
    if (text.trimmed().isEmpty()) return {};
    return app::StrToDateTimeEx(text).value_or(QDateTime());
}

bool TDemoFun_Unit::ShowFacePicture(const QString& picturePath, QImage* image, int left, int top, int right,
                                    int bottom) {
    if (!image || image->isNull()) return false;
    const std::optional<devices::FaceCrop> crop =
        devices::faceCrop(image->width(), image->height(), left, top, right, bottom);
    if (!crop) return false;
    QImage out(crop->targetWidth, crop->targetHeight, QImage::Format_RGB32);
    {
        QPainter p(&out);
        p.drawImage(QRect(0, 0, out.width(), out.height()), *image, crop->rect);
    }
    const QFileInfo info(picturePath);
    const QString folder = info.absolutePath() + "/temp/";
    QDir().mkpath(folder);
    const QString target = folder + info.fileName();
    if (!out.save(target, "JPG")) return false;
    QImage loaded(target);
    if (loaded.isNull()) return false;
    *image = loaded;
    return true;
}

int TDemoFun_Unit::controlPort() {
    return app::ReadPortSetting("Device", "CtrlPort", 33000);
}
