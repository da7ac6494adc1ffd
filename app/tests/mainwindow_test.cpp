// Main window hub: tabs by page index, scene tiles, guarded device page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "app/db_backup.h"
#include "db/engine.h"
#include "db/schema.h"
#include "foundation/data/TDM.h"
#include "app/TfrmFirstMain.h"
#include "attendance/TfrmCwControl1.h"
#include "attendance/Tfrmcycle.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/tile.h"
#include "testing/testkit.h"

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        for (const auto& p : testkit::programPorts()) ini::writeString(pf.ini().string(), p.section, p.key, std::to_string(p.port));
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            boxes << text;
            return 1;
        });
    }
    void TearDown() override {
        app::setMessageBoxResponder({});
        app::DeviceInitialising = false;
    }
    void setScene(int scene) {
        ini::writeString(pf.ini().string(), "Basic", "Scene", std::to_string(scene));
        app::ReadBasicSettings();
    }
    static QStringList tabTitles(TfrmFirstMain& w) {
        QStringList t;
        for (int i = 0; i < w.cxPageMain->count(); ++i) t << w.cxPageMain->tabText(i);
        return t;
    }
    testkit::TempProgramFolder pf;
    QStringList boxes;
};

// The title bar's buttons are for the mouse: no focus, no default, so an
// Enter (after a message box, say) never presses one.
TEST_F(MainWindowTest, TitleBarButtonsTakeNoFocusAndNoDefault) {
    TfrmFirstMain w;
    for (QPushButton* b : {w.RzBmpButton1, w.RzBmpButton2, w.RzBmpButton3, w.RzBmpButton22, w.RzBmpButton24}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(b->autoDefault());
    }
}

// A page that asks for more room than the screen has never widens the
// window past the screen.
TEST_F(MainWindowTest, WindowStaysWithinItsScreen) {
    TfrmFirstMain w;
    w.resize(1280, 800);
    w.show();
    QCoreApplication::processEvents();
    const int screenWidth = w.screen()->availableGeometry().width();
    auto* wide = new QWidget;
    wide->setMinimumWidth(5000);
    w.cxPageMain->addTab(wide, "wide");
    w.cxPageMain->setCurrentWidget(wide);
    QCoreApplication::processEvents();
    EXPECT_LE(w.width(), std::max(1280, screenWidth));
}

// A focused button that goes out of sight (the cycle page's save bar closing)
// leaves the focus on the page in view, not on a button elsewhere that the
// next Enter would press.
TEST_F(MainWindowTest, FocusOfAClosedBarStaysOnThePage) {
    TDM dm;
    dm.My_procedure_ChuShiHuaDataBase();
    TfrmFirstMain w;
    w.resize(1280, 800);
    w.show();
    QApplication::setActiveWindow(&w);
    w.RzP_6Click();
    auto* hub = qobject_cast<TfrmCwControl1*>(w.openPage(PageKind::CwControl));
    ASSERT_NE(hub, nullptr);
    hub->Show_CW(2);
    for (int i = 0; i < 1000 && !qobject_cast<Tfrmcycle*>(hub->embeddedPage()); ++i) QTest::qWait(10);
    auto* cycles = qobject_cast<Tfrmcycle*>(hub->embeddedPage());
    ASSERT_NE(cycles, nullptr);
    cycles->RzBmpButton_NewClick();
    cycles->RzBitBtn_Save->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), cycles->RzBitBtn_Save);
    cycles->RzBitBtn_CancelClick();
    QCoreApplication::processEvents();
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(now) && !hub->isAncestorOf(now)) << now->objectName().toStdString();
    // The next Enter opens no menu and no other group.
    QTest::keyClick(now, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.PopupMenuHelp->isVisible());
    EXPECT_EQ(hub->embeddedPage(), cycles);
}

