// Page "项目班组管理".
#include "site/TFrmClassManage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "foundation/texts/texts.h"

using namespace site;

namespace {
// Fills the hooks of ListPage for work teams: columns, texts, filter, editor, saving, deleting and
// export. The database work is left to functions such as insertTeam and updateTeam, and their
// results are turned into messages here. A team stores its unit as an id, so the page keeps the
// map unitNames_ to show names in the grid, refilled together with the two unit combos. Editing
// starts with LoadMarkedIntoEditor, which remembers the loaded name that SaveEdited later passes
// on.
std::vector<grid::Column> teamColumns() {
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"TI_Name", {"班组名称", "Team name"}, 140},
            {"PU_AutoId", {"所属单位", "Unit"}, 255},
            {"TI_teamleader", {"班组长", "Team leader"}, 255},
            {"TI_IDNum", {"身份证号", "ID number"}, 255},
            {"TI_Phone", {"联系方式", "Contact"}, 130}};
}

ListWords teamWords() {
    ListWords w;
    w.caption = {"项目班组管理", "Work teams"};
    w.addTitle = {"添加班组", "Add a team"};
    w.editTitle = {"编辑班组", "Edit a team"};
    w.exportTitle = {"导出班组信息", "Export teams"};
    w.exportDone = {"数据导出成功", "Data exported"};
    w.editNone = {"请先选择需要编辑的班组信息！", "Please select the teams to edit first!"};
    w.editMore = {"您本次选择了多个班组，是否需要继续编辑下一个班组", "You selected several teams. Edit the next team?"};
    w.editDone = {"编辑的班组信息完成！", "The teams are edited!"};
    w.deleteNone = {"请先选择需要删除的班组信息！", "Please select the teams to delete first!"};
    w.deleteAsk = {"您确定要删除所有选择的班组信息吗？", "Delete all selected teams?"};
    w.deleteFailed = {"删除班组信息操作失败：", "Deleting teams failed: "};
    return w;
}

// The language is chosen at the moment of the call, so texts set in the constructor keep the
// language the page was built in.
QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }
}  // namespace

TFrmClassManage::TFrmClassManage(db::Connection& c, QWidget* parent)
    : ListPage(c, teamsMember(), teamColumns(), teamWords(), {{140, 255, 255, 255, 130}, 1100, 5}, parent) {
    setObjectName("TFrmClassManage");
    edtVQryName = new QLineEdit;
    edtVQryName->setPlaceholderText(tr2("班组名称", "Team name"));
    edtVQryName->setMaxLength(200);
    cbbType = new QComboBox;
    cbbType->setMinimumWidth(160);
    for (QWidget* w : std::initializer_list<QWidget*>{edtVQryName, cbbType, btnQuery, btnReset}) filterBar->addWidget(w);
    filterBar->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton1, btnEdit, RzBmpButton2}) filterBar->addWidget(w);

    edtName = new QLineEdit;
    edtName->setMaxLength(200);
    cbbParticipationType = new QComboBox;
    edtPerName = new QLineEdit;
    edtPerName->setMaxLength(50);
    edtIDNum = new QLineEdit;
    edtIDNum->setMaxLength(100);
    edtPerPhone = new QLineEdit;
    edtPerPhone->setMaxLength(50);
    editorForm->addRow(tr2("班组名称：", "Team name:") + "*", edtName);
    editorForm->addRow(tr2("所属参建单位：", "Unit:") + "*", cbbParticipationType);
    editorForm->addRow(tr2("班组长：", "Team leader:"), edtPerName);
    editorForm->addRow(tr2("身份证号码：", "ID number:"), edtIDNum);
    editorForm->addRow(tr2("联系方式：", "Contact:"), edtPerPhone);
    connect(edtName, &QLineEdit::returnPressed, this, [this] { edtIDNum->setFocus(); });
    connect(edtIDNum, &QLineEdit::returnPressed, this, [this] { cbbParticipationType->setFocus(); });
    connect(edtPerName, &QLineEdit::returnPressed, this, [this] { edtPerPhone->setFocus(); });

    // The unit column holds an id, and looking it up in the map avoids a database query for each
    // cell drawn. An id not in the map is shown as stored. Column 3 is the position of PU_AutoId
    // in teamColumns(), so the number must change if columns are moved.
    grid_->model().shownText = [this](int column, const QString& stored) {
        if (column != 3) return stored;
        const auto it = unitNames_.find(stored.toInt());
        return it == unitNames_.end() ? stored : it->second;
    };
    // Needs both combos, so it comes after they are created.
    FillUnitCombos();
}

