// Entry point of the uninstaller: stage 1 copies itself out of the
// installation folder and starts the copy; stage 2 removes the installation.
#include "base/helpers.h"
#include "uninstall/TForm1.h"
#include "uninstall/uninstall.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

// Runs either stage of the uninstaller, which one depending on the folder it was started from. It
// refuses while the main program runs, packs the two questions and the starting of the copy into
// callbacks, hands them to uninstall::RunProgram, and turns the outcome into an exit code in stage
// 1 or a message box in stage 2.
int main(int argc, char** argv) {
    QApplication a(argc, argv);
    if (app::IsProcessRunningWmi("Vardeliq")) {
        QMessageBox::warning(nullptr, "警告", "Vardeliq正在运行,先关闭再进行卸载!", QMessageBox::Ok);
        return 0;
    }
    TForm1 form;  // never shown
    const QString exeFolder = QApplication::applicationDirPath() + "/";
    uninstall::Dialogs dialogs;
    dialogs.confirmUninstall = [] {
        return QMessageBox::warning(nullptr, "警告", "您确定要卸载吗？", QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Cancel) == QMessageBox::Ok;
    };
    dialogs.keepData = [] {
        // No is preselected, so the data is kept only on an explicit Yes.
        return QMessageBox::warning(nullptr, "警告", "是否保留配置项和数据库，请确认？",
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    const auto startCopy = [](const QString& copy) {
        // Up to three tries, one straight after the other; the copy gets its own folder as working
        // directory.
        for (int attempt = 0; attempt < 3; ++attempt)
            if (QProcess::startDetached(copy, {}, QFileInfo(copy).absolutePath())) return true;
        return false;
    };
    QString error;
    QStringList notes;
    const bool stage2 = uninstall::IsStage2(exeFolder);
    const auto outcome = uninstall::RunProgram(QApplication::applicationFilePath(), QDir::tempPath(),
                                               uninstall::ShellFolders::current(), dialogs, startCopy, &error, &notes);
    // Stage 1 shows no result: its exit code is 0 only when the copy started.
    if (!stage2) return outcome == uninstall::Outcome::CopyStarted ? 0 : 1;
    // exeFolder is the copy's folder here, so the name can be read although the installation is
    // gone.
    const auto names = uninstall::ReadShortcutNames(exeFolder + "regClient.ini");
    switch (outcome) {
        case uninstall::Outcome::Removed:
        case uninstall::Outcome::Kept:
            QMessageBox::information(nullptr, "系统提示", (QStringList(names.softName + "卸载完成!") << notes).join('\n'));
            break;
        case uninstall::Outcome::Refused:
        case uninstall::Outcome::Failed:
            QMessageBox::warning(nullptr, "警告", (QStringList(error) << notes).join('\n'));
            break;
        case uninstall::Outcome::Cancelled:
        case uninstall::Outcome::CopyStarted:
            break;
    }
    return 0;
}
