#include "devices/param_groups.h"

#include <QDateTime>
#include <cstring>
#include <exception>
#include <mutex>

#include "devices/wrapper_records.h"
#include "foundation/texts/texts.h"

namespace devices {
namespace {

std::atomic<bool> writerBusy{false};

int clampIndex(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
std::uint8_t u8(int v) { return static_cast<std::uint8_t>(clampIndex(v, 0, 255)); }

QString bytesText(const void* p, std::size_t width) { return fieldText(static_cast<const char*>(p), width, libraryTextCoding()); }
void putBytes(void* p, std::size_t width, const QString& t) { putText(static_cast<char*>(p), width, t, libraryTextCoding()); }

std::uint32_t number(const QString& t, bool* ok = nullptr) {
    bool good = false;
    const qlonglong n = t.trimmed().toLongLong(&good);
    if (ok) *ok = good && n >= 0 && n <= 0xFFFFFFFFLL;
    return good && n >= 0 ? static_cast<std::uint32_t>(n) : 0;
}

QString stamp() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }
QString stampMs() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss zzz"); }
QString name(int n) { return texts::DeviceText(n); }
QString get() { return texts::InLanguage("获取", "Get"); }
QString set() { return texts::InLanguage("设置", "Set"); }

// The frame's query line.
void queryLine(const LineFn& line, const QString& what, int r) {
    if (!line) return;
    line(stampMs() + ":" + get() + what + (r == 0 ? QString(":OK，ReInt:0") : ":Fail，ReInt:" + QString::number(r)));
}
// The worker's and the setters' line.
void setLine(const LineFn& line, const QString& what, int r) {
    if (!line) return;
    line(set() + what + (r == 0 ? QString(":OK") : ":Fail,ReInt:" + QString::number(r)));
}

RangeCheck range(const QString& t, qlonglong lo, qlonglong hi, const QString& reset, const QString& message) {
    if (t.isEmpty()) return {};
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok && n >= lo && n <= hi) return {};
    return {false, reset, message};
}

}  // namespace

const QStringList& screenOffItems() {
    static const QStringList l = {"从不熄屏", "1分钟", "2分钟", "5分钟", "10分钟"};
    return l;
}
const QStringList& shutterItems() {
    static const QStringList l = {"2000", "4000", "10000", "20000", "40000"};
    return l;
}
const QStringList& dataBitItems() {
    static const QStringList l = {"5", "6", "7", "8"};
    return l;
}
const QStringList& stopBitItems() {
    static const QStringList l = {"1", "2"};
    return l;
}

namespace {
const int kScreenOffMinutes[] = {0, 1, 2, 5, 10};
}

// ---- records -> controls ----

