// Page "工人管理": controls, start-up, lists, listing, photo column and layout.
#include "site/TfrmWorker1.h"

#include <QCache>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/data/TDM.h"
#include "foundation/grid/FrozenColumns.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/msgbox.h"
#include "persons/TfrmFaceCapture.h"
#include "site/look.h"

namespace {

// The language is read when the call runs, and the result is an ordinary QString. A caption set
// while the page is being built therefore does not follow a later change of language by itself.
QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }

// The data module's connection; before the data module exists, a closed one.
db::Connection& dataModuleConnection() {
    // Never destroyed: at exit it would outlive Qt's table of connections.
    static db::Connection* closed = new db::Connection("TfrmWorker1-none");
    // The choice is made afresh at each call, but the constructor stores the address it receives,
    // so what counts is whether DM exists when the page is created.
    return DM ? DM->ADOConn1 : *closed;
}

// The order of this list is a contract. kPhotoColumn (2), the name test in DBGridEh1MouseDown (3),
// kBaseWidths (3 to 9) and the cases of shownText (6, 7, 13, 14) are all positions in it.
// Inserting or moving a column means adjusting each of them.
std::vector<grid::Column> workerColumns() {
    // The first two columns name no database field. The page check box is laid over the header of
    // the first one in buildUi. WI_FacePath is listed twice, once for the picture in column 2 and
    // once as the path text in the last column.
    return {{"", {"", ""}, 40},
            {"", {"序号", "No."}, 40},
            {"WI_FacePath", {"照片", "Photo"}, 40},
            {"WI_Name", {"人员姓名", "Name"}, 125},
            {"WI_PName", {"参建单位", "Unit"}, 130},
            {"WI_TName", {"班组名称", "Team"}, 150},
            {"WI_IsTeam", {"班组长", "Team leader"}, 130},
            {"WI_Type", {"工人类型", "Worker type"}, 130},
            {"WI_WorkType", {"工种名称", "Work type"}, 130},
            {"WI_IDNum", {"身份证号", "ID number"}, 120},
            {"WI_Phone", {"联系电话", "Phone"}, 110},
            {"WI_ICNum", {"IC卡号", "IC card"}, 100},
            {"WI_InDate", {"入场时间", "Entry date"}, 100},
            {"WI_Education", {"文化程度", "Education"}, 90},
            {"WI_Political", {"政治面貌", "Political status"}, 100},
            {"WI_Ethnic", {"民族", "Ethnic group"}, 80},
            {"WI_Birthday", {"生日", "Birthday"}, 100},
            {"WI_Address", {"住址", "Address"}, 160},
            {"WI_IssuingAuthority", {"发证机关", "Issued by"}, 130},
            {"WI_Expiredate", {"证件有效期", "Valid until"}, 150},
            {"WI_UrgentPer", {"紧急联系人", "Emergency contact"}, 110},
            {"WI_UrgentPhone", {"紧急联系电话", "Emergency phone"}, 120},
            {"WI_FacePath", {"人员图片路径", "Photo path"}, 120, true}};
}
// Stored in Chinese, shown in the language.
const grid::Text kEducation[] = {{"小学", "Primary school"},  {"初中", "Junior high school"},
                                {"高中", "Senior high school"}, {"中专", "Vocational school"},
                                {"大专", "Junior college"},  {"本科", "Bachelor"},
                                {"硕士", "Master"},          {"博士", "Doctor"},
                                {"其他", "Other"}};
// The Chinese word is the key. shownWord() compares it with the stored value, and the editor keeps
// it as item data. If a word here is changed, rows stored with the old one are shown untranslated
// and can no longer be found by findData. The order of the table is also the order of the editor's
// list.
const grid::Text kPolitical[] = {{"中共党员", "CPC member"},
                                {"中共预备党员", "CPC probationary member"},
                                {"共青团员", "Communist Youth League member"},
                                {"民革党员", "RCCK member"},
                                {"民盟盟员", "CDL member"},
                                {"民建会员", "CNDCA member"},
                                {"民进会员", "CAPD member"},
                                {"农工党党员", "CPWDP member"},
                                {"致公党党员", "CZGP member"},
                                {"九三学社社员", "Jiusan Society member"},
                                {"台盟盟员", "TDSL member"},
                                {"无党派人士", "Non-party"},
                                {"群众", "Ordinary citizen"}};

// A stored word of one of the tables in the language; other values as stored.
template <size_t N>
QString shownWord(const grid::Text (&table)[N], const QString& stored) {
    // The comparison is exact. With English chosen, "本科" from the education table comes back as
    // "Bachelor", while the same word with a trailing blank matches nothing and falls through to
    // the return below.
    for (const grid::Text& t : table)
        if (stored == QString::fromUtf8(t.zh)) return grid::inLanguage(t);
    return stored;
}
// Used both as the column that gets PhotoDelegate and as the cell index from which the pop-up
// takes the path.
constexpr int kPhotoColumn = 2;
// These repeat the widths given in workerColumns() for the same columns. Timer_MaxMinTimer adds
// the spare width to these fixed values and not to the current widths, so repeated layout runs do
// not make the columns grow further and further.
constexpr int kBaseWidths[] = {125, 130, 150, 130, 130, 130, 120};  // columns 3 to 9

// The stored photo's file below the program folder.
QString photoFile(const QString& stored) {
    // A stored "Face\1.jpg" becomes "Face/1.jpg" and is appended to the program folder as it is.
    // No separator is added, so the slash between the two has to come from the folder or from the
    // stored path.
    QString rel = stored.trimmed();
    rel.replace('\\', '/');
    // An empty value must stay empty. Otherwise the result would be the program folder itself, and
    // callers could not tell that the worker has no photo.
    return rel.isEmpty() ? QString() : app::ProgramFolder() + rel;
}

