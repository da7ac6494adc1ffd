// Visitor settings: window texts, the visitor terminal list, identity records
// and the settings page over a real embedded database.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>

#include "foundation/data/TDM.h"
#include "app/TfrmVisitorSet.h"
#include "base/paths.h"
#include "boards/vxkt_frame.h"
#include "foundation/ui/msgbox.h"
#include "visitors/visitor_server.h"
#include "visitors/visitor_settings.h"
#include "db/schema.h"
#include "foundation/texts/texts.h"
#include "records/TfrmState1.h"
#include "testing/dbkit.h"
#include "testing/testkit.h"
#include "tools/visitorfixture/visitor_fixture.h"

namespace {

// Covers visitor settings from the texts of time windows to the listening server. Apart from this
// first test, the tests use a fixture with a real embedded database. Rows are put in by SQL or by
// the settings page, and LoadVisitorDeviceSettings or a page save then copies the terminals into
// the shared list that visitorTerminals() returns. SQL alone does not change that list, so a test
// loads it again after changing rows. The results are read from the tables, the list, the page
// and, at the end, a socket.
TEST(VisitorWindow, DeadlineAndDurationTexts) {
    const QDate d(2024, 3, 15);
    // The end is start plus duration plus one second: 10:00:00 and 6 hours give 16:00:01.
    EXPECT_EQ(app::durationWindow(QDateTime(d, QTime(10, 0, 0)), 6), "10:00:00,16:00:01");
    // A window that passes midnight is written as two pairs: 20:00:00 to 23:59:59 today, then
    // 00:00:00 to 02:00:01 tomorrow.
    EXPECT_EQ(app::durationWindow(QDateTime(d, QTime(20, 0, 0)), 6), "20:00:00,23:59:59,00:00:00,02:00:01");
    EXPECT_EQ(app::durationWindow(QDateTime(d, QTime(17, 59, 57)), 6), "17:59:57,23:59:58");
    EXPECT_EQ(app::durationWindow(QDateTime(d, QTime(17, 59, 58)), 6), "17:59:58,23:59:59");  // ends today
    // One second later than the line above, the end falls on 00:00:00 of the next day, so a second
    // pair appears even though it starts and ends at midnight.
    EXPECT_EQ(app::durationWindow(QDateTime(d, QTime(17, 59, 59)), 6), "17:59:59,23:59:59,00:00:00,00:00:00");
    // A deadline runs from midnight to the given time.
    EXPECT_EQ(app::deadlineWindow(QTime(18, 0)), "00:00:00,18:00:00");
    EXPECT_EQ(app::windowDisplay("10:00:00,16:00:01"), "10:00:00 ~ 16:00:01");
    // The display takes the first and the last time and leaves out the break at midnight.
    EXPECT_EQ(app::windowDisplay("20:00:00,23:59:59,00:00:00,02:00:01"), "20:00:00 ~ 02:00:01");
}

// Opens the data module in a temporary program folder and records message boxes. It sets no
// language, scene, operator or ports, so a test that changes one of these globals has to put it
// back itself.
class VisitorData : public ::testing::Test {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            boxes << text;
            return answer;
        });
        dm = std::make_unique<TDM>();
        dm->My_procedure_ChuShiHuaDataBase();
        ASSERT_TRUE(DbConnected);
    }
    void TearDown() override {
        // Removed because it captures `this`, which ends with the test.
        app::setMessageBoxResponder({});
        dm.reset();
    }
    void exec(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> binds = {}) {
        db::Query q(dm->ADOConn1);
        q.setSql(sql);
        // The names are given without the colon: "ip" fills :ip in the statement.
        for (auto& [k, v] : binds) q.bind(k, v);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    int count(const QString& sql) {
        db::Query q(dm->ADOConn1);
        q.setSql(sql);
        // A query that fails gives -1, so it cannot pass for an empty table where a test expects
        // 0.
        return q.open() ? q.fieldInt("n") : -1;
    }
    void addTerminal(const QString& area, const QString& name, const QString& ip) {
        exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES (:ip, :n, :a, '在线')",
             {{"ip", ip}, {"n", name}, {"a", area}});
    }
    testkit::TempProgramFolder pf;
    std::unique_ptr<TDM> dm;
    QStringList boxes;
    int answer = 1;
};

