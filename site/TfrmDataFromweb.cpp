// Window "Web版数据同步".
#include "site/TfrmDataFromweb.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "base/paths.h"
#include "db/connection.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/settings_report.h"
#include "permissions/page_kit.h"
#include "site/look.h"
#include "site/web_import.h"

namespace {

QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }

// The run's channels over RunSignals::progress: the status text's first
// character names what the value is for.
constexpr QChar kOverall = u'O', kTable = u'T', kLabel = u'L', kLog = u'M';

}  // namespace

// Builds the window in three parts: the folder row, a progress group that stays hidden until a run
// starts, and the log. The database panel lies outside the layout and is placed by fixed
// coordinates, which is one reason the window size must stay fixed.
TfrmDataFromweb::TfrmDataFromweb(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDataFromweb");
    setWindowTitle(tr2("Web版数据同步", "Web edition import"));
    setFixedSize(682, 687);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr2("Web版系统安装目录：", "Web edition folder:")));
    RzButtonEdit3 = new QLineEdit(QDir::homePath() + "/Lumivast/Tandrel/");
    RzButtonEdit3->setObjectName("RzButtonEdit3");
    top->addWidget(RzButtonEdit3, 1);
    RzButtonEdit3Browse = new QPushButton("...");
    RzButtonEdit3Browse->setObjectName("RzButtonEdit3Browse");
    top->addWidget(RzButtonEdit3Browse);
    RzBitBtn5 = new QPushButton(tr2("开始导入", "Start import"));
    RzBitBtn5->setObjectName("RzBitBtn5");
    RzBitBtn5->setStyleSheet(site::kAccentButton);
    RzBitBtn2 = new QPushButton(tr2("退  出", "Exit"));
    RzBitBtn2->setObjectName("RzBitBtn2");
    RzBitBtn2->setStyleSheet(site::kPlainButton);
    top->addWidget(RzBitBtn5);
    top->addWidget(RzBitBtn2);
    v->addLayout(top);

    GroupBox3 = new QGroupBox(tr2("同步进度", "Progress"));
    GroupBox3->setObjectName("GroupBox3");
    auto* g3 = new QVBoxLayout(GroupBox3);
    g3->addWidget(new QLabel(tr2("同步总进度", "Overall progress")));
    RzProgressStatus1 = new QProgressBar;
    RzProgressStatus1->setObjectName("RzProgressStatus1");
    g3->addWidget(RzProgressStatus1);
    RzLabel2 = new QLabel(tr2("当前同步表：", "Current table: "));
    RzLabel2->setObjectName("RzLabel2");
    g3->addWidget(RzLabel2);
    RzProgressStatus2 = new QProgressBar;
    RzProgressStatus2->setObjectName("RzProgressStatus2");
    g3->addWidget(RzProgressStatus2);
    GroupBox3->hide();
    v->addWidget(GroupBox3);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(Memo1, 1);

    // Created with the window as parent and not added to the layout, so it floats over the log.
    // The style sheet gives it a solid background; otherwise the log would show through.
    GroupBox2 = new QGroupBox(tr2("Web数据库信息", "Web database"), this);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setStyleSheet("QGroupBox#GroupBox2 { background: white; }");
    auto* form = new QFormLayout(GroupBox2);
    Edit_ServerIP = new QLineEdit;
    Edit_Port = new QLineEdit;
    Edit_Username = new QLineEdit;
    Edit_Password = new QLineEdit;
    Edit_Password->setEchoMode(QLineEdit::Password);
    Edit_Database = new QLineEdit;
    form->addRow(tr2("数据库IP：", "Database IP:"), Edit_ServerIP);
    form->addRow(tr2("端口号：", "Port:"), Edit_Port);
    form->addRow(tr2("用户名：", "User name:"), Edit_Username);
    form->addRow(tr2("密码：", "Password:"), Edit_Password);
    form->addRow(tr2("数据库名：", "Database name:"), Edit_Database);
    Button1 = new QPushButton(tr2("确 定", "OK"));
    Button1->setObjectName("Button1");
    form->addRow(Button1);
    GroupBox2->setGeometry(200, 144, 300, 230);
    GroupBox2->hide();

    // The default answer is the system's folder dialog. Because it is a std::function member, it
    // can be replaced without touching the click handler.
    chooseFolder = [this] { return QFileDialog::getExistingDirectory(this, tr2("请指定文件夹", "Choose the folder")); };
    connect(RzButtonEdit3Browse, &QPushButton::clicked, this, &TfrmDataFromweb::RzButtonEdit3ButtonClick);
    connect(RzBitBtn5, &QPushButton::clicked, this, [this] { RzBitBtn5Click(); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmDataFromweb::RzBitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmDataFromweb::Button1Click);
}

