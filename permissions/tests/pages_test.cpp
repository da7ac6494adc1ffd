// The permission pages offscreen on SQLite and MariaDB: the access-control
// menu's rights gating (admin, full rights, a "0", a short string, no row),
// its register and hosting of another subsystem's page; the template page's
// save paths; the batch grant page's run with its progress and estimate; the
// queue page against a fixture terminal; and a screenshot of the menu with
// the queue page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <functional>

#include "foundation/grid/FrozenColumns.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "perm_db.h"
#include "permissions/TfrmAccessControl1.h"
#include "permissions/TfrmPersonPower1.h"
#include "permissions/TfrmPersonPowerSelect1.h"
#include "permissions/TfrmPowerSet.h"
#include "permissions/TfrmUPDatePerson1.h"
#include "sender_env.h"

namespace {

using permtest::Engine;

// The pages are driven by calling their handlers directly, and the shared state they use (message
// box responder, scene, language, terminal table) is set or cleared around each test.
class Pages : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        app::setProgramFolder(QString::fromStdString(pf.str()));
        ASSERT_TRUE(tdb.open(GetParam(), pf.str()));
        texts::CurrentScene = 0;
        texts::CurrentLanguage = 0;
        // A real message box would block the test, so this responder answers for the operator and
        // records the text. Carriage returns are removed so that the expected texts need none. It
        // captures the fixture, which is why TearDown has to take it away.
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            shown << QString(text).remove('\r');
            return answer;
        });
    }
    void TearDown() override {
        // A sender may still need the terminal table, so it is waited for before the table is
        // emptied.
        EXPECT_TRUE(perm::downloader().waitIdle(std::chrono::seconds(60)));
        app::setMessageBoxResponder({});
        app::terminalTable().clear();
    }
    void addOperator(const QString& name, const QString& power) {
        db::Query q(tdb.conn);
        q.setSql("INSERT INTO FC_OptorInfo (OP_UserName, OP_Power) VALUES (:u, :p)");
        q.bind("u", name);
        q.bind("p", power);
        ASSERT_TRUE(q.execSql()) << q.lastError().toStdString();
    }
    QStringList visibleEntries(TfrmAccessControl1& m) {
        QStringList out;
        // The menu is not shown in the rights test, where isVisible() would be false for every
        // entry. isHidden() tells whether the entry itself was hidden.
        for (int i : {4, 5, 2, 6, 1, 7, 3, 8})   // bar order
            if (!m.entry(i)->isHidden()) out << m.entry(i)->text().trimmed();
        return out;
    }
    testkit::TempProgramFolder pf;
    permtest::TestDatabase tdb;
    QStringList shown;
    int answer = 1;
};

TEST_P(Pages, MenuHidesEntriesByRightsAndFailsClosed) {
    // Each character of the text is one right. The second operator has 24 characters with a 0
    // after the first eight and loses the pass records. The third has only four, and what lies
    // past the end counts as no right. "nobody" has no row at all.
    addOperator("full", QString(24, '1'));
    addOperator("noRecords", "11111111" + QString("0") + "111111111111111");
    addOperator("short", "1111");
    struct Row {
        const char* user;
        bool temperature;
        QStringList entries;
        int firstPage;
    };
    const QStringList seven{"通行记录", "记录统计", "权限查询", "权限模板", "批量授权", "权限复制", "人员下发"};
    // The temperature switch alone does not bring up its entry: it is on for two operators who do
    // not get it. The administrator needs no row in the operator table.
    const Row rows[] = {
        {"admin", true, seven + QStringList{"温度异常记录"}, TfrmAccessControl1::kTemperature},
        {"full", false, seven, TfrmAccessControl1::kPassRecords},
        {"noRecords", true, {"记录统计", "权限查询", "权限模板", "批量授权", "权限复制", "人员下发"}, 0},
        {"short", false, {"权限模板"}, 0},
        {"nobody", true, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.user);
        TfrmAccessControl1 menu(tdb.conn, r.user, r.temperature);
        EXPECT_EQ(visibleEntries(menu), r.entries);
        // Calls the timer's handler directly, so the test need not wait for the timer to fire.
        menu.Timer_ShowInitTimer();
        EXPECT_EQ(menu.currentEntry(), r.firstPage);   // without the right the area stays empty
        EXPECT_EQ(menu.openPage(), nullptr);            // no pass-record page is registered here
        // An entry without the right never opens, not even by a quick link.
        menu.Show_PowerMode();
        // The quick link opens the template page only for operators whose list includes that
        // entry; for "nobody" the area must stay empty.
        EXPECT_EQ(menu.openPage() != nullptr, r.entries.contains("权限模板"));
    }
}

