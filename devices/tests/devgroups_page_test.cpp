// The group pages of the parameter panel offscreen against a fixture
// terminal: each group opens with the terminal's values, writes them back
// from the controls, and is photographed; the maintenance actions with
// their confirmations and the firmware upload's real result.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>

#include <Devlinka.h>

#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/TfrmDevManage1.h"
#include "devices/netsettings.h"
#include "devices/TfrmDevManage1_groups.h"
#include "devices/terminal_table.h"
#include "devices/wrapper_records.h"
#include "fileports.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "terminal.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"
#include "wire.h"

namespace {

// Drives the parameter pages with real widgets and device library calls against a fixture terminal
// inside the test process. A typical test stores records in the terminal, opens a group so that
// the page queries them, works the controls, and queries the terminal again to see what was
// written. Queries and writes finish after the call that starts them, so the checks on them come
// after open() or idle(). SetUp brings up the database, file ports, library and terminal before it
// builds the page, and TearDown removes the page before any of them.
class GroupPages : public ::testing::Test {
protected:
    void SetUp() override {
        const QString folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        // Fixes the language, because the tests compare captions literally, for example "5分钟".
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
        dm = std::make_unique<TDM>();
        const db::ConnectionSpec s = testkit::freshEmbeddedSpec(folder);
        ASSERT_FALSE(s.file.isEmpty());
        ASSERT_TRUE(dm->ADOConn1.open(s)) << dm->ADOConn1.lastError().toStdString();
        db::setSharedSpec(s);
        // The loop condition does the work: each try calls start() with two new port numbers and
        // the loop ends at the first success or after ten tries.
        for (int i = 0; i < 10 && !ports.start(static_cast<std::uint16_t>(testkit::heldPort()),
                                                static_cast<std::uint16_t>(testkit::heldPort()));
             ++i) {
        }
        // The fixture's ports are chosen at run time, so they are passed on through the
        // environment, before the library is initialised. The firmware test depends on its upload
        // arriving at this fixture.
        setenv("DEVLINKA_UPLOAD_PORT", std::to_string(ports.uploadPort()).c_str(), 1);
        setenv("DEVLINKA_DOWNLOAD_PORT", std::to_string(ports.downloadPort()).c_str(), 1);
        testkit::usePrivatePicturePorts();
        ASSERT_EQ(Dvk_Init(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        // The tests copy UTF-8 literals straight into records, such as the title "东门", and expect
        // the same text back in the edit.
        devices::setLibraryTextCoding(devices::TextCoding::Utf8);
        bool up = false;
        for (int i = 0; i < 10 && !up; ++i)
            up = term.start(static_cast<std::uint16_t>(testkit::heldPort()), static_cast<std::uint16_t>(testkit::heldPort()));
        ASSERT_TRUE(up);
        h = Dvk_AddCamera("127.0.0.1");
        ASSERT_EQ(Dvk_ConnCamera(h, term.port(), 3), 0);
        devices::CurDevHandle = h;
        // Answers message boxes without a user. It reads the member `answer` at each call, so a
        // test changes the reply by assigning it, and `messages` keeps the texts for later checks.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            messages << text;
            return answer;
        });
        page = std::make_unique<TfrmDevManage1>();
        page->resize(1280, 760);
        page->show();
        page->ParamPanel->setGeometry(page->rect());
        page->ParamPanel->show();
        page->Label4->setText("127.0.0.1");
        // Borrowed from the page, which owns it; valid until page.reset().
        pages = page->groupPages.get();
        ASSERT_NE(pages, nullptr);
    }
    void TearDown() override {
        // The page goes first, while the library, terminal and database it works with are still
        // up. The responder captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        page.reset();
        app::setMessageBoxResponder({});
        devices::CurDevHandle = -1;
        Dvk_UNinit();
        term.stop();
        ports.stop();
        dm->ADOConn1.close();
        dm.reset();
        db::releaseThreadConnection();
    }
    // Opens group n and runs the event loop until its queries are through, for at most ten
    // seconds. A failed ASSERT here leaves only this helper; the calling test carries on.
    void open(int n) {
        page->openGroup(n);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->panelWaiting(); }, 10000));
    }
    // Waits for both the panel's own work and the MyThread35 writer, as either can outlast the
    // other. The extra 20 ms lets the event loop deliver what they posted at the end.
    void idle() { ASSERT_TRUE(QTest::qWaitFor([&] { return !page->panelWaiting() && !devices::MyThread35::running(); }, 10000)); QTest::qWait(20); }
    void save(const QString& name) {
        QTest::qWait(50);
        EXPECT_TRUE(page->grab().toImage().save(QString::fromStdString(testkit::buildProgramFolder().parent_path().string()) + "/" + name)) << name.toStdString();
    }
    QString results() const { return page->ResultList->toPlainText(); }

    // Declared first and so destroyed last, after the members that may still use files in the
    // folder.
    testkit::TempProgramFolder pf;
    std::unique_ptr<TDM> dm;
    devfixture::FilePorts ports;
    devfixture::Terminal term;
    int h = -1;
    int answer = 1;
    QStringList messages;
    std::unique_ptr<TfrmDevManage1> page;
    devices::ParamGroupPages* pages = nullptr;
};

