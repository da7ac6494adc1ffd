// Database settings and backup page.
#include "app/TfrmSetSQL1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/data/TDM.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/paths.h"
#include "app/db_backup.h"
#include "foundation/data/local_mysql.h"
#include "app/reset_data.h"
#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"
#include "site/TfrmDataFromweb.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/settings_report.h"
#include "db/engine.h"
#include "db/schema.h"

namespace {

constexpr const char* kSection = "SC_SQLConfig";
constexpr const char* kDefaultResetCode = "71829406";

const char* const kAccent = "#73C3DC";

QWidget* fieldPanel(const QString& name, const QString& labelName, const QString& caption, QLineEdit** edit,
                    const QString& editName, QWidget* parent) {
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    auto* h = new QHBoxLayout(p);
    h->setContentsMargins(0, 0, 0, 0);
    auto* l = new QLabel(caption, p);
    l->setObjectName(labelName);
    l->setFixedWidth(110);
    *edit = new QLineEdit(p);
    (*edit)->setObjectName(editName);
    h->addWidget(l);
    h->addWidget(*edit, 1);
    return p;
}

QPushButton* button(const QString& name, const QString& caption, bool accent, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A disabled button is grey, so it never looks like one that works.
    const QString disabled = "QPushButton:disabled { background: #E0E0E0; color: #A0A0A0; border: 1px solid #D0D0D0; }";
    b->setStyleSheet((accent ? QString("QPushButton { background: %1; color: #FAFBFC; border: none; padding: 4px 12px; }"
                                       "QPushButton:hover { background: #4AB0D2; }")
                                   .arg(kAccent)
                             : QString("QPushButton { background: white; color: %1; border: 1px solid #C0C0C0; padding: 4px 12px; }"
                                       "QPushButton:hover { background: #E5E4E3; }")
                                   .arg(kAccent)) +
                     disabled);
    return b;
}

QStringList hours() {
    QStringList h;
    for (int i = 0; i < 24; ++i) h << QString("%1").arg(i, 2, 10, QChar('0'));
    return h;
}

void selectText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text)); }

}  // namespace

QString TfrmSetSQL1::mySqlRootPasswordSetting() { return app::localMySqlRootPassword(); }

QString TfrmSetSQL1::resetCodeSetting() {
    // The shipped code may not stand in for a site's own that cannot be read.
    if (ini::isUnreadable(app::settingsPath().toStdString())) return {};
    const QString code = QString::fromStdString(
        ini::readString(app::settingsPath().toStdString(), kSection, "ResetCode", kDefaultResetCode));
    return code.isEmpty() ? QString(kDefaultResetCode) : code;
}

