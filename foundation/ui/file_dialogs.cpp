// Qt's file dialogs write their "date modified" column in the system's
// locale (LC_ALL / LC_TIME / LANG of the process); a proxy over their file
// model writes it in the default locale instead.
#include "foundation/ui/file_dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QLocale>
#include <QSplitter>
#include <QStyle>

#include <algorithm>

namespace uikit {
namespace {

constexpr int kDateColumn = 3;

// The default locale's short date and time; Qt 6.4 cannot write the day
// period "B" of Taiwan's format (it comes out as a letter B before a 12-hour
// clock): there the date with a 24-hour time.
QString inLanguage(const QDateTime& t) {
    const QLocale l;
    const QString format = l.dateTimeFormat(QLocale::ShortFormat);
    if (!format.contains('B')) return l.toString(t, format);
    return l.toString(t, l.dateFormat(QLocale::ShortFormat) + " HH:mm");
}

class DatesInLanguage : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel()))
                return inLanguage(files->lastModified(mapToSource(index)));
        return QIdentityProxyModel::data(index, role);
    }
};

// The side bar as wide as its widest place name: the width the dialog
// keeps from an earlier one may be another language's.
void fitSideBar(QFileDialog* dialog) {
    auto* bar = dialog->findChild<QListView*>("sidebar");
    auto* splitter = dialog->findChild<QSplitter*>("splitter");
    if (!bar || !bar->model() || !splitter || splitter->count() < 2) return;
    int need = 0;
    for (int r = 0; r < bar->model()->rowCount(); ++r)
        need = std::max(need, bar->fontMetrics().horizontalAdvance(bar->model()->index(r, 0).data().toString()));
    need += bar->iconSize().width() + 3 * bar->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 24;
    need = std::max(need, bar->sizeHintForColumn(0) + 2 * bar->frameWidth() + 16);
    QList<int> sizes = splitter->sizes();
    if (sizes.size() < 2 || sizes[0] >= need) return;
    sizes[1] = std::max(0, sizes[1] - (need - sizes[0]));
    sizes[0] = need;
    splitter->setSizes(sizes);
}

// The date column as wide as a long date of the language.
void fitDateColumn(QFileDialog* dialog) {
    auto* list = dialog->findChild<QTreeView*>("treeView");
    if (!list) return;
    const int need = list->fontMetrics().horizontalAdvance(inLanguage(QDateTime(QDate(2000, 12, 28), QTime(20, 59)))) + 24;
    if (list->header()->count() > kDateColumn && list->header()->sectionSize(kDateColumn) < need)
        list->header()->resizeSection(kDateColumn, need);
    // The dialog wide enough to show the columns beside the side bar.
    auto* splitter = dialog->findChild<QSplitter*>("splitter");
    if (!splitter || splitter->sizes().size() < 2) return;
    const int shown = splitter->sizes()[1];
    const int columns = list->header()->length() + 2 * list->frameWidth() + 4;
    if (shown < columns) dialog->resize(dialog->width() + columns - shown, dialog->height());
}

class FileDialogWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QFileDialog*>(o);
        if (!dialog) return false;
        if (!dialog->proxyModel()) dialog->setProxyModel(new DatesInLanguage(dialog));
        fitSideBar(dialog);
        fitDateColumn(dialog);
        return false;
    }
};

}  // namespace

void followLanguageInFileDialogs() {
    static FileDialogWatcher* watcher = nullptr;
    if (watcher || !qApp) return;
    // Qt's own dialogs everywhere: a desktop's native one would follow the
    // system's language only.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    watcher = new FileDialogWatcher(qApp);
    qApp->installEventFilter(watcher);
}

}  // namespace uikit