void readLight(const DvkLightRecord& r, BasicValues& v) {
    if (r.fillLight <= 2) v.light = r.fillLight;
    for (int i = 0; i < 5; ++i)
        if (kScreenOffMinutes[i] == r.screenOffMin) v.screenOff = i;
}
void readVolume(const DvkBlock8& r, BasicValues& v) {
    if (r.data[1] <= 15) v.volume = r.data[1];
}
void readUiLayout(const DvkUiLayoutRecord& r, BasicValues& v) {
    v.title = bytesText(r.title, 32);
    v.ui = r.showUi == 1 ? 1 : 0;
}
void readVoice(const DvkBlock128& r, BasicValues& v) {
    if (r.data[0] >= 1 && r.data[0] <= 7) v.voiceOk = r.data[0] - 1;
    if (r.data[1] >= 1 && r.data[1] <= 2) v.voiceFail = r.data[1] - 1;
}
void readVerify(const DvkVerifyRecord& r, RecognitionValues& v) {
    v.slider1 = r.compare * 2;
    v.slider3 = r.liveness * 2;
    v.slider2 = r.detect * 2;
    v.slider4 = r.interval;
    v.speed = r.speed;
    v.detectMode = r.multiFace;
    v.distance = r.distance;
    v.livenessLevel = r.livenessLevel;
    v.helmet = r.helmet;
    v.mask = r.mask;
}
void readPassMode(const DvkBlock32& r, RecognitionValues& v) { v.passMode = r.data[0]; }
void readDisplay(const DvkBlock64& r, RecognitionValues& v) {
    v.display = r.data[32] == 10 ? 1 : (r.data[32] == 0 ? 0 : v.display);
    v.displayText = bytesText(r.data, 32);
}
void readStranger(const DvkBlock64& r, RecognitionValues& v) {
    v.strangerRecog = r.data[33];
    v.strangerSeconds = QString::number(r.data[34]);
    v.strangerVoice = r.data[32] == 10 ? 2 : (r.data[32] <= 1 ? r.data[32] : v.strangerVoice);
    v.strangerPass = r.data[35];
    v.strangerText = bytesText(r.data, 32);
}
void readDevSetup(const DvkDevInfoRecord& r, PeripheralValues& v) { v.entry = r.direction == 1; }
void readInputFun(const DvkBlock16& r, PeripheralValues& v) { v.inputFun = r.data[0]; }
void readInput(const DvkInputParamRecord& r, PeripheralValues& v) {
    v.detectType = r.detect;
    v.validTime = QString::number(r.holdTime);
}
void readGate(const DvkBlock4& r, PeripheralValues& v) { v.gate = r.data[0]; }
void readWiegand(const DvkWiegandRecord& r, PeripheralValues& v) {
    v.wgType = r.format;
    v.wgContent = r.content == 10 ? 3 : (r.content <= 2 ? r.content : v.wgContent);
    v.hid = r.input;
    v.wgText = bytesText(r.custom, 32);
}
void readSerialOut(const DvkBlock64& r, PeripheralValues& v) {
    const int b = r.data[32];
    if (b == 10) v.serialContent = 3;
    else if (b >= 1 && b <= 3) v.serialContent = b - 1;
    v.serialText = bytesText(r.data, 32);
}
void readIoOut(const DvkSwitchOutRecord& r, PeripheralValues& v) {
    v.ioOn = r.enable == 1;
    v.ioLevel = r.level;
    v.pulse = QString::number(r.pulseMs);
    v.delay = QString::number(r.delayMs);
}
void readTemperature(const DvkBlock68& r, PeripheralValues& v) {
    v.tempOn = r.data[0] == 1;
    if (r.data[1] >= 1 && r.data[1] <= 3) v.tempProtocol = r.data[1] - 1;
}
void readQuality(const DvkSnapshotRecord& r, VideoValues& v) {
    v.snapType = r.type;
    v.quality = QString::number(r.quality);
}
void readVideo(const DvkExposureRecord& r, VideoValues& v) {
    v.shutterMode = r.shutterMode == 2 ? 1 : 0;
    v.gainMode = r.gainMode == 2 ? 1 : 0;
    v.sensor = r.source != 0 ? 1 : 0;
    v.shutterLimit = static_cast<int>(shutterItems().indexOf(QString::number(r.shutterLimit)));
    v.gain = QString::number(r.gainLimit);
    v.brightness = QString::number(r.brightness);
}
void readWdr(const DvkBlock48& r, VideoValues& v) { v.wdr = r.data[0] == 1; }
void readRs485(const DvkRs485Record& r, SerialValues& v) {
    v.baud = r.baud;
    const int d = static_cast<int>(dataBitItems().indexOf(QString::number(r.dataBits)));
    if (d >= 0) v.dataBits = d;
    const int s = static_cast<int>(stopBitItems().indexOf(QString::number(r.stopBits)));
    if (s >= 0) v.stopBits = s;
    v.parity = r.parity;
}

// ---- controls -> records ----

