// The device-state page: terminals with their states, the live list fed by
// the intake (newest on top, at most 23, fever rows red), the pictures of a
// selected pass looked up by the row's key; and a screenshot of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>

#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "intake_fixture.h"
#include "records/TfrmState1.h"
#include "records/pass_intake.h"

namespace {

// Drives a TfrmState1 page against a test site whose fixture terminals push passes, and checks
// what its widgets then show. SetUp builds the site and installs the pass hub before a test calls
// open(), which creates the page and hooks up its refresh callback. Passes reach the live list
// directly through ShowStringGridRecord, or from a terminal through PassIntake and the hub.
// Whatever arrives by timer or queued call needs pump(), which runs the event loop for a fixed
// time, before it can be checked. TearDown puts the process-wide hooks, settings and language back
// for the next test.
void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// setPassHub() gets the address of the member `hub`, so the hub has to exist for as long as it is
// installed. Being declared first, it is also destroyed last.
class StatePage : public ::testing::Test {
protected:
    void SetUp() override {
        site = std::make_unique<rectest::Site>(false);
        ASSERT_TRUE(site->ok()) << site->error();
        texts::LoadPublicTexts();
        settings(true);
        records::setPassHub(&hub);
    }
    // Runs even when an ASSERT ended SetUp early, hence the checks of `site`. The refresh callback
    // holds a bare pointer to the page and is therefore removed before the page is destroyed.
    void TearDown() override {
        if (site) site->stopDrain();
        devices::setPagesRefresh(nullptr);
        page.reset();
        if (site) site->stopDrain();
        devices::setRecordHandler(nullptr);
        records::setPassHub(nullptr);
        site.reset();
        app::setBasicSettings(app::BasicSettings{});
        texts::CurrentLanguage = 0;
    }
    static void settings(bool temperature) {
        app::BasicSettings s;
        s.scene = 2;
        s.temperatureCheck = temperature;
        app::setBasicSettings(s);
    }
    // Rows a test wants in the first terminal list must be in the database before this call; later
    // ones need UpDevState().
    void open() {
        page = std::make_unique<TfrmState1>();
        // The shell's page refresh: queued to this thread.
        devices::setPagesRefresh([p = page.get()] {
            // The page is the context object, so the update runs on the page's thread whichever
            // thread reports the change, and Qt discards a call still queued when the page goes.
            QMetaObject::invokeMethod(p, [p] { p->UpDevState(); }, Qt::QueuedConnection);
        });
        page->resize(1500, 800);
        page->show();
        pump(300);  // the start-up timer fills the terminal list
    }
    // item() is null for a cell that was never filled; the empty text then fails the comparison
    // instead of crashing the test.
    QString cell(int row, int col) {
        QTableWidgetItem* it = page->StringGrid1->item(row, col);
        return it ? it->text() : QString();
    }
    records::PassHub hub;
    std::unique_ptr<rectest::Site> site;
    std::unique_ptr<TfrmState1> page;
};

TEST_F(StatePage, TerminalListShowsStatesAndLeavesOutNotActivated) {
    const char* rows[][3] = {{"10.0.0.1", "A区", "在线"}, {"10.0.0.2", "A区", "离线"}, {"10.0.0.3", "B区", "未启用"},
                             {"10.0.0.4", "B区", "维护"}};
    for (auto& r : rows)
        ASSERT_TRUE(site->exec(QString("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES "
                                       "('%1', 'n', '%2', '%3')")
                                   .arg(r[0], QString::fromUtf8(r[1]), QString::fromUtf8(r[2]))));
    open();
    QStandardItemModel* m = page->devModel;
    ASSERT_EQ(m->rowCount(), 3);
    // Area descending, then state, then IP descending.
    EXPECT_EQ(m->item(0, 3)->text(), "10.0.0.4");
    // The state decides the colour: grey for 维护 here, green for 在线 and red for 离线 in the two rows
    // below.
    EXPECT_EQ(m->item(0, 1)->foreground().color(), QColor(128, 128, 128));
    EXPECT_EQ(m->item(1, 1)->text(), QString::fromUtf8("在线"));
    EXPECT_EQ(m->item(1, 1)->foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(m->item(2, 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(page->DBGridEh111->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Four more terminals make seven rows, enough for the page to switch the scroll bar on, which
    // it kept off at three.
    for (int i = 5; i <= 8; ++i)
        ASSERT_TRUE(site->exec(QString("INSERT INTO FC_device (Dev_IP, Dev_State) VALUES ('10.0.0.%1', '离线')").arg(i)));
    page->UpDevState();
    EXPECT_EQ(m->rowCount(), 7);
    EXPECT_EQ(page->DBGridEh111->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Passes are handed straight to the page, so neither terminals nor the hub take part. Row 0 is not
// used for passes: the newest is in row 1 and column 0 numbers the rows from the top. After p24,
// row r holds p(25 - r), so row 23 holds p2.
TEST_F(StatePage, TwentyFourthPassPushesTheOldestOutAndFeverIsRed) {
    open();
    for (int i = 1; i <= 24; ++i)
        page->ShowStringGridRecord("c", QString("p%1").arg(i), "t", "a1", "a2", "2026-12-31 08:00:00", "area", "dev",
                                   "in", i == 24 ? "37.3" : i == 23 ? "37.2" : "36.5", "", "");
    EXPECT_EQ(page->recordRows(), 24);
    EXPECT_EQ(cell(1, 2), "p24");
    EXPECT_EQ(cell(1, 0), "1");
    EXPECT_EQ(cell(23, 2), "p2");
    EXPECT_EQ(cell(23, 0), "23");
    // 37.3 is a fever and 37.2 is not yet one, which pins the limit between the two neighbouring
    // values.
    EXPECT_EQ(page->StringGrid1->item(1, 5)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(page->StringGrid1->item(2, 5)->foreground().color(), QColor(Qt::black));

    // Without the temperature check nothing is red.
    settings(false);
    // The grid is set up again after the settings change, before the next pass is added.
    page->InitGrid2();
    page->ShowStringGridRecord("c", "p25", "t", "a1", "a2", "x", "area", "dev", "in", "39.0", "", "");
    EXPECT_EQ(page->StringGrid1->item(1, 5)->foreground().color(), QColor(Qt::black));
    // isVisible() is false for every child of a hidden page as well; the check means something
    // because open() has shown the page.
    EXPECT_FALSE(page->RzBBtn_Temperature->isVisible());
}

TEST_F(StatePage, PassFromATerminalShowsOnTopAndItsPicturesByKey) {
    ASSERT_TRUE(site->exec("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2, "
                           "Per_PathPic1) VALUES ('P1', 'C1', '张三', '研发部', '工程师', 'PerPic/p1.jpg')"));
    // The three pictures have different colours, blue for the registered photo, red and green for
    // the two snapshots, so that a later pixel can tell them apart.
    const auto face = rectest::jpegBytes(140, 200, 0x2080E0);
    testkit::writeFile(site->pf.path() / "PerPic" / "p1.jpg", std::string(face.begin(), face.end()));
    records::PassIntake intake(&hub);
    devices::setRecordHandler(&intake);
    ASSERT_TRUE(site->addTerminals(2)) << site->error();
    site->ftp(0).put("/s.jpg", rectest::jpegBytes(140, 200, 0xE04020));
    site->ftp(1).put("/s.jpg", rectest::jpegBytes(140, 200, 0x40C040));
    site->startDrain();
    open();
    ASSERT_EQ(page->devModel->rowCount(), 2);
    EXPECT_EQ(page->devModel->item(0, 1)->text(), QString::fromUtf8("离线"));

    rectest::PushedPass p{"P1", "2026-12-31 08:30:00"};
    p.temperature = "37.5";
    p.imagePath = site->pictureUrl(0, "/s.jpg");
    ASSERT_TRUE(site->terminal(0).pushRecord(rectest::pushJson(p)));
    // Waiting for the first row before the second push fixes the order in which the two passes
    // arrive.
    ASSERT_TRUE(site->waitRows(1, 10000));
    // The empty person id makes this pass a stranger's.
    rectest::PushedPass s{"", "2026-12-31 08:30:01", 4, 4, "36.4"};
    s.imagePath = site->pictureUrl(1, "/s.jpg");
    ASSERT_TRUE(site->terminal(1).pushRecord(rectest::pushJson(s)));
    ASSERT_TRUE(site->waitRows(2, 10000));
    pump(400);
    EXPECT_EQ(page->recordRows(), 2);
    EXPECT_EQ(cell(1, 3), QString::fromUtf8("陌生人"));  // newest on top
    EXPECT_EQ(cell(2, 2), QString::fromUtf8("张三"));
    EXPECT_EQ(cell(2, 10), "37.5");
    EXPECT_EQ(page->StringGrid1->item(2, 2)->foreground().color(), QColor(255, 0, 0));
    // The terminals turned on line on the page as well.
    EXPECT_EQ(page->devModel->item(0, 1)->text(), QString::fromUtf8("在线"));
    EXPECT_EQ(page->devModel->item(1, 1)->text(), QString::fromUtf8("在线"));

    // Selecting the person's row shows its snapshot and registered photo,
    // found by the row's key (two rows share the device name and time text).
    ASSERT_TRUE(site->exec("INSERT INTO FC_InOut (IO_DevName, IO_snaptime, IO_snapPicPath) VALUES ('门1', "
                           "'2026-12-31 08:30:00', 'missing.jpg')"));
    // Both pictures are emptied first, so the pixmaps found below come from this selection.
    page->Image2->clear();
    page->Image3->clear();
    page->StringGrid1SelectCell(2, 2);
    EXPECT_FALSE(page->Image2->pixmap().isNull());
    EXPECT_FALSE(page->Image3->pixmap().isNull());
    // One pixel from the middle is enough, as each picture has a single colour. The red part is
    // 224 (0xE0) in the person's snapshot and 64 (0x40) in the stranger's, so 180 separates them
    // with room for JPEG losses.
    const QColor snapColour = page->Image2->pixmap().toImage().pixelColor(page->Image2->pixmap().width() / 2,
                                                                          page->Image2->pixmap().height() / 2);
    EXPECT_GT(snapColour.red(), 180) << "the person's snapshot (red), not the stranger's (green)";

    // A look at the page: grid, passes and pictures.
    page->StringGrid1->selectRow(2);
    pump(100);
    const QString out = QString::fromStdString((testkit::buildProgramFolder().parent_path() / "state_page.png").string());
    EXPECT_TRUE(page->grab().save(out, "PNG")) << out.toStdString();
}

// Longer English titles widen the record grid's columns: the live list under
// those titles keeps the same widths and, scrolled, takes the titles along.
TEST_F(StatePage, LiveListStaysUnderItsEnglishTitles) {
    // SetUp has already loaded the texts, so they are loaded again after the change of language
    // and before the page is built.
    texts::CurrentLanguage = 2;
    texts::LoadPublicTexts();
    open();
    page->resize(1280, 760);
    pump(300);
    // The titles belong to one widget and the live list to another, so widths and scroll position
    // have to be carried over from one to the other.
    QHeaderView* titles = page->DBGridEh1->horizontalHeader();
    for (int c = 0; c < titles->count(); ++c) {
        if (titles->isSectionHidden(c)) continue;
        SCOPED_TRACE(titles->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        // A section at least as wide as its size hint shows its title uncut.
        EXPECT_GE(titles->sectionSize(c), titles->sectionSizeHint(c));
        EXPECT_EQ(page->StringGrid1->columnWidth(c), titles->sectionSize(c));
    }
    QScrollBar* bar = page->StringGrid1->horizontalScrollBar();
    // Without a scroll range the offsets below would both stay at zero and agree without proving
    // anything.
    ASSERT_GT(bar->maximum(), 0) << "the widened columns are wider than the page";
    bar->setValue(bar->maximum());
    pump(50);
    EXPECT_EQ(titles->offset(), page->StringGrid1->horizontalHeader()->offset());
}

}  // namespace
