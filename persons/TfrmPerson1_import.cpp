// Page "人员管理": the batch import panel and its worker, the import
// template, and the controls of the page's later panels (import, card
// reader, camera and terminal capture, second classification list).
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <atomic>

#include "base/log.h"
#include "base/paths.h"
#include "foundation/data/TDM.h"
#include "foundation/data/basic_settings.h"
#include "foundation/ui/msgbox.h"
#include "persons/TfrmPerson1.h"
#include "persons/person_csv.h"

// The import worker: reads the file and stores the persons on a connection
// of its own; everything that touches the page is posted to the UI thread.
// Created by the start handler, deleted after it has ended.
class MyThread321_2 : public QThread {
public:
    MyThread321_2(TfrmPerson1* page, db::ConnectionSpec spec, persons::ImportOptions options,
                  std::function<persons::FaceCheck(const QImage&)> check, QString question)
        : page_(page), spec_(std::move(spec)), options_(std::move(options)), check_(std::move(check)),
          question_(std::move(question)) {}

protected:
    void run() override {
        static std::atomic<int> serial{0};
        db::Connection c("PersonImport" + QString::number(serial++));
        persons::ImportOutcome out;
        if (!c.open(spec_)) {
            out.status = persons::ImportOutcome::FileError;
            out.error = c.lastError();
        } else {
            app::WriteLogFile(QString::fromUtf8("开始人工导入，导入总数") + QString::number(countLines()), "RADiro.txt");
            persons::ImportHooks h;
            TfrmPerson1* page = page_;
            h.progress = [page](int percent) {
                QMetaObject::invokeMethod(page, [page, percent] { page->RzProgressStatus2->setValue(percent); },
                                          Qt::QueuedConnection);
            };
            h.checkFace = check_;
            const QString question = question_;
            h.askContinueWithoutPhotos = [this, question] {
                if (isInterruptionRequested()) return false;
                // Runs on the UI thread; this worker waits for the answer.
                app::ShowMessageBoxEx_Choose(question, texts::CurrentLanguage);
                return app::MessageBoxAnswer == 1;
            };
            h.cancelled = [this] { return isInterruptionRequested(); };
            out = persons::runPersonImport(c, options_, h);
            if (out.read > 0 && out.status != persons::ImportOutcome::Stopped)
                app::WriteLogFile(QString::fromUtf8("导入结束"), "RADiro.txt");
            c.close();
        }
        TfrmPerson1* page = page_;
        QMetaObject::invokeMethod(page, [page, out] { page->importEnded(out); }, Qt::QueuedConnection);
    }

private:
    int countLines() const {
        QFile f(options_.csvPath);
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const auto rows = persons::parsePersonCsv(f.readAll());
        return rows.empty() ? 0 : int(rows.size()) - 1;
    }
    TfrmPerson1* page_;
    db::ConnectionSpec spec_;
    persons::ImportOptions options_;
    std::function<persons::FaceCheck(const QImage&)> check_;
    QString question_;
};

namespace {

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}


}  // namespace