void writeUiLayout(const BasicValues& v, DvkUiLayoutRecord& r) {
    putBytes(r.title, sizeof r.title, v.title);
    r.showUi = u8(v.ui);
}
void writeLight(const BasicValues& v, DvkLightRecord& r) {
    r.fillLight = u8(v.light);
    r.screenOffMin = u8(kScreenOffMinutes[clampIndex(v.screenOff, 0, 4)]);
}
void writeVolume(const BasicValues& v, DvkBlock8& r) { r.data[1] = u8(v.volume); }
void writeVoice(const BasicValues& v, DvkBlock128& r) {
    std::memset(&r, 0, sizeof r);
    r.data[0] = u8(v.voiceOk + 1);
    r.data[1] = u8(v.voiceFail + 1);
}
void writeVerify(const RecognitionValues& v, DvkVerifyRecord& r) {
    r.compare = u8(v.slider1 / 2);
    r.liveness = u8(v.slider3 / 2);
    r.detect = u8(v.slider2 / 2);
    r.speed = u8(v.speed);
    r.interval = u8(v.slider4);
    r.multiFace = u8(v.detectMode);
    r.distance = u8(v.distance);
    r.livenessLevel = u8(v.livenessLevel);
    r.helmet = u8(v.helmet);
    r.mask = u8(v.mask);
}
void writeDisplay(const RecognitionValues& v, DvkBlock64& r) {
    std::memset(&r, 0, sizeof r);
    r.data[32] = u8(v.display);
    if (v.display == 1) {
        r.data[32] = 10;
        putBytes(r.data, 32, v.displayText);
    }
}
void writeStranger(const RecognitionValues& v, DvkBlock64& r) {
    std::memset(&r, 0, sizeof r);
    r.data[33] = u8(v.strangerRecog);
    r.data[34] = u8(static_cast<int>(number(v.strangerSeconds)));
    r.data[32] = u8(v.strangerVoice);
    r.data[35] = u8(v.strangerPass);
    if (v.strangerVoice == 2) {
        r.data[32] = 10;
        putBytes(r.data, 32, v.strangerText);
    }
}
void writePassMode(const RecognitionValues& v, DvkBlock32& r) { r.data[0] = u8(v.passMode); }
void writeWiegand(const PeripheralValues& v, DvkWiegandRecord& r) {
    std::memset(&r, 0, sizeof r);
    r.format = u8(v.wgType);
    r.content = u8(v.wgContent);
    r.input = u8(v.hid);
    if (v.wgContent == 3) {
        r.content = 10;
        putBytes(r.custom, sizeof r.custom, v.wgText);
    }
}
void writeSerialOut(const PeripheralValues& v, DvkBlock64& r) {
    std::memset(&r, 0, sizeof r);
    r.data[32] = u8(v.serialContent + 1);
    if (v.serialContent == 3) {
        r.data[32] = 10;
        putBytes(r.data, 32, v.serialText);
    }
}
void writeIoOut(const PeripheralValues& v, DvkSwitchOutRecord& r) {
    r.enable = v.ioOn ? 1 : 0;
    r.b1 = 0;
    r.level = u8(v.ioLevel);
    r.pulseMs = number(v.pulse);
    r.delayMs = number(v.delay);
}
void writeDevSetup(const PeripheralValues& v, DvkDevInfoRecord& r) { r.direction = v.entry ? 1 : 2; }
void writeGate(const PeripheralValues& v, DvkBlock4& r) { r.data[0] = u8(v.gate); }
void writeInputFun(const PeripheralValues& v, DvkBlock16& r) { r.data[0] = u8(v.inputFun); }
void writeInput(const PeripheralValues& v, DvkInputParamRecord& r) {
    r.number = u8(v.inputNo);
    r.detect = u8(v.detectType);
    r.holdTime = number(v.validTime);
}
void writeTemperature(const PeripheralValues& v, DvkBlock68& r) {
    r.data[0] = v.tempOn ? 1 : 0;
    r.data[1] = u8(v.tempProtocol + 1);
}
bool writeVideo(const VideoValues& v, DvkExposureRecord& r) {
    bool a = false, b = false, c = false;
    const std::uint32_t shutter = v.shutterLimit >= 0 && v.shutterLimit < shutterItems().size()
                                      ? number(shutterItems()[v.shutterLimit], &a)
                                      : 0;
    const std::uint32_t gain = number(v.gain, &b), bright = number(v.brightness, &c);
    if (!a || !b || !c || gain > 0xFFFF || bright > 0xFFFF) return false;
    std::memset(&r, 0, sizeof r);
    r.shutterMode = u8(v.shutterMode + 1);
    r.gainMode = u8(v.gainMode + 1);
    r.source = u8(v.sensor);
    r.shutterLimit = shutter;
    r.gainLimit = static_cast<std::uint16_t>(gain);
    r.brightness = static_cast<std::uint16_t>(bright);
    return true;
}
void writeWdr(const VideoValues& v, DvkBlock48& r) { r.data[0] = v.wdr ? 1 : 0; }
bool writeQuality(const VideoValues& v, DvkSnapshotRecord& r) {
    bool ok = false;
    const std::uint32_t q = number(v.quality, &ok);
    if (!ok || q > 100) return false;
    r.type = u8(v.snapType);
    r.quality = static_cast<std::uint8_t>(q);
    return true;
}
void writeRs485(const SerialValues& v, DvkRs485Record& r) {
    std::memset(&r, 0, sizeof r);
    r.baud = u8(v.baud);
    r.dataBits = u8(static_cast<int>(number(dataBitItems().value(v.dataBits))));
    r.stopBits = u8(static_cast<int>(number(stopBitItems().value(v.stopBits))));
    r.parity = u8(v.parity);
}

