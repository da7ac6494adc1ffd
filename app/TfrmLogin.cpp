// Login window.
#include "app/TfrmLogin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/TDM.h"
#include "app/core/helpers.h"

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName("frmLogin");
    setWindowTitle("Vardeliq");
    Edit_User = new QLineEdit(this);
    Edit_User->setObjectName("Edit_User");
    Edit_User->setText("admin");
    Edit_PassWord = new QLineEdit(this);
    Edit_PassWord->setObjectName("Edit_PassWord");
    Edit_PassWord->setEchoMode(QLineEdit::Password);
    Label_State = new QLabel(this);
    Label_State->setObjectName("Label_State");
    RzButton1 = new QPushButton("登录", this);
    RzButton1->setObjectName("RzButton1");
    RzButton2 = new QPushButton("退出", this);
    RzButton2->setObjectName("RzButton2");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzButton1);
    buttons->addWidget(RzButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit_User);
    layout->addWidget(Edit_PassWord);
    layout->addWidget(Label_State);
    layout->addLayout(buttons);

    Timer_Connect = new QTimer(this);
    Timer_Connect->setObjectName("Timer_Connect");
    Timer_Connect->setSingleShot(true);
    Timer_Connect->setInterval(100);
    connect(Timer_Connect, &QTimer::timeout, this, &TfrmLogin::TimerConnectTimer);
    connect(RzButton1, &QPushButton::clicked, this, &TfrmLogin::RzButton1Click);
    connect(RzButton2, &QPushButton::clicked, this, &TfrmLogin::RzButton2Click);
    Timer_Connect->start();
}

void TfrmLogin::TimerConnectTimer() {
    if (DM) DM->My_procedure_ChuShiHuaDataBase();
    Label_State->setText(DbConnected ? QString() : QString("数据库连接失败"));
}

void TfrmLogin::RzButton1Click() { done(kResultYes); }

void TfrmLogin::RzButton2Click() {
    app::KillTaskOrStopWatchdog("VexaDaemon.exe");
    reject();
}