// Builds the data part of a terminal's identity message. Both placeholders are filled in one arg()
// call, so a percent sign in the first value is not taken for the second placeholder. Result "1"
// enters the person as a visitor, while "0" is a refusal.
QJsonObject identity(const char* result, const char* personId) {
    return QJsonDocument::fromJson(QString(R"({"result":"%1","personId":"%2","idNum":"110101199001011234",
        "fullname":"王五","gender":"男","ethnic":"汉","birthday":"1990.01.01","address":"北京",
        "expiredate":"2030.01.01","issuingAuthority":"公安局","faceId":"F1","snaptime":"2024.03.15 10:00:00",
        "opt":"1","grantEndTime":"e","grantStartTime":"s","room":"301","score":"0.9"})")
                                       .arg(result, personId)
                                       .toUtf8())
        .object();
}

TEST_F(VisitorData, IdentityRecordsEnterAndUpdateVisitors) {
    // The time is handed in, so the stored creation time can be compared with a fixed number.
    const QDateTime now(QDate(2024, 3, 15), QTime(10, 0, 5));
    app::SaveVisitorRecord(dm->ADOConn1, identity("1", "P1"), "/snap/a.jpg", "C:\\cmp\\b.jpg", now);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_Visitor"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_Visitor_Record"), 1);
    db::Query q(dm->ADOConn1);
    q.setSql("SELECT * FROM FC_Visitor");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldText("Vis_Name"), "王五");
    // The message writes the birthday with dots and the table holds it with dashes.
    EXPECT_EQ(q.fieldText("Vis_Birthday"), "1990-01-01");
    EXPECT_EQ(q.fieldText("Vis_VerifyState"), "未审核");
    // The Windows path must come back with its backslashes unchanged.
    EXPECT_EQ(q.fieldText("Vis_PathPic2"), "C:\\cmp\\b.jpg");
    // 1710468005 is 02:00:05 UTC on 15 March 2024, that is 10:00:05 in a zone eight hours ahead,
    // the time passed in as `now`.
    EXPECT_EQ(q.fieldInt("Vis_CreateTimeInt"), 1710468005);
    // The same person again: updated, not inserted.
    auto again = identity("1", "P1");
    again["fullname"] = "王五五";
    app::SaveVisitorRecord(dm->ADOConn1, again, "/snap/c.jpg", "/cmp/d.jpg", now);
    // The person's id decides: P1 is known already, so the new name and picture replace the old
    // ones in the same row.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_Visitor"), 1);
    q.setSql("SELECT Vis_Name, Vis_PathPic1 FROM FC_Visitor");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.fieldText("Vis_Name"), "王五五");
    EXPECT_EQ(q.fieldText("Vis_PathPic1"), "/snap/c.jpg");
    // A refused verdict writes only the visit record.
    app::SaveVisitorRecord(dm->ADOConn1, identity("0", "P2"), "", "", now);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_Visitor"), 1);
    // Two visits of P1 and the refused one of P2: each call adds a visit, whether or not it
    // touches the visitor table.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_Visitor_Record"), 3);
}

