// The device register page offscreen, on the embedded engine and on the
// MariaDB fixture: area tree rules, add / edit / delete, the IP filter,
// ticks, search, refresh and the column fit; a screenshot with two terminals.
#include <gtest/gtest.h>

#include <QApplication>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/schema.h"
#include "devices/TfrmDevManage1.h"
#include "devices/device_register.h"
#include "devices/record_handler.h"
#include "devices/terminal_table.h"
#include "devices/upkeep.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "visitors/visitor_settings.h"
#include "terminal.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"

namespace {

// Files each pushed record under the IP the intake found and marks it done,
// so that the intake acknowledges it to its terminal.
class FilingHandler : public devices::RecordHandler {
public:
    // The batch is taken by reference because the done mark has to reach the caller's records. A
    // second record of the same person replaces the first in the map.
    void handleRecords(std::vector<app::TDevImageCB>& batch, bool) override {
        std::lock_guard lock(mutex);
        for (app::TDevImageCB& r : batch) {
            filed[r.record.personId] = r.ip;
            r.done = 1;
        }
    }
    // Hands out a copy made under the lock, so a test can poll it while records are still being
    // filed.
    std::map<QString, QString> snapshot() {
        std::lock_guard lock(mutex);
        return filed;
    }
    std::mutex mutex;
    std::map<QString, QString> filed;  // person id -> IP
};

enum class Engine { Embedded, MariaDb };
// googletest finds this by its name and prints the engine as a word when a parameterised test
// fails, instead of a bare value.
void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::Embedded ? "SQLite" : "MariaDB"); }

class DevManage : public ::testing::TestWithParam<Engine> {
protected:
    // The order matters: the data module must be open before the page is built, and the message
    // responder is set before that too, so a message from the page is recorded here instead of
    // waiting for an operator. A failed ASSERT skips the test body, but TearDown still runs.
    void SetUp() override {
        const QString folder = QString::fromStdString(pf.str());
        app::setProgramFolder(folder);
        // The language is process-wide and the tests compare Chinese texts, so it is set again for
        // each test, also after one that switched it.
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
        dm = std::make_unique<TDM>();
        if (GetParam() == Engine::Embedded) {
            const db::ConnectionSpec s = testkit::freshEmbeddedSpec(folder);
            ASSERT_FALSE(s.file.isEmpty());
            ASSERT_TRUE(dm->ADOConn1.open(s)) << dm->ADOConn1.lastError().toStdString();
        } else {
            // A missing server fails the test instead of skipping it, so a run without MariaDB
            // cannot pass for a full one.
            ASSERT_TRUE(testkit::mariadb()) << "MariaDB fixture is not running";
            mariaName = testkit::createMariaDatabase();
            ASSERT_FALSE(mariaName.isEmpty());
            ASSERT_TRUE(dm->ADOConn1.open(testkit::mariaSpec(mariaName))) << dm->ADOConn1.lastError().toStdString();
            const db::CreateOutcome made = db::CreateTablesMySql(dm->ADOConn1);
            ASSERT_TRUE(made.ok) << made.error.toStdString();
            // The tables of the upgrade steps too, as the program has them.
            const db::UpgradeOutcome up = db::UpgradeSchemaMySql(dm->ADOConn1);
            ASSERT_TRUE(up.ok) << up.error.toStdString();
        }
        // The simulated terminals are later started with this same port, so the value written to
        // the ini file and the one kept here must stay equal.
        ctlPort = static_cast<std::uint16_t>(testkit::heldPort());
        ini::writeString(pf.ini().string(), "Device", "CtrlPort", std::to_string(ctlPort));
        testkit::usePrivatePicturePorts();
        ASSERT_EQ(Dvk_Init(), 0);
        std::uint8_t param[128] = {1};
        Dvk_SetSdkParam(param);
        app::terminalTable().clear();
        // Keeps the text of each message and answers with the current value of `answer`. It
        // captures the fixture, which is why TearDown must take it out again.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            messages << text;
            return answer;
        });
        page = std::make_unique<TfrmDevManage1>();
        page->resize(1280, 760);
        // The timer's step is called by hand, so the page has run it before the test starts and no
        // test has to wait for the timer.
        page->Timer_ShowTimer();
    }
    // Takes things down from the user to the used: the page before the connection it works on, the
    // library before the terminals it talks to, and the connection before its database is dropped.
    // It also has to cope with a SetUp that stopped halfway, hence the test on dm.
    void TearDown() override {
        page.reset();
        app::setMessageBoxResponder({});
        Dvk_UNinit();
        for (auto& t : terms) t->stop();
        if (dm) dm->ADOConn1.close();
        dm.reset();
        if (!mariaName.isEmpty()) testkit::dropMariaDatabase(mariaName);
    }
    db::Connection& c() { return dm->ADOConn1; }
    // The statement must name its result Num. A failed query or an empty result gives -99, which
    // no COUNT can return, so an error is not mistaken for a count of 0.
    int scalar(const QString& sql) {
        db::Query q(c());
        q.setSql(sql);
        return q.open() && !q.eof() ? q.field("Num").toInt() : -99;
    }
    // Table and condition are pasted into the statement, not bound, so they have to be SQL written
    // by the test itself.
    int count(const QString& table, const QString& where = "1=1") {
        return scalar("SELECT COUNT(*) AS Num FROM " + table + " WHERE " + where);
    }
    // Writes the row behind the page's back, unticked. Neither the grid nor the terminal table is
    // touched here, so a test that needs the row on screen has to make the page search or refresh
    // first.
    void insertDevice(const QString& ip, const QString& name, const QString& area, const QString& state) {
        db::Query q(c());
        q.setSql("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State, Dev_Check, Dev_IsCW) "
                 "VALUES (:ip, :name, :area, :state, 0, 1)");
        q.bind("ip", ip);
        q.bind("name", name);
        q.bind("area", area);
        q.bind("state", state);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    QString field(const QString& ip, const QString& column) {
        db::Query q(c());
        q.setSql("SELECT " + column + " FROM FC_device WHERE Dev_IP = :ip");
        q.bind("ip", ip);
        return q.open() && !q.eof() ? q.fieldText(column) : "<none>";
    }
    // Walks the whole tree, sub-areas included, and returns the first node with exactly this text,
    // or null. Pointers from it should not be kept over a step that may rebuild the tree.
    QTreeWidgetItem* node(const QString& text) {
        QTreeWidgetItemIterator it(page->TreeView3);
        for (; *it; ++it)
            if ((*it)->text(0) == text) return *it;
        return nullptr;
    }
    // Only makes the node current; it does not run the page's click handler, so a test that wants
    // the area's terminals listed calls TreeView3Click itself. A failed ASSERT leaves this helper,
    // not the test that called it.
    void select(const QString& text) {
        QTreeWidgetItem* n = node(text);
        ASSERT_NE(n, nullptr) << text.toStdString();
        page->TreeView3->setCurrentItem(n);
    }
    // Relies on the page making the new node the current one, and returns the name the page chose.
    // That lets a test chain calls, each new area becoming the parent of the next.
    QString addArea(const QString& under) {
        select(under);
        page->RzBmpButton1Click();
        return page->TreeView3->currentItem()->text(0);
    }
    // The picker indents its entries by level, so they are trimmed before comparing. An area that
    // is not listed leaves the picker as it was, and port and password are not touched, so a test
    // that changes those must put them back.
    void fillDialog(const QString& ip, const QString& name, const QString& area) {
        page->Edit_IP->setText(ip);
        page->Edit_name->setText(name);
        for (int i = 0; i < page->RzCBox_Area->count(); ++i)
            if (page->RzCBox_Area->itemText(i).trimmed() == area) page->RzCBox_Area->setCurrentIndex(i);
    }
    // All terminals share the control port and differ in their loopback address. Up to ten starts
    // are tried, each with another second port, since a single start may fail. The reference stays
    // valid when more terminals are added, because the vector moves the owning pointers and not
    // the terminals.
    devfixture::Terminal& startTerminal(const std::string& ip) {
        terms.push_back(std::make_unique<devfixture::Terminal>());
        bool up = false;
        for (int i = 0; i < 10 && !up; ++i)
            up = terms.back()->start(ctlPort, static_cast<std::uint16_t>(testkit::heldPort()), ip);
        EXPECT_TRUE(up);
        return *terms.back();
    }
    // Column 4 holds the address. The row number is good only until the grid is filled again, so
    // tests look it up anew after each search or edit; -1 means the address is not shown.
    int gridRow(const QString& ip) {
        for (int r = 0; r < page->DBGridEh1->rowCount(); ++r)
            if (page->DBGridEh1->item(r, 4)->text() == ip) return r;
        return -1;
    }
    bool lastMessageHas(const QString& part) { return !messages.isEmpty() && messages.last().contains(part); }

    testkit::TempProgramFolder pf;
    std::unique_ptr<TDM> dm;
    // Empty on the embedded engine, and then TearDown has no database to drop.
    QString mariaName;
    std::uint16_t ctlPort = 0;
    std::vector<std::unique_ptr<devfixture::Terminal>> terms;
    std::unique_ptr<TfrmDevManage1> page;
    QStringList messages;
    // What the responder returns for each message: 1 accepts a question, 0 declines it.
    int answer = 1;
};

