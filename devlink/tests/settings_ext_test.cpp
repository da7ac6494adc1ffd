// Image and video, access control, recognition and display settings against
// the terminal fixture: each setting read, changed and read back; the range
// checks, clamps and scalings; the direct queries; texts in both codings.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "terminal_env.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Swaps = std::vector<std::pair<int, int>>;   // offset, width of big-endian fields

Bytes pattern(std::size_t n, int seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return b;
}

Bytes swapped(Bytes b, const Swaps& swaps) {
    for (auto [at, w] : swaps) std::reverse(b.begin() + at, b.begin() + at + w);
    return b;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void put16(Bytes& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void putText(Bytes& b, std::size_t at, std::size_t width, const std::string& t) {
    std::fill(b.begin() + at, b.begin() + at + width, 0);
    std::memcpy(b.data() + at, t.data(), t.size());
}

template <class T>
std::function<int(int, const Bytes&)> setter(int (*fn)(int, const T*)) {
    return [fn](int h, const Bytes& b) {
        T rec;
        std::memcpy(&rec, b.data(), sizeof rec);
        return fn(h, &rec);
    };
}

// Queries into a record whose first bytes come from seed (instance selectors).
template <class T>
std::function<int(int, Bytes&, const Bytes&)> querier(int (*fn)(int, T*)) {
    return [fn](int h, Bytes& out, const Bytes& seed) {
        T rec;
        std::memset(&rec, 0, sizeof rec);
        if (!seed.empty()) std::memcpy(&rec, seed.data(), std::min(seed.size(), sizeof rec));
        int code = fn(h, &rec);
        out.assign(reinterpret_cast<std::uint8_t*>(&rec), reinterpret_cast<std::uint8_t*>(&rec) + sizeof rec);
        return code;
    };
}

struct Row {
    const char* name;
    std::uint32_t id;
    std::size_t size;
    std::function<int(int, const Bytes&)> set;
    std::function<int(int, Bytes&, const Bytes&)> query;   // empty: no query export
    Swaps swaps;
    std::function<void(Bytes&)> fix;      // makes the pattern pass the checks
    std::function<void(Bytes&)> adjust;   // what the library changes before sending
    Bytes selector;                       // leading bytes of the query record
};

const Swaps kPark = {{4, 2}, {6, 2}, {12, 2}, {14, 2}, {20, 2}, {22, 2}};

void fixLayout(Bytes& b) {
    b[32] = 0;
    b[33] = 1;
    b[34] = 20;
    putText(b, 0, 32, "Main");
    putText(b, 36, 16, "In");
    putText(b, 52, 16, "Welcome");
    putText(b, 68, 32, "Pass");
    putText(b, 100, 102, "Gate terminal");
}

std::vector<Row> settingRows() {
    return {
        {"VideoParaSetup", 0x00012000, 12, setter(Dvk_VideoParaSetup), querier(Dvk_QueryVideoParaSetup),
         {{4, 4}, {8, 2}, {10, 2}},
         [](Bytes& b) { b[0] = 1; b[1] = 2; put32(b, 4, 20000); put16(b, 8, 50); }, {}, {}},
        {"ViceVideoParaSetup", 0x00015082, 12, setter(Dvk_ViceVideoParaSetup), querier(Dvk_QueryViceVideoParaSetup),
         {{4, 4}, {8, 2}, {10, 2}},
         [](Bytes& b) { b[0] = 2; b[1] = 1; put32(b, 4, 250000); put16(b, 8, 100); }, {}, {}},
        {"VideoCodeSetup", 0x000F0004, 12, setter(Dvk_VideoCodeSetup), querier(Dvk_QueryVideoCodeSetup), {{4, 4}},
         [](Bytes& b) { b[1] = 11; b[2] = 25; b[3] = 1; put32(b, 4, 2048); b[8] = 1; b[10] = 1; },
         [](Bytes& b) { put32(b, 4, 2048000); }, {}},
        {"ImageQualitySetup", 0x000F0003, 68, setter(Dvk_ImageQualitySetup), querier(Dvk_QueryImageQualitySetup), {},
         [](Bytes& b) { b[2] = 80; }, {}, {}},
        {"ImageCodecSetup", 0x00013006, 68, setter(Dvk_ImageCodecSetup), querier(Dvk_QueryImageCodecSetup), {},
         [](Bytes& b) { b[2] = 100; }, {}, {}},
        {"VideoSubtitleSetup", 0x00012009, 84, setter(Dvk_VideoSubtitleSetup), querier(Dvk_QueryVideoSubtitleSetup),
         {{4, 4}, {8, 4}, {12, 2}, {14, 2}}, [](Bytes& b) { b[0] = 3; b[2] = 0; put32(b, 4, 0); put32(b, 8, 0); }, {},
         {3}},
        {"ImageWDR", 0x00013010, 48, setter(Dvk_ImageWDR), querier(Dvk_QueryImageWDR), {}, {}, {}, {}},
        {"ImageEvSetup", 0x0001300F, 4, setter(Dvk_ImageEvSetup), querier(Dvk_QueryImageEvSetup), {}, {}, {}, {}},
        {"SetImageAdjust", 0x00013020, 4, setter(Dvk_SetImageAdjust), querier(Dvk_QueryImageAdjust), {}, {}, {}, {}},
        {"SetVideoRotate", 0x00050008, 4, setter(Dvk_SetVideoRotate), querier(Dvk_QueryVideoRotate), {}, {}, {}, {}},
        {"SetGateAutoOpen", 0x00015022, 4, setter(Dvk_SetGateAutoOpen), querier(Dvk_QueryGateAutoOpen), {}, {}, {}, {}},
        {"OpenDoorMode", 0x0001D006, 32, setter(Dvk_OpenDoorMode), querier(Dvk_QueryOpenDoorMode), {}, {}, {}, {}},
        {"OnlineOpenDoorMode", 0x0001D01E, 4, setter(Dvk_OnlineOpenDoorMode), querier(Dvk_QueryOnlineOpenDoorMode), {},
         {}, {}, {}},
        {"WeiGenParam", 0x0001D004, 64, setter(Dvk_WeiGenParam), querier(Dvk_QueryWeiGenParam), {},
         [](Bytes& b) { b[32] = 1; }, {}, {}},
        {"WriteWeiGenData", 0x0001D016, 64, setter(Dvk_WriteWeiGenData), {}, {}, {}, {}, {}},
        {"SerialOutMode", 0x0001D009, 64, setter(Dvk_SerialOutMode), querier(Dvk_QuerySerialOutMode), {}, {}, {}, {}},
        {"SetSerialPort", 0x00015043, 4, setter(Dvk_SetSerialPort), {}, {}, {}, {}, {}},
        {"IOPutOutMode", 0x0001D010, 68, setter(Dvk_IOPutOutMode), querier(Dvk_QueryIOPutOutMode), {{4, 4}, {8, 4}},
         [](Bytes& b) { b[1] = 2; }, {}, {}},
        {"IOInputFun", 0x0001D01A, 16, setter(Dvk_IOInputFun), querier(Dvk_QueryIOInputFun), {}, {}, {}, {}},
        {"IOInputParam", 0x0001D01B, 100, setter(Dvk_IOInputParam), querier(Dvk_QueryIOInputParam), {{4, 4}, {8, 4}},
         [](Bytes& b) { b[0] = 1; putText(b, 12, 24, "door sensor"); putText(b, 36, 16, "open"); putText(b, 52, 16, "shut"); },
         {}, {1}},
        {"RS485Setup", 0x00010003, 8, setter(Dvk_RS485Setup), querier(Dvk_QueryRS485Setup), {},
         [](Bytes& b) { b[0] = 1; b[2] = 7; b[3] = 5; b[4] = 2; b[5] = 4; }, {}, {1}},
        {"ParkLedLightSetup", 0x00015014, 4, setter(Dvk_ParkLedLightSetup), querier(Dvk_QueryParkLedLightSetup), {},
         [](Bytes& b) { b[0] = 2; b[1] = 1; b[2] = 100; }, {}, {}},
        {"ParkGatePulseSetup", 0x00015005, 8, setter(Dvk_ParkGatePulseSetup), querier(Dvk_QueryParkGatePulse),
         {{0, 4}, {6, 2}}, [](Bytes& b) { b[4] = 1; b[5] = 3; }, {}, {0, 0, 0, 0, 1}},
        {"SetParkLedManual", 0x00015028, 24, setter(Dvk_SetParkLedManual), querier(Dvk_QueryParkLedManual), kPark, {},
         {}, {}},
        {"SetParkOpenManual", 0x0001506E, 24, setter(Dvk_SetParkOpenManual), querier(Dvk_QueryParkOpenManual), kPark,
         {}, {}, {}},
        {"VerifyParam", 0x0001D002, 36, setter(Dvk_VerifyParam), querier(Dvk_QueryVerifyParam), {},
         [](Bytes& b) { b[0] = 100; b[1] = 90; b[2] = 0; b[3] = 60; b[4] = 3; b[5] = 200; }, {}, {}},
        {"StrangerParam", 0x0001D00C, 64, setter(Dvk_StrangerParam), querier(Dvk_QueryStrangerParam), {}, {}, {}, {}},
        {"DisplayMode", 0x0001D00A, 64, setter(Dvk_DisplayMode), querier(Dvk_QueryDisplayMode), {}, {}, {}, {}},
        {"BroadcastMode", 0x0001D00B, 64, setter(Dvk_BroadcastMode), querier(Dvk_QueryBroadcastMode), {}, {}, {}, {}},
        {"LightColorMode", 0x0001D014, 64, setter(Dvk_LightColorMode), querier(Dvk_QueryLightColorMode), {}, {}, {}, {}},
        {"VoiceTips", 0x00015093, 128, setter(Dvk_VoiceTips), querier(Dvk_QueryVoiceTips), {}, {}, {}, {}},
        {"PlayAudio", 0x0001D01D, 68, setter(Dvk_PlayAudio), querier(Dvk_QueryPlayAudio), {}, {}, {}, {}},
        {"SetAudioVol", 0x0001506D, 8, setter(Dvk_SetAudioVol), querier(Dvk_QueryAudioVol), {}, {}, {}, {}},
        {"UiLayout", 0x0001D013, 256, setter(Dvk_UiLayout), querier(Dvk_QueryUiLayout), {}, fixLayout, {}, {}},
        {"UiLayoutEx", 0x0001DB4C, 256, setter(Dvk_UiLayoutEx), querier(Dvk_QueryUiLayoutEx), {}, fixLayout, {}, {}},
        {"TemperatureCheckConfigSetup", 0x0001D020, 68, setter(Dvk_TemperatureCheckConfigSetup),
         querier(Dvk_QueryTemperatureCheckConfig), {}, {}, {}, {}},
        {"FaceRegSnapOpt", 0x0001D012, 128, setter(Dvk_FaceRegSnapOpt), {}, {}, {}, {}, {}},
        {"FaceRegInfo", 0x0001D007, 44, setter(Dvk_FaceRegInfo), {}, {{0, 4}},
         [](Bytes& b) { putText(b, 20, 24, "Li Lei"); }, {}, {}},
        {"SetupUserInfo", 0x0001D003, 352, setter(Dvk_SetupUserInfo), {}, {}, [](Bytes& b) { putText(b, 60, 24, "Han Mei"); },
         {}, {}},
    };
}

class SettingsExtTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        ASSERT_EQ(connect(), 0);
    }
    void setCoding(std::uint8_t v) {
        std::uint8_t p[128] = {v};
        ASSERT_EQ(Dvk_SetSdkParam(p), 0);
    }
};

