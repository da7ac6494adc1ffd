// The device page's LAN search: the search button, the worker MyThread31,
// the found list and Timer_SelectOut, which ends the search 500 ms after
// the last answer or 15 s after the start.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "db/connection.h"
#include "devices/TfrmDevManage1.h"
#include "devices/upkeep.h"
#include "foundation/data/TDM.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

namespace {
QString deviceTextOr(int n, const char* fallback) {
    const QString t = texts::DeviceText(n);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}
}  // namespace

void TfrmDevManage1::buildSearch(QWidget*) {
    Timer_SelectOut = new QTimer(this);
    Timer_SelectOut->setObjectName("Timer_SelectOut");
    Timer_SelectOut->setSingleShot(true);
    connect(Timer_SelectOut, &QTimer::timeout, this, &TfrmDevManage1::Timer_SelectOutTimer);
    connect(RzBitBtn20, &QPushButton::clicked, this, &TfrmDevManage1::RzBitBtn20Click);
    foundGrid = new QTableWidget(this);
    foundGrid->setObjectName("foundGrid");
    const QStringList titles = {texts::InLanguage("设备IP", "Device IP"), texts::InLanguage("子网掩码", "Subnet mask"),
                                texts::InLanguage("网关", "Gateway"), texts::InLanguage("设备类型", "Type"),
                                texts::InLanguage("序列号", "Serial number"), texts::InLanguage("版本", "Version"),
                                texts::InLanguage("设备名称", "Name")};
    foundGrid->setColumnCount(static_cast<int>(titles.size()));
    foundGrid->setHorizontalHeaderLabels(titles);
    foundGrid->horizontalHeader()->setStretchLastSection(true);
    foundGrid->verticalHeader()->hide();
    foundGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    foundGrid->setMaximumHeight(150);
    foundGrid->hide();
}

bool TfrmDevManage1::searching() const { return (search_ && search_->running()) || Timer_SelectOut->isActive(); }

// While the search runs its button stays in its place, disabled (hiding it
// moved the toolbar's other buttons).
void TfrmDevManage1::RzBitBtn20Click() {
    if (search_ && search_->running()) return;
    RzBitBtn20->setEnabled(false);
    Label5->setText(deviceTextOr(15, "正在搜索设备，请稍候。。。"));
    Label5->show();
    Timer_SelectOut->start(15000);
    foundList.clear();
    foundCount = 0;
    foundGrid->setRowCount(0);
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton3, RzBitBtn2, RzBitBtn3, RzBmpButton6, RzBmpButton8,
                                                      RzBmpButton13})
        w->setEnabled(false);
    devices::MyThread31::Callbacks cb;
    cb.onAnswer = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                RzBitBtn20->setEnabled(false);
                Label5->show();
                Timer_SelectOut->start(500);
            },
            Qt::QueuedConnection);
    };
    cb.onFound = [this](const devices::TDevinfo& d, devices::InsertResult) {
        QMetaObject::invokeMethod(
            this,
            [this, d] {
                foundList.push_back(d);
                foundCount = static_cast<int>(foundList.size());
                const int row = foundGrid->rowCount();
                foundGrid->setRowCount(row + 1);
                const QString values[] = {d.ip, d.mask, d.gateway, d.type, d.sn, d.version, d.further};
                for (int col = 0; col < 7; ++col) foundGrid->setItem(row, col, new QTableWidgetItem(values[col]));
                foundGrid->show();
            },
            Qt::QueuedConnection);
    };
    if (search_) search_->join();
    search_ = std::make_unique<devices::MyThread31>(models, std::move(cb));
    search_->start();
}

void TfrmDevManage1::Timer_SelectOutTimer() {
    Timer_SelectOut->stop();
    if (search_ && search_->running()) {
        // The library still searches: its answers come after the search.
        Timer_SelectOut->start(500);
        return;
    }
    if (db::Connection* c = connection()) devices::clearAllChecks(*c);
    condition = devices::defaultFilter();
    refreshGrid();
    RzBitBtn20->setEnabled(true);
    Label5->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton3, RzBitBtn2, RzBitBtn3, RzBmpButton6, RzBmpButton8,
                                                      RzBmpButton13})
        w->setEnabled(true);
    // A search that found nothing says so instead of ending silently.
    if (foundCount == 0) {
        const QString none = texts::InLanguage("未找到设备。", "No terminal found.");
        addMemoLine(none);
        app::ShowMessageBoxEx(none, texts::CurrentLanguage);
    }
}

devices::InsertResult TfrmDevManage1::InsertDev(const QString& ip, const QString& type, const QString& sn,
                                                const QString& mac, const QString& mask, const QString& gateway,
                                                const QString& dns1, const QString& version) {
    db::Connection* c = connection();
    if (!c) return devices::InsertResult::Failed;
    return devices::InsertDev(*c, ip, type, sn, mac, mask, gateway, dns1, version);
}

void TfrmDevManage1::startSerialPoll(const QString& ip) {
    if (serialPoll_) serialPoll_->join();
    PageBusy = 1;
    serialPoll_ = std::make_unique<devices::MyThread33>(
        devices::deviceWrapper(), ip, serialPollSettleMs, [this](const QString& failure, devices::SerialPoll) {
            QMetaObject::invokeMethod(
                this,
                [this, failure] {
                    if (!failure.isEmpty()) addMemoLine(failure);
                    refreshGrid();
                    PageBusy = 0;
                },
                Qt::QueuedConnection);
        });
    serialPoll_->start();
}

bool TfrmDevManage1::serialPollRunning() const { return PageBusy == 1 && serialPoll_ != nullptr; }
