// Page "实时记录": terminal list, live pass list and the two pictures.
#include "records/TfrmState1.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/log.h"
#include "base/paths.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "visitors/visitor_server.h"

namespace {

constexpr int kLiveRows = 24;  // header row + 23 passes
constexpr int kColumns = 11;
constexpr int kWidths[kColumns] = {50, 0, 70, 65, 115, 115, 140, 80, 80, 65, 110};
constexpr double kFever = 37.3;

// $BBGGRR colours of the page.
QColor bgr(unsigned v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
const QColor kOddRow = bgr(16448250), kEvenRow = bgr(16252927), kSelected = bgr(16773360);
const QColor kOnLine = bgr(32768), kOffLine = bgr(255), kOtherState = bgr(8421504), kFeverText = bgr(255);
const QColor kTitleBar = bgr(16119285);

struct Column {
    const char* field;
    const char* title;
};
constexpr Column kDeviceColumns[] = {
    {"RecNo", "序号"},          {"Dev_State", "设备状态"}, {"Dev_Area", "设备区域"},     {"Dev_IP", "设备IP"},
    {"Dev_Name", "设备名称"},   {"Dev_Type", "设备类型"},  {"Dev_InOut", "进出方向"},    {"Dev_SN", "设备SN"},
    {"Dev_Version", "设备版本"}, {"Dev_personCount", "人员总数"},
};
constexpr Column kRecordColumns[] = {
    {"RecNo", "序号"},           {"IO_PersonCode", "人员编号"}, {"IO_Name", "人员姓名"},    {"IO_type", "记录类型"},
    {"IO_Address1", "IO_Address1"}, {"IO_Address2", "IO_Address2"}, {"IO_snaptime", "进出时间"}, {"IO_DevArea", "设备区域"},
    {"IO_DevName", "设备名称"},  {"IO_Direction", "进出方向"},  {"IO_DevIP", "设备IP"},
};

// Scene captions of columns 4 and 5 (address 1, address 2).
QString sceneTitle(int scene, int column) {
    static const char* const kTitles[][2] = {{"楼栋单元", "身份"}, {"班组", "工种"}, {"企业", "人员类型"},
                                             {"班级\\部门", "身份"}, {"科室", "岗位"}, {"科室", "职称"},
                                             {"楼栋", "身份"}};
    if (scene < 0 || scene > 6) scene = 2;
    return QString::fromUtf8(kTitles[scene][column == 4 ? 0 : 1]);
}

void setHeaders(QStandardItemModel* m, const Column* cols, int n) {
    m->setColumnCount(n);
    for (int i = 0; i < n; ++i) {
        auto* h = new QStandardItem(QString::fromUtf8(cols[i].title));
        h->setData(QString::fromUtf8(cols[i].field), Qt::UserRole);
        m->setHorizontalHeaderItem(i, h);
    }
}

QTableView* makeGrid(QWidget* parent, const char* name, QStandardItemModel* model) {
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

}  // namespace

TfrmState1::TfrmState1(QWidget* parent) : app::ModulePage("TfrmState1", "实时记录", parent) {
    setObjectName("TfrmState1");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    devModel = new QStandardItemModel(this);
    setHeaders(devModel, kDeviceColumns, 10);
    DBGridEh111 = makeGrid(this, "DBGridEh111", devModel);
    DBGridEh2 = makeGrid(this, "DBGridEh2", devModel);
    DBGridEh2->hide();
    outer->addWidget(DBGridEh111, 2);

    RzPanel2 = new QWidget(this);
    RzPanel2->setObjectName("RzPanel2");
    RzPanel2->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(RzPanel2);
    bar->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel(QString::fromUtf8("人员进出实时记录"), RzPanel2);
    Label1->setObjectName("Label1");
    RzBBtn_Temperature = new QPushButton(QString::fromUtf8("体温异常记录"), RzPanel2);
    RzBBtn_Temperature->setObjectName("RzBBtn_Temperature");
    bar->addWidget(Label1);
    bar->addSpacing(20);
    bar->addWidget(RzBBtn_Temperature);
    // Visitor records the terminals were told were not stored (a full disk).
    Label_VisitorNotStored = new QLabel(RzPanel2);
    Label_VisitorNotStored->setObjectName("Label_VisitorNotStored");
    Label_VisitorNotStored->setStyleSheet("QLabel { color: rgb(255,0,0); }");
    Label_VisitorNotStored->hide();
    bar->addSpacing(20);
    bar->addWidget(Label_VisitorNotStored);
    bar->addStretch(1);
    outer->addWidget(RzPanel2);

    RzPanel3 = new QWidget(this);
    RzPanel3->setObjectName("RzPanel3");
    auto* body = new QHBoxLayout(RzPanel3);
    body->setContentsMargins(0, 0, 0, 0);
    auto* gridHost = new QWidget(RzPanel3);
    recordModel = new QStandardItemModel(this);
    setHeaders(recordModel, kRecordColumns, kColumns);
    DBGridEh1 = makeGrid(gridHost, "DBGridEh1", recordModel);
    StringGrid1 = new QTableWidget(kLiveRows, kColumns, gridHost);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);  // row 0 is the 1-pixel header row
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setFrameShape(QFrame::NoFrame);
    // Columns wider than the page (longer titles) scroll: the titles follow.
    StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, DBGridEh1->horizontalHeader(),
            &QHeaderView::setOffset);
    body->addWidget(gridHost, 1);
    RzPanel1 = new QWidget(RzPanel3);
    RzPanel1->setObjectName("RzPanel1");
    RzPanel1->setMinimumWidth(300);
    Label2 = new QLabel(QString::fromUtf8("抓拍图片"), RzPanel1);
    Label2->setObjectName("Label2");
    Label3 = new QLabel(QString::fromUtf8("对比图片"), RzPanel1);
    Label3->setObjectName("Label3");
    Image2 = new QLabel(RzPanel1);
    Image2->setObjectName("Image2");
    Image3 = new QLabel(RzPanel1);
    Image3->setObjectName("Image3");
    for (QLabel* img : {Image2, Image3}) {
        img->setAlignment(Qt::AlignCenter);
        img->setFrameShape(QFrame::Box);
        img->setStyleSheet("QLabel { border: 1px solid rgb(192,192,192); }");
    }
    body->addWidget(RzPanel1);
    outer->addWidget(RzPanel3, 5);