TfrmSetSQL1::TfrmSetSQL1(QWidget* parent) : QWidget(parent) {
    setObjectName("frmSetSQL1");
    setWindowTitle("数据库设置");
    setAutoFillBackground(true);
    setStyleSheet("#frmSetSQL1, QGroupBox, QLineEdit { background: white; }");
    auto* v = new QVBoxLayout(this);
    buildConnectionGroup();
    buildBackupGroup();
    v->addWidget(RzGroupBox2);
    v->addWidget(RzGroupBox3);
    // The one way into the web-edition import.
    GroupBox4 = new QGroupBox(language("Web版数据同步", "Web edition import"), this);
    GroupBox4->setObjectName("GroupBox4");
    auto* web = new QHBoxLayout(GroupBox4);
    RzBitBtn6 = new QPushButton(language("Web数据同步", "Import web data"), GroupBox4);
    RzBitBtn6->setObjectName("RzBitBtn6");
    web->addWidget(RzBitBtn6);
    web->addStretch(1);
    v->addWidget(GroupBox4);
    v->addStretch(1);
    RzGroupBox3->hide();
    connect(RzBitBtn6, &QPushButton::clicked, this, &TfrmSetSQL1::RzBitBtn6Click);
    showWebImport = [](QWidget* w) { static_cast<QDialog*>(w)->exec(); };

    Timer_ShowInit = new QTimer(this);
    Timer_ShowInit->setObjectName("Timer_ShowInit");
    Timer_ShowInit->setInterval(100);
    connect(Timer_ShowInit, &QTimer::timeout, this, &TfrmSetSQL1::Timer_ShowInitTimer);

    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton3Click();
    });
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton4Click();
    });
    connect(RzRadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RzRadioButton1Click();
    });
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmSetSQL1::RzBitBtn2Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmSetSQL1::RzBitBtn1Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TfrmSetSQL1::RzBitBtn5Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmSetSQL1::Button1Click);
    connect(RzEdit_Data_Source, &QLineEdit::textChanged, this, &TfrmSetSQL1::RzEdit_Data_SourceChange);
    connect(RzEdit_Data_Source, &QLineEdit::returnPressed, RzEdit_DataBase, qOverload<>(&QWidget::setFocus));
    connect(RzEdit_DataBase, &QLineEdit::returnPressed, RzEdit_UserID, qOverload<>(&QWidget::setFocus));
    connect(RzEdit_UserID, &QLineEdit::returnPressed, RzEdit_PassWord, qOverload<>(&QWidget::setFocus));
    connect(edtroot, &QLineEdit::returnPressed, RzEdit_PassWord, qOverload<>(&QWidget::setFocus));
    for (QLineEdit* e : {RzEdit_PassWord, edtport, edtrootpass})
        connect(e, &QLineEdit::returnPressed, this, &TfrmSetSQL1::RzBitBtn2Click);

    connect(CheckBox1, &QCheckBox::clicked, this, &TfrmSetSQL1::CheckBox1Click);
    connect(RzButtonEdit3Browse, &QPushButton::clicked, this, &TfrmSetSQL1::RzButtonEdit3ButtonClick);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TfrmSetSQL1::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TfrmSetSQL1::RzBitBtn4Click);

    chooseBackupFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QString(), suggested, "SQL数据库备份文件 (*.bak)");
    };
    chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, texts::PublicText(0)); };
}