// Texts longer than their columns are cut to them, on the embedded file and
// on MariaDB in strict mode (which would refuse the row).
TEST_F(VisitorData, LongTextsAreCutToTheirColumnsOnEveryEngine) {
    // The test needs a MariaDB server and fails without one; it is not skipped.
    ASSERT_TRUE(testkit::mariadb());
    const QString maria = testkit::createMariaDatabase();
    ASSERT_FALSE(maria.isEmpty());
    db::Connection mc("visitor-long-texts");
    ASSERT_TRUE(mc.open(testkit::mariaSpec(maria)));
    ASSERT_TRUE(db::CreateTablesMySql(mc).ok);
    db::UpgradeSchemaMySql(mc);
    // In strict mode the server refuses a text that is too long instead of shortening it, so a
    // stored row proves that the program cut the text beforehand. SESSION limits the setting to
    // this connection.
    ASSERT_TRUE(mc.exec("SET SESSION sql_mode = 'STRICT_ALL_TABLES'"));
    auto longer = identity("1", "P9");
    // The limit counts characters and not bytes: 50 of these take 150 bytes in UTF-8.
    longer["fullname"] = QString(300, QChar(0x738B));  // 王 x 300, the column holds 50
    // The emoji needs four bytes in UTF-8. It comes after 250 letters, beyond the 200 the column
    // holds, so the cut removes it whole.
    longer["address"] = QString(250, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80");
    longer["room"] = QString(400, 'r');
    const QDateTime now(QDate(2024, 3, 15), QTime(10, 0, 5));
    struct Row { const char* name; db::Connection* c; };
    const Row rows[] = {{"embedded", &dm->ADOConn1}, {"MariaDB strict", &mc}};
    // The same record goes to both engines, and both must store the same shortened texts.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QString error;
        ASSERT_TRUE(app::SaveVisitorRecord(*r.c, longer, "", "", now, &error)) << error.toStdString();
        db::Query q(*r.c);
        // The tables are joined without a link between them. Each holds a single P9 row, so the
        // result is one row with the columns of both.
        q.setSql("SELECT Vis_Name, Vis_Address, VisR_Name, VisR_room FROM FC_Visitor, FC_Visitor_Record "
                 "WHERE Vis_PersonId = 'P9' AND VisR_PersonId = 'P9'");
        ASSERT_TRUE(q.open()) << q.lastError().toStdString();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldText("Vis_Name"), QString(50, QChar(0x738B)));
        EXPECT_EQ(q.fieldText("Vis_Address"), QString(200, 'a'));
        EXPECT_EQ(q.fieldText("VisR_Name"), QString(50, QChar(0x738B)));
        EXPECT_EQ(q.fieldText("VisR_room"), QString(200, 'r'));
    }
    // The connection is closed before the database it uses is dropped.
    mc.close();
    testkit::dropMariaDatabase(maria);
}

// A visitor record that could not be stored shows on the device-state page.
TEST_F(VisitorData, RecordsNotStoredAreCountedOnTheDeviceStatePage) {
    // Without this table the visit record cannot be written, which gives the failure to be
    // counted.
    exec("DROP TABLE FC_Visitor_Record");
    app::VisitorRing ring;
    // This check accepts any address, so the list of terminals plays no part in the test.
    app::VisitorIntakeServer server(ring, [](const std::string&) { return true; });
    app::ThreadVisitorServer thread(ring, server, QString::fromStdString(pf.str()) + "imageface/");
    TfrmState1 page;
    page.ShowVisitorNotStored();
    // The counter belongs to the process and may already be above zero from earlier tests, so the
    // test compares with this value and not with 0.
    const std::size_t before = app::VisitorRecordsNotStored();
    // The label is hidden exactly while the count is zero.
    EXPECT_EQ(page.Label_VisitorNotStored->isHidden(), before == 0);
    // Result "0" writes no visitor, so the missing visit table is the one that makes this record
    // fail.
    const std::string body = R"({"message":"visitor_snapshot_identity","data":{"result":"0","personId":"P8",)"
                             R"("snaptime":"2024-03-15 10:00:00"}})";
    // Handles the message on the test's own thread, so the count can be read as soon as the call
    // returns.
    thread.handle({app::toHexText(fixture::vxktFrame(4, 1, body)), "127.0.0.1", 0, {}}, QDateTime::currentDateTime());
    // Since handle() ran on this thread, the database connection kept for the thread is released
    // here by hand.
    db::releaseThreadConnection();
    EXPECT_EQ(app::VisitorRecordsNotStored(), before + 1);
    for (int language : {0, 2}) {
        texts::CurrentLanguage = language;
        // The text is built anew at each call, so the page follows a language change without being
        // opened again.
        page.ShowVisitorNotStored();
        EXPECT_FALSE(page.Label_VisitorNotStored->isHidden());
        EXPECT_EQ(page.Label_VisitorNotStored->text(),
                  (language == 0 ? QString("未能保存的访客记录：") : QString("Visitor records not stored: ")) +
                      QString::number(before + 1));
    }
    // The fixture does not reset the language, so later tests rely on this line.
    texts::CurrentLanguage = 0;
}

