// Person page and device management page texts: keys in every language, the
// Traditional conversion, the scene captions, and applying the tables.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <set>

#include "foundation/ui/apply.h"
#include "foundation/ui/modulepage.h"
#include "foundation/texts/texts.h"
#include "foundation/texts/texts_internal.h"

namespace {

// Loads the person page and device page texts in each language and checks them twice: as rows in
// the global tables, and as captions on small Qt widgets after the apply functions have run. A
// loader reads texts::CurrentLanguage while it runs, so a guard sets the language first and the
// tables are read or applied afterwards. The tables are shared by the whole process, so a test
// either clears them or relies on a loader replacing its own rows. The later tests cover captions
// looked up by their Chinese text instead of by control name, and the note shown on a page that is
// not available.
struct LanguageGuard {
    // Initialised before the constructor body runs, so it holds the language from before the
    // switch. Nested guards therefore unwind in reverse order to the right value.
    int saved = texts::CurrentLanguage;
    explicit LanguageGuard(int language) { texts::CurrentLanguage = language; }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so one
    // failing test does not leave its language to the next.
    ~LanguageGuard() { texts::CurrentLanguage = saved; }
};

// Empties the global tables so that rows of an earlier loader cannot be counted as the next one's.
// CurrentLanguage is not touched, and neither are the public, device, person and message texts.
void clearTables() {
    texts::WindowTable = {};
    texts::WindowTexts = {};
    texts::GroupTable = {};
    texts::HintTable.clear();
    texts::GridTable.clear();
}

// Every text the page loaders write, as (key, text); null texts stay null.
using Flat = std::vector<std::pair<QString, QString>>;
// Copies the tables into one list in a fixed order, so two languages can be compared index by
// index. The letter prefix keeps equal names of different tables apart: item 6 of Edit_SelectPass
// becomes "C:Edit_SelectPass/6". A name listed twice in one table gives equal keys, which is
// harmless because rows are matched by position.
Flat flatten(int windowTextCount) {
    Flat out;
    const auto& t = texts::WindowTable;
    for (const auto& l : t.Labels) out.emplace_back("L:" + l.Name, l.Caption);
    for (const auto& b : t.Buttons) out.emplace_back("B:" + b.Name, b.Caption);
    for (const auto& c : t.ComboBoxes)
        for (std::size_t i = 0; i < c.Items.size(); ++i)
            out.emplace_back("C:" + c.Name + "/" + QString::number(i), c.Items[i].Text);
    for (const auto& g : texts::GroupTable.Groups) out.emplace_back("G:" + g.Name, g.Caption);
    for (const auto& g : texts::GridTable)
        for (const auto& c : g.Columns) out.emplace_back("D:" + g.GridName + "/" + c.FieldName, c.Title);
    // Slots from windowTextCount upward are left out, because this loader does not write them and
    // their content says nothing about it.
    for (int i = 0; i < windowTextCount; ++i)
        out.emplace_back("W:" + QString::number(i), texts::WindowTexts[static_cast<std::size_t>(i)]);
    return out;
}

// Ties a loader to the number of WindowTexts slots it owns. A loader that starts to fill more
// slots needs a larger count here, or the new slots go unchecked.
struct PageLoader {
    const char* name;
    std::function<void()> run;
    int windowTexts;  // WindowTexts 0..n-1 are the loader's
};
// The person page is listed once per scene, 0 to 4, because its texts depend on the scene; the
// device page takes no scene.
const PageLoader kPageLoaders[] = {
    {"Person0", [] { texts::LoadPersonTexts(0); }, 16}, {"Person1", [] { texts::LoadPersonTexts(1); }, 16},
    {"Person2", [] { texts::LoadPersonTexts(2); }, 16}, {"Person3", [] { texts::LoadPersonTexts(3); }, 16},
    {"Person4", [] { texts::LoadPersonTexts(4); }, 16}, {"DevManage", [] { texts::LoadDevManageTexts(); }, 9},
};

// The guard must stand before run(), which picks texts by the current language. The result is a
// copy, so the next load may overwrite the tables without changing it.
Flat load(const PageLoader& l, int language) {
    LanguageGuard g(language);
    clearTables();
    l.run();
    return flatten(l.windowTexts);
}

// Compares three loads of the same page row by row. Simplified Chinese is the reference: its keys
// must match in both other languages, and the Traditional text must equal its conversion.
TEST(PageTexts, EveryKeyInEveryLanguageAndTraditionalIsTheConversion) {
    for (const PageLoader& l : kPageLoaders) {
        SCOPED_TRACE(l.name);
        // The three loads run from left to right, and each is flattened before the next one clears
        // the tables.
        const Flat zh = load(l, 0), tw = load(l, 1), en = load(l, 2);
        // Equal sizes are asserted first because the loop uses one index for all three lists.
        ASSERT_EQ(zh.size(), tw.size());
        ASSERT_EQ(zh.size(), en.size());
        int differing = 0;
        for (std::size_t i = 0; i < zh.size(); ++i) {
            SCOPED_TRACE(zh[i].first.toStdString());
            // Stops at the first key that differs; from there on the texts would belong to
            // different rows.
            ASSERT_EQ(zh[i].first, tw[i].first);
            ASSERT_EQ(zh[i].first, en[i].first);
            // A text is given in all three languages or in none.
            EXPECT_EQ(zh[i].second.isNull(), en[i].second.isNull());
            // Null means that no text was given, while an empty text counts as given.
            // WindowTexts[6] in scene 2 shows why isEmpty would be wrong here: Chinese has a word
            // there and English has "".
            EXPECT_EQ(zh[i].second.isNull(), tw[i].second.isNull());
            EXPECT_EQ(tw[i].second, texts::ToTraditionalChinese(zh[i].second));
            // The conversion swaps characters one for one, so the length in UTF-16 units must not
            // change.
            EXPECT_EQ(tw[i].second.size(), zh[i].second.size());
            if (tw[i].second != zh[i].second) ++differing;
        }
        // Without this count, a conversion that returns its input would pass every comparison
        // above, provided the tables held Simplified text for Traditional too.
        EXPECT_GT(differing, 20) << "the conversion changed almost nothing";
    }
}

// Pins row counts and a few positions, so a dropped, added or moved row shows up even when it is
// consistent in all languages.
TEST(PageTexts, TableSizesAndKeyOrder) {
    LanguageGuard g(0);
    clearTables();
    texts::LoadPersonTexts(2);
    // A reference to the global table, not a copy: after the second load below, the same t shows
    // the device page's rows.
    const auto& t = texts::WindowTable;
    // Asserted rather than expected, since front() and back() on an empty table are undefined.
    ASSERT_EQ(t.Labels.size(), 86u);
    EXPECT_EQ(t.Labels.front().Name, "Label_PageTNum");
    // Rows follow the table's own order, not the number in the name: Label83 exists as well but
    // stands before this last row.
    EXPECT_EQ(t.Labels.back().Name, "Label82");
    ASSERT_EQ(t.Buttons.size(), 56u);
    EXPECT_EQ(t.Buttons[54].Name, "RzBitBtn10");
    // The last button row has neither name nor caption. Applying the table must not let it match
    // controls that have no object name.
    EXPECT_TRUE(t.Buttons[55].Name.isEmpty());
    EXPECT_TRUE(t.Buttons[55].Caption.isNull());
    ASSERT_EQ(t.ComboBoxes.size(), 3u);
    EXPECT_EQ(t.ComboBoxes[0].Name, "Edit_SelectPass");
    EXPECT_EQ(t.ComboBoxes[0].Items.size(), 7u);
    EXPECT_EQ(t.ComboBoxes[1].Items.size(), 3u);
    EXPECT_EQ(t.ComboBoxes[2].Items.size(), 4u);
    ASSERT_EQ(texts::GridTable.size(), 1u);
    EXPECT_EQ(texts::GridTable[0].GridName, "DBGridEh1");
    EXPECT_EQ(texts::GridTable[0].Columns.size(), 9u);
    // All 16 slots are filled in Simplified Chinese. The same check in English would fail at slot
    // 6, which is empty there.
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(texts::WindowTexts[static_cast<std::size_t>(i)].isEmpty()) << i;

    clearTables();
    texts::LoadDevManageTexts();
    EXPECT_EQ(texts::GroupTable.Groups.size(), 10u);
    ASSERT_EQ(t.Labels.size(), 117u);
    EXPECT_EQ(t.Labels.front().Name, "Label5");
    EXPECT_EQ(t.Labels.back().Name, "Label124");
    ASSERT_EQ(t.Buttons.size(), 44u);
    EXPECT_EQ(t.Buttons.back().Name, "Panel1");
    ASSERT_EQ(t.ComboBoxes.size(), 32u);
    // 32 combo box rows but 31 names: RzBox_isDHCPMod is listed twice, at 15 and 16. Lookups and
    // applying use the first of the two.
    std::set<QString> distinct;
    for (const auto& c : t.ComboBoxes) distinct.insert(c.Name);
    EXPECT_EQ(distinct.size(), 31u);
    EXPECT_EQ(t.ComboBoxes[15].Name, "RzBox_isDHCPMod");
    EXPECT_EQ(t.ComboBoxes[16].Name, "RzBox_isDHCPMod");
    ASSERT_EQ(texts::GridTable.size(), 1u);
    EXPECT_EQ(texts::GridTable[0].GridName, "DBGridEh2");
    EXPECT_EQ(texts::GridTable[0].Columns.size(), 7u);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(texts::WindowTexts[static_cast<std::size_t>(i)].isEmpty()) << i;
}

// Gives the caption of the first row with this name. A row without text gives a null string, so
// "<missing>" tells an absent row from a row that has no text.
QString labelOf(const char* key) {
    for (const auto& l : texts::WindowTable.Labels)
        if (l.Name == key) return l.Caption;
    return "<missing>";
}
// Also serves check boxes, group boxes and panels, because the page loaders keep their captions in
// the button table.
QString buttonOf(const char* key) {
    for (const auto& b : texts::WindowTable.Buttons)
        if (b.Name == key) return b.Caption;
    return "<missing>";
}
// Tells two failures apart: "<missing>" when no box has the name, "<no item>" when the box has too
// few entries. Only the first box of that name is looked at.
QString itemOf(const char* box, std::size_t i) {
    for (const auto& c : texts::WindowTable.ComboBoxes)
        if (c.Name == box) return i < c.Items.size() ? c.Items[i].Text : QString("<no item>");
    return "<missing>";
}
// Searches the first grid only, which is enough because either page loads exactly one. With no
// grid loaded, at(0) throws and the test fails instead of reading past the end.
QString columnOf(const char* field) {
    for (const auto& c : texts::GridTable.at(0).Columns)
        if (c.FieldName == field) return c.Title;
    return "<missing>";
}
QString groupOf(const char* key) {
    for (const auto& g : texts::GroupTable.Groups)
        if (g.Name == key) return g.Caption;
    return "<missing>";
}
QString text(int n) { return texts::WindowTexts[static_cast<std::size_t>(n)]; }

// Pins single texts character by character, mostly those a reader might be tempted to tidy:
// trailing blanks, full-width colons, Chinese text in the English set, or a wording that differs
// between two similar rows.
TEST(PageTexts, ExactTexts) {
    struct Case {
        const char* name;
        int language;
        int scene;  // -1: the device page
        // Called only after the page is loaded, so the lambdas capture nothing and read the global
        // tables at that moment.
        std::function<QString()> get;
        const char* want;
    };
    // Near twins are deliberate: Label57 ends in a blank and Label79 does not, though both read
    // "No len reflection". Scene 9 lies outside 0 to 4 and still gives a person word, "Proprietor"
    // in English.
    const Case cases[] = {
        {"recordCountEnTrailingBlank", 2, 2, [] { return labelOf("Label_RecordT"); }, "0 pieces "},
        {"importHintEn", 2, 2, [] { return labelOf("Label83"); },
         "Keep the face image folder to be imported and the personnel information files to be\rimported in the same "
         "directory;"},
        {"photoRules", 0, 2, [] { return labelOf("Label75"); },
         "照片要求：\r大小不大于4M;\r照片像素不低于100;\r人脸大小占整张图片1/3以上;"},
        {"defectFirstPanel", 2, 2, [] { return labelOf("Label39"); }, "Blurry"},
        {"defectSecondPanel", 2, 2, [] { return labelOf("Label73"); }, "Resolution\rtoo low"},
        {"goodFirstPanelBlank", 2, 2, [] { return labelOf("Label57"); }, "No len reflection "},
        {"goodSecondPanelNoBlank", 2, 2, [] { return labelOf("Label79"); }, "No len reflection"},
        {"goodFirstPanelShadeon", 2, 2, [] { return labelOf("Label59"); }, "Uniform light and\rshadeon on face"},
        {"goodSecondPanel", 2, 2, [] { return labelOf("Label81"); }, "Uniform light and\rshade on face"},
        {"goodTw", 1, 2, [] { return labelOf("Label58"); }, "面部光源強度適中"},
        {"companyLabelEnRepeatsChinese", 2, 2, [] { return labelOf("Label19"); }, "企业："},
        {"newTypeGroupEn", 2, 2, [] { return buttonOf("GroupBox17"); }, "新建类型"},
        {"queryButton", 0, 2, [] { return buttonOf("RzBitBtn2"); }, "查 询"},
        {"templateTwoEnglishTexts", 2, 2, [] { return buttonOf("RzBmpButton27"); }, "Download import template"},
        {"campusEn", 2, 2, [] { return buttonOf("CheckBox_School"); }, "is Live on campus?"},
        {"passModeEn", 2, 2, [] { return itemOf("Edit_SelectPass", 6); }, "Face and ID card whitelist"},
        {"pageNumTw", 1, 2, [] { return itemOf("RzCBox_PageNum", 3); }, "50條/頁"},
        {"schoolGroupColumn", 0, 3, [] { return columnOf("Per_Address1"); }, "班级\\部门"},
        {"schoolAllGroups", 0, 3, [] { return text(5); }, "所有班级\\部门"},
        {"schoolAllGroupsTw", 1, 3, [] { return text(5); }, "所有班級\\部門"},
        {"siteIdentityColumnEn", 2, 1, [] { return columnOf("Per_Address2"); }, "Job type"},
        {"personIdColumnEn", 2, 1, [] { return columnOf("Per_PersonCode"); }, "PersonnelID"},
        {"allIdentityEnNoBlank", 2, 0, [] { return text(13); }, "AllIdentity"},
        {"newIdentityEn", 2, 0, [] { return text(4); }, "New Identity"},
        {"allGroupEn", 2, 0, [] { return text(5); }, "ALL Building unit"},
        {"newIdentity", 0, 4, [] { return text(4); }, "新建岗位"},
        {"totalWordEnEmpty", 2, 2, [] { return text(6); }, ""},
        {"personWordSite", 0, 1, [] { return text(14); }, "工人"},
        {"personWordSiteEn", 2, 1, [] { return text(14); }, "Worker"},
        {"personWordTw", 1, 3, [] { return text(14); }, "學生"},
        {"personWordOutsideScene", 2, 9, [] { return text(14); }, "Proprietor"},
        {"readingEn", 2, 2, [] { return text(12); }, "Reading"},
        {"groupSixBlanks", 0, -1, [] { return groupOf("RzGroup1"); }, "      外设参数"},
        {"groupEnNoBlanks", 2, -1, [] { return groupOf("RzGroup10"); }, "Serial port parameters"},
        {"groupTw", 1, -1, [] { return groupOf("RzGroup9"); }, "      配置維護"},
        {"searchingEn", 2, -1, [] { return labelOf("Label5"); }, "Searching for devices, please wait...."},
        {"pictureRulesEn", 2, -1, [] { return labelOf("Label133"); },
         "Picture requirements: \r1,Format: PNG\r2,Resolution：800*200"},
        {"serialOutputEn", 2, -1, [] { return labelOf("Label87"); }, "Serial port output："},
        {"userOutputEn", 2, -1, [] { return labelOf("Label86"); }, "User-defined output："},
        {"syncPcTime", 0, -1, [] { return buttonOf("CheckBox16"); }, "是否同步PC时间"},
        {"restartEn", 2, -1, [] { return buttonOf("RzBitBtn22"); }, "Restarted"},
        {"zoneBeijing", 0, -1, [] { return itemOf("RzCBox_TimeZone", 20); },
         "（东八区）北京，重庆，广州，上海，香港，乌鲁木齐，台北，新加坡，佩思"},
        {"zoneColomboBlanks", 2, -1, [] { return itemOf("RzCBox_TimeZone", 18); },
         "(East Zone 6) Almaty, Dhaka, Colombo  "},
        {"distanceEnFirst", 2, -1, [] { return itemOf("RzComboBox4", 0); }, "Unlimited"},
        {"distanceEn", 2, -1, [] { return itemOf("RzComboBox4", 1); }, "0.5 Within meters"},
        {"distanceEnLast", 2, -1, [] { return itemOf("RzComboBox4", 6); }, "4 Within meters"},
        {"parityEnBlank", 2, -1, [] { return itemOf("RzComboBox25", 1); }, "Odd parity "},
        {"weekdayTw", 1, -1, [] { return itemOf("RzComboBox18", 0); }, "每天"},
        {"deviceSnColumn", 2, -1, [] { return columnOf("Dev_SN"); }, "Device SN"},
        {"editTitleEn", 2, -1, [] { return text(4); }, "Device Edit："},
        {"areaRootEn", 2, -1, [] { return text(6); }, "Device area"},
        {"areaRootTw", 1, -1, [] { return text(6); }, "設備區域"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageGuard g(c.language);
        clearTables();
        // Loading happens inside the guard and after clearing, so a row missing from this page
        // cannot be answered by the page of the previous case.
        if (c.scene < 0) texts::LoadDevManageTexts();
        else texts::LoadPersonTexts(c.scene);
        // QString compares null and empty as equal, so a case wanting "" cannot tell them apart;
        // the null checks of the other tests do that.
        EXPECT_EQ(c.get(), QString::fromUtf8(c.want));
    }
}

// The difference matters when a table is applied: a null caption leaves the control's design text
// alone, while an empty one clears it.
TEST(PageTexts, UntoldRowsHaveNoTextAndTheEmptyPanelHasAnEmptyOne) {
    LanguageGuard g(2);
    texts::LoadPersonTexts(2);
    EXPECT_TRUE(labelOf("Label_GD1").isNull());
    const QString panel = buttonOf("RzPanel1");
    EXPECT_TRUE(panel.isEmpty());
    EXPECT_FALSE(panel.isNull());
    texts::LoadDevManageTexts();
    // RzBitBtn19 has a row in the label table and in the button table, both without text. A
    // missing row would give "<missing>", which is not null.
    EXPECT_TRUE(labelOf("RzBitBtn19").isNull());
    EXPECT_TRUE(buttonOf("RzBitBtn19").isNull());
}

// Arrays a window does not use keep what the last loader put there.
TEST(PageTexts, LoadersLeaveOtherTablesAlone) {
    LanguageGuard g(0);
    clearTables();
    // Slot 40 lies beyond the 16 slots of the person page and the 9 of the device page, so a
    // loader that reset the whole array would be caught.
    texts::WindowTexts[40] = "kept";
    texts::LoadMainFormTexts(2);
    // Each size is taken right after the loader that fills that table, hints by the main form and
    // the tree by the roles, and is compared once the two page loaders have run.
    const std::size_t hints = texts::HintTable.size();
    texts::LoadRoleTexts();
    const std::size_t tree = texts::WindowTable.CheckTree.size();
    texts::LoadDevManageTexts();
    texts::LoadPersonTexts(0);
    EXPECT_EQ(texts::GroupTable.Groups.size(), 10u);  // the person page has no group bar
    EXPECT_EQ(texts::HintTable.size(), hints);
    EXPECT_EQ(texts::WindowTable.CheckTree.size(), tree);
    EXPECT_EQ(texts::WindowTexts[40], "kept");
    ASSERT_EQ(texts::GridTable.size(), 1u);  // the device grid gave way to the person grid
    EXPECT_EQ(texts::GridTable[0].GridName, "DBGridEh1");
}

// Keys do not depend on the language, so the rows still appear with their names, but none of the
// texts is chosen.
TEST(PageTexts, UnknownLanguageWritesKeysButNoTexts) {
    LanguageGuard g(5);
    clearTables();
    // Slots 2 and 4 are ones the loader fills in a known language. The marker shows that with
    // language 5 they are left unwritten, not blanked.
    texts::WindowTexts[2] = "before";
    texts::WindowTexts[4] = "before";
    texts::LoadPersonTexts(0);
    ASSERT_EQ(texts::WindowTable.Labels.size(), 86u);
    for (const auto& l : texts::WindowTable.Labels) EXPECT_TRUE(l.Caption.isEmpty()) << l.Name.toStdString();
    EXPECT_EQ(texts::GridTable.at(0).Columns.at(6).FieldName, "Per_Address1");
    EXPECT_TRUE(texts::GridTable[0].Columns[6].Title.isEmpty());
    EXPECT_EQ(texts::WindowTexts[2], "before");
    EXPECT_EQ(texts::WindowTexts[4], "before");
}

// Creates a named child control. The parent owns it and deletes it, so callers keep only a plain
// pointer; the object name is what the apply functions match against the tables.
template <typename T>
T* add(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// Applies the scene 3 tables in Traditional Chinese to a page holding one control of each kind,
// with design texts that show whether a control was reached.
TEST(PageTexts, ApplyingThePersonTablesSetsNamedControls) {
    LanguageGuard g(1);
    texts::LoadPersonTexts(3);
    QWidget page;
    auto* pages = add<QLabel>(&page, "Label_PageTNum");
    auto* rules = add<QLabel>(&page, "Label53");
    auto* untold = add<QLabel>(&page, "Label_GD1");
    untold->setText("design");
    auto* unnamed = new QLabel("design", &page);  // the keyless row must not reach it
    auto* query = add<QPushButton>(&page, "RzBitBtn2");
    auto* school = add<QCheckBox>(&page, "CheckBox_School");
    auto* newType = add<QGroupBox>(&page, "GroupBox17");
    auto* photoPanel = add<QFrame>(&page, "RzPanel1");
    // QFrame has no caption of its own, so the text of a panel travels in a dynamic property. The
    // row for RzPanel1 is empty but not null, so "design" must be cleared.
    photoPanel->setProperty("caption", "design");
    auto* perPage = add<QComboBox>(&page, "RzCBox_PageNum");
    // Five entries with the last one selected, against four in the table: the count and the index
    // checked below come out right only if the list is replaced and the selection reset.
    perPage->addItems({"a", "b", "c", "d", "e"});
    perPage->setCurrentIndex(4);
    auto* grid = add<QTableView>(&page, "DBGridEh1");
    QStandardItemModel model(0, 2);
    // The headers start as field names, since that is how a grid table finds its columns. The
    // order differs from the table, where Per_Address1 is column 6, so matching by position would
    // fail.
    model.setHorizontalHeaderLabels({"Per_Address1", "Per_Name"});
    grid->setModel(&model);

    const auto& t = texts::WindowTable;
    texts::applyLabels(&page, t.Labels, texts::isLabel);
    // isCaptioned is needed here because this table also names a check box, a group box and a
    // frame.
    texts::applyButtons(&page, t.Buttons, texts::isCaptioned);
    texts::applyComboBoxes(&page, t.ComboBoxes);
    texts::applyGrids(&page, texts::GridTable);

    EXPECT_EQ(pages->text(), "共0頁");
    EXPECT_EQ(rules->text(), texts::displayText(texts::ToTraditionalChinese(
                                 "照片要求：\r大小不大于4M;\r照片像素不低于100;\r人脸大小占整张图片1/3以上;")));
    // The table separates lines with CR while the label needs LF; this makes sure displayText
    // really changed them, as the comparison above uses it on both sides.
    EXPECT_TRUE(rules->text().contains('\n'));
    EXPECT_EQ(untold->text(), "design");
    EXPECT_EQ(unnamed->text(), "design");
    EXPECT_EQ(query->text(), "查 詢");
    EXPECT_EQ(school->text(), "是否住校");
    EXPECT_EQ(newType->title(), "新建類型");
    EXPECT_EQ(photoPanel->property("caption").toString(), "");
    ASSERT_EQ(perPage->count(), 4);
    EXPECT_EQ(perPage->itemText(0), "10條/頁");
    EXPECT_EQ(perPage->currentIndex(), 0);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "班級\\部門");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "人員姓名");
}

// Does the same for the device page in English, adding group boxes, a name listed twice and a name
// that differs only in case.
TEST(PageTexts, ApplyingTheDeviceTablesSetsNamedControls) {
    LanguageGuard g(2);
    texts::LoadDevManageTexts();
    QWidget page;
    auto* group = add<QGroupBox>(&page, "RzGroup4");
    auto* output = add<QLabel>(&page, "Label88");
    auto* save = add<QPushButton>(&page, "RzBmpButton4");
    auto* zone = add<QComboBox>(&page, "RzCBox_TimeZone");
    zone->addItem("design");
    auto* dhcp = add<QComboBox>(&page, "RzBox_isDHCPMod");
    // Object names are matched with case, so this box must keep its single entry although
    // RzCBox_TimeZone is in the table.
    auto* lowerCase = add<QComboBox>(&page, "rzcbox_timezone");
    lowerCase->addItem("design");
    auto* grid = add<QTableView>(&page, "DBGridEh2");
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Dev_Version", "Dev_State"});
    grid->setModel(&model);

    texts::applyGroups(&page, texts::GroupTable.Groups, texts::isCaptioned);
    texts::applyLabels(&page, texts::WindowTable.Labels, texts::isLabel);
    texts::applyButtons(&page, texts::WindowTable.Buttons, texts::isButton);
    texts::applyComboBoxes(&page, texts::WindowTable.ComboBoxes);
    texts::applyGrids(&page, texts::GridTable);

    EXPECT_EQ(group->title(), "Identification parameters");
    EXPECT_EQ(output->text(), "User-defined output：");
    EXPECT_EQ(save->text(), "Save");
    // The 25 entries run from west 12 to east 12, so the index is the offset plus 12: east 6 is
    // entry 18 and east 8 is entry 20.
    ASSERT_EQ(zone->count(), 25);
    EXPECT_EQ(zone->currentIndex(), 0);
    EXPECT_EQ(zone->itemText(0), "(West Zone 12) Eniwetok Island, Kwajalein Island");
    EXPECT_EQ(zone->itemText(24), "(East Zone 12) Auckland, Wellington, Fiji, Kamchatka, Marshall Islands");
    ASSERT_EQ(dhcp->count(), 2);  // the first of the two entries
    EXPECT_EQ(dhcp->itemText(1), "Manual configuration mode");
    EXPECT_EQ(lowerCase->count(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Device version");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Dev_State");  // not a column of this page
}

// ---- captions of the pages without a table keyed by control name ----------

bool hasHan(const QString& s) {
    // Tests the basic block of Chinese characters only. Full-width punctuation lies outside it, so
    // "Record type：" counts as free of Chinese although its colon is full-width.
    for (QChar c : s)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

// Checks the caption table itself, then the lookup of every row in the three languages. The
// Chinese text is the key, so it must be unique and carry no outer blanks.
TEST(PageCaptions, EveryRowInEveryLanguageOnceAndEnglishWithoutChinese) {
    std::set<QString> seen;
    for (const auto& r : texts::detail::kPageCaptions) {
        const QString zh = QString::fromUtf8(r.zh);
        SCOPED_TRACE(zh.toStdString());
        EXPECT_TRUE(seen.insert(zh).second) << "a second row with this text is never used";
        EXPECT_EQ(zh, zh.trimmed()) << "blanks around a caption are the page's, not the table's";
        ASSERT_NE(r.en, nullptr);
        const QString en = QString::fromUtf8(r.en);
        EXPECT_FALSE(en.trimmed().isEmpty());
        EXPECT_FALSE(hasHan(en));
        // Callers fill the number in with arg(), so a translation must keep the marker: "共%1页" and
        // "%1 pages" both hold one.
        EXPECT_EQ(zh.count("%1"), en.count("%1"));
        {
            LanguageGuard g(0);
            EXPECT_EQ(texts::PageCaption(zh), zh);
        }
        {
            LanguageGuard g(1);
            EXPECT_EQ(texts::PageCaption(zh), texts::ToTraditionalChinese(zh));
        }
        {
            LanguageGuard g(2);
            EXPECT_EQ(texts::PageCaption(zh), en);
        }
    }
}

// Blanks around a caption are set aside for the lookup and put back: "   总数:%1" finds the row
// without blanks and returns "   Total: %1". Text with no row comes back unchanged, in Traditional
// Chinese too, so names are not converted.
TEST(PageCaptions, BlanksNumbersAndUnknownTexts) {
    const struct {
        int language;
        const char* in;
        QString out;
    } rows[] = {
        {2, "   总数:%1", "   Total: %1"},
        {2, " 查询 ", " Query "},
        {2, "共%1页", "%1 pages"},
        {1, "共%1页", QString::fromUtf8("共%1頁")},
        {2, "张三", QString::fromUtf8("张三")},  // not a caption: a name stays as it is
        {1, "张三", QString::fromUtf8("张三")},
        {2, "", ""},
        {3, "查询", QString::fromUtf8("查询")},  // an unknown language keeps the Chinese
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.in) + " in " + std::to_string(r.language));
        LanguageGuard g(r.language);
        EXPECT_EQ(texts::PageCaption(QString::fromUtf8(r.in)), r.out);
    }
    LanguageGuard g(2);
    // The number goes in after the lookup, because the table's key contains the marker and not a
    // number.
    EXPECT_EQ(texts::PageCaption("共%1条").arg(23), "23 records");
    EXPECT_TRUE(texts::hasPageCaption(" 查询"));
    EXPECT_FALSE(texts::hasPageCaption("张三"));
}

// Runs applyPageCaptions over one control of each kind. Captions with a row in the table change,
// while a person's name and the entries of a list do not.
TEST(PageCaptions, ApplyRelabelsCaptionsAndLeavesDataAndListChoices) {
    // The order of members matters: w comes first because the controls take it as parent while
    // they are constructed. The model comes last and is destroyed first; the view does not own it.
    struct Page {
        QWidget w;
        QLabel* caption = new QLabel(QString::fromUtf8("记录类型："), &w);
        QLabel* data = new QLabel(QString::fromUtf8("张三"), &w);
        QPushButton* button = new QPushButton(QString::fromUtf8("查询"), &w);
        QCheckBox* check = new QCheckBox(QString::fromUtf8("启用"), &w);
        QGroupBox* group = new QGroupBox(QString::fromUtf8("添加人员"), &w);
        QLineEdit* edit = new QLineEdit(&w);
        QComboBox* box = new QComboBox(&w);
        QTabWidget* tabs = new QTabWidget(&w);
        QTableView* grid = new QTableView(&w);
        QStandardItemModel model{0, 2};
        Page() {
            edit->setPlaceholderText(QString::fromUtf8("搜索姓名/编号"));
            // "查询" has a row in the caption table, so finding it unchanged afterwards shows that
            // lists are skipped, not merely that the text was unknown.
            box->addItems({QString::fromUtf8("入口"), QString::fromUtf8("查询")});
            tabs->addTab(new QWidget, QString::fromUtf8("查询"));
            model.setHeaderData(0, Qt::Horizontal, QString::fromUtf8("人员编号"));
            model.setHeaderData(1, Qt::Horizontal, QString::fromUtf8("进出时间"));
            // Only column 1 gets a field key. Column 0 has none, so its original Chinese title
            // must be stored as the key when the title is replaced.
            model.setHeaderData(1, Qt::Horizontal, "IO_snaptime", Qt::UserRole);
            grid->setModel(&model);
            // Too narrow for any of the titles on purpose, so that widening can be seen.
            grid->setColumnWidth(0, 40);
        }
    };
    const struct {
        int language;
        const char *caption, *button, *check, *group, *placeholder, *tab, *column0, *column1;
    } rows[] = {
        {0, "记录类型：", "查询", "启用", "添加人员", "搜索姓名/编号", "查询", "人员编号", "进出时间"},
        {1, "記錄類型：", "查詢", "啓用", "添加人員", "搜索姓名/編號", "查詢", "人員編號", "進出時間"},
        {2, "Record type：", "Query", "Enabled", "Add people", "Search name / ID", "Query", "Personnel ID", "I/O time"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.language);
        LanguageGuard g(r.language);
        // A new page for each language, because applying overwrites the Chinese texts that serve
        // as lookup keys.
        Page p;
        texts::applyPageCaptions(&p.w);
        EXPECT_EQ(p.caption->text(), QString::fromUtf8(r.caption));
        EXPECT_EQ(p.data->text(), QString::fromUtf8("张三"));
        EXPECT_EQ(p.button->text(), QString::fromUtf8(r.button));
        EXPECT_EQ(p.check->text(), QString::fromUtf8(r.check));
        EXPECT_EQ(p.group->title(), QString::fromUtf8(r.group));
        EXPECT_EQ(p.edit->placeholderText(), QString::fromUtf8(r.placeholder));
        EXPECT_EQ(p.tabs->tabText(0), QString::fromUtf8(r.tab));
        EXPECT_EQ(p.model.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8(r.column0));
        EXPECT_EQ(p.model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8(r.column1));
        // List entries may be stored words: they are the page's to translate.
        EXPECT_EQ(p.box->itemText(0), QString::fromUtf8("入口"));
        EXPECT_EQ(p.box->itemText(1), QString::fromUtf8("查询"));
        // The design width stands in Chinese; a longer title widens its column.
        if (r.language == 0) {
            EXPECT_EQ(p.grid->columnWidth(0), 40);
            // Skips the width and key checks below, which apply only when the titles were
            // replaced.
            continue;
        }
        EXPECT_GE(p.grid->columnWidth(0), p.grid->horizontalHeader()->sectionSizeHint(0));
        EXPECT_GT(p.grid->columnWidth(0), 40);
        // A column keeps its field key, so a grid table still finds it.
        EXPECT_EQ(p.model.headerData(0, Qt::Horizontal, Qt::UserRole).toString(), QString::fromUtf8("人员编号"));
        EXPECT_EQ(p.model.headerData(1, Qt::Horizontal, Qt::UserRole).toString(), "IO_snaptime");
    }
}

}  // namespace

// A page this version does not provide says so, in the current language.
TEST(NotAvailablePage, SaysSoInEveryLanguage) {
    // The note must follow the language that is current when showNotAvailable() runs, so the guard
    // is set before the page is built.
    const struct { int language; const char* text; } cases[] = {
        {0, "本版本尚未提供此页面"},
        {1, "本版本尚未提供此頁面"},
        {2, "This page is not available in this version"},
    };
    for (const auto& c : cases) {
        LanguageGuard language(c.language);
        app::ModulePage page("TfrmSample1", "示例", nullptr);
        page.showNotAvailable();
        const auto* note = page.findChild<QLabel*>("lblNotAvailable");
        // Asserted because the next line dereferences the label; the streamed language number
        // names the failing case.
        ASSERT_NE(note, nullptr) << c.language;
        EXPECT_EQ(note->text(), QString::fromUtf8(c.text)) << c.language;
    }
}