// The photo column: the worker's photo stretched over the cell; thumbnails
// are kept by file and modification time.
class PhotoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints in two layers: first the ordinary cell background, then the thumbnail. Every early
    // return after the first layer leaves a plain cell. The file is looked up on each paint, but
    // the image is only decoded when the cache has no entry for it.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QStyleOptionViewItem bg = o;
        initStyleOption(&bg, i);
        // The text of this cell is the stored path, which must not be drawn underneath the photo.
        bg.text.clear();
        QStyledItemDelegate::paint(p, bg, QModelIndex());
        const QString file = photoFile(i.data().toString());
        if (file.isEmpty()) return;
        const QFileInfo fi(file);
        if (!fi.exists()) return;  // a missing photo leaves the cell empty
        // With the modification time in the key, a photo replaced under the same name gets a new
        // key and is read again. The thumbnail of the old version just stays in the cache until it
        // is pushed out.
        const QString key = file + "|" + QString::number(fi.lastModified().toMSecsSinceEpoch());
        QPixmap* thumb = cache_.object(key);
        if (!thumb) {
            QImage img(file);
            // An unreadable image is not remembered, so it is tried again at the next paint and
            // appears once the file is complete.
            if (img.isNull()) return;
            // The thumbnail keeps its proportions within 80 by 80: a photo of 400 by 600 is kept
            // as 53 by 80. Only the drawing below stretches it to the cell.
            thumb = new QPixmap(QPixmap::fromImage(img.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            // The cache owns the thumbnail from here on. Each entry has the default cost of 1
            // against a limit of 400, so this insert may drop older entries but not the new one,
            // and the pointer is still valid for the drawing below.
            cache_.insert(key, thumb);
        }
        p->drawPixmap(o.rect, *thumb);
    }

private:
    // Mutable because paint() is const and still has to add entries. The limit counts thumbnails,
    // not bytes.
    mutable QCache<QString, QPixmap> cache_{400};
};

// Makes a panel that lies over the page outside its layout, so whoever opens it has to set its
// position. The border rule is tied to the object name because QLabel is itself a QFrame: a rule
// for plain QFrame would draw a border around every label in the panel.
QFrame* slidePanel(const char* name, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setStyleSheet(QString("QFrame#%1 { background: #F5F5F5; border: 1px solid #73C3DC; } QLabel { background: "
                             "transparent; }")
                         .arg(name));
    // A child created before its parent is first shown would appear together with it, so the panel
    // has to be hidden explicitly.
    f->hide();
    return f;
}

// Most callers pass no parent. Such a button gets its parent when its layout is installed in a
// widget, so it must be added to one, or nothing will own it.
QPushButton* button(const char* name, const QString& caption, const char* look, QWidget* parent = nullptr) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setStyleSheet(look);
    return b;
}

QComboBox* combo(const char* name, QWidget* parent = nullptr) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// Fills a list with its first item and the names, item 0 chosen.
void fill(QComboBox* c, const QString& first, const QStringList& names) {
    // Clearing and refilling would report several index changes. Since nothing is emitted, lists
    // that depend on this one are not refilled by themselves: the caller has to do that, as
    // CoountDevArea11 does for the teams.
    c->blockSignals(true);
    c->clear();
    // The first item carries an empty value. Whatever its caption ("All units", "None"),
    // currentData() reads as an empty string, which stands for no choice.
    c->addItem(first, QString());
    // The name is both caption and value, and readers take the value. Picking the first item
    // therefore cannot be mistaken for a unit or team that has the same name as its caption.
    for (const QString& n : names) c->addItem(n, n);
    c->setCurrentIndex(0);
    c->blockSignals(false);
}

}  // namespace

TfrmWorker1::TfrmWorker1(QWidget* parent) : TfrmWorker1(dataModuleConnection(), parent) {}

// The order of the calls matters. connectHandlers() uses controls from all three build methods,
// and the captions are applied last, when every control exists. The unit, team and work type lists
// are not read here but in Timer_InitFormTimer, after the page is first shown.
TfrmWorker1::TfrmWorker1(db::Connection& conn, QWidget* parent)
    : app::ModulePage("TfrmWorker1", "工人管理", parent), conn_(&conn) {
    // The style sheet set in buildUi selects the page by this name, so the two have to match.
    setObjectName("TfrmWorker1");
    // The five choosers are callable members that can be replaced by assignment. As set here, each
    // returns an empty string when the user cancels, and a caller has to test for that.
    choosePhotoFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            tr2("人脸图片(支持JPG、BMP和PNG)", "Face photos (JPG, BMP, PNG)") +
                                                " (*.jpg *.bmp *.PNG *.png *.jpeg *.JPG *.BMP)");
    };
    chooseCsvFile = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QString(), proposed, tr2("CSV格式文档", "CSV document") + " (*.csv)");
    };
    chooseExportFolder = [this](const QString& proposed) {
        const QString base = QFileDialog::getExistingDirectory(this, tr2("请选择人员导出文件夹", "Choose the export folder"));
        // Without this test a cancelled dialog would yield "/" plus the proposed name, a folder at
        // the root. The returned subfolder is only a path at this point; nothing here creates it.
        if (base.isEmpty()) return QString();
        return base + "/" + proposed;
    };
    chooseImportFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            tr2("人员信息导入文件", "Worker import file") + " (*.CSV *.csv)");
    };
    choosePhotoFolder = [this] {
        return QFileDialog::getExistingDirectory(this, tr2("请选择含人脸图片的文件夹", "Choose the folder of the face photos"));
    };
    buildUi();
    buildEditor();
    buildPanels();
    connectHandlers();
    connectCapture();
    texts::applyPageCaptions(this);
}

