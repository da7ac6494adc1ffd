// Page "工人管理": the work types, the import on its worker thread, the
// template and the export.
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include "base/paths.h"
#include "db/connection.h"
#include "foundation/data/basic_settings.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "site/TfrmWorker1.h"
#include "site/worker_csv.h"
#include "site/worker_import.h"

namespace {
QString tr2(const char* zh, const char* en) { return texts::InLanguage(zh, en); }
const char* kLabel12 = "组织名称：";  // quoted by the rename and delete messages
}  // namespace

// The import worker: reads the file and stores the workers on the thread's
// own connection. It touches no widget: progress and the end are posted to
// the page, the photo question is asked on the UI thread while it waits.
// Created by the start handler, deleted by the page after it has ended.
class MyThread321 : public QThread {
public:
    // The start handler builds all four values on the UI thread, so run() reads no widget and no
    // setting. An empty check means that no face check is made. The page is not passed to QThread
    // as a parent, so the worker has to be deleted by hand.
    MyThread321(TfrmWorker1* page, site::WorkerImportOptions options,
                std::function<persons::FaceCheck(const QImage&)> check, QString question)
        : page_(page), options_(std::move(options)), check_(std::move(check)), question_(std::move(question)) {
        setObjectName("MyThread321");
    }

protected:
    // Runs on the worker thread. Both branches end at the queued importEnded call, because only
    // that call unlocks the page again.
    void run() override {
        persons::ImportOutcome out;
        db::Connection* c = db::threadConnection("MyThread321");
        if (!c) {
            // FileError is the one status for which importEnded shows out.error, so a missing
            // connection is reported that way: "Import failed: The database connection failed".
            out.status = persons::ImportOutcome::FileError;
            out.error = tr2("数据库连接失败", "The database connection failed");
        } else {
            persons::ImportHooks h;
            // The posted calls capture this copy of the page pointer and not the worker, so they
            // do not depend on the worker still existing when the UI thread gets to them.
            TfrmWorker1* page = page_;
            h.progress = [page](int percent) {
                // Queued, so the bar moves on the UI thread and the import does not wait for it.
                // Calls posted to the page run in order, so the last percentage arrives before
                // importEnded.
                QMetaObject::invokeMethod(page, [page, percent] { page->RzProgressStatus2->setValue(percent); },
                                          Qt::QueuedConnection);
            };
            h.checkFace = check_;
            const QString question = question_;
            h.askContinueWithoutPhotos = [this, question] {
                // After the destructor's requestInterruption() the UI thread blocks in wait() and
                // could not show the box, so the answer is no without asking.
                if (isInterruptionRequested()) return false;
                // Shown on the UI thread; this worker waits for the answer.
                app::ShowMessageBoxEx_Choose(question, texts::CurrentLanguage);
                // Only the answer 1 continues the import; every other one returns false.
                return app::MessageBoxAnswer == 1;
            };
            // requestInterruption() merely sets a flag. The import ends when it next asks this
            // hook, not at once.
            h.cancelled = [this] { return isInterruptionRequested(); };
            out = site::runWorkerImport(*c, options_, h);
        }
        TfrmWorker1* page = page_;
        // The outcome is captured by value because the local one is gone when the UI thread runs
        // the call. importEnded has to run there: it touches widgets, and it waits for this very
        // thread.
        QMetaObject::invokeMethod(page, [page, out] { page->importEnded(out); }, Qt::QueuedConnection);
    }

private:
    TfrmWorker1* page_;  // outlives the worker: the page waits for it before it goes
    site::WorkerImportOptions options_;
    std::function<persons::FaceCheck(const QImage&)> check_;
    QString question_;
};

// The worker holds a pointer to the page, and a QThread must not be destroyed while it runs. Hence
// the order: ask it to stop, wait until run() has returned, then delete it.
TfrmWorker1::~TfrmWorker1() {
    if (importWorker_) {
        importWorker_->requestInterruption();
        importWorker_->wait();
        delete importWorker_;
        importWorker_ = nullptr;
    }
}