void TfrmSetSQL1::buildConnectionGroup() {
    RzGroupBox2 = new QGroupBox(this);
    RzGroupBox2->setObjectName("RzGroupBox2");
    auto* v = new QVBoxLayout(RzGroupBox2);
    auto* title = new QLabel("数据库配置", RzGroupBox2);
    title->setObjectName("RzLabel5");
    v->addWidget(title);
    RzPanelEngines = new QWidget(RzGroupBox2);
    RzPanelEngines->setObjectName("RzPanelEngines");
    auto* eh = new QHBoxLayout(RzPanelEngines);
    RadioButton4 = new QRadioButton("ACCESS数据库", RzPanelEngines);
    RadioButton4->setObjectName("RadioButton4");
    RzRadioButton1 = new QRadioButton("MYSQL数据库", RzPanelEngines);
    RzRadioButton1->setObjectName("RzRadioButton1");
    RadioButton3 = new QRadioButton("SQL数据库", RzPanelEngines);
    RadioButton3->setObjectName("RadioButton3");
    RadioButton3->hide();
    for (QRadioButton* r : {RadioButton4, RzRadioButton1, RadioButton3}) eh->addWidget(r);
    eh->addStretch(1);
    v->addWidget(RzPanelEngines);

    RzPanel3 = fieldPanel("RzPanel3", "RzLabel1", "数据库IP:", &RzEdit_Data_Source, "RzEdit_Data_Source", RzGroupBox2);
    RzPanel4 = fieldPanel("RzPanel4", "RzLabel4", "数据库名称:", &RzEdit_DataBase, "RzEdit_DataBase", RzGroupBox2);
    RzPanel5 = fieldPanel("RzPanel5", "RzLabel2", "登陆用户名:", &RzEdit_UserID, "RzEdit_UserID", RzGroupBox2);
    RzPanel6 = fieldPanel("RzPanel6", "RzLabel3", "登陆密码:", &RzEdit_PassWord, "RzEdit_PassWord", RzGroupBox2);
    RzEdit_Data_Source->setText("127.0.0.1");
    RzEdit_DataBase->setText("DravikData");
    RzEdit_UserID->setText("sa");
    RzEdit_PassWord->setText(db::kDefaultEmbeddedPassword);
    RzEdit_PassWord->setEchoMode(QLineEdit::Password);
    rzpnlport = fieldPanel("rzpnlport", "RzLabel12", "端口：", &edtport, "edtport", RzGroupBox2);
    edtport->setValidator(new QIntValidator(1, 65535, edtport));
    rzpnlport->hide();
    rzpnlroot = new QWidget(RzGroupBox2);
    rzpnlroot->setObjectName("rzpnlroot");
    auto* rv = new QVBoxLayout(rzpnlroot);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addWidget(fieldPanel("rzpnlrootname", "RzLabel8", "root用户名：", &edtroot, "edtroot", rzpnlroot));
    rv->addWidget(fieldPanel("rzpnlrootpass", "RzLabel9", "root   密码：", &edtrootpass, "edtrootpass", rzpnlroot));
    edtroot->setText("root");
    edtrootpass->setText(mySqlRootPasswordSetting());
    edtrootpass->setEchoMode(QLineEdit::Password);
    rzpnlroot->hide();
    rzpnlrootinfo = new QLabel(RzGroupBox2);
    rzpnlrootinfo->setObjectName("rzpnlrootinfo");
    rzpnlrootinfo->hide();
    RzLabel10 = new QLabel(RzGroupBox2);
    RzLabel10->setObjectName("RzLabel10");
    RzLabel10->hide();
    CheckBox2 = new QCheckBox(texts::InLanguage("是否初始化", "Initialize or not?"), RzGroupBox2);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->hide();
    for (QWidget* w : {RzPanel3, RzPanel4, RzPanel5, RzPanel6, rzpnlport, rzpnlroot}) v->addWidget(w);
    v->addWidget(rzpnlrootinfo);
    v->addWidget(RzLabel10);
    v->addWidget(CheckBox2);
    auto* bh = new QHBoxLayout;
    RzBitBtn2 = button("RzBitBtn2", "连接测试", true, RzGroupBox2);
    RzBitBtn1 = button("RzBitBtn1", "数据库初始化", false, RzGroupBox2);
    RzBitBtn5 = button("RzBitBtn5", "完成", false, RzGroupBox2);
    Button1 = button("Button1", texts::InLanguage("更新", "Update"), true, RzGroupBox2);
    RzBitBtn1->setEnabled(false);
    RzBitBtn5->setEnabled(false);
    Button1->hide();
    for (QPushButton* b : {RzBitBtn2, RzBitBtn1, RzBitBtn5, Button1}) bh->addWidget(b);
    bh->addStretch(1);
    v->addLayout(bh);
}

