// The record queue thread and its messages: heartbeats mark a terminal on
// line and store its counters, photo registrations store a feature or fetch
// a terminal's photo by FTP from that terminal only; the thread takes both
// queues and ends after its rounds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTimer>

#include "base/inifile.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "intake_fixture.h"
#include "records/pass_intake.h"
#include "records/record_queue.h"

namespace {

class RecordQueue : public ::testing::Test {
protected:
    void SetUp() override {
        site = std::make_unique<rectest::Site>(false);
        ASSERT_TRUE(site->ok()) << site->error();
        ASSERT_TRUE(site->exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_SN, Dev_personCount, "
                               "Dev_faceCount) VALUES ('127.0.0.30', 'D1', '离线', 'SN0', '1', '1')"));
        app::terminalTable().upsert("127.0.0.30", [](app::TDevInfo_FirstMain& e) {
            e.DevState = QString::fromUtf8("离线");
            e.DevSN = "SN0";
            e.PersonCount = "1";
            e.FaceCount = "1";
            e.SilentTicks = 7;
        });
        while (records::recordMessageQueue().pop()) {
        }
        while (records::pictureMessageQueue().pop()) {
        }
        QObject::connect(&hub, &records::PassHub::photoTaken, &hub, [this](const QString& p) { photos.push_back(p); });
        devices::setPagesRefresh([this] { ++changes; });
    }
    void TearDown() override { devices::setPagesRefresh(nullptr); }
    QString dev(const char* column) {
        return site->text(QString("SELECT %1 AS v FROM FC_device WHERE Dev_IP = '127.0.0.30'").arg(column));
    }
    QString log(const char* file) {
        return QString::fromStdString(testkit::readFile(site->pf.path() / "LOG" /
                                                        QDate::currentDate().toString("yyyyMMdd").toStdString() / file));
    }
    QString sdkLog() { return log((QDate::currentDate().toString("yyyy-MM-dd") + "SDKData.txt").toUtf8().constData()); }
    std::unique_ptr<rectest::Site> site;
    records::PassHub hub;
    std::vector<QString> photos;
    std::atomic<int> changes{0};
};

TEST_F(RecordQueue, HeartbeatMarksOnLineAndStoresTheCounters) {
    records::HandleHeartbeatJson(site->check(),
                                 R"({"deviceKey":"SN9","ip":"127.0.0.30","time":"1798675262123","personCount":12,)"
                                 R"("faceCount":"11","verson":"V2.1"})");
    QCoreApplication::processEvents();
    EXPECT_EQ(dev("Dev_State"), QString::fromUtf8("在线"));
    EXPECT_EQ(dev("Dev_SN"), "SN9");
    EXPECT_EQ(dev("Dev_Version"), "V2.1");  // read from the misspelt key
    EXPECT_EQ(dev("Dev_personCount"), "12");
    EXPECT_EQ(dev("Dev_faceCount"), "11");
    EXPECT_EQ(changes.load(), 1);
    app::terminalTable().withEntry("127.0.0.30", [](app::TDevInfo_FirstMain& e) {
        EXPECT_EQ(e.SilentTicks, 0);
        EXPECT_EQ(e.DevTime, 1798675262);
        EXPECT_EQ(e.DevState, QString::fromUtf8("在线"));
    });
    EXPECT_TRUE(log("DevState.txt").contains(QString::fromUtf8("设备在线2:127.0.0.30,设备前面状态：离线")));

    // The same heartbeat again changes nothing in the database.
    ASSERT_TRUE(site->exec("UPDATE FC_device SET Dev_SN = 'marker'"));
    records::HandleHeartbeatJson(site->check(),
                                 R"({"deviceKey":"SN9","ip":"127.0.0.30","time":"1798675263000","personCount":"12",)"
                                 R"("faceCount":"11","version":"V2.1"})");
    EXPECT_EQ(dev("Dev_SN"), "marker");
    // A body that is not JSON, or a time that is not a number, changes nothing.
    records::HandleHeartbeatJson(site->check(), "not json");
    records::HandleHeartbeatJson(site->check(), R"({"ip":"127.0.0.30","time":"x","personCount":"99"})");
    EXPECT_EQ(dev("Dev_personCount"), "12");
    EXPECT_TRUE(sdkLog().contains("Error10014:")) << sdkLog().toStdString();
}

