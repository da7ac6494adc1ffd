// The visitor editor's outside inputs: an ID card of each reader layout
// served by the real IDLectorim through the client library from an
// installed copy of IDC/, the same card left on the reader, the camera still
// and a terminal's snapshot routed to the waiting page.
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <filesystem>
#include <unistd.h>

#include "base/inifile.h"
#include "foundation/data/basic_settings.h"
#include "persons/TfrmFaceCapture.h"
#include "persons/face_snapshot.h"
#include "visitor_fixture.h"
#include "visitors/TFrmVisitorManage.h"

namespace fs = std::filesystem;

namespace {

using visitortest::Engine;

// Ends the card services that run from `folder`.
void endServicesIn(const fs::path& folder) {
    // The path is canonical because the /proc link is already resolved, and the closing slash
    // keeps a folder such as IDC2 from matching IDC.
    const QString prefix = QDir(QString::fromStdString(folder.string())).canonicalPath() + "/";
    // Rounds 0 to 49 ask with SIGTERM, about 2.5 seconds at 50 ms each; the later ones use
    // SIGKILL. The loop ends at the first round that finds none left.
    for (int round = 0; round < 100; ++round) {
        bool any = false;
        // The name alone would also match a service started from another folder, so the
        // executable's path decides.
        for (qint64 pid : app::FindProcessIds("IDLectorim"))
            if (QFileInfo("/proc/" + QString::number(pid) + "/exe").symLinkTarget().startsWith(prefix)) {
                any = true;
                ::kill(pid_t(pid), round < 50 ? SIGTERM : SIGKILL);
            }
        if (!any) return;
        QTest::qWait(50);
    }
}

// Adds the shown visitor page to the database fixture and, for tests that call installReader(), a
// private IDC/ folder with a simulated reader.
class VisitorInputs : public visitortest::VisitorDb {
protected:
    void SetUp() override {
        VisitorDb::SetUp();
        // A skip or failed ASSERT in the base only left the base's SetUp; without this check the
        // page would be built on a database that did not open.
        if (IsSkipped() || HasFatalFailure()) return;
        app::setBasicSettings({});
        app::FaceDetectionAvailable = false;
        page = std::make_unique<TFrmVisitorManage>();
        page->resize(1280, 760);
        page->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The page goes first because it polls the reader and uses the database, then the services
        // running from the folder, and the database last.
        page.reset();
        if (!idc.empty()) endServicesIn(idc);
        VisitorDb::TearDown();
    }
    // IDC/ installed with the simulated reader of that type and a card.
    void installReader(int deviceType) {
        // The process ID keeps test programs running side by side from sharing one area. The name
        // is made once, so each install in this process uses the same one.
        static const std::string area = "vqt_visitorcard_" + std::to_string(::getpid());
        ::setenv("CARDOVAN_SHARED_MEMORY", area.c_str(), 1);
        idc = pf.path() / "IDC";
        // The copy puts the service's executable below this test's own folder, which is how
        // endServicesIn() recognises it. Existing files are not overwritten but raise an error, so
        // an earlier copy has to be removed first.
        fs::copy(testkit::buildProgramFolder() / "IDC", idc, fs::copy_options::recursive);
        // Both library entries name the simulated reader, so the result does not depend on which
        // of them a reader type uses.
        ini::writeStrings(pf.ini().string(), "CardReader",
                          {{"DeviceType", std::to_string(deviceType)},
                           {"CvrLibrary", "libVexaCardSim.so"},
                           {"SynLibrary", "libVexaCardSim.so"}});
        // Dark cyan has no red in it, which lets the stale portrait test tell this picture from a
        // red one.
        QImage portrait(204, 252, QImage::Format_RGB32);
        portrait.fill(Qt::darkCyan);
        ASSERT_TRUE(portrait.save(QString::fromStdString((idc / "face.jpg").string())));
        writeCard("李四", "11010819901023002X");
        // Code 01 is the nationCode that writeCard() puts on the card.
        testkit::writeFile(idc / "ICINIT.INI", "[PEOPLE]\n01=汉\n");
    }
    // Rewriting the file swaps the card on the reader. Only name and number vary; the address
    // stays the same, so a test can see whether an edited address was replaced.
    void writeCard(const std::string& name, const std::string& id) {
        testkit::writeFile(idc / "SimCard.txt", "name=" + name + "\nsex=女\nnation=汉\nnationCode=01\nbirth=19901023\n"
                                                "address=北京市海淀区\nid=" + id + "\nauthority=北京市公安局\n"
                                                "start=20150101\nend=20350101\nphoto=face.jpg\n");
    }
    // Calls the timer's handler directly instead of waiting for its interval, up to 100 times with
    // 20 ms of event processing between. The ID field is the sign that a card has arrived.
    bool pollUntil(const QString& id) {
        for (int i = 0; i < 100; ++i) {
            page->capture()->tmr_autoReadIDCTimer();
            if (page->RzEditIDC->text() == id) return true;
            QTest::qWait(20);
        }
        return false;
    }

