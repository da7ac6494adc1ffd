// Page "项目参建单位".
#include "site/TFrmCreateUnitManage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "base/helpers.h"
#include "base/paths.h"
#include "foundation/texts/texts.h"
#include "site/area_codes.h"
#include "site/region_lists.h"

using namespace site;

namespace {
// Participation types: stored in Chinese, shown in the language.
const grid::Text kTypes[] = {{"专业分包", "Specialist subcontract"}, {"设备分包", "Equipment subcontract"},
                             {"材料分包", "Material subcontract"},  {"后勤服务", "Logistics"},
                             {"特殊设备", "Special equipment"},      {"劳务分包", "Labour subcontract"},
                             {"监理", "Supervision"},                {"建设单位", "Client"},
                             {"总承包单位", "General contractor"},   {"勘察", "Survey"},
                             {"设计单位", "Design"}};
// Kept apart from kTypes so that the filter list, which is built from kTypes alone, does not offer
// it. The editor adds it by hand as its last entry.
const grid::Text kNoType = {"无", "None"};

// Maps the stored Chinese type to the display language by exact match, so stored "监理" shows as
// "Supervision" in English. Text that matches neither kTypes nor kNoType is returned unchanged,
// which keeps unexpected database values readable in the grid instead of blank.
QString shownType(const QString& stored) {
    for (const grid::Text& t : kTypes)
        if (stored == QString::fromUtf8(t.zh)) return grid::inLanguage(t);
    return stored == QString::fromUtf8(kNoType.zh) ? grid::inLanguage(kNoType) : stored;
}

// The positions matter as well as the names: the shownText hook set in the constructor translates
// column 4 (participation type) and column 5 (region) by number. Inserting or moving a column here
// means changing those numbers too. The first two columns have no database field.
std::vector<grid::Column> unitColumns() {
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"PU_Name", {"单位名称", "Unit name"}, 180},
            {"PU_CreditCode", {"社会信用代码", "Credit code"}, 120},
            {"PU_ParticipationType", {"参建类型", "Participation"}, 120},
            {"PU_Regio", {"注册地区", "Region"}, 160},
            {"PU_InDate", {"进场日期", "Entry date"}, 120},
            {"PU_OutDate", {"退场日期", "Exit date"}, 120},
            {"PU_PerName", {"项目经理", "Manager"}, 100},
            {"PU_PerPhone", {"联系方式", "Contact"}, 120}};
}

ListWords unitWords() {
    ListWords w;
    w.caption = {"项目参建单位", "Participating units"};
    w.addTitle = {"添加参建单位", "Add a unit"};
    w.editTitle = {"编辑参建单位", "Edit a unit"};
    w.exportTitle = {"导出参建单位信息", "Export units"};
    w.exportDone = {"数据导出成功！", "Data exported!"};
    w.editNone = {"请先选择需要编辑的参建单位信息！", "Please select the units to edit first!"};
    w.editMore = {"您本次选择了多个参建单位，是否需要继续编辑下一个参建单位",
                  "You selected several units. Edit the next unit?"};
    w.editDone = {"编辑的参建单位信息完成！", "The units are edited!"};
    w.deleteNone = {"请先选择需要删除的参建单位信息！", "Please select the units to delete first!"};
    w.deleteAsk = {"您确定要删除所有选择的参建单位信息吗？", "Delete all selected units?"};
    w.deleteFailed = {"删除参建单位信息操作失败：", "Deleting units failed: "};
    return w;
}

QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }

// Year first, with month and day padded to two digits, so that comparing two such texts as strings
// gives the same result as comparing the dates. editorUnit relies on this.
QString dateText(const QDate& d) { return d.toString("yyyy-MM-dd"); }
// A QDateEdit has no empty state, so an empty or unreadable stored date becomes today. Loading
// such a unit and saving it again therefore writes today's date unless the user picks another one.
QDate storedDate(const QString& text) {
    if (text.isEmpty()) return QDate::currentDate();
    const auto dt = app::StrToDateTimeEx(text);
    return dt && dt->isValid() ? dt->date() : QDate::currentDate();
}
}  // namespace

