// Login window.
#include "app/TfrmLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "foundation/data/TDM.h"
#include "foundation/accounts/accounts.h"
#include "foundation/accounts/password.h"
#include "base/helpers.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/clickable.h"
#include "foundation/ui/look.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/settings_report.h"
#include "db/connection.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
const char* const kPlaceholder = "请输入密码";
const char* const kRefused = "用户名或密码错误";
const char* const kSceneCaptions[TfrmLogin::kScenes] = {"小区", "工地", "写字楼", "学校", "机关单位"};

std::string settings() { return app::settingsPath().toStdString(); }
QString readKey(const char* section, const char* key, const char* def = "") {
    return QString::fromStdString(ini::readString(settings(), section, key, def));
}

app::ClickableLabel* picture(QWidget* parent, const char* name, const QString& text, const QRect& r) {
    auto* p = new app::ClickableLabel(text, parent);
    p->setObjectName(name);
    p->setGeometry(r);
    p->setAlignment(Qt::AlignCenter);
    p->setFont(app::yaheiFont(14));
    p->setMouseTracking(true);
    return p;
}

// Normal and highlighted look of a picture button; each swap happens once
// per entry of the mouse.
void hoverLook(app::ClickableLabel* p, const QString& normal, const QString& highlighted) {
    p->setStyleSheet(normal);
    QObject::connect(p, &app::ClickableLabel::entered, p, [p, highlighted] { p->setStyleSheet(highlighted); });
    QObject::connect(p, &app::ClickableLabel::left, p, [p, normal] { p->setStyleSheet(normal); });
}

