// The device page's LAN search and parameter panel offscreen, on the
// embedded engine, against fixture search responders and fixture terminals;
// screenshots of the found list and of the panel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/TfrmDevManage1.h"
#include "devices/netsettings.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "search_responder.h"
#include "terminal.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

// Every test gets its own program folder, embedded database, control port and started device
// library, and a page whose message boxes are answered by code. Tests call the page's handlers
// directly and then let the event loop run until the page reports the end. Results are read from
// the widgets, from FC_device through field() and from the terminal table. The language, terminal
// table, current handle, environment and message responder are process-wide, so SetUp and TearDown
// must leave nothing of one test to the next.
class DevPanel : public ::testing::Test {
protected:
    void SetUp() override {
        const QString folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        // The expected messages are Chinese literals, so the language is fixed before the texts
        // are loaded.
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
        // Made before the first ASSERT: a fatal failure in SetUp skips the test body but still
        // runs TearDown, which uses dm.
        dm = std::make_unique<TDM>();
        const db::ConnectionSpec s = testkit::freshEmbeddedSpec(folder);
        ASSERT_FALSE(s.file.isEmpty());
        ASSERT_TRUE(dm->ADOConn1.open(s)) << dm->ADOConn1.lastError().toStdString();
        db::setSharedSpec(s);
        // One control port serves all fixture terminals of a test; they differ by loopback
        // address, so each needs its own. The port is in the ini file before the library starts
        // and the page is built.
        ctlPort = static_cast<std::uint16_t>(testkit::heldPort());
        ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(ctlPort));
        testkit::usePrivatePicturePorts();
        ASSERT_EQ(Dvk_Init(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        app::terminalTable().clear();
        // -1 stands for no terminal chosen; a connected one has a handle of 0 or more.
        devices::CurDevHandle = -1;
        // Answers each box with 1 and keeps its text, so no modal box stops the test. The lambda
        // holds this, which is why TearDown takes it away again.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            messages << text;
            return 1;
        });
        page = std::make_unique<TfrmDevManage1>();
        page->resize(1280, 760);
        page->Timer_ShowTimer();
    }
    // The page goes first, while the responder, the library and the database it works with are
    // still there. The library ends before the fixture peers stop, and the thread's connection is
    // released after dm.
    void TearDown() override {
        page.reset();
        app::setMessageBoxResponder({});
        unsetenv("PELLOQUIN_TARGETS");
        unsetenv("PELLOQUIN_WAIT_MS");
        Dvk_UNinit();
        for (auto& t : terms) t->stop();
        for (auto& r : responders) r->stop();
        dm->ADOConn1.close();
        dm.reset();
        db::releaseThreadConnection();
    }
    db::Connection& c() { return dm->ADOConn1; }
    QString field(const QString& ip, const QString& column) {
        db::Query q(c());
        q.setSql("SELECT " + column + " FROM FC_device WHERE Dev_IP = :ip");
        q.bind("ip", ip);
        return q.open() && !q.eof() ? q.fieldText(column) : "<none>";
    }
    // The reference stays valid when more terminals are started, because the vector holds pointers
    // and growing it does not move the terminals.
    devfixture::Terminal& startTerminal(const std::string& ip) {
        terms.push_back(std::make_unique<devfixture::Terminal>());
        bool up = false;
        // Up to ten tries, each with a new held port, so that one port that cannot be used does
        // not fail the test.
        for (int i = 0; i < 10 && !up; ++i)
            up = terms.back()->start(ctlPort, static_cast<std::uint16_t>(testkit::heldPort()), ip);
        EXPECT_TRUE(up) << ip;
        return *terms.back();
    }
    // A registered, connected and ticked terminal.
    void registered(const QString& ip, bool connect) {
        db::Query q(c());
        // Dev_Check is the tick that the panel button looks for; its value is written in the form
        // the database engine uses for a flag.
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State, Dev_Area, Dev_Check, Dev_IsCW) "
                 "VALUES (:ip, :n, :s, '设备区域', :on, 1)");
        q.bind("ip", ip);
        q.bind("n", "门" + ip);
        q.bind("s", connect ? "在线" : "离线");
        q.bind("on", db::flagValue(c().engine(), true));
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
        // Both kinds of terminal get a table entry, with its fields left at their defaults. It
        // goes in before the connect, which is given only the address.
        app::terminalTable().upsert(ip, [](app::TDevInfo_FirstMain&) {});
        if (connect) {
            ASSERT_GE(devices::ConnectTableTerminal(devices::deviceWrapper(), ip), 0);
        }
    }
    // The 50 ms run the event loop so the page can lay out and paint before it is grabbed. The
    // picture goes beside the build's program folder, not into the test's temporary one.
    void save(const QString& name) {
        page->show();
        QTest::qWait(50);
        const QImage img = page->grab().toImage();
        EXPECT_TRUE(img.save(QString::fromStdString(testkit::buildProgramFolder().parent_path().string()) + "/" + name)) << name.toStdString();
    }

    // Declared first and so destroyed last, after the objects that may still have files open in
    // the folder.
    testkit::TempProgramFolder pf;
    std::unique_ptr<TDM> dm;
    std::uint16_t ctlPort = 0;
    std::vector<std::unique_ptr<devfixture::Terminal>> terms;
    std::vector<std::unique_ptr<devfixture::SearchResponder>> responders;
    std::unique_ptr<TfrmDevManage1> page;
    QStringList messages;
};