// ---- work types -----------------------------------------------------------------------------

void TfrmWorker1::RzBmpButton8Click() {
    // The list is reloaded before the panel appears. The bars stay disabled until
    // RzBmpButton18Click closes the panel and enables them again.
    hidePopup();
    CoountDevArea2();
    Label26->setText(tr2("自定义身份", "Work types"));
    placeRight(GroupBox17);
    setBarsEnabled(false);
}

void TfrmWorker1::CoountDevArea2() {
    QStringList names;
    site::workTypeNames(conn(), &names);
    // While the tree is rebuilt its signals are blocked, so filling it is not reported as changes
    // made by the user.
    RzCheckTree1->blockSignals(true);
    RzCheckTree1->clear();
    // Each name becomes the new first node: the last name read stands on top.
    for (const QString& n : names) {
        auto* item = new QTreeWidgetItem(QStringList{n});
        // RzBmpButton17Click collects ticked items and RzBmpButton16Click opens an editor on one,
        // so each item needs both flags.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(0, Qt::Unchecked);
        RzCheckTree1->insertTopLevelItem(0, item);
    }
    RzCheckTree1->blockSignals(false);
}

// The work type is stored first and its name comes back from addWorkType, so a failed insert
// leaves the tree as it was. The new item goes to the bottom and its editor opens at once.
void TfrmWorker1::RzBmpButton15Click() {
    QString name, error;
    if (!site::addWorkType(conn(), &name, &error)) return say("新增操作失败:", "Adding failed: ", error);
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    RzCheckTree1->blockSignals(true);
    item->setCheckState(0, Qt::Unchecked);
    RzCheckTree1->addTopLevelItem(item);
    RzCheckTree1->blockSignals(false);
    // RzBmpButton16Click works on the current item, so the new one has to become current before
    // that call.
    RzCheckTree1->setCurrentItem(item);
    RzBmpButton16Click();
}

void TfrmWorker1::RzBmpButton16Click() {
    QTreeWidgetItem* item = RzCheckTree1->currentItem();
    if (!item) return say("请先选择需要编辑的", "Please select the entry to rename first: ", tr2(kLabel12, "Name:"));
    // The old name is kept apart because the editor overwrites the item's text. The rename needs
    // it to find the stored entry, and the timer handler needs it to restore a refused one.
    renamingFrom_ = item->text(0);
    renaming_ = item;
    RzCheckTree1->editItem(item, 0);
}

// Tries to store the name that was typed. Success clears renaming_, so nothing is left to restore;
// the three refusals show a message and then start the timer that puts the old text back.
void TfrmWorker1::RzCheckTree1Edited(QTreeWidgetItem* item, const QString& newText) {
    renaming_ = item;  // the item a refused rename restores
    switch (site::renameWorkType(conn(), renamingFrom_, newText.trimmed())) {
    case site::WorkTypeRename::Renamed: renaming_ = nullptr; return;
    case site::WorkTypeRename::EmptyName:
        say("组织名称不能为空，请重新确定组织名称！", "The name must not be empty; please choose another!");
        break;
    case site::WorkTypeRename::NameTaken:
        say("您要修改组织名称已经存在，请重新确定组织名称！", "This name exists already; please choose another!");
        break;
    case site::WorkTypeRename::Failed: say("编辑操作失败！", "Renaming failed!"); break;
    }
    Timer_CheckTreeEditend->start();
}

void TfrmWorker1::Timer_CheckTreeEditendTimer() {
    QTreeWidgetItem* item = renaming_;
    // Cleared before use, so a further timer event finds no item and does nothing.
    renaming_ = nullptr;
    if (!item) return;
    // Setting the text would emit itemChanged; blocked, the restored name is not announced as
    // another edit.
    RzCheckTree1->blockSignals(true);
    item->setText(0, renamingFrom_);
    RzCheckTree1->blockSignals(false);
}