TEST_F(VisitorData, TerminalListFollowsTheSettingsRows) {
    addTerminal("大门", "访客机", "192.168.1.50");
    // A device row alone makes no visitor terminal; that takes a row in FC_Visitor_Set.
    EXPECT_FALSE(app::LoadVisitorDeviceSettings(dm->ADOConn1));
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_SetTimeMode) VALUES "
         "(' 192.168.1.50 ', 1, '00:00:00,18:00:00', '0')");
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag) VALUES ('192.168.1.99', 0)");
    app::LoadVisitorDeviceSettings(dm->ADOConn1);
    const auto list = app::visitorTerminals().snapshot();
    // Two settings rows give two entries, even though only the first address has a device.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].dev.DevName, "访客机");
    // The device row was inserted without a port, and the entry still has one.
    EXPECT_EQ(list[0].dev.DevPort, "8090");
    EXPECT_EQ(list[0].VisS_SetTime, "00:00:00,18:00:00");
    EXPECT_TRUE(list[1].dev.DevIP.isEmpty());  // no device row: empty entry
    // The settings row holds this address with spaces around it, so they must not count in the
    // comparison.
    EXPECT_TRUE(app::visitorTerminals().contains("192.168.1.50"));
    EXPECT_FALSE(app::visitorTerminals().contains("192.168.1.99"));
    // This is the beginning of a listed address; the whole address has to match.
    EXPECT_FALSE(app::visitorTerminals().contains("192.168.1.5"));
    // No settings row: no visitor terminal. A read that fails leaves the list.
    exec("DELETE FROM FC_Visitor_Set WHERE VisS_DevIP = '192.168.1.99'");
    app::LoadVisitorDeviceSettings(dm->ADOConn1);
    ASSERT_EQ(app::visitorTerminals().snapshot().size(), 1u);
    exec("DELETE FROM FC_Visitor_Set");
    app::LoadVisitorDeviceSettings(dm->ADOConn1);
    EXPECT_TRUE(app::visitorTerminals().snapshot().empty());
    EXPECT_FALSE(app::visitorTerminals().contains("192.168.1.50"));
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag) VALUES ('192.168.1.50', 0)");
    app::LoadVisitorDeviceSettings(dm->ADOConn1);
    ASSERT_TRUE(app::visitorTerminals().contains("192.168.1.50"));
    exec("ALTER TABLE FC_Visitor_Set RENAME TO FC_Visitor_Set_gone");
    // Now the table cannot be read. An empty table cleared the list before, but a failed read must
    // not, or the terminals would be dropped at each database fault.
    app::LoadVisitorDeviceSettings(dm->ADOConn1);
    EXPECT_TRUE(app::visitorTerminals().contains("192.168.1.50"));
}

// Only the terminal whose address is the stored one is ticked: a plain save
// stores it alone.
TEST_F(VisitorData, PageTicksTheTerminalOfTheStoredAddressOnly) {
    exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '园区', '0')");
    addTerminal("园区", "访客一", "192.168.1.1");
    // This terminal and the next two are decoys. .10 and .15 begin with the stored address, and
    // the last one carries that address in its name, so a search for part of the caption would
    // tick all four.
    addTerminal("园区", "访客十", "192.168.1.10");
    addTerminal("园区", "访客十五", "192.168.1.15");
    addTerminal("园区", "原192.168.1.1", "192.168.1.20");
    // Stored with spaces around it; the page still has to find its terminal, and the save below
    // writes the address back without them.
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_SetTimeMode, VisS_SetTimeLen) "
         "VALUES (' 192.168.1.1 ', 0, '00:00:00,18:00:00', '0', '0')");
    TfrmVisitorSet page;
    page.Timer_ShowInitTimer();
    ASSERT_EQ(page.RzCheckTree1->topLevelItemCount(), 1);
    QTreeWidgetItem* area = page.RzCheckTree1->topLevelItem(0);
    ASSERT_EQ(area->childCount(), 4);
    // The nodes come in the order in which the terminals were added, so index 0 is the one with
    // the stored address.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(area->child(i)->checkState(0), i == 0 ? Qt::Checked : Qt::Unchecked) << i;
    // Saved without touching a tick: whatever the page ticked by itself is what gets stored.
    page.btnSaveClick();
    EXPECT_EQ(boxes.last(), "操作成功。");
    db::Query q(dm->ADOConn1);
    q.setSql("SELECT VisS_DevIP FROM FC_Visitor_Set");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldText("VisS_DevIP"), "192.168.1.1");
    EXPECT_EQ(app::visitorTerminals().snapshot().size(), 1u);
}