// Of four answers, .20 passes by its model and .21 by its flag, .22 passes by neither, and the
// last has a listed model but no usable address. That makes three found entries and two rows in
// the register.
TEST_F(DevPanel, SearchListsTheAnswersAndTakesFoundTerminalsIntoTheRegister) {
    struct R {
        const char *ip, *model;
        int flag;
    } rs[] = {{"192.168.5.20", "VQ-F1-A", -1}, {"192.168.5.21", "OEM-77", 1}, {"192.168.5.22", "OEM-77", 0},
              {"0.0.0.0", "VQ-F2", -1}};
    std::string targets;
    for (const R& r : rs) {
        responders.push_back(std::make_unique<devfixture::SearchResponder>());
        auto& s = *responders.back();
        bool up = false;
        for (int i = 0; i < 10 && !up; ++i) up = s.start(static_cast<std::uint16_t>(testkit::heldPort()));
        ASSERT_TRUE(up);
        // Counts from 1 and tells the responders apart: the second one has a MAC ending in 2, the
        // name 门2, the serial SNX00002 and the version ver-2.
        const auto n = static_cast<std::uint8_t>(responders.size());
        s.setIdentity(r.ip, {0x02, 0, 0, 0, 0, n}, "门" + std::to_string(n), 30000);
        s.setDetails(r.model, "SNX0000" + std::to_string(n), "ver-" + std::to_string(n), "192.168.5.1", r.flag);
        // Builds a comma-separated list of host:port with no leading comma. The search goes to
        // loopback; the 192.168.5.x addresses are only data inside the answers.
        targets += (targets.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(s.port());
    }
    setenv("PELLOQUIN_TARGETS", targets.c_str(), 1);
    setenv("PELLOQUIN_WAIT_MS", "2000", 1);
    page->RzBitBtn20Click();
    EXPECT_EQ(page->Timer_SelectOut->interval(), 15000);   // ends there when nobody answers
    // The button keeps its place in the toolbar, disabled while the search runs.
    EXPECT_FALSE(page->RzBitBtn20->isHidden());
    EXPECT_FALSE(page->RzBitBtn20->isEnabled());
    EXPECT_FALSE(page->Label5->isHidden());
    EXPECT_FALSE(page->RzBmpButton3->isEnabled());
    // qWaitFor keeps the event loop running, which the page's timers need; a plain sleep would
    // hold them up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->foundCount == 3; }, 20000));
    EXPECT_EQ(page->Timer_SelectOut->interval(), 500);     // 500 ms after the last answer
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->searching(); }, 20000));
    EXPECT_TRUE(page->RzBitBtn20->isEnabled());
    EXPECT_TRUE(page->Label5->isHidden());
    EXPECT_TRUE(page->RzBmpButton3->isEnabled());
    EXPECT_EQ(page->foundCount, 3);
    EXPECT_TRUE(messages.isEmpty() || !messages.last().contains("未找到设备"));
    // The found list shows all three accepted answers, while the register grid leaves out 0.0.0.0.
    EXPECT_EQ(page->foundGrid->rowCount(), 3);
    EXPECT_EQ(page->DBGridEh1->rowCount(), 2);
    EXPECT_EQ(field("192.168.5.20", "Dev_State"), "未启用");
    EXPECT_EQ(field("192.168.5.21", "Dev_State"), "未启用");
    EXPECT_EQ(field("192.168.5.22", "Dev_State"), "<none>");
    EXPECT_EQ(field("0.0.0.0", "Dev_State"), "<none>");
    EXPECT_EQ(app::FindDeviceHandle("192.168.5.20"), -1);
    save("devsearch_list.png");
}