void TfrmWorker1::RzBmpButton17Click() {
    if (!ask(tr2("您确定要删除选中的", "Delete the ticked entries? ") + tr2(kLabel12, "Name:"))) return;
    QStringList ticked;  // from the top of the tree down
    for (int i = 0; i < RzCheckTree1->topLevelItemCount(); ++i)
        if (RzCheckTree1->topLevelItem(i)->checkState(0) == Qt::Checked) ticked << RzCheckTree1->topLevelItem(i)->text(0);
    // d.stop tells why the deletion was refused and d.name which entry caused it. The two messages
    // below use ask() only to show a text; its answer is not used.
    const site::WorkTypeDelete d = site::deleteWorkTypes(conn(), ticked);
    if (d.stop == site::WorkTypeDelete::Default) {
        ask(tr2("该“%1”为系统默认，不能删除", "\"%1\" is a default work type and cannot be deleted").arg(d.name));
        return;
    }
    if (d.stop == site::WorkTypeDelete::InUse) {
        ask(tr2("“%1”已经关联人员，不能删除", "\"%1\" is named by workers and cannot be deleted").arg(d.name));
        return;
    }
    CoountDevArea2();
}

void TfrmWorker1::RzBmpButton18Click() {
    GroupBox17->hide();
    // Sent at every close, whether or not a work type was changed.
    emit workTypesChanged();
    setBarsEnabled(true);
    CoountDevArea3();
}

// ---- import -------------------------------------------------------------------------------------

void TfrmWorker1::RzBitBtn5Click() {
    hidePopup();
    // Centres the box but keeps its top edge on the page: with a page 400 high and a box 500 high,
    // (400 - 500) / 2 gives -50, which becomes 0.
    GroupBox5->move((width() - GroupBox5->width()) / 2, std::max(0, (height() - GroupBox5->height()) / 2));
    GroupBox5->raise();
    GroupBox5->show();
}

void TfrmWorker1::RzButtonEdit2ButtonClick() {
    // Without a chooser, or when it returns an empty path, the path entered before stays.
    const QString f = chooseImportFile ? chooseImportFile() : QString();
    if (!f.isEmpty()) RzButtonEdit2->setText(f);
}

void TfrmWorker1::RzButtonEdit3ButtonClick() {
    const QString f = choosePhotoFolder ? choosePhotoFolder() : QString();
    // The folder is kept with a closing slash: "photos" becomes "photos/", while "photos/" stays
    // as it is.
    if (!f.isEmpty()) RzButtonEdit3->setText(f.endsWith('/') ? f : f + "/");
}

// Checks the file name, asks, locks the page, gathers the options and starts the worker. Up to the
// confirmation nothing has changed, so a refusal needs no undoing. What is locked after it is
// released in importEnded.
void TfrmWorker1::RzBmpButton22Click() {
    if (importRunning()) return;
    const QString path = RzButtonEdit2->text();
    if (!path.contains("csv"))
        return say("请您选择正确的人员信息文件，导入文件后缀为[.csv]？",
                   "Please choose the right worker file; its name ends in [.csv]");
    if (!ask(tr2("您确定需要导入%1此文件中的人员信息吗？", "Import the workers of %1?").arg(path))) return;
    GroupBox5->setEnabled(false);
    RzPanel2->setEnabled(false);
    GroupBox20->setTitle(tr2("人员信息正在导入，请稍候。。。", "Importing the workers, please wait..."));
    GroupBox20->show();
    RzProgressStatus2->setValue(0);
    ListImportIssues->clear();
    // Override cursors stack, so this call needs exactly one restoreOverrideCursor(), made in
    // importEnded.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The options are a snapshot of the form. The worker gets its own copy, with one point in time
    // for the whole import.
    site::WorkerImportOptions o;
    o.csvPath = path;
    o.photoFolder = RzButtonEdit3->text();
    o.programFolder = app::ProgramFolder();
    o.now = QDateTime::currentDateTime();
    std::function<persons::FaceCheck(const QImage&)> check;
    // If detection is unavailable or switched off in the settings, check stays empty. The handle
    // is read here on the UI thread and captured, so the worker does not read the global.
    if (app::FaceDetectionAvailable && !app::basicSettings().checkFaceOff) {
        void* handle = app::FaceDetectionHandle;
        check = [handle](const QImage& img) { return persons::checkFace(handle, img); };
    }
    // Has to happen before the thread starts, since the worker opens a connection of its own. A
    // spec that is already set is kept.
    if (!db::hasSharedSpec()) db::setSharedSpec(conn().spec());
    // The argument is false when the import begins and true when it has ended.
    emit lockMainWindow(false);
    lastImport_ = {};
    importWorker_ = new MyThread321(
        this, o, check,
        tr2("连续三个人员均无照片，请检查人脸图片路径是否正确，是否需要继续导入人员信息，\r\n继续将不处理后续人员图片，只添加人员信息",
            "Three workers in a row have no photo; please check the photo folder. Go on importing?\r\nThe "
            "remaining workers are then imported without photos"));
    importWorker_->start();
}