    std::unique_ptr<TFrmVisitorManage> page;
    // Empty until installReader() runs; TearDown and the reader loops take that as nothing to end
    // or remove.
    fs::path idc;
};

// A suite of its own for the tests that go through several reader types. It inherits the helpers,
// but the tests of VisitorInputs are not run again under it.
class CardLayouts : public VisitorInputs {};

TEST_P(CardLayouts, ACardFillsTheEditorOnceAndAnotherReplacesIt) {
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE("reader type " + std::to_string(type));
        // From the second type on, the old service is ended before its files are removed, and the
        // folder must be gone before installReader() copies again.
        if (!idc.empty()) {
            endServicesIn(idc);
            fs::remove_all(idc);
        }
        installReader(type);
        page->RzBmpButton1Click();
        // Drops boxes from earlier steps, so the check below sees only what the read button
        // raises.
        boxes.clear();
        page->capture()->btnReadIDCClick();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
        EXPECT_EQ(page->capture()->btnReadIDC->text(), "正在读取...");
        ASSERT_TRUE(pollUntil("11010819901023002X"));
        EXPECT_EQ(page->edtName->text(), "李四");
        EXPECT_EQ(page->cbbGender->currentText(), "女");
        EXPECT_EQ(page->cbbnation->currentText(), "汉");
        // The card holds its dates as plain digits: 19901023 becomes 23 October 1990, and the end
        // date 20350101 becomes 1 January 2035.
        EXPECT_EQ(page->edtbirthday->date(), QDate(1990, 10, 23));
        EXPECT_EQ(page->edtExpiredate->date(), QDate(2035, 1, 1));
        EXPECT_EQ(page->edtIssuingAuthority->text(), "北京市公安局");
        // The portrait: a copy under the ID number, shown at 145 x 147.
        EXPECT_EQ(page->idPhotoPath(), folder + "image/11010819901023002X.jpg");
        EXPECT_EQ(page->imgIDC->pixmap().isNull(), false);
        // The same card again changes nothing the operator typed.
        page->edtaddress->setText("改过的地址");
        // Five more reads with the card still in place; a read that filled the fields again would
        // overwrite the edited address.
        for (int i = 0; i < 5; ++i) {
            page->capture()->tmr_autoReadIDCTimer();
            QTest::qWait(20);
        }
        EXPECT_EQ(page->edtaddress->text(), "改过的地址");
        // Another card replaces the fields.
        writeCard("王五", "110108199010230035");
        ASSERT_TRUE(pollUntil("110108199010230035"));
        EXPECT_EQ(page->edtName->text(), "王五");
        // The typed address is gone, since a new number refills the whole form and not just the
        // fields that differ between the cards.
        EXPECT_EQ(page->edtaddress->text(), "北京市海淀区");
        // Closing the editor stops the reading.
        page->RzBitBtn7Click();
        EXPECT_FALSE(page->capture()->tmr_autoReadIDC->isActive());
        EXPECT_EQ(page->capture()->btnReadIDC->text(), "读取证件信息");
    }
    // A card's photo is the ID photo of the saved visitor.
    page->RzBmpButton1Click();
    // The last pass left its reader running with the second card on it, so the reopened editor has
    // to read that card again although it was also the last one read.
    page->capture()->btnReadIDCClick();
    ASSERT_TRUE(pollUntil("110108199010230035"));
    // This picture lies in the program folder, apart from the card's face.jpg in IDC/.
    page->loadFacePhotoFile(photo("face.jpg", 1, 200));
    page->btnSaveClick();
    EXPECT_EQ(boxes.back(), "保存数据成功！");
    // Nothing was saved inside the loop, so this visitor is the only row and no condition is
    // needed.
    const QString pid = value("SELECT Vis_PersonId FROM FC_Visitor").toString();
    EXPECT_EQ(value("SELECT Vis_PathPic2 FROM FC_Visitor").toString(), folder + "image/" + pid + "comparePic.jpg");
    // The 204 x 252 portrait is stored at the size it is shown in, not at its own.
    EXPECT_EQ(QImage(folder + "image/" + pid + "comparePic.jpg").size(), QSize(145, 147));
}

