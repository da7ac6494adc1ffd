// Database settings page of the system maintenance page: engine choice,
// connection test, initialisation, finish, data reset (connection group
// RzGroupBox2) and the backup schedule with the manual backup (backup group
// RzGroupBox3). UI thread only; works on the data module's connections.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TfrmSetSQL1 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSetSQL1(QWidget* parent = nullptr);

    void FormShow();
    void Timer_ShowInitTimer();  // loads the settings once
    void SqlRzGroupBox2Show();   // connection settings
    void SqlRzGroupBox3Show();   // backup settings

    void RadioButton3Click();    // SQL Server
    void RadioButton4Click();    // embedded file
    void RzRadioButton1Click();  // MySQL
    void RzBitBtn2Click();       // connection test
    void RzBitBtn1Click();       // initialisation
    void RzBitBtn5Click();       // finish
    void Button1Click();         // data reset
    void RzEdit_Data_SourceChange(const QString& text);

    void CheckBox1Click();
    void RzButtonEdit3ButtonClick();  // browse for the backup folder
    void RzBitBtn3Click();            // save the schedule
    void RzBitBtn4Click();            // manual backup
    void RzBitBtn6Click();            // the web-edition import window

    // The file and folder dialogs; tests answer them (empty = cancelled).
    std::function<QString(const QString& suggested)> chooseBackupFile;
    std::function<QString()> chooseFolder;

    // Settings with the shipped defaults (section SC_SQLConfig).
    static QString mySqlRootPasswordSetting();  // MySqlRootPass (stored secret)
    static QString resetCodeSetting();          // ResetCode; "" (nothing reveals it) while the settings cannot be read

    QGroupBox* RzGroupBox2 = nullptr;
    QGroupBox* RzGroupBox3 = nullptr;
    QWidget* RzPanelEngines = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RzRadioButton1 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QWidget* RzPanel3 = nullptr;
    QWidget* RzPanel4 = nullptr;
    QWidget* RzPanel5 = nullptr;
    QWidget* RzPanel6 = nullptr;
    QLineEdit* RzEdit_Data_Source = nullptr;
    QLineEdit* RzEdit_DataBase = nullptr;
    QLineEdit* RzEdit_UserID = nullptr;
    QLineEdit* RzEdit_PassWord = nullptr;
    QWidget* rzpnlport = nullptr;
    QLineEdit* edtport = nullptr;
    QWidget* rzpnlroot = nullptr;
    QLineEdit* edtroot = nullptr;
    QLineEdit* edtrootpass = nullptr;
    QLabel* rzpnlrootinfo = nullptr;
    QLabel* RzLabel10 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QPushButton* RzBitBtn2 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* RzBitBtn5 = nullptr;
    QPushButton* Button1 = nullptr;

    QCheckBox* CheckBox1 = nullptr;
    QWidget* RzPanelFrequency = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QComboBox* RzComboBox1 = nullptr;
    QComboBox* RzComboBox2 = nullptr;
    QComboBox* RzComboBox3 = nullptr;
    QLineEdit* RzButtonEdit3 = nullptr;
    QPushButton* RzButtonEdit3Browse = nullptr;
    QPushButton* RzBitBtn3 = nullptr;
    QPushButton* RzBitBtn4 = nullptr;
    QTimer* Timer_ShowInit = nullptr;
    // "Web版数据同步": shown with the connection group.
    QGroupBox* GroupBox4 = nullptr;
    QPushButton* RzBitBtn6 = nullptr;
    // Shows the import window modally; tests replace it.
    std::function<void(QWidget* window)> showWebImport;

    // The last text the page showed (tests read it).
    const QString& lastText() const { return lastText_; }

signals:
    // Finish saved the settings: the page wants to be closed.
    void closeRequested();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildConnectionGroup();
    void buildBackupGroup();
    void loadFields();
    void loadBackupSettings();
    void setFieldPanelsEnabled(bool on);
    void setScheduleEnabled(bool on);
    bool writeSchedule(bool withFolder);  // false when the settings file cannot be written
    void show(const QString& text);
    QString ini() const;
    QString language(const char* zh, const char* en) const;

    bool shown_ = false;
    QString lastText_;
};
