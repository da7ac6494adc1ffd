// Widgets shared by the permission pages: the trees filled from the core's
// trees (terminals carried in their items by key), the pager bar, grid
// filling, and the hand-over from a page's worker thread.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <vector>

#include "permissions/queue.h"
#include "permissions/trees.h"

class QLineEdit;
class QVBoxLayout;

namespace perm::ui {

// Item roles: the node index into the tree it came from, the terminal key
// (0 for other nodes) and the terminal IP.
inline constexpr int kNodeRole = Qt::UserRole;
inline constexpr int kDevRole = Qt::UserRole + 1;
inline constexpr int kIpRole = Qt::UserRole + 2;

// The words a scene uses for its organisation tree: the search box's
// placeholder and the short form.
struct SceneWords {
    const char* longWord;
    const char* shortWord;
};
SceneWords sceneWords(int scene);

// The worker pages' unit box (its first entry means all units) and team box.
void fillUnitBox(db::Connection& conn, QComboBox* units);
// Leaves only the entry "所有班组" in the team box.
void resetTeamBox(QComboBox* teams);
// Fills the team box with the teams of the unit chosen in `units`, all teams
// while its first entry is chosen.
void fillTeamsOfUnit(db::Connection& conn, const QComboBox* units, QComboBox* teams);

// A message box in the current language; ask is true for the answer "yes".
void say(const QString& text);
bool ask(const QString& text);

// A tree without a header.
QTreeWidget* makeTree(QWidget* parent);
// The left column of a page: a search box and its "搜索" button above a tree.
struct SearchColumn {
    QVBoxLayout* layout;
    QLineEdit* box;
    QPushButton* button;
    QTreeWidget* tree;
};
SearchColumn makeSearchColumn(QWidget* parent);
// A read-only grid of whole-row selection without row numbers, showing a new
// model of its own in `*model`.
QTableView* makeGrid(QWidget* parent, QStandardItemModel** model);

// Rebuilds `w` from `t`; checkable: tri-state check tree, every item unchecked.
void fillTree(QTreeWidget* w, const Tree& t, bool checkable);
// The first entry of a list filled by the core ("所有参建单位", "所有班组")
// means no choice and is read by its index: it is shown in the language.
void captionFirstItem(QComboBox* box);
// Keys of the fully checked terminal items, in tree order.
std::vector<int> checkedTerminals(QTreeWidget* w);
int nodeOf(const QTreeWidgetItem* item);   // -1 for none
// Selects the first item (tree order) whose text contains `text`; false when none.
bool selectFirstContaining(QTreeWidget* w, const QString& text);

// The pager below a grid: first, previous, next, last, the page box and the
// "共n页" / "共n条" labels. Pages are numbered from 1 in the box.
class Pager : public QWidget {
    Q_OBJECT
public:
    explicit Pager(QWidget* parent = nullptr);
    // Sets the totals and chooses page 1 (without a signal).
    void setTotal(int total, int size);
    int page() const { return page_; }   // from 0
    int pages() const { return pages_; }
    void choose(int page);               // emits pageChosen
    QPushButton *RzBBtn_First1, *RzBBtn_UP1, *RzBBtn_Next1, *RzBBtn_Last1;
    QComboBox* RzCbox_PageTNum1;
    QLabel *Label_PageTNum1, *Label_RecordT1;
signals:
    void pageChosen(int page);

private:
    void updateButtons();
    int page_ = 0, pages_ = 0;
    bool filling_ = false;
};

// Columns of a queue-line grid.
enum class LineColumn { Check, Number, State, PersonCode, Name, DevName, DevIp, PersonTime, PowerMode, PersonState,
                        PersonNote, PicState, PicNote, Start, Expire, PassNum, PassPeriod, Days, PicTime };
void fillLines(QStandardItemModel* m, const std::vector<QueueLine>& lines, int firstNumber,
               const std::vector<std::pair<LineColumn, QString>>& columns);

// Carries values from a worker thread to the page that started it: the
// worker emits, the page connects (queued); a page that is gone gets nothing.
class RunSignals : public QObject {
    Q_OBJECT
signals:
    void progress(int percent, const QString& status);
    void finished(bool ok, const QString& text, const QString& detail);
};
// Runs `body` on a thread of its own with a signal object the page has
// connected; the object goes once both sides are done.
void startRun(const char* threadName, std::shared_ptr<RunSignals> signalsObj,
              std::function<void(RunSignals&)> body);
std::shared_ptr<RunSignals> makeRunSignals();

}  // namespace perm::ui
