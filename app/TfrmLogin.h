// Login window. Its one-shot timer opens the database; confirming returns
// the modal result 6.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTimer;
class QLabel;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultYes = 6;
    explicit TfrmLogin(QWidget* parent = nullptr);

    void TimerConnectTimer();
    void RzButton1Click();  // log in
    void RzButton2Click();  // leave

    QLineEdit* Edit_User = nullptr;
    QLineEdit* Edit_PassWord = nullptr;
    QPushButton* RzButton1 = nullptr;
    QPushButton* RzButton2 = nullptr;
    QLabel* Label_State = nullptr;
    QTimer* Timer_Connect = nullptr;
};