void TfrmPerson1::buildPart2Ui() {
    // Toolbar buttons beside the export.
    auto* bar = qobject_cast<QGridLayout*>(RzPanel2->layout());
    RzBitBtn5 = button("RzBitBtn5", ui("导入", "Import"), RzPanel2);
    RzBmpButton8 = button("RzBmpButton8", pageText(1).isEmpty() ? ui("职位", "Positions") : pageText(1), RzPanel2);
    if (bar) {
        bar->addWidget(RzBitBtn5, 1, 5);
        bar->addWidget(RzBmpButton8, 1, 6);
    }

    // Import panel.
    GroupBox5 = new QGroupBox(QString::fromUtf8("人员导入"), this);
    GroupBox5->setObjectName("GroupBox5");
    // The title stands inside the white frame, above the first row: the panel
    // lies over the person grid, so nothing of the panel may be see-through.
    GroupBox5->setStyleSheet("QGroupBox#GroupBox5 { background: white; border: 1px solid #c0c0c0; margin-top: 0; "
                             "padding-top: 1.8em; }"
                             "QGroupBox#GroupBox5::title { subcontrol-origin: padding; subcontrol-position: top left; "
                             "left: 8px; top: 4px; padding: 0 4px; }");
    auto* iv = new QVBoxLayout(GroupBox5);
    auto* files = new QFormLayout;
    RzButtonEdit2 = new QLineEdit(GroupBox5);
    RzButtonEdit2->setObjectName("RzButtonEdit2");
    RzButtonEdit2Button = button("RzButtonEdit2Button", "...", GroupBox5);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(RzButtonEdit2, 1);
    r2->addWidget(RzButtonEdit2Button);
    files->addRow(ui("导入文件：", "File:"), r2);
    RzButtonEdit3 = new QLineEdit(GroupBox5);
    RzButtonEdit3->setObjectName("RzButtonEdit3");
    RzButtonEdit3Button = button("RzButtonEdit3Button", "...", GroupBox5);
    auto* r3 = new QHBoxLayout;
    r3->addWidget(RzButtonEdit3, 1);
    r3->addWidget(RzButtonEdit3Button);
    files->addRow(ui("照片文件夹：", "Photos:"), r3);
    iv->addLayout(files);
    auto* ib = new QHBoxLayout;
    RzBmpButton22 = button("RzBmpButton22", QString::fromUtf8("导 入"), GroupBox5);
    RzBmpButton23 = button("RzBmpButton23", QString::fromUtf8("取 消"), GroupBox5);
    RzBmpButton3 = button("RzBmpButton3", QString::fromUtf8("下载导入模板"), GroupBox5);
    RzBmpButton21 = button("RzBmpButton21", "X", GroupBox5);
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton22, RzBmpButton23, RzBmpButton3, RzBmpButton21})
        ib->addWidget(w);
    iv->addLayout(ib);
    GroupBox20 = new QGroupBox(GroupBox5);
    GroupBox20->setObjectName("GroupBox20");
    auto* pv = new QVBoxLayout(GroupBox20);
    RzProgressStatus2 = new QProgressBar(GroupBox20);
    RzProgressStatus2->setObjectName("RzProgressStatus2");
    RzProgressStatus2->setRange(0, 100);
    pv->addWidget(RzProgressStatus2);
    GroupBox20->hide();
    iv->addWidget(GroupBox20);
    ListImportIssues = new QListWidget(GroupBox5);
    ListImportIssues->setObjectName("ListImportIssues");
    iv->addWidget(ListImportIssues, 1);
    btnSaveImportIssues = button("btnSaveImportIssues", ui("保存失败列表", "Save the failed lines"), GroupBox5);
    btnSaveImportIssues->setEnabled(false);
    iv->addWidget(btnSaveImportIssues);
    GroupBox5->resize(520, 360);
    GroupBox5->hide();
    tmrShowInfo = new QTimer(this);
    tmrShowInfo->setSingleShot(true);
    tmrShowInfo->setInterval(10);

    // Card reader: in the entry panel beside the photo buttons.
    btnReadIDC = capture_->btnReadIDC;
    tmr_autoReadIDC = capture_->tmr_autoReadIDC;
    RzBmpButton14 = button("RzBmpButton14", "X", GroupBox4);
    if (auto* gv = qobject_cast<QVBoxLayout*>(GroupBox4->layout())) {
        auto* top = new QHBoxLayout;
        top->addWidget(btnReadIDC);
        top->addStretch(1);
        top->addWidget(RzBmpButton14);
        gv->insertLayout(0, top);
    }
    RzBmpButton5->setEnabled(true);
    RzBmpButton7->setEnabled(true);
    Image1->installEventFilter(this);

    // Camera and terminal panels.
    RzP_4 = capture_->RzP_4;
    VideoWindow = capture_->VideoWindow;
    Image = capture_->Image;
    SnapShot = capture_->SnapShot;
    SnapShot_1 = capture_->SnapShot_1;
    SnapShot_2 = capture_->SnapShot_2;
    RzBmpButton24 = capture_->RzBmpButton24;
    RzP5_1 = capture_->RzP5_1;
    TreeView4 = capture_->TreeView4;
    RzP5_3 = capture_->RzP5_3;
    Url_Image = capture_->Url_Image;
    RzBBtnUrl_1 = capture_->RzBBtnUrl_1;
    RzBBtnUrl_2 = capture_->RzBBtnUrl_2;
    RzBBtnUrl_3 = capture_->RzBBtnUrl_3;
    RzBBtnUrl_4 = capture_->RzBBtnUrl_4;
    RzBBtnUrl_5 = capture_->RzBBtnUrl_5;
    RzBitBtn10 = capture_->RzBitBtn10;

    // Second classification list.
    GroupBox17 = new QGroupBox(this);
    GroupBox17->setObjectName("GroupBox17");
    GroupBox17->setStyleSheet("QGroupBox#GroupBox17 { background: white; border: 1px solid #c0c0c0; }");
    auto* lv = new QVBoxLayout(GroupBox17);
    auto* lb = new QHBoxLayout;
    RzBmpButton15 = button("RzBmpButton15", ui("新增", "Add"), GroupBox17);
    RzBmpButton16 = button("RzBmpButton16", ui("修改", "Rename"), GroupBox17);
    RzBmpButton17 = button("RzBmpButton17", ui("删除", "Delete"), GroupBox17);
    RzBmpButton18 = button("RzBmpButton18", "X", GroupBox17);
    for (QWidget* w : std::initializer_list<QWidget*>{RzBmpButton15, RzBmpButton16, RzBmpButton17, RzBmpButton18})
        lb->addWidget(w);
    lv->addLayout(lb);
    RzCheckTree1 = new QTreeWidget(GroupBox17);
    RzCheckTree1->setObjectName("RzCheckTree1");
    RzCheckTree1->setHeaderHidden(true);
    lv->addWidget(RzCheckTree1, 1);
    Button10 = button("Button10", QString::fromUtf8("取消"), GroupBox17);
    lv->addWidget(Button10);
    Edit_Address = new QLineEdit(GroupBox17);
    Edit_Address->setObjectName("Edit_Address");
    Edit_Address->hide();
    GroupBox17->hide();
    Timer_CheckTreeEditend = new QTimer(this);
    Timer_CheckTreeEditend->setSingleShot(true);
    Timer_CheckTreeEditend->setInterval(100);

    chooseImportFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            texts::PageCaption("人员信息导入文件 (*.CSV *.csv)"));
    };
    chooseIssueFile = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(), texts::PageCaption("文本文件 (*.txt)"));
    };
}

