// Terminal connect helper and intake rings against the terminal fixture on
// 127.0.0.1: pushed records, repeats, pictures, states, a burst of 1,000.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QImage>
#include <QThread>
#include <set>

#include <Devlinka.h>

#include "devices/TDemoFun_Unit.h"
#include "foundation/data/TDM.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "devices/terminal_table.h"
#include "devices/intake.h"
#include "ftp.h"
#include "terminal.h"
#include "testing/testkit.h"

namespace {

std::string record(const std::string& id, const std::string& time, int personType = 0) {
    return R"({"message":"record/push","data":{"personId":")" + id + R"(","name":"张三","personType":)" +
           std::to_string(personType) + R"(,"icNum":"778899","idNum":"110101","time":")" + time +
           R"(","score":93,"result":1,"recordType":2,"PassType":1,"PassDirection":2,"SnapLeft":10,"SnapTop":20,)"
           R"("SnapRight":110,"SnapBottom":220,"bodyTemperature":"36.6","isFirstPush":0,"SnapFlag":"f"}})";
}

class Intake : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        testkit::usePrivatePicturePorts();
        bool started = false;
        for (int i = 0; i < 10 && !started; ++i)
            started = term.start(static_cast<std::uint16_t>(testkit::heldPort()),
                                 static_cast<std::uint16_t>(testkit::heldPort()));
        ASSERT_TRUE(started);
        ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(term.port()));
        dm = std::make_unique<TDM>();
        ASSERT_EQ(Dvk_Init(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        app::terminalTable().clear();
        app::terminalTable().upsert("127.0.0.1", [](app::TDevInfo_FirstMain& e) { e.AutoId = 7; });
        while (app::pushedRecordRing().pop()) {
        }
        while (app::terminalStateRing().pop()) {
        }
        while (app::realtimeRecordRing().pop()) {
        }
    }
    void TearDown() override {
        demoFun.reset();
        Dvk_UNinit();
        dm.reset();
        term.stop();
    }
    int connect() {
        int result = -5;
        const int h = app::ConnectTerminal(*demoFun, "127.0.0.1", &result);
        regResult = result;
        if (h >= 0) app::SetDeviceHandleByIp("127.0.0.1", h, 0);
        return h;
    }
    testkit::TempProgramFolder pf;
    devfixture::Terminal term;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TDemoFun_Unit> demoFun = std::make_unique<TDemoFun_Unit>();
    int regResult = -5;
};

TEST_F(Intake, ConnectRegistersThePushClientAndRecordsReachTheRing) {
    const int h = connect();
    ASSERT_GE(h, 0);
    EXPECT_EQ(regResult, 0);
    EXPECT_TRUE(std::filesystem::is_directory(pf.path() / "image"));
    EXPECT_TRUE(std::filesystem::is_directory(pf.path() / "RegFace"));
    ASSERT_TRUE(term.pushRecord(record("p1", "2026-12-31 10:00:00")));
    auto slot = app::pushedRecordRing().popWait(std::chrono::seconds(5));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->ip, "127.0.0.1");
    EXPECT_EQ(slot->handle, h);
    EXPECT_EQ(slot->record.devAutoId, 7);
    EXPECT_EQ(slot->record.personId, "p1");
    EXPECT_EQ(slot->record.name, "张三");
    EXPECT_EQ(slot->record.temperature, "36.6");
    EXPECT_EQ(slot->record.box[3], 220);
    EXPECT_TRUE(slot->record.snapPath.isEmpty());  // the record had no picture
    const QString log = QString::fromStdString(testkit::readFile(
        pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "SDKAccept.txt"));
    EXPECT_TRUE(log.contains("开启注册脱机记录接口：ACameraIP:127.0.0.1 成功,RegOffLine:0")) << log.toStdString();
}

