// The device page's parameter panel: opening it on the first ticked
// terminal, the group bar, the result lines, the reconnect, and the network
// group with its change worker. Device calls run off the UI thread; the
// panel shows that it waits and takes no input meanwhile.
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/log.h"
#include "db/connection.h"
#include "devices/TDemoFun_Unit.h"
#include "devices/TfrmDevManage1.h"
#include "devices/terminal_table.h"
#include "devices/TfrmDevManage1_groups.h"
#include "devices/upkeep.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "visitors/visitor_settings.h"

namespace {

struct Group {
    const char* zh;
    const char* en;
    int number;
};
// The bar in its order; "回调参数" (2) is not offered.
constexpr Group kGroups[] = {{"网络参数", "Network", 1},          {"基础参数", "Basic", 3},
                             {"识别参数", "Recognition", 4},      {"串口参数", "Serial port", 10},
                             {"外设参数", "Peripherals", 5},      {"视频设置", "Video", 6},
                             {"配置维护", "Configuration", 9},    {"设备维护", "Maintenance", 7},
                             {"设备信息", "Device information", 8}};

const char* kPanel = "#F5F5F5";      // 16119285
const char* kAccent = "#73C3DC";     // 14467955
const char* kHover = "#E3E4E5";      // 14935269

QString stamp() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }

QString connectFailure(const QString& ip) {
    return "【" + ip + "】" +
           texts::InLanguage("设备连接失败，请确定网络通讯正常，再进行参数设置。",
                             "Device connection failed, please check the network before setting parameters.");
}

int lang() { return texts::CurrentLanguage; }

}  // namespace

void TfrmDevManage1::buildParamPanel() {
    ParamPanel = new QWidget(this);
    ParamPanel->setObjectName("ParamPanel");
    ParamPanel->setAutoFillBackground(true);
    ParamPanel->setStyleSheet(QString("#ParamPanel { background: %1; }").arg(kPanel));
    auto* outer = new QVBoxLayout(ParamPanel);
    auto* title = new QHBoxLayout;
    auto* caption = new QLabel(texts::InLanguage("参数设置", "Parameters") + "  IP:", ParamPanel);
    Label4 = new QLabel(ParamPanel);
    Label4->setObjectName("Label4");
    waitLabel = new QLabel(texts::InLanguage("正在与设备通讯，请稍候。。。", "Talking to the device, please wait..."),
                           ParamPanel);
    waitLabel->setObjectName("waitLabel");
    waitLabel->setStyleSheet(QString("color: %1; font-weight: bold;").arg(kAccent));
    waitLabel->hide();
    RzBmpButton9 = new QPushButton("X", ParamPanel);
    RzBmpButton9->setObjectName("RzBmpButton9");
    title->addWidget(caption);
    title->addWidget(Label4);
    title->addSpacing(20);
    title->addWidget(waitLabel);
    title->addStretch();
    title->addWidget(RzBmpButton9);
    outer->addLayout(title);
    auto* body = new QHBoxLayout;
    groupBar = new QWidget(ParamPanel);
    groupBar->setObjectName("groupBar");
    auto* bar = new QVBoxLayout(groupBar);
    bar->setContentsMargins(0, 0, 0, 0);
    for (const Group& g : kGroups) {
        auto* b = new QPushButton(texts::InLanguage(g.zh, g.en), groupBar);
        b->setObjectName(QString("RzGroup%1").arg(g.number));
        b->setFlat(true);
        b->setMinimumHeight(34);
        bar->addWidget(b);
        RzGroups.push_back(b);
        groupNumbers.push_back(g.number);
        connect(b, &QPushButton::clicked, this, [this, n = g.number] { openGroup(n); });
    }
    bar->addStretch();
    groupBar->setFixedWidth(140);
    body->addWidget(groupBar);
    groupPanels = new QStackedWidget(ParamPanel);
    for (int n = 1; n <= 10; ++n) {
        auto* p = new QWidget(groupPanels);
        p->setObjectName(QString("RzPGroup%1").arg(n));
        new QHBoxLayout(p);
        RzPGroups.push_back(p);
        groupPanels->addWidget(p);
    }
    body->addWidget(groupPanels, 1);
    outer->addLayout(body, 1);
    ResultList = new QPlainTextEdit(ParamPanel);
    ResultList->setObjectName("ResultList");
    ResultList->setReadOnly(true);
    ResultList->setPlainText(texts::InLanguage("返回信息：", "Returned information:"));

    // Network group.
    QWidget* net = RzPGroups[0];
    auto* form = new QWidget(net);
    auto* grid = new QGridLayout(form);
    auto edit = [&](QLineEdit*& e, const char* name, const char* label, const char* def, int row) {
        e = new QLineEdit(def, form);
        e->setObjectName(name);
        grid->addWidget(new QLabel(QString::fromUtf8(label), form), row, 0);
        grid->addWidget(e, row, 1);
    };
    edit(Edit_NewIP, "Edit_NewIP", "设备IP：", "192.168.4.54", 0);
    edit(Edit_subnetMask, "Edit_subnetMask", "子网掩码：", "255.255.255.0", 1);
    edit(Edit_gateway, "Edit_gateway", "网关：", "192.168.4.1", 2);
    edit(Edit_DNS, "Edit_DNS", "DNS1：", "8.8.8.8", 3);
    edit(Edit_DNS2, "Edit_DNS2", "DNS2：", "8.8.8.8", 4);
    RzBox_isDHCPMod = new QComboBox(form);
    RzBox_isDHCPMod->setObjectName("RzBox_isDHCPMod");
    // Chosen by index, so the items follow the language.
    for (const char* item : {"DHCP模式", "手动配置模式"}) RzBox_isDHCPMod->addItem(texts::PageCaption(item));
    RzBox_isDHCPMod->setCurrentIndex(1);
    RzBox_isDHCPMod->setEnabled(false);
    grid->addWidget(new QLabel("IP获取模式：", form), 5, 0);
    grid->addWidget(RzBox_isDHCPMod, 5, 1);
    Edit_Mac = new QLineEdit(form);
    Edit_Mac->setObjectName("Edit_Mac");
    Edit_Mac->setReadOnly(true);
    grid->addWidget(new QLabel("MAC：", form), 6, 0);
    grid->addWidget(Edit_Mac, 6, 1);
    RzBitBtn9 = new QPushButton("设 置", form);
    RzBitBtn9->setObjectName("RzBitBtn9");
    RzBitBtn9->setStyleSheet(QString("background: %1; color: white; padding: 4px 18px;").arg(kAccent));
    grid->addWidget(RzBitBtn9, 7, 1, Qt::AlignLeft);
    grid->setRowStretch(8, 1);
    form->setFixedWidth(420);
    net->layout()->addWidget(form);
    net->layout()->addWidget(ResultList);

    connect(RzBmpButton9, &QPushButton::clicked, this, &TfrmDevManage1::RzBmpButton9Click);
    connect(RzBitBtn9, &QPushButton::clicked, this, &TfrmDevManage1::RzBitBtn9Click);
    for (QLineEdit* e : {Edit_NewIP, Edit_subnetMask, Edit_gateway, Edit_DNS, Edit_DNS2})
        connect(e, &QLineEdit::textEdited, this, [this, e] { netEditChanged(e); });
    groupPages = std::make_unique<devices::ParamGroupPages>(*this);
    ParamPanel->hide();
}