// A portrait left in IDC/ by an earlier read (another reader type) is not
// the next card's: the card shows the portrait its own read wrote.
TEST_P(CardLayouts, AStalePortraitOfAnEarlierReadIsNotShown) {
    for (int type : {0, 2}) {
        SCOPED_TRACE("reader type " + std::to_string(type));
        if (!idc.empty()) {
            endServicesIn(idc);
            fs::remove_all(idc);
        }
        installReader(type);
        // Same size as the card's portrait but red, and in place before the read starts, so only
        // the colour can show which file was used.
        QImage stale(204, 252, QImage::Format_RGB32);
        stale.fill(Qt::red);
        ASSERT_TRUE(stale.save(QString::fromStdString((idc / "zp.jpg").string())));
        page->RzBmpButton1Click();
        page->capture()->btnReadIDCClick();
        ASSERT_TRUE(pollUntil("11010819901023002X"));
        const QImage shown(page->idPhotoPath());
        ASSERT_FALSE(shown.isNull());
        const QColor c = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        // Dark cyan is 0, 128, 128 and the stale red 255, 0, 0; the limits leave room for JPEG
        // rounding on either side.
        EXPECT_LT(c.red(), 60) << c.name().toStdString();
        EXPECT_GT(c.blue(), 80) << c.name().toStdString();
        page->RzBitBtn7Click();
    }
}

TEST_P(VisitorInputs, MissingReaderFilesAreSaid) {
    // installReader() is left out on purpose: the read has to stop with a message and leave no
    // timer running.
    page->RzBmpButton1Click();
    page->capture()->btnReadIDCClick();
    EXPECT_EQ(boxes.back(), "未安装身份证驱动！");
    EXPECT_FALSE(page->capture()->tmr_autoReadIDC->isActive());
}

TEST_P(VisitorInputs, TheCameraStillBecomesABitmapPhotoFile) {
    page->RzBmpButton1Click();
    page->edtName->setText("陈六");
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    // The source refers to the local frame, so it is valid only while this test body runs.
    page->capture()->cameraFrameSource = [&] { return frame; };
    // A real click, which also covers the button's connection to its handler.
    page->RzBmpButton5->click();
    ASSERT_TRUE(page->capture()->cameraPageShown());
    // The first call takes the still, the second accepts it and closes the camera page.
    page->capture()->SnapShotClick();
    page->capture()->SnapShot_1Click();
    EXPECT_FALSE(page->capture()->cameraPageShown());
    EXPECT_TRUE(page->facePhotoPath().startsWith(folder + "image/"));
    EXPECT_TRUE(page->facePhotoPath().endsWith(".BMP"));
    EXPECT_TRUE(QFileInfo::exists(page->facePhotoPath()));
    page->btnSaveClick();
    EXPECT_EQ(boxes.back(), "保存数据成功！");
    const QString pid = value("SELECT Vis_PersonId FROM FC_Visitor").toString();
    // The face photo keeps the full camera size, unlike the ID photo, which is stored at 145 x
    // 147.
    EXPECT_EQ(QImage(folder + "image/" + pid + "snapPic.jpg").size(), QSize(640, 480));
}

