// The terminal photo panel against the terminal fixture on 127.0.0.1: the
// connected terminal in the device tree, connect, the face-registration
// snapshot request, the snapshot pushed on the picture link landing in the
// panel and taken into the form, and the disconnect that frees the
// terminal's library slot in the device table.
#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <Devlinka.h>

#include "base/inifile.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/intake.h"
#include "devices/terminal_table.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "persons/TfrmPerson1.h"
#include "persons/face_snapshot.h"
#include "persons_fixture.h"
#include "capture_terminal.h"

namespace {

class TerminalCapture : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pdb.open(db::Engine::Embedded, pf, &why)) << why;
        ASSERT_TRUE(rig.start(pf.ini().string()));
        pdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '大门', '0')");
        pdb.exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('127.0.0.1', '闸机', '大门', '在线')");
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            shown << text;
            return 1;
        });
        page = std::make_unique<TfrmPerson1>(pdb.conn);
        page->resize(1280, 720);
        page->Timer_InitFormTimer();
    }
    void TearDown() override {
        page.reset();
        app::setMessageBoxResponder({});
        rig.stop();
    }
    QString sdkLog() const {
        return QString::fromStdString(testkit::readFile(
            (pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "SDKSend.txt").string()));
    }

    testkit::TempProgramFolder pf;
    personstest::PersonDb pdb;
    personstest::CaptureTerminal rig;
    devfixture::Terminal& term = rig.term;
    const int& handle = rig.handle;
    std::unique_ptr<TfrmPerson1> page;
    QStringList shown;
};

TEST_F(TerminalCapture, SnapshotOfTheTerminalLandsInTheForm) {
    page->RzBitBtn1Click();
    page->RzBmpButton7Click();
    ASSERT_EQ(page->TreeView4->topLevelItemCount(), 1);
    page->TreeView4->setCurrentItem(page->TreeView4->topLevelItem(0)->child(0));
    page->TreeView4Click();
    ASSERT_EQ(page->chosenDeviceIp, "127.0.0.1");
    page->RzBBtnUrl_1Click();
    ASSERT_EQ(page->videoHandle, handle);
    EXPECT_TRUE(page->RzBBtnUrl_3->isEnabled());

    // The snapshot request reaches the terminal.
    page->RzBBtnUrl_3Click();
    EXPECT_TRUE(term.waitReceived(0x0001D012, 1, 3000));

    // The terminal pushes the snapshot; the intake hands the saved picture on.
    const QString snapshot = rig.pushSnapshot();
    ASSERT_FALSE(snapshot.isEmpty());
    ASSERT_TRUE(persons::deliverFaceSnapshot(snapshot));
    QTest::qWait(50);
    ASSERT_FALSE(page->Url_Image->pixmap().isNull());

    EXPECT_EQ(shown.value(0), texts::PersonText(45));  // connected
    shown.clear();
    page->RzBBtnUrl_4Click();
    EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
    EXPECT_EQ(page->photo().size(), QSize(120, 160));
    EXPECT_EQ(page->PhotoKind, persons::PhotoKind::Jpeg);
    EXPECT_TRUE(sdkLog().contains(QString("Dvk_PersonDelete DcHandle=[%1] acPersonId=[9999999]").arg(handle)))
        << sdkLog().toStdString();

    // Disconnect: the library slot is freed and the table no longer names it.
    page->RzBBtnUrl_2Click();
    EXPECT_EQ(page->videoHandle, -1);
    EXPECT_EQ(app::FindDeviceHandle("127.0.0.1"), -1);
    EXPECT_FALSE(page->RzBBtnUrl_3->isEnabled());
    EXPECT_TRUE(sdkLog().contains(QString("DisConnCamera DcHandle=[%1] Result=[0]").arg(handle))) << sdkLog().toStdString();
}

}  // namespace
