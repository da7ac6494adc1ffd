// Texts in three languages: the language setting, the Simplified-to-
// Traditional conversion, the caption tables of the windows, the numbered
// text sets, the message table and the scene lookups.
//
// Threads: the window tables (WindowTable, WindowTexts, GroupTable,
// HintTable, GridTable) and the loaders belong to the UI thread. The text
// sets (public, device, person texts) and the message table are replaced as
// whole immutable objects under a lock, so any thread may read them.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "base/helpers.h"

namespace texts {

// 0 Simplified Chinese (default), 1 Traditional Chinese, 2 English.
extern int CurrentLanguage;
// 0 community, 1 construction site, 2 office building, 3 school,
// 4 government agency.
extern int CurrentScene;

// Basic/Language of the settings file: missing, empty or not a number -> 0.
int readLanguageSetting();
// Reads the language into CurrentLanguage and returns it.
int loadCurrentLanguage();
// Qt's own texts (standard dialogs, edit menus) in the language: its
// Simplified or Traditional Chinese translations, none for English, with
// the few words of Qt's file dialogs those lack, and the language's locale
// as the default (file types, calendars). False when they cannot be loaded
// (Qt's texts stay English).
bool installQtTranslations(int language);

// Traditional Chinese of a Simplified Chinese text; ASCII passes unchanged.
// Keeps the input when the conversion fails.
QString ToTraditionalChinese(const QString& text);
// A page's own text in `language` (-1: the current one): the Chinese
// literal, its Traditional conversion for 1, the English literal for 2.
QString InLanguage(const char* zh, const char* en, int language = -1);
// The paging bar's counts: "共3页" / "3 pages" / "1 page", "共3条" / "3 rows"
// / "1 row".
QString PagesText(int pages, int language = -1);
QString RowsText(int rows, int language = -1);
// A stored word of `words` in `language` (its Traditional conversion or its
// English name); a text the table does not hold comes back as it stands.
QString StoredWordInLanguage(std::span<const app::StoredWord> words, const QString& stored, int language = -1);

// Captions of the pages that have no table keyed by control name, looked up
// by their Simplified Chinese design text (blanks around it are kept): the
// text in the current language; a text the caption table does not hold
// comes back unchanged. "%1" in a caption stands for a number.
QString PageCaption(const QString& zh);
bool hasPageCaption(const QString& zh);

// ---- record types -------------------------------------------------------

struct TML_RzLabel {
    QString Name;
    QString Caption;
    QString Hint;
};
struct TML_RzBitBtn {
    QString Name;
    QString Caption;
};
struct TML_RzGroup {
    QString Name;
    QString Caption;
};
struct TML_RzComboBox_Item {
    QString Text;
};
struct TML_RzComboBox {
    QString Name;
    std::vector<TML_RzComboBox_Item> Items;
};
struct TML_RzRadioButton {
    QString Name;
    QString Caption;
};
struct TML_RzCheckTree {
    int Level = 0;  // 1 root, 2 first level, 3 second level
    QString Caption;
};
struct TML_Hint {
    int Tag = -1;  // page number of a main-window tab, -1 for a button hint
    QString Name;  // component name or page class name
    QString Text;
};
struct TDBGridEhValue {
    QString FieldName;
    QString Title;
};
struct TML_DBGridEh {
    QString GridName;
    std::vector<TDBGridEhValue> Columns;
};
struct TML_Sysmanager {
    std::vector<TML_RzGroup> Groups;
};
struct TML_SystemSet {
    std::vector<TML_RzLabel> Labels;
    std::vector<TML_RzLabel> SideLabels;
    std::vector<TML_RzBitBtn> Buttons;
    std::vector<TML_RzComboBox> ComboBoxes;
    std::vector<TML_RzRadioButton> RadioButtons;
    std::vector<TML_RzCheckTree> CheckTree;
};
using TML_SysConst = std::array<QString, 80>;
using TML_Public_const = std::array<QString, 16>;
struct TML_Message {
    int Key = 0;
    QString Title;
    QString Text;
};
using TML_MessageTable = std::array<TML_Message, 40>;

// ---- process-wide instances (UI thread) ---------------------------------

extern TML_SystemSet WindowTable;      // caption table of the window that loaded last
extern TML_SysConst WindowTexts;       // extra texts of the window that loaded last
extern TML_Sysmanager GroupTable;      // group-bar captions
extern std::vector<TML_Hint> HintTable;      // main window hints and tab captions
extern std::vector<TML_DBGridEh> GridTable;  // grid column titles
extern QString GroupCaption, IdentityCaption, PersonTypeText;

// ---- text sets (any thread) ---------------------------------------------

std::shared_ptr<const TML_Public_const> PublicTexts();
std::shared_ptr<const TML_SysConst> DeviceTexts();
std::shared_ptr<const TML_SysConst> PersonTexts();
std::shared_ptr<const TML_MessageTable> MessageTable();
QString PublicText(int n);  // empty outside 0-15
QString DeviceText(int n);  // empty outside 0-79
QString PersonText(int n);  // empty outside 0-79
// First row of the message table with this key; false when none has it.
bool findMessage(int key, TML_Message* out);

// ---- loaders (UI thread) ------------------------------------------------

void LoadPublicTexts();  // also runs LoadDeviceTexts, then LoadPersonImportTexts
void LoadDeviceTexts();
void LoadPersonImportTexts();
void LoadMainFormTexts(int scene);
void LoadSysManagerTexts();
void LoadSystemSetTexts();
void LoadSetSQLTexts();
void LoadOperatorTexts();
void LoadRoleTexts();
void LoadVisitorSetTexts();
void LoadStateTexts(int scene);
void LoadRealTimeTexts(int scene);
void LoadPersonTexts(int scene);
void LoadDevManageTexts();

// ---- lookups in the current language --------------------------------------

QString SceneName(int scene);       // empty outside 0-4
void PersonTypeName(int scene);     // sets PersonTypeText; other numbers -> row 0
void GroupCaptionsZh(int scene);    // sets GroupCaption, IdentityCaption (0-6)
void GroupCaptionsEn(int scene);

}  // namespace texts
