// Visitor settings page.
#include "app/TfrmVisitorSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "foundation/data/TDM.h"
#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "visitors/visitor_settings.h"

namespace {

// The address part of a terminal node's caption "name;address" ("" when
// none); a name may hold ';', an address never does.
QString captionAddress(const QString& caption) {
    const int semi = caption.lastIndexOf(';');
    return semi < 0 ? QString() : caption.mid(semi + 1).trimmed();
}

}  // namespace

TfrmVisitorSet::TfrmVisitorSet(QWidget* parent) : QWidget(parent) {
    setObjectName("frmVisitorSet");
    setWindowTitle("访客设置");
    rzpnlValid = new QLabel("选择授权设备", this);
    rzpnlValid->setObjectName("rzpnlValid");
    RzCheckTree1 = new QTreeWidget(this);
    RzCheckTree1->setObjectName("RzCheckTree1");
    RzCheckTree1->setHeaderHidden(true);
    rzchckbxSet = new QCheckBox("开启访客审核模式", this);
    rzchckbxSet->setObjectName("rzchckbxSet");
    RzRadioButton1 = new QRadioButton("有效期限", this);
    RzRadioButton1->setObjectName("RzRadioButton1");
    RzRadioButton2 = new QRadioButton("有效时长", this);
    RzRadioButton2->setObjectName("RzRadioButton2");
    rzdtmpckrvalidTime = new QTimeEdit(QTime(23, 59, 59), this);
    rzdtmpckrvalidTime->setObjectName("rzdtmpckrvalidTime");
    rzdtmpckrvalidTime->setDisplayFormat("HH:mm:ss");
    RzComboBox6 = new QComboBox(this);
    RzComboBox6->setObjectName("RzComboBox6");
    RzComboBox6->setEditable(true);
    for (int h = 1; h <= 24; ++h) RzComboBox6->addItem(QString::number(h));
    RzComboBox6->setCurrentText("6");
    RzLabel1 = new QLabel("小时 ", this);
    RzLabel1->setObjectName("RzLabel1");
    RzLabelWindow = new QLabel(this);
    RzLabelWindow->setObjectName("RzLabelWindow");
    btnSave = new QPushButton("保存", this);
    btnSave->setObjectName("btnSave");
    auto* g = new QGridLayout(this);
    g->addWidget(rzpnlValid, 0, 0, 1, 3);
    g->addWidget(RzCheckTree1, 1, 0, 6, 1);
    g->addWidget(rzchckbxSet, 1, 1, 1, 2);
    g->addWidget(RzRadioButton1, 2, 1);
    g->addWidget(rzdtmpckrvalidTime, 2, 2);
    g->addWidget(RzRadioButton2, 3, 1);
    g->addWidget(RzComboBox6, 3, 2);
    g->addWidget(RzLabel1, 3, 3);
    g->addWidget(RzLabelWindow, 4, 1, 1, 3);
    g->addWidget(btnSave, 5, 1);
    g->setColumnStretch(0, 1);

    Timer_ShowInit = new QTimer(this);
    Timer_ShowInit->setObjectName("Timer_ShowInit");
    Timer_ShowInit->setSingleShot(true);
    Timer_ShowInit->setInterval(100);
    connect(Timer_ShowInit, &QTimer::timeout, this, &TfrmVisitorSet::Timer_ShowInitTimer);
    connect(btnSave, &QPushButton::clicked, this, &TfrmVisitorSet::btnSaveClick);
    connect(RzRadioButton1, &QRadioButton::clicked, this, &TfrmVisitorSet::RzRadioButton1Click);
    connect(RzRadioButton2, &QRadioButton::clicked, this, &TfrmVisitorSet::RzRadioButton2Click);
    connect(RzComboBox6, &QComboBox::currentTextChanged, this, &TfrmVisitorSet::RzComboBox6Change);
    connect(rzdtmpckrvalidTime, &QTimeEdit::timeChanged, this, &TfrmVisitorSet::rzdtmpckrvalidTimeChange);
    connect(rzchckbxSet, &QCheckBox::clicked, this, &TfrmVisitorSet::rzchckbxSetClick);
}

void TfrmVisitorSet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

void TfrmVisitorSet::FormShow() {
    texts::LoadVisitorSetTexts();
    texts::applyLabels(this, texts::WindowTable.Labels, texts::isCaptioned);
    Timer_ShowInit->start();
}

int TfrmVisitorSet::hours() const {
    bool ok = false;
    const int h = RzComboBox6->currentText().trimmed().toInt(&ok);
    return ok && h > 0 ? h : 1;
}

