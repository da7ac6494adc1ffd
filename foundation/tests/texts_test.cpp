// Text tables in every language: keys, conversion, application to controls,
// the text sets and the scene lookups.
#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <set>

#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"

namespace {

// Runs the loaders of the main window, settings, role, state and real-time pages and of the shared
// texts, then compares what they wrote across languages. A loader fills global tables according to
// texts::CurrentLanguage, so a guard sets the language before each load. Further tests push the
// tables through the apply functions onto widgets, where a control is found by its exact object
// name and a grid column by its field name. The last two tests switch Qt's own translations and
// default locale, which are process-wide and not restored by the guard.
struct LanguageGuard {
    int saved = texts::CurrentLanguage;
    explicit LanguageGuard(int language) { texts::CurrentLanguage = language; }
    ~LanguageGuard() { texts::CurrentLanguage = saved; }
};

// Every caption of a window table flattened to (key, text) pairs, so one walk
// covers every loader.
using Flat = std::vector<std::pair<QString, QString>>;
// Gathers every table into one list in a fixed order. A prefix per table keeps equal names apart,
// and the two lists of another language can then be compared by index.
Flat flatten() {
    Flat out;
    const auto& t = texts::WindowTable;
    for (const auto& l : t.Labels) out.emplace_back("L:" + l.Name, l.Caption);
    for (const auto& l : t.SideLabels) out.emplace_back("S:" + l.Name, l.Caption);
    for (const auto& b : t.Buttons) out.emplace_back("B:" + b.Name, b.Caption);
    for (const auto& c : t.ComboBoxes)
        for (std::size_t i = 0; i < c.Items.size(); ++i) out.emplace_back("C:" + c.Name + QString::number(i), c.Items[i].Text);
    for (std::size_t i = 0; i < t.CheckTree.size(); ++i) out.emplace_back("T:" + QString::number(i), t.CheckTree[i].Caption);
    // Only filled slots are listed, each with its number. A slot filled in one language and empty
    // in another thus changes the list length, which the size check catches.
    for (std::size_t i = 0; i < texts::WindowTexts.size(); ++i)
        if (!texts::WindowTexts[i].isEmpty()) out.emplace_back("W:" + QString::number(i), texts::WindowTexts[i]);
    for (const auto& g : texts::GroupTable.Groups) out.emplace_back("G:" + g.Name, g.Caption);
    for (const auto& h : texts::HintTable) out.emplace_back("H:" + h.Name, h.Text);
    for (const auto& g : texts::GridTable)
        for (const auto& c : g.Columns) out.emplace_back("D:" + g.GridName + c.FieldName, c.Title);
    // Reads past the filled part on purpose: DeviceText ends at 76 and PersonText at 47, and later
    // indexes give an empty text. clearTables does not reset these sets.
    for (int i = 0; i < 16; ++i) out.emplace_back("P:" + QString::number(i), texts::PublicText(i));
    for (int i = 0; i < 80; ++i) out.emplace_back("V:" + QString::number(i), texts::DeviceText(i));
    for (int i = 0; i < 80; ++i) out.emplace_back("R:" + QString::number(i), texts::PersonText(i));
    // The title is part of the key, and it changes with the language, so message keys cannot be
    // compared between languages.
    for (const auto& m : *texts::MessageTable())
        out.emplace_back("M:" + QString::number(m.Key) + "|" + m.Title, m.Text);
    return out;
}

// Gives each load an empty start. Without it, rows of a table that the loader does not use would
// be counted as its own.
void clearTables() {
    texts::WindowTable = {};
    texts::WindowTexts = {};
    texts::GroupTable = {};
    texts::HintTable.clear();
    texts::GridTable.clear();
}

struct Loader {
    const char* name;
    std::function<void()> run;
};
// Loaders that take a scene are listed with one scene only; other scenes are covered by the exact
// texts below.
const Loader kLoaders[] = {
    {"Public", [] { texts::LoadPublicTexts(); }},
    {"MainForm", [] { texts::LoadMainFormTexts(2); }},
    {"SysManager", [] { texts::LoadSysManagerTexts(); }},
    {"SystemSet", [] { texts::LoadSystemSetTexts(); }},
    {"SetSQL", [] { texts::LoadSetSQLTexts(); }},
    {"Operator", [] { texts::LoadOperatorTexts(); }},
    {"Role", [] { texts::LoadRoleTexts(); }},
    {"VisitorSet", [] { texts::LoadVisitorSetTexts(); }},
    {"State", [] { texts::LoadStateTexts(1); }},
    {"RealTime", [] { texts::LoadRealTimeTexts(1); }},
};

// Returns a copy of the texts, so a later load can refill the tables without changing this result.
Flat load(const Loader& l, int language) {
    LanguageGuard g(language);
    clearTables();
    l.run();
    return flatten();
}

// For each loader, the Simplified Chinese load is the reference for keys, for which texts exist,
// and for the Traditional conversion.
TEST(TextTables, EveryLanguageHasEveryKeyAndTraditionalIsTheConversion) {
    for (const Loader& l : kLoaders) {
        SCOPED_TRACE(l.name);
        const Flat zh = load(l, 0), tw = load(l, 1), en = load(l, 2);
        ASSERT_EQ(zh.size(), tw.size());
        ASSERT_EQ(zh.size(), en.size());
        int differing = 0;
        for (std::size_t i = 0; i < zh.size(); ++i) {
            SCOPED_TRACE(zh[i].first.toStdString());
            const bool isMessage = zh[i].first.startsWith("M:");
            if (!isMessage) {
                ASSERT_EQ(zh[i].first, tw[i].first);
                ASSERT_EQ(zh[i].first, en[i].first);
            }
            // A Chinese text exists in all three languages or in none.
            EXPECT_EQ(zh[i].second.isEmpty(), en[i].second.isEmpty());
            // Messages skip the conversion check because keys 0 to 2 hold a fixed language: key 0
            // stays Simplified even while Traditional is current.
            if (isMessage) continue;
            EXPECT_EQ(tw[i].second, texts::ToTraditionalChinese(zh[i].second));
            EXPECT_EQ(tw[i].second.size(), zh[i].second.size());
            if (tw[i].second != zh[i].second) ++differing;
        }
        // At least one text must change, otherwise an idle conversion would pass the comparisons
        // above.
        EXPECT_GT(differing, 0) << "no text changed by the conversion";
    }
}

// The tables are cleared only once, so the counts also show that a loader replaces its rows
// instead of adding to them: labels go from 36 to 19, 17 and 6.
TEST(TextTables, TableSizesAsListed) {
    LanguageGuard g(0);
    clearTables();
    texts::LoadMainFormTexts(2);
    EXPECT_EQ(texts::WindowTable.Labels.size(), 36u);
    EXPECT_EQ(texts::WindowTable.SideLabels.size(), 19u);
    EXPECT_EQ(texts::WindowTable.Buttons.size(), 43u);
    EXPECT_EQ(texts::HintTable.size(), 17u);
    texts::LoadSysManagerTexts();
    EXPECT_EQ(texts::GroupTable.Groups.size(), 7u);
    texts::LoadSystemSetTexts();
    EXPECT_EQ(texts::WindowTable.Labels.size(), 19u);
    texts::LoadSetSQLTexts();
    EXPECT_EQ(texts::WindowTable.Labels.size(), 17u);
    EXPECT_EQ(texts::WindowTable.Buttons.size(), 13u);
    texts::LoadOperatorTexts();
    EXPECT_EQ(texts::WindowTable.Labels.size(), 6u);
    EXPECT_EQ(texts::WindowTable.CheckTree.size(), 25u);
    texts::LoadRealTimeTexts(0);
    EXPECT_EQ(texts::WindowTable.Labels.size(), 36u);
    texts::LoadPublicTexts();
    // The message table also has rows without text, so its size would not give the number of
    // messages in use.
    int used = 0;
    for (const auto& m : *texts::MessageTable())
        if (!m.Text.isEmpty()) ++used;
    EXPECT_EQ(used, 26);
    // 76 is the last filled index. The next one must give an empty text and not fail, as callers
    // may walk past the end.
    EXPECT_FALSE(texts::DeviceText(76).isEmpty());
    EXPECT_TRUE(texts::DeviceText(77).isEmpty());
    EXPECT_FALSE(texts::PersonText(47).isEmpty());
    EXPECT_TRUE(texts::PersonText(48).isEmpty());
}

TEST(TextTables, ExactTextsOfTheTables) {
    struct Row {
        const char* name;
        int language;
        // Each row does its own load, since some need a loader, some only a lookup, and some a
        // call that leaves its result in a global variable.
        std::function<QString()> get;
        const char* want;
    };
    // Builds a getter for one label. The key is captured by value, so the getter stays usable
    // after this call, and it reads the table only when it is called.
    auto label = [](const char* key) {
        return [key] {
            for (const auto& l : texts::WindowTable.Labels)
                if (l.Name == key) return l.Caption;
            // Wrapped in QString because both returns of the lambda must have the same type; a
            // bare literal would not compile next to l.Caption.
            return QString("<missing>");
        };
    };
    // PersonTypeName and GroupCaptionsEn are called for their effect: they write PersonTypeText
    // and GroupCaption, which the lambda then returns. Type 9 is outside the scenes and still
    // gives a word, whereas SceneName(5) gives an empty one.
    const Row rows[] = {
        {"operatorLoginAccountEn", 2, [&] { texts::LoadOperatorTexts(); return label("RzLabel1")(); }, "Login account："},
        {"mainScene", 0, [&] { texts::LoadMainFormTexts(3); return label("Label24")(); }, "学校"},
        {"mainSceneEn", 2, [&] { texts::LoadMainFormTexts(1); return label("Label24")(); }, "Construction site"},
        {"userTypeStaysChinese", 2, [&] { texts::LoadMainFormTexts(0); return label("Label_UserType2")(); }, "超级账户"},
        {"monitorCaptionEn", 2, [&] { texts::LoadRealTimeTexts(1); return label("Label3_1_3")(); }, "Site team："},
        {"monitorChannel", 0, [&] { texts::LoadRealTimeTexts(0); return label("Label4_1")(); }, "通道四"},
        {"monitorChannelEn", 2, [&] { texts::LoadRealTimeTexts(0); return label("Label2_1")(); }, "Channel 2"},
        {"publicNoneTw", 1, [] { texts::LoadPublicTexts(); return texts::PublicText(14); }, "無"},
        {"publicOnlineEn", 2, [] { texts::LoadPublicTexts(); return texts::PublicText(1); }, "Online"},
        {"deviceOnlyEnglishStaysInTw", 1, [] { texts::LoadPublicTexts(); return texts::DeviceText(1).left(3); }, "請先選"},
        {"sceneOutside", 0, [] { return texts::SceneName(5); }, ""},
        {"personType9", 0, [] { texts::PersonTypeName(9); return texts::PersonTypeText; }, "业主"},
        {"personType9En", 2, [] { texts::PersonTypeName(9); return texts::PersonTypeText; }, "Proprietor"},
        {"groupCaptionEn3", 2, [] { texts::GroupCaptionsEn(3); return texts::GroupCaption; }, "Class\\Departmen"},
        {"ethnicEn", 2, [] { return texts::PageCaption(QString::fromUtf8("民族：")); }, "Ethnic group："},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The language has to be set before get(), because the loading happens inside it.
        LanguageGuard g(r.language);
        EXPECT_EQ(r.get(), QString::fromUtf8(r.want));
    }
}

TEST(TextTables, StateGridUsesTheSceneCaptions) {
    {
        LanguageGuard g(2);
        texts::LoadStateTexts(1);
        ASSERT_EQ(texts::GridTable.size(), 2u);
        // A reference into the global table, valid only until the next load; the inner block keeps
        // it from being used after that.
        const auto& rec = texts::GridTable[1];
        EXPECT_EQ(rec.GridName, "DBGridEh1");
        // Columns 4 and 5 are titled by scene: in scene 1 the English titles are "Site team" and
        // "Job type".
        EXPECT_EQ(rec.Columns[4].Title, "Site team");
        EXPECT_EQ(rec.Columns[5].Title, "Job type");
    }
    {
        LanguageGuard g(1);
        texts::LoadStateTexts(2);
        // The title is converted as it is written into the grid, so the grid holds Traditional
        // text while GroupCaption does not.
        EXPECT_EQ(texts::GridTable[1].Columns[4].Title, texts::ToTraditionalChinese("企业"));
        EXPECT_EQ(texts::GroupCaption, "企业");  // the variable itself stays Simplified
    }
}

// Keys 0, 1 and 2 are one question in Simplified, Traditional and English, whatever language is
// set. From the higher keys, 23 is taken as an example that does follow the language.
TEST(TextTables, MessageKeysZeroToTwoIgnoreTheLanguage) {
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageGuard g(language);
        texts::LoadPublicTexts();
        texts::TML_Message m0, m1, m2, m23;
        ASSERT_TRUE(texts::findMessage(0, &m0));
        ASSERT_TRUE(texts::findMessage(1, &m1));
        ASSERT_TRUE(texts::findMessage(2, &m2));
        ASSERT_TRUE(texts::findMessage(23, &m23));
        EXPECT_EQ(m0.Text, "您确定要保存系统配置?");
        EXPECT_EQ(m1.Text, texts::ToTraditionalChinese("您确定要保存系统配置?"));
        // Makes sure the two Chinese versions really differ; the line above would also hold for a
        // conversion that changes nothing.
        EXPECT_NE(m1.Text, m0.Text);
        EXPECT_EQ(m2.Text, "Are you sure you want to save the system configuration?");
        // Under language 0 the title is the Traditional form although the text below it is
        // Simplified, so title and text need separate expectations.
        EXPECT_EQ(m23.Title, language == 2 ? QString("Prompt message") : texts::ToTraditionalChinese("提示信息"));
        EXPECT_EQ(m23.Text, language == 2 ? QString("Operation failed, please try again。")
                                          : language == 1 ? texts::ToTraditionalChinese("操作失败，请重新操作。")
                                                          : QString("操作失败，请重新操作。"));
    }
}

