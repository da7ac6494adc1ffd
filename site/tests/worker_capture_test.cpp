// The worker editor filled from the simulated card reader through the real
// IDLectorim (each reader layout, once per card), and the terminal photo
// panel against the terminal fixture on 127.0.0.1: the snapshot the
// terminal pushes lands in the open worker page, not in the person page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/intake.h"
#include "devices/terminal_table.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "persons/TfrmFaceCapture.h"
#include "persons/TfrmPerson1.h"
#include "persons/face_snapshot.h"
#include "persons/tests/card_service.h"
#include "site/TfrmWorker1.h"
#include "site/tests/site_fixture.h"
#include "persons/tests/capture_terminal.h"

using namespace site_test;

namespace {

// Drives TfrmWorker1 by calling its handlers directly and reading its public widgets, while Boxes
// records the message texts. The card cases start a simulated reader service, then call the poll
// handler by hand until the card's data shows in the editor. The terminal case needs its database
// object before the terminal rig starts, because the rig is given the settings path. From there a
// snapshot goes from the rig through deliverFaceSnapshot to the capture panel, and on confirmation
// into the worker page's photo.
class WorkerCard : public ::testing::TestWithParam<int> {};

TEST_P(WorkerCard, TheCardFillsTheEditorOncePerCard) {
    SITE_DB(d, Backend::Sqlite);
    Boxes boxes;
    // The service has to be in place before btnReadIDCClick looks for one; the returned value is
    // what endServicesIn takes at the end.
    const auto idc = cardtest::installSimulatedReader(d.folder().path(), app::settingsPath().toStdString(), GetParam());
    TfrmWorker1 p(d.conn());
    p.resize(1280, 720);
    p.Timer_InitFormTimer();
    p.RzBitBtn1Click();
    p.btnReadIDCClick();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
    EXPECT_TRUE(p.tmr_autoReadIDC->isActive());
    EXPECT_EQ(p.btnReadIDC->text(), "正在读取...");
    // Calls the timer handler itself, up to 1000 times with 20 ms between, and stops at the first
    // match. qWait runs the event loop, so queued work still gets through between two polls.
    auto poll = [&](const QString& id) {
        for (int i = 0; i < 1000; ++i) {  // 20 s at most
            p.tmr_autoReadIDCTimer();
            if (p.Edit_ID->text() == id) return true;
            QTest::qWait(20);
        }
        return false;
    };
    ASSERT_TRUE(poll("11010819901023002X"));
    EXPECT_EQ(p.Edit_Name->text(), "李四");
    EXPECT_EQ(p.Edit_Ethnic->text(), "汉");
    EXPECT_EQ(p.DTPicker_Birthday->date(), QDate(1990, 10, 23));
    EXPECT_EQ(p.Edit_Address->text(), "北京市海淀区");
    EXPECT_EQ(p.Edit_IssuingAuthority->text(), "北京市公安局");
    EXPECT_EQ(p.Edit_Expiredate->text(), "2035-01-01");
    EXPECT_EQ(p.idPhoto().size(), QSize(102, 126));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(d.folder().str()) + "image/11010819901023002X.jpg"));
    // The card left on the reader fills nothing again ...
    p.Edit_Address->setText("改过的地址");
    // The typed address is the marker: a second fill from the same card would overwrite it within
    // these five polls.
    for (int i = 0; i < 5; ++i) {
        p.tmr_autoReadIDCTimer();
        QTest::qWait(20);
    }
    EXPECT_EQ(p.Edit_Address->text(), "改过的地址");
    // ... until the operator changes the name.
    p.Edit_Name->setText("别人");
    for (int i = 0; i < 1000 && p.Edit_Name->text() != "李四"; ++i) {
        p.tmr_autoReadIDCTimer();
        QTest::qWait(20);
    }
    EXPECT_EQ(p.Edit_Name->text(), "李四");
    // The address typed by hand is replaced too, so the new read fills the whole editor and not
    // just the name.
    EXPECT_EQ(p.Edit_Address->text(), "北京市海淀区");
    // Closing the editor stops reading.
    p.RzBitBtn21Click();
    EXPECT_FALSE(p.tmr_autoReadIDC->isActive());
    EXPECT_EQ(p.btnReadIDC->text(), "读取证件信息");
    cardtest::endServicesIn(idc);
}

// The parameter picks both the layout and the test's suffix, so value 2 runs as
// TheCardFillsTheEditorOncePerCard/CvrWaiting.
INSTANTIATE_TEST_SUITE_P(Layouts, WorkerCard, testing::Values(0, 1, 2), [](const testing::TestParamInfo<int>& i) {
    return std::string(i.param == 0 ? "Cvr" : i.param == 1 ? "Synjones" : "CvrWaiting");
});

// No reader is installed here. The failed start must also leave the poll timer stopped, or the
// page would go on reading with nothing to read from.
TEST(WorkerCardMissing, NoServiceIsSaid) {
    SITE_DB(d, Backend::Sqlite);
    Boxes boxes;
    TfrmWorker1 p(d.conn());
    p.btnReadIDCClick();
    EXPECT_EQ(boxes.last(), "未安装身份证驱动！");
    EXPECT_FALSE(p.tmr_autoReadIDC->isActive());
}