void restoreRecognitionDefaults(RecognitionValues& v) {
    v.slider1 = 160;
    v.slider2 = 140;
    v.slider3 = 100;
    v.slider4 = 60;
    v.livenessLevel = 2;
    v.distance = 0;
}

RangeCheck checkStrangerSeconds(const QString& t) { return range(t, 0, 10, "3", texts::DeviceText(39)); }
RangeCheck checkPulse(const QString& t) { return range(t, 0, 100000, "500", texts::DeviceText(45)); }
RangeCheck checkDelay(const QString& t) { return range(t, 0, 100000, "0", texts::DeviceText(46)); }
RangeCheck checkGain(const QString& t) { return range(t, 0, 15, "7", texts::DeviceText(50)); }
RangeCheck checkBrightness(const QString& t) { return range(t, 0, 100, "80", texts::DeviceText(51)); }

VersionTexts versionTexts(const DvkVersionRecord& r) {
    const auto* b = reinterpret_cast<const char*>(&r);
    auto at = [&](std::size_t off) { return bytesText(b + off, 64); };
    return {at(0), at(64), at(128), at(256), at(320).trimmed(), at(384)};
}

// ---- queries of the groups ----

void queryBasic(int handle, BasicValues& v, const LineFn& line) {
    DvkLightRecord light{};
    int r = Dvk_QueryParkLedLightSetup(handle, &light);
    if (r == 0) readLight(light, v);
    if (line) line(stamp() + ":," + get() + name(18) + (r == 0 ? QString(":OK") : ":Fail，ReInt：" + QString::number(r)));
    DvkBlock8 vol{};
    r = Dvk_QueryAudioVol(handle, &vol);
    if (r == 0) readVolume(vol, v);
    if (line) line(stamp() + ":," + get() + name(19) + (r == 0 ? QString(":OK") : ":Fail，ReInt：" + QString::number(r)));
    DvkUiLayoutRecord ui{};
    r = Dvk_QueryUiLayoutEx(handle, &ui);
    if (r == 0) readUiLayout(ui, v);
    queryLine(line, name(20), r);
    DvkBlock128 voice{};
    r = Dvk_QueryVoiceTips(handle, &voice);
    if (r == 0) readVoice(voice, v);
    queryLine(line, name(21), r);
}

void queryRecognition(int handle, RecognitionValues& v, const LineFn& line) {
    DvkVerifyRecord ver{};
    int r = Dvk_QueryVerifyParam(handle, &ver);
    if (r == 0) readVerify(ver, v);
    queryLine(line, name(24), r);
    DvkBlock32 pass{};
    r = Dvk_QueryOpenDoorMode(handle, &pass);
    if (r == 0) readPassMode(pass, v);
    queryLine(line, name(27), r);
    DvkBlock64 disp{};
    r = Dvk_QueryDisplayMode(handle, &disp);
    if (r == 0) readDisplay(disp, v);
    queryLine(line, name(25), r);
    DvkBlock64 str{};
    r = Dvk_QueryStrangerParam(handle, &str);
    if (r == 0) readStranger(str, v);
    queryLine(line, name(26), r);
}