// Units may have changed while the page was hidden, so they are read again before the base class
// handles the event. This also puts both unit choices back to their first entry.
void TFrmClassManage::showEvent(QShowEvent* e) {
    FillUnitCombos();
    ListPage::showEvent(e);
}

// The first entry of each combo is a prompt with the id 0, so an index of 0 or less means that no
// unit is chosen; filter() and editorTeam() rely on this. The map is emptied as well, or units
// that are gone would keep their names in the grid.
void TFrmClassManage::FillUnitCombos() {
    std::vector<Marked> units;
    unitChoices(conn_, &units);
    unitNames_.clear();
    cbbType->clear();
    cbbParticipationType->clear();
    cbbType->addItem(tr2("参建单位", "Unit"), 0);
    cbbParticipationType->addItem(tr2("请选择参建单位", "Choose the unit"), 0);
    for (const Marked& u : units) {
        cbbType->addItem(u.name, u.id);
        cbbParticipationType->addItem(u.name, u.id);
        unitNames_[u.id] = u.name;
    }
    cbbType->setCurrentIndex(0);
    cbbParticipationType->setCurrentIndex(0);
}

QString TFrmClassManage::GetUnitName(int unitId) const { return unitName(conn_, unitId); }

// Modes other than "Edit" leave the placeholders as they are.
void TFrmClassManage::ApplyEditorPlaceholders(const QString& mode) {
    if (mode != "Edit") return;
    for (QLineEdit* e : {edtName, edtPerPhone, edtPerName, edtIDNum}) e->setPlaceholderText(tr2("请输入", "Please enter"));
}

// A unit id of 0 stands for no chosen unit.
grid::Where TFrmClassManage::filter() const {
    return teamWhere(edtVQryName->text(), cbbType->currentIndex() > 0 ? cbbType->currentData().toInt() : 0);
}

// Changes the inputs only; no query is run here.
void TFrmClassManage::btnResetClick() {
    edtVQryName->clear();
    cbbType->setCurrentIndex(0);
}

void TFrmClassManage::ClearEditor() {
    editorScroll->ensureVisible(0, 0);
    for (QLineEdit* e : {edtName, edtPerName, edtIDNum, edtPerPhone}) e->clear();
    // The chosen unit survives clearing. Only an index of -1, left when a loaded team's unit was
    // not in the list, is replaced by the prompt.
    if (cbbParticipationType->currentIndex() < 0) cbbParticipationType->setCurrentIndex(0);
    ApplyEditorPlaceholders("Edit");
}

void TFrmClassManage::resetEditorList() { cbbParticipationType->setCurrentIndex(0); }

// Any result other than 1 goes back to the caller with the editor untouched.
int TFrmClassManage::LoadMarkedIntoEditor() {
    Team t;
    const int found = firstMarkedTeam(conn_, &t);
    if (found != 1) return found;
    Edit_Vis_AutoId->setText(QString::number(t.id));
    edtName->setText(t.name);
    // updateTeam() gets this name beside the edited one, so both the old and the new name are
    // known when saving.
    LoadedName = t.name;
    // findData() gives -1 for a unit that is not in the list. The combo is then blank, and
    // editorTeam() asks for a unit before anything is saved.
    cbbParticipationType->setCurrentIndex(cbbParticipationType->findData(t.unitId));
    edtPerName->setText(t.leader);
    edtIDNum->setText(t.idNum);
    edtPerPhone->setText(t.phone);
    return 1;
}