TEST_P(Pages, MenuHostsOnePageAtATimeKeepsTheRegisterAndHostsForeignPages) {
    // The factory outlives the menu and counts through a reference to this local, so it must not
    // stay registered when the test ends.
    int made = 0;
    TfrmAccessControl1::registerPage(TfrmAccessControl1::kPassRecords, [&made](QWidget* parent) {
        ++made;
        return new app::ModulePage("TfrmSelectInOut1", "进出记录查询", parent);
    });
    {
        TfrmAccessControl1 menu(tdb.conn, "admin", false);
        menu.Timer_ShowInitTimer();
        // Opening the menu as administrator goes straight to the pass records, so the factory has
        // run exactly once.
        EXPECT_EQ(made, 1);
        EXPECT_EQ(menu.openPageClass(), "TfrmSelectInOut1");
        menu.chooseEntry(TfrmAccessControl1::kDownload);
        auto* down = qobject_cast<TfrmUPDatePerson1*>(menu.openPage());
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(down->views->currentIndex(), 0);
        EXPECT_EQ(menu.openPageClass(), "TfrmUPDatePerson1");
        down->Edit_NameID->setText("kept");
        menu.chooseEntry(TfrmAccessControl1::kDownload);   // the same entry keeps the page
        EXPECT_EQ(menu.openPage(), down);
        EXPECT_EQ(down->Edit_NameID->text(), "kept");
        // A QPointer turns null when its object is destroyed, which shows that the old page was
        // deleted and not just hidden. Copy and download share a class but use different views, so
        // the page cannot be reused.
        QPointer<QWidget> gone(down);
        menu.chooseEntry(TfrmAccessControl1::kCopy);       // the other mode makes it anew
        EXPECT_TRUE(gone.isNull());
        auto* copy = qobject_cast<TfrmUPDatePerson1*>(menu.openPage());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->views->currentIndex(), 1);
        menu.chooseEntry(TfrmAccessControl1::kTemplates);   // not tracked
        // The template page is open but reports no class name, and the page count of 1 shows that
        // it replaced the copy page.
        EXPECT_TRUE(menu.openPageClass().isEmpty());
        EXPECT_EQ(menu.cxPageMain->count(), 1);
    }
    // Takes the factory out again. The rights test expects no page for this entry, and the
    // captured counter is about to go out of scope.
    TfrmAccessControl1::registerPage(TfrmAccessControl1::kPassRecords, {});
}

