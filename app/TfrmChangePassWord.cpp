// Password change and about windows.
#include "app/TfrmChangePassWord.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/data/TDM.h"
#include "foundation/accounts/accounts.h"
#include "foundation/accounts/password.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

TfrmChangePassWord::TfrmChangePassWord(QWidget* parent) : QDialog(parent) {
    setObjectName("frmChangePassWord");
    setWindowTitle(texts::InLanguage("用户密码修改", "Change password"));
    auto* g = new QGridLayout(this);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    Edit_OPW = edit("Edit_OPW");
    Edit_NPW1 = edit("Edit_NPW1");
    Edit_NPW2 = edit("Edit_NPW2");
    int row = 0;
    struct Field {
        const char *zh, *en;
        QLineEdit* edit;
    };
    for (const Field& f : {Field{"原密码：", "Old password：", Edit_OPW}, Field{"新密码：", "New password：", Edit_NPW1},
                           Field{"确认密码：", "Confirm password：", Edit_NPW2}}) {
        auto* e = f.edit;
        g->addWidget(new QLabel(texts::InLanguage(f.zh, f.en), this), row, 0);
        g->addWidget(e, row++, 1);
    }
    RzButton1 = new QPushButton(texts::InLanguage("修 改", "Change"), this);
    RzButton1->setObjectName("RzButton1");
    RzButton2 = new QPushButton(texts::InLanguage("退 出", "Exit"), this);
    RzButton2->setObjectName("RzButton2");
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(RzButton1);
    h->addWidget(RzButton2);
    g->addLayout(h, row, 0, 1, 2);
    connect(RzButton1, &QPushButton::clicked, this, &TfrmChangePassWord::RzButton1Click);
    connect(RzButton2, &QPushButton::clicked, this, &TfrmChangePassWord::RzButton2Click);
}

void TfrmChangePassWord::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TfrmChangePassWord::FormShow() {
    RzButton1->setStyleSheet("QPushButton { background: #73C3DC; color: white; padding: 4px 16px; }");
    RzButton2->setStyleSheet("QPushButton { background: white; color: #333333; padding: 4px 16px; }");
}

void TfrmChangePassWord::say(const QString& text) {
    lastText_ = text;
    app::ShowMessageBoxEx(text, texts::CurrentLanguage);
}

void TfrmChangePassWord::closeQueries() {
    if (!DM) return;
    if (DM->QY_select1.isActive()) DM->QY_select1.close();
    if (DM->QY_Insertdata.isActive()) DM->QY_Insertdata.close();
}

void TfrmChangePassWord::RzButton1Click() {
    if (Edit_NPW1->text().isEmpty() || Edit_NPW2->text().isEmpty()) {
        say("新密码不能为空！");
        return;
    }
    const QString wrongOld = "原密码输入不对，请重新输入密码！";
    const QString differ = "【新密码】和【确认密码】不一致，请重新输入密码";
    auto newBoxesDiffer = [&] {
        if (Edit_NPW1->text() == Edit_NPW2->text()) return false;
        say(differ);
        Edit_NPW1->clear();
        Edit_NPW2->clear();
        return true;
    };
    const QString name = accounts::CurrentOperator;
    if (name != accounts::kAdminName) {
        if (!DM) return;
        const accounts::LoginCheck check = accounts::checkOperatorLogin(DM->ADOConn1, name, Edit_OPW->text(), nullptr);
        if (check == accounts::LoginCheck::DbError) {
            say("修改密码失败：\r" + DM->ADOConn1.lastError());
            return;
        }
        if (check != accounts::LoginCheck::Granted) {
            say(wrongOld);
            return;
        }
        if (newBoxesDiffer()) return;
        QString err;
        if (!accounts::setOperatorPassword(DM->ADOConn1, name, Edit_NPW1->text(), &err)) {
            say("修改密码失败：\r" + err);
            return;
        }
        say("修改密码成功！");
        return;
    }
    if (accounts::checkAdminLogin(Edit_OPW->text()) != accounts::LoginCheck::Granted) {
        say(wrongOld);
        return;
    }
    if (newBoxesDiffer()) return;
    if (!accounts::setAdminPassword(Edit_NPW1->text())) {
        say("修改密码失败：\rthe settings file cannot be written");
        return;
    }
    say("修改密码成功！");
    closeQueries();
    accept();
}

void TfrmChangePassWord::RzButton2Click() {
    closeQueries();
    reject();
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("关于");
    auto* v = new QVBoxLayout(this);
    RzBmpButton3 = new QPushButton("×", this);
    RzBmpButton3->setObjectName("RzBmpButton3");
    RzBmpButton3->setToolTip("关闭");
    RzBmpButton3->setFlat(true);
    v->addWidget(RzBmpButton3, 0, Qt::AlignRight);
    Label_Title = new QLabel("Vardeliq", this);
    Label_Title->setObjectName("Label_Title");
    QFont f = Label_Title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    Label_Title->setFont(f);
    Label_Version = new QLabel("版本号：Morvex V3.0.5", this);
    Label_Version->setObjectName("Label_Version");
    v->addWidget(Label_Title, 0, Qt::AlignCenter);
    v->addWidget(Label_Version, 0, Qt::AlignCenter);
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmAbout::RzBmpButton3Click);
}

void TfrmAbout::RzBmpButton3Click() { accept(); }