TEST_F(GroupPages, BasicGroupReadsAndWritesThroughItsControls) {
    DvkLightRecord light{};
    light.screenOffMin = 5;
    // Stored before the group opens, because the controls are filled from the queries made on
    // opening.
    ASSERT_EQ(Dvk_ParkLedLightSetup(h, &light), 0);
    DvkUiLayoutRecord ui{};
    std::strcpy(ui.title, "东门");
    ASSERT_EQ(Dvk_UiLayoutEx(h, &ui), 0);
    open(3);
    EXPECT_EQ(pages->combo("RZCbox_LedLight1")->currentText(), "5分钟");
    EXPECT_EQ(pages->edit("Edit_Title")->text(), "东门");
    save("devgroup_basic.png");
    // The combo's entries stand for 0, 1, 2, 5 and 10 minutes, so index 4 must reach the terminal
    // as 10, not as 4.
    pages->combo("RZCbox_LedLight1")->setCurrentIndex(4);
    pages->button("RzBitBtn4")->click();
    // A second press while the write runs does not start another.
    pages->button("RzBitBtn4")->click();
    idle();
    DvkLightRecord back{};
    ASSERT_EQ(Dvk_QueryParkLedLightSetup(h, &back), 0);
    EXPECT_EQ(back.screenOffMin, 10);

    // The UI picture: no picture chosen, then a wrong size refused by the library.
    pages->combo("RzComboBox28")->setCurrentIndex(1);
    // isVisibleTo() asks whether the button would show if the page did, so the answer does not
    // depend on the state of the window itself.
    EXPECT_TRUE(pages->button("RzBitBtn17")->isVisibleTo(page.get()));
    pages->button("RzBitBtn17")->click();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), texts::DeviceText(71));
    QImage img(640, 200, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString png = QString::fromStdString(pf.str()) + "ui.png";
    ASSERT_TRUE(img.save(png));
    // Stands in for the file dialog, which would otherwise wait for a user.
    pages->choosePath = [&](const QString&) { return png; };
    pages->button("RzBitBtn16")->click();
    pages->button("RzBitBtn17")->click();
    idle();
    EXPECT_TRUE(results().contains(texts::DeviceText(73))) << results().toStdString();
}

TEST_F(GroupPages, RecognitionGroupShowsThresholdsDoubledAndRestoresDefaults) {
    DvkVerifyRecord ver{};
    ver.compare = 80;
    ver.liveness = 40;
    ver.detect = 30;
    ver.interval = 5;
    ASSERT_EQ(Dvk_VerifyParam(h, &ver), 0);
    open(4);
    // The slider runs at twice the threshold, 80 * 2 = 160, while its label shows the threshold
    // itself.
    EXPECT_EQ(pages->slider(1)->value(), 160);
    EXPECT_EQ(pages->label("RzTrackBar1Value")->text(), "80");
    // The interval is not doubled: the stored 5 is shown as 5 seconds.
    EXPECT_EQ(pages->label("RzTrackBar4Value")->text(), "5 秒");
    save("devgroup_recognition.png");
    pages->button("RzBitBtn7")->click();
    idle();
    DvkVerifyRecord back{};
    ASSERT_EQ(Dvk_QueryVerifyParam(h, &back), 0);
    // These match the defaults in RecognitionValues: sliders 160, 140 and 100 halve to 80, 70 and
    // 50, and the interval 60 is stored as it is. Comparison was already 80, so the other three
    // prove that the button wrote to the terminal.
    EXPECT_EQ(back.compare, 80);
    EXPECT_EQ(back.detect, 70);
    EXPECT_EQ(back.liveness, 50);
    EXPECT_EQ(back.interval, 60);
}

