// Terminal connect helper and record intake rings.
#include "devices/intake.h"

#include <Devlinka.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstring>

#include "foundation/data/TDM.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "devices/terminal_table.h"
#include "devices/TDemoFun_Unit.h"

namespace app {
namespace {

// A writer waits this long for room in a full ring before the entry is lost.
constexpr std::chrono::milliseconds kRingWait{2000};

QString fixedText(const char* p, std::size_t n) { return QString::fromUtf8(p, static_cast<qsizetype>(strnlen(p, n))); }

// "yyyymmddHHMMSSZZZ" + tag + handle + extension in the snapshot folder; a
// name already taken (two records within one millisecond) gets a counter.
QString pictureName(const QString& folder, const char* tag, int handle, const char* ext) {
    static std::atomic<unsigned> serial{0};
    const QString base = folder + QDateTime::currentDateTime().toString("yyyyMMddHHmmsszzz") + tag + QString::number(handle);
    QString path = base + ext;
    while (QFile::exists(path)) path = base + "_" + QString::number(serial.fetch_add(1)) + ext;
    return path;
}

bool writeFile(const QString& path, const std::uint8_t* data, std::uint32_t len, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    const qint64 n = f.write(reinterpret_cast<const char*>(data), len);
    if (n != static_cast<qint64>(len)) {
        *error = f.errorString();
        return false;
    }
    return true;
}

QString imageFolder() { return ProgramFolder() + "image/"; }

// Finds the terminal of the handle (its IP and Dev_AutoId into *ip and the
// record) and applies the repeat rule: false for a record with the same
// person and snapshot time as the terminal's last one, unless its type byte
// is 1 or 2; otherwise the record becomes the terminal's last one.
bool takeIfNotRepeat(int handle, TImageInfo& info, QString* ip) {
    bool repeat = false;
    terminalTable().withHandle(handle, [&](TDevInfo_FirstMain& e) {
        *ip = e.DevIP;
        info.devAutoId = e.AutoId;
        if (e.LastPersonId == info.personId && e.LastSnapTime == info.snapTime && info.personType != 1 &&
            info.personType != 2) {
            repeat = true;
            return;
        }
        e.LastPersonId = info.personId;
        e.LastSnapTime = info.snapTime;
    });
    return !repeat;
}

QString recordFields(const char* handleLabel, int handle, const TImageInfo& info) {
    return QString::fromUtf8(handleLabel) + QString::number(handle) + "] acSnapTime[" + info.snapTime + "] acName[" +
           info.name + "] ucPersonType[" + QString::number(info.personType) + "]";
}

}  // namespace

RecordRing& realtimeRecordRing() {
    static RecordRing r;
    return r;
}
RecordRing& pushedRecordRing() {
    static RecordRing r;
    return r;
}
Ring<TDevState, 100>& terminalStateRing() {
    static Ring<TDevState, 100> r;
    return r;
}

namespace {
void realtimeCb(int handle, PictureInfo* info, PictureBuffers* pictures, void*) {
    RealtimeRecordCallback(handle, info, pictures);
}
void pushedCb(int handle, T_RecordPushInfo* record, void*) { PushedRecordCallback(handle, record); }
void stateCb(int handle, int state, void*) { ControlStateCallback(handle, state); }
}  // namespace

int ConnectTerminal(TDemoFun_Unit& dev, const QString& ip, int* result) {
    *result = -1;
    if (!DM) return -1;
    const int handle = dev.AddCamera(ip);
    if (handle == -1) return -1;
    if (dev.ConnCamera(handle, TDemoFun_Unit::controlPort(), 5) != 0) {
        Dvk_DelCamera(handle);
        return -11;
    }
    // The data module's folders are only read here (the start-up sequence
    // points them at the program folder on the UI thread).
    for (const QString& f : {imageFolder(), DM->snapshotCopyFolder, DM->offlineDataFolder, DM->offlinePayFolder,
                             DM->recordFolder, DM->faceRegFolder})
        if (!f.isEmpty()) QDir().mkpath(f);
    Dvk_SetControlCallBackEx(handle, &stateCb, nullptr);
    dev.RegImageRecvEx(handle, &realtimeCb, nullptr);
    dev.RegImageRecvNew(handle, &pushedCb, nullptr, 5 | DVK_PUSH_ACK_BY_APP);
    const int code = dev.RegOffLineClient(handle);
    *result = code;
    QString line = "开启注册脱机记录接口：ACameraIP:" + ip;
    const QString c = QString::number(code);
    if (code == 0) line += " 成功,RegOffLine:" + c;
    else if (code == 3) line += " RegOffLine:[" + c + "] 失败,设备被占用,RegOffLine:" + c;
    else line += " RegOffLine:[" + c + "] 失败,RegOffLine:" + c;
    dev.WriteLog(line, "SDKAccept.txt");
    return handle;
}

bool RealtimeRecordCallback(int handle, const PictureInfo* r, const PictureBuffers* pictures) {
    QString ip;
    try {
        if (!r) return false;
        TDevImageCB slot;
        TImageInfo& info = slot.record;
        info.personId = fixedText(r->text164, sizeof r->text164);
        info.name = fixedText(r->name, sizeof r->name);
        info.snapTime = fixedText(r->timeText, sizeof r->timeText);
        info.personType = r->bytes236[0];  // the repeat byte
        const QString fields = recordFields("DcHandle[", handle, info);
        WriteLogFile("实时记录 in :" + fields, "SDKAccept.txt");
        if (!takeIfNotRepeat(handle, info, &ip)) {
            WriteLogFile("实时记录 重复数据 :[" + ip + "]" + fields, "SDKAccept.txt");
            return false;
        }
        info.kind[0] = r->values[0];
        info.kind[1] = r->values[1];
        for (int i = 0; i < 4; ++i) info.box[i] = static_cast<std::int16_t>(r->values[2 + i]);
        info.score = r->bytes236[1];
        info.result = r->bytes236[2];
        info.cardText = fixedText(r->text92, sizeof r->text92).trimmed();
        if (pictures && pictures->main && pictures->mainLen > 0) {
            const QString folder = imageFolder();
            QDir().mkpath(folder);
            const QString path = pictureName(folder, "_0_", handle, ".jpg");
            QString error;
            if (writeFile(path, pictures->main, pictures->mainLen, &error)) info.snapPath = path;
            else WriteLogFile("历史记录6 抓拍图片Panorama[" + ip + "] 异常:" + error, "CBExNewRecord.txt");
        }
        slot.ip = ip;
        slot.handle = handle;
        if (!realtimeRecordRing().push(std::move(slot), kRingWait)) {
            WriteLogFile("实时记录队列已满，记录丢失 [" + ip + "] " + info.personId + " " + info.snapTime, "SDKAccept.txt");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        WriteLogFile("实时记录5 [" + ip + "] 异常:" + QString::fromUtf8(e.what()), "SDKAccept.txt");
        return false;
    }
}

bool PushedRecordCallback(int handle, const T_RecordPushInfo* r) {
    QString ip;
    try {
        if (!r) return false;
        TDevImageCB slot;
        TImageInfo& info = slot.record;
        info.personId = fixedText(r->personId, sizeof r->personId);
        info.name = fixedText(r->acName, sizeof r->acName);
        info.snapTime = fixedText(r->acSnapTime, sizeof r->acSnapTime);
        info.personType = r->ucPersonType;
        const QString fields = recordFields("DcHandle [", handle, info);
        WriteLogFile("历史记录 in :" + fields, "SDKAccept.txt");
        // A pushed record comes again when its acknowledgement did not reach
        // the terminal: the repeat goes on to the intake, which stores it
        // only when no row of it is stored and acknowledges it either way
        // (dropped here, it would never be acknowledged, or be lost when
        // the first copy was not stored).
        if (!takeIfNotRepeat(handle, info, &ip)) {
            WriteLogFile("历史记录  重复数据 :[" + ip + "] " + fields, "SDKAccept.txt");
            if (!r->ackWanted) return false;
        }
        slot.ackWanted = r->ackWanted != 0;
        slot.ack = r->ack;
        info.box[0] = r->snapLeft;
        info.box[1] = r->snapTop;
        info.box[2] = r->snapRight;
        info.box[3] = r->snapBottom;
        info.score = r->score;
        info.result = r->result;
        info.passType = r->passType;
        info.passDirection = r->passDirection;
        info.recordType = r->recordType;
        info.cardText = fixedText(r->icNum, sizeof r->icNum);
        info.idNumber = fixedText(r->idNum, sizeof r->idNum);
        info.temperature = fixedText(r->bodyTemperature, sizeof r->bodyTemperature);
        const QString folder = imageFolder();
        QDir().mkpath(folder);
        QString error;
        if (r->ptImageBuff && r->snapLen > 0) {
            const QString path = pictureName(folder, "_0_", handle, ".jpg");
            if (writeFile(path, r->ptImageBuff, r->snapLen, &error)) info.snapPath = path;
            else WriteLogFile("历史记录7 抓拍图片[" + ip + "] 异常:" + error, "CBExNewRecord.txt");
        }
        const T_IDCardInfo& card = r->tIDCardInfo;
        if (card.ptImageBuff && card.photoLen > 0) {
            const QString bmp = pictureName(folder, "_1_", handle, ".bmp");
            if (writeFile(bmp, card.ptImageBuff, card.photoLen, &error)) {
                QString jpg = bmp;
                jpg.replace(jpg.size() - 4, 4, ".jpg");
                info.secondPath = ConvertBmpToJpeg(bmp, jpg, 100) ? jpg : bmp;
            } else {
                WriteLogFile("历史记录6 身份证图片[" + ip + "] 异常:" + error, "CBExNewRecord.txt");
            }
        }
        // The ID-card block travels as bytes; its picture pointer stays behind.
        std::memcpy(slot.extra.data(), &card, std::min(sizeof card, slot.extra.size()));
        std::memset(slot.extra.data() + offsetof(T_IDCardInfo, photoLen), 0,
                    std::min<std::size_t>(slot.extra.size() - offsetof(T_IDCardInfo, photoLen),
                                          sizeof card.photoLen + sizeof card.ptImageBuff));
        slot.ip = ip;
        slot.handle = handle;
        if (!pushedRecordRing().push(std::move(slot), kRingWait)) {
            WriteLogFile("历史记录队列已满，记录丢失 [" + ip + "] " + info.personId + " " + info.snapTime, "SDKAccept.txt");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        WriteLogFile("历史记录5 [" + ip + "] 异常:" + QString::fromUtf8(e.what()), "SDKAccept.txt");
        return false;
    }
}

void ControlStateCallback(int handle, int state) {
    std::vector<QString> ips;
    terminalTable().forEach([&](TDevInfo_FirstMain& e) {
        if (e.LoginHandle == handle && !e.DevIP.isEmpty()) ips.push_back(e.DevIP);
    });
    for (const QString& ip : ips) {
        if (!terminalStateRing().push(TDevState{ip, handle, static_cast<std::uint8_t>(state), 0}, kRingWait))
            WriteLogFile("设备状态队列已满 [" + ip + "] state=" + QString::number(state), "SDKAccept.txt");
    }
}

bool AcknowledgeRecord(const TDevImageCB& slot) {
    if (!slot.ackWanted || slot.done == 0 || slot.handle < 0) return false;
    bool same = false;
    terminalTable().withEntry(slot.ip, [&](TDevInfo_FirstMain& e) { same = e.LoginHandle == slot.handle; });
    if (!same) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int code = Dvk_ResultRecordPush(slot.handle, &slot.ack);
        if (code == 0) return true;
        WriteLogFile("历史记录确认失败 [" + slot.ip + "] " + slot.record.personId + " " + slot.record.snapTime +
                         " code=" + QString::number(code),
                     "SDKAccept.txt");
    }
    return false;
}

}  // namespace app