TEST_F(MainWindowTest, EachTileOpensItsPageOnce) {
    setScene(2);
    TfrmFirstMain w;
    struct Row { void (TfrmFirstMain::*click)(); const char* caption; };
    const Row rows[] = {{&TfrmFirstMain::RzP_1Click, "实时记录"}, {&TfrmFirstMain::RzP_2Click, "实时监控"},
                        {&TfrmFirstMain::RzP_3Click, "门禁管理"}, {&TfrmFirstMain::RzP_4Click, "设备管理"},
                        {&TfrmFirstMain::RzP_5Click, "人员管理"}, {&TfrmFirstMain::RzP_6Click, "考勤管理"},
                        {&TfrmFirstMain::RzP_7Click, "访客管理"}, {&TfrmFirstMain::RzP_8Click, "系统维护"},
                        {&TfrmFirstMain::RzP_9Click, "企业管理"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.caption);
        (w.*r.click)();
        const int count = w.cxPageMain->count();
        EXPECT_EQ(w.cxPageMain->tabText(w.cxPageMain->currentIndex()), r.caption);
        w.cxPageMain->setCurrentIndex(0);
        (w.*r.click)();  // a second click activates the same tab
        EXPECT_EQ(w.cxPageMain->count(), count);
        EXPECT_EQ(w.cxPageMain->tabText(w.cxPageMain->currentIndex()), r.caption);
    }
    EXPECT_EQ(w.cxPageMain->count(), 10);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MainWindowTest, SharedIndexActivatesTheOpenPage) {
    setScene(2);
    TfrmFirstMain w;
    w.RzP_5Click();  // person page, index 3
    w.RzP_9Click();  // enterprise page, index 9
    w.cxPageMain->setCurrentIndex(0);
    w.RzP_11Click();  // worker page shares index 3
    EXPECT_EQ(w.cxPageMain->tabText(w.cxPageMain->currentIndex()), "人员管理");
    w.RzP_10Click();  // project page shares index 9
    EXPECT_EQ(w.cxPageMain->tabText(w.cxPageMain->currentIndex()), "企业管理");
    EXPECT_EQ(w.cxPageMain->count(), 3);
}

TEST_F(MainWindowTest, ClosingTabsKeepsTheHomeTabAndClearsTheRegistry) {
    TfrmFirstMain w;
    w.RzP_1Click();
    w.RzP_6Click();
    ASSERT_TRUE(w.isOpen(PageKind::State));
    w.CloseTab(0);
    EXPECT_EQ(w.cxPageMain->count(), 3);
    w.CloseTab(7);  // beyond the last tab: only logged
    EXPECT_EQ(w.cxPageMain->count(), 3);
    w.CloseTab(1);
    EXPECT_EQ(tabTitles(w), (QStringList{"首页", "考勤管理"}));
    EXPECT_FALSE(w.isOpen(PageKind::State));
    EXPECT_TRUE(w.isOpen(PageKind::CwControl));
    w.RzP_1Click();  // opens again in a new tab
    EXPECT_EQ(w.cxPageMain->count(), 3);
    const QString log = QString::fromStdString(testkit::readFile(
        pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "SoftOperation.txt"));
    EXPECT_TRUE(log.contains("关闭页面：1"));
    EXPECT_TRUE(log.contains("关闭页面下标越界：7"));
}

TEST_F(MainWindowTest, DeviceTileWaitsForTheTerminalsToInitialise) {
    TfrmFirstMain w;
    app::DeviceInitialising = true;
    w.RzP_4Click();
    EXPECT_EQ(w.cxPageMain->count(), 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "设备尚未初始化完成，请稍候进入此页面。");
    app::DeviceInitialising = false;
    w.RzP_4Click();
    EXPECT_EQ(w.cxPageMain->count(), 2);
}

TEST_F(MainWindowTest, SceneDecidesTheTiles) {
    struct Row { int scene; bool person, worker, enterprise, project; };
    const Row rows[] = {{1, false, true, false, true}, {2, true, false, true, false},
                        {0, true, false, false, false}, {7, true, false, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.scene);
        setScene(r.scene);
        TfrmFirstMain w;
        EXPECT_EQ(!w.tiles["RzP_5"]->isHidden(), r.person);
        EXPECT_EQ(!w.tiles["RzP_11"]->isHidden(), r.worker);
        EXPECT_EQ(!w.tiles["RzP_9"]->isHidden(), r.enterprise);
        EXPECT_EQ(!w.tiles["RzP_10"]->isHidden(), r.project);
        for (const char* always : {"RzP_1", "RzP_2", "RzP_3", "RzP_4", "RzP_6", "RzP_7", "RzP_8"})
            EXPECT_FALSE(w.tiles[always]->isHidden()) << always;
    }
}