    Timer_ShowInit = new QTimer(this);
    Timer_ShowInit->setInterval(100);
    Timer_ShowInit->setSingleShot(true);
    Timer_DBGridEhFont = new QTimer(this);
    Timer_DBGridEhFont->setInterval(100);
    Timer_DBGridEhFont->setSingleShot(true);
    connect(Timer_ShowInit, &QTimer::timeout, this, &TfrmState1::Timer_ShowInitTimer);
    connect(Timer_DBGridEhFont, &QTimer::timeout, this, &TfrmState1::Timer_DBGridEhFontTimer);
    connect(StringGrid1, &QTableWidget::cellClicked, this, &TfrmState1::StringGrid1SelectCell);
    connect(DBGridEh1, &QTableView::clicked, this, [this](const QModelIndex& i) { DBGridEh1CellClick(i.row()); });
    connect(RzBBtn_Temperature, &QPushButton::clicked, this, &TfrmState1::RzBBtn_TemperatureClick);
    Timer_VisitorNotStored = new QTimer(this);
    Timer_VisitorNotStored->setInterval(1000);
    connect(Timer_VisitorNotStored, &QTimer::timeout, this, &TfrmState1::ShowVisitorNotStored);
    Timer_VisitorNotStored->start();
    connectHub();
    InitGrid2();
    ShowVisitorNotStored();
}

void TfrmState1::ShowVisitorNotStored() {
    const std::size_t n = app::VisitorRecordsNotStored();
    Label_VisitorNotStored->setVisible(n > 0);
    Label_VisitorNotStored->setText(texts::InLanguage("未能保存的访客记录：", "Visitor records not stored: ") +
                                    QString::number(n));
}

void TfrmState1::connectHub() {
    records::PassHub* hub = records::passHub();
    if (!hub || hub == hub_) return;
    hub_ = hub;
    connect(hub, &records::PassHub::passStored, this, &TfrmState1::onPassStored);
}

void TfrmState1::pageLog(const QString& text) {
    app::WriteLogFile(text, QDate::currentDate().toString("yyyyMMdd") + "errorlog.txt");
}

