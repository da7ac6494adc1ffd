// Page "人员管理": the tree click, the page counter, pages, search, marks,
// batch grouping, the photo pop-up and the CSV export.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include "base/paths.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/searchbox.h"
#include "persons/TfrmPerson1.h"
#include "persons/person_csv.h"
#include "persons/person_model.h"

void TfrmPerson1::TreeView1Click() {
    QTreeWidgetItem* item = selectedNode();
    const int n = nodeIndex(item);
    if (n < 0) return;
    CheckBox14->setChecked(false);
    CheckBox2->setChecked(false);
    const persons::OrgNode& node = tree_.nodes[size_t(n)];
    const QString indented = persons::indentedName(node.text, node.depth);
    RzCBox_Area->setCurrentIndex(RzCBox_Area->findText(indented));
    RzComboBox3->setCurrentIndex(RzComboBox3->findText(indented));
    Edit3->setText(node.text);
    filter_ = persons::departmentFilter(tree_.subtreeTexts(n));
    persons::clearAllMarks(conn());
    firstPageAfterCount();
}

// Count under the filter, page counter, first page; the page-mark box and
// the grid follow.
void TfrmPerson1::firstPageAfterCount() {
    const int count = persons::countPersons(conn(), filter_);
    if (count < 0) return;  // database error: the grid keeps what it showed
    CountQY_1_ShowData(count);
    if (persons::pageSizeFromText(RzCBox_PageNum->currentText()) <= 0) return;
    showPage(0);
    CheckBox14->setEnabled(true);
    CheckBox14->setChecked(false);
    DBGridEh1->setEnabled(model->rowCount() > 0);
}