TEST_P(Pages, TemplatePageAddsEditsAndRefuses) {
    TfrmPowerSet page(tdb.conn);
    page.RzBmpBtn_AddClick();
    page.Edit_PMName->setText("白班");
    page.CheckBox2->setChecked(true);
    // Edits 2 and 3 are the start and end of the second period. 13:00 to 12:00 runs backwards, so
    // the save must be refused.
    page.periodEdits[2]->setTime(QTime(13, 0));
    page.periodEdits[3]->setTime(QTime(12, 0));
    page.RzBmpBtnSave1Click();
    EXPECT_EQ(shown.value(0), "【时间段2】中的【开始时段】不能大于【结束时段】");
    // With its box cleared the second period no longer counts, although its times are still the
    // wrong way round, and the save goes through.
    page.CheckBox2->setChecked(false);
    // The spy is created after the refused save, so the one signal belongs to the save that
    // succeeded.
    QSignalSpy changed(&page, &TfrmPowerSet::templatesChanged);
    page.RzBmpBtnSave1Click();
    EXPECT_EQ(changed.count(), 1);
    perm::TemplateRow row;
    bool found = false;
    ASSERT_TRUE(perm::FindTemplate(tdb.conn, "白班", &row, &found));
    ASSERT_TRUE(found);
    // The first period was left alone and covers the whole day; the unticked second one adds
    // nothing to the stored text.
    EXPECT_EQ(row.passPeriod, "00:00:00,23:59:59");
    // Load it, switch Sunday off and save under a new name.
    const auto items = page.TreeView2->findItems("白班", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    page.TreeView2->setCurrentItem(items[0]);
    page.TreeView2Click();
    page.RzBBtn_EditClick();
    // Box 6 is Sunday, counted from Monday as 0, and is stored as "0" in the same place of the
    // row's days.
    page.dayBoxes[6]->setChecked(false);
    page.Edit_PMName->setText("周末休");
    page.RzBmpBtnSave2Click();
    // The responder's default answer of 1 accepts this question, so the change is stored and the
    // template can be found under its new name.
    EXPECT_TRUE(shown.contains("您确定要修改【白班】权限模板？，修改后与此关联的人员权限将一起变动！"));
    ASSERT_TRUE(perm::FindTemplate(tdb.conn, "周末休", &row, &found));
    ASSERT_TRUE(found);
    EXPECT_EQ(row.days[6], "0");
}

TEST_P(Pages, BatchGrantPageRunsOnAWorkerWithProgressAndTheEstimate) {
    const int dev = tdb.addDevice("10.3.0.1");
    for (int i = 0; i < 30; ++i) tdb.addPerson(QString("G%1").arg(i), QString("员%1").arg(i));
    TfrmPersonPower1 page(tdb.conn);
    // Each refused step adds one message, so shown.value(0), (1) and (2) follow the steps in
    // order. value() gives an empty text when a message is missing, so the check fails without
    // going out of range.
    page.RzBmpButton2Click();
    EXPECT_EQ(shown.value(0), "请先查询需要分配权限的人员信息");
    page.Edit_PersonID->setText("员");
    page.RzBmpButton1Click();
    // 30 persons make 3 pages, so the grid shows 10 at a time.
    EXPECT_EQ(page.pager->Label_RecordT1->text(), "共30条");
    EXPECT_EQ(page.pager->Label_PageTNum1->text(), "共3页");
    page.RzBmpButton2Click();
    EXPECT_EQ(shown.value(1), "请先选择需要分配权限的人员信息");
    // Select-all reaches beyond the visible page: the panel that opens next counts all 30 persons,
    // not 10.
    page.RzBmpBtn_AllCheckClick();
    page.RzBmpButton2Click();
    EXPECT_EQ(page.Label6->text(), "30");
    EXPECT_FALSE(page.RZP_2->isHidden());
    // No terminal has been ticked yet, so the save is refused.
    page.RzBmpBtnSave1Click();
    EXPECT_EQ(shown.value(2), "IP不能为空");
    QTreeWidgetItem* leaf = nullptr;
    // Terminals are found by the database key stored in the tree item, as their captions may
    // change with language or name.
    for (QTreeWidgetItemIterator it(page.RzCheckTree1); *it; ++it)
        if ((*it)->data(0, perm::ui::kDevRole).toInt() == dev) leaf = *it;
    if (!leaf) {   // a terminal without an area is not in the tree: give it one
        tdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '区', '0')");
        tdb.exec("UPDATE FC_device SET Dev_Area = '区'");
        page.CoountDevArea();
        for (QTreeWidgetItemIterator it(page.RzCheckTree1); *it; ++it)
            if ((*it)->data(0, perm::ui::kDevRole).toInt() == dev) leaf = *it;
    }
    ASSERT_NE(leaf, nullptr);
    leaf->setCheckState(0, Qt::Checked);
    // The spy has to exist before the click that starts the run. Its wait() runs the event loop,
    // so the progress and the end reported by the worker reach the page meanwhile.
    QSignalSpy done(&page, &TfrmPersonPower1::grantFinished);
    page.RzBmpBtnSave1Click();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_TRUE(done.takeFirst().at(0).toBool());
    EXPECT_EQ(page.RzProgressStatus1->value(), 100);
    EXPECT_EQ(page.Label3->text(), "预计下发时间：1分钟");   // 30 rows x 2 s
    EXPECT_EQ(tdb.count("Dev_AutoId = " + QString::number(dev)), 30);
    EXPECT_EQ(page.RzBmpButton4->text(), "确定");
}