// Dark pixels in a rendered widget: glyphs were drawn.
int inkPixels(QWidget* w) {
    const QImage img = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 200) ++n;
    return n;
}

TEST_F(MainWindowTest, ScreenshotsShowTheTilesWithChineseCaptions) {
    for (int scene : {1, 2}) {
        SCOPED_TRACE(scene);
        setScene(scene);
        TfrmFirstMain w;
        w.resize(1280, 800);
        w.show();
        QTest::qWait(50);
        w.ShowRzBmpButton();
        const QImage shot = w.grab().toImage();
        const auto file = testkit::buildProgramFolder().parent_path() / ("mainwindow-scene" + std::to_string(scene) + ".png");
        shot.save(QString::fromStdString(file.string()));
        for (const auto& [name, tile] : w.tiles) {
            if (tile->isHidden()) continue;
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(tile->geometry().intersects(w.RzPanel_Tiles->rect()));
            // A caption such as "实时记录" draws glyphs, not nothing.
            EXPECT_GT(inkPixels(tile->caption), 40);
        }
    }
}

}  // namespace

namespace {

TEST_F(MainWindowTest, BackgroundTickPurgesOnceANightAndCompletesAfterThree) {
    TfrmFirstMain w;
    const QDate d(2024, 3, 15);
    w.runBackgroundTick(QDateTime(d, QTime(2, 30)));  // started at 02:30
    EXPECT_TRUE(w.purgeDone());
    EXPECT_EQ(w.lastCompletionDate(), "");  // no completion during hour 02
    w.runBackgroundTick(QDateTime(d, QTime(2, 59)));
    w.runBackgroundTick(QDateTime(d, QTime(3, 0)));
    // No database: no walk finished, the day is tried again at a later tick
    // (the walks with a database: the attendance completion tests).
    EXPECT_EQ(w.lastCompletionDate(), "");
    w.runBackgroundTick(QDateTime(d.addDays(1), QTime(0, 10)));  // through midnight
    EXPECT_FALSE(w.purgeDone());
    w.runBackgroundTick(QDateTime(d.addDays(1), QTime(2, 0)));
    EXPECT_TRUE(w.purgeDone());
    w.runBackgroundTick(QDateTime(d.addDays(1), QTime(3, 5)));
    EXPECT_EQ(w.lastCompletionDate(), "");
}

TEST_F(MainWindowTest, ShowSequenceAppliesTextsAndListensForTheWatchdog) {
    const int port = testkit::heldPort();
    ini::writeStrings(pf.ini().string(), "Con", {{"ServerPort", std::to_string(port)}});
    ini::writeStrings(pf.ini().string(), "Basic", {{"Language", "2"}, {"Scene", "1"}});
    TDM dm;
    TfrmFirstMain w;
    w.show();
    for (int i = 0; i < 1000 && w.cxPageMain->tabText(0) != "Homepage"; ++i) QTest::qWait(10);
    EXPECT_EQ(w.cxPageMain->tabText(0), "Homepage");
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), "Real-time recording");
    EXPECT_EQ(w.findChild<QLabel*>("Label_CW_8")->text(), "D S");
    EXPECT_EQ(w.findChild<QLabel*>("Label_CW_8")->toolTip(), "Department scheduling");
    QTcpSocket probe;
    probe.connectToHost("127.0.0.1", static_cast<quint16>(port));
    EXPECT_TRUE(probe.waitForConnected(10000));
    // The embedded database is made on first start and the start-up goes on.
    QSignalSpy done(&w, &TfrmFirstMain::startupFinished);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_TRUE(DbConnected);
}