// The two kinds of table react differently to an unknown language: window rows keep their names
// with empty captions, while the public texts fall back to Chinese.
TEST(TextTables, UnknownLanguageLeavesWindowTextsUnwrittenAndSetsChinese) {
    LanguageGuard g(7);
    texts::LoadSystemSetTexts();
    ASSERT_FALSE(texts::WindowTable.Labels.empty());
    EXPECT_EQ(texts::WindowTable.Labels[0].Name, "Label1");
    EXPECT_TRUE(texts::WindowTable.Labels[0].Caption.isEmpty());
    texts::LoadPublicTexts();
    EXPECT_EQ(texts::PublicText(1), "在线");
}

TEST(TextTables, ConversionKeepsAsciiAndLength) {
    EXPECT_EQ(texts::ToTraditionalChinese("Scene: 12 ab"), "Scene: 12 ab");
    EXPECT_EQ(texts::ToTraditionalChinese("简体中文测试"), "簡體中文測試");
    const QString mixed = QString::fromUtf8("设备IP：192.168.1.1");
    // Latin letters, digits and the full-width colon pass through, so mixed text keeps its length
    // too.
    EXPECT_EQ(texts::ToTraditionalChinese(mixed).size(), mixed.size());
}

// Applying a table: exact-name match, first entry wins, others untouched.
TEST(ApplyTable, SetsEachNamedControlByExactName) {
    QWidget w;
    auto* label = new QLabel("design", &w);
    label->setObjectName("RzLabel1");
    auto* lower = new QLabel("design", &w);
    lower->setObjectName("rzlabel1");  // differs in case only: not matched
    auto* other = new QLabel("design", &w);
    other->setObjectName("NoEntry");
    auto* button = new QPushButton("design", &w);
    button->setObjectName("RzBmpBtn_Save1");
    // Covers a name listed twice, where the first row must win, and "Ghost", which has no control
    // on the page and must simply be passed over.
    std::vector<texts::TML_RzLabel> table = {
        {"RzLabel1", "first", {}}, {"RzLabel1", "second", {}}, {"RzBmpBtn_Save1", "Save", {}}, {"Ghost", "x", {}}};
    // The predicate decides which controls may receive a text. Accepting labels and buttons
    // together lets one table serve both.
    texts::applyLabels(&w, table, [](QObject* o) { return texts::isLabel(o) || texts::isButton(o); });
    EXPECT_EQ(label->text(), "first");
    EXPECT_EQ(lower->text(), "design");
    EXPECT_EQ(other->text(), "design");
    EXPECT_EQ(button->text(), "Save");

    // A CR inside a text is a line break of the caption.
    texts::applyLabels(&w, {{"RzLabel1", "a\rb", {}}}, texts::isLabel);
    EXPECT_EQ(label->text(), "a\nb");
}