// The base class gets the table description, columns and texts. This constructor then puts the
// page's own filter fields around the base's buttons, adds the editor rows and fills the region
// lists. The base part has to exist first, because filterBar, editorForm, grid_ and the buttons
// used below belong to it.
TFrmCreateUnitManage::TFrmCreateUnitManage(db::Connection& c, QWidget* parent)
    : ListPage(c, unitsMember(), unitColumns(), unitWords(), {{180, 120, 120, 160, 120, 120, 100}, 1150, 7}, parent) {
    setObjectName("TFrmCreateUnitManage");
    edtVQryName = new QLineEdit;
    edtVQryName->setPlaceholderText(tr2("单位名称", "Unit name"));
    edtVQryName->setMaxLength(200);
    edtQryCode = new QLineEdit;
    edtQryCode->setPlaceholderText(tr2("社会信用代码", "Credit code"));
    edtQryCode->setMaxLength(100);
    cbbType = new QComboBox;
    // This first entry is the hint and carries no data. filter() treats index 0 as "no type
    // chosen".
    cbbType->addItem(tr2("参建类型", "Participation"));
    // The entry shows the translated name but carries the stored Chinese one as its data, so the
    // query and the saved value stay the same whichever language is on screen.
    for (const grid::Text& t : kTypes) cbbType->addItem(grid::inLanguage(t), QString::fromUtf8(t.zh));
    for (QWidget* w : std::initializer_list<QWidget*>{edtVQryName, edtQryCode, cbbType, btnQuery, btnReset}) filterBar->addWidget(w);
    filterBar->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton1, btnEdit, RzBmpButton2}) filterBar->addWidget(w);

    edtName = new QLineEdit;
    edtName->setMaxLength(200);
    edtCreditCode = new QLineEdit;
    edtCreditCode->setMaxLength(100);
    cbbParticipationType = new QComboBox;
    cbbParticipationType->addItem(tr2("请选择参建类型", "Choose the participation"));
    for (const grid::Text& t : kTypes) cbbParticipationType->addItem(grid::inLanguage(t), QString::fromUtf8(t.zh));
    // An explicit "none" besides the hint at index 0. editorUnit stores the same "无" for both, but
    // LoadMarkedIntoEditor needs this entry to find a unit already stored that way.
    cbbParticipationType->addItem(grid::inLanguage(kNoType), QString::fromUtf8(kNoType.zh));
    cbbArea = new QComboBox;
    cbbArea2 = new QComboBox;
    auto* region = new QHBoxLayout;
    region->addWidget(cbbArea);
    region->addWidget(cbbArea2);
    DtInDate = new QDateEdit;
    DtOutDate = new QDateEdit;
    for (QDateEdit* d : {DtInDate, DtOutDate}) {
        d->setDisplayFormat("yyyy-MM-dd");
        d->setCalendarPopup(true);
    }
    edtPerName = new QLineEdit;
    edtPerName->setMaxLength(50);
    edtPerPhone = new QLineEdit;
    edtPerPhone->setMaxLength(50);
    editorForm->addRow(tr2("单位名称：", "Unit name:") + "*", edtName);
    editorForm->addRow(tr2("社会信用代码：", "Credit code:"), edtCreditCode);
    editorForm->addRow(tr2("参建类型：", "Participation:"), cbbParticipationType);
    editorForm->addRow(tr2("注册地区：", "Region:"), region);
    editorForm->addRow(tr2("进场日期：", "Entry date:"), DtInDate);
    editorForm->addRow(tr2("退场日期：", "Exit date:"), DtOutDate);
    editorForm->addRow(tr2("项目经理：", "Manager:"), edtPerName);
    editorForm->addRow(tr2("联系方式：", "Contact:"), edtPerPhone);
    // Enter moves on through the fields.
    connect(edtName, &QLineEdit::returnPressed, edtCreditCode, [this] { edtCreditCode->setFocus(); });
    connect(edtCreditCode, &QLineEdit::returnPressed, this, [this] { cbbParticipationType->setFocus(); });
    connect(edtPerName, &QLineEdit::returnPressed, this, [this] { edtPerPhone->setFocus(); });
    // activated fires when the user picks an entry, not when code changes the index. The region
    // helpers can therefore set both lists without this handler refilling the cities in between.
    connect(cbbArea, &QComboBox::activated, this, &TFrmCreateUnitManage::cbbAreaChange);

    // Translation happens at display time. The model hands over the stored text with its column
    // number, and all columns except 4 and 5 pass through untouched.
    grid_->model().shownText = [](int column, const QString& stored) {
        return column == 5 ? shownRegion(stored) : column == 4 ? shownType(stored) : stored;
    };
    // This must come before the province list is filled, since the list is read from the same
    // program folder.
    ensureAreaCodeFile(app::ProgramFolder());
    FillProvinceCombo(cbbArea, cbbArea2, app::ProgramFolder());
}