void TfrmWorker1::buildUi() {
    setStyleSheet("QWidget#TfrmWorker1 { background: white; } QHeaderView::section { background: #F5F5F5; }");
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 8, 8, 4);

    RzPanel2 = new QFrame;
    RzPanel2->setObjectName("RzPanel2");
    auto* bars = new QVBoxLayout(RzPanel2);
    bars->setContentsMargins(0, 0, 0, 0);
    auto* filters = new QHBoxLayout;
    Edit_SelectStr = new QLineEdit;
    Edit_SelectStr->setObjectName("Edit_SelectStr");
    Edit_SelectStr->setPlaceholderText(tr2("姓名/身份证号", "Name / ID number"));
    Edit_SelectStr->setMaxLength(50);
    RzCBox_PName1 = combo("RzCBox_PName1");
    RzCBox_TName1 = combo("RzCBox_TName1");
    RzCBox_WorkType1 = combo("RzCBox_WorkType1");
    RzCBox_IsTeam1 = combo("RzCBox_IsTeam1");
    // Item 0 holds an empty value, which filter() passes on as no condition. The yes and no items
    // after it come from the same word list that the grid uses for the team leader column.
    RzCBox_IsTeam1->addItem(tr2("不限", "Any"), QString());
    texts::addStoredWords(RzCBox_IsTeam1, app::YesNoWords());
    RzCBox_Phone = combo("RzCBox_Phone");
    // filter() casts the position in this list (0, 1 or 2) to WorkerFilter::Photo, so the items
    // have to stay in the order of that enumeration.
    RzCBox_Phone->addItems({tr2("所有人员", "All workers"), tr2("有人脸照片", "With a face photo"),
                            tr2("无人脸照片", "Without a face photo")});
    for (QComboBox* c : {RzCBox_PName1, RzCBox_TName1, RzCBox_WorkType1}) c->setMinimumWidth(130);
    RzBitBtn2 = button("RzBitBtn2", tr2("查 询", "Query"), site::kAccentButton);
    RzBitBtn4 = button("RzBitBtn4", tr2("重 置", "Reset"), site::kPlainButton);
    filters->addWidget(Edit_SelectStr);
    for (QComboBox* c : {RzCBox_PName1, RzCBox_TName1, RzCBox_WorkType1}) filters->addWidget(c);
    filters->addWidget(new QLabel(tr2("班组长：", "Team leader:")));
    filters->addWidget(RzCBox_IsTeam1);
    filters->addWidget(RzCBox_Phone);
    filters->addWidget(RzBitBtn2);
    filters->addWidget(RzBitBtn4);
    filters->addStretch();
    bars->addLayout(filters);
    auto* tools = new QHBoxLayout;
    RzBitBtn1 = button("RzBitBtn1", tr2("添加", "Add"), site::kPictureButton);
    RzBBtn_Edit = button("RzBBtn_Edit", tr2("编辑", "Edit"), site::kPictureButton);
    RzBBtn_Del = button("RzBBtn_Del", tr2("删除", "Delete"), site::kPictureButton);
    RzBitBtn5 = button("RzBitBtn5", tr2("导入", "Import"), site::kPictureButton);
    RzBitBtn3 = button("RzBitBtn3", tr2("批量分组", "Assign"), site::kPictureButton);
    RzBmpButton8 = button("RzBmpButton8", tr2("工种", "Work types"), site::kPictureButton);
    for (QPushButton* b : {RzBitBtn1, RzBBtn_Edit, RzBBtn_Del, RzBitBtn5, RzBitBtn3, RzBmpButton8}) tools->addWidget(b);
    tools->addStretch();
    bars->addLayout(tools);
    top->addWidget(RzPanel2);

    grid_ = new grid::PagedGrid(conn(), site::workersMember(), workerColumns(), grid::BarOrder::ListAfter);
    grid_->setObjectName("DBGridEh1");
    // Rows of 40 together with the photo column's width of 40 give square picture cells.
    // Timer_MaxMinTimer leaves that column alone, so they stay square when the page is resized.
    grid_->view->verticalHeader()->setDefaultSectionSize(40);
    grid_->view->horizontalHeader()->setFixedHeight(45);
    // The view does not take ownership of a column delegate. It is the view passed as parent that
    // deletes it.
    grid_->view->setItemDelegateForColumn(kPhotoColumn, new PhotoDelegate(grid_->view));
    // The case numbers are positions in workerColumns(): team leader, worker type, education and
    // political status. Values of all other columns are returned as stored.
    grid_->model().shownText = [](int column, const QString& stored) {
        switch (column) {
        case 6: return texts::StoredWordInLanguage(app::YesNoWords(), stored);
        case 7: return texts::StoredWordInLanguage(app::WorkerTypeWords(), stored);
        case 13: return shownWord(kEducation, stored);
        case 14: return shownWord(kPolitical, stored);
        default: return stored;
        }
    };
    grid_->pageCheck->setText(QString());
    // The check box becomes a child of the header belonging to the five frozen columns, so it
    // stays over the first column while the rest of the grid scrolls sideways.
    grid_->pageCheck->setParent(grid::freezeColumns(grid_->view, 5)->horizontalHeader());
    // Places the box by hand inside the first header cell, which is 40 wide and 45 high. No layout
    // manages it there, so a change of either size needs new numbers.
    grid_->pageCheck->move(13, 14);
    // Changing the parent hides a widget, so it has to be shown again.
    grid_->pageCheck->show();
    RzBmpButton4 = button("RzBmpButton4", tr2("导出", "Export"), site::kPictureButton);
    grid_->barStart->addWidget(grid_->allButton);
    grid_->barStart->addWidget(grid_->allCheck);
    grid_->barStart->addWidget(RzBmpButton4);
    top->addWidget(grid_, 1);

    // The photo pop-up over the grid.
    RzPanel6 = slidePanel("RzPanel6", this);
    // The pop-up belongs to no layout. DBGridEh1MouseDown positions it and uses this height to
    // keep it within the page.
    RzPanel6->resize(200, 240);
    auto* pv = new QVBoxLayout(RzPanel6);
    Image3 = new QLabel(RzPanel6);
    Image3->setObjectName("Image3");
    Image3->setAlignment(Qt::AlignCenter);
    Image3->setScaledContents(true);
    pv->addWidget(Image3);

    // Single shot and restarted by every resize: a burst of resize events leads to one layout run,
    // 10 ms after the last of them.
    Timer_MaxMin = new QTimer(this);
    Timer_MaxMin->setSingleShot(true);
    Timer_MaxMin->setInterval(10);
    tmrShowInfo = new QTimer(this);
    tmrShowInfo->setSingleShot(true);
    tmrShowInfo->setInterval(1000);
    Timer_CheckTreeEditend = new QTimer(this);
    Timer_CheckTreeEditend->setSingleShot(true);
    Timer_CheckTreeEditend->setInterval(100);
}

