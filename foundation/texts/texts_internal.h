// Row types of the text tables and the language pick shared by the loaders
// and the table files. Every table is data: a key (where the window matches
// by name) with its Simplified Chinese and English literal.
#pragma once

#include <QString>
#include <span>

#include "foundation/texts/texts.h"

namespace texts::detail {

struct Row {
    const char* key;
    const char* zh;
    const char* en;
};
struct HintedRow {
    const char* key;
    const char* zh;
    const char* en;
    const char* enHint;  // hint set in English only
};
struct TreeRow {
    int level;
    const char* zh;
    const char* en;
};
struct TagRow {
    int tag;
    const char* name;
    const char* zh;
    const char* en;
};
struct ComboRow {
    const char* key;
    std::span<const Row> items;  // key unused
};
struct GridRow {
    const char* grid;
    std::span<const Row> columns;  // key = field name
};
struct NumberedRow {
    int n;
    const char* zh;  // nullptr: the English literal stands for every language
    const char* en;
};
struct CaptionRow {
    const char* zh;
    const char* en;
};
struct MessageRow {
    int key;
    const char* zhTitle;
    const char* zhText;
    const char* enTitle;
    const char* enText;
};

// Window tables: language 0 the Chinese literal, 1 its conversion, 2 the
// English literal; *ok is false for any other language (text unwritten).
QString pickWindow(const char* zh, const char* en, bool* ok = nullptr);
// Text sets: the Chinese literal, replaced by the English one for 2 or the
// conversion for 1; any other language keeps the Chinese.
QString pickSet(const char* zh, const char* en);
// nullptr gives a null text (no text given), "" an empty but set one.
inline QString u8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Tables (tables_*.cpp).
extern const std::span<const Row> kPublicRows;             // key unused, index = number
extern const std::span<const NumberedRow> kDeviceRows;
extern const std::span<const NumberedRow> kPersonRows;
extern const std::span<const MessageRow> kMessageRows;
extern const std::span<const Row> kSceneRows;
extern const std::span<const Row> kPersonTypeRows;
extern const std::span<const Row> kGroupCaptionRows;       // zh / en per scene 0-6
extern const std::span<const Row> kIdentityCaptionRows;

extern const std::span<const CaptionRow> kPageCaptions;  // by Chinese text

extern const std::span<const Row> kMainLabels;
extern const std::span<const HintedRow> kMainSideLabels;
extern const std::span<const Row> kMainButtons;
extern const std::span<const TagRow> kMainHints;
extern const std::span<const NumberedRow> kMainTexts;
extern const std::span<const Row> kSysManagerGroups;

extern const std::span<const Row> kSystemSetLabels;
extern const std::span<const Row> kSystemSetButtons;
extern const std::span<const ComboRow> kSystemSetCombos;
extern const std::span<const Row> kSetSqlLabels;
extern const std::span<const Row> kSetSqlButtons;
extern const std::span<const ComboRow> kSetSqlCombos;
extern const std::span<const Row> kOperatorLabels;
extern const std::span<const NumberedRow> kOperatorTexts;
extern const std::span<const NumberedRow> kRoleTexts;
extern const std::span<const TreeRow> kCheckTree;
extern const std::span<const Row> kVisitorSetLabels;

extern const std::span<const Row> kStateLabels;
extern const std::span<const GridRow> kStateGrids;
extern const std::span<const Row> kRealTimeChannelRows;  // channel 1 keys and texts
extern const std::span<const NumberedRow> kRealTimeTexts;

extern const std::span<const Row> kPersonLabels;
extern const std::span<const Row> kPersonButtons;
extern const std::span<const ComboRow> kPersonCombos;
extern const std::span<const GridRow> kPersonGrids;
extern const std::span<const NumberedRow> kPersonPageTexts;

extern const std::span<const Row> kDevManageGroups;
extern const std::span<const Row> kDevManageLabels;
extern const std::span<const Row> kDevManageButtons;
extern const std::span<const ComboRow> kDevManageCombos;
extern const std::span<const GridRow> kDevManageGrids;
extern const std::span<const NumberedRow> kDevManageTexts;

}  // namespace texts::detail