TEST_P(Pages, QueuePageSendsToAFixtureAndTheMenuScreenshot) {
    permtest::initLibrary();
    devfixture::Terminal term;
    ASSERT_TRUE(permtest::startTerminal(term));
    tdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '大门', '0')");
    const int dev = tdb.addDevice("127.0.0.1");
    tdb.exec("UPDATE FC_device SET Dev_Area = '大门', Dev_Name = '东门闸机'");
    // Declared before the menu and therefore destroyed after it, so the wrapper outlives the page
    // whose settings refer to it.
    auto wrapper = std::make_unique<TDemoFun_Unit>();
    const int handle = permtest::connectHandle(*wrapper, term.port());
    ASSERT_GE(handle, 0);
    permtest::enterTerminal("127.0.0.1", dev, handle);
    for (int i = 0; i < 12; ++i) {
        perm::PowerRowValues v;
        v.devAutoId = dev;
        v.perAutoId = tdb.addPerson(QString("Q%1").arg(i), QString("人员%1").arg(i));
        v.powerMode = "全天候通行";
        v.passPeriod = "00:00:00,23:59:59";
        perm::InsertPowerRow(tdb.conn, v, 0);
    }
    TfrmAccessControl1 menu(tdb.conn, "admin", false);
    menu.resize(1366, 720);
    menu.show();
    menu.chooseEntry(TfrmAccessControl1::kDownload);
    auto* page = qobject_cast<TfrmUPDatePerson1*>(menu.openPage());
    ASSERT_NE(page, nullptr);
    // Hands the page settings built on this test's wrapper, through which the fixture is reached.
    // This must happen before the send.
    page->sendSettings = std::make_shared<perm::SenderSettings>(permtest::settingsFor(*wrapper, pf.str(), 0));
    // Nothing has been queried yet, so the send is refused with a message.
    page->RzBmpButton4Click();
    EXPECT_EQ(shown.value(0), "请先查询需要下发的人员信息");
    QTreeWidgetItem* leaf = nullptr;
    for (QTreeWidgetItemIterator it(page->TreeView1); *it; ++it)
        if ((*it)->data(0, perm::ui::kDevRole).toInt() == dev) leaf = *it;
    ASSERT_NE(leaf, nullptr);
    // Choosing the terminal and calling the click handler fills the address box, and the query
    // that follows lists the 12 rows of that terminal.
    page->TreeView1->setCurrentItem(leaf);
    page->TreeView1Click();
    EXPECT_EQ(page->Edit_IIP1->text(), "127.0.0.1");
    page->RzBmpButton7Click();
    ASSERT_EQ(page->model2->rowCount(), 12);
    EXPECT_EQ(page->model2->item(0, 2)->text(), "待下发");
    // setChecked() does not emit clicked(), so the handler that stores the marks is called
    // separately.
    page->CheckBox3->setChecked(true);
    page->CheckBox3Click();
    QSignalSpy done(page, &TfrmUPDatePerson1::runFinished);
    page->RzBmpButton4Click();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(term.personCount(), 12);
    EXPECT_TRUE(shown.contains("下发人员操作完成！"));
    // The grid shows what the last query read, so the new states appear only after another query.
    page->RzBmpButton7Click();
    EXPECT_EQ(page->model2->item(0, 9)->text(), "成功");         // person state
    EXPECT_EQ(page->model2->item(0, 11)->text(), "无人脸图片");  // no photo was sent
    // A refused clear keeps the rows; the picture shows the page after the sends.
    term.stop();
    // The terminal no longer answers, so the clear fails and the 12 rows must stay.
    page->RzBmpButton5Click();
    EXPECT_TRUE(shown.contains("设备清除所有人员操作失败，请检测设备网络是否正常后，再重新操作！"));
    EXPECT_EQ(perm::countRowsOfTerminal(tdb.conn, dev), 12);
    // The picture has a fixed file name, so only one engine writes it. Pending events are handled
    // first, so that the grab shows the finished layout.
    if (GetParam() == Engine::Sqlite) {
        QApplication::processEvents();
        const QImage shot = menu.grab().toImage();
        QDir().mkpath(VQ_SCREENSHOT_DIR);
        EXPECT_TRUE(shot.save(QString(VQ_SCREENSHOT_DIR) + "/access_control_download.png"));
    }
    wrapper->DisConnCamera(handle);
}

