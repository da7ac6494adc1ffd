// Page "设备管理" of the main window: the area tree, the register of
// terminals with search and ticks, and the add / edit dialog. The SQL lives
// in devices/device_register.h; this page reads its controls, calls it and
// shows the outcome. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "devices/device_register.h"
#include "devices/discovery.h"
#include "devices/netsettings.h"
#include "foundation/ui/modulepage.h"

namespace devices {
class ParamGroupPages;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Connection;
}

class TfrmDevManage1 : public app::ModulePage {
    Q_OBJECT
public:
    explicit TfrmDevManage1(QWidget* parent = nullptr);
    ~TfrmDevManage1() override;

    void refresh(app::PageRefresh what) override;

    // Showing the page.
    void Timer_ShowTimer();
    void ChangeCurrColor();
    // Area tree and the area picker of the dialog.
    void CoountDevArea11();
    void CoountDevArea1_1();
    devices::GridFilter SelectPerAddress(const QString& area);
    void TreeView3Click();
    void RzBmpButton1Click();   // add area
    void RzBmpButton2Click();   // delete area
    void RzBmpButton7Click();   // rename the selected area
    void RzBmpButton20Click();  // find the typed area in the tree
    // New text of an area node: true when taken; a refusal puts the old name back.
    bool TreeView3Edited(QTreeWidgetItem* node, const QString& newText);
    // Search bar.
    void RzBmpButton8Click();
    void RzBmpButton13Click();
    void CheckBox1Click();
    // Placeholders of the search and add-form edits.
    void editEntered(QLineEdit* edit);
    void editLeft(QLineEdit* edit);
    // Devices.
    void RzBmpButton3Click();  // open the add dialog
    void RzBitBtn2Click();     // open the edit dialog on the first ticked row
    void RzBitBtn3Click();     // delete the ticked rows
    void RzBitBtn15Click();    // save
    void RzBitBtn14Click();    // cancel
    int AddDev();
    int EditDev();
    void Edit_IPChange();
    void Edit_PWChange();
    // Tick of a grid row (the row's check column or any cell of it).
    void toggleRow(int row);
    // Refresh asked for by the upkeep threads (through the UI thread).
    void UpDevStateInfo();
    void frmDevManageMaxMin();
    void Timer_MaxMinTimer();

    // LAN search (TfrmDevManage1_search.cpp).
    void RzBitBtn20Click();
    void Timer_SelectOutTimer();
    // Records a found terminal (UI thread, the page's connection).
    devices::InsertResult InsertDev(const QString& ip, const QString& type, const QString& sn, const QString& mac,
                                    const QString& mask, const QString& gateway, const QString& dns1,
                                    const QString& version);
    bool searching() const;
    // MyThread33 on a terminal just added or edited and connected.
    void startSerialPoll(const QString& ip);
    bool serialPollRunning() const;
    int serialPollSettleMs = 2000;
    QPushButton* RzBitBtn20 = nullptr;
    QTimer* Timer_SelectOut = nullptr;
    QTableWidget* foundGrid = nullptr;  // the answers of the last search
    std::vector<devices::TDevinfo> foundList;
    int foundCount = 0;

    // Parameter panel (TfrmDevManage1_param.cpp).
    void RzBmpButton6Click();  // open the panel on the first ticked terminal
    void RzBmpButton9Click();  // close it
    void openGroup(int selectedGroup);
    void openGroup(int selectedGroup, const std::function<void()>& afterClear);
    void RzGroup1MouseDown();  // the network group
    void RzPVisible();
    void RzGroupMouseLeave();
    void ReConnPhone(const QString& ip);
    // Result of a reconnect (UI thread): lines, the handle as current, the IP label.
    void applyReconnect(const QString& ip, int handle, const QStringList& lines);
    // Waits for the search, the network change and the panel's device calls.
    void stopPanelWork();
    void RzBitBtn9Click();     // set the network parameters
    void netEditChanged(QLineEdit* edit);
    void addResultLine(const QString& line);
    // True while a device call of the panel runs off the UI thread.
    bool panelWaiting() const { return panelWaiting_; }
    // The pages of the other groups.
    std::unique_ptr<devices::ParamGroupPages> groupPages;
    QPushButton* RzBmpButton6 = nullptr;
    QWidget* ParamPanel = nullptr;
    QWidget* groupBar = nullptr;
    std::vector<QPushButton*> RzGroups;   // captions in bar order
    std::vector<int> groupNumbers;        // SelectedGroup of each caption
    QStackedWidget* groupPanels = nullptr;
    std::vector<QWidget*> RzPGroups;      // by SelectedGroup - 1
    QPlainTextEdit* ResultList = nullptr;
    QLabel* Label4 = nullptr;             // current IP
    QLabel* waitLabel = nullptr;          // shows that the panel waits for the terminal
    QPushButton* RzBmpButton9 = nullptr;
    QLineEdit* Edit_NewIP = nullptr;
    QLineEdit* Edit_subnetMask = nullptr;
    QLineEdit* Edit_gateway = nullptr;
    QLineEdit* Edit_DNS = nullptr;
    QLineEdit* Edit_DNS2 = nullptr;
    QComboBox* RzBox_isDHCPMod = nullptr;
    QLineEdit* Edit_Mac = nullptr;
    QPushButton* RzBitBtn9 = nullptr;
    int SelectedGroup = 1;