// The cities are looked up by the data string behind the chosen province, not by its visible name.
void TFrmCreateUnitManage::cbbAreaChange() {
    FillCityCombo(cbbArea2, app::ProgramFolder(), cbbArea->currentData().toString());
}

void TFrmCreateUnitManage::ApplyEditorPlaceholders(const QString& mode) {
    if (mode != "Edit") return;
    for (QLineEdit* e : {edtName, edtPerPhone, edtPerName, edtCreditCode})
        e->setPlaceholderText(tr2("请输入", "Please enter"));
}

grid::Where TFrmCreateUnitManage::filter() const {
    // An index of 0 or below is passed on as an empty type, so the hint text never reaches the
    // query as if it were a type.
    return unitWhere(edtVQryName->text(), edtQryCode->text(),
                     cbbType->currentIndex() > 0 ? cbbType->currentData().toString() : QString());
}

// Sets the filter fields back and nothing more. No query is started from here.
void TFrmCreateUnitManage::btnResetClick() {
    edtVQryName->clear();
    edtQryCode->clear();
    cbbType->setCurrentIndex(0);
}

// Prepares the editor for a new unit. Texts, dates and region start afresh, while the chosen
// participation type stays, so several units of one type can be entered in a row. resetEditorList
// is the separate step that sets the type back to the hint.
void TFrmCreateUnitManage::ClearEditor() {
    editorScroll->ensureVisible(0, 0);
    for (QLineEdit* e : {edtName, edtCreditCode, edtPerName, edtPerPhone}) e->clear();
    DtInDate->setDate(QDate::currentDate());
    DtOutDate->setDate(QDate::currentDate());
    FillProvinceCombo(cbbArea, cbbArea2, app::ProgramFolder());
    // The index is -1 after LoadMarkedIntoEditor met a stored type that is not in the list.
    // Without this line the box would stay blank for the next unit.
    if (cbbParticipationType->currentIndex() < 0) cbbParticipationType->setCurrentIndex(0);
    ApplyEditorPlaceholders("Edit");
}

void TFrmCreateUnitManage::resetEditorList() { cbbParticipationType->setCurrentIndex(0); }

int TFrmCreateUnitManage::LoadMarkedIntoEditor() {
    Unit u;
    const int found = firstMarkedUnit(conn_, &u);
    // Any result other than 1 goes back to the caller as it is, with the editor fields still
    // untouched.
    if (found != 1) return found;
    Edit_Vis_AutoId->setText(QString::number(u.id));
    edtName->setText(u.name);
    // Remembers the name as it was loaded. SaveEdited hands it to updateUnit next to the typed
    // name, so the two can be told apart.
    LoadedName = u.name;
    edtCreditCode->setText(u.creditCode);
    // findData compares with the stored Chinese value. An unknown type gives -1, which shows an
    // empty box and is saved as "无" if the user picks nothing.
    cbbParticipationType->setCurrentIndex(cbbParticipationType->findData(u.type));
    showRegion(cbbArea, cbbArea2, app::ProgramFolder(), u.region);
    DtInDate->setDate(storedDate(u.inDate));
    DtOutDate->setDate(storedDate(u.outDate));
    edtPerName->setText(u.perName);
    edtPerPhone->setText(u.perPhone);
    return 1;
}