void TfrmSetSQL1::buildBackupGroup() {
    RzGroupBox3 = new QGroupBox(this);
    RzGroupBox3->setObjectName("RzGroupBox3");
    auto* v = new QVBoxLayout(RzGroupBox3);
    auto* title = new QLabel("数据库备份", RzGroupBox3);
    title->setObjectName("RzLabel6");
    v->addWidget(title);
    CheckBox1 = new QCheckBox("是否开启自动备份", RzGroupBox3);
    CheckBox1->setObjectName("CheckBox1");
    v->addWidget(CheckBox1);
    RzPanelFrequency = new QWidget(RzGroupBox3);
    RzPanelFrequency->setObjectName("RzPanelFrequency");
    auto* g = new QVBoxLayout(RzPanelFrequency);
    auto row = [&](QRadioButton** radio, const char* radioName, const char* caption, const char* labelName,
                   QComboBox** week, QComboBox** hour, const char* hourName, const char* unitName) {
        auto* h = new QHBoxLayout;
        *radio = new QRadioButton(caption, RzPanelFrequency);
        (*radio)->setObjectName(radioName);
        h->addWidget(*radio);
        if (week) {
            *week = new QComboBox(RzPanelFrequency);
            (*week)->setObjectName("RzComboBox2");
            (*week)->addItems({"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期七"});
            h->addWidget(*week);
        }
        auto* l = new QLabel("备份时间点:", RzPanelFrequency);
        l->setObjectName(labelName);
        h->addWidget(l);
        *hour = new QComboBox(RzPanelFrequency);
        (*hour)->setObjectName(hourName);
        (*hour)->addItems(hours());
        (*hour)->setCurrentText("02");
        h->addWidget(*hour);
        auto* u = new QLabel("点", RzPanelFrequency);
        u->setObjectName(unitName);
        h->addWidget(u);
        h->addStretch(1);
        g->addLayout(h);
    };
    row(&RadioButton1, "RadioButton1", "每天备份一次", "Label2", nullptr, &RzComboBox1, "RzComboBox1", "Label3");
    row(&RadioButton2, "RadioButton2", "每周备份一次", "Label4", &RzComboBox2, &RzComboBox3, "RzComboBox3", "Label5");
    RadioButton1->setChecked(true);
    v->addWidget(RzPanelFrequency);
    auto* ph = new QHBoxLayout;
    auto* pl = new QLabel("自动备份路径:", RzGroupBox3);
    pl->setObjectName("RzLabel7");
    RzButtonEdit3 = new QLineEdit(RzGroupBox3);
    RzButtonEdit3->setObjectName("RzButtonEdit3");
    RzButtonEdit3->setToolTip("保存路径");
    RzButtonEdit3Browse = new QPushButton("...", RzGroupBox3);
    RzButtonEdit3Browse->setObjectName("RzButtonEdit3Browse");
    ph->addWidget(pl);
    ph->addWidget(RzButtonEdit3, 1);
    ph->addWidget(RzButtonEdit3Browse);
    v->addLayout(ph);
    auto* bh = new QHBoxLayout;
    RzBitBtn3 = button("RzBitBtn3", "自动备份", true, RzGroupBox3);
    RzBitBtn4 = button("RzBitBtn4", "手动备份", true, RzGroupBox3);
    bh->addWidget(RzBitBtn3);
    bh->addWidget(RzBitBtn4);
    bh->addStretch(1);
    v->addLayout(bh);
    setScheduleEnabled(false);
}

void TfrmSetSQL1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

QString TfrmSetSQL1::ini() const { return app::settingsPath(); }

QString TfrmSetSQL1::language(const char* zh, const char* en) const {
    switch (texts::CurrentLanguage) {
    case 1: return texts::ToTraditionalChinese(QString::fromUtf8(zh));
    case 2: return QString::fromUtf8(en);
    default: return QString::fromUtf8(zh);
    }
}

void TfrmSetSQL1::show(const QString& text) {
    lastText_ = text;
    app::ShowMessageBoxEx(text, texts::CurrentLanguage);
}

void TfrmSetSQL1::FormShow() {
    texts::LoadSetSQLTexts();
    texts::applyLabels(this, texts::WindowTable.Labels, texts::isLabel);
    texts::applyButtons(this, texts::WindowTable.Buttons, texts::isCaptioned);
    texts::applyComboBoxes(this, texts::WindowTable.ComboBoxes);
    Timer_ShowInit->start();
}

void TfrmSetSQL1::setFieldPanelsEnabled(bool on) {
    for (QWidget* w : {RzPanel3, RzPanel4, RzPanel5, RzPanel6}) w->setEnabled(on);
}

void TfrmSetSQL1::setScheduleEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RzComboBox1, RzComboBox2, RzComboBox3})
        w->setEnabled(on);
}