// The watchdog's listener keeps a few connections at most, each for the idle
// time-out, and reads nothing into memory.
TEST_F(MainWindowTest, LivenessListenerCapsAndClosesConnections) {
    const int port = testkit::heldPort();
    ini::writeStrings(pf.ini().string(), "Con", {{"ServerPort", std::to_string(port)}, {"ServerIdleTimeout", "5"}});
    TDM dm;
    TfrmFirstMain w;
    w.show();
    QTest::qWait(20);
    std::vector<std::unique_ptr<QTcpSocket>> probes;
    for (int i = 0; i < 24; ++i) {
        auto p = std::make_unique<QTcpSocket>();
        p->connectToHost("127.0.0.1", static_cast<quint16>(port));
        ASSERT_TRUE(p->waitForConnected(10000));
        probes.push_back(std::move(p));
        QTest::qWait(5);
    }
    probes[0]->write(QByteArray(4 << 20, 'x'));  // never read by the listener
    auto open = [&] {
        int n = 0;
        for (auto& p : probes)
            if (p->state() == QAbstractSocket::ConnectedState) ++n;
        return n;
    };
    for (int i = 0; i < 1000 && open() > 16; ++i) QTest::qWait(10);
    EXPECT_LE(open(), 16);
    EXPECT_GE(open(), 8);
    for (int i = 0; i < 600 && open() > 0; ++i) QTest::qWait(50);
    EXPECT_EQ(open(), 0);
}

// A storm of local connects while the window is busy (no event loop runs, so
// nothing is accepted) must leave room in the kernel's queue for the
// watchdog's probe.
TEST_F(MainWindowTest, LivenessListenerTakesAConnectStormWhileBusy) {
    const int port = testkit::heldPort();
    ini::writeStrings(pf.ini().string(), "Con", {{"ServerPort", std::to_string(port)}});
    TDM dm;
    TfrmFirstMain w;
    w.show();
    QTest::qWait(20);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto connectNow = [&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        return fd;
    };
    std::vector<int> storm;
    for (int i = 0; i < 300; ++i) storm.push_back(connectNow());
    // The probe: connected within a second and a half (a dropped SYN is only
    // sent again after a second).
    const int probe = connectNow();
    pollfd p{probe, POLLOUT, 0};
    int soErr = -1;
    if (::poll(&p, 1, 1500) == 1) {
        socklen_t len = sizeof soErr;
        ::getsockopt(probe, SOL_SOCKET, SO_ERROR, &soErr, &len);
    }
    EXPECT_EQ(soErr, 0);
    ::close(probe);
    for (int fd : storm) ::close(fd);
}

// A data file cut short reaches the operator at start with the file and the
// cause; the newest usable backup can take its place, the damaged file is kept.
TEST_F(MainWindowTest, ADamagedDataFileIsToldAtStartAndTheBackupRestored) {
    const QString file = db::embeddedDataFile(QString::fromStdString(pf.str()));
    const QString backup = QString::fromStdString((pf.path() / "databack" / "DravikData_20261230_020000.bak").string());
    {
        TDM dm;
        dm.My_procedure_ChuShiHuaDataBase();
        ASSERT_TRUE(DbConnected);
        ASSERT_TRUE(db::UpgradeSchema(dm.ADOConn1).ok);
        ASSERT_TRUE(dm.ADOConn1.exec("INSERT INTO FC_person (Per_Name) VALUES ('备份前')"));
        QDir().mkpath(QFileInfo(backup).absolutePath());
        ASSERT_TRUE(app::BackupDatabase(dm.ADOConn1, backup));
        ASSERT_TRUE(dm.ADOConn1.exec("CREATE TABLE filler (b BLOB)"));
        ASSERT_TRUE(dm.ADOConn1.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                     "INSERT INTO filler SELECT randomblob(4000) FROM n"));
        dm.ADOConn1.close();
        DbConnected = false;
    }
    std::filesystem::resize_file(file.toStdString(), std::filesystem::file_size(file.toStdString()) / 2);
    {
        TDM dm;
        TfrmFirstMain w;
        QSignalSpy done(&w, &TfrmFirstMain::startupFinished);
        w.show();
        ASSERT_TRUE(done.wait(20000));
        ASSERT_GE(boxes.size(), 2) << boxes.join("|").toStdString();
        const QString told = boxes[0].simplified().remove(' ');
        EXPECT_TRUE(told.contains("数据文件已损坏")) << boxes[0].toStdString();
        EXPECT_TRUE(told.contains(QString(file).remove(' '))) << boxes[0].toStdString();
        EXPECT_TRUE(told.contains("文件被截断")) << boxes[0].toStdString();
        EXPECT_TRUE(told.contains(QFileInfo(backup).fileName())) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[1].contains("已从备份恢复数据文件")) << boxes[1].toStdString();
        EXPECT_TRUE(done.at(0).at(0).toBool());
        ASSERT_TRUE(DbConnected);
        db::Query q(dm.ADOConn1);
        q.setSql("SELECT COUNT(*) AS n FROM FC_person WHERE Per_Name = '备份前'");
        ASSERT_TRUE(q.open());
        EXPECT_EQ(q.fieldInt("n"), 1);
        q.close();
        EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({"DravikData.db.damaged-*"}, QDir::Files).size(), 1);
        dm.ADOConn1.close();
        DbConnected = false;
    }
    // Damaged again, and no usable backup: the file and the cause are told all the same.
    std::filesystem::remove(backup.toStdString());
    std::filesystem::resize_file(file.toStdString(), std::filesystem::file_size(file.toStdString()) / 2);
    boxes.clear();
    TDM dm;
    TfrmFirstMain w;
    QSignalSpy done(&w, &TfrmFirstMain::startupFinished);
    w.show();
    ASSERT_TRUE(done.wait(20000));
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes[0].simplified().remove(' ').contains("没有可用的备份")) << boxes[0].toStdString();
}

