// System settings page of the system maintenance page, opened with one of two
// panels: basic settings (RzGroup2) or scene and language (RzGroup3). Each
// panel saves its own values to the settings file; start with the system is
// written at the click. UI thread only.
#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TfrmSystemSet1 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSystemSet1(QWidget* parent = nullptr);

    void ShowRzGroup2();  // basic settings
    void ShowRzGroup3();  // scene and language
    void FormShow();
    void Timer_ShowInitTimer();
    void Readini();
    void RzBBtn_SetClick();      // save of the basic settings
    void RzBmpBtnSave3Click();   // save of the scene and language
    void InitLanguage(int language, int scene);

    void RzRadioButton1Click();  // start with the system
    void RzRadioButton2Click();  // do not start with the system
    void RzCheckBox3Click();     // keep pictures and records for ever
    void RzEdit1Change();        // picture months
    void RzEdit2Change();        // record months
    void RzEdit3Change();        // same-face interval

    QWidget* RzGroup2 = nullptr;
    QRadioButton* RzRadioButton1 = nullptr;
    QRadioButton* RzRadioButton2 = nullptr;
    QCheckBox* RzCheckBox1 = nullptr;  // card number required
    QCheckBox* RzCheckBox2 = nullptr;  // ID number required
    QCheckBox* RzCheckBox3 = nullptr;  // permanent
    QWidget* RzPanelMonths = nullptr;
    QLineEdit* RzEdit1 = nullptr;      // PicMonth
    QLineEdit* RzEdit2 = nullptr;      // RecordMonth
    QCheckBox* RzCheckBox4 = nullptr;  // temperature device
    QWidget* RzGroupBox1 = nullptr;    // not displayed: interval and feature download
    QLineEdit* RzEdit3 = nullptr;      // TimeInterval
    QCheckBox* RzCheckBox5 = nullptr;  // Isfeature
    QPushButton* RzBmpBtnSave2 = nullptr;

    QWidget* RzGroup3 = nullptr;
    QLabel* RzLabel13 = nullptr;
    QLabel* Label1 = nullptr;  // scene
    QLabel* Label2 = nullptr;  // language
    QComboBox* RzComboBox1 = nullptr;  // language
    QComboBox* RzComboBox2 = nullptr;  // scene
    QLabel* RzLabel18 = nullptr;
    QCheckBox* RzCheckBox6 = nullptr;  // local photo face check off
    QLabel* RzLabel17 = nullptr;
    QPushButton* RzBmpBtnSave3 = nullptr;
    QTimer* Timer_ShowInit = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void checkMonths(QLineEdit* edit, const char* reset);
    bool shown_ = false;
    bool loading_ = false;
    int language_ = 0;
    int scene_ = 2;
};