// Builds one label for each name in the loader's table, applies the table and compares every label
// with the first row of its name.
TEST(ApplyTable, EveryLoaderSetsItsControls) {
    for (const Loader& l : kLoaders) {
        // Public fills text sets read by number or message key, which have no control name to
        // match. The string_view makes this a comparison of characters, not of pointers.
        if (std::string_view(l.name) == "Public") continue;
        for (int language : {0, 1, 2}) {
            SCOPED_TRACE(std::string(l.name) + " " + std::to_string(language));
            LanguageGuard g(language);
            clearTables();
            l.run();
            QWidget w;
            std::vector<QLabel*> made;
            std::set<QString> seen;
            for (const auto& e : texts::WindowTable.Labels) {
                // A repeated name gets one control only, since the rows after the first are never
                // shown.
                if (!seen.insert(e.Name).second) continue;
                auto* c = new QLabel("design", &w);
                c->setObjectName(e.Name);
                made.push_back(c);
            }
            texts::applyLabels(&w, texts::WindowTable.Labels, texts::isLabel);
            for (QLabel* c : made) {
                QString want;
                for (const auto& e : texts::WindowTable.Labels)
                    if (e.Name == c->objectName()) {
                        // The expected caption goes through displayText as well, because applying
                        // turns a CR into a line break.
                        want = texts::displayText(e.Caption);
                        break;
                    }
                EXPECT_EQ(c->text(), want) << c->objectName().toStdString();
            }
        }
    }
}