// SQLite's check answers with many lines (up to a hundred): the box tells
// the first that names the fault, so its last line (the backup) stays in
// view; the whole answer goes into the log.
TEST_F(MainWindowTest, ADamageOfManyLinesIsToldInOneLineAndTheBackupLineStays) {
    const QString answer = "*** in database main ***\nPage 545: btreeInitPage() returns error code 11\n"
                           "Page 546 is never used\nPage 547 is never used";
    TDM dm;
    TfrmFirstMain w;
    EXPECT_FALSE(w.offerDataFileRestore(answer));
    ASSERT_EQ(boxes.size(), 1) << boxes.join("|").toStdString();
    EXPECT_FALSE(boxes[0].contains('\n')) << boxes[0].toStdString();
    const QStringList lines = boxes[0].split('\r');
    ASSERT_EQ(lines.size(), 4) << boxes[0].toStdString();
    EXPECT_EQ(lines[2], "原因：Page 545: btreeInitPage() returns error code 11");
    EXPECT_TRUE(lines[3].startsWith("没有可用的备份：")) << boxes[0].toStdString();
    const std::string log =
        testkit::readFile(std::filesystem::path(app::todayLogFolder().toStdString()) / "InitSoft.txt");
    for (const char* line : {"Page 545: btreeInitPage() returns error code 11", "Page 547 is never used"})
        EXPECT_NE(log.find(line), std::string::npos) << log;
}

// A page inside the data file overwritten: SQLite's quick check finds it at
// start, and the operator gets the message and the backup offer of a cut file.
// The check reads the whole file: the start goes on meanwhile, the message
// comes when it is done.
TEST_F(MainWindowTest, AnOverwrittenPageIsToldAtStartAndTheBackupOffered) {
    const QString file = db::embeddedDataFile(QString::fromStdString(pf.str()));
    const QString backup = QString::fromStdString((pf.path() / "databack" / "DravikData_20261230_020000.bak").string());
    {
        TDM dm;
        dm.My_procedure_ChuShiHuaDataBase();
        ASSERT_TRUE(DbConnected);
        ASSERT_TRUE(db::UpgradeSchema(dm.ADOConn1).ok);
        ASSERT_TRUE(dm.ADOConn1.exec("INSERT INTO FC_person (Per_Name) VALUES ('备份前')"));
        QDir().mkpath(QFileInfo(backup).absolutePath());
        ASSERT_TRUE(app::BackupDatabase(dm.ADOConn1, backup));
        ASSERT_TRUE(dm.ADOConn1.exec("CREATE TABLE filler (t TEXT)"));
        ASSERT_TRUE(dm.ADOConn1.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                     "INSERT INTO filler SELECT hex(randomblob(50)) FROM n"));
        dm.ADOConn1.close();
        DbConnected = false;
    }
    // One page near the end (the filler table's) overwritten; the size stays.
    const auto size = std::filesystem::file_size(file.toStdString());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(100);
        const int pageSize = (static_cast<unsigned char>(head[16]) << 8) | static_cast<unsigned char>(head[17]);
        ASSERT_GE(pageSize, 512);
        ASSERT_TRUE(f.seek((static_cast<qint64>(size) / pageSize - 2) * pageSize));
        ASSERT_EQ(f.write(QByteArray(pageSize, '\x55')), pageSize);
    }
    ASSERT_EQ(std::filesystem::file_size(file.toStdString()), size);
    TDM dm;
    TfrmFirstMain w;
    QSignalSpy done(&w, &TfrmFirstMain::startupFinished);
    int boxesAtStart = -1;
    QObject::connect(&w, &TfrmFirstMain::startupFinished, [&] { boxesAtStart = static_cast<int>(boxes.size()); });
    w.show();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_EQ(boxesAtStart, 0) << boxes.join("|").toStdString();
    for (int i = 0; i < 3000 && boxes.size() < 2; ++i) QTest::qWait(10);
    ASSERT_GE(boxes.size(), 2) << boxes.join("|").toStdString();
    const QString told = boxes[0].simplified().remove(' ');
    EXPECT_TRUE(told.contains("数据文件已损坏")) << boxes[0].toStdString();
    EXPECT_TRUE(told.contains(QString(file).remove(' '))) << boxes[0].toStdString();
    EXPECT_TRUE(told.contains("是否用最新的备份恢复")) << boxes[0].toStdString();
    EXPECT_TRUE(told.contains(QFileInfo(backup).fileName())) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains("已从备份恢复数据文件")) << boxes[1].toStdString();
    ASSERT_TRUE(DbConnected);
    db::Query q(dm.ADOConn1);
    q.setSql("SELECT COUNT(*) AS n FROM FC_person WHERE Per_Name = '备份前'");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldInt("n"), 1);
    q.close();
    dm.ADOConn1.close();
    DbConnected = false;
}