// Asks a running import to stop and waits for its end, so that no import outlives the window that
// started it.
TfrmDataFromweb::~TfrmDataFromweb() {
    if (running_) {
        stop_->store(true);
        waitForRun();
    }
}

void TfrmDataFromweb::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TfrmDataFromweb::FormShow() { Readini(); }

// Runs on each show event, so values typed into the panel but not written with Button1 are
// replaced by those in the settings file.
void TfrmDataFromweb::Readini() {
    const site::WebSettings s = site::readWebSettings(app::ProgramFolder());
    Edit_ServerIP->setText(s.serverIP);
    Edit_Port->setText(s.port);
    Edit_Username->setText(s.username);
    Edit_Password->setText(s.password);
    Edit_Database->setText(s.database);
}

int TfrmDataFromweb::box(const QString& caption, const QString& text, const QStringList& buttons) {
    return app::showMessageBox(this, caption, text, buttons);
}

void TfrmDataFromweb::RzButtonEdit3ButtonClick() {
    // Both an unset function and a cancelled dialog give an empty string, and the folder entered
    // before is then kept.
    const QString folder = chooseFolder ? chooseFolder() : QString();
    // The folder is kept with exactly one closing slash here: "D:/Web" becomes "D:/Web/", while a
    // drive root such as "D:/" already ends with one and is left alone.
    if (!folder.isEmpty()) RzButtonEdit3->setText(folder.endsWith('/') ? folder : folder + "/");
}

// Checks the folder, copies everything the import needs and starts the worker. It returns at once:
// true means that a run has started, not that the import succeeded. The outcome arrives later
// through the finished handler, which emits runFinished.
bool TfrmDataFromweb::RzBitBtn5Click() {
    if (running_) return false;  // one run at a time
    const QString folder = RzButtonEdit3->text().trimmed();
    if (folder.isEmpty()) {
        box(tr2("导入", "Import"), "请先选择Web版系统安装目录");
        return false;
    }
    // A folder counts as an installation when it contains a subfolder named "file". This is tested
    // before the progress group appears, so a wrong choice leaves the window as it was.
    if (!QDir(QDir(folder).filePath("file")).exists()) {
        box(tr2("导入", "Import"),
            "Web版系统安装目录选择不对，请重新选择Web系统的安装目录\r\n默认安装：" + QDir::homePath() + "/Lumivast/Tandrel");
        return false;
    }
    GroupBox3->show();
    RzProgressStatus1->setValue(0);
    RzProgressStatus2->setValue(0);
    Memo1->clear();
    // The values come from the input fields, not from the settings file, so a correction takes
    // effect even before it is written. The password is the one value left untrimmed, because a
    // space may belong to it.
    site::WebSettings settings{Edit_ServerIP->text().trimmed(), Edit_Port->text().trimmed(),
                               Edit_Username->text().trimmed(), Edit_Password->text(),
                               Edit_Database->text().trimmed()};
    // Set here and cleared in the finished handler, both on the window's thread, so a plain bool
    // is enough. The stop flag is read by the worker and therefore has to be atomic.
    running_ = true;
    RzBitBtn5->setEnabled(false);
    // A fresh flag for each run, so a stop request for an earlier run cannot end this one.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    auto sig = perm::ui::makeRunSignals();
    // The signals are emitted on the worker thread, and the queued connection moves the handling
    // to the window's thread, where widgets may be touched. Queued calls keep their order, so
    // finished is handled after all the progress sent before it. An empty status gives a null
    // character, which matches no channel and is ignored.
    connect(sig.get(), &perm::ui::RunSignals::progress, this, [this](int value, const QString& status) {
        const QChar kind = status.isEmpty() ? QChar() : status.front();
        if (kind == kOverall) RzProgressStatus1->setValue(value);
        else if (kind == kTable) RzProgressStatus2->setValue(value);
        else if (kind == kLabel) RzLabel2->setText(status.mid(1));
        else if (kind == kLog) Memo1->appendPlainText(status.mid(1));
    }, Qt::QueuedConnection);
    // The text is a code, not a message: "connect" means that a database could not be opened,
    // "stopped" that the user ended the run, and empty that the import ran through. A stopped run
    // shows no box. runFinished is emitted last, so waitForRun returns only after any message box
    // has been closed.
    connect(sig.get(), &perm::ui::RunSignals::finished, this,
            [this](bool ok, const QString& text, const QString&) {
                running_ = false;
                RzBitBtn5->setEnabled(true);
                if (text == "connect") {
                    box(tr2("导入", "Import"), "MySQL数据库连接异常，请检查Web数据信息是否正常！");
                    // A failed connection is the one case that brings up the settings panel. It
                    // has to be raised because it overlaps the log.
                    GroupBox2->move(200, 144);
                    GroupBox2->show();
                    GroupBox2->raise();
                } else if (text != "stopped") {
                    box(tr2("数据导入", "Data import"),
                        ok ? "数据导入完成" : "部分数据导入失败，请查看文本框中的错误信息,然后再尝试重新导入操作!");
                }
                emit runFinished(ok);
            },
            Qt::QueuedConnection);
    // The worker gets its own copies of the folder, the settings and the shared stop flag, and no
    // pointer to the window. The captured shared_ptr keeps the flag alive for as long as the
    // import holds the raw pointer taken from it.
    const QString program = app::ProgramFolder();
    const auto stop = stop_;
    perm::ui::startRun("MyThread21", sig, [settings, folder, program, stop](perm::ui::RunSignals& out) {
        // The web database: a second connection of this thread.
        db::Connection web("MyThread21_web");
        db::Connection* local = db::threadConnection("MyThread21");
        if (!web.open(site::webConnectionSpec(settings)) || !local) {
            emit out.finished(false, "connect", web.lastError());
            return;
        }
        int table = -1;
        site::WebImport w{web, *local, folder, program.endsWith('/') ? program : program + "/", {}, stop.get()};
        w.sink.log = [&](const QString& line) { emit out.progress(0, kLog + line); };
        w.sink.overall = [&](int p) { emit out.progress(p, QString(kOverall)); };
        // Sends a percentage only when it changes. A table of 10,000 rows reporting after each row
        // would otherwise queue 10,000 events for at most 101 different values.
        w.sink.table = [&](int p) {
            if (p == table) return;
            table = p;
            emit out.progress(p, QString(kTable));
        };
        w.sink.label = [&](const QString& text) {
            // A new label means a new table, so the remembered percentage is dropped and the next
            // report is sent whatever its value.
            table = -1;
            emit out.progress(0, kLabel + text);
        };
        w.sink.continueWithoutPhotos = [] {
            return app::showMessageBox(nullptr, "人员导入",
                                       "连续三个人员均无照片，请检查人脸图片路径是否正确，是否需要继续导入人员信息，"
                                       "\r\n继续将不处理后续人员图片，只添加人员信息",
                                       {texts::InLanguage("是", "Yes"), texts::InLanguage("否", "No")}) == 1;
        };
        const bool ok = site::runWebImport(w);
        // Closed before finished is emitted, so the web database is already released when the
        // window learns of the end.
        web.close();
        emit out.finished(ok, stop->load() ? "stopped" : QString(), QString());
    });
    return true;
}

