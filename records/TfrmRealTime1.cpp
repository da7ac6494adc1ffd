// Page "实时监控".
#include "records/TfrmRealTime1.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/log.h"
#include "base/paths.h"
#include "devices/TDemoFun_Unit.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/apply.h"
#include "foundation/ui/msgbox.h"
#include "records/record_export.h"

namespace {

const char* const kChannelTitles[] = {"通道一", "通道二", "通道三", "通道四"};
const char* const kNoLiveVideo = "实时视频不可用";
const char* const kNotConnected = "未连接";

struct SceneCaption {
    const char *detail1, *detail2;
};
constexpr SceneCaption kScenes[] = {{"楼栋单元", "身份"}, {"班组", "工种"}, {"企业", "类型"}, {"班级\\部门", "身份"},
                                    {"科室", "岗位"},     {"科室", "职称"}, {"楼栋", "身份"}};

// The page's dated log: LOG/yyyymmdd/yyyymmdd<name>.
void pageLog(const QString& text, const QString& name) {
    app::WriteLogFile(text, QDate::currentDate().toString("yyyyMMdd") + name);
}

QString ipOfNode(const QString& text) {
    const int i = text.indexOf(';');
    return i < 0 ? QString() : text.mid(i + 1);
}

bool loadJpeg(const QString& stored, QLabel* image) {
    image->clear();
    const QString rel = records::safeSourcePath(stored);
    if (rel.isEmpty()) return false;
    QImageReader r(app::ProgramFolder() + rel, "jpeg");
    const QImage img = r.read();
    if (img.isNull()) return false;
    image->setPixmap(QPixmap::fromImage(img));
    return true;
}

}  // namespace

TfrmRealTime1::TfrmRealTime1(QWidget* parent) : app::ModulePage("TfrmRealTime1", "实时监控", parent) {
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    RzPanel1 = new QWidget(this);
    auto* tools = new QGridLayout(RzPanel1);
    Edit_Address1 = new QLineEdit(RzPanel1);
    Edit_Address1->setPlaceholderText("设备名称/IP");
    RzBmpButton20 = new QPushButton("搜索", RzPanel1);
    RzBitBtn2 = new QPushButton("开始", RzPanel1);
    RzBmpButton1 = new QPushButton("停止", RzPanel1);
    RzBmpButton3 = new QPushButton("开门", RzPanel1);
    tools->addWidget(Edit_Address1, 0, 0, 1, 2);
    tools->addWidget(RzBmpButton20, 0, 2);
    tools->addWidget(RzBitBtn2, 1, 0);
    tools->addWidget(RzBmpButton1, 1, 1);
    tools->addWidget(RzBmpButton3, 1, 2);
    left->addWidget(RzPanel1);
    RzCheckTree2 = new QTreeWidget(this);
    RzCheckTree2->setHeaderHidden(true);
    RzCheckTree2->setIndentation(20);
    RzCheckTree2->setMaximumWidth(260);
    left->addWidget(RzCheckTree2, 1);
    top->addLayout(left);

    RzP2 = new QWidget(this);
    RzP2->setStyleSheet("background:white;");
    auto* grid = new QGridLayout(RzP2);
    for (int n = 0; n < 4; ++n) {
        Channel& c = channels[size_t(n)];
        c.box = new QWidget(RzP2);
        c.box->setObjectName(QString("GBox%1").arg(n + 1));
        c.box->setStyleSheet(QString("#GBox%1 { border: 1px solid silver; }").arg(n + 1));
        auto* g = new QGridLayout(c.box);
        c.title = new QLabel(kChannelTitles[n], c.box);
        c.title->setObjectName(QString("Label%1_1").arg(n + 1));
        c.video = new QLabel(kNotConnected, c.box);
        c.video->setAlignment(Qt::AlignCenter);
        c.video->setStyleSheet("background:gray;color:white;");
        c.video->setMinimumSize(150, 210);
        c.video->setWordWrap(true);
        c.snapshot = new QLabel(c.box);
        c.comparison = new QLabel(c.box);
        for (QLabel* l : {c.snapshot, c.comparison}) {
            l->setScaledContents(true);
            l->setMinimumSize(100, 140);
            l->setFrameShape(QFrame::Box);
        }
        g->addWidget(c.title, 0, 0);
        auto* snapCaption = new QLabel("抓拍图片", c.box);
        snapCaption->setObjectName(QString("Label%1_2").arg(n + 1));
        auto* faceCaption = new QLabel("对比图片", c.box);
        faceCaption->setObjectName(QString("Label%1_3").arg(n + 1));
        g->addWidget(snapCaption, 0, 1, 1, 2);
        g->addWidget(faceCaption, 0, 3, 1, 2);
        c.videoNote = new QLabel(texts::PageCaption(kNoLiveVideo), c.box);
        c.videoNote->setAlignment(Qt::AlignCenter);
        c.videoNote->hide();
        g->addWidget(c.video, 1, 0, 4, 1);
        g->addWidget(c.videoNote, 5, 0);
        g->addWidget(c.snapshot, 1, 1, 1, 2);
        g->addWidget(c.comparison, 1, 3, 1, 2);
        const char* const captions[3][2] = {{"姓名：", ""}, {"方向：", ""}, {"时间：", "温度："}};
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 4; ++k) {
                QLabel* l = new QLabel(c.box);
                l->setObjectName(QString("Label%1_%2_%3").arg(n + 1).arg(r + 1).arg(k + 1));
                if (k == 0) l->setText(captions[r][0]);
                if (k == 2) l->setText(captions[r][1]);
                c.rows[size_t(r)][size_t(k)] = l;
                g->addWidget(l, 2 + r, 1 + k);
            }
        }
        grid->addWidget(c.box, n / 2, n % 2);
    }
    top->addWidget(RzP2, 1);

    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmRealTime1::RzBitBtn2Click);
    connect(RzBmpButton1, &QPushButton::clicked, this, &TfrmRealTime1::RzBmpButton1Click);
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmRealTime1::RzBmpButton3Click);
    connect(RzBmpButton20, &QPushButton::clicked, this, &TfrmRealTime1::RzBmpButton20Click);
    InitSceneMarShow();
    CoountDevArea();
    connectHub();
}