TEST_P(DevManage, AreaTreeRules) {
    // The first top-level node is the fixed root. It is not a row of the area table, which is why
    // the counts below include only the areas added under it.
    EXPECT_EQ(page->TreeView3->topLevelItem(0)->text(0), "设备区域");
    EXPECT_EQ(addArea("设备区域"), "新建区域1");
    EXPECT_EQ(addArea("设备区域"), "新建区域2");
    // Levels 2 to 5 below the first area; a sixth is refused.
    QString parent = "新建区域1";
    // The number in a new name counts over the whole tree, not per parent: the first two areas
    // took 1 and 2, so levels 2 to 5 become 新建区域3 to 新建区域6.
    for (int level = 2; level <= 5; ++level) parent = addArea(parent);
    EXPECT_EQ(parent, "新建区域6");
    // Six areas at this point: two at level 1 and one at each of the levels 2 to 5. The later
    // checks count from here.
    const int areas = count("FC_DevArea");
    select(parent);
    page->RzBmpButton1Click();
    EXPECT_TRUE(lastMessageHas("设备区域层级最多5级")) << messages.join("|").toStdString();
    EXPECT_EQ(count("FC_DevArea"), areas);
    EXPECT_EQ(scalar("SELECT MAX(DA_AreaLev) AS Num FROM FC_DevArea"), 5);
    // The area picker lists them indented by level.
    EXPECT_EQ(page->RzCBox_Area->itemText(0), "无");
    // A level 2 area is listed with two leading blanks. findText compares the whole text, so the
    // indentation is checked along with the name.
    EXPECT_TRUE(page->RzCBox_Area->findText("  新建区域3") >= 0);

    // Deleting an area whose sub-area holds a terminal is refused.
    insertDevice("192.168.1.20", "东门", "新建区域4", "离线");
    // The terminal sits two levels down, 新建区域1 over 新建区域3 over 新建区域4, so the check has to look
    // through the whole subtree and not just at direct children.
    select("新建区域1");
    page->RzBmpButton2Click();
    EXPECT_TRUE(lastMessageHas("已经关联设备"));
    EXPECT_EQ(count("FC_DevArea"), areas);
    // The deepest area is still there, so the refusal came before any part of the subtree was
    // removed.
    EXPECT_NE(node("新建区域6"), nullptr);
    // The root is never deleted.
    select("设备区域");
    page->RzBmpButton2Click();
    EXPECT_TRUE(lastMessageHas("不能删除"));
    // A free area goes with its sub-areas.
    addArea("新建区域2");  // 新建区域7 under 新建区域2
    select("新建区域2");
    page->RzBmpButton2Click();
    // Six areas plus the new 新建区域7 make seven; deleting 新建区域2 takes both with it and leaves five,
    // one less than before.
    EXPECT_EQ(count("FC_DevArea"), areas - 1);
    EXPECT_EQ(node("新建区域2"), nullptr);
    EXPECT_EQ(node("新建区域7"), nullptr);

    // Renames: never to the root's text, never the root, not to a taken name.
    EXPECT_FALSE(page->TreeView3Edited(node("新建区域3"), "设备区域"));
    EXPECT_TRUE(lastMessageHas("“设备区域”"));
    EXPECT_NE(node("新建区域3"), nullptr) << "the old name is put back";
    select("设备区域");
    page->RzBmpButton7Click();
    EXPECT_TRUE(lastMessageHas("“设备区域”为系统默认区域不能更改"));
    // Refused because another area already has the name, although it sits at a different level:
    // names must be unique in the whole tree, as terminals refer to their area by name.
    EXPECT_FALSE(page->TreeView3Edited(node("新建区域3"), "新建区域5"));
    EXPECT_TRUE(lastMessageHas("该名称已经存在"));
    ASSERT_TRUE(page->TreeView3Edited(node("新建区域4"), "北楼"));
    EXPECT_NE(node("北楼"), nullptr);
    EXPECT_EQ(field("192.168.1.20", "Dev_Area"), "北楼") << "devices follow the new name";
    // Selecting an area lists its subtree and the terminals not yet taken into use.
    insertDevice("192.168.1.21", "西门", "新建区域1", "离线");
    insertDevice("192.168.1.99", "", "", "未启用");
    select("北楼");
    page->TreeView3Click();
    std::set<QString> shown;
    for (int r = 0; r < page->DBGridEh1->rowCount(); ++r) shown.insert(page->DBGridEh1->item(r, 4)->text());
    EXPECT_EQ(shown, (std::set<QString>{"192.168.1.20", "192.168.1.99"}));
}