// A search that nobody answers ends with a word, not silently.
TEST_F(DevPanel, SearchThatFindsNothingSaysSo) {
    // Must live to the end of the test, so that its port goes on giving no answer.
    testkit::RefusingPort nobody;
    const std::string target = "127.0.0.1:" + std::to_string(nobody.port());
    setenv("PELLOQUIN_TARGETS", target.c_str(), 1);
    setenv("PELLOQUIN_WAIT_MS", "300", 1);
    page->RzBitBtn20Click();
    EXPECT_FALSE(page->RzBitBtn20->isHidden());
    // The 15 s end of a search without answers, without the wait (the timer
    // looks again 500 ms later while the library still searches).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The handler may have started the timer again in the round before; stopping it means
            // the handler runs only from here.
            page->Timer_SelectOut->stop();
            page->Timer_SelectOutTimer();
            return !page->searching();
        },
        10000));
    EXPECT_EQ(page->foundCount, 0);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), "未找到设备。");
    EXPECT_TRUE(page->Memo1->toPlainText().contains("未找到设备。"));
    EXPECT_TRUE(page->RzBitBtn20->isEnabled());
    EXPECT_TRUE(page->Label5->isHidden());
}

TEST_F(DevPanel, PanelOpensOnTheFirstTickedTerminalAndReadsItsNetwork) {
    // Nothing ticked.
    page->RzBmpButton6Click();
    EXPECT_TRUE(!messages.isEmpty() && messages.last().contains("请先选择要操作的对象"));
    // A ticked terminal that is not connected: the panel stays closed.
    registered("127.0.0.9", false);
    page->RzBmpButton6Click();
    EXPECT_TRUE(messages.last().startsWith("【127.0.0.9】")) << messages.last().toStdString();
    EXPECT_TRUE(page->ParamPanel->isHidden());
    {
        // The offline row is still ticked, so it goes before the connected terminal is added;
        // otherwise the panel could pick it as the first ticked one.
        db::Query q(c());
        q.setSql("DELETE FROM FC_device");
        ASSERT_TRUE(q.execSql());
    }
    devfixture::Terminal& t = startTerminal("127.0.0.2");
    // Network record and MAC as the terminal keeps them (wire order).
    std::vector<std::uint8_t> net(40, 0);
    const std::uint8_t addrs[] = {127, 0, 0, 2, 255, 0, 0, 0, 127, 0, 0, 1, 8, 8, 8, 8, 8, 8, 4, 4};
    std::copy(std::begin(addrs), std::end(addrs), net.begin() + 4);
    t.setStored(0x00011000, net);
    // The six MAC bytes follow four leading bytes and show as 02-1A-2B-3C-4D-5E.
    t.setStored(0x00011001, {0, 0, 0, 0, 0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    registered("127.0.0.2", true);
    page->UpDevStateInfo();
    page->RzBmpButton6Click();
    EXPECT_TRUE(page->panelWaiting());   // the device calls run off the UI thread
    EXPECT_FALSE(page->waitLabel->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->panelWaiting() && !page->ParamPanel->isHidden(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->panelWaiting(); }, 10000));
    EXPECT_EQ(page->Label4->text(), "127.0.0.2");
    EXPECT_EQ(page->SelectedGroup, 1);
    EXPECT_GE(devices::CurDevHandle.load(), 0);
    EXPECT_FALSE(page->TreeView3->isEnabled());
    const QString lines = page->ResultList->toPlainText();
    EXPECT_TRUE(lines.contains(":获取网络参数:OK，ReInt:0")) << lines.toStdString();
    EXPECT_TRUE(lines.startsWith(QDateTime::currentDateTime().toString("yyyy-MM-dd")));
    EXPECT_TRUE(lines.contains(":,【127.0.0.2】设备连接成功。")) << lines.toStdString();
    EXPECT_EQ(page->Edit_NewIP->text(), "127.0.0.2");
    EXPECT_EQ(page->Edit_subnetMask->text(), "255.0.0.0");
    EXPECT_EQ(page->Edit_gateway->text(), "127.0.0.1");
    EXPECT_EQ(page->Edit_DNS2->text(), "8.8.4.4");
    EXPECT_EQ(page->Edit_Mac->text(), "02-1A-2B-3C-4D-5E");
    EXPECT_FALSE(page->RzBox_isDHCPMod->isEnabled());
    save("devparam_panel.png");
    // Bad input in an address edit is cut back to the valid parts.
    page->Edit_gateway->setText("192.168.4.300");
    page->netEditChanged(page->Edit_gateway);
    EXPECT_EQ(page->Edit_gateway->text(), "192.168.4");
    EXPECT_TRUE(messages.last().contains("网关"));
    // A refused change makes no device call.
    page->Edit_NewIP->setText("127.0.0.2");
    page->Edit_subnetMask->setText("255.0.0.0");
    page->Edit_gateway->setText("127.0.0.1");
    page->Edit_DNS->setText("8.8.8.8");
    page->Edit_DNS2->setText("8.8");
    page->RzBitBtn9Click();
    EXPECT_TRUE(messages.last().contains("DNS2"));
    EXPECT_EQ(terms[0]->received(0x00011000), 0);
    // Closing: the grid and the tree come back; a group without a terminal asks for one.
    page->RzBmpButton9Click();
    EXPECT_TRUE(page->ParamPanel->isHidden());
    EXPECT_TRUE(page->TreeView3->isEnabled());
    // Takes the chosen terminal away by hand, so opening the network group must end in the message
    // and leave the terminal's count as it was.
    devices::CurDevHandle = -1;
    const int before = terms[0]->received(0x00011000);
    page->openGroup(1);
    EXPECT_TRUE(messages.last().contains("请先选择要操作的对象"));
    EXPECT_EQ(terms[0]->received(0x00011000), before);
}

TEST_F(DevPanel, NetworkChangeFromThePanelReconnectsUnderTheNewAddress) {
    devfixture::Terminal& oldT = startTerminal("127.0.0.1");
    registered("127.0.0.1", true);
    page->UpDevStateInfo();
    page->RzBmpButton6Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->panelWaiting() && !page->ParamPanel->isHidden(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->panelWaiting(); }, 10000));
    // The terminal's move runs on its own thread because this one is busy with the page's event
    // loop. It starts before the click, so it is already waiting when the change arrives. The new
    // terminal is up before the old one stops.
    std::thread mover([&] {
        if (!oldT.waitReceived(0x00011000, 1, 10000)) return;
        devfixture::Terminal& moved = startTerminal("127.0.0.2");
        // The old address goes after its answer is out (the program reconnects 500 ms later).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        moved.setStored(0x00011000, oldT.stored(0x00011000));
        oldT.stop();
    });
    page->Edit_NewIP->setText("127.0.0.2");
    page->Edit_subnetMask->setText("255.0.0.0");
    page->Edit_gateway->setText("127.0.0.1");
    page->Edit_DNS->setText("8.8.8.8");
    page->Edit_DNS2->setText("1.1.1.1");
    page->RzBitBtn9Click();
    // The button is disabled for as long as the change runs, so its return marks the end, whether
    // the change worked or not.
    EXPECT_FALSE(page->RzBitBtn9->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->RzBitBtn9->isEnabled(); }, 15000));
    mover.join();
    EXPECT_EQ(page->Label4->text(), "127.0.0.2");
    EXPECT_EQ(field("127.0.0.2", "Dev_dns2"), "1.1.1.1");
    EXPECT_GE(devices::CurDevHandle.load(), 0);
    // The table and the current handle must name the same new connection, or later panel calls
    // would go to another handle.
    EXPECT_EQ(app::FindDeviceHandle("127.0.0.2"), devices::CurDevHandle.load());
    EXPECT_TRUE(page->ResultList->toPlainText().contains("【127.0.0.2】设备连接成功。"))
        << page->ResultList->toPlainText().toStdString();
}