// The search boxes of the batch grant, queue and per-person pages take "_"
// and "%" as typed: "张_三" lists that person alone, and the queue's
// select-all marks only the rows listed.
TEST_P(Pages, SearchBoxesMatchTheTextAsTyped) {
    const int dev = tdb.addDevice("10.5.0.1");
    // Each text searched below has a near miss here: read as wildcards, "_" would also find the
    // second name and "%" the fourth.
    for (const char* name : {"张_三", "张X三", "李%四", "李Y四"}) {
        perm::PowerRowValues v;
        v.devAutoId = dev;
        // The number contains the name as well, so each typed text still fits exactly one person
        // whether a search looks at the name, the number or both.
        v.perAutoId = tdb.addPerson(QString::fromUtf8(name) + "号", QString::fromUtf8(name));
        ASSERT_GT(perm::InsertPowerRow(tdb.conn, v, 0), 0);
    }
    TfrmAccessControl1 menu(tdb.conn, "admin", false);
    for (const char* typed : {"张_三", "李%四"}) {
        SCOPED_TRACE(typed);
        TfrmPersonPower1 grant(tdb.conn);
        grant.Edit_PersonID->setText(QString::fromUtf8(typed));
        grant.RzBmpButton1Click();
        EXPECT_EQ(grant.pager->Label_RecordT1->text(), "共1条");

        menu.chooseEntry(TfrmAccessControl1::kDownload);
        auto* queue = qobject_cast<TfrmUPDatePerson1*>(menu.openPage());
        ASSERT_NE(queue, nullptr);
        queue->Edit_NameID->setText(QString::fromUtf8(typed));
        queue->RzBmpButton7Click();
        EXPECT_EQ(queue->model2->rowCount(), 1);
        queue->CheckBox3->setChecked(true);
        queue->CheckBox3Click();
        // In the second round the count is again 1 and not 2, so the mark stored in the first
        // round has to be gone by then.
        EXPECT_EQ(perm::countQueueMarked(tdb.conn), 1);

        menu.chooseEntry(TfrmAccessControl1::kPermissionQuery);
        auto* perPerson = qobject_cast<TfrmPersonPowerSelect1*>(menu.openPage());
        ASSERT_NE(perPerson, nullptr);
        perPerson->Edit_Name->setText(QString::fromUtf8(typed));
        perPerson->RzBmpButton1Click();
        EXPECT_EQ(perPerson->RzPanel24->text(), "   总数:1");
    }
}

// The queue grid's titles, set when a query fills it, speak the language.
TEST_P(Pages, QueueGridTitlesFollowTheLanguage) {
    tdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '大门', '0')");
    const int dev = tdb.addDevice("127.0.0.1");
    tdb.exec("UPDATE FC_device SET Dev_Area = '大门', Dev_Name = '东门闸机'");
    perm::PowerRowValues v;
    v.devAutoId = dev;
    v.perAutoId = tdb.addPerson("Q1", "人员1");
    v.powerMode = "全天候通行";
    v.passPeriod = "00:00:00,23:59:59";
    perm::InsertPowerRow(tdb.conn, v, 0);
    const struct { int language; const char* second; const char* third; const char* monday; } cases[] = {
        {0, "序号", "状态", "周一"}, {1, "序號", "狀態", "週一"}, {2, "No.", "State", "Mon"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the menu and its page are built, so both the creation and the
        // later query run under it.
        texts::CurrentLanguage = c.language;
        TfrmAccessControl1 menu(tdb.conn, "admin", false);
        menu.chooseEntry(TfrmAccessControl1::kDownload);
        auto* page = qobject_cast<TfrmUPDatePerson1*>(menu.openPage());
        ASSERT_NE(page, nullptr);
        for (QTreeWidgetItemIterator it(page->TreeView1); *it; ++it)
            if ((*it)->data(0, perm::ui::kDevRole).toInt() == dev) page->TreeView1->setCurrentItem(*it);
        page->TreeView1Click();
        page->RzBmpButton7Click();
        ASSERT_EQ(page->model2->rowCount(), 1);
        QStringList titles;
        // Reads the titles of all columns, because the weekday is looked for anywhere in the grid
        // while the two short titles are checked in fixed places.
        for (int col = 0; col < page->model2->columnCount(); ++col)
            titles << page->model2->headerData(col, Qt::Horizontal).toString();
        EXPECT_EQ(titles.value(1), QString::fromUtf8(c.second));
        EXPECT_EQ(titles.value(2), QString::fromUtf8(c.third));
        EXPECT_TRUE(titles.contains(QString::fromUtf8(c.monday))) << titles.join('|').toStdString();
        // In English no title may contain a Chinese character. This also catches untranslated
        // columns that the three sample titles do not cover.
        if (c.language == 2) {
            for (const QString& t : titles)
                EXPECT_FALSE(t.contains(QRegularExpression("\\p{Han}"))) << t.toStdString();
        }
    }
    texts::CurrentLanguage = 0;
}