void initialPasswordWarning() {
    app::ShowMessageBoxEx(QStringLiteral("您登陆密码为初始密码，为账户安全在尽快在修改用户密码！") + "\r" +
                              QStringLiteral("操作路径【系统管理->用户密码修改】"),
                          texts::CurrentLanguage);
}

}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName("frmLogin");
    setWindowTitle("Vardeliq");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QString("TfrmLogin { background: white; border: 1px solid %1; }").arg(app::kAccent.name()));
    const QString accent = app::kAccent.name();

    Label_Title = new QLabel("Vardeliq", this);
    Label_Title->setObjectName("Label_Title");
    Label_Title->setFont(app::yaheiFont(24, true));
    Label_Title->setStyleSheet(QString("color: %1;").arg(accent));
    Shape_Left = new QFrame(this);
    Shape_Left->setObjectName("Shape_Left");
    Shape_Right = new QFrame(this);
    Shape_Right->setObjectName("Shape_Right");
    for (QFrame* f : {Shape_Left, Shape_Right}) f->setStyleSheet(QString("background: %1;").arg(accent));

    Image2 = picture(this, "Image2", "×", QRect(kWidth - 36, 4, 32, 28));
    hoverLook(Image2, "color: gray;", QString("color: white; background: %1;").arg(accent));

    RzCBox_Name = new QComboBox(this);
    RzCBox_Name->setObjectName("RzCBox_Name");
    RzCBox_Name->setGeometry(90, 110, 300, 34);
    RzCBox_Name->setFont(app::yaheiFont(14));
    RzCBox_Name->setEditable(true);
    RzEdit_PW = new QLineEdit(this);
    RzEdit_PW->setObjectName("RzEdit_PW");
    RzEdit_PW->setGeometry(90, 160, 300, 34);
    RzEdit_PW->setFont(app::yaheiFont(14));
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->hide();
    Image10 = picture(this, "Image10", QString(), QRect(90, 204, 140, 24));
    Image10->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Image10->setFont(app::yaheiFont(13));
    Image7 = picture(this, "Image7", "登 录", QRect(90, 240, 300, 40));
    hoverLook(Image7, QString("color: white; background: %1;").arg(accent),
              QString("color: white; background: %1;").arg(app::kAccentHover.name()));
    rzpnlExit = picture(this, "rzpnlExit", "退 出", QRect(90, 290, 300, 34));
    hoverLook(rzpnlExit, QString("color: %1; background: white; border: 1px solid %2;").arg(accent, app::kSilver.name()),
              QString("color: %1; background: %2; border: 1px solid %3;")
                  .arg(accent, app::kLightHover.name(), app::kSilver.name()));
    Button1 = new QPushButton(this);
    Button1->setObjectName("Button1");
    Button1->hide();

    // Scene panel over the whole window.
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName("RzPanel1");
    RzPanel1->setGeometry(0, 0, kWidth, kHeight);
    RzPanel1->setStyleSheet("QFrame#RzPanel1 { background: white; }");
    for (int i = 0; i < kScenes; ++i) {
        const int x = 16 + i * 90;
        auto* tile = new QFrame(RzPanel1);
        tile->setObjectName(QString("RzPanel_%1").arg(i + 1));
        tile->setGeometry(x, 90, 80, 110);
        sceneTiles[static_cast<std::size_t>(i)] = tile;
        const QString n = QString::number(i + 1);
        auto* up = picture(tile, ("img_" + n + "_up").toLatin1().constData(), "◇", QRect(10, 8, 60, 60));
        auto* down = picture(tile, ("img_" + n + "_down").toLatin1().constData(), "◆", QRect(10, 8, 60, 60));
        up->setStyleSheet(QString("color: %1; font-size: 36px;").arg(app::kSilver.name()));
        down->setStyleSheet(QString("color: %1; font-size: 36px;").arg(accent));
        down->hide();
        auto* caption = new QLabel(QString::fromUtf8(kSceneCaptions[i]), tile);
        caption->setObjectName("RzLabel_" + n);
        caption->setGeometry(0, 76, 80, 26);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(app::yaheiFont(14));
        imgUp[static_cast<std::size_t>(i)] = up;
        imgDown[static_cast<std::size_t>(i)] = down;
        sceneCaptions[static_cast<std::size_t>(i)] = caption;
    }
    Image1_1 = picture(RzPanel1, "Image1_1", "确 定", QRect(90, 240, 140, 40));
    hoverLook(Image1_1, QString("color: white; background: %1;").arg(accent),
              QString("color: white; background: %1;").arg(app::kAccentHover.name()));
    Image2_1 = picture(RzPanel1, "Image2_1", "退 出", QRect(250, 240, 140, 40));
    hoverLook(Image2_1, QString("color: %1; background: white; border: 1px solid %2;").arg(accent, app::kSilver.name()),
              QString("color: %1; background: %2; border: 1px solid %3;")
                  .arg(accent, app::kLightHover.name(), app::kSilver.name()));
    RzPanel1->hide();

    Timer_ADOConn = new QTimer(this);
    Timer_ADOConn->setObjectName("Timer_ADOConn");
    Timer_ADOConn->setSingleShot(true);
    Timer_ADOConn->setInterval(100);

    connect(Timer_ADOConn, &QTimer::timeout, this, &TfrmLogin::Timer_ADOConnTimer);
    connect(Image7, &app::ClickableLabel::clicked, this, &TfrmLogin::Image7Click);
    connect(RzEdit_PW, &QLineEdit::returnPressed, this, &TfrmLogin::RzEdit_PWKeyPress);
    connect(RzCBox_Name, &QComboBox::currentTextChanged, this, &TfrmLogin::RzCBox_NameChange);
    connect(Image10, &app::ClickableLabel::clicked, this, &TfrmLogin::Image10Click);
    connect(Image2, &app::ClickableLabel::clicked, this, &TfrmLogin::Image2Click);
    connect(rzpnlExit, &app::ClickableLabel::clicked, this, &TfrmLogin::rzpnlExitClick);
    connect(Image2_1, &app::ClickableLabel::clicked, this, &TfrmLogin::Image2_1Click);
    connect(Image1_1, &app::ClickableLabel::clicked, this, &TfrmLogin::Image1_1Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmLogin::Button1Click);
    void (TfrmLogin::*const choose[kScenes])() = {&TfrmLogin::img_1_upClick, &TfrmLogin::img_2_upClick,
                                                  &TfrmLogin::img_3_upClick, &TfrmLogin::img_4_upClick,
                                                  &TfrmLogin::img_5_upClick};
    for (std::size_t i = 0; i < kScenes; ++i) {
        connect(imgUp[i], &app::ClickableLabel::clicked, this, choose[i]);
        connect(imgDown[i], &app::ClickableLabel::clicked, this, choose[i]);
        connect(imgDown[i], &app::ClickableLabel::mouseMoved, this, choose[i]);
    }
    RzEdit_PW->installEventFilter(this);
    setRemember(false);
    showPlaceholder();
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RzEdit_PW) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) RzEdit_PWClick();
        else if (event->type() == QEvent::FocusOut) RzEdit_PWExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::FormShow() {
    texts::installQtTranslations(texts::loadCurrentLanguage());
    sceneChoice_ = 0;
    chooseScene(0);
    // Title centred between its two rule lines.
    Label_Title->adjustSize();
    const int tx = (kWidth - Label_Title->width()) / 2;
    Label_Title->move(tx, 40);
    const int ly = 40 + Label_Title->height() / 2;
    Shape_Left->setGeometry(40, ly, std::max(0, tx - 50), 1);
    Shape_Right->setGeometry(tx + Label_Title->width() + 10, ly, std::max(0, kWidth - 40 - (tx + Label_Title->width() + 10)), 1);
    Timer_ADOConn->start();
}