void TfrmSetSQL1::loadFields() {
    const std::string path = ini().toStdString();
    const QString pass = QString::fromStdString(ini::readString(path, kSection, "serverpass", ""));
    if (!pass.isEmpty()) RzEdit_PassWord->setText(db::storedSecret(pass));
    auto orDefault = [&](const char* key, const char* def) {
        const QString v = QString::fromStdString(ini::readString(path, kSection, key, ""));
        return v.isEmpty() ? QString(def) : v;
    };
    RzEdit_UserID->setText(orDefault("username", "sa"));
    RzEdit_DataBase->setText(orDefault("databasename", "DravikData"));
    RzEdit_Data_Source->setText(orDefault("servername", "127.0.0.1"));
    CheckBox2->setChecked(ini::readString(path, kSection, "InitSQL", "") == "1");
}

void TfrmSetSQL1::Timer_ShowInitTimer() {
    Timer_ShowInit->stop();
    loadFields();
    const std::string path = ini().toStdString();
    const QString mode = QString::fromStdString(ini::readString(path, kSection, "SQLMode", "")).trimmed();
    if (mode == "1") {
        RadioButton3->setChecked(true);
        setFieldPanelsEnabled(true);
    } else if (mode == "3") {
        RzRadioButton1->setChecked(true);
        RzEdit_DataBase->setText("DravikData");
        setFieldPanelsEnabled(true);
        rzpnlport->show();
        rzpnlroot->setVisible(ini::readString(path, kSection, "DBInitMysql", "") != "1");
        edtport->setText(QString::fromStdString(ini::readString(path, kSection, "DBPort", "3316")));
    } else {
        RadioButton4->setChecked(true);
        RzEdit_DataBase->setText("DravikData");
        setFieldPanelsEnabled(false);
    }
    loadBackupSettings();
}

void TfrmSetSQL1::SqlRzGroupBox2Show() {
    RzGroupBox3->hide();
    RzGroupBox2->show();
    GroupBox4->show();
}

void TfrmSetSQL1::SqlRzGroupBox3Show() {
    RzGroupBox2->hide();
    GroupBox4->hide();
    RzGroupBox3->show();
}

void TfrmSetSQL1::RzBitBtn6Click() {
    TfrmDataFromweb window(this);
    showWebImport(&window);
}

void TfrmSetSQL1::RadioButton3Click() {
    if (!RadioButton3->isChecked()) return;
    RzLabel10->setText(language("选择SQL数据库时需要先安装SQL Server2005数据库",
                                "When selecting SQL database, you need to install SQL Server2005 database first"));
    RzLabel10->show();
    rzpnlport->hide();
    rzpnlrootinfo->hide();
    RzEdit_DataBase->setText(CheckBox2->isChecked() ? "DravikData" : "master");
    RzBitBtn1->setEnabled(false);
    setFieldPanelsEnabled(true);
    loadFields();
    edtport->setText(QString::fromStdString(ini::readString(ini().toStdString(), kSection, "DBPort", "3316")));
}

void TfrmSetSQL1::RadioButton4Click() {
    RzBitBtn1->setEnabled(false);
    RzLabel10->hide();
    RzEdit_PassWord->setText(db::readSqlConfig(ini()).embeddedPassword);
    setFieldPanelsEnabled(false);
    rzpnlport->hide();
    rzpnlroot->hide();
    rzpnlrootinfo->hide();
}

