// Window table loaders: each sets the arrays its window uses, writes the
// keys, then the texts of the current language. Arrays a window does not use
// keep their previous contents.
#include "foundation/texts/texts_internal.h"

namespace texts {
namespace {

using detail::pickWindow;
using detail::u8;

// The third member of TML_RzLabel stays empty here. LoadMainFormTexts fills it for its side
// labels, so it builds those entries itself instead of calling this.
std::vector<TML_RzLabel> labels(std::span<const detail::Row> rows) {
    std::vector<TML_RzLabel> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back({u8(r.key), pickWindow(r.zh, r.en), {}});
    return out;
}

std::vector<TML_RzBitBtn> buttons(std::span<const detail::Row> rows) {
    std::vector<TML_RzBitBtn> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back({u8(r.key), pickWindow(r.zh, r.en)});
    return out;
}

// An item's index in box.Items equals its row index in the table: texts are appended in table
// order and the item's own key is not read. Reordering rows therefore changes the index of a text.
// Two rows with the same box key give two boxes.
std::vector<TML_RzComboBox> combos(std::span<const detail::ComboRow> rows) {
    std::vector<TML_RzComboBox> out;
    for (const auto& r : rows) {
        TML_RzComboBox box{u8(r.key), {}};
        for (const auto& item : r.items) box.Items.push_back({pickWindow(item.zh, item.en)});
        out.push_back(std::move(box));
    }
    return out;
}

std::vector<TML_RzCheckTree> checkTree() {
    std::vector<TML_RzCheckTree> out;
    for (const auto& r : detail::kCheckTree) out.push_back({r.level, pickWindow(r.zh, r.en)});
    return out;
}

// An unknown language leaves the numbered texts as they were.
void windowTexts(std::span<const detail::NumberedRow> rows) {
    // ok starts false, so a slot changes only when pickWindow reports success and the number lies
    // inside WindowTexts. Negative or too large numbers are skipped, and slots without a row keep
    // the text an earlier loader put there.
    for (const auto& r : rows) {
        bool ok = false;
        QString t = pickWindow(r.zh, r.en, &ok);
        if (ok && r.n >= 0 && r.n < static_cast<int>(WindowTexts.size()))
            WindowTexts[static_cast<std::size_t>(r.n)] = std::move(t);
    }
}

// The scene's two organisation captions as a window table shows them.
QString sceneCaption(const QString& zhOrEn) {
    // Language 1 converts the caption to Traditional Chinese. The others pass it through
    // unchanged, so for English the English captions must already be in place.
    return CurrentLanguage == 1 ? ToTraditionalChinese(zhOrEn) : zhOrEn;
}
// Language 2 runs the English call after the Chinese one; swapped, the Chinese call would have the
// last word. Call this before reading GroupCaption or IdentityCaption.
void sceneCaptions(int scene) {
    GroupCaptionsZh(scene);
    if (CurrentLanguage == 2) GroupCaptionsEn(scene);
}
bool languageKnown() { return CurrentLanguage >= 0 && CurrentLanguage <= 2; }

// Grid titles; the two named fields take the scene's captions.
std::vector<TML_DBGridEh> grids(std::span<const detail::GridRow> rows, const char* groupField,
                                const char* identityField) {
    std::vector<TML_DBGridEh> out;
    for (const auto& g : rows) {
        TML_DBGridEh grid{u8(g.grid), {}};
        for (const auto& c : g.columns) {
            const QString field = u8(c.key);
            // The group field is tested before the identity field, and a null pointer switches its
            // test off, as LoadDevManageTexts does for both. In an unknown language the column is
            // still added with its field and an empty title, so the number of columns does not
            // depend on the language.
            QString title;
            if (!languageKnown()) title.clear();
            else if (groupField && field == groupField) title = sceneCaption(GroupCaption);
            else if (identityField && field == identityField) title = sceneCaption(IdentityCaption);
            else title = pickWindow(c.zh, c.en);
            grid.Columns.push_back({field, title});
        }
        out.push_back(std::move(grid));
    }
    return out;
}

}  // namespace

void LoadMainFormTexts(int scene) {
    WindowTable.Labels = labels(detail::kMainLabels);
    // Label24 takes its text from the scene, so this must follow the labels() call, which replaces
    // the whole array.
    for (TML_RzLabel& l : WindowTable.Labels)
        if (l.Name == "Label24" && languageKnown()) l.Caption = SceneName(scene);
    WindowTable.SideLabels.clear();
    for (const auto& r : detail::kMainSideLabels) {
        WindowTable.SideLabels.push_back(
            {u8(r.key), pickWindow(r.zh, r.en), CurrentLanguage == 2 ? u8(r.enHint) : QString()});
    }
    WindowTable.Buttons = buttons(detail::kMainButtons);
    windowTexts(detail::kMainTexts);
    HintTable.clear();
    for (const auto& r : detail::kMainHints) HintTable.push_back({r.tag, u8(r.name), pickWindow(r.zh, r.en)});
}

void LoadSysManagerTexts() {
    GroupTable.Groups.clear();
    for (const auto& r : detail::kSysManagerGroups) GroupTable.Groups.push_back({u8(r.key), pickWindow(r.zh, r.en)});
}

void LoadSystemSetTexts() {
    WindowTable.Labels = labels(detail::kSystemSetLabels);
    WindowTable.Buttons = buttons(detail::kSystemSetButtons);
    WindowTable.ComboBoxes = combos(detail::kSystemSetCombos);
}

void LoadSetSQLTexts() {
    WindowTable.Labels = labels(detail::kSetSqlLabels);
    WindowTable.Buttons = buttons(detail::kSetSqlButtons);
    WindowTable.ComboBoxes = combos(detail::kSetSqlCombos);
}

void LoadOperatorTexts() {
    WindowTable.Labels = labels(detail::kOperatorLabels);
    WindowTable.CheckTree = checkTree();
    windowTexts(detail::kOperatorTexts);
}

void LoadRoleTexts() {
    WindowTable.CheckTree = checkTree();
    windowTexts(detail::kRoleTexts);
}

void LoadVisitorSetTexts() { WindowTable.Labels = labels(detail::kVisitorSetLabels); }

void LoadStateTexts(int scene) {
    // grids() reads the two captions while it builds the titles, so they must be set for this
    // scene first.
    sceneCaptions(scene);
    WindowTable.Labels = labels(detail::kStateLabels);
    GridTable = grids(detail::kStateGrids, "IO_Address1", "IO_Address2");
}

void LoadRealTimeTexts(int scene) {
    static const char* const kChannelZh[] = {"通道一", "通道二", "通道三", "通道四"};
    sceneCaptions(scene);
    const QString colon = QString::fromUtf8("：");
    WindowTable.Labels.clear();
    for (int ch = 1; ch <= 4; ++ch) {
        for (const auto& r : detail::kRealTimeChannelRows) {
            QString key = u8(r.key);
            // Index 5 is the character right after "Label", so the table keys must begin with
            // "Label" and a single digit. One character is replaced, which would also limit the
            // channel number to 9.
            key[5] = QChar('0' + ch);  // "Label1_..." -> "LabelN_..."
            QString caption;
            // The size test separates the channel heading from longer keys: "Label3_1" has 8
            // characters and becomes "Channel 3" in English, while a key like "Label3_2_1" also
            // ends in "_1" but takes its row's text. The temporary UTF-8 buffer lives until the
            // end of the statement, so it outlasts the pickWindow call.
            if (!languageKnown()) caption.clear();
            else if (key.endsWith("_1") && key.size() == 8)
                caption = pickWindow(kChannelZh[ch - 1], QString("Channel %1").arg(ch).toUtf8().constData());
            else if (key.endsWith("_1_3")) caption = sceneCaption(GroupCaption) + colon;
            else if (key.endsWith("_2_3")) caption = sceneCaption(IdentityCaption) + colon;
            else caption = pickWindow(r.zh, r.en);
            WindowTable.Labels.push_back({key, caption, {}});
        }
    }
    windowTexts(detail::kRealTimeTexts);
}

void LoadPersonTexts(int scene) {
    // These are the steps of sceneCaptions with PersonTypeName between them, so that call runs
    // before the English captions are set.
    GroupCaptionsZh(scene);
    PersonTypeName(scene);
    if (CurrentLanguage == 2) GroupCaptionsEn(scene);
    WindowTable.Labels = labels(detail::kPersonLabels);
    WindowTable.Buttons = buttons(detail::kPersonButtons);
    WindowTable.ComboBoxes = combos(detail::kPersonCombos);
    GridTable = grids(detail::kPersonGrids, "Per_Address1", "Per_Address2");
    windowTexts(detail::kPersonPageTexts);
    // The slots below override what windowTexts has just written under the same numbers, so they
    // must come after it. Returning here leaves them alone in an unknown language, as windowTexts
    // does.
    if (!languageKnown()) return;
    // The scene's captions with the words around them; English puts a blank
    // after "New " and "ALL " but none after "All".
    const bool en = CurrentLanguage == 2;
    const QString group = sceneCaption(GroupCaption), identity = sceneCaption(IdentityCaption);
    // These writes have no range test, unlike those in windowTexts, so WindowTexts must hold at
    // least 15 entries.
    WindowTexts[0] = group;
    WindowTexts[1] = identity;
    WindowTexts[4] = (en ? QString("New ") : sceneCaption(QString::fromUtf8("新建"))) + identity;
    WindowTexts[5] = (en ? QString("ALL ") : sceneCaption(QString::fromUtf8("所有"))) + group;
    WindowTexts[13] = (en ? QString("All") : sceneCaption(QString::fromUtf8("所有"))) + identity;
    WindowTexts[14] = PersonTypeText;  // already in the current language
}

void LoadDevManageTexts() {
    // LoadSysManagerTexts fills the same GroupTable, so the old groups must go before these are
    // appended.
    GroupTable.Groups.clear();
    for (const auto& r : detail::kDevManageGroups) GroupTable.Groups.push_back({u8(r.key), pickWindow(r.zh, r.en)});
    WindowTable.Labels = labels(detail::kDevManageLabels);
    WindowTable.Buttons = buttons(detail::kDevManageButtons);
    WindowTable.ComboBoxes = combos(detail::kDevManageCombos);
    GridTable = grids(detail::kDevManageGrids, nullptr, nullptr);
    windowTexts(detail::kDevManageTexts);
}

}  // namespace texts