TEST_F(DevPanel, AddedTerminalGetsItsSerialAndVersion) {
    startTerminal("127.0.0.2");
    // These steps provide the area 新建区域1, which the loop below picks in the combo box.
    page->TreeView3->setCurrentItem(page->TreeView3->topLevelItem(0));
    page->RzBmpButton1Click();
    page->CoountDevArea1_1();
    // Has to be set before the save click, which starts the serial poll.
    page->serialPollSettleMs = 50;
    page->RzBmpButton3Click();
    page->Edit_IP->setText("127.0.0.2");
    page->Edit_name->setText("东门");
    // Entries are trimmed before comparing, as they may carry padding; without a match the
    // selection stays as it was.
    for (int i = 0; i < page->RzCBox_Area->count(); ++i)
        if (page->RzCBox_Area->itemText(i).trimmed() == "新建区域1") page->RzCBox_Area->setCurrentIndex(i);
    page->RzBitBtn15Click();
    EXPECT_TRUE(page->serialPollRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->serialPollRunning(); }, 10000));
    // The test sets neither value on the terminal, so both are what the fixture terminal reports
    // by itself, fetched by the poll after the row was saved.
    EXPECT_EQ(field("127.0.0.2", "Dev_SN"), "SN000123");
    EXPECT_EQ(field("127.0.0.2", "Dev_Version"), "app-1.2.3");
    EXPECT_EQ(field("127.0.0.2", "Dev_State"), "在线");
}

}  // namespace
