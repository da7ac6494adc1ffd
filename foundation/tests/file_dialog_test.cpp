// Qt's file dialogs in the operator's language: the dates of the file list
// follow the language setting (and a change of it), whatever LC_ALL says.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QProcess>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/texts/texts.h"
#include "foundation/ui/file_dialogs.h"
#include "testing/testkit.h"

namespace {

constexpr const char* kChild = "VQ_FILE_DIALOG_CHILD";

// The side bar's place names cut by its width (none expected).
QStringList cutPlaces(QFileDialog& dialog) {
    QStringList out;
    auto* bar = dialog.findChild<QListView*>("sidebar");
    if (!bar) return {"<no side bar>"};
    for (int r = 0; r < bar->model()->rowCount(); ++r) {
        const QModelIndex i = bar->model()->index(r, 0);
        const QString t = i.data().toString();
        if (bar->fontMetrics().horizontalAdvance(t) + bar->iconSize().width() + 16 > bar->viewport()->width())
            out << t;
    }
    return out;
}

// The modified-date text of `file` in a Qt file dialog opened on its folder,
// and the side bar's names it cuts.
QString shownDate(const std::filesystem::path& file, QStringList* cut = nullptr) {
    QFileDialog dialog(nullptr, QString(), QString::fromStdString(file.parent_path().string()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>("treeView");
    if (!view) return "<no list>";
    const QString name = QString::fromStdString(file.filename().string());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QAbstractItemModel* m = view->model();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < m->rowCount(root); ++r)
            if (m->index(r, 0, root).data().toString() == name) {
                const QString date = m->index(r, 3, root).data().toString();
                if (date.isEmpty()) continue;
                if (cut) {
                    *cut = cutPlaces(dialog);
                    if (view->fontMetrics().horizontalAdvance(date) + 8 > view->header()->sectionSize(3)) *cut << date;
                }
                return date;
            }
    }
    return "<not listed>";
}

TEST(FileDialogs, DatesInTheOperatorsLanguageWhateverLcAll) {
    if (!getenv(kChild)) {
        // The check runs in a copy of this program started with another
        // language in LC_ALL (read by Qt as the system's locale).
        // The dialogs keep their state in the settings folder: the test's own.
        testkit::TempProgramFolder settings;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(settings.path().string()));
        env.insert(kChild, "1");
        env.insert("LC_ALL", "de_DE.UTF-8");
        env.insert("LANG", "de_DE.UTF-8");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=FileDialogs.DatesInTheOperatorsLanguageWhateverLcAll"});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    ASSERT_EQ(QLocale::system().language(), QLocale::German);
    testkit::TempProgramFolder dir;
    const auto file = dir.path() / "a.txt";
    std::ofstream(file) << "x";
    const QDateTime when(QDate(2026, 3, 5), QTime(18, 1, 49));
    const timeval times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimes(file.c_str(), times), 0);
    uikit::followLanguageInFileDialogs();
    const QString german = QLocale::system().toString(when, QLocale::ShortFormat);
    const struct {
        int language;
        const char* date;
    } cases[] = {{0, "2026/3/5 18:01"}, {2, "3/5/26 6:01 PM"}, {1, "2026/3/5 18:01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        texts::installQtTranslations(c.language);  // what the start and a language save do
        QStringList cut;
        const QString date = shownDate(file, &cut);
        EXPECT_EQ(date.toStdString(), c.date);
        EXPECT_EQ(cut.join("|").toStdString(), "");
        EXPECT_NE(date, german);
    }
    texts::installQtTranslations(0);
}

}  // namespace