// A new area takes one more than the largest number after the base among
// the names that start with it: a renamed area with text after the base
// never makes a name come twice.
TEST_P(DevManage, NewAreaNamesNeverRepeat) {
    EXPECT_EQ(addArea("设备区域"), "新建区域1");
    EXPECT_EQ(addArea("设备区域"), "新建区域2");
    ASSERT_TRUE(page->TreeView3Edited(node("新建区域2"), "新建区域二楼"));
    // 新建区域二楼 starts with the base, but what follows is no number, so the largest number is that of
    // 新建区域1 and 2 is free again.
    EXPECT_EQ(addArea("设备区域"), "新建区域2");
    EXPECT_EQ(addArea("设备区域"), "新建区域3");
    ASSERT_TRUE(page->TreeView3Edited(node("新建区域3"), "新建区域10"));
    // The numbers are compared as numbers: 10 is larger than 2, so 11 follows. A comparison as
    // text would put "2" last and offer 3.
    EXPECT_EQ(addArea("设备区域"), "新建区域11");
    // The five are 新建区域1, 新建区域二楼, 新建区域2, 新建区域10 and 新建区域11; the DISTINCT count below must agree,
    // or a name came twice.
    EXPECT_EQ(count("FC_DevArea"), 5);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT DA_AreaName) AS Num FROM FC_DevArea"), 5);
}