void TfrmDevManage1::resizeEvent(QResizeEvent* e) {
    app::ModulePage::resizeEvent(e);
    if (ParamPanel) ParamPanel->setGeometry(rect());
}

void TfrmDevManage1::addResultLine(const QString& line) {
    ResultList->appendPlainText(line);
    app::WriteDayLog(line, "DevInfo.txt");
}

void TfrmDevManage1::runOffUi(std::function<void()> work, std::function<void()> then) {
    panelWaiting_ = true;
    waitLabel->show();
    groupBar->setEnabled(false);
    groupPanels->setEnabled(false);
    panelCalls_.emplace_back([this, work = std::move(work), then = std::move(then)]() mutable {
        work();
        QMetaObject::invokeMethod(
            this,
            [this, then = std::move(then)] {
                panelWaiting_ = false;
                waitLabel->hide();
                groupBar->setEnabled(true);
                groupPanels->setEnabled(true);
                if (then) then();
            },
            Qt::QueuedConnection);
    });
}

void TfrmDevManage1::RzBmpButton6Click() {
    if (panelWaiting_) return;
    db::Connection* c = connection();
    if (!c || !c->isOpen()) {
        app::ShowMessageBox(24, lang());
        return;
    }
    const QStringList ips = devices::checkedIps(*c, condition);
    if (ips.isEmpty()) {
        app::ShowMessageBox(24, lang());
        return;
    }
    const QString ip = ips.first();
    Edit_NewIP->setText(ip);
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->item(r, 4) && DBGridEh1->item(r, 4)->text() == ip) DBGridEh1->setCurrentCell(r, 4);
    const int handle = app::FindDeviceHandle(ip);
    devices::CurDevHandle = handle;
    if (handle < 0) {
        devices::CurDevHandle = -1;
        app::ShowMessageBoxEx(connectFailure(ip), lang());
        return;
    }
    auto state = std::make_shared<int>(-1);
    runOffUi([state, handle] { *state = devices::deviceWrapper().QueryConnState(handle); },
             [this, state, ip] {
                 if (*state != 0) {
                     app::ShowMessageBoxEx(connectFailure(ip), lang());
                     return;
                 }
                 ParamPanel->setGeometry(rect());
                 ParamPanel->show();
                 ParamPanel->raise();
                 Label4->setText(ip);
                 TreeView3->setEnabled(false);
                 // The group opens with a cleared list; the connect line goes first.
                 openGroup(1, [this, ip] {
                     addResultLine(stamp() + ":" + ",【" + ip + "】" +
                                   texts::InLanguage("设备连接成功。", "Device connected successfully."));
                 });
             });
}