void TfrmLogin::Timer_ADOConnTimer() {
    Timer_ADOConn->stop();
    if (DM) DM->My_procedure_ChuShiHuaDataBase();
    if (!DbConnected || !DM) {
        app::ShowMessageBoxEx(QStringLiteral("数据库连接失败"), texts::CurrentLanguage);
        return;
    }
    std::vector<accounts::OperatorRow> ops;
    accounts::listOperators(DM->ADOConn1, &ops);  // errors swallowed
    RzCBox_Name->blockSignals(true);
    RzCBox_Name->setEditable(true);
    RzCBox_Name->clear();
    RzCBox_Name->addItem(accounts::kAdminName);
    for (const auto& o : ops) RzCBox_Name->addItem(o.userName);
    RzCBox_Name->setEditText(accounts::kAdminName);
    RzCBox_Name->blockSignals(false);

    const QString user = readKey("Basic", "LoginUser");
    const QString pw = accounts::rememberedPassword(readKey("Basic", "LoginPassWord"));
    const bool remembered = readKey("Basic", "LoginCheck") == "1";
    if (!user.isEmpty() && RzCBox_Name->findText(user, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) {
        RzCBox_Name->blockSignals(true);
        RzCBox_Name->setEditText(user);
        RzCBox_Name->blockSignals(false);
        if (remembered) {
            showPassword(pw);
            setRemember(true);
        }
    }
    AutoLogin();
}

void TfrmLogin::AutoLogin() {
    if (readKey("Con", "RunFlag", "0") != "1") return;
    if (readKey("Basic", "Scene", "0") != "0") {
        RzCBox_Name->blockSignals(true);
        RzCBox_Name->setEditText(readKey("Basic", "LoginUser"));
        RzCBox_Name->blockSignals(false);
        showPassword(accounts::rememberedPassword(readKey("Basic", "LoginPassWord")));
        RzButton1Click();
    }
    ini::writeString(settings(), "Con", "RunFlag", "0");
}

// The administrator's password is in the settings file.
QString TfrmLogin::adminLoginUnreadableText(int language) {
    if (language == 2) return "The settings file cannot be read: the administrator cannot log in";
    const QString zh = QStringLiteral("设置文件无法读取，管理员不能登录");
    return language == 1 ? texts::ToTraditionalChinese(zh) : zh;
}

bool TfrmLogin::adminRefused(const QString& pw) {
    if (ini::isUnreadable(settings())) {
        app::ShowMessageBoxEx(adminLoginUnreadableText(texts::CurrentLanguage), texts::CurrentLanguage);
        return true;
    }
    if (accounts::checkAdminLogin(pw) == accounts::LoginCheck::Granted) return false;
    refused();
    return true;
}

void TfrmLogin::refused() { app::ShowMessageBoxEx(QString::fromUtf8(kRefused), texts::CurrentLanguage); }

void TfrmLogin::RzButton1Click() {
    const QString name = RzCBox_Name->currentText();
    const QString pw = password();
    if (name != accounts::kAdminName) {
        if (!DM) return;
        accounts::CurrentOperator = name;
        QString mode;
        const accounts::LoginCheck r = accounts::checkOperatorLogin(DM->ADOConn1, name, pw, &mode);
        if (r == accounts::LoginCheck::DbError) return;
        if (r == accounts::LoginCheck::Refused) return refused();
        accounts::CurrentUserType = mode;
        accounts::LoginTime = accounts::nowText();
        if (pw == accounts::initialOperatorPassword()) initialPasswordWarning();
        done(kResultYes);
        return;
    }
    if (adminRefused(pw)) return;
    accounts::CurrentOperator = accounts::kAdminName;
    accounts::CurrentUserType = accounts::kSuperUserType;
    accounts::LoginTime = accounts::nowText();
    done(kResultYes);
}

void TfrmLogin::rzpnlloginClick() {
    const QString name = RzCBox_Name->currentText().trimmed();
    const QString pw = password();
    if (name != accounts::kAdminName) {
        if (!DM) return;
        QString mode;
        const accounts::LoginCheck r = accounts::checkOperatorLogin(DM->ADOConn1, name, pw, &mode);
        if (r == accounts::LoginCheck::DbError) return;
        accounts::CurrentOperator = name;
        if (r == accounts::LoginCheck::Refused) return refused();
        accounts::CurrentUserType = mode;
        accounts::LoginTime = accounts::nowText();
        if (pw == accounts::initialAdminPassword()) initialPasswordWarning();
        rememberLogin(pw);
        if (!JudgeRzPanel1()) done(kResultYes);
        return;
    }
    if (adminRefused(pw)) return;
    accounts::CurrentOperator = accounts::kAdminName;
    accounts::CurrentUserType = accounts::kSuperUserType;
    accounts::LoginTime = accounts::nowText();
    const bool panel = JudgeRzPanel1();
    rememberLogin(pw);
    if (!panel) done(kResultYes);
}

void TfrmLogin::Image7Click() { rzpnlloginClick(); }
void TfrmLogin::RzEdit_PWKeyPress() { rzpnlloginClick(); }

void TfrmLogin::rememberLogin(const QString& pw) {
    // The password is stored even when it is not to be remembered: the
    // automatic login needs it. It stays reversible for that reason.
    const bool written = ini::writeStrings(settings(), "Basic",
                                           {{"LoginUser", accounts::CurrentOperator.toStdString()},
                                            {"LoginPassWord", accounts::rememberedPasswordText(pw).toStdString()},
                                            {"LoginCheck", CheckBox1->isChecked() ? "1" : "0"}});
    if (!written) app::WriteDayLog("登录信息无法写入设置文件:" + app::settingsPath(), "SoftOperation.txt");
}

bool TfrmLogin::JudgeRzPanel1() {
    // A choice could not be kept: the start goes on with the default scene.
    if (ini::isUnreadable(settings())) return false;
    const QString text = readKey("Basic", "Scene");
    bool ok = false;
    int scene = text.trimmed().toInt(&ok);
    if (!ok) scene = 100;
    if (text.isEmpty() || scene >= 6) {
        RzPanel1->raise();
        RzPanel1->show();
        return true;
    }
    return false;
}

void TfrmLogin::chooseScene(int scene) {
    sceneChoice_ = scene;
    const QString accent = app::kAccent.name();
    for (int i = 0; i < kScenes; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const bool on = i == scene;
        sceneTiles[k]->setStyleSheet(on ? QString("QFrame#%1 { background: %2; }")
                                              .arg(sceneTiles[k]->objectName(), app::kLightHover.name())
                                        : QString());
        sceneCaptions[k]->setStyleSheet(on ? QString("color: %1;").arg(accent) : QString("color: black;"));
        imgDown[k]->setVisible(on);
        imgUp[k]->setVisible(!on);
    }
}

void TfrmLogin::img_1_upClick() { chooseScene(0); }
void TfrmLogin::img_2_upClick() { chooseScene(1); }
void TfrmLogin::img_3_upClick() { chooseScene(2); }
void TfrmLogin::img_4_upClick() { chooseScene(3); }
void TfrmLogin::img_5_upClick() { chooseScene(4); }

void TfrmLogin::Image1_1Click() { rzpnlokClick(); }

void TfrmLogin::rzpnlokClick() {
    // A scene that cannot be kept is told: the panel would come back at every start.
    if (!uikit::reportSettingsWrite(ini::writeString(settings(), "Basic", "Scene", std::to_string(sceneChoice_)),
                                    app::settingsPath()))
        return;
    RzPanel1->hide();
    done(kResultYes);
}

QString TfrmLogin::password() const { return placeholderShown_ ? QString() : RzEdit_PW->text(); }

void TfrmLogin::showPlaceholder() {
    placeholderShown_ = true;
    RzEdit_PW->setEchoMode(QLineEdit::Normal);
    RzEdit_PW->setText(QString::fromUtf8(kPlaceholder));
    RzEdit_PW->setStyleSheet(QString("color: %1;").arg(app::kSilver.name()));
}

void TfrmLogin::showPassword(const QString& pw) {
    placeholderShown_ = false;
    RzEdit_PW->setEchoMode(QLineEdit::Password);
    RzEdit_PW->setText(pw);
    RzEdit_PW->setStyleSheet("color: black; lineedit-password-character: 42;");
}

void TfrmLogin::setRemember(bool on) {
    CheckBox1->setChecked(on);
    Image10->setText((on ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + QStringLiteral("记住密码"));
}

void TfrmLogin::RzCBox_NameChange() {
    const QString user = readKey("Basic", "LoginUser");
    const bool remembered = readKey("Basic", "LoginCheck") == "1";
    if (RzCBox_Name->currentText() == user && remembered) {
        showPassword(accounts::rememberedPassword(readKey("Basic", "LoginPassWord")));
        setRemember(true);
    } else {
        showPlaceholder();
        setRemember(false);
    }
}

void TfrmLogin::Image10Click() { setRemember(!CheckBox1->isChecked()); }

void TfrmLogin::RzEdit_PWClick() {
    if (!placeholderShown_) return;
    showPassword(QString());
}

void TfrmLogin::RzEdit_PWExit() {
    if (placeholderShown_ || !RzEdit_PW->text().isEmpty()) return;
    showPlaceholder();
}

void TfrmLogin::exitProgram() {
    app::KillTaskOrStopWatchdog("VexaDaemon");  // RunFlag "2"
    reject();
}

void TfrmLogin::Image2Click() { exitProgram(); }
void TfrmLogin::rzpnlExitClick() { exitProgram(); }
void TfrmLogin::Image2_1Click() { exitProgram(); }
void TfrmLogin::Button1Click() { done(kResultYes); }