// A kill in the middle of a checkpoint: the header already counts pages
// that are still only in the -wal. The file is sound; it starts without a
// word and keeps every row.
TEST_F(MainWindowTest, ASoundFileWithItsNewestPagesInTheWalStartsQuietly) {
    const std::string file = db::embeddedDataFile(QString::fromStdString(pf.str())).toStdString();
    const std::string side = (pf.path() / "side.db").string();
    std::uint32_t pages = 0;
    {
        TDM dm;
        dm.My_procedure_ChuShiHuaDataBase();
        ASSERT_TRUE(DbConnected);
        ASSERT_TRUE(db::UpgradeSchema(dm.ADOConn1).ok);
        ASSERT_TRUE(db::UpgradeSchema2(dm.ADOConn1).ok);
        ASSERT_TRUE(dm.ADOConn1.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        ASSERT_TRUE(dm.ADOConn1.exec("PRAGMA wal_autocheckpoint = 0"));
        ASSERT_TRUE(dm.ADOConn1.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                     "INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime) "
                                     "SELECT i, 1798761600 + i, '2027-01-01 08:00:00' FROM n"));
        db::Query q(dm.ADOConn1);
        q.setSql("PRAGMA page_count");
        ASSERT_TRUE(q.open());
        pages = static_cast<std::uint32_t>(q.value(0).toLongLong());
        q.close();
        // The files as a kill would leave them.
        std::filesystem::copy_file(file, side);
        std::filesystem::copy_file(file + "-wal", side + "-wal");
        dm.ADOConn1.close();
        DbConnected = false;
    }
    std::filesystem::remove(file + "-shm");
    std::filesystem::rename(side, file);
    std::filesystem::rename(side + "-wal", file + "-wal");
    ASSERT_GT(std::filesystem::file_size(file + "-wal"), 0u);
    {
        // The header counts every page, as a checkpoint writes it first.
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray head = f.read(100);
        const int pageSize = (static_cast<unsigned char>(head[16]) << 8) | static_cast<unsigned char>(head[17]);
        ASSERT_GT(static_cast<qint64>(pages) * pageSize, f.size()) << "the newest pages are only in the -wal";
        for (int i = 0; i < 4; ++i) head[28 + i] = static_cast<char>(pages >> (24 - 8 * i));
        head.replace(92, 4, head.mid(24, 4));
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(head), 100);
    }
    TDM dm;
    TfrmFirstMain w;
    QSignalSpy done(&w, &TfrmFirstMain::startupFinished);
    w.show();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    EXPECT_TRUE(done.at(0).at(0).toBool());
    ASSERT_TRUE(DbConnected);
    db::Query q(dm.ADOConn1);
    q.setSql("SELECT COUNT(*) AS n FROM FC_InOut");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldInt("n"), 3000);
    q.close();
    EXPECT_TRUE(QDir(QString::fromStdString(pf.str()) + "Data").entryList({"*.damaged-*"}, QDir::Files).isEmpty());
    dm.ADOConn1.close();
    DbConnected = false;
}