// A terminal whose name holds ';': its address is what follows the last
// ';' of the node's caption, so it is ticked and a save stores it and its name.
TEST_F(VisitorData, TerminalNamesWithSemicolonsKeepTheirAddress) {
    exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '园区', '0')");
    addTerminal("园区", "访客;东门", "192.168.1.31");
    addTerminal("园区", "a;b;c", "192.168.1.32");
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_SetTimeMode, VisS_SetTimeLen) "
         "VALUES ('192.168.1.31', 0, '00:00:00,18:00:00', '0', '0')");
    TfrmVisitorSet page;
    page.Timer_ShowInitTimer();
    ASSERT_EQ(page.RzCheckTree1->topLevelItemCount(), 1);
    QTreeWidgetItem* area = page.RzCheckTree1->topLevelItem(0);
    ASSERT_EQ(area->childCount(), 2);
    EXPECT_EQ(area->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(area->child(1)->checkState(0), Qt::Unchecked);
    // The harder name: with "a;b;c", cutting the caption at the first ';' would leave "b;c" in
    // front of the address.
    area->child(1)->setCheckState(0, Qt::Checked);
    page.btnSaveClick();
    EXPECT_EQ(boxes.last(), "操作成功。");
    db::Query q(dm->ADOConn1);
    // Sorted, so that the rows can be compared with a fixed list.
    q.setSql("SELECT VisS_DevIP, VisS_DevName FROM FC_Visitor_Set ORDER BY VisS_DevIP");
    ASSERT_TRUE(q.open());
    std::vector<QString> rows;
    for (; !q.eof(); q.next()) rows.push_back(q.fieldText("VisS_DevIP") + "|" + q.fieldText("VisS_DevName"));
    EXPECT_EQ(rows, (std::vector<QString>{"192.168.1.31|访客;东门", "192.168.1.32|a;b;c"}));
    EXPECT_TRUE(app::visitorTerminals().contains("192.168.1.31"));
    EXPECT_TRUE(app::visitorTerminals().contains("192.168.1.32"));
}

TEST_F(VisitorData, PageSavesCheckedTerminalsOnly) {
    exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '园区', '0')");
    addTerminal("园区", "访客一", "192.168.1.51");
    addTerminal("园区", "访客二", "192.168.1.52");
    TfrmVisitorSet page;
    // Holds the page's clock at 10:00:00, so the window computed below has known times.
    page.setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0)); });
    page.Timer_ShowInitTimer();
    ASSERT_EQ(page.RzCheckTree1->topLevelItemCount(), 1);
    QTreeWidgetItem* area = page.RzCheckTree1->topLevelItem(0);
    ASSERT_EQ(area->childCount(), 2);
    area->child(0)->setCheckState(0, Qt::Checked);
    page.RzRadioButton2->setChecked(true);
    // setChecked() emits no clicked signal, so the handler that computes the window is called by
    // hand.
    page.RzRadioButton2Click();
    // The duration is 6 hours, stored below as VisS_SetTimeLen: 10:00:00 plus 6 hours and one
    // second is 16:00:01.
    EXPECT_EQ(page.windowText(), "10:00:00,16:00:01");
    EXPECT_EQ(page.RzLabelWindow->text(), "10:00:00 ~ 16:00:01 ");
    page.btnSaveClick();
    EXPECT_EQ(boxes.last(), "操作成功。");
    db::Query q(dm->ADOConn1);
    q.setSql("SELECT * FROM FC_Visitor_Set");
    ASSERT_TRUE(q.open());
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldText("VisS_DevIP"), "192.168.1.51");
    EXPECT_EQ(q.fieldText("VisS_DevName"), "访客一");
    // Mode "1" is the duration window; the rows with a fixed deadline in the other tests carry
    // "0".
    EXPECT_EQ(q.fieldText("VisS_SetTimeMode"), "1");
    EXPECT_EQ(q.fieldText("VisS_SetTimeLen"), "6");
    EXPECT_TRUE(app::visitorTerminals().contains("192.168.1.51"));

    // Reloaded: the stored terminal is checked again. Unchecking all deletes the rows.
    page.Timer_ShowInitTimer();
    // The tree was filled again, so the item is fetched anew and the pointer from before the
    // reload is not used.
    area = page.RzCheckTree1->topLevelItem(0);
    EXPECT_EQ(area->child(0)->checkState(0), Qt::Checked);
    area->child(0)->setCheckState(0, Qt::Unchecked);
    page.btnSaveClick();
    // The page asks for a device, but the save has still taken effect: the stored rows and the
    // list are empty afterwards.
    EXPECT_EQ(boxes.last(), "请选择设备。");
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_Visitor_Set"), 0);
    // Nothing is sent to the former visitor terminal, nor taken from it.
    EXPECT_FALSE(app::visitorTerminals().contains("192.168.1.51"));
    EXPECT_TRUE(app::visitorTerminals().snapshot().empty());
}