// Builds one form that serves adding, adding in series and editing, with a save button for each.
// The panel gets no size here, because placeRight() sets its geometry.
void TfrmWorker1::buildEditor() {
    GroupBox4 = slidePanel("GroupBox4", this);
    auto* v = new QVBoxLayout(GroupBox4);
    auto* head = new QHBoxLayout;
    Label17 = new QLabel;
    Label17->setObjectName("Label17");
    RzBmpButton14 = button("RzBmpButton14", "X", site::kPictureButton);
    head->addWidget(Label17);
    head->addWidget(new QLabel(tr2("( * 为必填内容)", "( * required)")));
    head->addStretch();
    head->addWidget(RzBmpButton14);
    v->addLayout(head);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    // The limit also cuts text set by code, not just typing. A longer value loaded into the field
    // is shortened, and reading the field back returns the shortened text.
    auto edit = [](const char* name, int max) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setMaxLength(max);
        e->setPlaceholderText(tr2("请输入", "Please enter"));
        return e;
    };
    auto date = [](const char* name) {
        auto* d = new QDateEdit(QDate::currentDate());
        d->setObjectName(name);
        d->setDisplayFormat("yyyy-MM-dd");
        d->setCalendarPopup(true);
        return d;
    };
    Edit_Name = edit("Edit_Name", 20);
    RzCBox_PName = combo("RzCBox_PName");
    RzCBox_TName = combo("RzCBox_TName");
    RzCBox_Type = combo("RzCBox_Type");
    texts::addStoredWords(RzCBox_Type, app::WorkerTypeWords());
    RzCBox_WorkType = combo("RzCBox_WorkType");
    RzCBox_IsTeam = combo("RzCBox_IsTeam");
    texts::addStoredWords(RzCBox_IsTeam, app::YesNoWords());
    Edit_ID = edit("Edit_ID", 18);
    Edit_Ethnic = edit("Edit_Ethnic", 50);
    DTPicker_Birthday = date("DTPicker_Birthday");
    Edit_Address = edit("Edit_Address", 100);
    Edit_IssuingAuthority = edit("Edit_IssuingAuthority", 50);
    Edit_Expiredate = edit("Edit_Expiredate", 50);
    Edit_Phone = edit("Edit_Phone", 20);
    RzCBox_Education = combo("RzCBox_Education");
    // The caption follows the language while the item data stays the stored Chinese word. Code
    // that reads or selects an entry has to go through the data, not the text.
    for (const grid::Text& e : kEducation) RzCBox_Education->addItem(grid::inLanguage(e), QString::fromUtf8(e.zh));
    RzCBox_Political = combo("RzCBox_Political");
    for (const grid::Text& t : kPolitical) RzCBox_Political->addItem(grid::inLanguage(t), QString::fromUtf8(t.zh));
    // The preset is looked up by its stored word, so it works in either language. If that word
    // were missing from the table, findData would give -1 and the box would show no choice.
    RzCBox_Education->setCurrentIndex(RzCBox_Education->findData(QString::fromUtf8("本科")));
    RzCBox_Political->setCurrentIndex(RzCBox_Political->findData(QString::fromUtf8("群众")));
    DTPicker_InData = date("DTPicker_InData");
    Edit_ICID = edit("Edit_ICID", 20);
    Edit_UrgentPer = edit("Edit_UrgentPer", 20);
    Edit_UrgentPhone = edit("Edit_UrgentPhone", 20);
    // The star for the ID number is a separate label because that field is only required by a
    // setting. Timer_InitFormTimer shows or hides it; the other required fields have the star in
    // their caption.
    Label47 = new QLabel("*");
    Label47->setStyleSheet("color: red;");
    Label47->hide();
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(Edit_ID);
    idRow->addWidget(Label47);
    form->addRow(tr2("姓名", "Name") + " *", Edit_Name);
    form->addRow(tr2("参建单位", "Unit") + " *", RzCBox_PName);
    form->addRow(tr2("班组名称", "Team") + " *", RzCBox_TName);
    form->addRow(tr2("工人类型", "Worker type") + " *", RzCBox_Type);
    form->addRow(tr2("当前工种", "Work type") + " *", RzCBox_WorkType);
    form->addRow(tr2("是否班组长", "Team leader"), RzCBox_IsTeam);
    form->addRow(tr2("身份证号", "ID number"), idRow);
    form->addRow(tr2("民族", "Ethnic group"), Edit_Ethnic);
    form->addRow(tr2("生日", "Birthday"), DTPicker_Birthday);
    form->addRow(tr2("住址", "Address"), Edit_Address);
    form->addRow(tr2("发证机关", "Issued by"), Edit_IssuingAuthority);
    form->addRow(tr2("证件期限", "Valid until"), Edit_Expiredate);
    form->addRow(tr2("手机号码", "Mobile"), Edit_Phone);
    form->addRow(tr2("文化程度", "Education"), RzCBox_Education);
    form->addRow(tr2("政治面貌", "Political status"), RzCBox_Political);
    form->addRow(tr2("入场日期", "Entry date"), DTPicker_InData);
    form->addRow(tr2("IC卡", "IC card"), Edit_ICID);
    form->addRow(tr2("紧急联系人", "Emergency contact"), Edit_UrgentPer);
    form->addRow(tr2("联系方式", "Contact phone"), Edit_UrgentPhone);

    auto picture = [](const char* name) {
        auto* l = new QLabel;
        l->setObjectName(name);
        l->setFixedSize(145, 147);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet("border: 1px solid #C0C0C0; background: white;");
        return l;
    };
    Image1 = picture("Image1");
    Image1_1 = picture("Image1_1");
    auto* pics = new QHBoxLayout;
    auto* faceBox = new QVBoxLayout;
    faceBox->addWidget(new QLabel(tr2("人脸照片", "Face photo") + " *"));
    faceBox->addWidget(Image1);
    Label_FaceCheck = new QLabel;
    Label_FaceCheck->setObjectName("Label_FaceCheck");
    Label_FaceCheck->setWordWrap(true);
    // Fixed to the width of the picture above it, so that a long message wraps and does not push
    // the form wider.
    Label_FaceCheck->setFixedWidth(Image1->width());
    faceBox->addWidget(Label_FaceCheck);
    auto* idBox = new QVBoxLayout;
    idBox->addWidget(new QLabel(tr2("身份证头像", "ID card photo")));
    idBox->addWidget(Image1_1);
    pics->addLayout(faceBox);
    pics->addLayout(idBox);
    form->addRow(pics);
    auto* photoButtons = new QHBoxLayout;
    RzBmpButton5 = button("RzBmpButton5", tr2("拍  照", "Camera"), site::kPlainButton);
    RzBmpButton6 = button("RzBmpButton6", tr2("本地上传", "From file"), site::kPlainButton);
    RzBmpButton7 = button("RzBmpButton7", tr2("设备采集", "From terminal"), site::kPlainButton);
    for (QPushButton* b : {RzBmpButton5, RzBmpButton6, RzBmpButton7}) photoButtons->addWidget(b);
    form->addRow(photoButtons);
    ScrollBox1->setWidget(body);
    v->addWidget(ScrollBox1, 1);

    // The capture window is a child of the page, not of the editor panel. The button and timer
    // taken from it below are the same objects, not copies. Adding the button to the editor's
    // layout moves it out of the capture window, while the window goes on using its own pointer to
    // it.
    capture_ = new TfrmFaceCapture(conn(), persons::FaceSnapshotRoute::Worker, this);
    btnReadIDC = capture_->btnReadIDC;
    btnReadIDC->setStyleSheet(site::kPlainButton);
    tmr_autoReadIDC = capture_->tmr_autoReadIDC;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnReadIDC);
    buttons->addStretch();
    RzBBtn_AllSave = button("RzBBtn_AllSave", tr2("继续新增", "Save and add"), site::kAccentButton);
    RzBBtn_Save = button("RzBBtn_Save", tr2("保 存", "Save"), site::kAccentButton);
    RzBBtn_EditSave = button("RzBBtn_EditSave", tr2("保存", "Save"), site::kAccentButton);
    RzBitBtn21 = button("RzBitBtn21", tr2("取 消", "Cancel"), site::kPlainButton);
    for (QPushButton* b : {RzBBtn_AllSave, RzBBtn_Save, RzBBtn_EditSave, RzBitBtn21}) buttons->addWidget(b);
    v->addLayout(buttons);
}