TDemoFun_Unit& TfrmRealTime1::demo() {
    static TDemoFun_Unit own;  // the wrapper keeps no state
    return demo_ ? *demo_ : own;
}

void TfrmRealTime1::connectHub() {
    records::PassHub* hub = records::passHub();
    if (!hub || hub == hub_) return;
    hub_ = hub;
    connect(hub, &records::PassHub::passStored, this, &TfrmRealTime1::onPass);
}

void TfrmRealTime1::showEvent(QShowEvent* e) {
    app::ModulePage::showEvent(e);
    connectHub();
}

void TfrmRealTime1::refresh(app::PageRefresh what) {
    if (what == app::PageRefresh::Devices || what == app::PageRefresh::DevicesAlt) CoountDevArea();
}

void TfrmRealTime1::InitSceneMarShow() {
    const app::BasicSettings s = app::basicSettings();
    const bool temperature = s.temperatureCheck;
    for (auto& c : channels) {
        if (s.scene >= 0 && s.scene <= 6) {
            c.rows[0][2]->setText(QString(kScenes[s.scene].detail1) + "：");
            c.rows[1][2]->setText(QString(kScenes[s.scene].detail2) + "：");
        }
        c.rows[2][2]->setVisible(temperature);
        c.rows[2][3]->setVisible(temperature);
    }
    texts::LoadRealTimeTexts(s.scene);
    ChangeCurrColor();
}

void TfrmRealTime1::ChangeCurrColor() {
    texts::applyLabels(this, texts::WindowTable.Labels, texts::isLabel);
    if (!texts::WindowTexts[0].isEmpty()) Edit_Address1->setPlaceholderText(texts::WindowTexts[0]);
    notConnected_ = texts::WindowTexts[1].isEmpty() ? QString(kNotConnected) : texts::WindowTexts[1];
    for (int n = 0; n < 4; ++n) {
        channelTitles_[size_t(n)] = QString(kChannelTitles[n]);
        for (const texts::TML_RzLabel& l : texts::WindowTable.Labels)
            if (l.Name == QString("Label%1_1").arg(n + 1) && !l.Caption.isNull()) {
                channelTitles_[size_t(n)] = l.Caption;
                break;
            }
    }
    texts::applyPageCaptions(this);
}