void TfrmDevManage1::RzBmpButton9Click() {
    if (panelWaiting_) return;
    condition = devices::defaultFilter();
    refreshGrid();
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->item(r, 4) && DBGridEh1->item(r, 4)->text() == Edit_NewIP->text())
            DBGridEh1->setCurrentCell(r, 4);
    ParamPanel->hide();
    TreeView3->setEnabled(true);
}

void TfrmDevManage1::RzPVisible() {
    for (QWidget* p : RzPGroups) p->hide();
}

void TfrmDevManage1::RzGroupMouseLeave() {
    for (QPushButton* b : RzGroups) b->setStyleSheet(QString("background: %1; color: %2;").arg(kPanel, kAccent));
}

void TfrmDevManage1::openGroup(int n) { openGroup(n, nullptr); }

void TfrmDevManage1::openGroup(int n, const std::function<void()>& afterClear) {
    if (n < 1 || n > 10 || panelWaiting_) return;
    RzPVisible();
    QWidget* panel = RzPGroups[static_cast<std::size_t>(n - 1)];
    panel->show();
    groupPanels->setCurrentWidget(panel);
    if (ResultList->parentWidget() != panel) panel->layout()->addWidget(ResultList);
    ResultList->setMinimumWidth(std::max(200, groupPanels->width() - 750));
    if (n != 9) ResultList->clear();
    if (afterClear) afterClear();
    SelectedGroup = n;
    RzGroupMouseLeave();
    for (std::size_t i = 0; i < RzGroups.size(); ++i)
        if (groupNumbers[i] == n)
            RzGroups[i]->setStyleSheet(QString("background: %1; color: %2; font-weight: bold;").arg(kHover, kAccent));
    if (devices::CurDevHandle.load() == -1) {
        app::ShowMessageBox(24, lang());
        return;
    }
    if (n == 1) fillNetworkGroup();
    else if (groupPages) groupPages->open(n);
}

void TfrmDevManage1::RzGroup1MouseDown() { openGroup(1); }

void TfrmDevManage1::fillNetworkGroup() {
    const int handle = devices::CurDevHandle.load();
    RzBox_isDHCPMod->setEnabled(false);
    if (handle == -1) {
        app::ShowMessageBoxEx(connectFailure(Label4->text()), lang());
        return;
    }
    struct Read {
        bool ok = false;
        devices::NetAddresses a;
        QString mac;
    };
    auto got = std::make_shared<Read>();
    runOffUi(
        [got, handle] {
            got->ok = devices::queryNetwork(handle, &got->a);
            got->mac = devices::queryMac(handle);
        },
        [this, got] {
            const QString name = texts::InLanguage("网络参数", "Network parameters");
            if (!got->ok) {
                addResultLine(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss zzz") + ":" +
                              texts::InLanguage("获取", "Get") + name + ":Fail，ReInt:-1");
                app::ShowMessageBoxEx(connectFailure(Label4->text()), lang());
                return;
            }
            Edit_NewIP->setText(got->a.ip);
            Edit_subnetMask->setText(got->a.mask);
            Edit_gateway->setText(got->a.gateway);
            Edit_DNS->setText(got->a.dns1);
            Edit_DNS2->setText(got->a.dns2);
            Edit_Mac->setText(got->mac);
            addResultLine(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss zzz") + ":" +
                          texts::InLanguage("获取", "Get") + name + ":OK，ReInt:0");
        });
}