// Runs a local event loop until runFinished arrives. Blocking the thread instead would never end,
// because the queued finished handler that clears running_ needs this very thread to process
// events.
void TfrmDataFromweb::waitForRun() {
    if (!running_) return;
    QEventLoop loop;
    connect(this, &TfrmDataFromweb::runFinished, &loop, &QEventLoop::quit);
    if (running_) loop.exec();
}

// Leaves with accept, and only after the import has ended. The stop flag is a request, so the wait
// lasts until the import notices it. The Escape key comes through reject and the title bar through
// closeEvent, which both do the same.
void TfrmDataFromweb::RzBitBtn2Click() {
    if (running_) {
        stop_->store(true);
        waitForRun();
    }
    accept();
}

void TfrmDataFromweb::reject() {
    if (running_) {
        stop_->store(true);
        waitForRun();
    }
    QDialog::reject();
}

void TfrmDataFromweb::closeEvent(QCloseEvent* e) {
    if (running_) {
        stop_->store(true);
        waitForRun();
    }
    QDialog::closeEvent(e);
}

// Writes the panel's values to the settings file. If that fails the panel stays open with the
// typed values. If it succeeds the panel closes, but the import is not started again; the user
// does that with the start button.
void TfrmDataFromweb::Button1Click() {
    const bool written = site::writeWebSettings(
        app::ProgramFolder(), {Edit_ServerIP->text().trimmed(), Edit_Port->text().trimmed(),
                               Edit_Username->text().trimmed(), Edit_Password->text(), Edit_Database->text().trimmed()});
    if (!uikit::reportSettingsWrite(written, site::webSettingsFile(app::ProgramFolder()))) return;
    box(tr2("开始导入", "Start import"), "确定Web版数据库信息无误，可点击【开始导入】,导入数据。");
    GroupBox2->hide();
}