// Builds the batch assignment, work type, import and export panels, all hidden at first. Three of
// them get a fixed size here; the work type panel does not, because it is docked at the right edge
// by placeRight().
void TfrmWorker1::buildPanels() {
    // Batch assignment.
    RzPanel34 = slidePanel("RzPanel34", this);
    RzPanel34->resize(360, 180);
    auto* bv = new QVBoxLayout(RzPanel34);
    auto* bh = new QHBoxLayout;
    bh->addWidget(new QLabel(tr2("批量分组", "Assign to a unit and team")));
    bh->addStretch();
    auto* RzBmpButton19 = button("RzBmpButton19", "X", site::kPictureButton);
    bh->addWidget(RzBmpButton19);
    bv->addLayout(bh);
    auto* bf = new QFormLayout;
    RzCBox_PName2 = combo("RzCBox_PName2");
    RzCBox_TName2 = combo("RzCBox_TName2");
    bf->addRow(tr2("参建单位：", "Unit:"), RzCBox_PName2);
    bf->addRow(tr2("班组名称：", "Team:"), RzCBox_TName2);
    bv->addLayout(bf);
    auto* bb = new QHBoxLayout;
    Button11 = button("Button11", tr2("确 定", "OK"), site::kAccentButton);
    Button12 = button("Button12", tr2("取 消", "Cancel"), site::kPlainButton);
    bb->addStretch();
    bb->addWidget(Button11);
    bb->addWidget(Button12);
    bv->addLayout(bb);
    // The closing X is a local variable, so it has to be connected here and not in
    // connectHandlers(). It runs the same handler as Cancel, which leaves a single way of closing
    // the panel.
    connect(RzBmpButton19, &QPushButton::clicked, this, &TfrmWorker1::Button12Click);

    // Work types.
    GroupBox17 = slidePanel("GroupBox17", this);
    auto* wv = new QVBoxLayout(GroupBox17);
    auto* wh = new QHBoxLayout;
    Label26 = new QLabel;
    Label26->setObjectName("Label26");
    RzBmpButton18 = button("RzBmpButton18", "X", site::kPictureButton);
    wh->addWidget(Label26);
    wh->addStretch();
    wh->addWidget(RzBmpButton18);
    wv->addLayout(wh);
    auto* wb = new QHBoxLayout;
    RzBmpButton15 = button("RzBmpButton15", tr2("新增", "Add"), site::kPictureButton);
    RzBmpButton16 = button("RzBmpButton16", tr2("修改", "Rename"), site::kPictureButton);
    RzBmpButton17 = button("RzBmpButton17", tr2("删除", "Delete"), site::kPictureButton);
    for (QPushButton* b : {RzBmpButton15, RzBmpButton16, RzBmpButton17}) wb->addWidget(b);
    wb->addStretch();
    wv->addLayout(wb);
    RzCheckTree1 = new QTreeWidget;
    RzCheckTree1->setObjectName("RzCheckTree1");
    RzCheckTree1->setHeaderHidden(true);
    // Switches off the tree's own ways of starting an edit. A double click runs the rename handler
    // instead, which lets the page note the node and its old name; code can still open the
    // in-place editor.
    RzCheckTree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzCheckTree1->setStyleSheet("QTreeWidget::item:selected { background: rgb(166,202,240); color: black; }");
    wv->addWidget(RzCheckTree1, 1);

    // Import.
    GroupBox5 = slidePanel("GroupBox5", this);
    GroupBox5->resize(560, 420);
    auto* iv = new QVBoxLayout(GroupBox5);
    auto* ih = new QHBoxLayout;
    ih->addWidget(new QLabel(tr2("人员导入", "Import workers")));
    ih->addStretch();
    auto* RzBmpButton21 = button("RzBmpButton21", "X", site::kPictureButton);
    ih->addWidget(RzBmpButton21);
    iv->addLayout(ih);
    auto* note = new QHBoxLayout;
    note->addWidget(new QLabel(tr2("请使用导入模板，编辑人员信息，点击 ", "Fill in the import template; click ")));
    RzBmpButton3 = button("RzBmpButton3", tr2("下载导入模板", "Download the template"), site::kPlainButton);
    note->addWidget(RzBmpButton3);
    note->addStretch();
    iv->addLayout(note);
    auto* files = new QFormLayout;
    // Builds one row and hands the new edit and button back through the two pointers, which fills
    // the page's members. The edit is read-only, so a path comes from the button's dialog or from
    // code, not from typing.
    auto fileRow = [&](const char* name, const char* buttonName, QLineEdit** edit, QPushButton** b) {
        auto* row = new QHBoxLayout;
        *edit = new QLineEdit;
        (*edit)->setObjectName(name);
        (*edit)->setReadOnly(true);
        *b = button(buttonName, "...", site::kPlainButton);
        row->addWidget(*edit, 1);
        row->addWidget(*b);
        return row;
    };
    files->addRow(tr2("选择人员信息文件：", "Worker file:"),
                  fileRow("RzButtonEdit2", "RzButtonEdit2Button", &RzButtonEdit2, &RzButtonEdit2Button));
    files->addRow(tr2("选择人脸照片文件：", "Photo folder:"),
                  fileRow("RzButtonEdit3", "RzButtonEdit3Button", &RzButtonEdit3, &RzButtonEdit3Button));
    iv->addLayout(files);
    auto* folderNote = new QLabel(tr2("将要导入的人脸图片文件夹与要导入的人员信息CSV文件保持同一目录；",
                                      "Keep the photo folder in the folder of the CSV file;"));
    folderNote->setWordWrap(true);
    iv->addWidget(folderNote);
    GroupBox20 = new QGroupBox;
    GroupBox20->setObjectName("GroupBox20");
    auto* gv = new QVBoxLayout(GroupBox20);
    RzProgressStatus2 = new QProgressBar;
    RzProgressStatus2->setObjectName("RzProgressStatus2");
    // The bar counts in percent, so whoever reports progress has to convert a number of rows to 0
    // to 100 first.
    RzProgressStatus2->setRange(0, 100);
    gv->addWidget(RzProgressStatus2);
    GroupBox20->hide();
    iv->addWidget(GroupBox20);
    ListImportIssues = new QListWidget;
    ListImportIssues->setObjectName("ListImportIssues");
    iv->addWidget(ListImportIssues, 1);
    auto* ib = new QHBoxLayout;
    RzBmpButton22 = button("RzBmpButton22", tr2("导 入", "Import"), site::kAccentButton);
    RzBmpButton23 = button("RzBmpButton23", tr2("取 消", "Cancel"), site::kPlainButton);
    ib->addStretch();
    ib->addWidget(RzBmpButton22);
    ib->addWidget(RzBmpButton23);
    iv->addLayout(ib);
    connect(RzBmpButton21, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton23Click);

    // Export.
    RzPanel41 = slidePanel("RzPanel41", this);
    RzPanel41->resize(340, 170);
    auto* ev = new QVBoxLayout(RzPanel41);
    ev->addWidget(new QLabel(tr2("选择导出信息", "Choose what to export")));
    rzchckbxPer = new QCheckBox(tr2("人员信息", "Worker data"));
    rzchckbxPer->setObjectName("rzchckbxPer");
    rzchckbxPic = new QCheckBox(tr2("人员图片", "Worker photos"));
    rzchckbxPic->setObjectName("rzchckbxPic");
    auto* checks = new QHBoxLayout;
    checks->addWidget(rzchckbxPer);
    checks->addWidget(rzchckbxPic);
    ev->addLayout(checks);
    RzProgressStatus3 = new QProgressBar;
    RzProgressStatus3->setObjectName("RzProgressStatus3");
    RzProgressStatus3->setRange(0, 100);
    RzProgressStatus3->hide();
    ev->addWidget(RzProgressStatus3);
    auto* eb = new QHBoxLayout;
    RzBitBtn6 = button("RzBitBtn6", tr2("确 定", "OK"), site::kAccentButton);
    RzBitBtn7 = button("RzBitBtn7", tr2("取 消", "Cancel"), site::kPlainButton);
    eb->addStretch();
    eb->addWidget(RzBitBtn6);
    eb->addWidget(RzBitBtn7);
    ev->addLayout(eb);
}