void TfrmDevManage1::netEditChanged(QLineEdit* e) {
    const devices::AddressFilter f = devices::filterAddressText(e->text());
    if (!f.message) return;
    QString text = texts::InLanguage("您的DNS1地址中有输入非法字符串.", "Illegal characters in the DNS address.");
    if (e == Edit_NewIP) text = texts::InLanguage("您的IP地址中有输入非法字符串.", "Illegal characters in the IP address.");
    else if (e == Edit_subnetMask)
        text = texts::InLanguage("您输入的子网掩码中有输入非法字符串.", "Illegal characters in the subnet mask.");
    else if (e == Edit_gateway)
        text = texts::InLanguage("您输入的网关地址中有输入非法字符串.", "Illegal characters in the gateway address.");
    app::ShowMessageBoxEx(text, lang());
    e->setText(f.text);
}

void TfrmDevManage1::RzBitBtn9Click() {
    if (panelWaiting_ || (netWorker_ && !RzBitBtn9->isEnabled())) return;
    db::Connection* c = connection();
    const devices::NetAddresses to{Edit_NewIP->text().trimmed(), Edit_subnetMask->text().trimmed(),
                                   Edit_gateway->text().trimmed(), Edit_DNS->text().trimmed(),
                                   Edit_DNS2->text().trimmed()};
    const QString current = Label4->text();
    const devices::NetCheck r = c ? devices::checkNetworkChange(*c, current, to) : devices::NetCheck::DbError;
    if (r != devices::NetCheck::Ok) {
        app::ShowMessageBoxEx(devices::netCheckMessage(r, to.ip), lang());
        return;
    }
    RzBitBtn9->setEnabled(false);
    if (netWorker_) netWorker_->join();
    devices::MyThread37::Callbacks cb;
    cb.line = [this](const QString& l) {
        QMetaObject::invokeMethod(this, [this, l] { addResultLine(l); }, Qt::QueuedConnection);
    };
    cb.reconnect = [this](const QString& ip) {
        // On the worker: the reconnect's device calls stay off the UI thread.
        QStringList lines;
        const int old = devices::CurDevHandle.exchange(-1);
        const int handle = devices::reconnectTerminal(devices::deviceWrapper(), old, ip,
                                                      [&lines](const QString& l) { lines << l; });
        QMetaObject::invokeMethod(
            this, [this, ip, handle, lines] { applyReconnect(ip, handle, lines); }, Qt::QueuedConnection);
        return handle;
    };
    cb.done = [this](bool) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                RzBitBtn9->setEnabled(true);
                // A settings row of a visitor terminal may now name its new address.
                if (db::Connection* c = connection()) app::LoadVisitorDeviceSettings(*c);
                refreshGrid();
                devices::refreshDeviceLists();  // the main window's device information
            },
            Qt::QueuedConnection);
    };
    netWorker_ = std::make_unique<devices::MyThread37>(devices::deviceWrapper(), current, to,
                                                        RzBox_isDHCPMod->currentIndex(), std::move(cb));
    netWorker_->start();
}

void TfrmDevManage1::ReConnPhone(const QString& ip) {
    if (ip.isEmpty()) {
        app::ShowMessageBox(24, lang());
        return;
    }
    if (panelWaiting_) return;
    struct Out {
        QStringList lines;
        int handle = -1;
    };
    auto out = std::make_shared<Out>();
    const int old = devices::CurDevHandle.exchange(-1);
    runOffUi(
        [out, old, ip] {
            out->handle = devices::reconnectTerminal(devices::deviceWrapper(), old, ip,
                                                     [out](const QString& l) { out->lines << l; });
        },
        [this, out, ip] { applyReconnect(ip, out->handle, out->lines); });
}

void TfrmDevManage1::applyReconnect(const QString& ip, int handle, const QStringList& lines) {
    for (const QString& l : lines) addResultLine(l);
    if (handle < 0) {
        devices::CurDevHandle = -1;
        app::ShowMessageBoxEx(connectFailure(ip), lang());
        return;
    }
    ResultList->clear();
    addResultLine(stamp() + ":" + ",【" + ip + "】" + texts::InLanguage("设备连接成功。", "Device connected successfully.") +
                  ",Handle:" + QString::number(handle));
    devices::CurDevHandle = handle;
    Label4->setText(ip);
    Edit_NewIP->setText(ip);
}

void TfrmDevManage1::stopPanelWork() {
    if (groupPages) groupPages->stop();
    if (search_) search_->join();
    if (serialPoll_) serialPoll_->join();
    if (netWorker_) netWorker_->join();
    for (std::thread& t : panelCalls_)
        if (t.joinable()) t.join();
    panelCalls_.clear();
}