TEST_P(VisitorInputs, ATerminalSnapshotGoesToTheWaitingPageFirst) {
    page->RzBmpButton1Click();
    QImage snap(320, 240, QImage::Format_RGB32);
    snap.fill(Qt::darkBlue);
    const QString file = folder + "snap.jpg";
    ASSERT_TRUE(snap.save(file));
    // Not waiting: the visitor page is not asked.
    EXPECT_FALSE(persons::deliverFaceSnapshot(file));
    // The flag marks one wait: delivery is accepted while it is set and clears it again.
    persons::setFaceSnapshotPending(true);
    EXPECT_TRUE(persons::deliverFaceSnapshot(file));
    // Lets a hand-over that passes through the event loop finish before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(persons::faceSnapshotPending());
    EXPECT_EQ(page->capture()->receivedFile(), file);
    EXPECT_FALSE(page->capture()->Url_Image->pixmap().isNull());
    // Its "确  定" takes the picture and the file.
    ASSERT_TRUE(page->capture()->hooks.terminalAccepted(snap, file));
    // The delivered file itself becomes the face photo path; it is not first copied below image/
    // as the camera still is.
    EXPECT_EQ(page->facePhotoPath(), file);
    EXPECT_FALSE(page->imgSnap->pixmap().isNull());
}

// The terminal tree of "设备采集": an area chooses nothing ("请先选择设备"),
// a terminal whose name holds ";" still chooses its own address, and the
// choice is found again when the panel reopens.
TEST_P(VisitorInputs, TheTerminalTreeChoosesByAddress) {
    // The terminals below belong to this area by its name, which is why the tree shows one top
    // item with two children.
    exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '访客区', '0')");
    exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('10.2.2.1', '东门;旧', '访客区', '在线')");
    exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('10.2.2.2', '西门', '访客区', '在线')");
    page->RzBmpButton1Click();
    TfrmFaceCapture* cap = page->capture();
    page->RzBitBtn2->click();
    ASSERT_EQ(cap->TreeView4->topLevelItemCount(), 1);
    QTreeWidgetItem* area = cap->TreeView4->topLevelItem(0);
    ASSERT_EQ(area->childCount(), 2);
    // An area has no address, so the choice stays empty and the button can only ask for a device.
    cap->TreeView4->setCurrentItem(area);
    cap->TreeView4Click();
    EXPECT_TRUE(cap->chosenDeviceIp.isEmpty());
    cap->RzBBtnUrl_1Click();
    EXPECT_EQ(boxes.back(), "请先选择设备");
    cap->TreeView4->setCurrentItem(area->child(0));
    cap->TreeView4Click();
    // The item text is name and address joined by ";", here 东门;旧;10.2.2.1. The address is the part
    // after the last one; cutting at the first would give 旧;10.2.2.1.
    EXPECT_EQ(cap->chosenDeviceIp, "10.2.2.1");
    cap->RzBitBtn10Click();
    page->RzBitBtn2->click();
    // The item is fetched from the tree again after reopening, not through the earlier area
    // pointer, which a refilled tree would leave dangling.
    ASSERT_NE(cap->TreeView4->currentItem(), nullptr);
    EXPECT_EQ(cap->TreeView4->currentItem()->text(0), QString::fromUtf8("东门;旧;10.2.2.1"));
}

// Each suite needs its own instantiation, as GoogleTest does not pass parameters on to derived
// fixtures. Both run on the SQLite engine only.
INSTANTIATE_TEST_SUITE_P(Embedded, CardLayouts, testing::Values(Engine::Sqlite), visitortest::engineName);
INSTANTIATE_TEST_SUITE_P(Embedded, VisitorInputs, testing::Values(Engine::Sqlite), visitortest::engineName);

}  // namespace