TEST_F(SettingsExtTest, EachSettingIsChangedAndReadBack) {
    int seed = 1;
    for (const Row& r : settingRows()) {
        SCOPED_TRACE(r.name);
        Bytes rec = pattern(r.size, seed++);
        if (r.fix) r.fix(rec);
        Bytes sent = rec;
        if (r.adjust) r.adjust(sent);
        ASSERT_EQ(r.set(h, rec), 0);
        EXPECT_EQ(term.stored(r.id), swapped(sent, r.swaps));
        if (!r.query) continue;
        Bytes back;
        ASSERT_EQ(r.query(h, back, r.selector), 0);
        EXPECT_EQ(back, rec);
        // A new value read back after a second change.
        Bytes again = rec;
        again[r.size - 1] ^= 0x5A;
        ASSERT_EQ(r.set(h, again), 0);
        ASSERT_EQ(r.query(h, back, r.selector), 0);
        EXPECT_EQ(back[r.size - 1], again[r.size - 1]);
        // The terminal's refusal comes back as its own code.
        term.setSettingResult(r.id, 21);
        EXPECT_EQ(r.set(h, rec), 21);
        term.setSettingResult(r.id, 0);
        EXPECT_EQ(r.set(32, rec), 4);
    }
}

TEST_F(SettingsExtTest, QuerySelectsTheInstance) {
    struct Row { const char* name; std::uint32_t id; std::function<int()> call; std::uint32_t param; };
    DvkInputParamRecord in{};
    in.number = 1;
    DvkRs485Record line{};
    line.port = 2;
    DvkGatePulseRecord pulse{};
    pulse.barrier = 3;
    DvkSubtitleRecord sub{};
    sub.number = 4;
    term.setStored(0x0001D01B, Bytes(100, 0));
    term.setStored(0x00010003, Bytes(8, 0));
    term.setStored(0x00015005, Bytes(8, 0));
    term.setStored(0x00012009, Bytes(84, 0));
    const Row rows[] = {
        {"input", 0x0001D01B, [&] { return Dvk_QueryIOInputParam(h, &in); }, 1},
        {"rs485", 0x00010003, [&] { return Dvk_QueryRS485Setup(h, &line); }, 2},
        {"barrier", 0x00015005, [&] { return Dvk_QueryParkGatePulse(h, &pulse); }, 3},
        {"overlay", 0x00012009, [&] { return Dvk_QueryVideoSubtitleSetup(h, &sub); }, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.call(), 0);
        const Bytes q = term.lastBody(0x2FFFFFFF);
        ASSERT_EQ(q.size(), 8u);
        EXPECT_EQ(devfixture::get32(q, 0), r.id);
        EXPECT_EQ(devfixture::get32(q, 4), r.param);
    }
}