void TfrmVisitorSet::Timer_ShowInitTimer() {
    Timer_ShowInit->stop();
    RzCheckTree1->clear();
    storedMode_.clear();
    if (!DM || !DM->ADOConn1.isOpen()) return;
    db::Connection& c = DM->ADOConn1;
    // Areas: level "1" roots, others under their loaded parent.
    std::map<QString, QTreeWidgetItem*> byId;
    std::vector<std::pair<QString, QTreeWidgetItem*>> byName;
    std::vector<app::VisitorAreaRow> areas;
    app::readVisitorAreas(c, &areas);
    for (const app::VisitorAreaRow& a : areas) {
        QTreeWidgetItem* item = nullptr;
        if (a.level == "1") {
            item = new QTreeWidgetItem(RzCheckTree1);
        } else {
            auto parent = byId.find(a.areaId);
            if (parent == byId.end()) continue;
            item = new QTreeWidgetItem(parent->second);
        }
        item->setText(0, a.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        item->setCheckState(0, Qt::Unchecked);
        byId[a.autoId] = item;
        byName.emplace_back(a.name, item);
    }
    // Terminals under the first area of their name.
    std::vector<app::VisitorTerminalRow> terminalRows;
    app::readVisitorTerminals(c, &terminalRows);
    std::vector<app::VisitorSetRow> setRows;
    app::readVisitorSetRows(c, &setRows);
    int terminals = 0;
    for (const app::VisitorTerminalRow& t : terminalRows) {
        QTreeWidgetItem* parent = nullptr;
        for (auto& [name, item] : byName)
            if (name == t.area) {
                parent = item;
                break;
            }
        if (!parent) continue;
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, t.name + ";" + t.ip);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        ++terminals;
        auto set = std::find_if(setRows.begin(), setRows.end(),
                                [&](const app::VisitorSetRow& r) { return r.ip == t.ip.trimmed(); });
        if (set == setRows.end()) continue;
        rzchckbxSet->setChecked(set->needSet);
        storedMode_ = set->mode;
        windowText_ = set->window;
        const QStringList times = windowText_.split(',');
        if (storedMode_ == "0") {
            RzRadioButton1->setChecked(true);
            if (times.size() >= 2) rzdtmpckrvalidTime->setTime(QTime::fromString(times[1], "hh:mm:ss"));
        } else if (storedMode_ == "1") {
            RzRadioButton2->setChecked(true);
            RzLabelWindow->setText(app::windowDisplay(windowText_));
            if (!set->hours.isEmpty()) RzComboBox6->setCurrentText(set->hours);
        }
    }
    btnSave->setEnabled(terminals > 0);
    // Check every terminal whose caption's address is that of a settings row.
    for (const app::VisitorSetRow& r : setRows)
        for (QTreeWidgetItemIterator it(RzCheckTree1); *it; ++it)
            if (!r.ip.isEmpty() && captionAddress((*it)->text(0)) == r.ip && (*it)->childCount() == 0)
                (*it)->setCheckState(0, Qt::Checked);
    rzdtmpckrvalidTime->setEnabled(RzRadioButton1->isChecked());
    RzComboBox6->setEnabled(RzRadioButton2->isChecked());
}

void TfrmVisitorSet::RzRadioButton1Click() {
    rzdtmpckrvalidTime->setEnabled(true);
    RzComboBox6->setEnabled(false);
    windowText_ = app::deadlineWindow(rzdtmpckrvalidTime->time());
    RzLabelWindow->clear();
}

void TfrmVisitorSet::RzRadioButton2Click() {
    RzComboBox6->setEnabled(true);
    rzdtmpckrvalidTime->setEnabled(false);
    if (storedMode_ != "1") {
        windowText_ = app::durationWindow(clock_(), hours());
        RzLabelWindow->setText(app::windowDisplay(windowText_) + " ");
    }
}

void TfrmVisitorSet::RzComboBox6Change() {
    if (!RzRadioButton2->isChecked()) return;
    windowText_ = app::durationWindow(clock_(), hours());
    RzLabelWindow->setText(app::windowDisplay(windowText_) + " ");
}

void TfrmVisitorSet::rzdtmpckrvalidTimeChange() {
    if (RzRadioButton1->isChecked()) windowText_ = app::deadlineWindow(rzdtmpckrvalidTime->time());
}

void TfrmVisitorSet::rzchckbxSetClick() {}

void TfrmVisitorSet::btnSaveClick() {
    if (!DM) return;
    db::Connection& c = DM->ADOConn1;
    const int lang = texts::CurrentLanguage;
    std::vector<QTreeWidgetItem*> checked;
    for (QTreeWidgetItemIterator it(RzCheckTree1); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked) checked.push_back(*it);
    if (checked.empty() && app::countVisitorSetRows(c, false) == 0) {
        app::ShowMessageBox(29, lang);
        Timer_ShowInitTimer();
        return;
    }
    // Switching audit mode off while visitors wait for audit needs a yes.
    const bool auditWasOn = app::countVisitorSetRows(c, true) > 0;
    if (auditWasOn && !rzchckbxSet->isChecked() && app::countVisitorsAwaitingAudit(c) > 0) {
        app::ShowMessageBoxEx_Choose("有访客尚未审核，确定关闭访客审核模式吗？", lang);
        if (app::MessageBoxAnswer != 1) {
            rzchckbxSet->setChecked(true);
            return;
        }
    }
    const bool deadline = RzRadioButton1->isChecked();
    std::vector<app::VisitorSetRow> rows;
    for (QTreeWidgetItem* item : checked) {
        const QString caption = item->text(0);
        const int semi = caption.lastIndexOf(';');
        if (semi < 0 || windowText_.isEmpty()) continue;
        app::VisitorSetRow r;
        r.name = caption.left(semi);
        r.ip = captionAddress(caption);
        r.needSet = rzchckbxSet->isChecked();
        r.window = windowText_;
        r.hours = deadline ? QString("0") : RzComboBox6->currentText().trimmed();
        r.mode = deadline ? "0" : "1";
        rows.push_back(r);
    }
    QString error;
    const int written = app::replaceVisitorSetRows(c, rows, QDateTime::currentDateTime(), &error);
    if (!error.isEmpty()) app::ShowMessageBox_exception(23, lang, error);
    else app::LoadVisitorDeviceSettings(c);  // the list follows every stored save, an empty one too
    if (written > 0) {
        app::ShowMessageBox(30, lang);
    } else if (error.isEmpty()) {
        app::ShowMessageBox(29, lang);
    }
    emit settingsSaved();
}