TEST_F(GroupPages, PeripheralGroupWritesExitAndChecksRanges) {
    DvkBlock16 fun{};
    fun.data[0] = 2;
    ASSERT_EQ(Dvk_IOInputFun(h, &fun), 0);
    open(5);
    EXPECT_EQ(pages->combo("RzComboBox21")->currentIndex(), 2);
    EXPECT_EQ(pages->combo("RzComboBox24")->itemText(1), texts::DeviceText(44));
    save("devgroup_peripheral.png");
    pages->RzRadioButton2->setChecked(true);
    pages->combo("RzComboBox7")->setCurrentIndex(1);
    pages->button("RzBitBtn33")->click();
    idle();
    DvkDevInfoRecord dev{};
    ASSERT_EQ(Dvk_QueryDevSetup(h, &dev), 0);
    EXPECT_EQ(dev.direction, 2);
    DvkBlock64 ser{};
    ASSERT_EQ(Dvk_QuerySerialOutMode(h, &ser), 0);
    // The stored choice counts from one, so combo index 1 becomes 2; the byte sits at offset 32,
    // behind the first 32 bytes of the block.
    EXPECT_EQ(ser.data[32], 2);
    QLineEdit* pulse = pages->edit("Edit_uiInterval");
    pulse->setFocus();
    // With everything selected, the first key replaces the queried value instead of adding to it.
    pulse->selectAll();
    QTest::keyClicks(pulse, "200000");
    // The check runs while typing, and 500 is the text it puts back. It has to strike on the last
    // key: a reset at 20000 would leave the final 0 typed behind the new text.
    EXPECT_EQ(pulse->text(), "500");
    EXPECT_TRUE(messages.contains(texts::DeviceText(45)));
}

TEST_F(GroupPages, VideoSerialAndInformationGroups) {
    DvkExposureRecord e{};
    // The stored modes count from one: 2 selects the second entry, "自动", and 1 the first, "手动".
    e.shutterMode = 2;
    e.gainMode = 1;
    // The limit is stored as the number itself and matched to the combo entry with that text, not
    // used as an index.
    e.shutterLimit = 10000;
    e.gainLimit = 3;
    e.brightness = 50;
    ASSERT_EQ(Dvk_VideoParaSetup(h, &e), 0);
    DvkBlock48 wdr{};
    ASSERT_EQ(Dvk_ImageWDR(h, &wdr), 0);
    DvkSnapshotRecord q{};
    q.quality = 60;
    ASSERT_EQ(Dvk_ImageQualitySetup(h, &q), 0);
    open(6);
    EXPECT_EQ(pages->combo("RzCB_ucShutterMode")->currentText(), "自动");
    EXPECT_EQ(pages->combo("RzCB_ucGainMode")->currentText(), "手动");
    EXPECT_EQ(pages->combo("Ed_uiShutterValue")->currentText(), "10000");
    EXPECT_TRUE(pages->Panel1->text().contains("不解码视频流"));
    save("devgroup_video.png");
    pages->button("RzBitBtn24")->click();
    idle();
    // One line each for the exposure, WDR and snapshot quality records that this group writes.
    EXPECT_EQ(results().count(":OK"), 3) << results().toStdString();

    DvkRs485Record rs{};
    rs.baud = 4;
    // dataBits holds the number itself, 7, whereas baud holds a code, here 4 for 19200.
    rs.dataBits = 7;
    rs.stopBits = 1;
    ASSERT_EQ(Dvk_RS485Setup(h, &rs), 0);
    open(10);
    EXPECT_EQ(pages->combo("RzComboBox11")->currentText(), "7");
    EXPECT_EQ(pages->combo("RzComboBox8")->currentText(), "19200");
    save("devgroup_serial.png");

    open(8);
    // The test stores nothing for this group; these texts are the ones the fixture terminal
    // reports by itself.
    EXPECT_EQ(pages->label("Label106")->text(), "kernel-4.9");
    EXPECT_EQ(pages->label("Label104")->text(), "app-1.2.3");
    EXPECT_EQ(pages->edit("Edit_SerialNum")->text(), "SN000123");
    save("devgroup_info.png");
}