TEST_P(Pages, CopyPageGivesOneTerminalsPersonsToTwoAndThePerPersonPageListsEachState) {
    tdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '楼', '0')");
    const int src = tdb.addDevice("10.4.0.1"), t1 = tdb.addDevice("10.4.0.2"), t2 = tdb.addDevice("10.4.0.3");
    // Terminals without an area do not appear in the trees, so all three get one.
    tdb.exec("UPDATE FC_device SET Dev_Area = '楼'");
    int rows[3] = {};
    for (int i = 0; i < 3; ++i) {
        perm::PowerRowValues v;
        v.devAutoId = src;
        v.perAutoId = tdb.addPerson(QString("S%1").arg(i), QString("源%1").arg(i));
        rows[i] = perm::InsertPowerRow(tdb.conn, v, 0);
    }
    // The three source rows end up in three different states: both delivered, person delivered
    // without a face picture, and the third left waiting.
    tdb.exec(QString("UPDATE FC_Power SET Pow_per_IsOK = 1, Pow_pic_IsOK = 1 WHERE Pow_AutoId = %1").arg(rows[0]));
    tdb.exec(QString("UPDATE FC_Power SET Pow_per_IsOK = 1, Pow_pic_IsOK = 0 WHERE Pow_AutoId = %1").arg(rows[1]));

    TfrmAccessControl1 menu(tdb.conn, "admin", false);
    menu.chooseEntry(TfrmAccessControl1::kCopy);
    auto* page = qobject_cast<TfrmUPDatePerson1*>(menu.openPage());
    ASSERT_NE(page, nullptr);
    page->RzBmpButton1Click();
    EXPECT_EQ(shown.value(0), "请先选择需要复制的设备人员信息");
    // Searches a tree for a terminal's key and returns null if it is not there; the calls below
    // rely on all three terminals being listed.
    auto itemOf = [](QTreeWidget* t, int dev) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            if ((*it)->data(0, perm::ui::kDevRole).toInt() == dev) return *it;
        return nullptr;
    };
    page->TreeView2->setCurrentItem(itemOf(page->TreeView2, src));
    page->TreeView2Click();
    EXPECT_EQ(page->model1->rowCount(), 3);
    page->RzBmpButton1Click();
    EXPECT_FALSE(page->RzP_2->isHidden());
    itemOf(page->RzCheckTree2, src)->setCheckState(0, Qt::Checked);   // refused as its own target
    EXPECT_TRUE(shown.contains("复制设备与被设备不能为同一设备,请重新选择设备"));
    // The tick is taken back a moment later and not inside the call that set it, so the event loop
    // has to run before the box is read.
    QTest::qWait(150);
    EXPECT_EQ(itemOf(page->RzCheckTree2, src)->checkState(0), Qt::Unchecked);
    itemOf(page->RzCheckTree2, t1)->setCheckState(0, Qt::Checked);
    itemOf(page->RzCheckTree2, t2)->setCheckState(0, Qt::Checked);
    QSignalSpy done(page, &TfrmUPDatePerson1::runFinished);
    page->RzBmpBtnSave2Click();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_TRUE(shown.contains("权限复制操作完成"));
    // Both targets get all three persons, whatever the delivery state of the row on the source.
    EXPECT_EQ(perm::countRowsOfTerminal(tdb.conn, t1), 3);
    EXPECT_EQ(perm::countRowsOfTerminal(tdb.conn, t2), 3);

    menu.chooseEntry(TfrmAccessControl1::kPermissionQuery);
    auto* query = qobject_cast<TfrmPersonPowerSelect1*>(menu.openPage());
    ASSERT_NE(query, nullptr);
    query->RzBmpButton1Click();
    // Three persons on three terminals make 9 rows.
    EXPECT_EQ(query->RzPanel24->text(), "   总数:9");
    // Only the source's rows are collected, from the address column and the two state columns.
    // Comparing them as a list checks their order as well as their texts.
    QStringList states;
    for (int r = 0; r < query->model->rowCount(); ++r)
        if (query->model->item(r, 4)->text() == "10.4.0.1")
            states << query->model->item(r, 6)->text() + "/" + query->model->item(r, 7)->text();
    EXPECT_EQ(states, (QStringList{"成功/成功", "成功/无人脸图片", "待下载/待下载"}));
    // This choice keeps delivered rows only. It finds the two on the source and none of the six
    // copies, which are still waiting to be sent.
    query->RzCBox_State->setCurrentIndex(1);
    query->RzBmpButton1Click();
    EXPECT_EQ(query->RzPanel24->text(), "   总数:2");
}

