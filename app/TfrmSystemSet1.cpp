// System settings page.
#include "app/TfrmSystemSet1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/TfrmFirstMain.h"
#include "app/services.h"
#include "base/autostart.h"
#include "foundation/data/basic_settings.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/ui/apply.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/settings_report.h"

namespace {

QLabel* label(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

template <typename T>
T* named(const char* name, QWidget* parent) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

bool positiveInteger(const QString& t) {
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok && v > 0;
}

std::string flag(bool on) { return on ? "1" : "0"; }

}  // namespace

TfrmSystemSet1::TfrmSystemSet1(QWidget* parent) : QWidget(parent) {
    setObjectName("frmSystemSet1");
    setWindowTitle("系统配置");
    setAutoFillBackground(true);
    setStyleSheet("#frmSystemSet1 { background: white; }");
    auto* v = new QVBoxLayout(this);

    RzGroup2 = named<QWidget>("RzGroup2", this);
    auto* g = new QGridLayout(RzGroup2);
    int row = 0;
    g->addWidget(label("RzLabel1", "开机启动：", RzGroup2), row, 0);
    RzRadioButton1 = named<QRadioButton>("RzRadioButton1", RzGroup2);
    RzRadioButton2 = named<QRadioButton>("RzRadioButton2", RzGroup2);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(RzRadioButton1);
    runRow->addWidget(label("RzLabel11", "开机启动", RzGroup2));
    runRow->addWidget(RzRadioButton2);
    runRow->addWidget(label("RzLabel12", "开机不启动", RzGroup2));
    runRow->addStretch(1);
    g->addLayout(runRow, row++, 1);
    g->addWidget(label("RzLabel2", "人员必填属性", RzGroup2), row, 0);
    RzCheckBox1 = named<QCheckBox>("RzCheckBox1", RzGroup2);
    RzCheckBox2 = named<QCheckBox>("RzCheckBox2", RzGroup2);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(RzCheckBox1);
    idRow->addWidget(label("RzLabel9", "卡片编号", RzGroup2));
    idRow->addWidget(RzCheckBox2);
    idRow->addWidget(label("RzLabel10", "身份证号", RzGroup2));
    idRow->addStretch(1);
    g->addLayout(idRow, row++, 1);
    g->addWidget(label("RzLabel3", "存储设置：", RzGroup2), row, 0);
    RzCheckBox3 = named<QCheckBox>("RzCheckBox3", RzGroup2);
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(RzCheckBox3);
    keepRow->addWidget(label("RzLabel4", "图片和记录永久保存", RzGroup2));
    keepRow->addStretch(1);
    g->addLayout(keepRow, row++, 1);
    RzPanelMonths = named<QWidget>("RzPanelMonths", RzGroup2);
    auto* m = new QHBoxLayout(RzPanelMonths);
    m->setContentsMargins(0, 0, 0, 0);
    RzEdit1 = named<QLineEdit>("RzEdit1", RzPanelMonths);
    RzEdit2 = named<QLineEdit>("RzEdit2", RzPanelMonths);
    for (QLineEdit* e : {RzEdit1, RzEdit2}) {
        e->setMaxLength(5);
        e->setFixedWidth(60);
    }
    RzEdit1->setText("6");
    RzEdit2->setText("12");
    m->addWidget(label("RzLabel5", "图片保存：", RzPanelMonths));
    m->addWidget(RzEdit1);
    m->addWidget(label("RzLabel6", "月", RzPanelMonths));
    m->addWidget(label("RzLabel7", "记录保存：", RzPanelMonths));
    m->addWidget(RzEdit2);
    m->addWidget(label("RzLabel8", "月", RzPanelMonths));
    m->addStretch(1);
    g->addWidget(RzPanelMonths, row++, 1);
    g->addWidget(label("RzLabel14", "温控设备：", RzGroup2), row, 0);
    RzCheckBox4 = named<QCheckBox>("RzCheckBox4", RzGroup2);
    auto* tRow = new QHBoxLayout;
    tRow->addWidget(RzCheckBox4);
    tRow->addWidget(label("RzLabel15", "是否配置温控设备", RzGroup2));
    tRow->addStretch(1);
    g->addLayout(tRow, row++, 1);
    RzGroupBox1 = named<QWidget>("RzGroupBox1", RzGroup2);
    auto* hg = new QHBoxLayout(RzGroupBox1);
    hg->addWidget(label("RzLabel16", texts::InLanguage("相同人脸识别间隔：", "Same face interval："), RzGroupBox1));
    RzEdit3 = named<QLineEdit>("RzEdit3", RzGroupBox1);
    RzEdit3->setText("0");
    hg->addWidget(RzEdit3);
    hg->addWidget(label("RzLabel19", texts::InLanguage("秒", "Second"), RzGroupBox1));
    RzCheckBox5 = new QCheckBox(texts::InLanguage("是否允许特征码下载", "Allow feature download"), RzGroupBox1);
    RzCheckBox5->setObjectName("RzCheckBox5");
    hg->addWidget(RzCheckBox5);
    RzGroupBox1->hide();
    g->addWidget(RzGroupBox1, row++, 1);
    RzBmpBtnSave2 = new QPushButton("保存", RzGroup2);
    RzBmpBtnSave2->setObjectName("RzBmpBtnSave2");
    g->addWidget(RzBmpBtnSave2, row++, 1, Qt::AlignLeft);
    v->addWidget(RzGroup2);

    RzGroup3 = named<QWidget>("RzGroup3", this);
    auto* s = new QGridLayout(RzGroup3);
    RzLabel13 = label("RzLabel13", "场景语言", RzGroup3);
    s->addWidget(RzLabel13, 0, 0, 1, 2);
    Label2 = label("Label2", "语  言：", RzGroup3);
    RzComboBox1 = named<QComboBox>("RzComboBox1", RzGroup3);
    RzComboBox1->addItems({"简体中文", "繁體中文", "English"});
    s->addWidget(Label2, 1, 0);
    s->addWidget(RzComboBox1, 1, 1);
    Label1 = label("Label1", "场  景：", RzGroup3);
    RzComboBox2 = named<QComboBox>("RzComboBox2", RzGroup3);
    s->addWidget(Label1, 2, 0);
    s->addWidget(RzComboBox2, 2, 1);
    RzLabel18 = label("RzLabel18", "人脸检测", RzGroup3);
    s->addWidget(RzLabel18, 3, 0);
    RzCheckBox6 = named<QCheckBox>("RzCheckBox6", RzGroup3);
    RzLabel17 = label("RzLabel17", "是否关闭本地上传照片人脸检测", RzGroup3);
    auto* fRow = new QHBoxLayout;
    fRow->addWidget(RzCheckBox6);
    fRow->addWidget(RzLabel17);
    fRow->addStretch(1);
    s->addLayout(fRow, 3, 1);
    RzBmpBtnSave3 = new QPushButton("保存", RzGroup3);
    RzBmpBtnSave3->setObjectName("RzBmpBtnSave3");
    s->addWidget(RzBmpBtnSave3, 4, 1, Qt::AlignLeft);
    v->addWidget(RzGroup3);
    v->addStretch(1);
    RzGroup3->hide();
    InitLanguage(texts::CurrentLanguage, texts::CurrentScene);

    Timer_ShowInit = new QTimer(this);
    Timer_ShowInit->setObjectName("Timer_ShowInit");
    Timer_ShowInit->setSingleShot(true);
    Timer_ShowInit->setInterval(100);
    connect(Timer_ShowInit, &QTimer::timeout, this, &TfrmSystemSet1::Timer_ShowInitTimer);
    connect(RzRadioButton1, &QRadioButton::clicked, this, &TfrmSystemSet1::RzRadioButton1Click);
    connect(RzRadioButton2, &QRadioButton::clicked, this, &TfrmSystemSet1::RzRadioButton2Click);
    connect(RzCheckBox3, &QCheckBox::toggled, this, &TfrmSystemSet1::RzCheckBox3Click);
    connect(RzEdit1, &QLineEdit::textChanged, this, &TfrmSystemSet1::RzEdit1Change);
    connect(RzEdit2, &QLineEdit::textChanged, this, &TfrmSystemSet1::RzEdit2Change);
    connect(RzEdit3, &QLineEdit::textChanged, this, &TfrmSystemSet1::RzEdit3Change);
    connect(RzBmpBtnSave2, &QPushButton::clicked, this, &TfrmSystemSet1::RzBBtn_SetClick);
    connect(RzBmpBtnSave3, &QPushButton::clicked, this, &TfrmSystemSet1::RzBmpBtnSave3Click);
}

void TfrmSystemSet1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmSystemSet1::ShowRzGroup2() {
    RzGroup3->hide();
    RzGroup2->show();
}

void TfrmSystemSet1::ShowRzGroup3() {
    RzGroup2->hide();
    RzGroup3->show();
}

void TfrmSystemSet1::FormShow() {
    texts::LoadSystemSetTexts();
    texts::applyLabels(this, texts::WindowTable.Labels, texts::isLabel);
    texts::applyButtons(this, texts::WindowTable.Buttons, texts::isButton);
    texts::applyComboBoxes(this, texts::WindowTable.ComboBoxes);
    Timer_ShowInit->start();
}

void TfrmSystemSet1::Timer_ShowInitTimer() {
    Timer_ShowInit->stop();
    Readini();
    RzComboBox2->setCurrentIndex(scene_);
}

void TfrmSystemSet1::Readini() {
    loading_ = true;
    const std::string path = app::settingsPath().toStdString();
    auto is1 = [&](const char* section, const char* key) { return ini::readString(path, section, key, "") == "1"; };
    const bool run = is1("Basic", "Run");
    RzRadioButton1->setChecked(run);
    RzRadioButton2->setChecked(!run);
    RzCheckBox3->setChecked(is1("Basic", "Save"));
    RzCheckBox4->setChecked(is1("Basic", "TemperatureCheck"));
    RzCheckBox6->setChecked(is1("Basic", "CheckFace"));
    RzCheckBox1->setChecked(is1("Person", "ICNum"));
    RzCheckBox2->setChecked(is1("Person", "PerID"));
    RzCheckBox5->setChecked(is1("Person", "Isfeature"));
    ini::Document doc = ini::load(path);
    if (auto v = doc.get("Basic", "PicMonth")) RzEdit1->setText(QString::fromStdString(*v));
    if (auto v = doc.get("Basic", "RecordMonth")) RzEdit2->setText(QString::fromStdString(*v));
    bool ok = false;
    language_ = 0;
    if (auto v = doc.get("Basic", "Language")) {
        const int l = QString::fromStdString(*v).trimmed().toInt(&ok);
        language_ = ok && l >= 0 && l <= 2 ? l : 0;
    }
    RzComboBox1->setCurrentIndex(language_);
    const int sc = QString::fromStdString(ini::readString(path, "Basic", "Scene", "")).trimmed().toInt(&ok);
    scene_ = ok && sc >= 0 && sc <= 4 ? sc : 2;
    RzEdit3->setText(QString::fromStdString(ini::readString(path, "Person", "TimeInterval", "0")));
    loading_ = false;
}

void TfrmSystemSet1::RzRadioButton1Click() { app::enableAutostart(app::ProgramFolder() + "Vardeliq"); }
void TfrmSystemSet1::RzRadioButton2Click() { app::disableAutostart(); }

void TfrmSystemSet1::RzCheckBox3Click() { RzPanelMonths->setVisible(!RzCheckBox3->isChecked()); }

void TfrmSystemSet1::checkMonths(QLineEdit* edit, const char* reset) {
    if (loading_ || edit->text().isEmpty() || positiveInteger(edit->text())) return;
    app::ShowMessageBox(4, texts::CurrentLanguage);
    edit->setText(reset);
}
void TfrmSystemSet1::RzEdit1Change() { checkMonths(RzEdit1, "6"); }
void TfrmSystemSet1::RzEdit2Change() { checkMonths(RzEdit2, "12"); }

void TfrmSystemSet1::RzEdit3Change() {
    if (loading_ || RzEdit3->text().isEmpty()) return;
    bool ok = false;
    const int v = RzEdit3->text().toInt(&ok);
    if (ok && v >= 0) return;
    app::ShowMessageBoxEx("时间间隔必须为大于或等于0的整数", texts::CurrentLanguage);
    RzEdit3->setText("15");
}

void TfrmSystemSet1::InitLanguage(int language, int scene) {
    Label2->setText(texts::InLanguage("语  言：", "Language：", language));
    Label1->setText(texts::InLanguage("场  景：", "Scene：", language));
    RzLabel13->setText(texts::InLanguage("场景语言", "Scene and language", language));
    RzBmpBtnSave3->setText(texts::InLanguage("保存", "Save", language));
    RzLabel18->setText(texts::InLanguage("人脸检测", "Face Detection", language));
    RzLabel17->setText(texts::InLanguage("是否关闭本地上传照片人脸检测",
                                  "Whether to turn off face detection for locally uploaded photos", language));
    static const char* const zh[] = {"小区", "工地", "写字楼", "学校", "机关单位"};
    static const char* const en[] = {"Community", "Construction site", "Office building", "School", "Government agency"};
    RzComboBox2->clear();
    for (int i = 0; i < 5; ++i) RzComboBox2->addItem(texts::InLanguage(zh[i], en[i], language));
    RzComboBox2->setCurrentIndex(scene >= 0 && scene <= 4 ? scene : 0);
}

void TfrmSystemSet1::RzBBtn_SetClick() {
    app::ShowMessageBoxEx_ChooseEx(3, texts::CurrentLanguage);
    if (app::MessageBoxAnswer != 1) return;
    const std::string path = app::settingsPath().toStdString();
    const int language = RzComboBox1->currentIndex();
    const int scene = RzComboBox2->currentIndex();
    app::BasicSettings s = app::basicSettings();
    bool ok = false;
    const int interval = RzEdit3->text().toInt(&ok);
    std::string intervalText = "0";
    if (!RzEdit3->text().isEmpty() && ok) {
        intervalText = RzEdit3->text().toStdString();
        s.timeInterval = interval;
    } else if (!RzEdit3->text().isEmpty()) {
        s.timeInterval = 0;
    }
    const bool written =
        ini::writeStrings(path, "Basic",
                          {{"Run", flag(RzRadioButton1->isChecked())},
                           {"Save", flag(RzCheckBox3->isChecked())},
                           {"PicMonth", RzEdit1->text().toStdString()},
                           {"RecordMonth", RzEdit2->text().toStdString()},
                           {"Language", std::to_string(language)},
                           {"Scene", std::to_string(scene)},
                           {"TemperatureCheck", flag(RzCheckBox4->isChecked())}}) &&
        ini::writeStrings(path, "Person",
                          {{"ICNum", flag(RzCheckBox1->isChecked())},
                           {"PerID", flag(RzCheckBox2->isChecked())},
                           {"TimeInterval", intervalText},
                           {"Isfeature", flag(RzCheckBox5->isChecked())}});
    if (!uikit::reportSettingsWrite(written, QString::fromStdString(path))) return;
    s.language = language;
    s.isFeature = QString::fromStdString(flag(RzCheckBox5->isChecked()));
    s.temperatureCheck = RzCheckBox4->isChecked();
    s.scene = scene;
    app::setBasicSettings(s);
    texts::CurrentLanguage = language;
    texts::CurrentScene = scene;
    texts::installQtTranslations(language);  // Qt's own dialogs follow at once
    if (auto* main = qobject_cast<TfrmFirstMain*>(window())) {
        main->UpDateSceneMark();
        main->ChangePerID_IC(RzCheckBox2->isChecked(), RzCheckBox1->isChecked());
    }    if (app::Services()) app::Services()->restartBoardService();
}

void TfrmSystemSet1::RzBmpBtnSave3Click() {
    const int language = RzComboBox1->currentIndex();
    // Asked in the language the panel shows (the choice applies at the save).
    app::ShowMessageBoxEx_ChooseEx(texts::CurrentLanguage, texts::CurrentLanguage);
    if (app::MessageBoxAnswer != 1) return;
    const int scene = RzComboBox2->currentIndex();
    const std::string path = app::settingsPath().toStdString();
    const bool written = ini::writeStrings(path, "Basic",
                                           {{"Language", std::to_string(language)},
                                            {"Scene", std::to_string(scene)},
                                            {"CheckFace", flag(RzCheckBox6->isChecked())}});
    if (!uikit::reportSettingsWrite(written, QString::fromStdString(path))) return;
    app::BasicSettings s = app::basicSettings();
    s.checkFaceOff = RzCheckBox6->isChecked();
    s.scene = scene;
    s.language = language;
    app::setBasicSettings(s);
    texts::CurrentLanguage = language;
    texts::CurrentScene = scene;
    texts::installQtTranslations(language);  // Qt's own dialogs follow at once
    InitLanguage(language, scene);  // the panel speaks the saved language from now on
    if (auto* main = qobject_cast<TfrmFirstMain*>(window())) {
        main->UpDateLanguageMark();
        main->UpDateSceneMark();
    }    if (app::Services()) app::Services()->restartBoardService();
}