void TfrmPerson1::CountQY_1_ShowData(int count) {
    const int size = persons::pageSizeFromText(RzCBox_PageNum->currentText());
    pc_ = persons::countPages(count, size > 0 ? size : 10);
    DBGridEh1->setVerticalScrollBarPolicy(pc_.size >= 11 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    Label_PageTNum->setText(texts::PagesText(pc_.pages));
    Label_RecordT->setText(texts::RowsText(pc_.count));
    QStringList pages;
    for (int i = 1; i <= pc_.pages; ++i) pages << QString::number(i);
    if (pages.isEmpty()) pages << "0";
    RzCbox_PageTNum->blockSignals(true);
    RzCbox_PageTNum->clear();
    RzCbox_PageTNum->addItems(pages);
    RzCbox_PageTNum->setCurrentIndex(0);
    RzCbox_PageTNum->blockSignals(false);
    RzCbox_PageTNum->setEnabled(true);
    RzBBtn_UP->setEnabled(false);
    RzBmpButton11->setEnabled(false);
    RzBBtn_Next->setEnabled(pc_.pages >= 2);
    RzBmpButton12->setEnabled(pc_.pages >= 2);
}

void TfrmPerson1::showPage(int page) {
    if (!persons::openPage(*pageQuery_, filter_, pc_, page)) return;  // errors keep the grid
    model->load(*pageQuery_, std::max(page, 0) * pc_.size + 1);
    CheckBox14->setChecked(CheckBox2->isChecked());
}

void TfrmPerson1::RzCbox_PageTNumChange() {
    const int p = RzCbox_PageTNum->currentIndex();
    showPage(p);
    const bool notFirst = p > 0, notLast = p < pc_.pages - 1;
    RzBBtn_UP->setEnabled(notFirst);
    RzBmpButton11->setEnabled(notFirst);
    RzBBtn_Next->setEnabled(notLast);
    RzBmpButton12->setEnabled(notLast);
    DBGridEh1->setEnabled(model->rowCount() > 0);
}

void TfrmPerson1::RzBBtn_UPClick() {
    if (RzCbox_PageTNum->currentIndex() <= 0) return;
    RzCbox_PageTNum->setCurrentIndex(RzCbox_PageTNum->currentIndex() - 1);
    RzCbox_PageTNumChange();
}

void TfrmPerson1::RzBBtn_NextClick() {
    if (RzCbox_PageTNum->currentIndex() >= pc_.pages - 1) return;
    RzCbox_PageTNum->setCurrentIndex(RzCbox_PageTNum->currentIndex() + 1);
    RzCbox_PageTNumChange();
}

void TfrmPerson1::RzBmpButton11Click() {
    RzCbox_PageTNum->setCurrentIndex(0);
    RzCbox_PageTNumChange();
}

void TfrmPerson1::RzBmpButton12Click() {
    RzCbox_PageTNum->setCurrentIndex(std::max(pc_.pages - 1, 0));
    RzCbox_PageTNumChange();
}

void TfrmPerson1::RzCBox_PageNumChange() {
    if (!RzCbox_PageTNum->isEnabled()) return;
    const int count = persons::countPersons(conn(), filter_);
    if (count < 0) return;
    CountQY_1_ShowData(count);
    showPage(0);
    DBGridEh1->setEnabled(model->rowCount() > 0);
    if (DBGridEh1->isEnabled()) DBGridEh1->setFocus();
}

void TfrmPerson1::CheckBox2Click() {
    // One statement for every person of the filter.
    persons::markFiltered(conn(), filter_, CheckBox2->isChecked());
    RzCbox_PageTNumChange();
}

void TfrmPerson1::CheckBox14Click() {
    if (persons::pageSizeFromText(RzCBox_PageNum->currentText()) <= 0) return;
    const int p = std::max(RzCbox_PageTNum->currentIndex(), 0);
    if (!persons::markPage(conn(), filter_, pc_, p, CheckBox14->isChecked())) return;
    const bool box = CheckBox14->isChecked();
    showPage(p);
    CheckBox14->setChecked(box);
}

void TfrmPerson1::DBGridEh1CellClick(int row, int column) {
    if (row < 0 || row >= model->rowCount()) return;
    if (column == 2) {
        // The photo pop-up beside the photo column.
        const QString rel = model->field(row, "Per_PathPic1");
        QImage img;
        if (!rel.isEmpty()) {
            QString p = rel;
            p.replace('\\', '/');
            QImageReader r(QFileInfo(p).isAbsolute() ? p : app::ProgramFolder() + p);
            img = r.read();
        }
        if (img.isNull()) {
            Image3->clear();
            Image3->setText(ui("无人员照片", "No photo"));
        } else {
            Image3->setPixmap(QPixmap::fromImage(img.scaled(190, 230, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        const QRect cell = DBGridEh1->visualRect(model->index(row, column));
        const QPoint at = DBGridEh1->viewport()->mapTo(this, cell.topLeft());
        RzPanel6->move(180, std::clamp(at.y(), 0, std::max(0, height() - RzPanel6->height())));
        RzPanel6->raise();
        RzPanel6->show();
    } else {
        RzPanel6->hide();
    }
    if (model->field(row, "Per_Name").isEmpty()) return;
    const bool on = !model->checked(row);
    if (persons::markPerson(conn(), model->autoId(row), on)) model->setChecked(row, on);
}

void TfrmPerson1::Label1DblClick() {
    const qint64 code = persons::nextPersonCode(conn());
    if (code > 0) Edit_PersonId->setText(QString::number(code));
}

// ---- search ---------------------------------------------------------------------------

void TfrmPerson1::RzBitBtn2Click() {
    RzPanel6->hide();
    CheckBox14->setChecked(false);
    CheckBox2->setChecked(false);
    persons::clearAllMarks(conn());
    persons::SearchInput in;
    in.nameOrCode = uikit::placeholderBoxText(Edit_SelectStr, pageText(2));
    in.idNumber = uikit::placeholderBoxText(Edit_SelectID, pageText(3));
    if (Edit_SelectAddress2->currentIndex() > 0) in.position = Edit_SelectAddress2->currentText();
    in.passMode = std::max(Edit_SelectPass->currentIndex(), 0);
    in.photo = std::max(RzCBox_Phone->currentIndex(), 0);
    filter_ = persons::searchFilter(in);
    firstPageAfterCount();
}

void TfrmPerson1::RzBitBtn4Click() {
    Edit_SelectID->clear();
    Edit_SelectStr->clear();
    uikit::showPlaceholder(Edit_SelectID, pageText(3));
    uikit::showPlaceholder(Edit_SelectStr, pageText(2));
    Edit_SelectAddress2->setCurrentIndex(0);
    Edit_SelectPass->setCurrentIndex(0);
}

// ---- batch grouping ----------------------------------------------------------------------

void TfrmPerson1::RzBitBtn3Click() {
    RzPanel6->hide();
    std::vector<persons::TOSInfo> deps;
    QStringList positions;
    persons::loadDepartments(conn(), &deps);
    persons::loadPositions(conn(), &positions);
    if (deps.empty() || positions.isEmpty())
        return message(ui("人员组织机构尚未添加，需要添加组织机构后才能继续分组",
                          "No organisation yet: add one before grouping persons."));
    if (persons::countMarked(conn()) == 0) return message(text(22));
    RzComboBox2Show();
    RzPanel34->move((width() - RzPanel34->width()) / 2, 120);
    RzPanel34->raise();
    RzPanel34->show();
    setPanelsEnabled(false);
}

void TfrmPerson1::Button11Click() {
    const QString org = RzComboBox3->currentText().trimmed(), pos = RzComboBox4->currentText().trimmed();
    if (org.isEmpty() || org == noneText() || pos.isEmpty() || pos == noneText())
        return message(text(30) + QString::fromUtf8("【") + Label19->text() + QString::fromUtf8("】"));
    if (!ask(text(31) + QString::fromUtf8("【") + org + QString::fromUtf8("】,【") + pos + QString::fromUtf8("】")))
        return;
    db::Query q(conn());
    q.setSql("UPDATE FC_person SET Per_Address1 = :org, Per_Address2 = :pos WHERE Per_Check <> 0");
    q.bind("org", org);
    q.bind("pos", pos);
    if (!q.execSql()) return;
    filter_ = persons::markedFilter();
    firstPageAfterCount();
    messageKey(30);
    Button12Click();
}

void TfrmPerson1::Button12Click() {
    RzPanel34->hide();
    setPanelsEnabled(true);
}

void TfrmPerson1::setPanelsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, TreeView1, RzPanel2, RzPanel15, RzPanel3})
        w->setEnabled(on);
    if (on) DBGridEh1->setEnabled(model->rowCount() > 0);
}

// ---- export ---------------------------------------------------------------------------------

// The grid's titles of the file's columns, in file order: each title names
// its column's content (the file puts the template before the pass mode).
QStringList TfrmPerson1::csvTitles() const {
    QStringList t;
    for (const QString& f : persons::csvFields())
        t << model->headerData(persons::PersonModel::columnOf(f), Qt::Horizontal, Qt::DisplayRole).toString();
    return t;
}

void TfrmPerson1::RzBmpButton4Click() {
    if (!pageQuery_->isActive()) return message(text(23));
    if (!persons::openAll(*exportQuery_, persons::markedFilter()) || exportQuery_->eof())
        return message(text(24));
    rzchckbxPer->setChecked(true);
    rzchckbxPic->setChecked(false);
    RzProgressStatus3->hide();
    RzPanel6->hide();
    RzPanel41->move((width() - RzPanel41->width()) / 2, 200);
    RzPanel41->raise();
    RzPanel41->show();
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, TreeView1, RzPanel2, RzPanel15}) w->setEnabled(false);
}