void TfrmState1::showEvent(QShowEvent* e) {
    app::ModulePage::showEvent(e);
    FormShow();
}

void TfrmState1::resizeEvent(QResizeEvent* e) {
    app::ModulePage::resizeEvent(e);
    layoutPictures();
}

void TfrmState1::FormShow() {
    connectHub();
    QPalette p = RzPanel2->palette();
    p.setColor(QPalette::Window, kTitleBar);
    RzPanel2->setPalette(p);
    recordRows_ = 0;
    Timer_ShowInit->start();
}

void TfrmState1::Timer_ShowInitTimer() {
    InitGrid2();
    UpDevState();
}

void TfrmState1::InitGrid2() {
    const app::BasicSettings s = app::basicSettings();
    temperatureCheck_ = s.temperatureCheck;
    for (int c = 0; c < kColumns; ++c) {
        StringGrid1->setColumnWidth(c, kWidths[c]);
        DBGridEh1->setColumnWidth(c, kWidths[c]);
    }
    StringGrid1->setColumnHidden(1, true);
    DBGridEh1->setColumnHidden(1, true);
    recordModel->horizontalHeaderItem(4)->setText(sceneTitle(s.scene, 4));
    recordModel->horizontalHeaderItem(5)->setText(sceneTitle(s.scene, 5));
    auto* h10 = recordModel->horizontalHeaderItem(10);
    h10->setText(QString::fromUtf8(temperatureCheck_ ? "人体温度" : "设备IP"));
    h10->setData(temperatureCheck_ ? "IO_Temperature" : "IO_DevIP", Qt::UserRole);
    RzBBtn_Temperature->setVisible(temperatureCheck_);
    for (int r = 0; r < kLiveRows; ++r) StringGrid1->setRowHeight(r, r == 0 ? 1 : 30);
    texts::LoadStateTexts(s.scene);
    texts::applyLabels(this, texts::WindowTable.Labels, texts::isCaptioned);
    texts::applyGrids(this, texts::GridTable);
    layoutPictures();
}

void TfrmState1::layoutPictures() {
    // The pictures take the panel's width, each at most 350 wide, 700:1024.
    const int w = qMax(300, qMin(716, width() - 910));
    RzPanel1->setFixedWidth(w);
    const int pw = qMin(350, (w - 8) / 2);
    const int ph = pw * 1024 / 700;
    Label2->setGeometry(2, 10, pw, 20);
    Label3->setGeometry(pw + 6, 10, pw, 20);
    Image2->setGeometry(2, 35, pw, ph);
    Image3->setGeometry(pw + 6, 35, pw, ph);
    QWidget* host = DBGridEh1->parentWidget();
    DBGridEh1->setGeometry(0, 0, host->width(), host->height());
    // The live list covers the record grid's body, below its titles.
    const int top = qMax(1, DBGridEh1->horizontalHeader()->sizeHint().height());
    StringGrid1->setGeometry(0, top, host->width(), qMax(0, host->height() - top));
}

void TfrmState1::UpDevState() {
    if (!DM) return;
    db::Query& q = DM->QY_ShowDev;
    q.setSql("SELECT Dev_AutoId, Dev_State, Dev_Area, Dev_IP, Dev_Name, Dev_Type, Dev_InOut, Dev_SN, Dev_Version, "
             "Dev_personCount FROM FC_device WHERE Dev_State <> :na ORDER BY Dev_Area DESC, Dev_State ASC, Dev_IP DESC");
    q.clearBindings();
    q.bind("na", QString::fromUtf8("未启用"));
    if (!q.open()) return;  // the grid stays as it was
    devModel->removeRows(0, devModel->rowCount());
    const QString onLine = QString::fromUtf8("在线"), offLine = QString::fromUtf8("离线");
    int n = 0;
    for (; !q.eof(); q.next()) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QString::number(++n));
        for (int c = 1; c < 10; ++c) row << new QStandardItem(q.fieldText(kDeviceColumns[c].field));
        // Stored in Chinese; shown in the page's language.
        const QString state = row[1]->text();
        const QColor colour = state == onLine ? kOnLine : state == offLine ? kOffLine : kOtherState;
        if (state == onLine) row[1]->setText(texts::PublicText(1).isEmpty() ? state : texts::PublicText(1));
        else if (state == offLine) row[1]->setText(texts::PublicText(2).isEmpty() ? state : texts::PublicText(2));
        for (QStandardItem* it : row) {
            it->setForeground(colour);
            it->setBackground(n % 2 ? kOddRow : kEvenRow);
        }
        devModel->appendRow(row);
    }
    q.close();
    DBGridEh111->setVerticalScrollBarPolicy(n >= 7 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Timer_DBGridEhFont->start();
}