// Stops at the first failed check with one message and leaves *t unchanged. The flag `edit`
// affects only the wording of the messages, not the checks.
bool TFrmClassManage::editorTeam(Team* t, bool edit) {
    if (edtName->text().isEmpty()) {
        say(edit ? grid::Text{"班组称不能为空!", "The team name must not be empty!"}
                 : grid::Text{"班组名称不能为空", "The team name must not be empty"});
        return false;
    }
    if (cbbParticipationType->currentIndex() <= 0) {
        say(edit ? grid::Text{"请选择所属参建单位!", "Please choose the unit!"}
                 : grid::Text{"请选择所属参建单位", "Please choose the unit"});
        return false;
    }
    if (!idNumberAllowed(edtIDNum->text())) {
        say(edit ? grid::Text{"您输入的不是有效身份证号!", "This is not a valid ID number!"}
                 : grid::Text{"您输入的不是有效身份证号", "This is not a valid ID number"});
        return false;
    }
    // An empty id field gives 0.
    t->id = Edit_Vis_AutoId->text().trimmed().toInt();
    t->name = edtName->text();
    t->unitId = cbbParticipationType->currentData().toInt();
    t->leader = edtPerName->text();
    t->idNum = edtIDNum->text();
    t->phone = edtPerPhone->text();
    return true;
}

bool TFrmClassManage::SaveNew() {
    ApplyEditorPlaceholders("Save");
    Team t;
    if (!editorTeam(&t, false)) return false;
    QString error;
    switch (insertTeam(conn_, t, &error)) {
    case Save::NameTaken: say({"该班组名称已经存在！", "This team name exists already!"}); return false;
    case Save::Failed: say({"保存数据失败：", "Saving failed: "}, error); return false;
    case Save::Saved: break;
    }
    // The list is read again before the message, so the new team can already be in it.
    // SaveEdited() does neither; it only reports success to its caller.
    QueryFirstPage();
    say({"保存数据成功", "Saved"});
    return true;
}

bool TFrmClassManage::SaveEdited() {
    ApplyEditorPlaceholders("Save");
    Team t;
    if (!editorTeam(&t, true)) return false;
    QString error;
    switch (updateTeam(conn_, t, LoadedName, cbbParticipationType->currentText(), &error)) {
    case Save::NameTaken: say({"该班组名称已经存在！", "This team name exists already!"}); return false;
    case Save::Failed: say({"保存数据失败：", "Saving failed: "}, error); return false;
    case Save::Saved: break;
    }
    return true;
}

Delete TFrmClassManage::deleteOne(const Marked& row, QString* error) { return deleteTeam(conn_, row, error); }

// The kind of refusal is not looked at: every one gets this text, with the team's name in place of
// %1.
QString TFrmClassManage::refusal(Delete, const QString& name) const {
    return texts::InLanguage("班组[%1]已在工人信息中使用，不允许删除！",
                             "The team [%1] is named by workers and cannot be deleted!")
        .arg(name);
}

QStringList TFrmClassManage::exportCells(db::Query& q) const {
    // A leading apostrophe makes a spreadsheet take the value as text. An 18-digit ID number read
    // as a number would lose its last digits, and a phone number its leading zero. Empty values
    // get no apostrophe, so their cells stay empty.
    auto quoted = [](QString v) { return v.isEmpty() ? v : v.prepend('\''); };
    // The cells follow the order of the grid's data columns, with the unit's name looked up in
    // place of its id.
    return {q.fieldText("TI_Name"), GetUnitName(q.fieldInt("PU_AutoId")), q.fieldText("TI_teamleader"),
            quoted(q.fieldText("TI_IDNum")), quoted(q.fieldText("TI_Phone"))};
}

// Signals after any save, whichever value the flag has.
void TFrmClassManage::notifySaved(bool) { emit teamsChanged(); }