void TfrmRealTime1::CoountDevArea() {
    if (!DM) return;
    RzCheckTree2->clear();
    struct Area {
        int id;
        QString name;
        QTreeWidgetItem* node;
    };
    std::vector<Area> areas;
    db::Query q(DM->ADOConn1);
    q.setSql("SELECT DA_AutoID, DA_AreaLev, DA_AreaName, DA_AreaID FROM FC_DevArea ORDER BY DA_AreaLev, DA_AutoID");
    if (q.open()) {
        for (; !q.eof(); q.next()) {
            QTreeWidgetItem* node = nullptr;
            if (q.fieldText("DA_AreaLev") == "1") {
                node = new QTreeWidgetItem(RzCheckTree2, {q.fieldText("DA_AreaName")});
            } else {
                for (const Area& a : areas)
                    if (a.node && QString::number(a.id) == q.fieldText("DA_AreaID")) {
                        node = new QTreeWidgetItem(a.node, {q.fieldText("DA_AreaName")});
                        break;
                    }
            }
            if (node) node->setCheckState(0, Qt::Unchecked);
            areas.push_back({q.fieldInt("DA_AutoID"), q.fieldText("DA_AreaName"), node});
        }
    } else {
        pageLog("Error10001:" + q.lastError(), "ErrorLog.txt");
    }
    records::ChannelTable& t = records::channelTable();
    records::loadChannelBinding(DM->ADOConn1, t);
    db::Query d(DM->ADOConn1);
    d.setSql("SELECT Dev_IP, Dev_Name, Dev_Area FROM FC_device WHERE (Dev_State IS NULL OR Dev_State <> :off) "
             "ORDER BY Dev_AutoId");
    d.bind("off", "未启用");
    if (d.open()) {
        for (; !d.eof(); d.next())
            for (const Area& a : areas)
                if (a.node && a.name == d.fieldText("Dev_Area")) {
                    auto* n = new QTreeWidgetItem(a.node, {d.fieldText("Dev_Name") + ";" + d.fieldText("Dev_IP")});
                    n->setCheckState(0, Qt::Unchecked);
                    break;
                }
    }
    RzCheckTree2->expandAll();
    for (int i = 0; i < 4; ++i) {
        if (!t[size_t(i)].bound) {
            showChannelState(i);
            continue;
        }
        if (QTreeWidgetItem* n = terminalNode(t[size_t(i)].ip)) n->setCheckState(0, Qt::Checked);
        showChannelState(i);
    }
}

QTreeWidgetItem* TfrmRealTime1::terminalNode(const QString& ip) const {
    for (QTreeWidgetItemIterator it(RzCheckTree2); *it; ++it)
        if (ipOfNode((*it)->text(0)) == ip) return *it;
    return nullptr;
}

void TfrmRealTime1::showChannelState(int i) {
    const records::TRealTimeVideoInfo& e = records::channelTable()[size_t(i)];
    Channel& c = channels[size_t(i)];
    if (!e.bound) {
        c.title->setText(channelTitles_[size_t(i)]);
        c.video->clear();
        c.video->setText(notConnected_);
        c.videoNote->hide();
        return;
    }
    c.title->setText(e.name);
    c.videoNote->show();
    // No stream is decoded: the terminal's newest snapshot stands in.
    const QString snap = DM ? records::latestSnapshot(DM->ADOConn1, e.ip) : QString();
    QLabel probe;
    if (!snap.isEmpty() && loadJpeg(snap, &probe)) {
        c.video->setPixmap(probe.pixmap().scaled(c.video->size(), Qt::KeepAspectRatio));
        c.video->setToolTip(texts::PageCaption(kNoLiveVideo));
    } else {
        c.video->clear();
        c.video->setText(texts::PageCaption(kNoLiveVideo));
    }
}

std::vector<records::CheckedTerminal> TfrmRealTime1::checkedTerminals(bool* anyChecked) const {
    std::vector<records::CheckedTerminal> out;
    if (anyChecked) *anyChecked = false;
    for (QTreeWidgetItemIterator it(RzCheckTree2); *it; ++it) {
        if ((*it)->checkState(0) != Qt::Checked) continue;
        if (anyChecked) *anyChecked = true;
        const QString text = (*it)->text(0);
        const int sep = text.indexOf(';');
        if (sep < 0) continue;
        out.push_back({text.left(sep), text.mid(sep + 1)});
    }
    return out;
}

void TfrmRealTime1::RzBitBtn2Click() {
    if (!DM) return;
    bool any = false;
    const auto checked = checkedTerminals(&any);
    records::ChannelTable& t = records::channelTable();
    if (!any) {
        app::ShowMessageBox(24, texts::CurrentLanguage);
        return;
    }
    if (checked.size() > 4) app::ShowMessageBox(31, texts::CurrentLanguage);
    records::assignChannels(t, checked);
    pageLog("选择实时视频管理操作", "RADiro.txt");
    QString error;
    if (!records::storeChannelBinding(DM->ADOConn1, t, &error))
        pageLog("Error10027:" + error, "ErrorLog.txt");
    for (int i = 0; i < 4; ++i) {
        const auto& e = t[size_t(i)];
        if (e.bound) {
            for (const auto& row : channels[size_t(i)].rows) {
                row[1]->clear();
                row[3]->clear();
            }
        }
        showChannelState(i);
    }
}