void queryPeripheral(int handle, PeripheralValues& v, const LineFn& line) {
    DvkDevInfoRecord dev{};
    int r = Dvk_QueryDevSetup(handle, &dev);
    if (r == 0) readDevSetup(dev, v);
    else if (line) line(get() + name(31) + ":Fail，ReInt:" + QString::number(r));
    DvkBlock16 fun{};
    r = Dvk_QueryIOInputFun(handle, &fun);
    if (r == 0) readInputFun(fun, v);
    queryLine(line, name(33), r);
    DvkInputParamRecord in{};
    in.number = u8(v.inputNo);
    r = Dvk_QueryIOInputParam(handle, &in);
    if (r == 0) readInput(in, v);
    queryLine(line, name(34), r);
    DvkBlock4 gate{};
    r = Dvk_QueryOnlineOpenDoorMode(handle, &gate);
    if (r == 0) readGate(gate, v);
    queryLine(line, name(32), r);
    DvkWiegandRecord wg{};
    r = Dvk_QueryWeiGenParam(handle, &wg);
    if (r == 0) readWiegand(wg, v);
    queryLine(line, name(28), r);
    DvkBlock64 ser{};
    r = Dvk_QuerySerialOutMode(handle, &ser);
    if (r == 0) readSerialOut(ser, v);
    queryLine(line, name(29), r);
    DvkSwitchOutRecord io{};
    r = Dvk_QueryIOPutOutMode(handle, &io);
    if (r == 0) readIoOut(io, v);
    queryLine(line, name(30), r);
    DvkBlock68 temp{};
    r = Dvk_QueryTemperatureCheckConfig(handle, &temp);
    if (r == 0) readTemperature(temp, v);
    queryLine(line, name(35), r);
}

void queryVideo(int handle, VideoValues& v, const LineFn& line) {
    auto l = [&](int n, int r, bool comma) {
        if (line) line(stamp() + ":" + (comma || r == 0 ? "," : "") + get() + name(n) +
                       (r == 0 ? QString(":OK") : ":Fail，ReInt：" + QString::number(r)));
    };
    DvkSnapshotRecord q{};
    int r = Dvk_QueryImageQualitySetup(handle, &q);
    if (r == 0) readQuality(q, v);
    l(47, r, true);
    DvkExposureRecord e{};
    r = Dvk_QueryVideoParaSetup(handle, &e);
    if (r == 0) readVideo(e, v);
    l(48, r, false);
    DvkBlock48 w{};
    r = Dvk_QueryImageWDR(handle, &w);
    if (r == 0) readWdr(w, v);
    l(49, r, true);
}

void setVideo(int handle, const VideoValues& v, const LineFn& line) {
    auto l = [&](int n, int r) {
        if (line) line(stamp() + set() + name(n) + (r == 0 ? QString(":OK") : ":Fail，ReInt:" + QString::number(r)));
    };
    DvkExposureRecord e{};
    if (!writeVideo(v, e)) return;
    DvkSnapshotRecord probe{};
    if (!writeQuality(v, probe)) return;
    l(48, Dvk_VideoParaSetup(handle, &e));
    DvkBlock48 w{};
    int r = Dvk_QueryImageWDR(handle, &w);
    if (r == 0) {
        writeWdr(v, w);
        r = Dvk_ImageWDR(handle, &w);
    }
    l(49, r);
    DvkSnapshotRecord q{};
    r = Dvk_QueryImageQualitySetup(handle, &q);
    if (r != 0) {
        if (line) line(stampMs() + ":" + set() + name(47) + ":Fail，ReInt：" + QString::number(r));
        return;
    }
    writeQuality(v, q);
    l(47, Dvk_ImageQualitySetup(handle, &q));
}

void queryRs485(int handle, SerialValues& v, const LineFn& line) {
    DvkRs485Record rec{};
    const int r = Dvk_QueryRS485Setup(handle, &rec);
    if (r == 0) readRs485(rec, v);
    if (line)
        line(stamp() + ":" + get() + name(29) + (r == 0 ? QString("OK，ReInt:0") : "Fail，ReInt:" + QString::number(r)));
}

void setRs485(int handle, const SerialValues& v, const LineFn& line) {
    DvkRs485Record rec{};
    writeRs485(v, rec);
    const int r = Dvk_RS485Setup(handle, &rec);
    if (line) line(set() + name(29) + (r == 0 ? QString("OK，ReInt:0") : "Fail，ReInt:" + QString::number(r)));
}

// ---- MyThread35 ----

MyThread35::MyThread35(int handle, QString code, Snapshot values, LineFn line, std::function<void()> done)
    : handle_(handle), code_(std::move(code)), v_(std::move(values)), line_(std::move(line)), done_(std::move(done)) {}

MyThread35::~MyThread35() { join(); }

bool MyThread35::running() { return writerBusy.load(); }

bool MyThread35::start() {
    bool expected = false;
    if (thread_.joinable() || !writerBusy.compare_exchange_strong(expected, true)) return false;
    owns_ = true;
    thread_ = std::thread([this] {
        run();
        writerBusy = false;
        if (done_) done_();
    });
    return true;
}