void TfrmPerson1::connectPart2Handlers() {
    connect(RzBitBtn5, &QPushButton::clicked, this, &TfrmPerson1::RzBitBtn5Click);
    connect(RzButtonEdit2Button, &QPushButton::clicked, this, &TfrmPerson1::RzButtonEdit2ButtonClick);
    connect(RzButtonEdit3Button, &QPushButton::clicked, this, &TfrmPerson1::RzButtonEdit3ButtonClick);
    connect(RzBmpButton22, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton22Click);
    connect(RzBmpButton23, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton23Click);
    connect(RzBmpButton21, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton21Click);
    connect(RzBmpButton3, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton3Click);
    connect(btnSaveImportIssues, &QPushButton::clicked, this, &TfrmPerson1::saveImportIssues);
    connect(tmrShowInfo, &QTimer::timeout, this, &TfrmPerson1::tmrShowInfoTimer);
    connect(RzBmpButton14, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton14Click);
    connect(RzBmpButton5, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton5Click);
    connect(RzBmpButton7, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton7Click);
    connect(RzBmpButton8, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton8Click);
    connect(RzBmpButton15, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton15Click);
    connect(RzBmpButton16, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton16Click);
    connect(RzCheckTree1, &QTreeWidget::itemDoubleClicked, this, [this] { RzBmpButton16Click(); });
    connect(RzCheckTree1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!renamingValueActive_ || item != renamingValue_) return;
        renamingValueActive_ = false;
        RzCheckTree1Edited(item, item->text(0));
    });
    connect(Timer_CheckTreeEditend, &QTimer::timeout, this, &TfrmPerson1::Timer_CheckTreeEditendTimer);
    connect(RzBmpButton17, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton17Click);
    connect(RzBmpButton18, &QPushButton::clicked, this, &TfrmPerson1::RzBmpButton18Click);
    connect(Button10, &QPushButton::clicked, this, &TfrmPerson1::Button10Click);
}

