#include "devices/TfrmDevManage1_groups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimer>
#include <array>
#include <cstring>

#include <Devlinka.h>

#include "base/log.h"
#include "devices/TfrmDevManage1.h"
#include "devices/netsettings.h"
#include "devices/wrapper_records.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

namespace devices {
namespace {

const char* kAccent = "#73C3DC";
QString stamp() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }
QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }
int lang() { return texts::CurrentLanguage; }

}  // namespace

ParamGroupPages::ParamGroupPages(TfrmDevManage1& page) : page_(page) {
    choosePath = [this](const QString& kind) -> QString {
        if (kind == "folder") return QFileDialog::getExistingDirectory(&page_, texts::InLanguage("请选择文件夹", "Please choose a folder"));
        if (kind == "png") return QFileDialog::getOpenFileName(&page_, QString(), QString(), texts::PageCaption("UI图片(只支持PNG格式) (*.PNG *.png)"));
        return QFileDialog::getOpenFileName(&page_);
    };
    build();
}

ParamGroupPages::~ParamGroupPages() { stop(); }

void ParamGroupPages::stop() {
    if (writer_) writer_->join();
    if (upgrade_) upgrade_->join();
}

QComboBox* ParamGroupPages::combo(const QString& n) const { auto i = combos_.find(n); return i == combos_.end() ? nullptr : i->second; }
QLineEdit* ParamGroupPages::edit(const QString& n) const { auto i = edits_.find(n); return i == edits_.end() ? nullptr : i->second; }
QCheckBox* ParamGroupPages::check(const QString& n) const { auto i = checks_.find(n); return i == checks_.end() ? nullptr : i->second; }
QPushButton* ParamGroupPages::button(const QString& n) const { auto i = buttons_.find(n); return i == buttons_.end() ? nullptr : i->second; }
QLabel* ParamGroupPages::label(const QString& n) const { auto i = labels_.find(n); return i == labels_.end() ? nullptr : i->second; }
QSlider* ParamGroupPages::slider(int n) const { return n >= 1 && n <= 4 ? sliders_[n - 1] : nullptr; }

QWidget* ParamGroupPages::form(int group) {
    QWidget* panel = page_.RzPGroups[static_cast<std::size_t>(group - 1)];
    auto* f = new QWidget(panel);
    f->setObjectName(QString("Form%1").arg(group));
    new QGridLayout(f);
    f->setFixedWidth(560);
    static_cast<QBoxLayout*>(panel->layout())->insertWidget(0, f);
    return f;
}

void ParamGroupPages::line(const QString& l) { page_.addResultLine(l); }
void ParamGroupPages::lines(const QStringList& l) {
    for (const QString& x : l) page_.addResultLine(x);
}