void TfrmSetSQL1::RzRadioButton1Click() {
    const std::string path = ini().toStdString();
    const QString portText = QString::fromStdString(ini::readString(path, kSection, "DBPort", "3316")).trimmed();
    if (!app::localMySqlRunning()) {
        if (!app::localMySqlInstalled()) {
            RzLabel10->setText(language("选择MySql数据库时需要先安装MySql数据库",
                                        "When selecting MySql database, you need to install MySql database first."));
            RzLabel10->show();
            return;
        }
        RzLabel10->setText(language("正在安装MySql数据库，请稍后...", "Installing MySql database, please wait"));
        RzLabel10->show();
        QCoreApplication::processEvents();
        bool portOk = false;
        const int port = portText.toInt(&portOk);
        QString err;
        if (app::startLocalMySql(portOk ? port : 3316, mySqlRootPasswordSetting(), &err)) {
            RzLabel10->setText(language("安装MySql数据库完成!", "MySql database installation is complete."));
        } else {
            // The server could not be set up: the page says it is missing.
            app::WriteDbLog("local MySQL server not started: " + err);
            RzLabel10->setText(language("选择MySql数据库时需要先安装MySql数据库",
                                        "When selecting MySql database, you need to install MySql database first."));
        }
    }
    rzpnlport->show();
    RzBitBtn1->setEnabled(false);
    setFieldPanelsEnabled(true);
    loadFields();
    if (ini::readString(path, kSection, "DBInitMysql", "") != "1") {
        rzpnlroot->show();
        rzpnlrootinfo->setText(language("提示：请输入高级用户root和密码，用于建立数据库。",
                                        "Tip: Please enter the root and password of the advanced user to build the database."));
        rzpnlrootinfo->show();
    } else {
        rzpnlroot->hide();
        rzpnlrootinfo->hide();
        rzpnlrootinfo->setText(language("提示：请输入登录用户名和密码，用于登录数据库。",
                                        "Tip: Please enter the login user name and password to log in to the database."));
    }
    edtport->setText(portText);
}

void TfrmSetSQL1::RzBitBtn2Click() {
    if (!DM) return;
    const bool mySql = RzRadioButton1->isChecked();
    const bool adminTest = mySql && !rzpnlroot->isHidden();
    bool ok = false;
    if (RadioButton3->isChecked())
        ok = DM->TestDbConnection(RzEdit_PassWord->text(), RzEdit_UserID->text(), RzEdit_Data_Source->text(), "SQL2000",
                                  edtport->text(), RzEdit_DataBase->text());
    else if (adminTest)
        ok = DM->TestDbConnection(edtrootpass->text(), edtroot->text(), RzEdit_Data_Source->text(), "MySql",
                                  edtport->text().trimmed(), QString());
    else if (mySql)
        ok = DM->TestDbConnection(RzEdit_PassWord->text(), RzEdit_UserID->text(), RzEdit_Data_Source->text(), "MySql1",
                                  edtport->text().trimmed(), RzEdit_DataBase->text());
    else
        ok = DM->TestDbConnection(RzEdit_PassWord->text(), QString(), QString(), "Access", QString(), QString());
    DM->ADOTest.close();
    QString text;
    if (ok) {
        text = language("数据库连接成功！", "Database connection successful");
        RzBitBtn1->setEnabled(true);
        RzBitBtn5->setEnabled(true);
        RzEdit_DataBase->setText("DravikData");
        if (RadioButton3->isChecked()) RzBitBtn2->setEnabled(!CheckBox2->isChecked());
        if (mySql) {
            CheckBox2->setChecked(true);
            rzpnlroot->hide();
            rzpnlrootinfo->setText(language("提示：请输入登录用户名和密码，用于登录数据库。",
                                            "Tip: Please enter the login user name and\rpassword to log in to the database."));
        }
    } else {
        RzBitBtn1->setEnabled(false);
        RzBitBtn5->setEnabled(false);
        text = adminTest ? language("数据库连接失败，请输入root用户名和密码，进行初始化数据库！",
                                    "Database connection failed, please enter the root \ruser name and password to initialize the database!")
                         : language("数据库连接失败.", "Database connection failed.");
    }
    show(text);
}