class WorkerTerminal : public testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        db_ = std::make_unique<Db>(Backend::Sqlite);  // the program folder and its settings
        ASSERT_TRUE(db_->ok());
        ASSERT_TRUE(rig.start(app::settingsPath().toStdString()));
    }
    void TearDown() override {
        rig.stop();
    }
    // Reads the file afresh on each call, from a folder named by today's date such as
    // LOG/20240131, so checks before and after a click see the log as it stands then.
    QString sdkLog() const {
        return QString::fromStdString(testkit::readFile(
            std::filesystem::path(app::ProgramFolder().toStdString()) / "LOG" /
            QDate::currentDate().toString("yyyyMMdd").toStdString() / "SDKSend.txt"));
    }

    // Declared before the rig, so it is destroyed after it.
    std::unique_ptr<Db> db_;
    personstest::CaptureTerminal rig;
    // Both references bind to members of rig, so rig has to stay declared above them.
    devfixture::Terminal& term = rig.term;
    const int& handle = rig.handle;
};

TEST_F(WorkerTerminal, TheSnapshotLandsInTheWorkerPageAndIsTaken) {
    Db& d = *db_;
    Boxes boxes;
    d.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '大门', '0')");
    // Dev_Area repeats the area's name, which puts the device under that area: the tree has one
    // top item, and its child 0 is the device chosen below.
    d.exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('127.0.0.1', '闸机', '大门', '在线')");
    TfrmPerson1 person(d.conn());  // opened first: the worker page still gets the snapshot
    TfrmWorker1 p(d.conn());
    p.resize(1280, 720);
    p.Timer_InitFormTimer();
    p.RzBitBtn1Click();
    p.RzBmpButton7Click();
    TfrmFaceCapture& c = *p.capture();
    ASSERT_TRUE(c.terminalPageShown());
    ASSERT_EQ(c.TreeView4->topLevelItemCount(), 1);
    c.TreeView4->setCurrentItem(c.TreeView4->topLevelItem(0)->child(0));
    c.TreeView4Click();
    ASSERT_EQ(c.chosenDeviceIp, "127.0.0.1");
    c.RzBBtnUrl_1Click();
    EXPECT_EQ(boxes.last(), "设备连接成功，可以进行人员拍照！");
    c.RzBBtnUrl_3Click();
    // The request must have reached the terminal before the test pushes a picture in reply.
    EXPECT_TRUE(term.waitReceived(0x0001D012, 1, 20000));

    const QString snapshot = rig.pushSnapshot();
    ASSERT_FALSE(snapshot.isEmpty());
    ASSERT_TRUE(persons::deliverFaceSnapshot(snapshot));
    // The picture may show some time after the delivery, so this waits up to 2000 times 10 ms,
    // about 20 s.
    for (int i = 0; i < 2000 && c.Url_Image->pixmap().isNull(); ++i) QTest::qWait(10);
    EXPECT_FALSE(c.Url_Image->pixmap().isNull());
    EXPECT_TRUE(person.Url_Image->pixmap().isNull());

    // An address that is not in the panel's list is refused before the library.
    c.chosenDeviceIp = "10.9.9.9";
    c.RzBBtnUrl_4Click();
    EXPECT_EQ(boxes.last(), "所选设备不在设备列表中或未连接。");
    EXPECT_FALSE(sdkLog().contains("acPersonId=[9999999]"));
    EXPECT_TRUE(p.photo().isNull());
    c.chosenDeviceIp = "127.0.0.1";
    c.RzBBtnUrl_4Click();
    EXPECT_FALSE(c.terminalPageShown());
    EXPECT_EQ(p.photo().size(), QSize(120, 160));
    EXPECT_EQ(p.PhotoKind, persons::PhotoKind::Jpeg);
    // Taking the photo also deletes the person from the terminal, through the handle of the open
    // connection.
    EXPECT_TRUE(sdkLog().contains(QString("Dvk_PersonDelete DcHandle=[%1] acPersonId=[9999999]").arg(handle)))
        << sdkLog().toStdString();

    // "确  定" before a snapshot arrived leaves no photo, and the save says so.
    p.RzBmpButton7Click();
    // The photo taken a moment ago is cleared by this confirmation, so an old picture can't be
    // saved by mistake.
    c.RzBBtnUrl_4Click();
    EXPECT_TRUE(p.photo().isNull());
    p.Edit_Name->setText("甲");
    const int unit = addUnit(d, "一局");
    addTeam(d, "班", unit);
    // Reloads the lists after the unit and team were added; without it index 1 would not be
    // theirs.
    p.CoountDevArea11();
    p.RzCBox_PName->setCurrentIndex(1);
    p.RzCBox_PNameChange();
    p.RzCBox_TName->setCurrentIndex(1);
    p.RzCBox_WorkType->setCurrentIndex(1);
    p.RzBBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "您本次人员注册尚未选择【人脸照片】！");
}

}  // namespace