// A pushed record that comes again is not dropped at the callback: it waits
// for its acknowledgement, which only the intake may send once it has found
// the record stored (the intake stores one row of the two).
TEST_F(Intake, RepeatedPushesGoOnToTheIntakeWithTheirAcknowledgement) {
    ASSERT_GE(connect(), 0);
    term.pushRecord(record("p1", "2026-12-31 10:00:00"));
    term.pushRecord(record("p1", "2026-12-31 10:00:00"));     // a repeat
    term.pushRecord(record("p1", "2026-12-31 10:00:00", 1));  // type 1
    term.pushRecord(record("p1", "2026-12-31 10:00:01"));
    std::vector<QString> times;
    std::vector<std::string> acks;
    while (times.size() < 4) {
        auto s = app::pushedRecordRing().popWait(std::chrono::seconds(20));
        if (!s) break;
        times.push_back(s->record.snapTime);
        EXPECT_TRUE(s->ackWanted);
        acks.push_back(std::string(s->ack.personId) + "|" + std::string(s->ack.time));
    }
    EXPECT_FALSE(app::pushedRecordRing().popWait(std::chrono::milliseconds(1500)).has_value());  // and no more
    EXPECT_EQ(times, (std::vector<QString>{"2026-12-31 10:00:00", "2026-12-31 10:00:00", "2026-12-31 10:00:00",
                                           "2026-12-31 10:00:01"}));
    EXPECT_EQ(acks.back(), "p1|2026-12-31 10:00:01");
    // Nothing is acknowledged by the library itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(term.ackCount(), 0u);
}

TEST_F(Intake, BurstOfAThousandPushedRecordsArrivesOnceAndInOrder) {
    ASSERT_GE(connect(), 0);
    constexpr int kRecords = 1000;
    std::thread pusher([&] {
        for (int i = 0; i < kRecords; ++i) term.pushRecord(record("b" + std::to_string(i), "2026-12-31 10:00:00"));
    });
    int got = 0;
    while (got < kRecords) {
        auto s = app::pushedRecordRing().popWait(std::chrono::seconds(10));
        ASSERT_TRUE(s) << "after " << got;
        ASSERT_EQ(s->record.personId, "b" + QString::number(got));
        ++got;
    }
    pusher.join();
    EXPECT_FALSE(app::pushedRecordRing().popWait(std::chrono::milliseconds(300)));
}

TEST_F(Intake, StatesOfTheTerminalReachTheStateRing) {
    ASSERT_GE(connect(), 0);
    term.dropConnection();
    std::set<int> states;
    for (int i = 0; i < 2; ++i)
        if (auto s = app::terminalStateRing().popWait(std::chrono::seconds(15))) {
            EXPECT_EQ(s->ip, "127.0.0.1");
            states.insert(s->state);
        }
    EXPECT_TRUE(states.count(3)) << "the broken link is reported";
}

TEST_F(Intake, UnreachableTerminalGivesMinusEleven) {
    term.stop();
    int result = 0;
    EXPECT_EQ(app::ConnectTerminal(*demoFun, "127.0.0.1", &result), -11);
    EXPECT_EQ(result, -1);
}

