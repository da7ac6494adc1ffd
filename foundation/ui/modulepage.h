// Base of every module page that the main window opens in a tab. A page
// carries its page index and its own caption; the hub reaches open pages
// only through the calls below, which each page answers for itself.
#pragma once

#include <QString>
#include <QWidget>

namespace app {

// What changed elsewhere, for the hub's relay operations.
enum class PageRefresh {
    Devices,         // terminals added, changed or their state moved
    DevicesAlt,      // the same, from the device page's second path
    Organisation,    // departments / organisation tree
    Enterprises,     // enterprises changed
    PowerTemplates,  // permission templates changed
    Projects,        // construction projects changed
    Teams,           // work teams changed
    RequiredIds,     // ID-number / card-number requirement changed
    Layout,          // the window was maximised or restored
    Temperature,     // show the temperature query
};

class ModulePage : public QWidget {
    Q_OBJECT
public:
    ModulePage(const QString& className, const QString& caption, QWidget* parent);

    const QString& className() const { return className_; }
    int pageIndex() const { return pageIndex_; }
    void setPageIndex(int index) { pageIndex_ = index; }

    // Re-reads what `what` concerns; pages without such data do nothing.
    virtual void refresh(PageRefresh what);
    // Opens one of the page's own sections (wizard tiles); 0 = none.
    virtual void showSection(int section);
    // The tab of the page became active (true) or another did (false).
    virtual void pageActivated(bool active);

    // For a page this version does not provide: one centred line that says
    // so, in the current language, instead of an empty page.
    void showNotAvailable();

private:
    QString className_;
    int pageIndex_ = 0;
};

}  // namespace app