TEST(ApplyTable, ComboBoxHoldsExactlyTheItemsWithTheFirstSelected) {
    LanguageGuard g(2);
    texts::LoadSystemSetTexts();
    QWidget w;
    auto* box = new QComboBox(&w);
    box->setObjectName("RzComboBox2");
    // Six old entries with the fourth selected, against five in the table, so neither a leftover
    // entry nor a kept selection can go unnoticed.
    box->addItems({"old", "older", "oldest", "a", "b", "c"});
    box->setCurrentIndex(3);
    texts::applyComboBoxes(&w, texts::WindowTable.ComboBoxes);
    ASSERT_EQ(box->count(), 5);
    EXPECT_EQ(box->itemText(0), "Community");
    EXPECT_EQ(box->itemText(4), "Government agency");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_FALSE(box->isEditable());
}

TEST(ApplyTable, GridColumnsTitledByFieldName) {
    LanguageGuard g(0);
    texts::LoadStateTexts(0);
    QWidget w;
    auto* grid = new QTableView(&w);
    grid->setObjectName("DBGridEh1");
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"IO_Name", "Other", "IO_Address1"});
    grid->setModel(&model);
    texts::applyGrids(&w, texts::GridTable);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "人员姓名");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Other");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "楼栋单元");
    // Applying again (another language) still finds the columns by field.
    LanguageGuard g2(2);
    texts::LoadStateTexts(0);
    // By now the headers show Chinese titles instead of field names, so this works only because
    // the first pass kept each column's field name apart from its title.
    texts::applyGrids(&w, texts::GridTable);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Personnel name");
}

