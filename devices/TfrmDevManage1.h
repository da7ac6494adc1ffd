// Page "设备管理" of the main window: the area tree, the register of
// terminals with search and ticks, and the add / edit dialog. The SQL lives
// in devices/device_register.h; this page reads its controls, calls it and
// shows the outcome. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "devices/device_register.h"
#include "foundation/ui/modulepage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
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

    bool shown_ = false;
    bool treeEditing_ = false;
    QString lastAcceptedIp_;
};