void TfrmPerson1::RzBitBtn6Click() {
    if (!rzchckbxPer->isChecked() && !rzchckbxPic->isChecked()) return message(text(33));
    RzProgressStatus3->setValue(0);
    RzProgressStatus3->show();
    const auto progress = [this](int percent) {
        RzProgressStatus3->setValue(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    if (rzchckbxPic->isChecked()) {
        const QString folder = chooseFolder ? chooseFolder() : QString();
        if (folder.isEmpty()) return;
        const QString file = persons::OutPutDBGridToCSVEX(csvTitles(), *exportQuery_, folder, app::ProgramFolder(),
                                                          QDate::currentDate(), progress);
        if (file.isEmpty()) return messageKey(23);
        message(text(35) + folder);
        return RzBitBtn7Click();
    }
    const QString proposed = text(34) + QDateTime::currentDateTime().toString("yyyyMMddhhmmddss");
    QString file = chooseCsvFile ? chooseCsvFile(proposed) : QString();
    if (file.isEmpty()) return;
    if (!file.right(3).toLower().endsWith("csv")) file += ".csv";
    if (!persons::OutPutDBGridToCSV(csvTitles(), *exportQuery_, file, progress)) return messageKey(23);
    message(text(35) + file);
    RzBitBtn7Click();
}

void TfrmPerson1::RzBitBtn7Click() {
    RzPanel41->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, TreeView1, RzPanel2, RzPanel15}) w->setEnabled(true);
    DBGridEh1->setEnabled(model->rowCount() > 0);
}

void TfrmPerson1::reloadAll() {
    if (persons::openAll(*pageQuery_, filter_)) model->load(*pageQuery_, 1);
    CheckBox14->setChecked(CheckBox2->isChecked());
}