// The tree is built from a flat list of rows. Its shape must not depend on the language, only the
// captions may.
TEST(ApplyTable, PermissionTreeHasTheSameShapeInEveryLanguage) {
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageGuard g(language);
        texts::LoadRoleTexts();
        QTreeWidget tree;
        texts::buildCheckTree(&tree, texts::WindowTable.CheckTree);
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        ASSERT_EQ(root->childCount(), 8);             // 实时记录 .. 系统维护
        EXPECT_EQ(root->child(2)->childCount(), 7);  // 门禁管理
        EXPECT_EQ(root->child(5)->childCount(), 2);  // 考勤管理
        EXPECT_EQ(root->child(7)->childCount(), 7);  // 系统维护
        // Rows are in depth-first order: root 0, the first three branches 1 to 3, the seven
        // children of the third 4 to 10, so the fourth branch is row 11.
        EXPECT_EQ(root->child(3)->text(0), texts::WindowTable.CheckTree[11].Caption);
    }
}

}  // namespace

// Qt's own texts (standard dialogs, edit menus) follow the language too.
TEST(QtTranslations, FollowTheLanguage) {
    struct Row {
        int language;
        const char* cancel;
    };
    // Returns to Chinese at the end to show that a new language replaces the one before, in either
    // direction. The "Save As" check after the loop relies on Chinese being the last one
    // installed.
    for (const Row& r : {Row{0, "取消"}, Row{1, "取消"}, Row{2, "Cancel"}, Row{0, "取消"}}) {
        SCOPED_TRACE(r.language);
        ASSERT_TRUE(texts::installQtTranslations(r.language));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(r.cancel));
    }
    // translate() hands back the source text when no translation is found, so a different result
    // proves that one is installed.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), "Save As");
    ASSERT_TRUE(texts::installQtTranslations(2));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Save As");
}