TEST_F(MainWindowTest, StartupStopsWithoutADatabase) {
    ini::writeStrings(pf.ini().string(), "SC_SQLConfig", {{"SQLMode", "3"}});  // never completed
    TDM dm;
    TfrmFirstMain w;
    QSignalSpy done(&w, &TfrmFirstMain::startupFinished);
    w.show();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_FALSE(done.at(0).at(0).toBool());
    const QString log = QString::fromStdString(testkit::readFile(
        pf.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "InitSoft.txt"));
    EXPECT_TRUE(log.contains("Access数据库连接失败")) << log.toStdString();
    EXPECT_FALSE(log.contains("初始化SDK"));
}

}  // namespace

#include "foundation/accounts/accounts.h"

namespace {

TEST_F(MainWindowTest, RightsEnableTheTilesOfTheOperator) {
    TDM dm;
    dm.My_procedure_ChuShiHuaDataBase();  // the embedded database is made on first start
    ASSERT_TRUE(DbConnected);
    db::Query q(dm.ADOConn1);
    q.setSql("INSERT INTO FC_OptorInfo (OP_UserName, OP_Power) VALUES (:u, :p)");
    q.bind("u", QString("guard"));
    // live records, live monitor, devices (11); everything else "0" or past the end.
    q.bind("p", QString("1100000000100"));
    ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();

    struct Row { const char* user; std::set<std::string> enabled; };
    const Row rows[] = {
        {"admin", {"RzP_1", "RzP_2", "RzP_3", "RzP_4", "RzP_5", "RzP_6", "RzP_7", "RzP_8", "RzP_9", "RzP_10", "RzP_11"}},
        {"guard", {"RzP_1", "RzP_2", "RzP_4"}},
        {"nobody", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.user);
        accounts::CurrentOperator = r.user;
        TfrmFirstMain w;
        w.JudgeMainMenu1();
        std::set<std::string> enabled;
        for (const auto& [name, tile] : w.tiles)
            if (tile->isEnabled()) enabled.insert(name.toStdString());
        EXPECT_EQ(enabled, r.enabled);
        EXPECT_EQ(w.findChild<QWidget*>("RzBmpButton5")->isEnabled(), r.enabled.count("RzP_4") > 0);
        EXPECT_EQ(w.findChild<QWidget*>("RzBmpButton7")->isEnabled(), std::string(r.user) == "admin");
    }
    accounts::CurrentOperator.clear();
}

}  // namespace

#include "tools/facemodel/facemodel.h"

namespace {

TEST_F(MainWindowTest, StartupInitialisesFaceDetectionFromTheModelFolder) {
    // Without models the day log names the missing files, and the library,
    // never asked, writes nothing to the console.
    struct Row { bool models; const char* line; bool available; };
    for (const Row r : {Row{false, "人脸检测初始化失败:faceDet 中缺少模型文件 VexaFDN.bin、VexaFDM.bin、VexaFAN.bin、VexaFAM.bin", false},
                        Row{true, "人脸检测初始化成功", true}}) {
        SCOPED_TRACE(r.line);
        testkit::TempProgramFolder folder;
        app::setProgramFolder(QString::fromStdString(folder.str()));
        for (const auto& p : testkit::programPorts())
            ini::writeString(folder.ini().string(), p.section, p.key, std::to_string(p.port));
        if (r.models) facemodel::writeFaceDetModels(folder.path() / "faceDet");
        TDM dm;
        TfrmFirstMain w;
        w.FormShow();
        testing::internal::CaptureStdout();
        w.Timer_ADOConnTimer();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const QString log = QString::fromStdString(testkit::readFile(
            folder.path() / "LOG" / QDate::currentDate().toString("yyyyMMdd").toStdString() / "InitSoft.txt"));
        EXPECT_TRUE(log.contains(r.line)) << log.toStdString();
        EXPECT_EQ(app::FaceDetectionAvailable.load(), r.available);
    }
}

}  // namespace