// A mark set or cleared with the space bar (or a click on the box) is stored,
// on the batch grant grid and on the download queue grid alike.
TEST_P(Pages, SpaceBarAndClickMarksAreStoredOnEveryMarkGrid) {
    tdb.exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES ('1', '大门', '0')");
    const int dev = tdb.addDevice("127.0.0.1");
    tdb.exec("UPDATE FC_device SET Dev_Area = '大门', Dev_Name = '东门闸机'");
    for (int i = 0; i < 3; ++i) {
        perm::PowerRowValues v;
        v.devAutoId = dev;
        v.perAutoId = tdb.addPerson(QString("M%1").arg(i), QString("员%1").arg(i));
        v.passPeriod = "00:00:00,23:59:59";
        perm::InsertPowerRow(tdb.conn, v, 0);
    }
    // The grid needs the focus and a current cell before the key press, since the space bar acts
    // on the current cell.
    auto press = [](QTableView* grid, int row, Qt::Key key) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, 0));
        QTest::keyClick(grid, key);
    };
    // The position of the box inside the cell depends on the widget style, so the style is asked
    // for it. The click goes to the viewport because visualRect() uses its coordinates.
    auto clickBox = [](QTableView* grid, int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QStyleOptionViewItem opt;
        opt.rect = cell;
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, grid);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    };
    struct Grid {
        const char* name;
        QTableView* grid;
        // Reads the count from the database, not from the grid, so a tick that only shows on
        // screen does not pass.
        std::function<int()> stored;
    };

    TfrmPersonPower1 grant(tdb.conn);
    grant.resize(1366, 720);
    grant.show();
    grant.Edit_PersonID->setText("员");
    grant.RzBmpButton1Click();
    ASSERT_EQ(grant.model->rowCount(), 3);

    TfrmAccessControl1 menu(tdb.conn, "admin", false);
    menu.resize(1366, 720);
    menu.show();
    menu.chooseEntry(TfrmAccessControl1::kDownload);
    auto* queue = qobject_cast<TfrmUPDatePerson1*>(menu.openPage());
    ASSERT_NE(queue, nullptr);
    for (QTreeWidgetItemIterator it(queue->TreeView1); *it; ++it)
        if ((*it)->data(0, perm::ui::kDevRole).toInt() == dev) queue->TreeView1->setCurrentItem(*it);
    queue->TreeView1Click();
    queue->RzBmpButton7Click();
    ASSERT_EQ(queue->model2->rowCount(), 3);

    const Grid grids[] = {
        {"batchGrant", grant.DBGridEh2, [&] { return perm::countMarked(tdb.conn, 0); }},
        {"downloadQueue", queue->DBGridEh2, [&] { return perm::countQueueMarked(tdb.conn); }},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.name);
        // Two windows are open and keyboard focus belongs to the active one, so the window of the
        // grid under test is activated first.
        g.grid->window()->activateWindow();
        // The stored count follows each step: row 0 on gives 1, row 1 on gives 2, row 0 off gives
        // 1, and a click on row 2 gives 2. Rows 1 and 2 are left marked.
        press(g.grid, 0, Qt::Key_Space);
        EXPECT_EQ(g.grid->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(g.stored(), 1);
        press(g.grid, 1, Qt::Key_Space);
        EXPECT_EQ(g.stored(), 2);
        press(g.grid, 0, Qt::Key_Space);
        EXPECT_EQ(g.grid->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(g.stored(), 1);
        clickBox(g.grid, 2);
        EXPECT_EQ(g.grid->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(g.stored(), 2);
    }
    // The batch grant's first column is frozen: its box clicked there is stored the same.
    QTableView* part = grid::frozenPart(grant.DBGridEh2);
    ASSERT_NE(part, nullptr);
    // The frozen part is a second view of the same data that shows column 0 and hides the rest.
    for (int c = 0; c < grant.model->columnCount(); ++c) EXPECT_EQ(part->isColumnHidden(c), c >= 1) << c;
    ASSERT_TRUE(part->isVisible());
    // Row 1 was left marked, so this click clears it, and only row 2 remains stored.
    clickBox(part, 1);
    EXPECT_EQ(grant.model->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(perm::countMarked(tdb.conn, 0), 1);
}

// The batch grant lists a worker's stored type and team-leader words in the
// operator's language, as the worker page does; the stored words stay.
TEST_P(Pages, BatchGrantShowsTheWorkersStoredWordsInTheLanguage) {
    const int id = tdb.addWorker("王工");
    tdb.exec("UPDATE FC_WorkerInfo SET WI_Type = '建筑工人', WI_IsTeam = '是', WI_WorkType = '电工'");
    // Scene 1 makes the batch grant list workers from their own table, not persons.
    texts::CurrentScene = 1;
    // The team-leader word is the same in both Chinese scripts; only English tells whether it is
    // translated at all.
    const struct { int language; const char* type; const char* leader; } cases[] = {
        {0, "建筑工人", "是"}, {1, "建築工人", "是"}, {2, "Construction worker", "Yes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        texts::CurrentLanguage = c.language;
        TfrmPersonPower1 page(tdb.conn);
        page.RzBmpButton1Click();
        ASSERT_EQ(page.model->rowCount(), 1);
        EXPECT_EQ(page.model->item(0, 2)->text(), "王工");
        EXPECT_EQ(page.model->item(0, 5)->text(), QString::fromUtf8(c.type));
        // The work type is a name entered by users and stays the same in every language, unlike
        // the worker type and the team-leader word around it.
        EXPECT_EQ(page.model->item(0, 6)->text(), "电工");  // a stored name
        EXPECT_EQ(page.model->item(0, 7)->text(), QString::fromUtf8(c.leader));
        if (c.language == 2) {  // the worker register's titles for the same fields
            QStringList titles;
            for (int col = 2; col <= 7; ++col) titles << page.model->headerData(col, Qt::Horizontal).toString();
            EXPECT_EQ(titles, (QStringList{"Name", "Unit", "Team", "Worker type", "Work type", "Team leader"}));
        }
    }
    // Both settings are global, so they are put back before anything else uses them.
    texts::CurrentLanguage = 0;
    texts::CurrentScene = 0;
    // The worker was shown in three languages by now. Reading the row again shows that the
    // translated words were not written back.
    db::Query q(tdb.conn);
    q.setSql("SELECT WI_Type AS t, WI_IsTeam AS l FROM FC_WorkerInfo WHERE WI_AutoId = :id");
    q.bind("id", id);
    ASSERT_TRUE(q.open() && !q.eof());
    EXPECT_EQ(q.fieldText("t"), "建筑工人");
    EXPECT_EQ(q.fieldText("l"), "是");
}

// Runs each page test once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, Pages, ::testing::Values(Engine::Sqlite, Engine::MariaDb), permtest::engineName);

}  // namespace