TEST_F(Intake, SnapshotAndIdCardPhotoAreSavedAsPictures) {
    devfixture::FtpServer ftp;
    bool up = false;
    for (int i = 0; i < 10 && !up; ++i) up = ftp.start(static_cast<std::uint16_t>(testkit::heldPort()));
    ASSERT_TRUE(up);
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
    QImage photo(24, 30, QImage::Format_RGB888);
    photo.fill(QColor(10, 200, 30));
    const QString bmpFile = QString::fromStdString((pf.path() / "id.bmp").string());
    ASSERT_TRUE(photo.save(bmpFile, "BMP"));
    const std::string bmp = testkit::readFile(bmpFile.toStdString());
    ftp.put("/snap/1.jpg", jpeg);
    ftp.put("/id/1.bmp", std::vector<std::uint8_t>(bmp.begin(), bmp.end()));
    ASSERT_GE(connect(), 0);
    const std::string url = "ftp://127.0.0.1:" + std::to_string(ftp.port());
    std::string json = record("pic", "2026-12-31 11:00:00");
    json.insert(json.size() - 2, R"(,"imagePath":")" + url + R"(/snap/1.jpg","IdInfo":{"name":"李四","nation":"汉",)"
                                 R"("sex":"男","birthday":"19900101","usefulLife":"2020-2030","issuingOrgan":"X",)"
                                 R"("idNum":"1101","address":"北京市","photoPath":")" + url + R"(/id/1.bmp"})");
    ASSERT_TRUE(term.pushRecord(json));
    auto slot = app::pushedRecordRing().popWait(std::chrono::seconds(5));
    ASSERT_TRUE(slot);
    ftp.stop();
    ASSERT_FALSE(slot->record.snapPath.isEmpty());
    EXPECT_TRUE(slot->record.snapPath.endsWith(".jpg"));
    EXPECT_TRUE(slot->record.snapPath.contains("_0_"));
    EXPECT_EQ(testkit::readFile(slot->record.snapPath.toStdString()), std::string(jpeg.begin(), jpeg.end()));
    // The ID-card photo is kept as a JPEG copy of the bitmap.
    ASSERT_TRUE(slot->record.secondPath.endsWith(".jpg")) << slot->record.secondPath.toStdString();
    EXPECT_TRUE(slot->record.secondPath.contains("_1_"));
    EXPECT_EQ(QImage(slot->record.secondPath).size(), photo.size());
    // The ID-card block travels with the record; its picture pointer does not.
    const auto* card = reinterpret_cast<const T_IDCardInfo*>(slot->extra.data());
    EXPECT_STREQ(card->name, "李四");
    EXPECT_EQ(card->photoLen, 0u);
}

TEST_F(Intake, RealtimePicturesBecomeRecordsWithTheirSnapshot) {
    ASSERT_GE(connect(), 0);
    devfixture::Terminal::OutgoingPicture p;
    p.name = "Li";
    p.image = {0xFF, 0xD8, 9, 8, 7, 0xFF, 0xD9};
    p.time = 1767225600;
    ASSERT_TRUE(term.pushPicture(p));
    ASSERT_TRUE(term.pushPicture(p));  // same identity and time: a repeat
    p.time += 5;
    p.key = 2;
    ASSERT_TRUE(term.pushPicture(p));
    std::vector<app::TDevImageCB> got;
    while (got.size() < 2) {
        auto s = app::realtimeRecordRing().popWait(std::chrono::seconds(20));
        if (!s) break;
        got.push_back(*s);
    }
    if (auto more = app::realtimeRecordRing().popWait(std::chrono::milliseconds(2000))) got.push_back(*more);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].ip, "127.0.0.1");
    EXPECT_EQ(got[0].record.devAutoId, 7);
    EXPECT_EQ(got[0].record.name, "Li");
    EXPECT_NE(got[0].record.snapTime, got[1].record.snapTime);
    ASSERT_FALSE(got[0].record.snapPath.isEmpty());
    EXPECT_TRUE(got[0].record.snapPath.startsWith(QString::fromStdString(pf.str()) + "image/"));
    EXPECT_EQ(testkit::readFile(got[0].record.snapPath.toStdString()), std::string(p.image.begin(), p.image.end()));
    const QString log = QString::fromStdString(testkit::readFile(
        pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "SDKAccept.txt"));
    EXPECT_TRUE(log.contains("实时记录 重复数据 :[127.0.0.1]"));
}

TEST(BoardRing, QueuedRecordsComeOutInOrder) {
    for (int i = 0; i < 3; ++i)
        app::QueueBoardRecord("工人" + QString::number(i), "木工", "10:00:0" + QString::number(i), "入口", "", "127.0.0.1");
    for (int i = 0; i < 3; ++i) {
        auto r = app::boardRecordRing().pop();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->name, "工人" + QString::number(i));
        EXPECT_EQ(r->direction, "入口");
    }
}

}  // namespace