// Must run once only, since a second run would connect each signal twice and carry out every click
// twice.
void TfrmWorker1::connectHandlers() {
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmWorker1::RzBitBtn2Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TfrmWorker1::RzBitBtn4Click);
    connect(Edit_SelectStr, &QLineEdit::returnPressed, this, &TfrmWorker1::RzBitBtn2Click);
    // activated is emitted for a choice made by the user, not when code changes the index. Code
    // that resets a unit box therefore has to call the matching change handler itself, as
    // RzBitBtn4Click does.
    connect(RzCBox_PName1, &QComboBox::activated, this, &TfrmWorker1::RzCBox_PName1Change);
    connect(RzCBox_PName, &QComboBox::activated, this, &TfrmWorker1::RzCBox_PNameChange);
    connect(RzCBox_PName2, &QComboBox::activated, this, &TfrmWorker1::RzCBox_PName2Change);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmWorker1::RzBitBtn1Click);
    connect(RzBBtn_Edit, &QPushButton::clicked, this, &TfrmWorker1::RzBBtn_EditClick);
    connect(RzBBtn_Del, &QPushButton::clicked, this, &TfrmWorker1::RzBBtn_DelClick);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TfrmWorker1::RzBitBtn3Click);
    connect(Button11, &QPushButton::clicked, this, &TfrmWorker1::Button11Click);
    connect(Button12, &QPushButton::clicked, this, &TfrmWorker1::Button12Click);
    connect(RzBBtn_Save, &QPushButton::clicked, this, &TfrmWorker1::RzBBtn_SaveClick);
    connect(RzBBtn_AllSave, &QPushButton::clicked, this, &TfrmWorker1::RzBBtn_AllSaveClick);
    connect(RzBBtn_EditSave, &QPushButton::clicked, this, &TfrmWorker1::RzBBtn_EditSaveClick);
    connect(RzBitBtn21, &QPushButton::clicked, this, &TfrmWorker1::RzBitBtn21Click);
    connect(RzBmpButton14, &QPushButton::clicked, this, &TfrmWorker1::RzBitBtn21Click);
    // textEdited reports typing but not setText. Loading a worker into the editor does not run
    // these handlers, and a handler may correct the text of its own field without calling itself
    // again.
    connect(Edit_ID, &QLineEdit::textEdited, this, &TfrmWorker1::Edit_IDChange);
    connect(Edit_Phone, &QLineEdit::textEdited, this, &TfrmWorker1::Edit_PhoneChange);
    connect(Edit_UrgentPhone, &QLineEdit::textEdited, this, &TfrmWorker1::Edit_UrgentPhoneChange);
    connect(RzBmpButton5, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton5Click);
    connect(RzBmpButton6, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton6Click);
    connect(RzBmpButton7, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton7Click);
    connect(RzBmpButton8, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton8Click);
    connect(RzBmpButton15, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton15Click);
    connect(RzBmpButton16, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton16Click);
    connect(RzCheckTree1, &QTreeWidget::itemDoubleClicked, this, [this] { RzBmpButton16Click(); });
    // itemChanged also fires for ticks and for texts set by code. The edit is passed on only while
    // a rename is running, for that very node, and when the text differs from the old name, so
    // leaving a name unchanged does nothing.
    connect(RzCheckTree1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // A finished in-place edit of the node being renamed (not a tick).
        if (!renaming_ || item != renaming_ || item->text(0) == renamingFrom_) return;
        RzCheckTree1Edited(item, item->text(0));
    });
    connect(Timer_CheckTreeEditend, &QTimer::timeout, this, &TfrmWorker1::Timer_CheckTreeEditendTimer);
    connect(RzBmpButton17, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton17Click);
    connect(RzBmpButton18, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton18Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TfrmWorker1::RzBitBtn5Click);
    connect(RzButtonEdit2Button, &QPushButton::clicked, this, &TfrmWorker1::RzButtonEdit2ButtonClick);
    connect(RzButtonEdit3Button, &QPushButton::clicked, this, &TfrmWorker1::RzButtonEdit3ButtonClick);
    connect(RzBmpButton22, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton22Click);
    connect(RzBmpButton23, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton23Click);
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton3Click);
    connect(tmrShowInfo, &QTimer::timeout, this, &TfrmWorker1::tmrShowInfoTimer);
    connect(RzBmpButton4, &QPushButton::clicked, this, &TfrmWorker1::RzBmpButton4Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TfrmWorker1::RzBitBtn6Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &TfrmWorker1::RzBitBtn7Click);
    connect(Timer_MaxMin, &QTimer::timeout, this, &TfrmWorker1::Timer_MaxMinTimer);
    connect(grid_->view, &QTableView::pressed, this,
            [this](const QModelIndex& i) { DBGridEh1MouseDown(i.row(), i.column()); });
    // Clicks on the pop-up, its picture and the tool bar hide the pop-up.
    for (QWidget* w : std::initializer_list<QWidget*>{RzPanel6, Image3, RzPanel2}) w->installEventFilter(this);
}