// ---- import panel ---------------------------------------------------------------------

bool TfrmPerson1::importRunning() const { return importWorker_ != nullptr; }

void TfrmPerson1::stopImportWorker() {
    if (!importWorker_) return;
    importWorker_->requestInterruption();
    importWorker_->wait();
    delete importWorker_;
    importWorker_ = nullptr;
}

void TfrmPerson1::RzBitBtn5Click() {
    RzPanel6->hide();
    GroupBox20->hide();
    RzProgressStatus2->setValue(0);
    GroupBox5->move((width() - GroupBox5->width()) / 2, std::max(0, (height() - GroupBox5->height()) / 3));
    GroupBox5->raise();
    GroupBox5->show();
}

void TfrmPerson1::RzButtonEdit2ButtonClick() {
    const QString f = chooseImportFile ? chooseImportFile() : QString();
    if (!f.isEmpty()) RzButtonEdit2->setText(f);
}

void TfrmPerson1::RzButtonEdit3ButtonClick() {
    const QString f = chooseFolder ? chooseFolder() : QString();
    if (f.isEmpty()) return;
    RzButtonEdit3->setText(f.endsWith('/') || f.endsWith('\\') ? f : f + "/");
}

void TfrmPerson1::RzBmpButton22Click() {
    if (importRunning()) return;
    const QString file = RzButtonEdit2->text();
    if (!file.contains("csv")) return message(text(0));
    if (!ask(text(1))) return;
    GroupBox5->setEnabled(false);
    RzPanel2->setEnabled(false);
    GroupBox20->setTitle(text(2));
    GroupBox20->show();
    RzProgressStatus2->setValue(0);
    ListImportIssues->clear();
    btnSaveImportIssues->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    persons::ImportOptions o;
    o.csvPath = file;
    o.photoFolder = RzButtonEdit3->text();
    o.programFolder = app::ProgramFolder();
    o.scene = texts::CurrentScene;
    QTreeWidgetItem* node = selectedNode();
    o.startNode = node ? node->text(0) : QString();
    o.ungrouped = ungroupedText();
    o.noneText = noneText();
    o.nowText = QDateTime::currentDateTime().toString(DateTimeFormat.isEmpty() ? "yyyy-MM-dd HH:mm:ss" : DateTimeFormat);
    o.goodPhotoText = text(7);
    o.badPhotoText = text(6);
    o.uncheckedPhotoText = ui("照片未经人脸检测", "Photo not checked for a face");
    // Every line gets the entry form's checks, its refusals in the page's words.
    o.cardRequired = cardRequired_;
    o.idRequired = idRequired_;
    o.texts.codeEmpty = text(36);
    o.texts.nameEmpty = text(37);
    o.texts.cardEmpty = text(38);
    o.texts.idEmpty = text(39);
    o.texts.idInvalid = text(40);
    o.texts.phoneInvalid = ui("您的手机号码中有非法字符串.", "The phone number holds characters other than digits.");
    o.texts.birthdayInvalid = ui("出生日期不是有效日期", "The birthday is not a valid date");
    o.texts.validityInvalid = ui("有效期不是有效日期时间", "The end of validity is not a valid date and time");
    o.texts.tooLong = ui("%1超过%2个字符", "%1 is longer than %2 characters");
    o.texts.duplicateCode = ui("文件中人员编号重复，已保留第%1行", "The person code is in the file twice; line %1 is kept");
    o.texts.titles = csvTitles();
    std::function<persons::FaceCheck(const QImage&)> check;
    if (!app::basicSettings().checkFaceOff) {
        void* handle = app::FaceDetectionAvailable ? app::FaceDetectionHandle : nullptr;
        check = [handle](const QImage& img) { return persons::checkFace(handle, img); };
    }
    emit lockMainWindow(false);
    lastImport_ = {};
    importWorker_ = new MyThread321_2(this, conn().spec(), o, check, text(9));
    importWorker_->start();
}