// Ends the import on the UI thread: removes the worker, keeps the outcome, prepares the message
// and unlocks the page.
void TfrmWorker1::importEnded(const persons::ImportOutcome& out) {
    if (importWorker_) {
        // The outcome is posted from inside run(), so the thread may still be finishing when this
        // runs. It must have ended before the delete.
        importWorker_->wait();
        delete importWorker_;
        importWorker_ = nullptr;
    }
    lastImport_ = out;
    QGuiApplication::restoreOverrideCursor();
    const QString done = tr2("人员信息导入完成,本次导入人数【%1】", "The workers are imported: %1 stored").arg(out.stored);
    switch (out.status) {
    case persons::ImportOutcome::Done:
        // A file from which no row was read sets no text, so no completion message follows.
        if (out.read > 0) {
            RzProgressStatus2->setValue(100);
            ImportResultText = done;
        }
        break;
    case persons::ImportOutcome::OldTemplate:
        ImportResultText = tr2("导入人员资料模板是旧版模板，请下载模板进行导入操作",
                               "The file is made from an old template; please download the template and import again");
        // Rows read before the old template was noticed are reported too: the text then has two
        // lines, the hint and the number stored.
        if (out.read > 0) ImportResultText += "\r\n" + done;
        break;
    case persons::ImportOutcome::FileError: ImportResultText = tr2("导入异常：", "Import failed: ") + out.error; break;
    case persons::ImportOutcome::Stopped:
    case persons::ImportOutcome::Cancelled: break;
    }
    ListImportIssues->clear();
    ListImportIssues->addItems(persons::importIssueLines(out.issues));
    emit lockMainWindow(true);
    GroupBox5->setEnabled(true);
    RzPanel2->setEnabled(true);
    GroupBox20->hide();
    // After Stopped both paths stay in the form for another start; after the other outcomes they
    // are emptied.
    if (out.status != persons::ImportOutcome::Stopped) {
        RzButtonEdit2->clear();
        RzButtonEdit3->clear();
    }
    // The message waits for the timer, so the page is unlocked and importFinished is sent before
    // the box opens.
    if (!ImportResultText.isEmpty()) tmrShowInfo->start();
    CoountDevArea11();  // units and teams may have been added
    emit importFinished();
}

void TfrmWorker1::tmrShowInfoTimer() {
    const QString t = ImportResultText;
    // Emptied before the box is shown, so the same text is not shown again by a later timer event.
    ImportResultText.clear();
    if (!t.isEmpty()) app::ShowMessageBoxEx(t, texts::CurrentLanguage);
}

void TfrmWorker1::RzBmpButton23Click() {
    if (importRunning()) return;
    GroupBox5->hide();
    RzPanel2->setEnabled(true);
    CoountDevArea3();
}

// ---- template and export ---------------------------------------------------------------------------

QStringList TfrmWorker1::csvHeader() const { return site::workerCsvHeader(grid_->dataTitles().mid(1, 20)); }