void TfrmSetSQL1::RzBitBtn1Click() {
    if (!DM) return;
    app::ShowMessageBoxEx_ChooseEx(5, texts::CurrentLanguage);
    if (app::MessageBoxAnswer != 1) return;
    bool ok = false;
    QString error;
    const bool mySql = RzRadioButton1->isChecked();
    if (RadioButton3->isChecked() || mySql) {
        db::CreateDatabaseArgs a;
        a.kind = mySql ? "MySql" : "MsSql";
        a.server = RzEdit_Data_Source->text();
        a.port = edtport->text().trimmed();
        a.database = RzEdit_DataBase->text();
        a.user = RzEdit_UserID->text();
        a.password = RzEdit_PassWord->text();
        if (mySql) {
            a.administrator = edtroot->text();
            a.administratorPassword = edtrootpass->text();
        }
        const db::CreateOutcome o = db::CreateDatabase(DM->ADOConn1, a);
        // An existing SQL Server database was not created here: say so and
        // do not count it as an initialisation.
        if (o.databaseExisted)
            app::showMessageBox(this, db::kDatabaseExistsCaption, db::kDatabaseExistsText, {});
        ok = o.ok && !o.databaseExisted;
        error = o.error;
    } else {
        ok = app::InitEmbeddedDatabase(DM->ADOConn1, db::embeddedDataFile(app::ProgramFolder()), &error);
    }
    if (ok) {
        const std::string path = ini().toStdString();
        std::vector<std::pair<std::string, std::string>> keys = {{"DBInit", "True"}};
        if (mySql) keys.emplace_back("DBInitMysql", "1");
        uikit::reportSettingsWrite(ini::writeStrings(path, kSection, keys), ini());
        CheckBox2->setChecked(true);
        RzBitBtn5->setEnabled(true);
        show(language("数据库初始化成功", "Database initialization successfully"));
    } else {
        if (!error.isEmpty()) app::WriteDbLog("数据库初始化失败:" + error);
        show(language("数据库初始化失败", "Database initialization failed"));
    }
}

void TfrmSetSQL1::RzBitBtn5Click() {
    if (CheckBox1->isChecked() && RzButtonEdit3->text().trimmed().isEmpty()) {
        app::ShowMessageBox(6, texts::CurrentLanguage);
        return;
    }
    const std::string path = ini().toStdString();
    std::vector<std::pair<std::string, std::string>> keys = {
        {"servername", RzEdit_Data_Source->text().toStdString()},
        {"username", RzEdit_UserID->text().toStdString()},
        {"serverpass", db::storedSecretText(RzEdit_PassWord->text()).toStdString()},
        {"databasename", RzEdit_DataBase->text().toStdString()},
        {"success_full", "yes"},
        {"InitSQL", CheckBox2->isChecked() ? "1" : "0"}};
    if (RadioButton3->isChecked()) {
        keys.emplace_back("SQLMode", "1");
    } else if (RzRadioButton1->isChecked()) {
        rzpnlroot->hide();
        keys.emplace_back("SQLMode", "3");
        keys.emplace_back("DBPort", edtport->text().trimmed().toStdString());
        keys.emplace_back("DBInitMysql", "1");
    } else {
        keys.emplace_back("SQLMode", "2");
    }
    // Nothing of the new settings is in force unless all of it was written.
    if (!uikit::reportSettingsWrite(ini::writeStrings(path, kSection, keys) && writeSchedule(true), ini())) return;
    if (DM) {
        DM->My_procedure_ChuShiHuaDataBase();
        if (DbConnected) {
            const db::UpgradeOutcome u1 = db::UpgradeSchema(DM->ADOConn1);
            const db::UpgradeOutcome u2 = db::UpgradeSchema2(DM->ADOConn1);
            if (!u1.ok || !u2.ok) app::WriteDbLog("数据库升级失败:" + (u1.ok ? u2.error : u1.error));
        }
    }
    app::ShowMessageBox(7, texts::CurrentLanguage);
    emit closeRequested();
}

void TfrmSetSQL1::RzEdit_Data_SourceChange(const QString& text) {
    const QString code = resetCodeSetting();
    if (!code.isEmpty() && text == code) Button1->show();
}

void TfrmSetSQL1::Button1Click() {
    if (!DM) return;
    // The reset deletes every register: ask first.
    app::ShowMessageBoxEx_ChooseEx(5, texts::CurrentLanguage);
    if (app::MessageBoxAnswer != 1) return;
    app::ResetData(DM->ADOConn1);
}

// ---- backup group ----------------------------------------------------------