// Reads and checks the editor for both saving paths; the edit flag changes just the wording of the
// messages. On false the user has been told why and the unit may be half filled, so callers must
// drop it.
bool TFrmCreateUnitManage::editorUnit(Unit* u, bool edit) {
    // Index 0 (the hint) and -1 (nothing selected) both become "无", so the type is never stored
    // empty.
    u->type = cbbParticipationType->currentIndex() > 0 ? cbbParticipationType->currentData().toString()
                                                        : QString("无");
    if (edtName->text().isEmpty()) {
        say(edit ? grid::Text{"单位名称不能为空！", "The unit name must not be empty!"}
                 : grid::Text{"单位名称不能为空", "The unit name must not be empty"});
        return false;
    }
    u->inDate = dateText(DtInDate->date());
    u->outDate = dateText(DtOutDate->date());
    // A plain string comparison is enough with the padded format: month "09" sorts before "10".
    // Entry and exit on the same day are accepted.
    if (u->inDate > u->outDate) {
        say(edit ? grid::Text{"进场日期不能大于退场日期！", "The entry date cannot be after the exit date!"}
                 : grid::Text{"进场日期不能大于退场日期", "The entry date cannot be after the exit date"});
        return false;
    }
    u->region = joinRegion(cbbArea->currentText(), cbbArea2->currentText());
    u->name = edtName->text();
    u->creditCode = edtCreditCode->text();
    u->perName = edtPerName->text();
    u->perPhone = edtPerPhone->text();
    // The hidden id field was filled by LoadMarkedIntoEditor. toInt gives 0 when it is empty or
    // not a number.
    u->id = Edit_Vis_AutoId->text().trimmed().toInt();
    return true;
}

// Returning false after each refusal tells the caller that nothing was saved, and the typed values
// stay in the fields. On success the first page is queried before the message appears, so the grid
// behind it is already up to date.
bool TFrmCreateUnitManage::SaveNew() {
    ApplyEditorPlaceholders("Save");
    Unit u;
    if (!editorUnit(&u, false)) return false;
    QString error;
    switch (insertUnit(conn_, u, &error)) {
    case Save::NameTaken: say({"该单位名称已经存在！", "This unit name exists already!"}); return false;
    case Save::Failed: say({"保存数据失败：", "Saving failed: "}, error); return false;
    case Save::Saved: break;
    }
    QueryFirstPage();
    say({"保存数据成功！", "Saved!"});
    return true;
}

// Unlike SaveNew, this shows no success message and starts no query. A true result leaves both to
// the caller, which may go on to the next marked unit.
bool TFrmCreateUnitManage::SaveEdited() {
    ApplyEditorPlaceholders("Save");
    Unit u;
    if (!editorUnit(&u, true)) return false;
    QString error;
    switch (updateUnit(conn_, u, LoadedName, &error)) {
    case Save::NameTaken: say({"该单位名称已经存在！", "This unit name exists already!"}); return false;
    case Save::Failed: say({"保存数据失败：", "Saving failed: "}, error); return false;
    case Save::Saved: break;
    }
    return true;
}

Delete TFrmCreateUnitManage::deleteOne(const Marked& row, QString* error) { return deleteUnit(conn_, row, error); }

QString TFrmCreateUnitManage::refusal(Delete why, const QString& name) const {
    // Any reason other than UsedByTeams gets the worker text below, so a new refusal reason needs
    // its own branch here.
    if (why == Delete::UsedByTeams)
        return texts::InLanguage("参建单位[%1]已在班组中使用，不允许删除！",
                                 "The unit [%1] is used by a team and cannot be deleted!")
            .arg(name);
    return texts::InLanguage("参建单位[%1]已在工人信息中使用，不允许删除！",
                             "The unit [%1] is named by workers and cannot be deleted!")
        .arg(name);
}

QStringList TFrmCreateUnitManage::exportCells(db::Query& q) const {
    QStringList cells;
    // Same order as the grid columns after the two that have no field. The values are exported as
    // stored, without the translation that shownText applies on screen.
    for (const char* f : {"PU_Name", "PU_CreditCode", "PU_ParticipationType", "PU_Regio", "PU_InDate", "PU_OutDate",
                          "PU_PerName", "PU_PerPhone"}) {
        QString v = q.fieldText(f);
        const QString field = f;
        // The leading apostrophe is the spreadsheet convention for "keep this as text"; it stops a
        // date from being reformatted and a long phone number from being turned into a rounded
        // figure. Empty values stay empty rather than becoming a lone apostrophe.
        if (!v.isEmpty() && (field == "PU_InDate" || field == "PU_OutDate" || field == "PU_PerPhone")) v.prepend('\'');
        cells << v;
    }
    return cells;
}

// Adding and editing are announced alike, so the flag is not needed.
void TFrmCreateUnitManage::notifySaved(bool) { emit unitsChanged(); }