void TfrmPerson1::importEnded(const persons::ImportOutcome& out) {
    if (importWorker_) {
        importWorker_->wait();
        delete importWorker_;
        importWorker_ = nullptr;
    }
    lastImport_ = out;
    QGuiApplication::restoreOverrideCursor();
    const QString count = QString::fromUtf8("【") + QString::number(out.stored) + QString::fromUtf8("】");
    switch (out.status) {
    case persons::ImportOutcome::Done:
        if (out.read > 0) {
            RzProgressStatus2->setValue(100);
            ImportResultText = text(10) + count;
        }
        break;
    case persons::ImportOutcome::OldTemplate:
        ImportResultText = text(8);
        if (out.stored > 0) ImportResultText += "\r" + text(10) + count;
        break;
    case persons::ImportOutcome::FileError:
        ImportResultText = QString::fromUtf8("Error：") + out.error;
        break;
    case persons::ImportOutcome::Stopped:
    case persons::ImportOutcome::Cancelled:
        break;
    }
    const QStringList issues = persons::importIssueLines(out.issues);
    ListImportIssues->clear();
    ListImportIssues->addItems(issues);
    btnSaveImportIssues->setEnabled(!issues.isEmpty());
    emit lockMainWindow(true);
    GroupBox5->setEnabled(true);
    RzPanel2->setEnabled(true);
    RzButtonEdit2->clear();
    RzButtonEdit3->clear();
    GroupBox20->hide();
    if (!ImportResultText.isEmpty()) tmrShowInfo->start();
    // Departments and positions may have been added.
    if (texts::CurrentScene == 2) CoountDevArea1_2();
    else CoountDevArea1();
    RzComboBox2Show();
    emit organisationChanged();
    emit importFinished();
}

void TfrmPerson1::tmrShowInfoTimer() {
    const QString t = ImportResultText;
    ImportResultText.clear();
    if (!t.isEmpty()) message(t);
}

void TfrmPerson1::saveImportIssues() {
    const QStringList lines = persons::importIssueLines(lastImport_.issues);
    if (lines.isEmpty()) return;
    const QString file = chooseIssueFile ? chooseIssueFile() : QString();
    if (file.isEmpty()) return;
    QSaveFile f(file);
    const QByteArray data = QByteArray("\xEF\xBB\xBF") + (lines.join("\r\n") + "\r\n").toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) messageKey(23);
}

void TfrmPerson1::RzBmpButton23Click() {
    if (importRunning()) return;
    GroupBox5->hide();
    GroupBox5->setEnabled(true);
    RzPanel2->setEnabled(true);
    RzCBox_PowerShow();
    ShowScene();
    RzComboBox2Show();
}

void TfrmPerson1::RzBitBtn9Click() {
    if (importRunning()) return;
    GroupBox5->hide();
    GroupBox5->setEnabled(true);
    RzPanel2->setEnabled(true);
    RzCBox_PowerShow();
    CoountDevArea1_2();
    RzComboBox2Show();
}

void TfrmPerson1::RzBmpButton21Click() { RzBmpButton23Click(); }

// ---- import template -----------------------------------------------------------------

void TfrmPerson1::RzBmpButton3Click() {
    QString file = chooseCsvFile ? chooseCsvFile(QString()) : QString();
    if (file.isEmpty()) return;
    if (!file.right(3).toLower().endsWith("csv")) file += ".csv";
    QSaveFile f(file);
    const QByteArray data = persons::buildPersonCsv(csvTitles(), {});
    if (f.open(QIODevice::WriteOnly) && f.write(data) == data.size()) f.commit();
}
