// System maintenance page: groups by rights, one sub-page at a time; system
// settings page: loading, checks, saves and start with the system.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/TfrmSetSQL1.h"
#include "app/TfrmSysmanger.h"
#include "app/TfrmSystemSet1.h"
#include "app/TfrmVisitorSet.h"
#include "app/TfrmOptor.h"
#include "app/services.h"
#include "foundation/data/basic_settings.h"
#include "base/autostart.h"
#include "app/tests/shell3_fixture.h"

namespace {

using SysManager = shell3::ShellFolder;

// Checks the maintenance page and the system settings page by calling their handlers and then
// reading widgets, settings keys, services and files. The two helpers list the groups that are not
// hidden and bring a page to its loaded state without a running event loop. Sub-pages are followed
// through guarded pointers, which turn null when the page is destroyed, so a test can tell a kept
// page from a new one. Saves depend on `answer`: 1 confirms, and the other values used here leave
// the settings unwritten.
QStringList visibleGroups(TfrmSysmanger& p) {
    QStringList out;
    // isHidden() looks at the button's own flag. isVisible() would be false for each button here,
    // because the page itself is not shown.
    for (QPushButton* b : p.groups)
        if (!b->isHidden()) out << b->objectName();
    return out;
}

// Runs the page's two opening steps in order: the show handler, then the delayed loading that its
// timer would start.
void open(TfrmSysmanger& p) {
    p.FormShow();
    p.Timer_ShowInitTimer();
}

TEST_F(SysManager, GroupsFollowTheOperatorsRights) {
    // Rights are digits counted from 1 at the left. In the first text the 0 at place 18 takes away
    // RzGroup1; in the second the 1s at places 21 and 22 leave RzGroup2 and RzGroup7.
    addOperator("nobasic", "x", "111111111111111110111111");  // 18 = 0
    addOperator("dbonly", "x", "000000000000000000001100");   // 21, 22
    struct Row {
        const char* user;
        QStringList groups;
        bool basicOpened;
    };
    // The groups are listed in the page's own order, not by number. A sub-page opens by itself
    // exactly when RzGroup1 is among them, and "ghost", who has no operator row, gets no group at
    // all.
    const Row rows[] = {
        {"admin", {"RzGroup1", "RzGroup5", "RzGroup6", "RzGroup2", "RzGroup7", "RzGroup3", "RzGroup4"}, true},
        {"nobasic", {"RzGroup5", "RzGroup6", "RzGroup2", "RzGroup7", "RzGroup3", "RzGroup4"}, false},
        {"dbonly", {"RzGroup2", "RzGroup7"}, false},
        {"ghost", {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.user);
        accounts::CurrentOperator = r.user;
        TfrmSysmanger p;
        open(p);
        EXPECT_EQ(visibleGroups(p), r.groups);
        EXPECT_EQ(p.currentSubPage() != nullptr, r.basicOpened);
    }
}

TEST_F(SysManager, OneSubPageAtATime) {
    TfrmSysmanger p;
    open(p);
    // Guarded, because the page destroys a sub-page when another takes its place, and a plain
    // pointer could not show that.
    QPointer<TfrmSystemSet1> basic = p.systemSetPage();
    ASSERT_TRUE(basic);
    EXPECT_EQ(p.currentIndex(), 1);
    EXPECT_FALSE(basic->RzGroup2->isHidden());
    p.RzGroup1Click();  // the same index keeps its sub-page
    EXPECT_EQ(p.systemSetPage(), basic.data());
    p.RzGroup6Click();  // the other panel: a new sub-page
    EXPECT_FALSE(basic);
    ASSERT_TRUE(p.systemSetPage());
    EXPECT_FALSE(p.systemSetPage()->RzGroup3->isHidden());
    EXPECT_TRUE(p.systemSetPage()->RzGroup2->isHidden());

    // RzGroup2 and RzGroup7 open the same class with different panels, like RzGroup1 and RzGroup6
    // above. The class alone therefore must not decide whether a sub-page can be kept.
    p.RzGroup2Click();
    QPointer<TfrmSetSQL1> connection = p.setSqlPage();
    ASSERT_TRUE(connection);
    EXPECT_FALSE(connection->RzGroupBox2->isHidden());
    p.RzGroup7Click();
    EXPECT_FALSE(connection);
    ASSERT_TRUE(p.setSqlPage());
    EXPECT_FALSE(p.setSqlPage()->RzGroupBox3->isHidden());
    EXPECT_TRUE(p.setSqlPage()->RzGroupBox2->isHidden());

    p.RzGroup5Click();
    EXPECT_NE(qobject_cast<TfrmVisitorSet*>(p.currentSubPage()), nullptr);
    p.RzGroup4Click();
    EXPECT_NE(qobject_cast<TfrmOptor*>(p.currentSubPage()), nullptr);
    // Several sub-pages have been opened by now; a count of one shows that each change also
    // removed the old tab.
    EXPECT_EQ(p.RzPageControl1->count(), 1);
    // The role sub-page is served by the same class as the one RzGroup4 opens.
    p.CreateTabSheet(TfrmSysmanger::SubPage::Role, -1);
    EXPECT_NE(qobject_cast<TfrmOptor*>(p.currentSubPage()), nullptr);
}

TEST_F(SysManager, FinishOfTheDatabaseSettingsClosesTheSubPage) {
    TfrmSysmanger p;
    open(p);
    p.RzGroup2Click();
    QPointer<TfrmSetSQL1> page = p.setSqlPage();
    ASSERT_TRUE(page);
    page->Timer_ShowInitTimer();
    page->RzBitBtn5Click();
    // The sub-page goes away through the event loop, not inside its own click handler, so the test
    // has to run events until the guarded pointer is null.
    EXPECT_TRUE(waitFor([&] { return page.isNull(); }));
    EXPECT_EQ(p.currentSubPage(), nullptr);
    // Clicking the current entry normally keeps its sub-page, so closing must also forget which
    // entry was current; otherwise this click would open nothing.
    p.RzGroup2Click();  // the same entry opens it again
    EXPECT_TRUE(p.setSqlPage());
}

TEST_F(SysManager, SystemSettingsLoadCheckAndSave) {
    TfrmSystemSet1 s;
    s.FormShow();
    s.Timer_ShowInitTimer();
    EXPECT_EQ(s.RzEdit1->text(), "6");   // PicMonth missing
    EXPECT_EQ(s.RzEdit2->text(), "12");
    EXPECT_EQ(s.RzComboBox2->count(), 5);
    EXPECT_EQ(s.RzComboBox2->currentIndex(), 2);  // Scene missing

    struct Row {
        QLineEdit* edit;
        const char* typed;
        const char* after;
        const char* box;
    };
    // The rows build on each other. "0" is refused for RzEdit1 and its "6" comes back, then "3"
    // stays and is what the save below writes to PicMonth. Zero is refused for a number of months
    // but accepted as a time interval, so RzEdit3 goes from "-1", put back to 15, to a valid "0".
    const Row rows[] = {
        {s.RzEdit1, "0", "6", "该值必须为正整数。"},
        {s.RzEdit1, "3", "3", nullptr},
        {s.RzEdit2, "x", "12", "该值必须为正整数。"},
        {s.RzEdit3, "-1", "15", "时间间隔必须为大于或等于0的整数"},
        {s.RzEdit3, "0", "0", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        boxes.clear();
        // setText emits textChanged, so the check runs inside this call and a refused text has
        // already been put back when the next line reads it.
        r.edit->setText(r.typed);
        EXPECT_EQ(r.edit->text(), r.after);
        // Putting the old value back changes the text again, and that must not raise a second box.
        EXPECT_EQ(boxes, r.box ? QStringList{r.box} : QStringList{});
    }
    s.RzCheckBox3->setChecked(true);
    EXPECT_TRUE(s.RzPanelMonths->isHidden());
    s.RzCheckBox2->setChecked(true);
    s.RzComboBox2->setCurrentIndex(1);
    // Any key still missing after this refused save shows that the question comes before the first
    // write.
    answer = 2;
    s.RzBBtn_SetClick();
    EXPECT_EQ(key("Basic", "Save"), "<none>");
    answer = 1;
    s.RzBBtn_SetClick();
    EXPECT_EQ(key("Basic", "Save"), "1");
    EXPECT_EQ(key("Basic", "PicMonth"), "3");  // written though hidden
    EXPECT_EQ(key("Basic", "RecordMonth"), "12");
    EXPECT_EQ(key("Basic", "Scene"), "1");
    EXPECT_EQ(key("Basic", "Language"), "0");
    EXPECT_EQ(key("Person", "PerID"), "1");
    EXPECT_EQ(key("Person", "ICNum"), "0");
    EXPECT_EQ(key("Person", "TimeInterval"), "0");
    // The save also changes the scene of the running program, not just the settings file.
    EXPECT_EQ(texts::CurrentScene, 1);

    // A second page has only the settings file to load from, so its values prove what was stored.
    TfrmSystemSet1 again;
    again.Timer_ShowInitTimer();
    EXPECT_EQ(again.RzEdit1->text(), "3");
    EXPECT_TRUE(again.RzCheckBox3->isChecked());
    EXPECT_EQ(again.RzComboBox2->currentIndex(), 1);
}

// The board service runs in the construction-site scene only, and each save
// of the system settings stops and starts it.
TEST_F(SysManager, SettingsSavesRestartTheBoardServiceInTheSiteSceneOnly) {
    setKey("TvBoard", "UdpPort", QString::number(testkit::heldPort()));
    setKey("TvBoard", "TcpPort", QString::number(testkit::heldPort()));
    setKey("TvBoard", "LocalIp", "127.0.0.1");
    setKey("TvBoard", "BoardPort", QString::number(testkit::heldPort()));
    // The keys have to be read into the program before the service starts, since the start takes
    // its ports from the settings read.
    app::ReadBasicSettings();
    // The page below is given no reference to this object, yet its saves stop and start the
    // service here, so the object has to exist before the first save.
    app::ShellServices services;
    services.startBoardService();
    EXPECT_EQ(services.boardService, nullptr) << "scene 2";
    TfrmSystemSet1 s;
    s.Timer_ShowInitTimer();
    answer = 1;
    // Index 1 is the construction site; the list index and the stored scene number are the same.
    s.RzComboBox2->setCurrentIndex(1);
    s.RzBBtn_SetClick();
    ASSERT_NE(services.boardService, nullptr);
    EXPECT_TRUE(services.boardService->running());
    EXPECT_GT(services.boardService->tcpPort(), 0);
    // Kept as a number, because the next save replaces the service it was read from.
    const int firstPort = services.boardService->tcpPort();
    // The language save stops and starts it too, with the settings read again.
    setKey("TvBoard", "TcpPort", QString::number(testkit::heldPort()));
    s.RzBmpBtnSave3Click();
    ASSERT_NE(services.boardService, nullptr);
    EXPECT_TRUE(services.boardService->running());
    // The ports are compared and not the pointers, as a new object may be placed at the address of
    // the old one.
    EXPECT_NE(services.boardService->tcpPort(), firstPort);
    s.RzComboBox2->setCurrentIndex(2);
    s.RzBBtn_SetClick();
    EXPECT_EQ(services.boardService, nullptr);
}

TEST_F(SysManager, StartWithTheSystemWritesTheAutostartEntryAtTheClick) {
    const auto config = pf.path() / "xdg";
    // Sends the autostart entry into the test's folder, so the click leaves the real user's
    // autostart folder alone. It has to be set before the click.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    TfrmSystemSet1 s;
    s.RzRadioButton1->click();
    const auto entry = config / "autostart" / "Dravik.desktop";
    ASSERT_TRUE(std::filesystem::exists(entry));
    const std::string text = testkit::readFile(entry);
    // The path stands in double quotes, so that a folder name with spaces stays part of one
    // command.
    EXPECT_NE(text.find("Exec=\"" + pf.str() + "Vardeliq\""), std::string::npos) << text;
    EXPECT_EQ(key("Basic", "Run"), "<none>");  // the setting waits for the save
    s.RzRadioButton2->click();
    EXPECT_FALSE(std::filesystem::exists(entry));
    // The environment belongs to the whole process and would otherwise carry over to later tests.
    unsetenv("XDG_CONFIG_HOME");
}

// The scene and language panel stays in the shown language until the choice
// is saved: a choice by the keys changes no caption and moves no button.
TEST_F(SysManager, TheLanguagePanelKeepsItsLanguageAndItsButtonsUntilSaved) {
    // Starts with Qt's own words in Chinese. When "Cancel" comes back unchanged at the end, that
    // shows the save has replaced these translations too.
    ASSERT_TRUE(texts::installQtTranslations(0));
    TfrmSystemSet1 s;
    // A fixed size makes the button's place before and after the key press comparable.
    s.resize(900, 600);
    s.FormShow();
    s.Timer_ShowInitTimer();
    s.ShowRzGroup3();
    s.show();
    s.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    const QStringList shown = {s.Label1->text(), s.Label2->text(), s.RzLabel13->text(), s.RzLabel17->text(),
                               s.RzBmpBtnSave3->text(), s.RzComboBox2->currentText()};
    // Mapped to the page's coordinates, so the rectangle also reveals a move of the panel that
    // holds the button, and its centre can be used for childAt below.
    const QRect save = QRect(s.RzBmpBtnSave3->mapTo(&s, QPoint(0, 0)), s.RzBmpBtnSave3->size());
    const int scene = s.RzComboBox2->currentIndex();
    ASSERT_EQ(shown.at(4), "保存");
    s.RzComboBox1->setFocus();
    QTest::keyClick(s.RzComboBox1, Qt::Key_End);  // English, the last item
    QCoreApplication::processEvents();
    ASSERT_EQ(s.RzComboBox1->currentIndex(), 2);
    EXPECT_EQ((QStringList{s.Label1->text(), s.Label2->text(), s.RzLabel13->text(), s.RzLabel17->text(),
                           s.RzBmpBtnSave3->text(), s.RzComboBox2->currentText()}),
              shown);
    EXPECT_EQ(QRect(s.RzBmpBtnSave3->mapTo(&s, QPoint(0, 0)), s.RzBmpBtnSave3->size()), save);
    EXPECT_EQ(key("Basic", "Language"), "<none>");
    // A click where Save was shown saves; the panel then speaks English.
    boxes.clear();
    answer = 1;
    // childAt takes whatever widget lies at the remembered place, so a button that had moved away
    // would not receive the click.
    QTest::mouseClick(s.childAt(save.center()), Qt::LeftButton);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(key("Basic", "Language"), "2");
    // The one save writes scene and language together, so a scene nobody touched must be stored as
    // it was shown.
    EXPECT_EQ(key("Basic", "Scene"), QString::number(scene));
    EXPECT_EQ(s.RzBmpBtnSave3->text(), "Save");
    EXPECT_EQ(s.Label1->text(), "Scene：");
    // Translating the list refills its five entries, and the chosen index has to survive that.
    EXPECT_EQ(s.RzComboBox2->currentIndex(), scene);
    EXPECT_EQ(s.RzComboBox2->count(), 5);
    EXPECT_TRUE(QStringList({"Community", "Construction site", "Office building", "School", "Government agency"})
                    .contains(s.RzComboBox2->currentText()));
    // Qt's own dialogs follow at once.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    // The default locale is shared by the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::system());
}

// The panel's captions and its save question speak one language: the shown
// one until a save, then the saved one; a round trip back to Chinese gives
// the captions the page opened with.
TEST_F(SysManager, TheLanguagePanelAndItsQuestionSpeakOneLanguage) {
    TfrmSystemSet1 s;
    s.FormShow();
    s.Timer_ShowInitTimer();
    s.ShowRzGroup3();
    // Reads the labels anew at each call, so the same lambda gives the captions before and after a
    // save.
    auto captions = [&] { return QStringList{s.Label1->text(), s.Label2->text(), s.RzLabel13->text()}; };
    const QStringList opened = captions();
    EXPECT_EQ(opened, (QStringList{"场  景：", "语  言：", "场景语言"}));
    s.RzComboBox1->setCurrentIndex(2);
    boxes.clear();
    // Not confirmed: the question is recorded, but the language stays 0 although the list already
    // shows English.
    answer = 0;
    s.RzBmpBtnSave3Click();
    ASSERT_EQ(boxes.size(), 1);
    // Carriage returns are taken out, so the comparison depends on the words and not on line ends.
    EXPECT_EQ(QString(boxes.last()).remove(QChar(13)).toStdString(), "您确定要保存系统配置?") << "asked in the panel's language";
    EXPECT_EQ(captions(), opened);
    answer = 1;
    s.RzBmpBtnSave3Click();
    EXPECT_EQ(key("Basic", "Language"), "2");
    EXPECT_EQ(captions(), (QStringList{"Scene：", "Language：", "Scene and language"}));
    boxes.clear();
    s.RzComboBox1->setCurrentIndex(0);
    // The list already stands on Chinese, but the last saved language is English, so the question
    // has to come in English.
    s.RzBmpBtnSave3Click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(QString(boxes.last()).remove(QChar(13)).toStdString(), "Are you sure you want to save the system configuration?");
    EXPECT_EQ(key("Basic", "Language"), "0");
    EXPECT_EQ(captions(), opened);
    texts::installQtTranslations(0);
    QLocale::setDefault(QLocale::system());
}

}  // namespace