void MyThread35::join() {
    if (thread_.joinable()) thread_.join();
}

void MyThread35::run() {
    const int h = handle_;
    // A query before a write: a failed query gives the write's failure line.
    auto step = [&](int nameNo, auto& rec, auto query, auto fill, auto write) {
        int r = query ? query(h, &rec) : 0;
        if (r == 0) {
            fill(rec);
            r = write(h, &rec);
        }
        setLine(line_, name(nameNo), r);
    };
    try {
        if (code_ == "Set00") {
            const BasicValues& b = v_.basic;
            DvkUiLayoutRecord ui{};
            step(20, ui, Dvk_QueryUiLayoutEx, [&](auto& r) { writeUiLayout(b, r); }, Dvk_UiLayoutEx);
            DvkLightRecord light{};
            step(18, light, Dvk_QueryParkLedLightSetup, [&](auto& r) { writeLight(b, r); }, Dvk_ParkLedLightSetup);
            DvkBlock8 vol{};
            step(19, vol, Dvk_QueryAudioVol, [&](auto& r) { writeVolume(b, r); }, Dvk_SetAudioVol);
            DvkBlock128 voice{};
            step(21, voice, static_cast<int (*)(int, DvkBlock128*)>(nullptr), [&](auto& r) { writeVoice(b, r); },
                 Dvk_VoiceTips);
        } else if (code_ == "Set01") {
            const RecognitionValues& g = v_.recognition;
            DvkVerifyRecord ver{};
            step(24, ver, Dvk_QueryVerifyParam, [&](auto& r) { writeVerify(g, r); }, Dvk_VerifyParam);
            using Q64 = int (*)(int, DvkBlock64*);
            DvkBlock64 disp{};
            step(25, disp, Q64(nullptr), [&](auto& r) { writeDisplay(g, r); }, Dvk_DisplayMode);
            DvkBlock64 str{};
            step(26, str, Q64(nullptr), [&](auto& r) { writeStranger(g, r); }, Dvk_StrangerParam);
            DvkBlock32 pass{};
            step(27, pass, static_cast<int (*)(int, DvkBlock32*)>(nullptr), [&](auto& r) { writePassMode(g, r); },
                 Dvk_OpenDoorMode);
        } else if (code_ == "Set02") {
            const PeripheralValues& p = v_.peripheral;
            using Q64 = int (*)(int, DvkBlock64*);
            DvkWiegandRecord wg{};
            step(28, wg, static_cast<int (*)(int, DvkWiegandRecord*)>(nullptr), [&](auto& r) { writeWiegand(p, r); },
                 Dvk_WeiGenParam);
            DvkBlock64 ser{};
            step(29, ser, Q64(nullptr), [&](auto& r) { writeSerialOut(p, r); }, Dvk_SerialOutMode);
            DvkSwitchOutRecord io{};
            step(30, io, static_cast<int (*)(int, DvkSwitchOutRecord*)>(nullptr), [&](auto& r) { writeIoOut(p, r); },
                 Dvk_IOPutOutMode);
            DvkDevInfoRecord dev{};
            step(31, dev, Dvk_QueryDevSetup, [&](auto& r) { writeDevSetup(p, r); }, Dvk_DevInfoSetup);
            DvkBlock4 gate{};
            step(32, gate, Dvk_QueryOnlineOpenDoorMode, [&](auto& r) { writeGate(p, r); }, Dvk_OnlineOpenDoorMode);
            DvkBlock16 fun{};
            step(33, fun, static_cast<int (*)(int, DvkBlock16*)>(nullptr), [&](auto& r) { writeInputFun(p, r); },
                 Dvk_IOInputFun);
            DvkInputParamRecord in{};
            step(34, in, static_cast<int (*)(int, DvkInputParamRecord*)>(nullptr), [&](auto& r) { writeInput(p, r); },
                 Dvk_IOInputParam);
            DvkBlock68 temp{};
            step(35, temp, static_cast<int (*)(int, DvkBlock68*)>(nullptr), [&](auto& r) { writeTemperature(p, r); },
                 Dvk_TemperatureCheckConfigSetup);
        }
    } catch (const std::exception& e) {
        if (line_) line_(stamp() + ":exception" + QString::fromUtf8(e.what()));
    }
}

}  // namespace devices