// "人员资料" + the time as yyyymmddhhnn, the day again and the second.
QString TfrmWorker1::exportStamp() const {
    // The clock is read once, so all parts belong to the same moment. On the 5th at 14:07:09 the
    // stamp ends in 14070509: hour and minute, day, second.
    const QDateTime now = QDateTime::currentDateTime();
    return QString::fromUtf8("人员资料") + now.toString("yyyyMMddHHmm") + now.toString("dd") + now.toString("ss");
}

void TfrmWorker1::RzBmpButton3Click() {
    QString file = chooseCsvFile ? chooseCsvFile(QString()) : QString();
    if (file.isEmpty()) return;
    file = grid::withCsvExtension(file);
    QString error;
    // The template is an export without rows, so its header is the same one the export writes.
    if (!site::writeWorkerCsv(file, csvHeader(), {}, &error)) return say("导出失败：", "Export failed: ", error);
    say("数据成功导出至：", "Data exported to: ", file);
}

void TfrmWorker1::RzBmpButton4Click() {
    hidePopup();
    if (!grid_->listed())
        return say("请先进行数据查询，然后再进行导出操作！", "Please query the data first, then export!");
    // A negative count is refused like zero.
    if (site::countMarked(conn(), site::workersMember()) <= 0)
        return say("请先选择需要导出的人员信息！", "Please select the workers to export first!");
    rzchckbxPer->setChecked(true);
    rzchckbxPic->setChecked(false);
    RzProgressStatus3->hide();
    RzProgressStatus3->setValue(0);
    RzPanel41->move((width() - RzPanel41->width()) / 2, 200);
    RzPanel41->raise();
    RzPanel41->show();
    // Enabled again by RzBitBtn7Click, which also hides the panel.
    setBarsEnabled(false);
}

void TfrmWorker1::RzBitBtn6Click() {
    if (!rzchckbxPer->isChecked() && !rzchckbxPic->isChecked())
        return say("请先选择需要导出的信息，否则点击【取消】", "Please choose what to export, or click [Cancel]");
    RzProgressStatus3->setValue(0);
    RzProgressStatus3->show();
    std::vector<site::Worker> rows;
    QString error;
    // The rows are read before a target is asked for, so a failed query does not bother the user
    // with a file dialog.
    if (!site::markedWorkers(conn(), grid_->where(), &rows, &error)) return say("导出失败：", "Export failed: ", error);
    const auto progress = [this](int percent) { RzProgressStatus3->setValue(percent); };
    QString target;
    // The photo tick decides the kind of export. With it the target is a folder and the CSV file
    // is written along with the photos, whatever the other box says; without it the target is a
    // single file.
    if (rzchckbxPic->isChecked()) {
        const QString folder = chooseExportFolder ? chooseExportFolder(exportStamp()) : QString();
        // Leaving the chooser without a folder keeps the panel open, so another choice can be
        // made.
        if (folder.isEmpty()) return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const QString csv = site::exportWorkersWithPhotos(folder, app::ProgramFolder(), QDate::currentDate(), csvHeader(),
                                                          rows, &error, progress);
        QGuiApplication::restoreOverrideCursor();
        // An empty result means failure. The cursor is restored first, so the message does not
        // appear under a wait cursor.
        if (csv.isEmpty()) return say("导出失败：", "Export failed: ", error);
        target = folder;
    } else {
        QString file = chooseCsvFile ? chooseCsvFile(exportStamp()) : QString();
        if (file.isEmpty()) return;
        file = grid::withCsvExtension(file);
        if (!site::writeWorkerCsv(file, csvHeader(), rows, &error, progress))
            return say("导出失败：", "Export failed: ", error);
        target = file;
    }
    say("数据成功导出至：", "Data exported to: ", target);
    RzBitBtn7Click();
}

void TfrmWorker1::RzBitBtn7Click() {
    RzPanel41->hide();
    RzProgressStatus3->hide();
    setBarsEnabled(true);
}