TEST_F(SettingsExtTest, ChecksRefuseBeforeSending) {
    struct Row { const char* name; std::uint32_t id; std::function<int()> call; };
    DvkVideoCodeRecord code{0, 1, 25, 0, 383, 1, 0, 0, 0};
    DvkExposureRecord exposure{1, 1, 0, 0, 250001, 10, 10};
    DvkExposureRecord badMode{3, 1, 0, 0, 1000, 10, 10};
    DvkSubtitleRecord sub{};
    sub.number = 5;
    DvkWiegandRecord wg{};
    wg.format = 2;
    DvkSwitchOutRecord sw{};
    sw.b1 = 3;
    DvkRs485Record line{0, 0, 3, 4, 1, 0, {0, 0}};
    DvkRs485Record baud{0, 0, 8, 8, 1, 0, {0, 0}};
    DvkLightRecord light{3, 0, 0, 0};
    DvkGatePulseRecord pulse{0, 0, 4, 0};
    DvkVerifyRecord verify{};
    verify.compare = 101;
    DvkUiLayoutRecord layout{};
    layout.b33 = 2;
    DvkUiLayoutRecord title{};
    std::memset(title.title, 'a', 101);
    DvkBlock68 codec{};
    codec.data[2] = 101;
    DvkGateRecord gate{4, 0, {0, 0}};
    DvkUserListPage page{};
    DvkRs485DataRecord data{};
    data.length = 1025;
    static const std::uint8_t bytes[1025] = {};
    const Row rows[] = {
        {"bitRate383", 0x000F0004, [&] { return Dvk_VideoCodeSetup(h, &code); }},
        {"shutter250001", 0x00012000, [&] { return Dvk_VideoParaSetup(h, &exposure); }},
        {"shutterMode3", 0x00015082, [&] { return Dvk_ViceVideoParaSetup(h, &badMode); }},
        {"overlay5", 0x00012009, [&] { return Dvk_VideoSubtitleSetup(h, &sub); }},
        {"overlayQuery5", 0x2FFFFFFF, [&] { return Dvk_QueryVideoSubtitleSetup(h, &sub); }},
        {"codec101", 0x00013006, [&] { return Dvk_ImageCodecSetup(h, &codec); }},
        {"wiegandFormat2", 0x0001D004, [&] { return Dvk_WeiGenParam(h, &wg); }},
        {"switchOut3", 0x0001D010, [&] { return Dvk_IOPutOutMode(h, &sw); }},
        {"dataBits4", 0x00010003, [&] { return Dvk_RS485Setup(h, &line); }},
        {"baud8", 0x00010003, [&] { return Dvk_RS485Setup(h, &baud); }},
        {"fillLight3", 0x00015014, [&] { return Dvk_ParkLedLightSetup(h, &light); }},
        {"pulse4", 0x00015005, [&] { return Dvk_ParkGatePulseSetup(h, &pulse); }},
        {"threshold101", 0x0001D002, [&] { return Dvk_VerifyParam(h, &verify); }},
        {"layout2", 0x0001D013, [&] { return Dvk_UiLayout(h, &layout); }},
        {"title101", 0x0001DB4C, [&] { return Dvk_UiLayoutEx(h, &title); }},
        {"gate4", 0x00015002, [&] { return Dvk_GateSetupEx(h, &gate); }},
        {"output33", 0x0001500F, [&] { return Dvk_WriteGPIOState(h, 33, 0); }},
        {"level2", 0x0001500F, [&] { return Dvk_WriteGPIOState(h, 1, 2); }},
        {"userPage0", 0x2001D001, [&] { return Dvk_QueryUserListRsp(h, &page); }},
        {"rs485Read1025", 0x2001500B, [&] { return Dvk_ReadRS485Data(h, &data); }},
        {"rs485Send1025", 0x00015004, [&] { return Dvk_TransRS485DataEx(h, 1, bytes, 1025); }},
        {"hexComma", 0x00015004, [&] { return Dvk_TransRS485HexDataEx(h, 1, "01,A2", 5); }},
        {"hexNotHex", 0x00015004, [&] { return Dvk_TransRS485HexDataEx(h, 1, "0G A2", 5); }},
        {"nullRecord", 0x0001D006, [&] { return Dvk_OpenDoorMode(h, nullptr); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const int before = term.received(r.id);
        EXPECT_EQ(r.call(), 6);
        EXPECT_EQ(term.received(r.id), before);
    }
}

TEST_F(SettingsExtTest, ClampsScalesAndGateOutputs) {
    DvkExposureRecord exposure{1, 2, 0, 0, 1000, 250, 10};
    ASSERT_EQ(Dvk_VideoParaSetup(h, &exposure), 0);
    EXPECT_EQ(devfixture::get16(term.stored(0x00012000), 8), 100);
    DvkSnapshotRecord snap{};
    snap.quality = 255;
    ASSERT_EQ(Dvk_ImageQualitySetup(h, &snap), 0);
    EXPECT_EQ(term.stored(0x000F0003)[2], 100);
    DvkVideoCodeRecord code{0, 1, 25, 0, 384, 1, 0, 7, 0};
    ASSERT_EQ(Dvk_VideoCodeSetup(h, &code), 0);
    EXPECT_EQ(devfixture::get32(term.stored(0x000F0004), 4), 0x0005DC00u);
    EXPECT_EQ(term.stored(0x000F0004)[10], 1);
    Bytes answer(12, 0);
    devfixture::put32(answer, 4, 1999999);
    term.setStored(0x000F0004, answer);
    DvkVideoCodeRecord back{};
    ASSERT_EQ(Dvk_QueryVideoCodeSetup(h, &back), 0);
    EXPECT_EQ(back.bitRate, 1999u);

    DvkSubtitleRecord sub{};
    sub.number = 2;
    sub.b1 = 5;
    sub.b2 = 9;
    sub.w4 = 0x01020304;
    sub.w8 = 7;
    sub.v12 = 0x0102;
    ASSERT_EQ(Dvk_VideoSubtitleSetup(h, &sub), 0);
    const Bytes overlay = term.stored(0x00012009);
    EXPECT_EQ(Bytes(overlay.begin(), overlay.begin() + 14), (Bytes{2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));

    DvkGateRecord gate{2, 7, {0, 0}};
    ASSERT_EQ(Dvk_GateSetup(h, &gate), 0);
    EXPECT_EQ(gate.output, 1);
    ASSERT_TRUE(term.waitReceived(0x00015002, 1, 3000));
    EXPECT_EQ(term.lastBody(0x00015002)[1], 1);
    gate.output = 7;
    ASSERT_EQ(Dvk_GateSetupEx(h, &gate), 0);
    ASSERT_TRUE(term.waitReceived(0x00015002, 2, 3000));
    EXPECT_EQ(term.lastBody(0x00015002)[1], 7);

    ASSERT_EQ(Dvk_TransRS485HexDataEx(h, 2, "01 A2 ff", 8), 0);
    ASSERT_TRUE(term.waitReceived(0x00015004, 1, 3000));
    Bytes block = term.lastBody(0x00015004);
    ASSERT_EQ(block.size(), 1028u);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(devfixture::get16(block, 2), 3);
    EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 8), (Bytes{0x01, 0xA2, 0xFF, 0}));
    const std::uint8_t raw[2] = {0x10, 0x20};
    ASSERT_EQ(Dvk_TransRS485DataEx(h, 1, raw, 2), 0);
    ASSERT_TRUE(term.waitReceived(0x00015004, 2, 3000));
    EXPECT_EQ(devfixture::get16(term.lastBody(0x00015004), 2), 2);

    ASSERT_EQ(Dvk_QueryParkState(h), 0);
    EXPECT_TRUE(term.waitReceived(0x00015023, 1, 3000));
    ASSERT_EQ(Dvk_AlgSetupRestore(h), 0);
    EXPECT_EQ(term.received(0x0001D00D), 1);
    ASSERT_EQ(Dvk_WriteGPIOState(h, 32, 1), 0);
    EXPECT_EQ(term.stored(0x0001500F), (Bytes{32, 1, 0, 0}));
}

TEST_F(SettingsExtTest, DirectQueriesCarryTheirRecords) {
    // Wiegand, input/output state: passed as they stand.
    term.setStored(0x3001D017, pattern(64, 3));
    DvkBlock64 wg{};
    wg.data[0] = 9;
    ASSERT_EQ(Dvk_ReadWeiGenData(h, &wg), 0);
    EXPECT_EQ(term.lastBody(0x2001D017)[0], 9);
    EXPECT_EQ(Bytes(wg.data, wg.data + 64), pattern(64, 3));
    term.setStored(0x3001507E, pattern(12, 4));
    DvkBlock12 io{};
    ASSERT_EQ(Dvk_QueryIOState(h, &io), 0);
    EXPECT_EQ(Bytes(io.data, io.data + 12), pattern(12, 4));

    // RS485 read: the length travels big-endian both ways.
    Bytes rs(1028, 0);
    rs[0] = 1;
    devfixture::put16(rs, 2, 3);
    rs[4] = 0xAB;
    term.setStored(0x3001500B, rs);
    DvkRs485DataRecord data{};
    data.port = 1;
    data.length = 16;
    ASSERT_EQ(Dvk_ReadRS485Data(h, &data), 0);
    EXPECT_EQ(devfixture::get16(term.lastBody(0x2001500B), 2), 16);
    EXPECT_EQ(data.length, 3);
    EXPECT_EQ(data.data[0], 0xAB);

    // User count: 16-bit count on the wire, a 32-bit number for the caller.
    Bytes count(136, 0);
    count[0] = 0x01;
    count[1] = 0x02;
    devfixture::put32(count, 4, 77);
    term.setStored(0x3001D00E, count);
    DvkUserCountRecord uc{};
    ASSERT_EQ(Dvk_QueryUserNumberInfo(h, &uc), 0);
    EXPECT_EQ(uc.count, 258u);
    EXPECT_EQ(uc.w4, 77u);

    // Function list: the words at 4 + 8k are converted.
    Bytes funcs(800, 0);
    devfixture::put32(funcs, 4, 0x11223344);
    devfixture::put32(funcs, 796, 5);
    term.setStored(0x3001D015, funcs);
    DvkFunctionList list{};
    list.entries[1].word = 6;
    ASSERT_EQ(Dvk_QueryFuntionListRsp(h, &list), 0);
    EXPECT_EQ(devfixture::get32(term.lastBody(0x2001D015), 12), 6u);
    EXPECT_EQ(list.entries[0].word, 0x11223344u);
    EXPECT_EQ(list.entries[99].word, 5u);

    // User record and list: request words converted, answer words as on the wire.
    Bytes user(352, 0);
    putText(user, 60, 24, "Wang");
    devfixture::put32(user, 4, 0x01020304);
    term.setStored(0x3001D000, user);
    DvkUserRecord ur{};
    const std::uint32_t id = 42;
    std::memcpy(ur.head + 4, &id, 4);
    ASSERT_EQ(Dvk_QueryUserInfo(h, &ur), 0);
    EXPECT_EQ(devfixture::get32(term.lastBody(0x2001D000), 4), 42u);
    EXPECT_STREQ(ur.name, "Wang");
    EXPECT_EQ(Bytes(ur.head + 4, ur.head + 8), (Bytes{1, 2, 3, 4}));
    Bytes pageAnswer(1332, 0);
    putText(pageAnswer, 12 + 20, 24, "Zhao");
    term.setStored(0x3001D001, pageAnswer);
    DvkUserListPage page{};
    page.w4 = 30;
    ASSERT_EQ(Dvk_QueryUserListRsp(h, &page), 0);
    EXPECT_EQ(devfixture::get32(term.lastBody(0x2001D001), 4), 30u);
    EXPECT_STREQ(page.entries[0].name, "Zhao");

    // Input level: the answer names the input, its level and an error flag.
    struct Row { const char* name; Bytes answer; int code; std::uint8_t level; };
    const Row rows[] = {
        {"level", {3, 1, 0, 0}, 0, 1},
        {"errorFlag", {3, 0, 1, 0}, 6, 0},
        {"otherInput", {4, 1, 0, 0}, 0, 0xEE},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        term.setStored(0x3001500E, r.answer);
        std::uint8_t level = 0xEE;
        EXPECT_EQ(Dvk_ReadGPIOState(h, 3, &level), r.code);
        EXPECT_EQ(level, r.level);
        EXPECT_EQ(term.lastBody(0x2001500E)[0], 3);
    }
}

TEST_F(SettingsExtTest, TextsArriveIntactInBothCodings) {
    const std::string utf8 = "门禁终端";
    const std::string gb = "\xC3\xC5\xBD\xFB\xD6\xD5\xB6\xCB";
    struct Row { const char* name; std::uint8_t coding; std::string given; };
    const Row rows[] = {{"utf8", 1, utf8}, {"gb2312", 0, gb}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        setCoding(r.coding);
        DvkUiLayoutRecord layout{};
        std::memcpy(layout.title, r.given.data(), r.given.size());
        std::memcpy(layout.text68, r.given.data(), r.given.size());
        ASSERT_EQ(Dvk_UiLayoutEx(h, &layout), 0);
        const Bytes wire = term.stored(0x0001DB4C);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(wire.data() + 100)), gb);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(wire.data() + 68)), gb);
        DvkUiLayoutRecord back{};
        ASSERT_EQ(Dvk_QueryUiLayoutEx(h, &back), 0);
        EXPECT_EQ(std::string(back.title), r.given);

        DvkInputParamRecord in{};
        std::memcpy(in.text12, r.given.data(), r.given.size());
        ASSERT_EQ(Dvk_IOInputParam(h, &in), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(term.stored(0x0001D01B).data() + 12)), gb);
        DvkInputParamRecord inBack{};
        ASSERT_EQ(Dvk_QueryIOInputParam(h, &inBack), 0);
        EXPECT_EQ(std::string(inBack.text12), r.given);
    }
}

TEST(TextConversion, ExportsConvertAndRelease) {
    struct Row { const char* name; char* (*fn)(const char*); std::string in, out; };
    const Row rows[] = {
        {"utf8ToGb", Dvk_Utf8ToGb2312, "门禁终端", "\xC3\xC5\xBD\xFB\xD6\xD5\xB6\xCB"},
        {"gbToUtf8", Dvk_Gb2312ToUtf8, "\xC3\xC5\xBD\xFB", "门禁"},
        {"utf8ToBig5", Dvk_Utf8ToBig5, "門禁", "\xAA\xF9\xB8\x54"},
        {"big5ToUtf8", Dvk_Big5ToUtf8, "\xAA\xF9\xB8\x54", "門禁"},
        {"empty", Dvk_Utf8ToGb2312, "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        char* t = r.fn(r.in.c_str());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::string(t), r.out);
        EXPECT_EQ(Dvk_CodingFreeBuff(t), 0);
    }
    char* none = Dvk_Utf8ToGb2312(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none, "");
    Dvk_CodingFreeBuff(none);
}

}  // namespace