// Hides the pop-up but does not consume the press, so it still reaches its target. A press on a
// button inside the tool bar goes to that button and not to the bar, which is why the query
// handler hides the pop-up itself.
bool TfrmWorker1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == RzPanel6 || watched == Image3 || watched == RzPanel2))
        hidePopup();
    return app::ModulePage::eventFilter(watched, event);
}

void TfrmWorker1::showEvent(QShowEvent* e) {
    app::ModulePage::showEvent(e);
    if (initialised_) return;
    // The delay lets the page appear before the lists are read from the database. If the page is
    // hidden and shown again within 100 ms, two calls are pending, and the test at the start of
    // Timer_InitFormTimer drops the second.
    QTimer::singleShot(100, this, &TfrmWorker1::Timer_InitFormTimer);
    Timer_MaxMin->start();
}

void TfrmWorker1::resizeEvent(QResizeEvent* e) {
    app::ModulePage::resizeEvent(e);
    Timer_MaxMin->start();
}

void TfrmWorker1::refresh(app::PageRefresh what) {
    switch (what) {
    // Reloads the units and, through them, the teams. All unit and team boxes go back to their
    // first item, so a choice made before the refresh is lost.
    case app::PageRefresh::Projects: CoountDevArea11(); break;
    case app::PageRefresh::Teams:
        RzCBox_PName1Change();
        RzCBox_PNameChange();
        break;
    case app::PageRefresh::Layout: frmPersonMaxMin(); break;
    default: break;
    }
}

void TfrmWorker1::Timer_InitFormTimer() {
    if (initialised_) return;
    initialised_ = true;
    // Only the exact value "1" makes the ID number required. A missing entry reads as empty and
    // means optional.
    idRequired_ = ini::readString(app::settingsPath().toStdString(), "Person", "PerID", "") == "1";
    Label47->setVisible(idRequired_);
    CoountDevArea11();
    CoountDevArea3();
    DTPicker_Birthday->setDate(QDate::currentDate());
}

// ---- lists ------------------------------------------------------------------------------

void TfrmWorker1::CoountDevArea11() {
    QStringList units;
    site::unitNames(conn(), &units);  // a failure leaves the lists empty
    fill(RzCBox_PName1, tr2("所有参建单位", "All units"), units);
    fill(RzCBox_PName, tr2("无", "None"), units);
    fill(RzCBox_PName2, tr2("无", "None"), units);
    // fill() has just put the unit boxes on their first item without a signal, so the team lists
    // still belong to the former units until these three calls refill them.
    RzCBox_PName1Change();
    RzCBox_PNameChange();
    RzCBox_PName2Change();
}

void TfrmWorker1::RzCBox_PName1Change() {
    QStringList teams;
    site::teamsOfUnit(conn(), RzCBox_PName1->currentData().toString(), &teams);
    fill(RzCBox_TName1, tr2("所有班组", "All teams"), teams);
}

void TfrmWorker1::RzCBox_PNameChange() {
    QStringList teams;
    site::teamsOfUnit(conn(), RzCBox_PName->currentData().toString(), &teams);
    // Refilling selects the first item, so changing the unit in the editor drops the team chosen
    // before. Code that loads a worker has to set the unit, call this handler, and only then
    // choose the team.
    fill(RzCBox_TName, tr2("无", "None"), teams);
}

void TfrmWorker1::RzCBox_PName2Change() {
    QStringList teams;
    const QString unit = RzCBox_PName2->currentData().toString();
    site::teamsOfUnit(conn(), unit, &teams);
    // Only the caption of the first item depends on the unit; its value is empty either way. A
    // reader of the box has to look at the unit as well to tell "all teams" from "none".
    fill(RzCBox_TName2, unit.isEmpty() ? tr2("所有班组", "All teams") : tr2("无", "None"), teams);
}

void TfrmWorker1::CoountDevArea3() {
    QStringList types;
    site::workTypeNames(conn(), &types);
    fill(RzCBox_WorkType1, tr2("所有工种", "All work types"), types);
    fill(RzCBox_WorkType, tr2("无", "None"), types);
}