TEST_P(DevManage, AddEditDeleteAndTheTakeoverOfAFoundRow) {
    addArea("设备区域");
    page->CoountDevArea1_1();
    // Add: checks in order.
    page->RzBmpButton3Click();
    // This test does not show the page, so isVisible is false for its children even when they are
    // open. isHidden tells whether the box itself was hidden, and that is what opening and closing
    // the dialog changes.
    EXPECT_TRUE(page->GroupBox15->isVisible() || !page->GroupBox15->isHidden());
    EXPECT_FALSE(page->DBGridEh1->isEnabled());
    EXPECT_EQ(page->Edit_PW->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->Edit_PW->text(), "90817263");
    // AddDev is called directly because its result tells a refusal: 0 means nothing was stored.
    // The save button is used below where the whole path with closing the dialog is wanted.
    EXPECT_EQ(page->AddDev(), 0);
    EXPECT_TRUE(lastMessageHas("带【*】项,不能为空")) << messages.join("|").toStdString();
    fillDialog("192.168.1", "东门", "新建区域1");
    EXPECT_EQ(page->AddDev(), 0);
    EXPECT_TRUE(lastMessageHas("IPV4"));
    // The address is valid now, so the next check in line is reached: the entry 无 stands for no
    // area and is not accepted.
    fillDialog("127.0.0.9", "东门", "无");
    EXPECT_EQ(page->AddDev(), 0);
    EXPECT_TRUE(lastMessageHas("区域"));
    // A name longer than its column and ports that are no port are refused
    // with the form's words, and nothing is stored.
    struct Bad {
        const char* name;
        QString deviceName, port;
        const char* says;
    };
    // One bad value per row with the rest valid, so the message can only come from that value. The
    // name is 51 characters against a limit of 50; the ports miss the range 1 to 65535 from below,
    // from above and by not being a number.
    const Bad bad[] = {
        {"name51", QString(51, QChar(0x95E8)), "8090", "50个字符"},
        {"portLetters", "东门", "-5abc", "1到65535"},
        {"portNegative", "东门", "-5", "1到65535"},
        {"portTooBig", "东门", "70000", "1到65535"},
        {"portZero", "东门", "0", "1到65535"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        fillDialog("127.0.0.9", b.deviceName, "新建区域1");
        page->Edit_Port->setText(b.port);
        EXPECT_EQ(page->AddDev(), 0);
        EXPECT_TRUE(lastMessageHas(QString::fromUtf8(b.says))) << messages.join("|").toStdString();
        // Counted after each row, so a bad value that was reported but stored all the same would
        // show here.
        EXPECT_EQ(count("FC_device"), 0);
    }
    // fillDialog leaves the port alone, so the last bad value, 0, has to be replaced before the
    // dialog can be saved.
    page->Edit_Port->setText("8090");
    fillDialog("127.0.0.9", "东门", "新建区域1");
    page->RzBitBtn15Click();
    EXPECT_TRUE(page->GroupBox15->isHidden());
    EXPECT_EQ(count("FC_device"), 1);
    EXPECT_EQ(field("127.0.0.9", "Dev_State"), "离线");  // nothing listens there
    EXPECT_EQ(field("127.0.0.9", "Dev_Area"), "新建区域1");
    EXPECT_EQ(field("127.0.0.9", "Dev_IsCW"), "1");
    EXPECT_TRUE(page->Memo1->toPlainText().contains("新增设备，DevIP：127.0.0.9"));
    // The terminal is off line, yet it has its entry: the entry depends on the registration, not
    // on a connection.
    EXPECT_EQ(app::terminalTable().size(), 1u);
    // The same name or the IP of a registered terminal are refused.
    page->RzBmpButton3Click();
    // Each half tests one clash: first a free address with a taken name, then a free name with a
    // taken address.
    fillDialog("127.0.0.10", "东门", "新建区域1");
    EXPECT_EQ(page->AddDev(), 0);
    EXPECT_TRUE(lastMessageHas("该名称已经存在"));
    fillDialog("127.0.0.9", "西门", "新建区域1");
    EXPECT_EQ(page->AddDev(), 0);
    EXPECT_TRUE(lastMessageHas("该设备IP已经存在"));
    page->RzBitBtn14Click();

    // A terminal found on the LAN (not yet in use) is taken over: one row, connected.
    startTerminal("127.0.0.2");
    // This row has the address too, but its state marks it as not in use, so unlike the row above
    // it must not count as a duplicate.
    insertDevice("127.0.0.2", "", "", "未启用");
    page->RzBmpButton3Click();
    fillDialog("127.0.0.2", "西门", "新建区域1");
    page->RzBitBtn15Click();
    EXPECT_EQ(count("FC_device", "Dev_IP = '127.0.0.2'"), 1);
    EXPECT_EQ(field("127.0.0.2", "Dev_Name"), "西门");
    EXPECT_EQ(field("127.0.0.2", "Dev_State"), "在线");
    // Starts at -1 so that a missing entry fails the check below just as an entry without a
    // connection does.
    int handle = -1;
    app::terminalTable().withEntry("127.0.0.2", [&](app::TDevInfo_FirstMain& e) { handle = e.LoginHandle; });
    EXPECT_GE(handle, 0);

    // Edit the first ticked row: new name and IP; the old entry moves.
    page->RzBmpButton8Click();
    // Looked up after the search that refilled the grid; a row number from before could point at
    // another terminal.
    const int row = gridRow("127.0.0.9");
    ASSERT_GE(row, 0);
    page->toggleRow(row);
    page->RzBitBtn2Click();
    EXPECT_EQ(page->Edit_IP->text(), "127.0.0.9");
    EXPECT_EQ(page->Edit_name->text(), "东门");
    EXPECT_EQ(page->RzCBox_Area->currentText().trimmed(), "新建区域1");
    page->Edit_IP->setText("127.0.0.11");
    page->Edit_name->setText("东门二");
    page->RzBitBtn15Click();
    EXPECT_EQ(field("127.0.0.11", "Dev_Name"), "东门二");
    EXPECT_EQ(field("127.0.0.9", "Dev_Name"), "<none>");
    // Saving the edit clears the tick. The condition is "not 0" because the two engines store a
    // tick as different numbers.
    EXPECT_EQ(count("FC_device", "Dev_Check <> 0"), 0);
    EXPECT_TRUE(page->Memo1->toPlainText().contains("，OldIP：127.0.0.9,DevIP：127.0.0.11"));
    // The callback is the proof: it can set the flag only if there is an entry under the new
    // address.
    bool moved = false;
    app::terminalTable().withEntry("127.0.0.11", [&](app::TDevInfo_FirstMain&) { moved = true; });
    EXPECT_TRUE(moved);
    // Editing to the IP of another row is refused.
    page->toggleRow(gridRow("127.0.0.11"));
    page->RzBitBtn2Click();
    page->Edit_IP->setText("127.0.0.2");
    EXPECT_EQ(page->EditDev(), 0);
    EXPECT_TRUE(lastMessageHas("该设备IP已经存在"));
    page->RzBitBtn14Click();

    // Delete: without a tick message 24; with one the row and its permission
    // rows go, the entry stays off line without a handle, and the page says
    // that the persons stay on the terminal.
    ASSERT_TRUE(devices::clearAllChecks(c()));
    // The refused edit left its row ticked. The ticks are cleared in the database and the grid is
    // read again, or the delete below would find a row to work on instead of asking for one.
    page->RzBmpButton8Click();
    page->RzBitBtn3Click();
    EXPECT_TRUE(lastMessageHas("请先选择要操作的对象"));
    // Read while the row still exists; after the delete the id is the only way to find its
    // permission rows and its table entry.
    const int autoId = field("127.0.0.2", "Dev_AutoId").toInt();
    db::Query pow(c());
    pow.setSql("INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_PersonID) VALUES (:d, 1, 'P1')");
    pow.bind("d", autoId);
    ASSERT_TRUE(pow.execSql()) << pow.lastError().toStdString();
    page->toggleRow(gridRow("127.0.0.2"));
    answer = 0;  // "no": nothing happens
    page->RzBitBtn3Click();
    EXPECT_EQ(count("FC_device", "Dev_IP = '127.0.0.2'"), 1);
    answer = 1;
    page->RzBitBtn3Click();
    EXPECT_TRUE(lastMessageHas("不会从设备中删除"));
    EXPECT_EQ(count("FC_device", "Dev_IP = '127.0.0.2'"), 0);
    EXPECT_EQ(count("FC_Power", "Dev_AutoId = " + QString::number(autoId)), 0);
    // The entry keeps its place out of use: no address, off line, no handle.
    int kept = 0;
    // The entry is looked for by id, because its address is expected to be empty by now.
    for (const app::TDevInfo_FirstMain& e : app::terminalTable().snapshot()) {
        EXPECT_NE(e.DevIP, "127.0.0.2");
        if (e.AutoId != autoId) continue;
        ++kept;
        EXPECT_TRUE(e.DevIP.isEmpty());
        EXPECT_EQ(e.LoginHandle, -1);
        EXPECT_EQ(e.DevState, "离线");
    }
    // Without this count the checks in the loop would pass even if the entry had been removed.
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(page->DBGridEh1->rowCount(), 1);
}

// Delete A, give B A's address, add C and D: the library hands freed slots
// out again, and every pass still goes to the entry of its own terminal and
// is acknowledged to it; one entry per address, no handle in two entries.
TEST_P(DevManage, DeletedAndReaddressedTerminalsLeaveNoStaleHandles) {
    addArea("设备区域");
    page->CoountDevArea1_1();
    devfixture::Terminal& atA = startTerminal("127.0.0.2");
    startTerminal("127.0.0.3");
    devfixture::Terminal& atC = startTerminal("127.0.0.4");
    devfixture::Terminal& atD = startTerminal("127.0.0.5");
    // Adds a terminal through the dialog and insists that it is on line, since the handles
    // compared further down exist only for connected terminals.
    auto add = [&](const QString& ip, const QString& name) {
        page->RzBmpButton3Click();
        fillDialog(ip, name, "新建区域1");
        page->RzBitBtn15Click();
        ASSERT_EQ(field(ip, "Dev_State"), "在线") << ip.toStdString();
    };
    add("127.0.0.2", "甲");
    add("127.0.0.3", "乙");
    // Delete A.
    page->RzBmpButton8Click();
    page->toggleRow(gridRow("127.0.0.2"));
    page->RzBitBtn3Click();
    ASSERT_EQ(count("FC_device", "Dev_IP = '127.0.0.2'"), 0);
    // B takes A's address.
    page->RzBmpButton8Click();
    page->toggleRow(gridRow("127.0.0.3"));
    page->RzBitBtn2Click();
    page->Edit_IP->setText("127.0.0.2");
    page->RzBitBtn15Click();
    ASSERT_EQ(field("127.0.0.2", "Dev_Name"), "乙");
    ASSERT_EQ(field("127.0.0.2", "Dev_State"), "在线");
    add("127.0.0.4", "丙");
    add("127.0.0.5", "丁");

    std::set<QString> ips;
    std::set<int> handles;
    for (const app::TDevInfo_FirstMain& e : app::terminalTable().snapshot()) {
        // Deleted terminals keep an entry with an empty address. Several of those are allowed, so
        // empty addresses are left out of the duplicate check.
        if (!e.DevIP.isEmpty()) {
            EXPECT_TRUE(ips.insert(e.DevIP).second) << "two entries for " << e.DevIP.toStdString();
        }
        if (e.LoginHandle >= 0) {
            // insert reports false in `second` when the value was already there, which here means
            // two entries claim one connection.
            EXPECT_TRUE(handles.insert(e.LoginHandle).second) << "handle in two entries " << e.LoginHandle;
        }
    }
    EXPECT_EQ(ips, (std::set<QString>{"127.0.0.2", "127.0.0.4", "127.0.0.5"}));

    FilingHandler handler;
    // The handler lives on this test's stack, so it is taken out again as soon as the records are
    // in, before the function can end.
    devices::setRecordHandler(&handler);
    const struct {
        devfixture::Terminal* term;
        const char* person;
        const char* ip;
    } pushes[] = {{&atA, "B1", "127.0.0.2"}, {&atC, "C1", "127.0.0.4"}, {&atD, "D1", "127.0.0.5"}};
    for (const auto& p : pushes)
        ASSERT_TRUE(p.term->pushRecord(devfixture::Terminal::passJson(p.person, "访客", "2026-12-31 10:00:00", "")));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // drainOnce is called from the test itself, so no intake thread is needed. When it handled
    // nothing the loop rests 20 ms, and after 15 seconds it gives up, so a lost record fails the
    // checks below instead of hanging the run.
    while (handler.snapshot().size() < 3 && std::chrono::steady_clock::now() < end) {
        if (devices::ThreadDevImageCB::drainOnce() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    devices::setRecordHandler(nullptr);
    const std::map<QString, QString> filed = handler.snapshot();
    for (const auto& p : pushes) {
        SCOPED_TRACE(p.person);
        EXPECT_EQ(filed.count(p.person) ? filed.at(p.person) : QString("<none>"), p.ip);
        // Waits up to 1000 times 20 ms, 20 seconds, for the acknowledgement. The count must then
        // be exactly 1: 0 means it went to another terminal or nowhere, 2 that it was sent twice.
        for (int i = 0; i < 1000 && p.term->ackCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(p.term->ackCount(), 1u);
    }
}

// A terminal edited to a new address: its visitor settings row, the boards
// linked to it and the templates that list it name the new address in the
// same step (a longer address that holds the old one stays), and the
// visitor terminal list is read again.
TEST_P(DevManage, NewAddressIsCarriedIntoTheRowsThatNameIt) {
    addArea("设备区域");
    page->CoountDevArea1_1();
    insertDevice("127.0.0.12", "访客门", "新建区域1", "离线");
    insertDevice("127.0.0.122", "侧门", "新建区域1", "离线");
    for (const char* sql : {
             "INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime) VALUES ('127.0.0.12', 0, '')",
             "INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime) VALUES ('127.0.0.122', 0, '')",
             "INSERT INTO FC_TvBulletinBoardModelInfo (TV_ModelName, TV_DevIP, TV_LinkedDev, TV_SendFlag) "
             "VALUES ('看板', '127.0.0.99', ',127.0.0.122,127.0.0.12', 0)",
             "INSERT INTO FC_PowerMode (PM_Name, PM_DevIP) VALUES ('模板甲', '127.0.0.12,127.0.0.122')",
             "INSERT INTO FC_PowerMode (PM_Name, PM_DevIP) VALUES ('模板乙', '127.0.0.122')"}) {
        db::Query q(c());
        q.setSql(QString::fromUtf8(sql));
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    // Loaded before the edit, so the list in memory holds the old address and the checks at the
    // end can tell whether the page read it again.
    app::LoadVisitorDeviceSettings(c());
    page->RzBmpButton8Click();
    page->toggleRow(gridRow("127.0.0.12"));
    page->RzBitBtn2Click();
    page->Edit_IP->setText("127.0.0.13");
    page->RzBitBtn15Click();
    ASSERT_EQ(field("127.0.0.13", "Dev_Name"), "访客门") << messages.join("|").toStdString();
    // Collects the first column of every row in the order given. A failed query yields an empty
    // list, which does not match any of the expected ones.
    auto texts = [&](const QString& sql) {
        QStringList out;
        db::Query q(c());
        q.setSql(sql);
        for (bool ok = q.open(); ok && !q.eof(); q.next()) out << q.value(0).toString();
        return out;
    };
    EXPECT_EQ(texts("SELECT VisS_DevIP FROM FC_Visitor_Set ORDER BY VisS_AutoId"),
              (QStringList{"127.0.0.13", "127.0.0.122"}));
    // The leading comma and the order of the items are kept; only the matching item changes.
    EXPECT_EQ(texts("SELECT TV_LinkedDev FROM FC_TvBulletinBoardModelInfo"), QStringList{",127.0.0.122,127.0.0.13"});
    EXPECT_EQ(texts("SELECT PM_DevIP FROM FC_PowerMode WHERE PM_Name LIKE '模板%' ORDER BY PM_AutoId"),
              (QStringList{"127.0.0.13,127.0.0.122", "127.0.0.122"}));
    // The address is held twice in an entry, in `ip` and in the terminal data inside it, and both
    // must be the new one.
    bool listed = false;
    for (const app::TDevInfo_Visitor& v : app::visitorTerminals().snapshot())
        listed = listed || (v.ip == "127.0.0.13" && v.dev.DevIP == "127.0.0.13");
    EXPECT_TRUE(listed);
    EXPECT_FALSE(app::visitorTerminals().contains("127.0.0.12"));
}

// Address lists that a longer new address makes too long for their columns
// are cut after their last whole address that fits, so the edit goes through
// on a strict server and every engine stores the same text.
TEST_P(DevManage, CarriedAddressListsAreFittedToTheirColumns) {
    addArea("设备区域");
    page->CoountDevArea1_1();
    // Seven characters, going to one of fifteen: every place in a list that names this terminal
    // grows by 8.
    insertDevice("1.1.1.1", "访客门", "新建区域1", "离线");
    // `width` characters at most, the old address first, in the middle and last.
    auto list = [](int width) {
        QStringList items{"1.1.1.1"};
        for (int i = 0; items.join(',').size() + 12 + 8 <= width; ++i) {
            items << QString("10.0.%1.%2").arg(100 + i / 100).arg(10 + i % 100);
            if (items.size() == 8) items << "1.1.1.1";
        }
        items << "1.1.1.1";
        return items.join(',');
    };
    struct Column {
        const char* table;
        const char* column;
        int width;
        const char* insert;
        const char* select;
    };
    // A short and a long column, each with its own insert and read statement, so both lists are
    // changed by the one edit below.
    const Column columns[] = {
        {"FC_PowerMode", "PM_DevIP", 250, "INSERT INTO FC_PowerMode (PM_Name, PM_DevIP) VALUES ('模板甲', :v)",
         "SELECT PM_DevIP FROM FC_PowerMode WHERE PM_Name = '模板甲'"},
        {"FC_TvBulletinBoardModelInfo", "TV_LinkedDev", 4000,
         "INSERT INTO FC_TvBulletinBoardModelInfo (TV_ModelName, TV_DevIP, TV_LinkedDev, TV_SendFlag) "
         "VALUES ('看板', '127.0.0.99', :v, 0)",
         "SELECT TV_LinkedDev FROM FC_TvBulletinBoardModelInfo WHERE TV_ModelName = '看板'"},
    };
    auto width = [](const Column& col) { return col.width; };
    for (const Column& col : columns) {
        const QString was = list(width(col));
        // The list must fit before the edit; otherwise the insert would already be cut or refused
        // and the test would prove nothing about the edit.
        ASSERT_LE(was.size(), width(col));
        db::Query q(c());
        q.setSql(QString::fromUtf8(col.insert));
        q.bind("v", was);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    page->RzBmpButton8Click();
    page->toggleRow(gridRow("1.1.1.1"));
    page->RzBitBtn2Click();
    page->Edit_IP->setText("192.168.100.200");
    page->RzBitBtn15Click();
    ASSERT_EQ(field("192.168.100.200", "Dev_Name"), "访客门") << messages.join("|").toStdString();
    for (const Column& col : columns) {
        SCOPED_TRACE(col.column);
        // Builds the uncut list from the same input, as the measure for the stored text. The
        // ASSERT after it makes sure that it really is too long.
        const QString full = devices::replaceListItem(list(width(col)), "1.1.1.1", "192.168.100.200");
        ASSERT_GT(full.size(), width(col));
        db::Query q(c());
        q.setSql(QString::fromUtf8(col.select));
        ASSERT_TRUE(q.open() && !q.eof());
        const QString now = q.value(0).toString();
        // A prefix of the carried list that ends at an address, as long as fits.
        EXPECT_LE(now.size(), width(col));
        // The added comma forces the cut to lie at the end of an item: a text ending in "10.0.1"
        // would be a prefix of the list, but not with a comma behind it.
        EXPECT_TRUE(full.startsWith(now + ",")) << now.toStdString();
        // Looks for the end of the next item, or the end of the list when there is none. That end
        // must lie beyond the column, or one more address would have fitted. For width 250 the
        // stored text has 247 characters and the last address would bring it to 263.
        EXPECT_GT(full.indexOf(',', now.size() + 1) < 0 ? full.size() : full.indexOf(',', now.size() + 1),
                  width(col));
        EXPECT_TRUE(now.startsWith("192.168.100.200,10.0.100.10,"));
        // Compared item by item, so an address that merely contains the old one would not count.
        EXPECT_FALSE(now.split(',').contains("1.1.1.1"));
    }
}

TEST_P(DevManage, IpFilterCases) {
    // `typed` is the edit's new text and `accepted` the last text that passed. `shown` is what
    // must stand in the edit afterwards: the typed text if it passes, else the accepted one.
    struct Row {
        const char* name;
        const char* typed;
        const char* accepted;
        const char* shown;
        bool message;
    };
    const Row rows[] = {
        {"digitsAndDots", "192.168.1.2", "192.168.1.", "192.168.1.2", false},
        {"letter", "192.16a", "192.16", "192.16", true},
        {"fourthPartAbove255", "192.168.1.256", "192.168.1.25", "192.168.1.25", true},
        {"pastedFourthPartAbove255", "192.168.1.300", "192.168.1.", "192.168.1.", true},
        {"emptyInnerPart", "192..1", "192.", "192.", true},
        {"fifthPart", "1.2.3.4.5", "1.2.3.4", "1.2.3.4", true},
        {"trailingDotOfAFifthPart", "1.2.3.4.", "1.2.3.4", "1.2.3.4", true},
        {"blank", "1 .2", "1", "1", true},
        {"partialIsFine", "10.", "10", "10.", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const devices::IpFilterResult got = devices::filterIpText(r.typed, r.accepted);
        EXPECT_EQ(got.text, r.shown);
        EXPECT_EQ(got.message, r.message);
    }
    // Through the edit, key by key.
    page->RzBmpButton3Click();
    page->Edit_IP->clear();
    page->Edit_IP->setFocus();
    QTest::keyClicks(page->Edit_IP, "192.168.1.256");
    EXPECT_EQ(page->Edit_IP->text(), "192.168.1.25");
    EXPECT_TRUE(lastMessageHas("您的IP地址中有输入非法字符串."));
    page->Edit_PW->clear();
    // The password filter works differently from the address filter: it drops the characters it
    // does not take and keeps the rest, so "ab#c_1" becomes "abc1".
    QTest::keyClicks(page->Edit_PW, "ab#c_1");
    EXPECT_EQ(page->Edit_PW->text(), "abc1");
    // Cut to its first eight characters.
    EXPECT_EQ(devices::filterPassword("123456789"), "12345678");
}

TEST_P(DevManage, TicksAreMinusOneOnTheEmbeddedEngine) {
    insertDevice("192.168.1.20", "东门", "", "在线");
    insertDevice("192.168.1.21", "西门", "", "离线");
    page->RzBmpButton8Click();
    ASSERT_EQ(page->DBGridEh1->rowCount(), 2);
    // Code that reads a tick must therefore test for "not 0" and not for 1.
    const int expected = GetParam() == Engine::Embedded ? -1 : 1;
    page->toggleRow(gridRow("192.168.1.20"));
    EXPECT_EQ(field("192.168.1.20", "Dev_Check").toInt(), expected);
    EXPECT_EQ(page->DBGridEh1->item(gridRow("192.168.1.20"), 0)->checkState(), Qt::Checked);
    page->toggleRow(gridRow("192.168.1.20"));
    EXPECT_EQ(field("192.168.1.20", "Dev_Check").toInt(), 0);
    // setChecked changes the box but is no click, so the handler is called by hand. It has to
    // follow the box, as it reads the new state from it.
    page->CheckBox1->setChecked(true);
    page->CheckBox1Click();
    EXPECT_EQ(field("192.168.1.20", "Dev_Check").toInt(), expected);
    EXPECT_EQ(field("192.168.1.21", "Dev_Check").toInt(), expected);
    // countChecked has to find the ticks of both engines, whichever number they are stored as.
    EXPECT_EQ(devices::countChecked(c()), 2);
    page->CheckBox1->setChecked(false);
    page->CheckBox1Click();
    EXPECT_EQ(devices::countChecked(c()), 0);
    // The state column shows the word translated; the password column is hidden.
    EXPECT_EQ(page->DBGridEh1->item(gridRow("192.168.1.20"), 2)->text(), "在线");
    EXPECT_TRUE(page->DBGridEh1->isColumnHidden(13));
}

// A mouse click on the check box of a row ticks it as a click elsewhere on
// the row does; a second click unticks.
TEST_P(DevManage, AClickOnTheCheckBoxTicksTheRow) {
    insertDevice("192.168.1.20", "东门", "", "在线");
    page->resize(1280, 700);
    // Mouse positions need a page that is laid out, so unlike most tests here this one shows it.
    page->show();
    page->RzBmpButton8Click();
    QTest::qWait(100);  // the grid laid out
    const int row = gridRow("192.168.1.20");
    ASSERT_GE(row, 0);
    QTableWidget* grid = page->DBGridEh1;
    // visualRect gives viewport coordinates, and for that reason the clicks below go to the
    // viewport and not to the table widget.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    // On the box (at the cell's left), elsewhere in its cell, on another cell.
    struct Where { const char* name; QPoint at; };
    // The first point lies half a row height from the left edge, about the middle of the box. It
    // matters because the box can react to a click by itself: if that and the page's row handling
    // both took effect, the tick would be set and removed at once.
    const Where places[] = {{"box", QPoint(cell.left() + cell.height() / 2 + 2, cell.center().y())},
                            {"cell", cell.center()},
                            {"name", grid->visualRect(grid->model()->index(row, 3)).center()}};
    for (const Where& w : places) {
        SCOPED_TRACE(w.name);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, w.at);
        QApplication::processEvents();
        EXPECT_EQ(grid->item(row, 0)->checkState(), Qt::Checked);
        // Grid and database are compared after each click, since a box that changes on screen
        // without its row being stored would look right here and be lost at the next search.
        EXPECT_NE(field("192.168.1.20", "Dev_Check").toInt(), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, w.at);
        QApplication::processEvents();
        EXPECT_EQ(grid->item(row, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(field("192.168.1.20", "Dev_Check").toInt(), 0);
    }
}

TEST_P(DevManage, SearchByIpAndName) {
    insertDevice("192.168.1.20", "东门", "", "在线");
    insertDevice("192.168.1.21", "西门", "", "离线");
    insertDevice("10.0.0.5", "东门二", "", "离线");
    // Ticks every row beforehand, so the first search has something to clear and the count of 0
    // below means something.
    ASSERT_TRUE(devices::setCheckedAll(c(), devices::defaultFilter(), true));
    struct Row {
        const char* name;
        const char* ip;
        const char* devName;
        std::set<QString> found;
    };
    // An empty string means the box keeps its placeholder, which must not be taken for a search
    // word. "1'" finds nothing because the quote is searched for as a character; pasted into the
    // statement it would break it.
    const Row rows[] = {
        {"bothPlaceholders", "", "", {"192.168.1.20", "192.168.1.21", "10.0.0.5"}},
        {"ipPart", "192.168", "", {"192.168.1.20", "192.168.1.21"}},
        {"namePart", "", "东门", {"192.168.1.20", "10.0.0.5"}},
        {"both", "10.0", "东门", {"10.0.0.5"}},
        {"quoteIsData", "1'", "", {}},
        {"nothing", "172.", "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Puts the placeholders back, so no word of the previous row is left in the boxes.
        page->RzBmpButton13Click();
        if (*r.ip) page->Edit_SelectIP->setText(r.ip);
        if (*r.devName) page->Edit_SelectName->setText(r.devName);
        page->RzBmpButton8Click();
        std::set<QString> shown;
        for (int i = 0; i < page->DBGridEh1->rowCount(); ++i) shown.insert(page->DBGridEh1->item(i, 4)->text());
        EXPECT_EQ(shown, r.found);
        // An empty result switches the grid off. The last row of the table finds nothing, and the
        // check after the loop builds on that.
        EXPECT_EQ(page->DBGridEh1->isEnabled(), !r.found.empty());
        EXPECT_EQ(devices::countChecked(c()), 0) << "a search unticks every row";
    }
    // "重 置" alone does not enable the grid again.
    page->RzBmpButton13Click();
    EXPECT_FALSE(page->DBGridEh1->isEnabled());
    EXPECT_EQ(page->Edit_SelectIP->text(), "设备IP");
    // 15 rows show the scroll bar, 14 do not.
    for (int i = 0; i < 11; ++i) insertDevice("10.1.0." + QString::number(i), "门" + QString::number(i), "", "离线");
    page->RzBmpButton8Click();
    // Three rows from the start plus the eleven just added.
    EXPECT_EQ(page->DBGridEh1->rowCount(), 14);
    EXPECT_EQ(page->DBGridEh1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    insertDevice("10.1.0.99", "门99", "", "离线");
    page->RzBmpButton8Click();
    EXPECT_EQ(page->DBGridEh1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// "_" and "%" in the search boxes match themselves, not any character.
TEST_P(DevManage, SearchTextMatchesAsTyped) {
    insertDevice("192.168.1.30", "Gate_1", "", "离线");
    insertDevice("192.168.1.31", "GateX1", "", "离线");
    insertDevice("192.168.1.32", "Gate%2", "", "离线");
    insertDevice("192.168.1.33", "Gate!3", "", "离线");
    struct Row {
        const char* name;
        const char* ip;
        const char* devName;
        std::set<QString> found;
    };
    // In a LIKE pattern an unescaped "_" stands for one character: "Gate_1" would find GateX1 too,
    // and "192_168" all four addresses. "!" is looked up as well, because an escape character has
    // to be escaped itself.
    const Row rows[] = {
        {"underscore", "", "Gate_1", {"192.168.1.30"}},
        {"underscoreAlone", "", "_", {"192.168.1.30"}},
        {"percent", "", "Gate%", {"192.168.1.32"}},
        {"escapeCharacter", "", "!", {"192.168.1.33"}},
        {"underscoreInTheIp", "192_168", "", {}},
        {"plain", "", "Gate", {"192.168.1.30", "192.168.1.31", "192.168.1.32", "192.168.1.33"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        page->RzBmpButton13Click();
        if (*r.ip) page->Edit_SelectIP->setText(r.ip);
        if (*r.devName) page->Edit_SelectName->setText(r.devName);
        page->RzBmpButton8Click();
        std::set<QString> shown;
        for (int i = 0; i < page->DBGridEh1->rowCount(); ++i) shown.insert(page->DBGridEh1->item(i, 4)->text());
        EXPECT_EQ(shown, r.found);
    }
}

TEST_P(DevManage, RefreshWaitsWhileTheOperatorWorksAndColumnsFit) {
    insertDevice("192.168.1.20", "东门", "", "在线");
    page->RzBmpButton8Click();
    ASSERT_EQ(page->DBGridEh1->rowCount(), 1);
    insertDevice("192.168.1.21", "西门", "", "离线");
    // While this is set, the refresh leaves the grid alone. Otherwise rows could move under the
    // operator's hands in the middle of an action.
    page->PageBusy = 1;
    page->UpDevStateInfo();
    EXPECT_EQ(page->DBGridEh1->rowCount(), 1);
    page->PageBusy = 0;
    // The same call now reads the table again and picks up the row that was added meanwhile.
    page->UpDevStateInfo();
    EXPECT_EQ(page->DBGridEh1->rowCount(), 2);
    // Column fit.
    const std::vector<int> cur = {80, 120, 110, 120, 90, 125, 320};
    // At 1730 each of the seven columns gets 100 more than its usual width. At 1000 the usual
    // widths come back although 1 to 7 are passed in, so a narrow page returns to them whatever
    // the columns had before.
    EXPECT_EQ(devices::fitColumnWidths(1730, cur), (std::vector<int>{180, 220, 210, 220, 190, 225, 420}));
    EXPECT_EQ(devices::fitColumnWidths(1000, {1, 2, 3, 4, 5, 6, 7}), cur);
}

TEST_P(DevManage, EnglishShowsTranslatedStatesAndStoresChinese) {
    // The page was built in Chinese, so after loading the texts it has to be told to redraw its
    // labels and its area tree.
    texts::CurrentLanguage = 2;
    texts::LoadPublicTexts();
    page->ChangeCurrColor();
    page->CoountDevArea11();
    // The tree's root reads in the language.
    EXPECT_EQ(page->TreeView3->topLevelItem(0)->text(0), "Device area");
    insertDevice("192.168.1.20", "东门", "", "在线");
    // The root is found by the text it shows, so the translated word is needed here; new areas
    // take their base name from the language as well, hence "New area1" below.
    addArea("Device area");
    page->CoountDevArea1_1();
    page->RzBmpButton3Click();
    fillDialog("127.0.0.9", "西门", "New area1");
    page->RzBitBtn15Click();
    // The stored word stays Chinese in every language, because the program compares states by it;
    // only the grid translates it on display.
    EXPECT_EQ(field("127.0.0.9", "Dev_State"), "离线");
    page->RzBmpButton8Click();
    EXPECT_EQ(page->DBGridEh1->item(gridRow("192.168.1.20"), 2)->text(), "Online");
    EXPECT_EQ(page->DBGridEh1->item(gridRow("127.0.0.9"), 2)->text(), "Offline");
    // The language outlives the fixture, so it is put back for whatever runs next in this process.
    texts::CurrentLanguage = 0;
    texts::LoadPublicTexts();
}

TEST_P(DevManage, ScreenshotWithTwoTerminals) {
    // The check comes before any terminal is started, so the skipped engine costs only its set up.
    if (GetParam() != Engine::Embedded) GTEST_SKIP() << "one picture is enough";
    startTerminal("127.0.0.2");
    startTerminal("127.0.0.3");
    addArea("设备区域");
    // Placed under the first area, so the picture shows a tree with two levels; both terminals are
    // filed in this lower one.
    addArea("新建区域1");
    page->CoountDevArea1_1();
    for (const auto& [ip, name] : {std::pair{"127.0.0.2", "东门"}, std::pair{"127.0.0.3", "西门"}}) {
        page->RzBmpButton3Click();
        fillDialog(ip, name, "新建区域2");
        page->RzBitBtn15Click();
        EXPECT_EQ(field(ip, "Dev_State"), "在线");
    }
    page->show();
    page->frmDevManageMaxMin();
    // Lets the event loop run for a moment so that layout and painting are done before the page is
    // grabbed.
    QTest::qWait(50);
    const QImage img = page->grab().toImage();
    EXPECT_EQ(page->DBGridEh1->rowCount(), 2);
    // Saved beside the build's program folder and not in the test's temporary one, so the picture
    // can be looked at after the run.
    const QString file = QString::fromStdString(testkit::buildProgramFolder().parent_path().string()) + "/devmanage_page.png";
    EXPECT_TRUE(img.save(file)) << file.toStdString();
    page->hide();
}

// Runs every DevManage test once per engine, so a new test has to hold on both or skip itself as
// the one above does.
INSTANTIATE_TEST_SUITE_P(Engines, DevManage, ::testing::Values(Engine::Embedded, Engine::MariaDb),
                         [](const ::testing::TestParamInfo<Engine>& i) {
                             // This becomes part of the test's name, where googletest allows only
                             // letters, digits and underscores.
                             return i.param == Engine::Embedded ? "SQLite" : "MariaDB";
                         });

}  // namespace