TEST_F(RecordQueue, FeatureIsStoredAndNeverLogged) {
    ASSERT_TRUE(site->exec("INSERT INTO FC_person (Per_PersonId, Per_Name) VALUES ('P5', 'A')"));
    const QString body = R"({"personId":"P5","feature":"RkVBVFVSRS1CWVRFUw==","featureKey":"KEY-77"})";
    records::recordMessageQueue().push({"imgreg", body});
    records::MyThread1 thread(&hub, 1000000);
    thread.round(&site->check());
    EXPECT_EQ(site->text("SELECT Per_feature AS v FROM FC_person WHERE Per_PersonId = 'P5'"), "RkVBVFVSRS1CWVRFUw==");
    EXPECT_EQ(site->text("SELECT Per_featureKey AS v FROM FC_person WHERE Per_PersonId = 'P5'"), "KEY-77");
    const QString data = log("recorddata.txt");
    EXPECT_TRUE(data.contains(QString::fromUtf8("拍照注册2：StartNum:"))) << data.toStdString();
    EXPECT_FALSE(data.contains("RkVBVFVSRS1CWVRFUw==")) << data.toStdString();
    EXPECT_FALSE(data.contains("KEY-77"));
    // A body without the feature is logged without it as well.
    records::HandleImageRegJson(site->check(), R"({"personId":"P5","featureKey":"KEY-88"})", &hub);
    EXPECT_FALSE(sdkLog().contains("KEY-88")) << sdkLog().toStdString();
    EXPECT_TRUE(sdkLog().contains(QString::fromUtf8("Error10017_1:feature字段错误")));
}

TEST_F(RecordQueue, TerminalPhotoComesOnlyFromARegisteredTerminalsOwnAddress) {
    devfixture::FtpServer own, stranger;
    bool up = false;
    for (int i = 0; i < 10 && !up; ++i) up = own.start(static_cast<std::uint16_t>(testkit::heldPort()), "127.0.0.30");
    ASSERT_TRUE(up);
    ASSERT_TRUE(stranger.start(own.port(), "127.0.0.31"));
    const auto jpeg = rectest::jpegBytes(30, 40, 0x00FF00);
    own.put("/data/face/new.jpg", jpeg);
    stranger.put("/data/face/new.jpg", jpeg);
    ini::writeString(site->pf.ini().string(), "Device", "FtpPort", std::to_string(own.port()));

    records::pictureMessageQueue().push(
        {"imgreg", R"({"personId":"9999999","newImgPath":"/mnt/sd/data/face/new.jpg","ip":"127.0.0.30"})"});
    records::MyThread1 thread(&hub, 1000000);
    thread.round(&site->check());
    QCoreApplication::processEvents();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_TRUE(photos[0].startsWith(QString::fromStdString(site->pf.str()) + "data/face/")) << photos[0].toStdString();
    EXPECT_EQ(testkit::readFile(photos[0].toStdString()), std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(own.retrieved(), 1);

    // An address that is no terminal of the table is never asked.
    records::HandleImageRegJson(site->check(),
                                R"({"personId":"9999999","newImgPath":"/data/face/new.jpg","ip":"127.0.0.31"})", &hub);
    QCoreApplication::processEvents();
    EXPECT_EQ(photos.size(), 1u);
    EXPECT_EQ(stranger.retrieved(), 0);
    EXPECT_TRUE(sdkLog().contains("Error10015:")) << sdkLog().toStdString();
    own.stop();
    stranger.stop();
}

TEST_F(RecordQueue, ThreadTakesBothQueuesAndEndsAfterItsRounds) {
    records::recordMessageQueue().push(
        {"heartbeat", R"({"deviceKey":"S","ip":"127.0.0.30","time":"1000","personCount":"5","faceCount":"5"})"});
    records::recordMessageQueue().push({"attendance", R"({"personId":"x"})"});
    bool ended = false;
    {
        records::MyThread1 thread(&hub, 10, [&] { ended = true; });
        thread.start();
        for (int i = 0; i < 100 && !thread.finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(thread.finished());
        EXPECT_GT(thread.lastRoundMs(), 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(dev("Dev_personCount"), "5");
    const QString radiro = log("RADiro.txt");
    EXPECT_TRUE(radiro.contains(QString::fromUtf8("识别记录线程开启：")));
    EXPECT_TRUE(radiro.contains(QString::fromUtf8("识别记录线程退出：")));
    const QString data = log("recorddata.txt");
    EXPECT_TRUE(data.contains(QString::fromUtf8("心跳数据：StartNum:")));
    EXPECT_TRUE(data.contains(QString::fromUtf8("识别记录：StartNum:")));
    EXPECT_EQ(records::recordMessageQueue().size(), 0u);
}

TEST_F(RecordQueue, ProtectTimerStartsANewThreadWhenNoneRuns) {
    records::RecordQueueService service(&hub);
    EXPECT_EQ(service.thread(), nullptr);
    service.Timer_protectMyThTimer();
    EXPECT_TRUE(service.Timer_StartRecodTh->isActive());
    service.Timer_StartRecodThTimer();
    ASSERT_NE(service.thread(), nullptr);
    EXPECT_FALSE(service.Timer_StartRecodTh->isActive());
    for (int i = 0; i < 50 && service.thread()->lastRoundMs() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A live thread keeps the protect timer from starting another one.
    service.Timer_protectMyThTimer();
    EXPECT_FALSE(service.Timer_StartRecodTh->isActive());
    service.stop();
    EXPECT_TRUE(log("RADiro.txt").contains(QString::fromUtf8("保护开启记录线程开启：")));
}

}  // namespace