TEST_F(VisitorData, SwitchingAuditOffWithWaitingVisitorsAsksFirst) {
    exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '园区', '0')");
    addTerminal("园区", "访客一", "192.168.1.51");
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_SetTimeMode, VisS_SetTimeLen) "
         "VALUES ('192.168.1.51', 1, '00:00:00,18:00:00', '0', '0')");
    // Vis_IsPower 0 makes this a waiting visitor, and that is what leads to the question.
    exec("INSERT INTO FC_Visitor (Vis_Name, Vis_IsPower) VALUES ('等待', 0)");
    TfrmVisitorSet page;
    page.Timer_ShowInitTimer();
    EXPECT_TRUE(page.rzchckbxSet->isChecked());
    page.rzchckbxSet->setChecked(false);
    answer = 2;  // "no"
    page.btnSaveClick();
    // A "no" ticks the box again, so the page keeps showing what is stored.
    EXPECT_TRUE(page.rzchckbxSet->isChecked());
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_Visitor_Set WHERE VisS_NeedSetFlag = 1"), 1);
    page.rzchckbxSet->setChecked(false);
    answer = 1;  // "yes"
    page.RzRadioButton1->setChecked(true);
    page.RzRadioButton1Click();
    page.btnSaveClick();
    // After "yes" the same row holds 0, so the flag was really written and not just changed on the
    // page.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_Visitor_Set WHERE VisS_NeedSetFlag = 0"), 1);
}

}  // namespace

#include <QTest>

#include "app/services.h"
#include "base/inifile.h"
#include "tools/visitorfixture/visitor_fixture.h"

namespace {

TEST_F(VisitorData, ShellListensForListedVisitorTerminalsOnly) {
    const int port = testkit::heldPort();
    // The port has to be in the settings before the services start their listener.
    ini::writeString(pf.ini().string(), "Basic", "VisitorServerPort", std::to_string(port));
    exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State) VALUES ('127.0.0.1', '访客机', '在线')");
    exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag) VALUES ('127.0.0.1', 0)");
    app::LoadVisitorDeviceSettings(dm->ADOConn1);
    app::ShellServices services;  // its one-second timer starts the listener
    // Waits up to 100 times 100 ms, ten seconds in all. qWait runs the event loop, without which
    // the timer could not fire.
    for (int i = 0; i < 100 && !services.idtcpsrvrVisitor; ++i) QTest::qWait(100);
    ASSERT_TRUE(services.idtcpsrvrVisitor);
    fixture::VisitorTerminal listed, stranger;
    ASSERT_TRUE(listed.connect(port, "127.0.0.1"));
    ASSERT_TRUE(listed.send(fixture::vxktFrame(4, 9, R"({"message":"login","data":{}})")));
    // The visitor server thread answers the login.
    const std::string reply = listed.receive(3000);
    // Checked first, because substr(20) throws on a shorter text. The JSON answer starts after the
    // first 20 bytes of the frame.
    ASSERT_GE(reply.size(), 20u);
    EXPECT_EQ(reply.substr(20), R"({"result": 0,"desc": "success","data":{}})");
    ASSERT_TRUE(stranger.connect(port, "127.0.0.3"));
    stranger.send(fixture::vxktFrame(4, 9, R"({"message":"login","data":{}})"));
    // The same login that was answered above must end in a closed connection here, within the time
    // given.
    EXPECT_TRUE(stranger.closedByPeer(3000));
}

}  // namespace