// Qt's file dialogs: a folder's type and the column titles in the language,
// the locale (file types, calendars) the language's.
TEST(QtTranslations, FileDialogsFollowTheLanguage) {
    struct Row {
        int language;
        const char* folder;
        const char* modified;
        QLocale::Language locale;
    };
    // Any existing folder will do, since only its type name is read.
    const QFileInfo dir(QDir::tempPath());
    for (const Row& r : {Row{0, "文件夹", "修改日期", QLocale::Chinese}, Row{1, "資料夾", "修改日期", QLocale::Chinese},
                         Row{2, "Folder", "Date Modified", QLocale::English}}) {
        SCOPED_TRACE(r.language);
        ASSERT_TRUE(texts::installQtTranslations(r.language));
        EXPECT_EQ(QAbstractFileIconProvider().type(dir), QString::fromUtf8(r.folder));
        QFileSystemModel files;
        // Section 3 of the file model is the modification date.
        EXPECT_EQ(files.headerData(3, Qt::Horizontal).toString(), QString::fromUtf8(r.modified));
        EXPECT_EQ(QLocale().language(), r.locale);
    }
    // Holds for English, the last row of the loop.
    EXPECT_EQ(QLocale().territory(), QLocale::UnitedStates);
    // The default locale is process-wide, so it is set back here for the tests that follow.
    QLocale::setDefault(QLocale::system());
}