TEST_F(GroupPages, MaintenanceClockRebootResetAndFirmware) {
    open(7);
    EXPECT_EQ(pages->DateTimePicker3->date(), QDate(2020, 1, 2));
    EXPECT_EQ(pages->combo("RzCBox_TimeZone")->currentIndex(), 20);
    EXPECT_TRUE(pages->label("upgradeNotice")->text().contains("没有签名校验"));
    save("devgroup_maintenance.png");

    pages->DateTimePicker1->setTime(QTime(3, 5, 9));
    pages->check("CheckBox5")->setChecked(true);
    pages->button("RzBitBtn1")->click();
    idle();
    // The time is packed with one byte per part: 3 * 65536 + 5 * 256 + 9 = 197897, found at offset
    // 4 of the stored record.
    EXPECT_EQ(devfixture::get32(term.stored(0x0001E007), 4), 197897u);

    // The factory reset is asked twice; a "no" to either sends nothing.
    const int before = term.received(0x0001E003);
    answer = 2;
    messages.clear();
    pages->button("RzBitBtn23")->click();
    // A single message shows that the first "no" ends the action before the second question.
    EXPECT_EQ(messages.size(), 1);
    answer = 1;
    int asked = 0;
    // Says yes to the first question and no from the second on, which takes the action as far as
    // it can go without sending.
    app::setMessageBoxResponder([&](const QString&, const QString&, const QStringList&) { return ++asked == 1 ? 1 : 2; });
    pages->button("RzBitBtn23")->click();
    EXPECT_EQ(asked, 2);
    idle();
    EXPECT_EQ(term.received(0x0001E003), before);
    EXPECT_FALSE(results().contains(",OK"));

    // A package that passes the checks; the cut upload is reported as failed.
    QByteArray pkg(64 + 200, '\0');
    pkg[0] = char(0xEF); pkg[1] = char(0xCD); pkg[2] = char(0xAB); pkg[3] = char(0x89); pkg[4] = 1;
    pkg[64 + 4] = 1;
    const QByteArray name = "PKG_Xapp_XXh#-_app.bin";   // software "app-1.2.3", hardware "hw-7"
    // The name starts 8 bytes into the 200-byte block behind the 64-byte header; the zero fill of
    // the package terminates it.
    std::memcpy(pkg.data() + 64 + 8, name.constData(), static_cast<std::size_t>(name.size()));
    pkg += QByteArray(500000, 'f');
    const QString fw = QString::fromStdString(pf.str()) + "fw_update.bin";
    QFile f(fw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pkg);
    f.close();
    // The package is 500264 bytes long, so a cut at 100000 falls well inside the transfer.
    ports.setUploadCutAfter(100000);
    pages->edit("RzBEd_UpPath")->setText(fw);
    // Replaces the responder above, which by now would answer every question with no.
    app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
        messages << text;
        return 1;
    });
    messages.clear();
    pages->button("RzBitBtn27")->click();
    // Waits for the start first, since waiting only for the end could succeed before the upload
    // has begun. If it never starts, the collected messages tell why.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages->upgradeRunning(); }, 10000)) << messages.join("|").toStdString();
    EXPECT_TRUE(pages->GroupBox30->isVisibleTo(page.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pages->upgradeRunning(); }, 10000));
    // The result list keeps its lines, so the failed run has to come before the complete one,
    // which adds this very text.
    EXPECT_FALSE(results().contains(texts::DeviceText(62))) << results().toStdString();
    EXPECT_TRUE(results().contains("ReInt:")) << results().toStdString();
    EXPECT_FALSE(pages->GroupBox30->isVisibleTo(page.get()));

    // -1 lifts the cut, so the same package now goes through whole.
    ports.setUploadCutAfter(-1);
    pages->button("RzBitBtn27")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages->upgradeRunning(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pages->upgradeRunning(); }, 10000));
    EXPECT_TRUE(results().contains(texts::DeviceText(62))) << results().toStdString();
    EXPECT_EQ(pages->RzProgressStatus1->value(), 100);
    // The checked model is a line of the day log, not a raw line of the panel.
    EXPECT_FALSE(results().contains("szDevType")) << results().toStdString();
    const std::string log = testkit::readFile(pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() /
                                              "DevUpgrade.txt");
    EXPECT_NE(log.find("固件升级检查,设备型号:"), std::string::npos) << log;
}

TEST_F(GroupPages, ConfigurationGroup) {
    open(9);
    save("devgroup_config.png");
    // A path of 131 characters, four more than the 127 that the result line must name; the file
    // need not exist.
    pages->choosePath = [&](const QString&) { return QString("/") + QString(130, 'a'); };
    pages->button("RzBitBtn10")->click();
    EXPECT_TRUE(results().contains("127")) << results().toStdString();
}

}  // namespace