void TfrmRealTime1::RzBmpButton1Click() {
    if (!DM) return;
    app::ShowMessageBoxEx_ChooseEx(32, texts::CurrentLanguage);
    if (app::MessageBoxAnswer != 1) return;
    records::ChannelTable& t = records::channelTable();
    for (const auto& term : checkedTerminals(nullptr)) {
        if (QTreeWidgetItem* n = terminalNode(term.ip)) n->setCheckState(0, Qt::Unchecked);
        for (int i = 0; i < 4; ++i) {
            auto& e = t[size_t(i)];
            if (e.ip != term.ip) continue;
            db::Query u(DM->ADOConn1);
            u.setSql("UPDATE FC_device SET Dev_Video = 0 WHERE Dev_IP = :ip");
            u.bind("ip", term.ip);
            if (!u.execSql()) pageLog("Error10027:" + u.lastError(), "ErrorLog.txt");
            channels[size_t(i)].video->clear();
            channels[size_t(i)].video->setText(notConnected_);
            channels[size_t(i)].videoNote->hide();
            break;
        }
    }
}

void TfrmRealTime1::RzBmpButton3Click() {
    const auto checked = checkedTerminals(nullptr);
    if (checked.empty()) {
        app::ShowMessageBox(24, texts::CurrentLanguage);
        return;
    }
    QStringList names;
    for (const auto& c : checked) names << c.name;
    app::ShowMessageBoxEx_Choose("确定要打开所选设备的门吗？\r" + names.join("、"), texts::CurrentLanguage);
    if (app::MessageBoxAnswer != 1) return;
    for (const auto& c : checked) {
        if (demo().GateSetup(0, c.ip, 1) == 0) {
            if (QTreeWidgetItem* n = terminalNode(c.ip)) n->setCheckState(0, Qt::Unchecked);
        }
    }
}

void TfrmRealTime1::RzBmpButton20Click() {
    const QString s = Edit_Address1->text();
    if (s.isEmpty()) return;
    for (QTreeWidgetItemIterator it(RzCheckTree2); *it; ++it)
        if ((*it)->text(0).contains(s)) {
            RzCheckTree2->setCurrentItem(*it);
            return;
        }
}

void TfrmRealTime1::onPass(const records::StoredPass& p) {
    ShowRecord(p.code, p.name, p.typeText, p.address1, p.address2, p.passTime, p.devArea, p.devName, p.direction,
               p.devIp, p.snapPath, p.facePath, p.temperature > 0 ? QString::number(p.temperature, 'f', 1) : QString());
}

void TfrmRealTime1::ShowRecord(const QString& code, const QString& name, const QString& type, const QString& detail1,
                               const QString& detail2, const QString& passTime, const QString& devArea,
                               const QString& devName, const QString& direction, const QString& devIp,
                               const QString& snapPath, const QString& facePath, const QString& temperature) {
    const int i = records::channelOf(records::channelTable(), devIp);
    if (i < 0) return;
    GBoxShowRecord(i + 1, code.isEmpty() ? type : name, detail1, detail2, passTime, devArea, devName, direction,
                   snapPath, facePath, temperature);
}

void TfrmRealTime1::GBoxShowRecord(int channel, const QString& shownName, const QString& detail1,
                                   const QString& detail2, const QString& passTime, const QString&,
                                   const QString& devName, const QString& direction, const QString& snapPath,
                                   const QString& facePath, const QString& temperature) {
    if (channel < 1 || channel > 4) return;
    Channel& c = channels[size_t(channel - 1)];
    c.title->setText(devName);
    c.rows[0][1]->setText(shownName);
    c.rows[0][3]->setText(detail1);
    c.rows[1][1]->setText(direction);
    c.rows[1][3]->setText(detail2);
    c.rows[2][1]->setText(passTime);
    c.rows[2][3]->setText(temperature);
    c.box->setStyleSheet(QString("#GBox%1 { border: 1px solid #73C3DC; }").arg(channel));
    loadJpeg(snapPath, c.snapshot);
    loadJpeg(facePath, c.comparison);
    // The newest snapshot also stands in for the video.
    if (!c.snapshot->pixmap().isNull()) {
        c.video->setPixmap(c.snapshot->pixmap().scaled(c.video->size(), Qt::KeepAspectRatio));
        c.video->setToolTip(texts::PageCaption(kNoLiveVideo));
    }
}
