// The basic, recognition, peripheral, video and serial groups of the
// parameter panel: what the controls hold, how each device record fills
// them and how they rebuild the record, and MyThread35, which writes a
// group's records one by one from a copy of the controls taken before it
// starts. Nothing here touches a widget.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

#include <Devlinka.h>

namespace devices {

// ---- what the controls hold (indexes of the combo boxes, edit texts) ----

struct BasicValues {
    QString title = "人脸识别终端设备";
    int light = 2;       // "常闭", "常亮", "自动"
    int screenOff = 0;   // "从不熄屏", "1分钟", "2分钟", "5分钟", "10分钟"
    int volume = 12;     // 0..15
    int voiceOk = 1;     // success prompt index
    int voiceFail = 0;   // failure prompt index
    int ui = 0;          // "不显示", "显示"
};

struct RecognitionValues {
    int slider1 = 160, slider2 = 140, slider3 = 100, slider4 = 60;  // comparison, detection, liveness, interval
    int speed = 0, detectMode = 0, distance = 0, livenessLevel = 2, helmet = 0, mask = 0;
    int passMode = 0;
    int display = 0;          // "显示名字", "用户自定义"
    QString displayText;
    int strangerRecog = 1;    // "不提示不上报", "提示并上报"
    QString strangerSeconds = "3";
    int strangerVoice = 0;    // "不播放", "陌生人报警", "自定义语音"
    QString strangerText;
    int strangerPass = 0;
};

struct PeripheralValues {
    bool entry = true;
    int wgType = 0, wgContent = 1, hid = 1;  // content: "不输出", "输出人员ID", "输出卡号ID", "用户自定义"
    QString wgText;
    int serialContent = 1;                    // same items as the Wiegand output
    QString serialText;
    bool ioOn = false;
    int ioLevel = 0;
    QString pulse = "500", delay = "0";
    int gate = 0;
    int inputFun = 0;      // "韦根输入", "电平量输入", "开关量输入"
    int inputNo = 0;
    int detectType = 0;
    QString validTime = "200";
    bool tempOn = false;
    int tempProtocol = 0;  // "1", "2", "3"
};

struct VideoValues {
    int sensor = 0;        // "彩色", "黑白"
    int shutterMode = 1;   // "手动", "自动"
    int shutterLimit = 4;  // index of "2000".."40000"; -1 none selected
    int gainMode = 1;
    QString gain = "7", brightness = "80";
    bool wdr = false;
    int snapType = 0;      // "全景图", "人脸小图"
    QString quality = "7";
};

struct SerialValues {
    int baud = 3, dataBits = 3, stopBits = 0, parity = 0;  // indexes
};

// Items whose texts the records store as numbers.
const QStringList& screenOffItems();   // minutes 0, 1, 2, 5, 10
const QStringList& shutterItems();     // "2000" .. "40000"
const QStringList& dataBitItems();     // "5" .. "8"
const QStringList& stopBitItems();     // "1", "2"

// ---- records -> controls (only the fields the record carries) ----

void readLight(const DvkLightRecord& r, BasicValues& v);
void readVolume(const DvkBlock8& r, BasicValues& v);
void readUiLayout(const DvkUiLayoutRecord& r, BasicValues& v);
void readVoice(const DvkBlock128& r, BasicValues& v);
void readVerify(const DvkVerifyRecord& r, RecognitionValues& v);
void readPassMode(const DvkBlock32& r, RecognitionValues& v);
void readDisplay(const DvkBlock64& r, RecognitionValues& v);
void readStranger(const DvkBlock64& r, RecognitionValues& v);
void readDevSetup(const DvkDevInfoRecord& r, PeripheralValues& v);
void readInputFun(const DvkBlock16& r, PeripheralValues& v);
void readInput(const DvkInputParamRecord& r, PeripheralValues& v);
void readGate(const DvkBlock4& r, PeripheralValues& v);
void readWiegand(const DvkWiegandRecord& r, PeripheralValues& v);
void readSerialOut(const DvkBlock64& r, PeripheralValues& v);
void readIoOut(const DvkSwitchOutRecord& r, PeripheralValues& v);
void readTemperature(const DvkBlock68& r, PeripheralValues& v);
void readQuality(const DvkSnapshotRecord& r, VideoValues& v);
void readVideo(const DvkExposureRecord& r, VideoValues& v);
void readWdr(const DvkBlock48& r, VideoValues& v);
void readRs485(const DvkRs485Record& r, SerialValues& v);

// ---- controls -> records; `r` holds the queried record or zeros ----

void writeUiLayout(const BasicValues& v, DvkUiLayoutRecord& r);
void writeLight(const BasicValues& v, DvkLightRecord& r);
void writeVolume(const BasicValues& v, DvkBlock8& r);
void writeVoice(const BasicValues& v, DvkBlock128& r);
void writeVerify(const RecognitionValues& v, DvkVerifyRecord& r);
void writeDisplay(const RecognitionValues& v, DvkBlock64& r);
void writeStranger(const RecognitionValues& v, DvkBlock64& r);
void writePassMode(const RecognitionValues& v, DvkBlock32& r);
void writeWiegand(const PeripheralValues& v, DvkWiegandRecord& r);
void writeSerialOut(const PeripheralValues& v, DvkBlock64& r);
void writeIoOut(const PeripheralValues& v, DvkSwitchOutRecord& r);
void writeDevSetup(const PeripheralValues& v, DvkDevInfoRecord& r);
void writeGate(const PeripheralValues& v, DvkBlock4& r);
void writeInputFun(const PeripheralValues& v, DvkBlock16& r);
void writeInput(const PeripheralValues& v, DvkInputParamRecord& r);
void writeTemperature(const PeripheralValues& v, DvkBlock68& r);
// False when a number field does not convert (nothing is sent then).
bool writeVideo(const VideoValues& v, DvkExposureRecord& r);
void writeWdr(const VideoValues& v, DvkBlock48& r);
bool writeQuality(const VideoValues& v, DvkSnapshotRecord& r);
void writeRs485(const SerialValues& v, DvkRs485Record& r);

// "恢复默认值" of the recognition group.
void restoreRecognitionDefaults(RecognitionValues& v);

// Range checks on typing: the text to put back ("" keeps it) and the message.
struct RangeCheck {
    bool ok = true;
    QString reset, message;
};
RangeCheck checkStrangerSeconds(const QString& t);
RangeCheck checkPulse(const QString& t);
RangeCheck checkDelay(const QString& t);
RangeCheck checkGain(const QString& t);
RangeCheck checkBrightness(const QString& t);

// Version texts of SysVersionRecord, each up to its first zero.
struct VersionTexts {
    QString kernel, fileSystem, software, hardware, devType, serial;
};
VersionTexts versionTexts(const DvkVersionRecord& r);

// ---- opening a group: the queries in order, a line for each ----
using LineFn = std::function<void(const QString&)>;
void queryBasic(int handle, BasicValues& v, const LineFn& line);
void queryRecognition(int handle, RecognitionValues& v, const LineFn& line);
void queryPeripheral(int handle, PeripheralValues& v, const LineFn& line);
void queryVideo(int handle, VideoValues& v, const LineFn& line);
void queryRs485(int handle, SerialValues& v, const LineFn& line);
void setVideo(int handle, const VideoValues& v, const LineFn& line);
void setRs485(int handle, const SerialValues& v, const LineFn& line);

// The "设 置" worker. The values are copied when it is made (on the user
// interface thread); one worker writes at a time: start() refuses while
// another is running.
class MyThread35 {
public:
    struct Snapshot {
        BasicValues basic;
        RecognitionValues recognition;
        PeripheralValues peripheral;
    };
    MyThread35(int handle, QString code, Snapshot values, LineFn line, std::function<void()> done = {});
    ~MyThread35();  // joins
    bool start();   // false while another worker writes
    void join();
    static bool running();

private:
    void run();
    int handle_;
    QString code_;
    Snapshot v_;
    LineFn line_;
    std::function<void()> done_;
    std::thread thread_;
    bool owns_ = false;
};

}  // namespace devices