    // Area tree.
    QTreeWidget* TreeView3 = nullptr;
    QPushButton* RzBmpButton1 = nullptr;
    QPushButton* RzBmpButton2 = nullptr;
    QPushButton* RzBmpButton7 = nullptr;
    QLineEdit* Edit_Address1 = nullptr;
    QPushButton* RzBmpButton20 = nullptr;
    // Toolbar and search bar.
    QLineEdit* Edit_SelectIP = nullptr;
    QLineEdit* Edit_SelectName = nullptr;
    QPushButton* RzBmpButton8 = nullptr;
    QPushButton* RzBmpButton13 = nullptr;
    QPushButton* RzBmpButton3 = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QPushButton* RzBitBtn3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label5 = nullptr;
    // Device grid.
    QTableWidget* DBGridEh1 = nullptr;
    // Add and edit dialog.
    QGroupBox* GroupBox15 = nullptr;
    QLabel* Label29 = nullptr;
    QLineEdit* Edit_IP = nullptr;
    QLineEdit* Edit_name = nullptr;
    QComboBox* RzComboBox1 = nullptr;
    QComboBox* CBox_Type = nullptr;
    QComboBox* RzCBox_Area = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QLineEdit* Edit_SN = nullptr;
    QLineEdit* Edit_Port = nullptr;
    QLineEdit* Edit_PW = nullptr;
    QPushButton* RzBitBtn15 = nullptr;
    QPushButton* RzBitBtn14 = nullptr;
    QPushButton* RzBmpButton24 = nullptr;
    // Result list and local addresses.
    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* RzComboBox2 = nullptr;
    QTimer* Timer_Show = nullptr;
    QTimer* Timer_MaxMin = nullptr;

    int PageBusy = 0;
    QString dialogMode;  // "Add" or "Edit"
    QString oldIp, oldState, oldDns2;
    devices::GridFilter condition;
    QStringList models;
    std::vector<devices::AreaRow> areas;
    // The root's text and the placeholders of the current language.
    QString rootText, placeholderArea, placeholderIp, placeholderName;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;  // the open panel covers the whole page
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection* connection() const;
    void buildControls();
    void refreshGrid();
    void addMemoLine(const QString& line);
    void showDialog(bool show);
    void fillLocalAddresses();
    QString placeholderOf(const QLineEdit* edit) const;
    QString textOf(const QLineEdit* edit) const;  // "" while the placeholder shows
    devices::DeviceInput dialogInput() const;
    bool reportDeviceResult(devices::DeviceResult r, const QString& error);
    void connectDevice(const QString& ip);

    void buildSearch(QWidget* toolbarHost);
    void buildParamPanel();
    void fillNetworkGroup();
    // Runs `work` off the UI thread, then `then` on it; the panel waits meanwhile.
    void runOffUi(std::function<void()> work, std::function<void()> then);
    bool panelWaiting_ = false;
    friend class devices::ParamGroupPages;
    std::unique_ptr<devices::MyThread31> search_;
    std::unique_ptr<devices::MyThread33> serialPoll_;
    QString pollIp_;
    std::unique_ptr<devices::MyThread37> netWorker_;
    std::vector<std::thread> panelCalls_;
    bool shown_ = false;
    bool treeEditing_ = false;
    QString lastAcceptedIp_;
};