void TfrmSetSQL1::loadBackupSettings() {
    const app::BackupSchedule s = app::readBackupSchedule(ini());
    const QString mode = QString::fromStdString(ini::readString(ini().toStdString(), kSection, "databackup", ""));
    const QString hour = QString::fromStdString(ini::readString(ini().toStdString(), kSection, "databackuptime", ""));
    if (mode == "1" || mode == "2") {
        CheckBox1->setChecked(true);
        if (mode == "1") {
            RadioButton1->setChecked(true);
            selectText(RzComboBox1, hour);
        } else {
            RadioButton2->setChecked(true);
            selectText(RzComboBox3, hour);
            RzComboBox2->setCurrentIndex(s.weekday);
        }
        RzButtonEdit3->setText(s.folder);
        setScheduleEnabled(true);
    } else {
        CheckBox1->setChecked(false);
        setScheduleEnabled(false);
    }
    if (RzButtonEdit3->text().isEmpty()) RzButtonEdit3->setText(app::ProgramFolder() + "databack");
}

void TfrmSetSQL1::CheckBox1Click() { setScheduleEnabled(CheckBox1->isChecked()); }

void TfrmSetSQL1::RzButtonEdit3ButtonClick() {
    const QString folder = chooseFolder ? chooseFolder() : QString();
    if (!folder.isEmpty()) RzButtonEdit3->setText(folder.endsWith('/') ? folder : folder + "/");
}

bool TfrmSetSQL1::writeSchedule(bool withFolder) {
    const std::string path = ini().toStdString();
    std::vector<std::pair<std::string, std::string>> keys;
    if (!CheckBox1->isChecked()) {
        keys.emplace_back("databackup", "0");
    } else if (RadioButton1->isChecked()) {
        keys.emplace_back("databackup", "1");
        keys.emplace_back("databackuptime", RzComboBox1->currentText().toStdString());
    } else {
        keys.emplace_back("databackup", "2");
        keys.emplace_back("databackuptime", RzComboBox3->currentText().toStdString());
        keys.emplace_back("databackupweek", std::to_string(RzComboBox2->currentIndex()));
    }
    if (CheckBox1->isChecked() && withFolder) keys.emplace_back("databackpath", RzButtonEdit3->text().toStdString());
    return ini::writeStrings(path, kSection, keys);
}

void TfrmSetSQL1::RzBitBtn3Click() { uikit::reportSettingsWrite(writeSchedule(false), ini()); }

void TfrmSetSQL1::RzBitBtn4Click() {
    if (!DM) return;
    db::Connection& c = DM->ADOConn1;
    // The server writes a SQL Server backup on its own disk: make sure the
    // program runs there. The other engines write the file from here.
    if (c.engine() == db::Engine::SqlServer) {
        app::ShowMessageBoxEx_ChooseEx(9, texts::CurrentLanguage);
        if (app::MessageBoxAnswer != 1) return;
    }
    QString folder = RzButtonEdit3->text().trimmed();
    if (folder.isEmpty()) folder = app::ProgramFolder() + "databack";
    QDir().mkpath(folder);
    const QString file = chooseBackupFile ? chooseBackupFile(app::automaticBackupFile(folder, QDateTime::currentDateTime()))
                                          : QString();
    if (file.isEmpty()) return;
    QCoreApplication::processEvents();
    QString err;
    // A file chosen to be replaced stays until the new backup is whole.
    if (!app::BackupDatabase(c, file, &err, true)) {
        lastText_ = err;
        app::ShowMessageBox(10, texts::CurrentLanguage);
        return;
    }
    switch (texts::CurrentLanguage) {
    case 1:
        show(texts::ToTraditionalChinese("操作成功，系统数据库已备份。") + "\r" + texts::ToTraditionalChinese("备份文件：") + file);
        break;
    case 2:
        show("The operation is successful and the system\rdatabase has been backed up。\rbackup file：" + file);
        break;
    default:
        show("操作成功，系统数据库已备份。\r备份文件：" + file);
        break;
    }
}
