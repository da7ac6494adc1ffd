// The parameter groups against a fixture terminal that keeps what is set:
// each record is set on the terminal, read into the controls' values,
// changed, written by MyThread35 (or the group's own setter) and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include <Devlinka.h>

#include "devices/param_groups.h"
#include "devices/wrapper_records.h"
#include "foundation/texts/texts.h"
#include "terminal.h"
#include "wire.h"
#include "testing/testkit.h"

namespace {

using namespace devices;

// Gives each test a newly initialised library, its own terminal and a connected handle h. Tests
// put records on the terminal with direct library calls, then use the group functions or the
// worker, and check the result with direct queries, so the code under test does not vouch for
// itself.
class Groups : public ::testing::Test {
protected:
    void SetUp() override {
        // The texts are loaded first because the expected log lines and item names are in this
        // language.
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
        testkit::usePrivatePicturePorts();
        ASSERT_EQ(Dvk_Init(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        // The records below are filled by strcpy from UTF-8 literals, so the group code has to
        // read and write its texts in the same coding.
        setLibraryTextCoding(TextCoding::Utf8);
        bool up = false;
        // The start is repeated with new ports until one pair can be opened, at most ten times.
        for (int i = 0; i < 10 && !up; ++i)
            up = term.start(static_cast<std::uint16_t>(testkit::heldPort()), static_cast<std::uint16_t>(testkit::heldPort()));
        ASSERT_TRUE(up);
        h = Dvk_AddCamera("127.0.0.1");
        ASSERT_GE(h, 0);
        ASSERT_EQ(Dvk_ConnCamera(h, term.port(), 3), 0);
    }
    void TearDown() override {
        // The client side closes before the terminal it is connected to.
        Dvk_UNinit();
        term.stop();
    }
    // Runs the worker to its end and returns its lines.
    QStringList write(const QString& code, const MyThread35::Snapshot& s) {
        QStringList lines;
        // The worker reports lines through the callback while this thread goes on, so the list is
        // guarded.
        std::mutex m;
        MyThread35 w(h, code, s, [&](const QString& l) {
            std::lock_guard lock(m);
            lines << l;
        });
        // An EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(w.start());
        // The join must come before the return: the callback holds references to the local list
        // and mutex, and the list is complete only once the worker has ended.
        w.join();
        return lines;
    }
    devfixture::Terminal term;
    int h = -1;
};

TEST_F(Groups, BasicRecordsReadWrittenAndReadBack) {
    // Known records are put on the terminal first. Some carry values that no control shows, so the
    // later write proves that it starts from the queried record and not from an empty one.
    DvkLightRecord light{};
    light.fillLight = 1;
    light.b1 = 1;
    light.b2 = 40;            // not shown: kept through the write
    light.screenOffMin = 5;
    ASSERT_EQ(Dvk_ParkLedLightSetup(h, &light), 0);
    DvkBlock8 vol{};
    // The volume is byte 1 of its block; byte 0 stays zero here.
    vol.data[1] = 9;
    ASSERT_EQ(Dvk_SetAudioVol(h, &vol), 0);
    DvkUiLayoutRecord ui{};
    std::strcpy(ui.text0, "keep");
    std::strcpy(ui.title, "大门终端");
    ui.showUi = 1;
    ASSERT_EQ(Dvk_UiLayoutEx(h, &ui), 0);
    DvkBlock128 voice{};
    voice.data[0] = 4;
    voice.data[1] = 2;
    ASSERT_EQ(Dvk_VoiceTips(h, &voice), 0);

    BasicValues v;
    QStringList lines;
    queryBasic(h, v, [&](const QString& l) { lines << l; });
    EXPECT_EQ(v.light, 1);
    // The record holds minutes and the control holds a list index: 2 minutes is index 2, 5 is
    // index 3 and 10 is index 4.
    EXPECT_EQ(v.screenOff, 3) << "5 minutes selects \"5分钟\"";
    EXPECT_EQ(v.volume, 9);
    EXPECT_EQ(v.title, "大门终端");
    EXPECT_EQ(v.ui, 1);
    // Voice prompts are stored one higher than their index: 4 reads as 3 and 2 as 1. In the other
    // direction index 0 is written as 1, as the last two checks of this test show.
    EXPECT_EQ(v.voiceOk, 3);
    EXPECT_EQ(v.voiceFail, 1);
    // One line comes back for each of the four records queried.
    ASSERT_EQ(lines.size(), 4);
    for (const QString& l : lines) EXPECT_TRUE(l.endsWith(":OK") || l.endsWith("ReInt:0")) << l.toStdString();

    v.screenOff = 4;   // "10分钟"
    v.light = 2;
    v.volume = 15;
    v.title = "新名字";
    v.ui = 0;
    v.voiceOk = 0;
    v.voiceFail = 0;
    // The worker takes its values from a snapshot, and the code "Set00" picks the basic group out
    // of it.
    MyThread35::Snapshot s;
    s.basic = v;
    const QStringList out = write("Set00", s);
    ASSERT_EQ(out.size(), 4);
    for (const QString& l : out) EXPECT_TRUE(l.startsWith("设置") && l.endsWith(":OK")) << l.toStdString();

    DvkLightRecord l2{};
    ASSERT_EQ(Dvk_QueryParkLedLightSetup(h, &l2), 0);
    EXPECT_EQ(l2.fillLight, 2);
    EXPECT_EQ(l2.screenOffMin, 10);
    // Byte b2 has no control. It is still 40 because the worker queries the light record and
    // changes just the fields it knows.
    EXPECT_EQ(l2.b2, 40);
    DvkBlock8 v2{};
    ASSERT_EQ(Dvk_QueryAudioVol(h, &v2), 0);
    EXPECT_EQ(v2.data[1], 15);
    DvkUiLayoutRecord u2{};
    ASSERT_EQ(Dvk_QueryUiLayoutEx(h, &u2), 0);
    EXPECT_STREQ(u2.title, "新名字");
    EXPECT_EQ(u2.showUi, 0);
    EXPECT_STREQ(u2.text0, "keep") << "bytes the page does not name come from the query";
    DvkBlock128 t2{};
    ASSERT_EQ(Dvk_QueryVoiceTips(h, &t2), 0);
    EXPECT_EQ(t2.data[0], 1);
    EXPECT_EQ(t2.data[1], 1);
}

TEST_F(Groups, RecognitionRecordsReadWrittenAndReadBack) {
    DvkVerifyRecord ver{};
    ver.compare = 80;
    ver.liveness = 35;
    // A marker in a byte without a control, to be found again after the write.
    ver.b2 = 77;
    ver.detect = 60;
    ver.speed = 2;
    ver.interval = 9;
    ver.multiFace = 1;
    ver.distance = 4;
    ver.livenessLevel = 1;
    ver.helmet = 1;
    ver.mask = 1;
    ASSERT_EQ(Dvk_VerifyParam(h, &ver), 0);
    DvkBlock32 pass{};
    pass.data[0] = 5;
    ASSERT_EQ(Dvk_OpenDoorMode(h, &pass), 0);
    DvkBlock64 disp{};
    std::strcpy(reinterpret_cast<char*>(disp.data), "欢迎");
    // The text takes bytes 0 to 31 and the choice is byte 32, where 10 stands for custom text.
    disp.data[32] = 10;
    ASSERT_EQ(Dvk_DisplayMode(h, &disp), 0);
    DvkBlock64 str{};
    std::strcpy(reinterpret_cast<char*>(str.data), "请登记");
    // Behind the text come single bytes: 32 the voice choice, 33 the recognition switch, 34 the
    // seconds and 35 the pass switch.
    str.data[32] = 10;
    str.data[33] = 1;
    str.data[34] = 7;
    str.data[35] = 1;
    ASSERT_EQ(Dvk_StrangerParam(h, &str), 0);

    RecognitionValues v;
    queryRecognition(h, v, {});
    // Three sliders run at twice the threshold. Slider 1 is compare (80 gives 160), slider 3 is
    // liveness (35 gives 70) and slider 2 is detect (60 gives 120), so the slider numbers do not
    // follow the order of the record's fields.
    EXPECT_EQ(v.slider1, 160) << "a threshold of 80 shows the slider at 160";
    EXPECT_EQ(v.slider3, 70);
    EXPECT_EQ(v.slider2, 120);
    // The interval slider is not doubled: 9 stays 9.
    EXPECT_EQ(v.slider4, 9);
    EXPECT_EQ(v.speed, 2);
    EXPECT_EQ(v.detectMode, 1);
    EXPECT_EQ(v.distance, 4);
    EXPECT_EQ(v.livenessLevel, 1);
    EXPECT_EQ(v.helmet, 1);
    EXPECT_EQ(v.mask, 1);
    EXPECT_EQ(v.passMode, 5);
    // The same stored value 10 is index 1 in the display list but index 2 in the stranger voice
    // list, so the two need separate mappings.
    EXPECT_EQ(v.display, 1);
    EXPECT_EQ(v.displayText, "欢迎");
    EXPECT_EQ(v.strangerVoice, 2) << "stranger voice 10 selects \"自定义语音\"";
    EXPECT_EQ(v.strangerText, "请登记");
    EXPECT_EQ(v.strangerSeconds, "7");
    EXPECT_EQ(v.strangerPass, 1);

    // Unchanged thresholds go back as they came; then the defaults.
    MyThread35::Snapshot s;
    s.recognition = v;
    // Three values are moved away from what was read, so the stranger and display records must
    // change while the thresholds and the pass mode stay.
    s.recognition.strangerSeconds = "10";
    s.recognition.strangerVoice = 1;
    s.recognition.display = 0;
    EXPECT_EQ(write("Set01", s).size(), 4);
    DvkVerifyRecord r{};
    ASSERT_EQ(Dvk_QueryVerifyParam(h, &r), 0);
    // Each slider is halved on the way out: 160, 70 and 120 return as 80, 35 and 60, with no drift
    // from a read followed by a write.
    EXPECT_EQ(r.compare, 80);
    EXPECT_EQ(r.liveness, 35);
    EXPECT_EQ(r.detect, 60);
    EXPECT_EQ(r.b2, 77) << "byte 2 passes through from the query";
    DvkBlock64 s2{};
    ASSERT_EQ(Dvk_QueryStrangerParam(h, &s2), 0);
    EXPECT_EQ(s2.data[34], 10);
    EXPECT_EQ(s2.data[32], 1);
    EXPECT_EQ(s2.data[0], 0) << "the custom text goes only with \"自定义语音\"";
    DvkBlock64 d2{};
    ASSERT_EQ(Dvk_QueryDisplayMode(h, &d2), 0);
    EXPECT_EQ(d2.data[32], 0);
    DvkBlock32 p2{};
    ASSERT_EQ(Dvk_QueryOpenDoorMode(h, &p2), 0);
    EXPECT_EQ(p2.data[0], 5);

    // This changes the snapshot in memory; the terminal sees the defaults only after the next
    // write.
    restoreRecognitionDefaults(s.recognition);
    write("Set01", s);
    ASSERT_EQ(Dvk_QueryVerifyParam(h, &r), 0);
    // The default compare threshold equals the earlier value, so the other fields are the ones
    // that show the defaults arrived.
    EXPECT_EQ(r.compare, 80);
    EXPECT_EQ(r.detect, 70);
    EXPECT_EQ(r.liveness, 50);
    EXPECT_EQ(r.interval, 60);
    EXPECT_EQ(r.distance, 0);
    EXPECT_EQ(r.livenessLevel, 2);
}

TEST_F(Groups, PeripheralRecordsReadWrittenAndReadBack) {
    DvkDevInfoRecord dev{};
    // No control holds this text. It must survive the write that changes the direction beside it.
    std::strcpy(dev.text16, "keep");
    dev.direction = 1;
    ASSERT_EQ(Dvk_DevInfoSetup(h, &dev), 0);
    DvkBlock16 fun{};
    fun.data[0] = 1;
    ASSERT_EQ(Dvk_IOInputFun(h, &fun), 0);
    DvkInputParamRecord in{};
    // The input number is part of the record, so parameters belong to one numbered input.
    in.number = 0;
    in.detect = 2;
    in.holdTime = 350;
    ASSERT_EQ(Dvk_IOInputParam(h, &in), 0);
    DvkBlock4 gate{};
    gate.data[0] = 2;
    ASSERT_EQ(Dvk_OnlineOpenDoorMode(h, &gate), 0);
    DvkWiegandRecord wg{};
    wg.format = 1;
    // Content 10 means custom text and reads as index 3; the contents below it equal their index.
    wg.content = 10;
    wg.input = 3;
    std::strcpy(wg.custom, "W1");
    ASSERT_EQ(Dvk_WeiGenParam(h, &wg), 0);
    DvkBlock64 ser{};
    ser.data[32] = 3;
    ASSERT_EQ(Dvk_SerialOutMode(h, &ser), 0);
    DvkSwitchOutRecord io{};
    io.enable = 1;
    io.level = 1;
    // Both times need more than 16 bits. Cut to 16 bits, 100000 would become 34464 and 65536 would
    // become 0, so a narrow field anywhere on the way would show up.
    io.pulseMs = 100000;
    io.delayMs = 65536;
    ASSERT_EQ(Dvk_IOPutOutMode(h, &io), 0);
    DvkBlock68 temp{};
    temp.data[0] = 1;
    // The protocol is stored one higher than its index: 3 reads as 2, and index 0 is later written
    // as 1.
    temp.data[1] = 3;
    ASSERT_EQ(Dvk_TemperatureCheckConfigSetup(h, &temp), 0);

    PeripheralValues v;
    queryPeripheral(h, v, {});
    EXPECT_TRUE(v.entry);
    EXPECT_EQ(v.inputFun, 1);
    EXPECT_EQ(v.detectType, 2);
    EXPECT_EQ(v.validTime, "350");
    EXPECT_EQ(v.gate, 2);
    EXPECT_EQ(v.wgType, 1);
    EXPECT_EQ(v.wgContent, 3);
    EXPECT_EQ(v.hid, 3);
    EXPECT_EQ(v.wgText, "W1");
    EXPECT_EQ(v.serialContent, 2) << "serial output 3 is index 2";
    EXPECT_TRUE(v.ioOn);
    EXPECT_EQ(v.ioLevel, 1);
    EXPECT_EQ(v.pulse, "100000");
    EXPECT_EQ(v.delay, "65536");
    EXPECT_TRUE(v.tempOn);
    EXPECT_EQ(v.tempProtocol, 2);

    // Nearly every control is changed, so an old value left on the terminal shows up below. The
    // input function keeps its value and must come back as 1.
    v.entry = false;
    v.serialContent = 1;          // "输出人员ID" writes 2
    v.wgContent = 1;
    v.ioOn = false;
    v.pulse = "0";
    v.delay = "100000";
    // The write now addresses input 1, while the record set above belongs to input 0.
    v.inputNo = 1;
    v.detectType = 0;
    v.validTime = "200";
    v.tempOn = false;
    v.tempProtocol = 0;
    v.gate = 1;
    MyThread35::Snapshot s;
    s.peripheral = v;
    const QStringList out = write("Set02", s);
    // One line for each of the eight peripheral records.
    EXPECT_EQ(out.size(), 8);

    DvkDevInfoRecord d2{};
    ASSERT_EQ(Dvk_QueryDevSetup(h, &d2), 0);
    EXPECT_EQ(d2.direction, 2) << "the exit button writes 2";
    EXPECT_STREQ(d2.text16, "keep");
    DvkBlock64 s2{};
    ASSERT_EQ(Dvk_QuerySerialOutMode(h, &s2), 0);
    // The serial list has no entry for zero, so index 1 is written as 2.
    EXPECT_EQ(s2.data[32], 2);
    DvkWiegandRecord w2{};
    ASSERT_EQ(Dvk_QueryWeiGenParam(h, &w2), 0);
    EXPECT_EQ(w2.content, 1);
    // The control value still holds "W1", but content 1 is not the custom choice, so the text
    // field goes out empty.
    EXPECT_EQ(w2.custom[0], 0);
    DvkSwitchOutRecord i2{};
    ASSERT_EQ(Dvk_QueryIOPutOutMode(h, &i2), 0);
    EXPECT_EQ(i2.enable, 0);
    EXPECT_EQ(i2.pulseMs, 0u);
    EXPECT_EQ(i2.delayMs, 100000u);
    DvkInputParamRecord n2{};
    // The number is filled in before the query because it tells the terminal which input is meant;
    // the reply repeats it.
    n2.number = 1;
    ASSERT_EQ(Dvk_QueryIOInputParam(h, &n2), 0);
    EXPECT_EQ(n2.number, 1);
    EXPECT_EQ(n2.holdTime, 200u);
    DvkBlock16 f2{};
    ASSERT_EQ(Dvk_QueryIOInputFun(h, &f2), 0);
    EXPECT_EQ(f2.data[0], 1);
    DvkBlock68 t2{};
    ASSERT_EQ(Dvk_QueryTemperatureCheckConfig(h, &t2), 0);
    EXPECT_EQ(t2.data[0], 0);
    EXPECT_EQ(t2.data[1], 1);
    DvkBlock4 g2{};
    ASSERT_EQ(Dvk_QueryOnlineOpenDoorMode(h, &g2), 0);
    EXPECT_EQ(g2.data[0], 1);
}

TEST_F(Groups, CustomTextsWriteTenAndAreCutToTheirField) {
    MyThread35::Snapshot s;
    // Index 3 is the custom entry in both lists and is written as 10, not as index plus one or as
    // the index itself.
    s.peripheral.serialContent = 3;
    // The field holds 32 bytes and the choice byte follows directly. Without the cut, the 33rd 'x'
    // would overwrite the 10 at byte 32.
    s.peripheral.serialText = QString(40, 'x');
    s.peripheral.wgContent = 3;
    s.peripheral.wgText = "卡号";
    write("Set02", s);
    DvkBlock64 ser{};
    ASSERT_EQ(Dvk_QuerySerialOutMode(h, &ser), 0);
    EXPECT_EQ(ser.data[32], 10);
    // Compared by length because a text that fills the field leaves no room for a terminating
    // zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ser.data), 32), std::string(32, 'x'));
    DvkWiegandRecord wg{};
    ASSERT_EQ(Dvk_QueryWeiGenParam(h, &wg), 0);
    EXPECT_EQ(wg.content, 10);
    EXPECT_STREQ(wg.custom, "卡号");
}

TEST_F(Groups, FailuresGiveTheirLineAndTheWorkerGoesOn) {
    // The terminal answers writes under this id with result 5, which must appear unchanged in the
    // log line.
    term.setSettingResult(0x0001506D, 5);   // volume refused
    MyThread35::Snapshot s;
    const QStringList out = write("Set00", s);
    ASSERT_EQ(out.size(), 4);
    // The volume is the third record written. The fourth line proves that a refusal does not end
    // the worker's run.
    EXPECT_EQ(out[2], "设置" + texts::DeviceText(19) + ":Fail,ReInt:5");
    EXPECT_TRUE(out[3].endsWith(":OK"));
}

TEST_F(Groups, ASecondWriterIsRefusedWhileOneRuns) {
    term.setSplitReplies(true);   // slow replies keep the first worker busy
    MyThread35::Snapshot s;
    // The line callback is left empty, since this test looks at the start results alone.
    MyThread35 first(h, "Set02", s, {});
    ASSERT_TRUE(first.start());
    // This is a separate object with its own snapshot, so the refusal comes from a running state
    // shared between the workers and not from the object itself.
    MyThread35 second(h, "Set02", s, {});
    EXPECT_FALSE(second.start());
    EXPECT_TRUE(MyThread35::running());
    // The second worker never started, so the first is the one to wait for. The shared state is
    // free again after its join, and a third writer can start.
    first.join();
    EXPECT_FALSE(MyThread35::running());
    MyThread35 third(h, "Set00", s, {});
    EXPECT_TRUE(third.start());
    third.join();
}

TEST_F(Groups, VideoAndSerialRecordsReadWrittenAndReadBack) {
    // The modes and the shutter limit are chosen so that the record value differs from the list
    // index, which exposes a mapping left out on either side.
    DvkExposureRecord e{};
    e.shutterMode = 2;
    e.gainMode = 1;
    e.source = 1;
    e.shutterLimit = 20000;
    e.gainLimit = 12;
    e.brightness = 66;
    ASSERT_EQ(Dvk_VideoParaSetup(h, &e), 0);
    DvkBlock48 w{};
    w.data[0] = 1;
    ASSERT_EQ(Dvk_ImageWDR(h, &w), 0);
    DvkSnapshotRecord q{};
    q.quality = 90;
    q.type = 1;
    ASSERT_EQ(Dvk_ImageQualitySetup(h, &q), 0);
    DvkRs485Record rs{};
    rs.baud = 7;
    rs.dataBits = 7;
    rs.stopBits = 2;
    rs.parity = 2;
    ASSERT_EQ(Dvk_RS485Setup(h, &rs), 0);

    VideoValues v;
    queryVideo(h, v, {});
    // Both modes are stored one higher than their index, while the sensor source is used as it is.
    EXPECT_EQ(v.shutterMode, 1) << "2 shows \"自动\"";
    EXPECT_EQ(v.gainMode, 0) << "1 shows \"手动\"";
    EXPECT_EQ(v.sensor, 1);
    // The limit 20000 is looked up among the list's values and found at index 3.
    EXPECT_EQ(v.shutterLimit, 3);
    EXPECT_EQ(v.gain, "12");
    EXPECT_EQ(v.brightness, "66");
    EXPECT_TRUE(v.wdr);
    EXPECT_EQ(v.snapType, 1);
    EXPECT_EQ(v.quality, "90");
    SerialValues sv;
    queryRs485(h, sv, {});
    EXPECT_EQ(sv.baud, 7);
    // Data bits run from 5, so 7 is index 2 and 8 is index 3. Stop bits are one higher than their
    // index; baud and parity equal theirs.
    EXPECT_EQ(sv.dataBits, 2) << "data bits 7 select item \"7\"";
    EXPECT_EQ(sv.stopBits, 1);
    EXPECT_EQ(sv.parity, 2);

    // Written without change of the modes: 2 and 1 go back.
    v.wdr = false;
    v.quality = "50";
    QStringList lines;
    // The video group is written by its own setter on the calling thread, so the lines need no
    // lock and are complete on return.
    setVideo(h, v, [&](const QString& l) { lines << l; });
    // One line each for exposure, WDR and snapshot.
    EXPECT_EQ(lines.size(), 3);
    DvkExposureRecord e2{};
    ASSERT_EQ(Dvk_QueryVideoParaSetup(h, &e2), 0);
    EXPECT_EQ(e2.shutterMode, 2);
    EXPECT_EQ(e2.gainMode, 1);
    EXPECT_EQ(e2.source, 1);
    EXPECT_EQ(e2.shutterLimit, 20000u);
    EXPECT_EQ(e2.gainLimit, 12);
    EXPECT_EQ(e2.brightness, 66);
    DvkBlock48 w2{};
    ASSERT_EQ(Dvk_QueryImageWDR(h, &w2), 0);
    EXPECT_EQ(w2.data[0], 0);
    DvkSnapshotRecord q2{};
    ASSERT_EQ(Dvk_QueryImageQualitySetup(h, &q2), 0);
    EXPECT_EQ(q2.quality, 50);
    EXPECT_EQ(q2.type, 1);

    sv.baud = 3;
    sv.dataBits = 3;
    sv.stopBits = 0;
    sv.parity = 0;
    setRs485(h, sv, {});
    DvkRs485Record r2{};
    ASSERT_EQ(Dvk_QueryRS485Setup(h, &r2), 0);
    EXPECT_EQ(r2.baud, 3);
    // Index 3 goes out as 8 data bits and index 0 as 1 stop bit.
    EXPECT_EQ(r2.dataBits, 8);
    EXPECT_EQ(r2.stopBits, 1);
    EXPECT_EQ(r2.parity, 0);

    // A non-numeric field stops the write before any device call.
    const int before = term.received(0x00012000);
    v.gain = "abc";
    // The list still holds the lines of the successful write and has to be emptied for the check
    // below to mean anything.
    lines.clear();
    setVideo(h, v, [&](const QString& l) { lines << l; });
    // No line and no new request: the text is converted before the first device call, so a bad
    // field cannot leave a group half written.
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(term.received(0x00012000), before);
}

TEST(GroupValues, UnknownShutterValueLeavesNoItemAndRangeChecks) {
    texts::CurrentLanguage = 0;
    texts::LoadPublicTexts();
    DvkExposureRecord e{};
    // 12345 matches no entry of the shutter list.
    e.shutterLimit = 12345;
    VideoValues v;
    readVideo(e, v);
    EXPECT_EQ(v.shutterLimit, -1);
    DvkExposureRecord out{};
    // Without a selected entry there is no limit to write, so the conversion fails instead of
    // inventing one.
    EXPECT_FALSE(writeVideo(v, out));

    // One call of a range check: the text typed, whether it is accepted, and the text the field is
    // reset to when it is not.
    struct Row {
        RangeCheck (*check)(const QString&);
        const char* text;
        bool ok;
        const char* reset;
    };
    // The rows sit on the edges: 10 seconds pass and 11 do not, a pulse of 100000 passes and
    // 100001 does not. Letters are refused, while an empty seconds field is accepted.
    const Row rows[] = {
        {checkStrangerSeconds, "10", true, ""}, {checkStrangerSeconds, "11", false, "3"},
        {checkStrangerSeconds, "a", false, "3"}, {checkStrangerSeconds, "", true, ""},
        {checkPulse, "100000", true, ""},       {checkPulse, "100001", false, "500"},
        {checkDelay, "-1", false, "0"},         {checkGain, "16", false, "7"},
        {checkBrightness, "101", false, "80"},  {checkBrightness, "0", true, ""},
    };
    for (const Row& r : rows) {
        const RangeCheck c = r.check(r.text);
        EXPECT_EQ(c.ok, r.ok) << r.text;
        EXPECT_EQ(c.reset, QString(r.reset)) << r.text;
        // A message is present exactly when the text is refused, as is a reset text.
        EXPECT_EQ(c.message.isEmpty(), r.ok) << r.text;
    }
}

TEST(GroupValues, VersionTextsComeFromTheirOffsets) {
    DvkVersionRecord r{};
    // The record is filled through raw offsets rather than member names, so the test fixes where
    // each text lies.
    auto* b = reinterpret_cast<char*>(&r);
    std::strcpy(b, "k1");
    std::strcpy(b + 64, "fs2");
    std::strcpy(b + 128, "app3");
    std::strcpy(b + 256, "A1C9");
    // The surrounding blanks must be removed from the device type.
    std::strcpy(b + 320, "  FR300  ");
    // The text fills its 64 bytes, so the reader has to stop by length and not search for a zero.
    std::memset(b + 384, 'S', 64);   // no terminating zero: cut at 64
    const VersionTexts t = versionTexts(r);
    EXPECT_EQ(t.kernel, "k1");
    EXPECT_EQ(t.fileSystem, "fs2");
    EXPECT_EQ(t.software, "app3");
    EXPECT_EQ(t.hardware, "A1C9");
    EXPECT_EQ(t.devType, "FR300");
    EXPECT_EQ(t.serial, QString(64, 'S'));
}

}  // namespace

namespace {

// One row per record: what the controls hold goes out as these bytes (wire
// order, integers most significant byte first) and comes back the same.
TEST_F(Groups, EveryRecordOnTheWireAndReadBack) {
    // The records the worker queries before writing exist on the terminal.
    DvkUiLayoutRecord ui{};
    ASSERT_EQ(Dvk_UiLayoutEx(h, &ui), 0);
    DvkLightRecord light{};
    ASSERT_EQ(Dvk_ParkLedLightSetup(h, &light), 0);
    DvkBlock8 vol{};
    ASSERT_EQ(Dvk_SetAudioVol(h, &vol), 0);
    DvkVerifyRecord ver{};
    ASSERT_EQ(Dvk_VerifyParam(h, &ver), 0);
    DvkBlock4 gate{};
    ASSERT_EQ(Dvk_OnlineOpenDoorMode(h, &gate), 0);
    // One snapshot serves all three groups, with values that mostly differ from zero so that a
    // field left out is noticed.
    MyThread35::Snapshot s;
    s.basic.title = "T";
    s.basic.light = 1;
    s.basic.screenOff = 2;          // "2分钟"
    s.basic.volume = 7;
    s.basic.voiceOk = 6;
    s.basic.voiceFail = 1;
    s.basic.ui = 1;
    s.recognition.slider1 = 150;    // 75
    s.recognition.slider2 = 90;     // 45
    // An odd position: 61 / 2 is 30 in whole numbers, so this slider cannot return to where it
    // was.
    s.recognition.slider3 = 61;     // 30
    s.recognition.slider4 = 200;
    s.recognition.speed = 1;
    s.recognition.detectMode = 1;
    s.recognition.distance = 6;
    s.recognition.livenessLevel = 0;
    s.recognition.helmet = 1;
    s.recognition.mask = 1;
    s.recognition.passMode = 3;
    s.recognition.display = 1;
    s.recognition.displayText = "D";
    s.recognition.strangerRecog = 0;
    s.recognition.strangerSeconds = "10";
    s.recognition.strangerVoice = 2;
    s.recognition.strangerText = "S";
    s.recognition.strangerPass = 1;
    s.peripheral.entry = false;
    s.peripheral.wgType = 1;
    s.peripheral.wgContent = 2;
    s.peripheral.hid = 3;
    s.peripheral.serialContent = 0;   // index 0 writes 1
    s.peripheral.ioOn = true;
    s.peripheral.ioLevel = 1;
    s.peripheral.pulse = "100000";
    s.peripheral.delay = "70000";
    s.peripheral.gate = 2;
    s.peripheral.inputFun = 2;
    s.peripheral.inputNo = 1;
    s.peripheral.detectType = 2;
    s.peripheral.validTime = "300";
    s.peripheral.tempOn = true;
    s.peripheral.tempProtocol = 2;
    // Each code writes its own group, 4 + 4 + 8 records, which are the sixteen rows checked below.
    for (const char* code : {"Set00", "Set01", "Set02"}) {
        for (const QString& l : write(code, s)) EXPECT_TRUE(l.endsWith(":OK")) << l.toStdString();
    }

    // One expected number: its offset in the body, its value and its width in bytes.
    struct Byte {
        std::size_t at;
        std::uint32_t value;
        int width;   // 1, 2 or 4 bytes
    };
    struct Row {
        const char* record;
        std::uint32_t id;
        std::vector<Byte> bytes;
    };
    // Values are listed as they are on the wire, after conversion: voice index 6 is 7, display
    // index 1 is 10, temperature protocol index 2 is 3. The zero after 'T' checks that the title
    // is terminated, and the four-byte times start at offsets 4 and 8.
    const std::vector<Row> rows = {
        {"fill light", 0x00015014, {{0, 1, 1}, {3, 2, 1}}},
        {"volume", 0x0001506D, {{1, 7, 1}}},
        {"UI layout", 0x0001DB4C, {{100, 'T', 1}, {101, 0, 1}, {202, 1, 1}}},
        {"voice prompts", 0x00015093, {{0, 7, 1}, {1, 2, 1}}},
        {"recognition", 0x0001D002,
         {{0, 75, 1}, {1, 30, 1}, {3, 45, 1}, {4, 1, 1}, {5, 200, 1}, {6, 1, 1}, {7, 6, 1}, {8, 0, 1}, {9, 1, 1}, {10, 1, 1}}},
        {"pass mode", 0x0001D006, {{0, 3, 1}}},
        {"display", 0x0001D00A, {{0, 'D', 1}, {32, 10, 1}}},
        {"stranger", 0x0001D00C, {{0, 'S', 1}, {32, 10, 1}, {33, 0, 1}, {34, 10, 1}, {35, 1, 1}}},
        {"device setup", 0x00010002, {{176, 2, 1}}},
        {"gate mode", 0x0001D01E, {{0, 2, 1}}},
        {"Wiegand", 0x0001D004, {{32, 1, 1}, {33, 2, 1}, {34, 3, 1}}},
        {"serial output", 0x0001D009, {{32, 1, 1}}},
        {"IO output", 0x0001D010, {{0, 1, 1}, {1, 0, 1}, {2, 1, 1}, {4, 100000, 4}, {8, 70000, 4}}},
        {"IO input function", 0x0001D01A, {{0, 2, 1}}},
        {"IO input", 0x0001D01B, {{0, 1, 1}, {1, 2, 1}, {8, 300, 4}}},
        {"temperature", 0x0001D020, {{0, 1, 1}, {1, 3, 1}}},
    };
    for (const Row& r : rows) {
        std::vector<std::uint8_t> wire = term.lastBody(r.id);
        // A record that was never written is reported and skipped, so the remaining rows are still
        // checked.
        if (wire.empty()) {
            ADD_FAILURE() << r.record << ": nothing written under its id";
            continue;
        }
        for (const Byte& b : r.bytes) {
            // The last byte of the number must lie inside the body: offset 8 with width 4 needs
            // byte 11. This one is fatal because the next line would read past the end.
            ASSERT_LT(b.at + static_cast<std::size_t>(b.width) - 1, wire.size()) << r.record;
            const std::uint32_t got = b.width == 4   ? devfixture::get32(wire, b.at)
                                      : b.width == 2 ? devfixture::get16(wire, b.at)
                                                     : wire[b.at];
            EXPECT_EQ(got, b.value) << r.record << " byte " << b.at;
        }
        // The body last received and the body kept must be equal, so the queries below really read
        // what was written.
        EXPECT_EQ(term.stored(r.id), wire) << r.record << ": kept as written, read back by the next query";
    }

    // Read back through the queries into fresh control values.
    BasicValues b;
    queryBasic(h, b, {});
    EXPECT_EQ(b.screenOff, 2);
    EXPECT_EQ(b.voiceOk, 6);
    RecognitionValues g;
    queryRecognition(h, g, {});
    EXPECT_EQ(g.slider1, 150);
    EXPECT_EQ(g.slider2, 90);
    EXPECT_EQ(g.slider3, 60) << "an odd slider position goes back even";
    EXPECT_EQ(g.strangerSeconds, "10");
    PeripheralValues p;
    // The input is chosen before the query, because the 300 was written for input 1.
    p.inputNo = 1;
    queryPeripheral(h, p, {});
    EXPECT_FALSE(p.entry);
    EXPECT_EQ(p.serialContent, 0);
    EXPECT_EQ(p.pulse, "100000");
    EXPECT_EQ(p.delay, "70000");
    EXPECT_EQ(p.validTime, "300");
    EXPECT_EQ(p.tempProtocol, 2);
}

}  // namespace