void TfrmState1::ShowRealRecord(const QString& snapPath, const QString& facePath) {
    if (!DM) return;
    db::Query& q = DM->QY_5_ShowData;
    const QString cols = "IO_AutoId, IO_PersonCode, IO_Name, IO_type, IO_Address1, IO_Address2, IO_snaptime, IO_DevArea, "
                         "IO_DevName, IO_Direction, IO_DevIP, IO_Temperature, IO_snapPicPath, IO_facePath FROM FC_InOut "
                         "ORDER BY IO_AutoId DESC";
    q.setSql(db::currentEngine() == db::Engine::SqlServer ? "SELECT TOP 23 " + cols : "SELECT " + cols + " LIMIT 23");
    q.clearBindings();
    if (!q.open()) return;
    recordModel->removeRows(0, recordModel->rowCount());
    int n = 0;
    for (; !q.eof(); q.next()) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QString::number(++n));
        for (int c = 1; c < 10; ++c) row << new QStandardItem(q.fieldText(kRecordColumns[c].field));
        row << new QStandardItem(temperatureCheck_ ? QString::number(q.field("IO_Temperature").toDouble(), 'f', 1)
                                                   : q.fieldText("IO_DevIP"));
        row[0]->setData(q.field("IO_AutoId").toLongLong(), Qt::UserRole);
        row[0]->setData(q.fieldText("IO_snapPicPath"), Qt::UserRole + 1);
        row[0]->setData(q.fieldText("IO_facePath"), Qt::UserRole + 2);
        for (QStandardItem* it : row) it->setBackground(n % 2 ? kOddRow : kEvenRow);
        recordModel->appendRow(row);
    }
    q.close();
    if (snapPath != "True") {
        Image2->clear();
        if (!snapPath.isEmpty()) GBoxShowimage(snapPath, Image2);
    }
    if (facePath != "True") {
        Image3->clear();
        if (!facePath.isEmpty()) GBoxShowimage(facePath, Image3);
    }
    const bool bar = n > (RzPanel1->height() - 35) / 30;
    DBGridEh1->setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    DBGridEh1->setColumnWidth(10, bar ? 115 : 135);
    Timer_DBGridEhFont->start();
}

void TfrmState1::Timer_DBGridEhFontTimer() {
    QFont f(QString::fromUtf8("微软雅黑"), 9);
    f.setBold(true);
    DBGridEh111->horizontalHeader()->setFont(f);
    DBGridEh1->horizontalHeader()->setFont(f);
    // Longer titles than the Chinese ones widen their columns; the live list
    // under the record grid's titles keeps the same widths.
    if (texts::CurrentLanguage == 0) return;
    texts::fitColumnTitles(DBGridEh111);
    texts::fitColumnTitles(DBGridEh1);
    for (int c = 0; c < kColumns; ++c)
        if (!DBGridEh1->isColumnHidden(c)) StringGrid1->setColumnWidth(c, DBGridEh1->columnWidth(c));
}

void TfrmState1::onPassStored(const records::StoredPass& p) {
    const QString x = temperatureCheck_ ? records::temperatureText(p.temperature) : p.devIp;
    ShowStringGridRecord(p.code, p.name, p.typeText, p.address1, p.address2, p.passTime, p.devArea, p.devName,
                         p.direction, x, p.snapPath, p.facePath, p.ioAutoId);
}