// ---- listing ------------------------------------------------------------------------------

site::WorkerFilter TfrmWorker1::filter() const {
    // Takes the item data, not the captions, so the conditions hold stored values and do not
    // depend on the language. The search text is passed on as typed, without trimming.
    site::WorkerFilter f;
    f.text = Edit_SelectStr->text();
    f.unit = RzCBox_PName1->currentData().toString();
    f.team = RzCBox_TName1->currentData().toString();
    f.workType = RzCBox_WorkType1->currentData().toString();
    f.isTeam = RzCBox_IsTeam1->currentData().toString();
    // A box without a selection reports -1, which max() turns into 0, the entry for all workers,
    // before the cast.
    f.photo = static_cast<site::WorkerFilter::Photo>(std::max(0, RzCBox_Phone->currentIndex()));
    return f;
}

void TfrmWorker1::RzBitBtn2Click() {
    // The pop-up belongs to a row that the new result may move or remove.
    hidePopup();
    grid_->query(site::workerWhere(filter()));  // failures keep what the grid showed
}

void TfrmWorker1::RzBitBtn4Click() {
    Edit_SelectStr->clear();
    // The team box is left out because the call below refills it and so resets it too. The reset
    // changes only the filters: the grid keeps its rows until the next query.
    for (QComboBox* c : {RzCBox_PName1, RzCBox_WorkType1, RzCBox_IsTeam1, RzCBox_Phone}) c->setCurrentIndex(0);
    RzCBox_PName1Change();
}

// Lists one unit and team without touching the filter boxes, so the boxes do not describe what is
// shown. The next press of Query goes by the boxes again.
void TfrmWorker1::ShowNewInfo(const QString& unit, const QString& team) {
    grid_->query(site::unitTeamWhere(unit, team));
}

// ---- photo pop-up -----------------------------------------------------------------------------

void TfrmWorker1::DBGridEh1MouseDown(int row, int column) {
    const grid::GridModel& m = grid_->model();
    // Index 3 is the worker's name; a row without one counts as empty and has nothing to show. The
    // column and row tests come first, so the row is only accessed when it exists.
    if (column != kPhotoColumn || row < 0 || row >= m.rowCount() || m.rows[size_t(row)][3].isEmpty()) {
        hidePopup();
        return;
    }
    // Reads the full picture from the file, since the 80 pixel thumbnails would be too coarse
    // here. An empty path, a missing file and an unreadable image all end as a null image and show
    // the "no photo" text.
    const QImage img(photoFile(m.rows[size_t(row)][kPhotoColumn]));
    if (img.isNull()) {
        Image3->clear();
        Image3->setText(tr2("无人员照片", "No photo"));
    } else {
        Image3->setPixmap(QPixmap::fromImage(img));
    }
    const QRect cell = grid_->view->visualRect(m.index(row, column));
    // The cell's position is relative to the viewport, so it is converted to the grid and then to
    // the page, whose child the pop-up is. With the grid at 90 and the cell at 85 inside it, the
    // result is 175.
    const int y = grid_->mapTo(this, QPoint(0, 0)).y() + grid_->view->viewport()->mapTo(grid_, cell.topLeft()).y();
    // Keeps the pop-up within the page. On a page 700 high, a cell at 600 opens it at 700 - 240 =
    // 460. On a page lower than the pop-up the limit is negative, and max() puts it at the top
    // edge.
    RzPanel6->move(180, std::max(0, std::min(y, height() - RzPanel6->height())));
    RzPanel6->raise();
    RzPanel6->show();
}

void TfrmWorker1::Image3Click() { hidePopup(); }
void TfrmWorker1::hidePopup() { RzPanel6->hide(); }

// ---- layout ---------------------------------------------------------------------------------------

void TfrmWorker1::frmPersonMaxMin() { Timer_MaxMin->start(); }

void TfrmWorker1::Timer_MaxMinTimer() {
    const int w = grid_->view->width();
    // At base widths columns 0 to 9 add up to 1035, so what exceeds 1040 is shared among the seven
    // wide ones. A view of 1600 gives (1600 - 1040) / 7 = 80 for each, 1595 in all. Up to 1100 the
    // base widths stay.
    const int grow = w > 1100 ? (w - 1040) / 7 : 0;
    for (int i = 0; i < 7; ++i) grid_->view->setColumnWidth(3 + i, kBaseWidths[i] + grow);
    // The visibility test is needed because placeRight() also shows the panel; without it every
    // resize would open both.
    for (QWidget* p : std::initializer_list<QWidget*>{GroupBox4, GroupBox17})
        if (p->isVisible()) placeRight(p);
    // Comes after the editor has its new geometry. The hook must be set before the capture window
    // can be visible here.
    if (capture_->isVisible() && GroupBox4->isVisible()) capture_->hooks.place(capture_);
}

// Docks a panel at the right edge over the full height, in front of everything else, and opens it.
// A page 1000 wide puts it at 560 with a width of 440; a page 300 wide is covered completely.
void TfrmWorker1::placeRight(QWidget* panel) {
    const int w = std::min(440, width());
    panel->setGeometry(width() - w, 0, w, height());
    panel->raise();
    panel->show();
}

void TfrmWorker1::setBarsEnabled(bool on) {
    RzPanel2->setEnabled(on);
    grid_->setEnabled(on);
    // The table is switched separately: with no rows it stays disabled although the bars are
    // usable. The row count is taken at the moment of the call, so after a new listing this has to
    // be called again to match.
    grid_->view->setEnabled(on && grid_->model().rowCount() > 0);
}

// Only the two fixed texts are chosen by language. The detail is appended unchanged, so the caller
// has to supply any space or punctuation before it.
void TfrmWorker1::say(const char* zh, const char* en, const QString& detail) const {
    app::ShowMessageBoxEx(tr2(zh, en) + detail, texts::CurrentLanguage);
}

bool TfrmWorker1::ask(const QString& text) const {
    app::ShowMessageBoxEx_Choose(text, texts::CurrentLanguage);
    // The answer arrives through a shared variable, so it has to be read straight after the
    // question, before another box can overwrite it. Only 1 counts as agreement; every other value
    // is taken as no.
    return app::MessageBoxAnswer == 1;
}