void ParamGroupPages::build() {
    QWidget* f = nullptr;
    QGridLayout* g = nullptr;
    int row = 0;
    auto start = [&](int group) {
        f = form(group);
        g = static_cast<QGridLayout*>(f->layout());
        row = 0;
    };
    auto caption = [&](const QString& text) {
        auto* l = new QLabel(text, f);
        g->addWidget(l, row, 0);
        return l;
    };
    auto addCombo = [&](const char* name, const QString& cap, const QStringList& items, int def = 0) {
        auto* c = new QComboBox(f);
        c->setObjectName(name);
        // Every choice is read by its index, so the items follow the language.
        for (const QString& item : items) c->addItem(texts::PageCaption(item));
        c->setCurrentIndex(def);
        labels_[QString(name) + ".caption"] = caption(cap);
        g->addWidget(c, row++, 1);
        combos_[name] = c;
        return c;
    };
    auto addEdit = [&](const char* name, const QString& cap, const QString& def, int maxLen = 0) {
        auto* e = new QLineEdit(def, f);
        e->setObjectName(name);
        if (maxLen) e->setMaxLength(maxLen);
        labels_[QString(name) + ".caption"] = caption(cap);
        g->addWidget(e, row++, 1);
        edits_[name] = e;
        return e;
    };
    auto addCheck = [&](const char* name, const QString& cap) {
        auto* c = new QCheckBox(cap, f);
        c->setObjectName(name);
        g->addWidget(c, row++, 1);
        checks_[name] = c;
        return c;
    };
    auto addButton = [&](const char* name, const QString& cap, int col = 1) {
        auto* b = new QPushButton(cap, f);
        b->setObjectName(name);
        b->setStyleSheet(QString("background: %1; color: white; padding: 4px 18px;").arg(kAccent));
        g->addWidget(b, row, col, Qt::AlignLeft);
        buttons_[name] = b;
        return b;
    };
    auto addLabel = [&](const char* name, const QString& cap, const QString& text = {}) {
        caption(cap);
        auto* l = new QLabel(text, f);
        l->setObjectName(name);
        g->addWidget(l, row++, 1);
        labels_[name] = l;
        return l;
    };
    auto finish = [&] { g->setRowStretch(row + 1, 1); };
    const QStringList outputs = {"不输出", "输出人员ID", "输出卡号ID", "用户自定义"};
    const QStringList onOff = {"关闭检测", "开启检测"};

    // Basic group.
    start(3);
    addEdit("Edit_Title", "产品名称：", "人脸识别终端设备", 16);
    addCombo("RZCbox_LedLight", "补光灯模式：", {"常闭", "常亮", "自动"}, 2);
    addCombo("RZCbox_LedLight1", "自动熄屏：", screenOffItems());
    QStringList volumes;
    for (int i = 0; i <= 15; ++i) volumes << QString::number(i);
    addCombo("RzCBox_AudioVol", "输出音量：", volumes, 12);
    addCombo("RzCBox_Voice", "识别成功：", {"识别成功", "请通行", "验证通过", "欢迎光临", "欢迎回家", "请慢走", "一路平安"}, 1);
    addCombo("RzCBox_VoiceFail", "识别失败：", {"未授权", "陌生人"});
    addCombo("RzComboBox28", "UI界面：", {"不显示", "显示"});
    addLabel("uiRequirement", "", "图片要求：PNG, 800*200");
    auto* preview = new QLabel(f);
    preview->setObjectName("uiPreview");
    preview->setFixedSize(400, 100);
    labels_["uiPreview"] = preview;
    g->addWidget(preview, row++, 1);
    addButton("RzBitBtn16", "预览", 0);
    addButton("RzBitBtn17", "上传");
    ++row;
    addButton("RzBitBtn4", "设 置");
    finish();
    auto uiChanged = [this] {
        const bool show = combos_["RzComboBox28"]->currentIndex() == 1;
        uiPicture_.clear();
        labels_["uiPreview"]->clear();
        for (const char* n : {"RzBitBtn16", "RzBitBtn17"}) buttons_[n]->setVisible(show);
        labels_["uiRequirement"]->setVisible(show);
        labels_["uiPreview"]->setVisible(show);
    };
    connect(combos_["RzComboBox28"], &QComboBox::currentIndexChanged, this, uiChanged);
    uiChanged();
    connect(buttons_["RzBitBtn16"], &QPushButton::clicked, this, [this] {
        const QString p = choosePath("png");
        if (p.isEmpty()) return;
        uiPicture_ = p;
        labels_["uiPreview"]->setPixmap(QPixmap(p).scaled(400, 100, Qt::KeepAspectRatio));
    });
    connect(buttons_["RzBitBtn17"], &QPushButton::clicked, this, &ParamGroupPages::uploadUiPicture);
    connect(buttons_["RzBitBtn4"], &QPushButton::clicked, this, [this] { writeGroup("Set00"); });

    // Recognition group.
    start(4);
    const char* trackCaptions[] = {"人脸对比阈值：", "人脸检测阈值：", "活体检测阈值：", "人脸识别间隔："};
    for (int i = 0; i < 4; ++i) {
        caption(trackCaptions[i]);
        auto* s = new QSlider(Qt::Horizontal, f);
        s->setObjectName(QString("RzTrackBar%1").arg(i + 1));
        s->setRange(0, 200);
        sliders_[i] = s;
        g->addWidget(s, row, 1);
        auto* v = new QLabel(f);
        v->setObjectName(QString("RzTrackBar%1Value").arg(i + 1));
        labels_[v->objectName()] = v;
        g->addWidget(v, row++, 2);
        connect(s, &QSlider::valueChanged, this, [s, v, i] {
            v->setText(i == 3 ? texts::PageCaption("%1 秒").arg(s->value()) : QString::number(s->value() / 2));
            s->setToolTip(v->text());
        });
    }
    addCombo("RzComboBox3", "活体识别等级：", {"快速识别,不拒绝照片", "能拒绝照片+视频", "能拒绝部分照片+视频"}, 2);
    addCombo("RzComboBox4", "人脸识别距离：", {"无限制", "0.5米以内", "1米以内", "1.5米以内", "2米以内", "3米以内", "4米以内"});
    addCombo("RzComboBox20", "通行模式：", {"刷脸模式", "人卡合一", "刷卡模式", "人证模式", "人证白名单模式", "人脸或卡"});
    addCombo("RzComboBox14", "陌生人识别：", {"不提示不上报", "提示并上报"}, 1);
    addCombo("RzComboBox26", "陌生人通行：", {"不允许通行", "允许通行"});
    addCombo("RzComBox_Helmet", "安全帽检测：", onOff);
    addCombo("RzComBox_ucMask", "口罩检测：", onOff);
    // Kept hidden as on the terminal's own page; they carry the record's values.
    addCombo("RzComboBox16", "", {"识别最快精准率低", "识别较快精准较高", "识别较慢精准最高"})->hide();
    addCombo("RzComboBox17", "", {"最大人脸检测", "多个人脸检测"})->hide();
    addEdit("Edit13", "", "3", 2)->hide();
    addCombo("RzComboBox15", "", {"不播放", "陌生人报警", "自定义语音"})->hide();
    addEdit("Edit12", "", "")->hide();
    addCombo("RzComboBox10", "", {"显示名字", "用户自定义"})->hide();
    addEdit("Edit10", "", "")->hide();
    addButton("RzBitBtn7", "恢复默认值", 0);
    addButton("RzBitBtn29", "设 置");
    finish();
    for (int i = 0; i < 4; ++i) sliders_[i]->setValue(std::array<int, 4>{160, 140, 100, 60}[static_cast<std::size_t>(i)]);
    connect(buttons_["RzBitBtn29"], &QPushButton::clicked, this, [this] { writeGroup("Set01"); });
    connect(buttons_["RzBitBtn7"], &QPushButton::clicked, this, [this] {
        RecognitionValues v = recognitionValues();
        restoreRecognitionDefaults(v);
        showRecognition(v);
        writeGroup("Set01");
    });
    connect(edits_["Edit13"], &QLineEdit::textEdited, this, [this] { rangeCheck(edits_["Edit13"], checkStrangerSeconds); });

    // Peripheral group.
    start(5);
    caption("出入口：");
    {
        auto* box = new QWidget(f);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        RadioButton1 = new QRadioButton("入口", box);
        RadioButton1->setObjectName("RadioButton1");
        RzRadioButton2 = new QRadioButton("出口", box);
        RzRadioButton2->setObjectName("RzRadioButton2");
        RadioButton1->setChecked(true);
        h->addWidget(RadioButton1);
        h->addWidget(RzRadioButton2);
        g->addWidget(box, row++, 1);
    }
    addCombo("RzComboBox5", "韦根类型：", {"26位", "34位"});
    addCombo("RzComboBox6", "韦根输出：", outputs, 1);
    addEdit("Edit8", "", "");
    addCombo("RzComboBox29", "HID/PID：", {"未知", "做HID/PID转换", "不做HID/PID转换", "取最后两个字节"}, 1);
    addCombo("RzComboBox7", "串口输出：", outputs, 1);
    addEdit("Edit9", "", "");
    addCheck("CheckBox4", "IO输出");
    addCombo("RzComboBox9", "输出电平：", {"高电平输出", "低电平输出"});
    addEdit("Edit_uiInterval", "脉冲时长：", "500", 6);
    addEdit("Edit_uiDelay", "延时输出：", "0", 6);
    addCombo("RzComboBox22", "开闸模式：", {"系统开闸", "设备开闸", "不开闸"});
    addCombo("RzComboBox21", "IO输入功能：", {"韦根输入", "电平量输入", "开关量输入"});
    addCombo("RzComboBox23", "序号：", {"0", "1"});
    addCombo("RzComboBox24", "输入检测类型：", {});
    addEdit("Edit2", "状态有效时长：", "200");
    addEdit("Edit_IO", "", "0")->hide();
    addCheck("RzCBox_TemperatureCheck", "测温模块");
    addCombo("RzComBox_TemperatureCheck", "协议号：", {"1", "2", "3"});
    addButton("RzBitBtn33", "设 置");
    finish();
    auto custom = [this](const char* comboName, const char* editName, int customIndex) {
        auto show = [this, comboName, editName, customIndex] {
            edits_[editName]->setVisible(combos_[comboName]->currentIndex() == customIndex);
        };
        connect(combos_[comboName], &QComboBox::currentIndexChanged, this, show);
        show();
    };
    custom("RzComboBox6", "Edit8", 3);
    custom("RzComboBox7", "Edit9", 3);
    connect(combos_["RzComboBox21"], &QComboBox::currentIndexChanged, this, &ParamGroupPages::inputFunctionChanged);
    inputFunctionChanged();
    connect(combos_["RzComboBox23"], &QComboBox::activated, this, [this] {
        const int handle = CurDevHandle.load();
        const int number = combos_["RzComboBox23"]->currentIndex();
        auto rec = std::make_shared<DvkInputParamRecord>();
        auto code = std::make_shared<int>(-1);
        page_.runOffUi(
            [rec, code, handle, number] {
                rec->number = static_cast<std::uint8_t>(number);
                *code = Dvk_QueryIOInputParam(handle, rec.get());
            },
            [this, rec, code] {
                if (*code == 0) {
                    PeripheralValues v = peripheralValues();
                    readInput(*rec, v);
                    edits_["Edit_IO"]->setText(QString::number(v.detectType));
                    combos_["RzComboBox24"]->setCurrentIndex(v.detectType);
                    edits_["Edit2"]->setText(v.validTime);
                }
                line(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss zzz") + ":" + tr2("获取", "Get") +
                     texts::DeviceText(34) + (*code == 0 ? QString(":OK，ReInt:0") : ":Fail，ReInt:" + QString::number(*code)));
            });
    });
    connect(edits_["Edit_uiInterval"], &QLineEdit::textEdited, this, [this] { rangeCheck(edits_["Edit_uiInterval"], checkPulse); });
    connect(edits_["Edit_uiDelay"], &QLineEdit::textEdited, this, [this] { rangeCheck(edits_["Edit_uiDelay"], checkDelay); });
    connect(buttons_["RzBitBtn33"], &QPushButton::clicked, this, [this] { writeGroup("Set02"); });

    // Video group.
    start(6);
    addCombo("RzCB_ucSensorId", "视频源：", {"彩色", "黑白"});
    addCombo("RzCB_ucShutterMode", "快门模式：", {"手动", "自动"}, 1);
    addCombo("Ed_uiShutterValue", "快门上限：", shutterItems(), 4);
    addCombo("RzCB_ucGainMode", "增益模式：", {"手动", "自动"}, 1);
    addEdit("Ed_usGainValue", "增益上限：", "7", 3);
    addEdit("Ed_usBrightnessTH", "图像亮度：", "80", 3);
    addCheck("CBox_ucEnable", "是否开启宽动态");
    addCombo("RzComboBox27", "抓拍类型：", {"全景图", "人脸小图"});
    addEdit("Edit1", "抓拍质量：", "7", 3)->setPlaceholderText("0~100");
    Panel1 = new QLabel(tr2("视频未预览\n本程序的设备库不解码视频流，此处不能显示实时画面。",
                            "No preview\nThe device library decodes no video stream; no live picture can be shown here."),
                        f);
    Panel1->setObjectName("Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setWordWrap(true);  // the English note is longer than a line
    Panel1->setFixedSize(320, 180);
    Panel1->setStyleSheet("background: #202020; color: #E0E0E0;");
    g->addWidget(Panel1, row++, 1);
    addButton("RzBitBtn19", "视频预览", 0);
    addButton("RzBitBtn30", "停止预览");
    ++row;
    addButton("RzBitBtn24", "设置");
    finish();
    connect(edits_["Ed_usGainValue"], &QLineEdit::textEdited, this, [this] { rangeCheck(edits_["Ed_usGainValue"], checkGain); });
    connect(edits_["Ed_usBrightnessTH"], &QLineEdit::textEdited, this,
            [this] { rangeCheck(edits_["Ed_usBrightnessTH"], checkBrightness); });
    connect(edits_["Edit1"], &QLineEdit::textEdited, this, [this] {
        rangeCheck(edits_["Edit1"], [](const QString& t) -> RangeCheck {
            bool ok = false;
            const int n = t.toInt(&ok);
            if (t.isEmpty() || (ok && n >= 0 && n <= 100)) return {};
            return {false, "7", "抓拍质量取值范围【0~100】"};
        });
    });
    auto previewCall = [this](bool startIt) {
        const int handle = CurDevHandle.load();
        if (handle == -1) {
            app::ShowMessageBox(24, lang());
            return;
        }
        const int channel = combos_["RzCB_ucSensorId"]->currentIndex();
        page_.runOffUi([handle, startIt, channel] {
            Dvk_StopVideo(handle);
            if (startIt) Dvk_StartVideo(handle, channel, 0);
        }, {});
    };
    connect(buttons_["RzBitBtn19"], &QPushButton::clicked, this, [previewCall] { previewCall(true); });
    connect(buttons_["RzBitBtn30"], &QPushButton::clicked, this, [previewCall] { previewCall(false); });
    connect(combos_["RzCB_ucSensorId"], &QComboBox::activated, this, [this, previewCall] {
        if (CurDevHandle.load() != -1) previewCall(true);   // restarts on the chosen channel
    });
    connect(buttons_["RzBitBtn24"], &QPushButton::clicked, this, &ParamGroupPages::setVideo);

    // Serial group.
    start(10);
    auto* title = new QLabel("串口通讯（RS485  A1 B1）", f);
    g->addWidget(title, row++, 0, 1, 2);
    addCombo("RzComboBox8", "波特率：", {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}, 3);
    addCombo("RzComboBox11", "数据位：", dataBitItems(), 3);
    addCombo("RzComboBox13", "停止位：", stopBitItems());
    addCombo("RzComboBox25", "校   验：", {"无校验", "奇校验", "偶校验", "标志校验", "空校验"});
    addButton("RzBitBtn13", "设 置");
    finish();
    connect(buttons_["RzBitBtn13"], &QPushButton::clicked, this, &ParamGroupPages::setSerial);

    // Device information.
    start(8);
    addLabel("Label106", "设备内核：");
    addLabel("Label105", "文件系统：");
    addLabel("Label104", "业务软件：");
    addEdit("Edit_SerialNum", "序列号：", "")->setReadOnly(true);
    finish();

    // Device maintenance: clock, reboot, reset, firmware.
    start(7);
    g->addWidget(new QLabel("时间设置：", f), row++, 0);
    caption("设置时间：");
    DateTimePicker3 = new QDateEdit(QDate::currentDate(), f);
    DateTimePicker3->setObjectName("DateTimePicker3");
    DateTimePicker3->setDisplayFormat("yyyy-MM-dd");
    DateTimePicker4 = new QTimeEdit(QTime::currentTime(), f);
    DateTimePicker4->setObjectName("DateTimePicker4");
    DateTimePicker4->setDisplayFormat("HH:mm:ss");
    {
        auto* box = new QWidget(f);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(DateTimePicker3);
        h->addWidget(DateTimePicker4);
        g->addWidget(box, row++, 1);
    }
    addCheck("CheckBox6", "是否同步PC时间");
    addCombo("RzCBox_DayFmt", "日期格式：", {"年-月-日", "月-日-年", "日-月-年"});
    addCombo("RzCBox_TimeFmt", "时间格式：", {"24小时制", "12小时制"});
    addCombo("RzCBox_TimeZone", "时区设置：", timeZoneItems(), kDefaultTimeZone);
    addButton("RzBitBtn31", "时间设置");
    ++row;
    g->addWidget(new QLabel("重启设置：", f), row++, 0);
    addCheck("CheckBox5", "系统是否重启");
    addCombo("RzComboBox18", "星期：", {"每天", "星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"});
    caption("时间：");
    DateTimePicker1 = new QTimeEdit(QTime(3, 0, 0), f);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setDisplayFormat("HH:mm:ss");
    g->addWidget(DateTimePicker1, row++, 1);
    addCombo("RzComboBox19", "日志：", {"最多日志", "中等日志", "最少日志"});
    addButton("RzBitBtn1", "设置", 0);
    addButton("RzBitBtn22", "重启设备");
    ++row;
    addButton("RzBitBtn23", "重置设备");
    ++row;
    g->addWidget(new QLabel("设备升级：", f), row++, 0);
    addEdit("RzBEd_UpPath", "升级文件路径：", "");
    --row;
    addButton("RzBEd_UpPathButton", "...", 2);
    ++row;
    auto* unsigned_ = new QLabel(tr2("注意：升级文件没有签名校验，请只使用设备厂家提供的升级文件。",
                                     "Note: upgrade files carry no signature; use only files from the device maker."),
                                 f);
    unsigned_->setObjectName("upgradeNotice");
    unsigned_->setWordWrap(true);
    labels_["upgradeNotice"] = unsigned_;
    g->addWidget(unsigned_, row++, 0, 1, 2);
    addButton("RzBitBtn27", "设备升级");
    ++row;
    GroupBox30 = new QGroupBox(f);
    GroupBox30->setObjectName("GroupBox30");
    {
        auto* v = new QVBoxLayout(GroupBox30);
        Label73 = new QLabel("正在对设备进行升级，请稍候", GroupBox30);
        Label73->setObjectName("Label73");
        RzProgressStatus1 = new QProgressBar(GroupBox30);
        RzProgressStatus1->setObjectName("RzProgressStatus1");
        RzProgressStatus1->setRange(0, 100);
        v->addWidget(Label73);
        v->addWidget(RzProgressStatus1);
    }
    g->addWidget(GroupBox30, row++, 0, 1, 2);
    GroupBox30->hide();
    finish();
    edits_["RzBEd_UpPath"]->setReadOnly(true);
    Timer_TimeTimer = new QTimer(this);
    Timer_TimeTimer->setInterval(1000);
    connect(Timer_TimeTimer, &QTimer::timeout, this, &ParamGroupPages::clockTick);
    connect(checks_["CheckBox6"], &QCheckBox::toggled, this, [this](bool on) {
        if (!on) return;
        DateTimePicker3->setDate(QDate::currentDate());
        DateTimePicker4->setTime(QTime::currentTime());
    });
    connect(buttons_["RzBitBtn31"], &QPushButton::clicked, this, &ParamGroupPages::setClock);
    connect(buttons_["RzBitBtn1"], &QPushButton::clicked, this, &ParamGroupPages::setReboot);
    connect(buttons_["RzBitBtn22"], &QPushButton::clicked, this, &ParamGroupPages::reboot);
    connect(buttons_["RzBitBtn23"], &QPushButton::clicked, this, &ParamGroupPages::factoryReset);
    connect(buttons_["RzBEd_UpPathButton"], &QPushButton::clicked, this, [this] {
        const QString p = choosePath("firmware");
        if (!p.isEmpty()) edits_["RzBEd_UpPath"]->setText(p);
    });
    connect(buttons_["RzBitBtn27"], &QPushButton::clicked, this, &ParamGroupPages::startUpgrade);

    // Configuration maintenance.
    start(9);
    g->addWidget(new QLabel("配置管理", f), row++, 0);
    addEdit("Edit_ConfigFile", "文件路径：", "")->setReadOnly(true);
    addButton("RzBitBtn10", "导出", 0);
    addButton("RzBitBtn11", "导入");
    ++row;
    g->addWidget(new QLabel("日志管理", f), row++, 0);
    addEdit("Edit_LogFile", "日志路径：", "")->setReadOnly(true);
    addButton("RzBitBtn12", "导出");
    ++row;
    logBusy = new QLabel("正在导出日志，请稍候。。。", f);
    logBusy->setObjectName("logBusy");
    logBusy->hide();
    g->addWidget(logBusy, row++, 0, 1, 2);
    finish();
    connect(buttons_["RzBitBtn10"], &QPushButton::clicked, this, &ParamGroupPages::exportConfig);
    connect(buttons_["RzBitBtn11"], &QPushButton::clicked, this, &ParamGroupPages::importConfig);
    connect(buttons_["RzBitBtn12"], &QPushButton::clicked, this, &ParamGroupPages::exportLogs);
}

void ParamGroupPages::rangeCheck(QLineEdit* e, RangeCheck (*check)(const QString&)) {
    const RangeCheck r = check(e->text());
    if (r.ok) return;
    app::ShowMessageBoxEx(r.message, lang());
    e->setText(r.reset);
}

void ParamGroupPages::inputFunctionChanged() {
    const int f = combos_["RzComboBox21"]->currentIndex();
    const bool show = f != 0;
    for (const char* n : {"RzComboBox23", "RzComboBox24"}) {
        combos_[n]->setVisible(show);
        labels_[QString(n) + ".caption"]->setVisible(show);
    }
    edits_["Edit2"]->setVisible(show);
    labels_["Edit2.caption"]->setVisible(show);
    QComboBox* d = combos_["RzComboBox24"];
    d->clear();
    if (f == 1) d->addItems({texts::DeviceText(40), texts::DeviceText(41), texts::DeviceText(42)});
    if (f == 2) d->addItems({texts::DeviceText(43), texts::DeviceText(44), texts::DeviceText(42)});
    d->setCurrentIndex(edits_["Edit_IO"]->text().toInt());
}

// ---- controls <-> values ----

namespace {

// One group's controls and the value fields they show. Reading and showing
// walk the same table, so the two directions cannot drift apart.
template <class V>
struct Fields {
    std::vector<std::pair<int V::*, const char*>> combos;  // current index
    std::vector<std::pair<QString V::*, const char*>> edits;
    std::vector<std::pair<bool V::*, const char*>> checks;
};

template <class V>
using ComboFields = std::vector<std::pair<int V::*, const char*>>;

template <class V>
void readCombos(const ParamGroupPages& p, const ComboFields<V>& f, V* v) {
    for (const auto& [m, n] : f) v->*m = p.combo(n)->currentIndex();
}

template <class V>
void showCombos(const ParamGroupPages& p, const ComboFields<V>& f, const V& v) {
    for (const auto& [m, n] : f) p.combo(n)->setCurrentIndex(v.*m);
}

template <class V>
V readFields(const ParamGroupPages& p, const Fields<V>& f) {
    V v;
    readCombos(p, f.combos, &v);
    for (const auto& [m, n] : f.edits) v.*m = p.edit(n)->text();
    for (const auto& [m, n] : f.checks) v.*m = p.check(n)->isChecked();
    return v;
}

template <class V>
void showFields(const ParamGroupPages& p, const Fields<V>& f, const V& v) {
    showCombos(p, f.combos, v);
    for (const auto& [m, n] : f.edits) p.edit(n)->setText(v.*m);
    for (const auto& [m, n] : f.checks) p.check(n)->setChecked(v.*m);
}

const Fields<BasicValues>& basicFields() {
    static const Fields<BasicValues> f{
        {{&BasicValues::light, "RZCbox_LedLight"}, {&BasicValues::screenOff, "RZCbox_LedLight1"},
         {&BasicValues::volume, "RzCBox_AudioVol"}, {&BasicValues::voiceOk, "RzCBox_Voice"},
         {&BasicValues::voiceFail, "RzCBox_VoiceFail"}, {&BasicValues::ui, "RzComboBox28"}},
        {{&BasicValues::title, "Edit_Title"}},
        {}};
    return f;
}

const Fields<RecognitionValues>& recognitionFields() {
    using R = RecognitionValues;
    static const Fields<R> f{
        {{&R::speed, "RzComboBox16"}, {&R::detectMode, "RzComboBox17"}, {&R::distance, "RzComboBox4"},
         {&R::livenessLevel, "RzComboBox3"}, {&R::helmet, "RzComBox_Helmet"}, {&R::mask, "RzComBox_ucMask"},
         {&R::passMode, "RzComboBox20"}, {&R::display, "RzComboBox10"}, {&R::strangerRecog, "RzComboBox14"},
         {&R::strangerVoice, "RzComboBox15"}, {&R::strangerPass, "RzComboBox26"}},
        {{&R::displayText, "Edit10"}, {&R::strangerSeconds, "Edit13"}, {&R::strangerText, "Edit12"}},
        {}};
    return f;
}

// The input function, number and detection type are left out: showing them
// depends on each other (see showPeripheral).
const Fields<PeripheralValues>& peripheralFields() {
    using P = PeripheralValues;
    static const Fields<P> f{
        {{&P::wgType, "RzComboBox5"}, {&P::wgContent, "RzComboBox6"}, {&P::hid, "RzComboBox29"},
         {&P::serialContent, "RzComboBox7"}, {&P::ioLevel, "RzComboBox9"}, {&P::gate, "RzComboBox22"},
         {&P::tempProtocol, "RzComBox_TemperatureCheck"}},
        {{&P::wgText, "Edit8"}, {&P::serialText, "Edit9"}, {&P::pulse, "Edit_uiInterval"},
         {&P::delay, "Edit_uiDelay"}, {&P::validTime, "Edit2"}},
        {{&P::ioOn, "CheckBox4"}, {&P::tempOn, "RzCBox_TemperatureCheck"}}};
    return f;
}

const Fields<VideoValues>& videoFields() {
    using W = VideoValues;
    static const Fields<W> f{
        {{&W::sensor, "RzCB_ucSensorId"}, {&W::shutterMode, "RzCB_ucShutterMode"},
         {&W::shutterLimit, "Ed_uiShutterValue"}, {&W::gainMode, "RzCB_ucGainMode"}, {&W::snapType, "RzComboBox27"}},
        {{&W::gain, "Ed_usGainValue"}, {&W::brightness, "Ed_usBrightnessTH"}, {&W::quality, "Edit1"}},
        {{&W::wdr, "CBox_ucEnable"}}};
    return f;
}

const ComboFields<SerialValues>& serialFields() {
    using S = SerialValues;
    static const ComboFields<S> f{{&S::baud, "RzComboBox8"}, {&S::dataBits, "RzComboBox11"},
                                  {&S::stopBits, "RzComboBox13"}, {&S::parity, "RzComboBox25"}};
    return f;
}

}  // namespace

BasicValues ParamGroupPages::basicValues() const { return readFields(*this, basicFields()); }

void ParamGroupPages::showBasic(const BasicValues& v) { showFields(*this, basicFields(), v); }

RecognitionValues ParamGroupPages::recognitionValues() const {
    RecognitionValues v = readFields(*this, recognitionFields());
    v.slider1 = sliders_[0]->value();
    v.slider2 = sliders_[1]->value();
    v.slider3 = sliders_[2]->value();
    v.slider4 = sliders_[3]->value();
    return v;
}

void ParamGroupPages::showRecognition(const RecognitionValues& v) {
    sliders_[0]->setValue(v.slider1);
    sliders_[1]->setValue(v.slider2);
    sliders_[2]->setValue(v.slider3);
    sliders_[3]->setValue(v.slider4);
    showFields(*this, recognitionFields(), v);
}

PeripheralValues ParamGroupPages::peripheralValues() const {
    PeripheralValues v = readFields(*this, peripheralFields());
    v.entry = RadioButton1->isChecked();
    v.inputFun = combo("RzComboBox21")->currentIndex();
    v.inputNo = combo("RzComboBox23")->currentIndex();
    v.detectType = combo("RzComboBox24")->currentIndex();
    return v;
}

void ParamGroupPages::showPeripheral(const PeripheralValues& v) {
    (v.entry ? RadioButton1 : RzRadioButton2)->setChecked(true);
    showFields(*this, peripheralFields(), v);
    // The detection list is filled by the input function from Edit_IO.
    edit("Edit_IO")->setText(QString::number(v.detectType));
    combo("RzComboBox21")->setCurrentIndex(v.inputFun);
    inputFunctionChanged();
    combo("RzComboBox23")->setCurrentIndex(v.inputNo);
    combo("RzComboBox24")->setCurrentIndex(std::max(0, v.detectType));
}

VideoValues ParamGroupPages::videoValues() const { return readFields(*this, videoFields()); }

void ParamGroupPages::showVideo(const VideoValues& v) { showFields(*this, videoFields(), v); }

SerialValues ParamGroupPages::serialValues() const {
    SerialValues v;
    readCombos(*this, serialFields(), &v);
    return v;
}

void ParamGroupPages::showSerial(const SerialValues& v) { showCombos(*this, serialFields(), v); }

// ---- opening a group ----

void ParamGroupPages::open(int n) {
    const int handle = CurDevHandle.load();
    if (n != 7) Timer_TimeTimer->stop();
    auto out = std::make_shared<QStringList>();
    auto add = [out](const QString& l) { out->append(l); };
    // Starts from the group's fields, queries the terminal off the UI
    // thread, then shows its values and the lines.
    auto queryGroup = [&]<typename V>(V fields, void (*query)(int, V&, const LineFn&),
                                      void (ParamGroupPages::*show)(const V&)) {
        auto v = std::make_shared<V>(std::move(fields));
        page_.runOffUi([=] { query(handle, *v, add); }, [this, v, out, show] { (this->*show)(*v); lines(*out); });
    };
    switch (n) {
    case 3: queryGroup(basicValues(), queryBasic, &ParamGroupPages::showBasic); break;
    case 4: queryGroup(recognitionValues(), queryRecognition, &ParamGroupPages::showRecognition); break;
    case 5: queryGroup(peripheralValues(), queryPeripheral, &ParamGroupPages::showPeripheral); break;
    case 6: queryGroup(videoValues(), queryVideo, &ParamGroupPages::showVideo); break;
    case 10: queryGroup(serialValues(), queryRs485, &ParamGroupPages::showSerial); break;
    case 8: {
        auto rec = std::make_shared<DvkVersionRecord>();
        auto code = std::make_shared<int>(-1);
        page_.runOffUi([=] { *code = Dvk_QuerySysVersion(handle, rec.get()); },
                       [this, rec, code] {
                           if (*code == 0) {
                               const VersionTexts t = versionTexts(*rec);
                               labels_["Label106"]->setText(t.kernel);
                               labels_["Label105"]->setText(t.fileSystem);
                               labels_["Label104"]->setText(t.software);
                               edits_["Edit_SerialNum"]->setText(t.serial);
                           }
                           line(stamp() + ":" + texts::DeviceText(66) +
                                (*code == 0 ? QString(":Ok，ReInt:0") : "Fail，ReInt:" + QString::number(*code)));
                       });
        break;
    }
    case 7: {
        auto clock = std::make_shared<DvkTimeRecord>();
        auto boot = std::make_shared<DvkRebootTimeRecord>();
        auto codes = std::make_shared<std::pair<int, int>>(-1, -1);
        page_.runOffUi(
            [=] {
                codes->first = Dvk_QueryTimeSetup(handle, clock.get());
                codes->second = Dvk_QueryRebootTimeSetup(handle, boot.get());
            },
            [this, clock, boot, codes] {
                auto q = [this](int name, int r) {
                    line(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss zzz") + ":" + tr2("获取", "Get") +
                         texts::DeviceText(name) + (r == 0 ? QString(":OK，ReInt:0") : ":Fail，ReInt:" + QString::number(r)));
                };
                q(52, codes->first);
                if (codes->first == 0) {
                    ClockValues c{DateTimePicker3->date(), DateTimePicker4->time()};
                    readTimeRecord(*clock, c);
                    combos_["RzCBox_DayFmt"]->setCurrentIndex(c.dateFormat);
                    combos_["RzCBox_TimeFmt"]->setCurrentIndex(c.timeFormat);
                    combos_["RzCBox_TimeZone"]->setCurrentIndex(c.zone);
                    DateTimePicker3->setDate(c.date);
                    DateTimePicker4->setTime(c.time);
                }
                Timer_TimeTimer->start();
                q(53, codes->second);
                if (codes->second == 0) {
                    RebootValues r;
                    r.time = DateTimePicker1->time();
                    readRebootRecord(*boot, r);
                    checks_["CheckBox5"]->setChecked(r.enabled);
                    combos_["RzComboBox19"]->setCurrentIndex(r.logLevel);
                    combos_["RzComboBox18"]->setCurrentIndex(r.day);
                    DateTimePicker1->setTime(r.time);
                }
            });
        break;
    }
    case 9:
        edits_["Edit_ConfigFile"]->clear();
        edits_["Edit_LogFile"]->clear();
        break;
    default:
        break;
    }
}

// ---- actions ----

void ParamGroupPages::writeGroup(const QString& code) {
    if (MyThread35::running()) {
        line(stamp() + ":" + tr2("上一次设置尚未完成，请稍候。", "The previous setting is still being written, please wait."));
        return;
    }
    page_.ResultList->clear();
    if (writer_) writer_->join();
    // The controls are copied here, on the user-interface thread.
    MyThread35::Snapshot s{basicValues(), recognitionValues(), peripheralValues()};
    for (const char* b : {"RzBitBtn4", "RzBitBtn29", "RzBitBtn33", "RzBitBtn7"}) buttons_[b]->setEnabled(false);
    writer_ = std::make_unique<MyThread35>(
        CurDevHandle.load(), code, s,
        [this](const QString& l) { QMetaObject::invokeMethod(this, [this, l] { line(l); }, Qt::QueuedConnection); },
        [this] {
            QMetaObject::invokeMethod(this, [this] {
                for (const char* b : {"RzBitBtn4", "RzBitBtn29", "RzBitBtn33", "RzBitBtn7"}) buttons_[b]->setEnabled(true);
            }, Qt::QueuedConnection);
        });
    writer_->start();
}

void ParamGroupPages::uploadUiPicture() {
    if (combos_["RzComboBox28"]->currentIndex() != 1) return;
    if (uiPicture_.isEmpty()) {
        app::ShowMessageBoxEx(texts::DeviceText(71), lang());
        return;
    }
    const int handle = CurDevHandle.load();
    const QByteArray path = QFile::encodeName(uiPicture_);
    auto code = std::make_shared<int>(-1);
    page_.runOffUi([=] { *code = Dvk_ImportUiPng(handle, path.constData()); },
                   [this, code] {
                       if (*code == 0) line(texts::DeviceText(72));
                       else if (*code == 6) line(texts::DeviceText(73));
                       else line(texts::DeviceText(73) + "ReInt:" + QString::number(*code));
                   });
}

void ParamGroupPages::setVideo() {
    page_.ResultList->clear();
    const int handle = CurDevHandle.load();
    const VideoValues v = videoValues();
    auto out = std::make_shared<QStringList>();
    page_.runOffUi([=] { devices::setVideo(handle, v, [out](const QString& l) { out->append(l); }); },
                   [this, out] { lines(*out); });
}

void ParamGroupPages::setSerial() {
    const int handle = CurDevHandle.load();
    const SerialValues v = serialValues();
    auto out = std::make_shared<QStringList>();
    page_.runOffUi([=] { setRs485(handle, v, [out](const QString& l) { out->append(l); }); },
                   [this, out] { lines(*out); });
}

void ParamGroupPages::clockTick() {
    if (checks_["CheckBox6"]->isChecked()) {
        DateTimePicker3->setDate(QDate::currentDate());
        DateTimePicker4->setTime(QTime::currentTime());
        return;
    }
    DateTimePicker4->setTime(devices::clockTick(DateTimePicker4->time()));
}

void ParamGroupPages::setClock() {
    page_.ResultList->clear();
    const int handle = CurDevHandle.load();
    if (handle == -1) {
        line(stamp() + "," + texts::DeviceText(63));
        return;
    }
    ClockValues c{DateTimePicker3->date(), DateTimePicker4->time(), combos_["RzCBox_DayFmt"]->currentIndex(),
                  combos_["RzCBox_TimeFmt"]->currentIndex(), combos_["RzCBox_TimeZone"]->currentIndex()};
    auto code = std::make_shared<int>(-1);
    page_.runOffUi(
        [=] {
            DvkTimeRecord r{};
            buildTimeRecord(c, r);
            *code = Dvk_TimeSetup(handle, &r);
        },
        [this, code] {
            line(tr2("设置", "Set") + texts::DeviceText(52) + (*code == 0 ? QString(":OK") : ":Fail，ReInt：" + QString::number(*code)));
        });
}

void ParamGroupPages::setReboot() {
    const int handle = CurDevHandle.load();
    if (handle == -1) {
        line(stamp() + "," + texts::DeviceText(63));
        return;
    }
    RebootValues v;
    v.enabled = checks_["CheckBox5"]->isChecked();
    v.logLevel = combos_["RzComboBox19"]->currentIndex();
    v.day = combos_["RzComboBox18"]->currentIndex();
    v.time = DateTimePicker1->time();
    auto code = std::make_shared<int>(-1);
    page_.runOffUi(
        [=] {
            DvkRebootTimeRecord r{};
            buildRebootRecord(v, r);
            *code = Dvk_RebootTimeSetup(handle, &r);
        },
        [this, code] { line(stamp() + "," + tr2("设置", "Set") + (*code == 0 ? ":OK" : ":Fail")); });
}

void ParamGroupPages::reboot() {
    const int handle = CurDevHandle.load();
    if (handle == -1) {
        line(stamp() + "," + texts::DeviceText(63));
        return;
    }
    app::ShowMessageBoxEx_Choose(texts::DeviceText(60), lang());
    if (app::MessageBoxAnswer.load() != 1) return;
    auto code = std::make_shared<int>(-1);
    page_.runOffUi([=] { *code = Dvk_RebootCamera(handle); },
                   [this, code] { line(stamp() + (*code == 0 ? ",OK" : ",Fail")); });
}

void ParamGroupPages::factoryReset() {
    const int handle = CurDevHandle.load();
    if (handle == -1) {
        line(stamp() + "," + texts::DeviceText(63));
        return;
    }
    // Every parameter of the terminal is lost: asked twice.
    app::ShowMessageBoxEx_Choose(texts::DeviceText(61), lang());
    if (app::MessageBoxAnswer.load() != 1) return;
    app::ShowMessageBoxEx_Choose(tr2("请再次确认：重置后设备所有参数将恢复出厂设置。",
                                     "Please confirm again: all parameters of the device return to the factory settings."),
                                 lang());
    if (app::MessageBoxAnswer.load() != 1) return;
    auto code = std::make_shared<int>(-1);
    page_.runOffUi([=] { *code = Dvk_SetupRestore(handle); },
                   [this, code] { line(stamp() + (*code == 0 ? ",OK" : ",Fail")); });
}

void ParamGroupPages::startUpgrade() {
    if (upgrade_) return;
    const QString path = edits_["RzBEd_UpPath"]->text();
    if (path.isEmpty()) {
        app::ShowMessageBoxEx(texts::DeviceText(59), lang());
        return;
    }
    const int handle = CurDevHandle.load();
    if (handle == -1) {
        app::ShowMessageBox(24, lang());
        return;
    }
    auto rec = std::make_shared<DvkVersionRecord>();
    auto code = std::make_shared<int>(-1);
    page_.runOffUi([=] { *code = Dvk_QuerySysVersion(handle, rec.get()); }, [this, rec, code, path, handle] {
        if (*code != 0) {
            app::ShowMessageBox(24, lang());
            return;
        }
        const VersionTexts t = versionTexts(*rec);
        // The model the package is checked against goes to the day log, not
        // among the operator's lines.
        app::WriteDayLog("固件升级检查,设备型号:" + t.devType + ",软件版本:" + t.software + ",硬件版本:" + t.hardware,
                         "DevUpgrade.txt");
        const UpgradeVerdict v = JudgeUpDateFile(path, t.software, t.hardware);
        lines(v.lines);
        if (v.verdict != "0") {
            const QString second = JudgeUpDateFileEX(path, t.devType, t.hardware);
            if (second != "0") {
                app::ShowMessageBoxEx(second, lang());
                return;
            }
        }
        RzProgressStatus1->setValue(0);
        GroupBox30->show();
        page_.groupBar->setEnabled(false);
        for (const char* b : {"RzBitBtn27", "RzBitBtn31", "RzBitBtn1", "RzBitBtn22", "RzBitBtn23"}) buttons_[b]->setEnabled(false);
        MyThread32::Callbacks cb;
        cb.label = [this](const QString& l) { QMetaObject::invokeMethod(this, [this, l] { Label73->setText(l); }, Qt::QueuedConnection); };
        cb.line = [this](const QString& l) { QMetaObject::invokeMethod(this, [this, l] { line(l); }, Qt::QueuedConnection); };
        cb.progress = [this](int p) {
            QMetaObject::invokeMethod(this, [this, p] { RzProgressStatus1->setValue(p); }, Qt::QueuedConnection);
        };
        cb.done = [this](int c) { QMetaObject::invokeMethod(this, [this, c] { upgradeEnded(c); }, Qt::QueuedConnection); };
        upgrade_ = std::make_unique<MyThread32>(handle, path, std::move(cb));
        upgrade_->start();
    });
}

void ParamGroupPages::upgradeEnded(int code) {
    if (upgrade_) upgrade_->join();
    upgrade_.reset();
    line(upgradeResultLine(code));
    GroupBox30->hide();
    page_.groupBar->setEnabled(true);
    for (const char* b : {"RzBitBtn27", "RzBitBtn31", "RzBitBtn1", "RzBitBtn22", "RzBitBtn23"}) buttons_[b]->setEnabled(true);
}

void ParamGroupPages::exportConfig() {
    const QString folder = choosePath("folder");
    if (folder.isEmpty()) return;
    const QString path = QDir(folder).filePath("SysConfig.ini");
    edits_["Edit_ConfigFile"]->setText(QDir::toNativeSeparators(path));
    transferConfig(path, Dvk_ExportConfigEx);
}

void ParamGroupPages::importConfig() {
    const QString path = choosePath("config");
    edits_["Edit_ConfigFile"]->setText(QDir::toNativeSeparators(path));
    if (path.isEmpty()) return;
    transferConfig(path, Dvk_ImportConfig);
}

void ParamGroupPages::transferConfig(const QString& path, int (*transfer)(int handle, const char* path)) {
    if (!fitsConfigPath(path)) {
        line(tr2("文件路径过长，最多127个字符。", "The file path is too long (at most 127 characters)."));
        return;
    }
    const int handle = CurDevHandle.load();
    const QByteArray p = QFile::encodeName(path);
    auto code = std::make_shared<int>(-1);
    page_.runOffUi([=] { *code = transfer(handle, p.constData()); },
                   [this, code] { line(*code == 0 ? QString("OK，ReInt:0") : "Fail，ReInt:" + QString::number(*code)); });
}

void ParamGroupPages::exportLogs() {
    const QString folder = choosePath("folder");
    if (folder.isEmpty()) return;
    edits_["Edit_LogFile"]->setText(QDir::toNativeSeparators(QDir(folder).filePath("Log")));
    logBusy->show();
    const FtpLogin login = logFtpLogin(page_.Label4->text());
    auto res = std::make_shared<LogExportResult>();
    page_.runOffUi([=] { *res = exportTerminalLogs(login, folder); },
                   [this, res] {
                       logBusy->hide();
                       for (const QString& n : res->refused)
                           line(tr2("已拒绝不安全的日志文件名：", "Unsafe log file name refused: ") + n);
                   });
}

}  // namespace devices