void TfrmState1::ShowStringGridRecord(const QString& code, const QString& name, const QString& typeText,
                                      const QString& address1, const QString& address2, const QString& passTime,
                                      const QString& devArea, const QString& devName, const QString& direction,
                                      const QString& temperatureOrIp, const QString& snapPath, const QString& facePath,
                                      qint64 ioAutoId) {
    recordRows_ = qMin(recordRows_ + 1, kLiveRows);
    // Every filled row one down; the one past row 23 falls off.
    for (int r = kLiveRows - 1; r >= 2; --r) {
        for (int c = 0; c < kColumns; ++c) {
            QTableWidgetItem* above = StringGrid1->takeItem(r - 1, c);
            delete StringGrid1->takeItem(r, c);
            if (above) StringGrid1->setItem(r, c, above);
        }
        if (QTableWidgetItem* no = StringGrid1->item(r, 0)) no->setText(QString::number(r));
    }
    const QString cells[kColumns] = {"1",     code,    name,    typeText, address1,       address2,
                                     passTime, devArea, devName, direction, temperatureOrIp};
    for (int c = 0; c < kColumns; ++c) {
        auto* it = new QTableWidgetItem(cells[c]);
        it->setTextAlignment(Qt::AlignCenter);
        StringGrid1->setItem(1, c, it);
    }
    StringGrid1->item(1, 0)->setData(Qt::UserRole, ioAutoId);
    colourRows();
    Image2->clear();
    if (!snapPath.isEmpty()) GBoxShowimage(snapPath, Image2);
    Image3->clear();
    if (!facePath.isEmpty()) GBoxShowimage(facePath, Image3);
}

void TfrmState1::colourRows() {
    for (int r = 1; r < kLiveRows; ++r) {
        bool fever = false;
        if (temperatureCheck_)
            if (QTableWidgetItem* t = StringGrid1->item(r, 10)) {
                bool ok = false;
                const double v = t->text().toDouble(&ok);
                fever = ok && v >= kFever - 1e-9;
            }
        for (int c = 0; c < kColumns; ++c)
            if (QTableWidgetItem* it = StringGrid1->item(r, c)) {
                it->setBackground(r % 2 ? kOddRow : kEvenRow);
                it->setForeground(fever ? kFeverText : QColor(Qt::black));
            }
    }
}

void TfrmState1::StringGrid1SelectCell(int row, int column) {
    (void)column;
    QTableWidgetItem* first = StringGrid1->item(row, 0);
    if (!first || !DM) return;
    const qint64 key = first->data(Qt::UserRole).toLongLong();
    if (key <= 0) return;
    db::Query& q = DM->QY_Z_Select3;
    q.setSql("SELECT IO_snapPicPath, IO_facePath FROM FC_InOut WHERE IO_AutoId = :id");
    q.clearBindings();
    q.bind("id", key);
    if (!q.open()) {
        pageLog("Error10029:" + q.lastError());
        return;
    }
    if (q.eof()) return;
    const QString snap = q.fieldText("IO_snapPicPath"), face = q.fieldText("IO_facePath");
    q.close();
    Image2->clear();
    if (!snap.isEmpty()) GBoxShowimage(snap, Image2);
    Image3->clear();
    if (!face.isEmpty()) GBoxShowimage(face, Image3);
}

void TfrmState1::DBGridEh1CellClick(int row) {
    QStandardItem* first = recordModel->item(row, 0);
    if (!first) return;
    const QString snap = first->data(Qt::UserRole + 1).toString(), face = first->data(Qt::UserRole + 2).toString();
    Image2->clear();
    if (!snap.isEmpty()) GBoxShowimage(snap, Image2);
    Image3->clear();
    if (!face.isEmpty()) GBoxShowimage(face, Image3);
}

bool TfrmState1::GBoxShowimage(const QString& path, QLabel* image) {
    QImageReader reader(app::ProgramFolder() + app::normalizeStoredPath(path));
    const QImage img = reader.read();
    if (img.isNull()) {
        image->clear();
        pageLog("Error10018_3 GBoxShowimage:" + reader.errorString());
        return false;
    }
    image->setPixmap(QPixmap::fromImage(img.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void TfrmState1::refresh(app::PageRefresh what) {
    if (what == app::PageRefresh::Devices || what == app::PageRefresh::DevicesAlt) UpDevState();
    if (what == app::PageRefresh::Layout) {
        InitGrid2();
        ShowRealRecord("True", "True");
    }
}

void TfrmState1::RzBBtn_TemperatureClick() { emit temperatureRecordsAsked(); }
