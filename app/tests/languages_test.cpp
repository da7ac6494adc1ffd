// The shell's windows in the three languages: every caption comes from the
// text tables (no Simplified Chinese in the English run, only Traditional
// characters in the Traditional run), no caption is wider than its control
// and nothing is cut, squeezed or covered, on the pages and the panels they
// open by a button, with a long stored name in the data. Screenshots land in
// build/ for a look.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>

#include "app/TfrmChangePassWord.h"
#include "app/TfrmFirstMain.h"
#include "app/TfrmSysmanger.h"
#include "attendance/SchedulePanels.h"
#include "attendance/TfrmCWSign1.h"
#include "attendance/TfrmCwControl1.h"
#include "attendance/Tfrmcwdepartment1.h"
#include "attendance/Tfrmcwperson1.h"
#include "attendance/Tfrmcycle.h"
#include "attendance/reports/ReportPage.h"
#include "attendance/reports/TfrmCWTotal1.h"
#include "base/helpers.h"
#include "devices/TfrmDevManage1.h"
#include "permissions/TfrmAccessControl1.h"
#include "persons/TfrmPerson1.h"
#include "site/TfrmEnterprise1.h"
#include "site/area_codes.h"
#include "site/TfrmProjectControl1.h"
#include "site/TfrmProjectInfo.h"
#include "site/TfrmWorker1.h"
#include "site/list_page.h"
#include "foundation/grid/PagedGrid.h"
#include "permissions/TfrmPersonPower1.h"
#include "visitors/TFrmVisitorManage.h"
#include "persons/TfrmFaceCapture.h"
#include "app/tests/shell3_fixture.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/tile.h"

namespace {

bool hasCjk(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

QString captionOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

// Texts that are data, not captions: the operator and the stored type word.
bool isData(QWidget* w) {
    const QString n = w->objectName();
    return n == "Label_UserName" || n == "Label_UserName2" || n == "Label_UserType2" || n == "Label_UserTime2";
}

// A control by its name, or by its class under its parent's name.
QString nameOf(QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    const QWidget* p = w->parentWidget();
    while (p && p->objectName().isEmpty()) p = p->parentWidget();
    return (p ? p->objectName() : QString()) + "/<" + w->metaObject()->className() + ">";
}

// Words that are stored in the database and compared with it as they stand
// (directions, pass types, the state words), shown in every language like
// the rest of the stored data.
bool isStoredWord(const QString& t) {
    static const QStringList kStored = {"入口", "出口", "业主", "职工", "职员", "无权限人员", "访客", "陌生人"};
    return kStored.contains(t);
}

// Names stored in the database the pages show (the default rows of a fresh
// database among them: permission templates, work types); the page test
// reads them.
QStringList& dataNames() {
    static QStringList names;
    return names;
}

// Stored names the page test adds (a long terminal and area name, a
// department): a text holding one is data.
QStringList& storedParts() {
    static QStringList parts;
    return parts;
}
bool holdsStoredName(const QString& t) {
    for (const QString& p : storedParts())
        if (t.contains(p)) return true;
    return false;
}

// Choices whose text is data: names from the database, the languages each
// named in its own language, and the "无" that the stranger registration
// stores as department, position or template.
bool isDataChoice(const QComboBox* box, const QString& t) {
    static const QStringList kData = {"简体中文", "繁體中文"};
    static const QStringList kStoresNone = {"RzCBox_Area_1", "RzComboBox3", "RzCBox_Power"};
    return isStoredWord(t) || kData.contains(t) || dataNames().contains(t) || holdsStoredName(t) ||
           (t == "无" && kStoresNone.contains(box->objectName()) && box->parentWidget() &&
            box->parentWidget()->objectName() == "GroupBox4");
}

// Tree nodes that are data (names stored in the database).
bool isDataNode(const QString& t) { return dataNames().contains(t) || holdsStoredName(t); }

struct Finding {
    QString where;
    QString text;
};

// Every caption under `root` (visible or not): labels, buttons, check
// boxes, group boxes, tab texts, grid and tree column titles, the grey
// texts of empty edits and the titles of windows of their own.
void eachCaption(QWidget* root, const std::function<void(QWidget*, const QString&)>& f) {
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        const QString t = captionOf(w);
        if (!t.isEmpty() && !isData(w)) f(w, t);
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) f(tabs, tabs->tabText(i));
        if (auto* box = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                if (!isDataChoice(box, box->itemText(i))) f(box, box->itemText(i));
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->placeholderText().isEmpty())
            f(edit, edit->placeholderText());
        if (w->isWindow() && !w->windowTitle().isEmpty()) f(w, w->windowTitle());
        if (auto* tree = qobject_cast<QTreeWidget*>(w))
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if (!isDataNode((*it)->text(0))) f(tree, (*it)->text(0));
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view || !view->model()) continue;
        const bool tree = qobject_cast<QTreeView*>(w) != nullptr;
        if (tree && static_cast<QTreeView*>(w)->isHeaderHidden()) continue;
        if (!tree && !qobject_cast<QTableView*>(w)) continue;
        QAbstractItemModel* m = view->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (!title.isEmpty()) f(w, title);
        }
        // The cells: words the program fills in (stored state and mode
        // words, built-in texts) are shown in the language; stored names are
        // data.
        if (tree) continue;
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString t = m->data(m->index(r, c), Qt::DisplayRole).toString();
                if (!t.isEmpty() && !isStoredWord(t) && !isDataNode(t)) f(w, t);
            }
    }
}

// A text still holding Simplified characters: converting it again changes a
// character. Characters that are written alike in both scripts and that the
// conversion still changes by the words around them ("新喀里多尼亚" gives
// "新喀裏多尼亞" once more) do not count.
bool simplifiedLeft(const QString& t) {
    static const QString kBothScripts = QString::fromUtf8("里干面只台系周准");
    const QString again = texts::ToTraditionalChinese(t);
    if (again.size() != t.size()) return again != t;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (again[i] != t[i] && !kBothScripts.contains(t[i])) return true;
    return false;
}

std::vector<Finding> wrongLanguage(QWidget* root, int language) {
    std::vector<Finding> out;
    eachCaption(root, [&](QWidget* w, const QString& t) {
        const bool wrong = !holdsStoredName(t) && (language == 2 ? hasCjk(t) : language == 1 ? simplifiedLeft(t) : false);
        if (wrong) out.push_back({root->objectName() + "/" + nameOf(w), t});
    });
    return out;
}

// A single-line caption of a shown control must fit its control.
std::vector<Finding> clipped(QWidget* root) {
    std::vector<Finding> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 1) continue;
        QString t = captionOf(w);
        if (t.isEmpty()) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText || !l->pixmap().isNull()) continue;
        }
        int widest = 0;
        for (const QString& line : t.split(QRegularExpression("[\r\n]")))
            widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
        const int room = qobject_cast<QAbstractButton*>(w) ? w->width() - 4 : w->contentsRect().width();
        if (widest > room)
            out.push_back({root->objectName() + "/" + w->objectName(),
                           t + QString(" (%1 px in %2)").arg(widest).arg(room)});
    }
    return out;
}

// What does not fit a 1280 px main window: a button pushed past the
// window's right edge (a toolbar wider than its room), and, outside
// Simplified Chinese whose columns keep their design widths, a shown grid or
// tree column narrower than its title. In every language: a title written to
// wrap at a run of blanks but shown on one line wider than its column, a
// two-level title ("upper|lower", or two lines) whose level does not fit its
// room or whose header holds one line, and a mark column (its cells check
// boxes) titled with a number.
std::vector<Finding> outOfRoom(QWidget* window, int language) {
    std::vector<Finding> out;
    // A window grows for a page that needs more room and stays so: back to
    // 1280 px, it keeps only what the page now shown needs.
    window->resize(1280, window->height());
    QCoreApplication::processEvents();
    if (window->width() > 1280)
        out.push_back({window->objectName(), QString("the window grew to %1 px").arg(window->width())});
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (qobject_cast<QAbstractButton*>(w) && w->width() > 1) {
            const int right = w->mapTo(window, QPoint(w->width(), 0)).x();
            if (right > window->width())
                out.push_back({nameOf(w), captionOf(w) + QString(" ends at %1 px").arg(right)});
        }
        // A text box squeezed by its row shows a letter or two.
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
                                                     !qobject_cast<QComboBox*>(w->parentWidget()) && edit->width() < 60)
            out.push_back({nameOf(w), QString("a text box squeezed to %1 px").arg(edit->width())});
        auto* header = qobject_cast<QHeaderView*>(w);
        if (!header || header->orientation() != Qt::Horizontal || !header->model()) continue;
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QAbstractItemModel* m = header->model();
        auto titleOf = [m](int c) { return m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); };
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;  // kept out of sight
            const QString title = titleOf(c);
            const QString where = nameOf(header->parentWidget());
            const bool markColumn = dynamic_cast<const grid::GridModel*>(m) ? c == 0
                                    : m->rowCount() > 0 && m->data(m->index(0, c), Qt::CheckStateRole).isValid();
            static const QRegularExpression number("^\\s*\\d+\\s*$");
            if (markColumn && number.match(title).hasMatch())
                out.push_back({where, QString("the mark column titled \"%1\"").arg(title)});
            // Two levels: each must fit its room, and the header hold two lines.
            static const QRegularExpression blanks("\\S {2,}\\S");
            const int bar = title.indexOf('|');
            if (blanks.match(title).hasMatch()) {
                // Written to stand on two lines, shown on one.
                const int need = header->fontMetrics().horizontalAdvance(title) + margins;
                if (need > header->sectionSize(c))
                    out.push_back({where, title + QString(" (%1 px in %2)").arg(need).arg(header->sectionSize(c))});
                continue;
            }
            if (bar >= 0 || title.contains('\n')) {
                QStringList levels;
                std::vector<int> rooms;
                if (bar >= 0) {
                    int first = c, last = c;
                    const QString upper = title.left(bar);
                    while (first > 0 && titleOf(first - 1).startsWith(upper + "|")) --first;
                    while (last + 1 < header->count() && titleOf(last + 1).startsWith(upper + "|")) ++last;
                    levels = {upper, title.mid(bar + 1)};
                    rooms = {header->sectionViewportPosition(last) + header->sectionSize(last) -
                                 header->sectionViewportPosition(first),
                             header->sectionSize(c)};
                } else {
                    levels = title.split('\n');
                    rooms.assign(size_t(levels.size()), header->sectionSize(c));
                }
                for (int i = 0; i < levels.size(); ++i) {
                    const int need = header->fontMetrics().horizontalAdvance(levels[i]) + margins;
                    if (need > rooms[size_t(i)])
                        out.push_back({where, title + QString(": \"%1\" (%2 px in %3)").arg(levels[i]).arg(need).arg(rooms[size_t(i)])});
                }
                if (header->height() < levels.size() * header->fontMetrics().height())
                    out.push_back({where, title + QString(" on %1 lines in a header %2 px high").arg(levels.size()).arg(header->height())});
                continue;
            }
            if (language == 0) continue;
            int widest = 0;
            for (const QString& line : title.split('\n'))
                widest = std::max(widest, header->fontMetrics().horizontalAdvance(line));
            if (header->sectionSize(c) < widest + margins)
                out.push_back({nameOf(header->parentWidget()),
                               title + QString(" (%1 px in %2)").arg(widest + margins).arg(header->sectionSize(c))});
        }
    }
    return out;
}

// What a shown control squeezes or cuts, beyond a caption wider than its
// control: a text box, date box or combo box whose text does not fit, a
// wrapped label standing on more than four lines, a button lower than its
// text, a control cut by the edge of a panel it stands in (a scroll area's
// fold included: nothing is to be scrolled to at the first look), and two
// captions over each other, a tree node's name cut by its column, and the
// title of a panel standing over other controls drawn outside its frame
// (over what lies behind the panel).
std::vector<Finding> squeezed(QWidget* root) {
    std::vector<Finding> out;
    auto inItemView = [root](QWidget* w) {
        for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView*>(p)) return true;
        return false;
    };
    auto control = [](QWidget* w) {
        return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
               qobject_cast<QAbstractSpinBox*>(w) || (qobject_cast<QLabel*>(w) && !captionOf(w).isEmpty());
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 1 || inItemView(w)) continue;
        if (qobject_cast<QTabBar*>(w->parentWidget()) || qobject_cast<QScrollBar*>(w)) continue;
        const QFontMetrics fm = w->fontMetrics();
        // Text boxes: their text (a placeholder shown as text too).
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString t = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
            const QMargins m = edit->textMargins();
            const int room = edit->width() - m.left() - m.right() - (edit->hasFrame() ? 8 : 4);
            if (!t.isEmpty() && !holdsStoredName(t) && edit->echoMode() == QLineEdit::Normal && fm.horizontalAdvance(t) > room)
                out.push_back({nameOf(w), "\"" + t + QString("\" cut (%1 px in %2)").arg(fm.horizontalAdvance(t)).arg(room)});
        }
        // A stored name may be cut (it must not widen the window).
        if (auto* box = qobject_cast<QComboBox*>(w);
            box && !box->isEditable() && !box->currentText().isEmpty() && !holdsStoredName(box->currentText())) {
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            const int room =
                box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width() - 2;
            const int need = fm.horizontalAdvance(box->currentText());
            if (need > room)
                out.push_back({nameOf(w), "\"" + box->currentText() + QString("\" cut (%1 px in %2)").arg(need).arg(room)});
        }
        if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && !l->text().isEmpty() && l->pixmap().isNull()) {
            const int lines =
                fm.boundingRect(QRect(0, 0, l->contentsRect().width(), 100000), Qt::TextWordWrap, l->text()).height() /
                std::max(1, fm.lineSpacing());
            if (lines > 4) out.push_back({nameOf(w), l->text() + QString(" wrapped to %1 lines").arg(lines)});
        }
        // Tree nodes: the name whole in its column (a long stored name may be cut).
        if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            const int check = tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree) +
                              tree->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, tree);
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                QTreeWidgetItem* item = *it;
                const QString t = item->text(0);
                bool shown = !item->isHidden();
                for (QTreeWidgetItem* up = item->parent(); up && shown; up = up->parent()) shown = up->isExpanded();
                if (!shown || t.isEmpty() || holdsStoredName(t)) continue;
                const QRect cell = tree->visualItemRect(item);
                const int room = cell.width() - (item->data(0, Qt::CheckStateRole).isValid() ? check : 0) -
                                 (item->icon(0).isNull() ? 0 : tree->iconSize().width() + 4) - 6;
                const int need = tree->fontMetrics().horizontalAdvance(t);
                if (need > room)
                    out.push_back({nameOf(w), "\"" + t + QString("\" cut (%1 px in %2)").arg(need).arg(room)});
            }
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty() && b->height() < fm.height() + 2)
            out.push_back({nameOf(w), b->text() + QString(" in a button %1 px high").arg(b->height())});
        if (!control(w)) continue;
        // Cut by an edge of a panel it stands in, up to the page.
        QRect r(QPoint(0, 0), w->size());
        for (QWidget* p = w; p != root && p->parentWidget(); p = p->parentWidget()) {
            r.translate(p->pos());
            const QRect room = p->parentWidget()->rect();
            if (!room.adjusted(-1, -1, 1, 1).contains(r)) {
                out.push_back({nameOf(w), captionOf(w) + QString(" cut by the edge of %1").arg(nameOf(p->parentWidget()))});
                break;
            }
        }
    }
    // Captions over each other: shown siblings with text whose boxes overlap,
    // and a group box's title over a control inside it.
    QList<QWidget*> parents = root->findChildren<QWidget*>();
    parents.prepend(root);
    for (QWidget* parent : parents) {
        if (parent != root && (!parent->isVisibleTo(root) || inItemView(parent))) continue;
        if (auto* group = qobject_cast<QGroupBox*>(parent); group && !group->title().isEmpty()) {
            QStyleOptionGroupBox opt;
            opt.initFrom(group);
            opt.text = group->title();
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
            // A panel over other controls: a title above its frame stands over them.
            const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, group);
            if (group->parentWidget() && title.top() < frame.top() && !group->autoFillBackground()) {
                const QRect band = title.translated(group->pos());
                for (QObject* o : group->parentWidget()->children())
                    if (auto* c = qobject_cast<QWidget*>(o); c && c != group && !c->isWindow() && c->isVisible()) {
                        const QRect both = c->geometry().intersected(band);
                        if (both.width() > 2 && both.height() > 2)
                            out.push_back({nameOf(group), group->title() + " drawn over " + nameOf(c)});
                    }
            }
            for (QObject* o : group->children())
                if (auto* c = qobject_cast<QWidget*>(o); c && c->isVisibleTo(root) && control(c)) {
                    const QRect both = c->geometry().intersected(title);
                    if (both.width() > 2 && both.height() > 2)
                        out.push_back({nameOf(group), group->title() + " over " + nameOf(c) + " " + captionOf(c)});
                }
        }
        std::vector<QWidget*> shown;
        for (QObject* o : parent->children())
            if (auto* c = qobject_cast<QWidget*>(o); c && c->isVisibleTo(root) && !c->isWindow() && control(c)) shown.push_back(c);
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
                if (both.width() > 2 && both.height() > 2)
                    out.push_back({nameOf(shown[i]), captionOf(shown[i]) + " over " + nameOf(shown[j]) + " " + captionOf(shown[j])});
            }
    }
    return out;
}

std::string show(const std::vector<Finding>& f) {
    std::string s;
    for (const Finding& x : f) s += "\n  " + x.where.toStdString() + ": " + x.text.toStdString();
    return s;
}

// Passes when nothing was found, else names every finding (each check runs once).
::testing::AssertionResult none(const std::vector<Finding>& found) {
    if (found.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << show(found);
}

void keep(QWidget* w, const QString& name) {
    w->grab().save(QString::fromStdString(testkit::buildProgramFolder().parent_path().string()) + "/" + name + ".png");
}

class Languages : public shell3::ShellFolder, public ::testing::WithParamInterface<int> {};

TEST_P(Languages, EveryWindowSpeaksTheLanguageAndNoCaptionIsClipped) {
    const int language = GetParam();
    const QString tag = QStringList{"zh", "tw", "en"}[language];
    setKey("Basic", "Language", QString::number(language));
    texts::CurrentLanguage = language;
    texts::LoadPublicTexts();
    TfrmFirstMain w;
    w.resize(1280, 800);
    w.show();
    QCoreApplication::processEvents();
    w.ShowRzBmpButton();
    QCoreApplication::processEvents();
    EXPECT_TRUE(none(wrongLanguage(&w, language)));
    EXPECT_TRUE(none(clipped(&w)));
    EXPECT_EQ(w.Label24->text(), texts::SceneName(texts::CurrentScene));
    EXPECT_EQ(w.Label_UserName->text(), "admin");
    keep(&w, "mainwindow-" + tag);
    w.ShowAccessWizard(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(none(clipped(w.RzPanel_MJ)));
    keep(&w, "wizard-" + tag);
    w.ShowAccessWizard(false);

    w.RzP_8Click();
    auto* sys = qobject_cast<TfrmSysmanger*>(w.openPage(PageKind::Sysmanger));
    ASSERT_NE(sys, nullptr);
    sys->Timer_ShowInitTimer();
    for (QPushButton* g : sys->groups) {
        SCOPED_TRACE(g->objectName().toStdString());
        g->click();
        QCoreApplication::processEvents();
        ASSERT_NE(sys->currentSubPage(), nullptr);
        EXPECT_TRUE(none(wrongLanguage(sys, language)));
        EXPECT_TRUE(none(clipped(sys->currentSubPage())));
        EXPECT_TRUE(none(outOfRoom(&w, language)));
        // The sub-page tab carries the group's caption.
        auto* tabs = sys->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(0), g->text().trimmed());
        if (g->objectName() == "RzGroup1") keep(&w, "maintenance-" + tag);
    }

    // The main window's tabs, the maintenance tab now among them.
    EXPECT_TRUE(none(wrongLanguage(&w, language)));
    EXPECT_EQ(w.cxPageMain->tabText(1), texts::InLanguage("系统维护", "System maintenance"));

    TfrmChangePassWord pw;
    pw.show();
    EXPECT_TRUE(none(wrongLanguage(&pw, language)));

    // A message box: title, text and button in the language, words kept whole.
    app::TfrmMessageBox box;
    app::TMessageStr content;
    content.Title = language == 2 ? "Prompt message" : texts::InLanguage("提示信息", "Prompt message");
    content.Text = texts::InLanguage("数据库初始化成功，请重新启动软件以连接新的数据库。",
                                     "The database was initialised successfully, please restart the software "
                                     "to connect the new database.");
    content.FirstButton = language == 2 ? "OK" : language == 1 ? "確定" : "确定";
    box.prepare(content);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(none(wrongLanguage(&box, language)));
    EXPECT_TRUE(none(clipped(&box)));
    if (language == 2) {
        for (const QString& line : box.Label_Text->text().split('\n'))
            EXPECT_FALSE(line.endsWith("restar")) << "a word broken: " << line.toStdString();
    }
    keep(&box, "messagebox-" + tag);
}

// Every page the main window opens, with the pages hosted inside them, in
// the scenes that show them: no caption is left in Simplified Chinese.
struct PageToOpen {
    PageKind kind;
    int index;
    int scene;
};
constexpr PageToOpen kPages[] = {
    {PageKind::State, 1, 2},         {PageKind::DevManage, 2, 2},      {PageKind::Person, 3, 2},
    {PageKind::Worker, 3, 1},        {PageKind::AccessControl, 4, 2},  {PageKind::AccessControl, 4, 1},
    {PageKind::AccessControl, 4, 0}, {PageKind::State, 1, 1},          {PageKind::VisitorManage, 5, 2},
    {PageKind::RealTime, 7, 2},      {PageKind::RealTime, 7, 1},       {PageKind::Enterprise, 9, 2},
    {PageKind::ProjectControl, 9, 1}, {PageKind::CwControl, 10, 2},   {PageKind::CwControl, 10, 1},
};

TEST_P(Languages, EveryPageAndTheirHostedPagesSpeakTheLanguage) {
    const int language = GetParam();
    const QString tag = QStringList{"zh", "tw", "en"}[language];
    // Names the start-up's default rows store (templates, work types).
    auto readDataNames = [this] {
        dataNames().clear();
        for (const char* sql : {"SELECT PM_Name AS n FROM FC_PowerMode", "SELECT WM_Name AS n FROM FC_WordMode"}) {
            db::Query q(dm->ADOConn1);
            q.setSql(sql);
            ASSERT_TRUE(q.open()) << q.lastError().toStdString();
            for (; !q.eof(); q.next()) dataNames() << q.fieldText("n");
        }
    };
    // Long stored names (the device form took a 300-character name): no page
    // may grow the window for them; trees and grids cut or scroll.
    const QString longName = QString("东门闸机").repeated(75);
    storedParts() = {longName, QString::fromUtf8("研发部")};
    exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES (1, '" + longName + "', 0)");
    exec("INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_Type, Dev_InOut, Dev_State) VALUES ('127.0.0.9', '" +
         longName + "', '" + longName + "', 'F', '入口', '离线')");
    exec("INSERT INTO FC_OrganizationalStructure (OS_Area, OS_AreaType, OS_Address1, OS_Address2, OS_Lev, OS_UpperID, "
         "OS_Mark, OS_Check) VALUES ('', '', '研发部', '', 1, 0, 1, -1)");
    // A person and a worker for the lists (the batch grant marks them).
    exec("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_IdNum, Per_ID, Per_PowerMode) "
         "VALUES ('100000', '100000', '张三', '研发部', '1001', '110000000000000001', '')");
    exec("INSERT INTO FC_WorkerInfo (WI_Name, WI_IDNum, WI_PName, WI_TName, WI_Type, WI_WorkType, WI_IsTeam) "
         "VALUES ('李四', '110000000000000002', '研发部', '研发部', '建筑工人', '电工', '否')");
    storedParts() << QString::fromUtf8("张三") << QString::fromUtf8("李四");
    // A shift for the shift lists: its mode and state cells are stored words.
    exec("INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_IsEnable, CW_IsEnableStr, CW_Mode, CW_ModeStr, CW_Num, "
         "CW_StartTime1, CW_EndTime1, CW_StartTimeInt1, CW_EndTimeint1, CW_Check) VALUES ('早班', 'ZB', 1, '启用', 1, "
         "'固定时间', 0, '08:00:00', '17:00:00', 480, 1020, 0)");
    storedParts() << QString::fromUtf8("早班");
    // Panels and dialogs a page opens by a button, checked like the page.
    auto checkOpened = [&](QWidget& w, QWidget* panel, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        QCoreApplication::processEvents();
        ASSERT_TRUE(panel->isVisible());
        EXPECT_TRUE(none(wrongLanguage(panel, language)));
        EXPECT_TRUE(none(clipped(panel)));
        EXPECT_TRUE(none(squeezed(panel)));
        EXPECT_TRUE(none(outOfRoom(&w, language)));
        keep(&w, name + "-" + tag);
    };
    for (const PageToOpen& p : kPages) {
        setKey("Basic", "Language", QString::number(language));
        setKey("Basic", "Scene", QString::number(p.scene));
        texts::CurrentLanguage = language;
        texts::CurrentScene = p.scene;
        texts::LoadPublicTexts();
        TfrmFirstMain w;
        w.resize(1280, 800);
        w.show();
        QCoreApplication::processEvents();
        w.CreateTabSheet(p.kind, p.index);
        app::ModulePage* page = w.openPage(p.kind);
        ASSERT_NE(page, nullptr);
        SCOPED_TRACE(page->className().toStdString() + " scene " + std::to_string(p.scene));
        // The pages start on one-shot timers.
        waitFor([] { return false; }, 400);
        readDataNames();
        ASSERT_FALSE(dataNames().isEmpty());
        EXPECT_TRUE(none(wrongLanguage(&w, language)));
        EXPECT_TRUE(none(outOfRoom(&w, language)));
        EXPECT_TRUE(none(clipped(page)));
        EXPECT_TRUE(none(squeezed(page)));
        keep(&w, page->className() + "-" + QString::number(p.scene) + "-" + tag);
        if (auto* person = qobject_cast<TfrmPerson1*>(page)) {
            person->RzBitBtn1Click();  // the person form
            checkOpened(w, person->GroupBox4, "TfrmPerson1-form");
            person->RzBitBtn21Click();
            person->RzBitBtn5Click();  // the import panel
            checkOpened(w, person->GroupBox5, "TfrmPerson1-import");
            person->RzBmpButton23Click();
        }
        // The device page's parameter groups, each shown once for a look.
        if (auto* dev = qobject_cast<TfrmDevManage1*>(page)) {
            // The result boxes start with their title in the language.
            for (const QString& t : {dev->Memo1->toPlainText(), dev->ResultList->toPlainText()})
                EXPECT_FALSE(language == 2 ? hasCjk(t) : language == 1 ? simplifiedLeft(t) : !hasCjk(t))
                    << t.toStdString();
            dev->ParamPanel->show();
            dev->ParamPanel->raise();
            for (int g = 0; g < dev->groupPanels->count(); ++g) {
                dev->groupPanels->setCurrentIndex(g);
                QCoreApplication::processEvents();
                EXPECT_TRUE(none(outOfRoom(&w, language))) << "group " << g + 1;
                keep(&w, QString("TfrmDevManage1-group%1-").arg(g + 1) + tag);
            }
            dev->ParamPanel->hide();
        }
        // The attendance hub's six groups, and the report menu's pages.
        if (auto* hub = qobject_cast<TfrmCwControl1*>(page)) {
            for (int group = 1; group <= 6; ++group) {
                hub->Show_CW(group);
                waitFor([] { return false; }, 300);
                waitFor([&] { return hub->embeddedPage() != nullptr; }, 20000);
                ASSERT_NE(hub->embeddedPage(), nullptr) << group;
                SCOPED_TRACE("group " + std::to_string(group));
                EXPECT_TRUE(none(wrongLanguage(&w, language)));
                EXPECT_TRUE(none(outOfRoom(&w, language)));
                EXPECT_TRUE(none(clipped(hub->embeddedPage())));
                EXPECT_TRUE(none(squeezed(hub->embeddedPage())));
                keep(&w, QString("TfrmCwControl1-group%1-%2-").arg(group).arg(p.scene) + tag);
                // The cycle page in edit mode, with its save bar.
                if (auto* cycles = qobject_cast<Tfrmcycle*>(hub->embeddedPage())) {
                    cycles->RzBmpButton_NewClick();
                    checkOpened(w, cycles->Panel_SaveBar, QString("Tfrmcycle-edit-%1").arg(p.scene));
                    cycles->RzBitBtn_CancelClick();
                }
                // The department page's cycle dialog over a marked department.
                if (auto* departments = qobject_cast<Tfrmcwdepartment1*>(hub->embeddedPage()); departments && p.scene != 1) {
                    departments->RzBitBtn8Click();
                    departments->CheckBox14->setChecked(true);
                    departments->CheckBox14Click();
                    departments->Label10Click();
                    checkOpened(w, departments->RzP_5, QString("Tfrmcwdepartment1-cycle-%1").arg(p.scene));
                    departments->Button2Click();
                }
                // The person page's side panels; the re-sign page's day rows and panel.
                std::vector<std::pair<QString, std::function<void()>>> views;
                if (auto* person = qobject_cast<Tfrmcwperson1*>(hub->embeddedPage())) {
                    views.push_back({"shifts", [person] { person->Panels->openShiftPanel(); }});
                    views.push_back({"cycles", [person] { person->Panels->openCyclePanel(QDate::currentDate(), 2030); }});
                }
                if (auto* sign = qobject_cast<TfrmCWSign1*>(hub->embeddedPage())) {
                    views.push_back({"records", [sign] { sign->RzBitBtn9Click(); }});
                    views.push_back({"panel", [sign] {
                                         sign->RzP_4->show();
                                         sign->frmCWSignMaxMin();
                                     }});
                }
                for (const auto& [name, open] : views) {
                    SCOPED_TRACE(name.toStdString());
                    open();
                    waitFor([] { return false; }, 100);
                    EXPECT_TRUE(none(wrongLanguage(&w, language)));
                    EXPECT_TRUE(none(outOfRoom(&w, language)));
                    keep(&w, QString("TfrmCwControl1-group%1-%2-%3-").arg(group).arg(p.scene).arg(name) + tag);
                }
                auto* reports = qobject_cast<TfrmCWTotal1*>(hub->embeddedPage());
                if (!reports) continue;
                for (int tile = 1; tile <= 9; ++tile) {
                    if (!reports->Images[static_cast<std::size_t>(tile - 1)]->isEnabled()) continue;
                    reports->ImageClick(tile);
                    waitFor([] { return false; }, 300);
                    waitFor([&] { return reports->embedded() != nullptr; }, 20000);
                    ASSERT_NE(reports->embedded(), nullptr) << tile;
                    SCOPED_TRACE("report tile " + std::to_string(tile));
                    EXPECT_TRUE(none(wrongLanguage(&w, language)));
                    EXPECT_TRUE(none(outOfRoom(&w, language)));
                    EXPECT_TRUE(none(clipped(reports->embedded())));
                    EXPECT_TRUE(none(squeezed(reports->embedded())));
                    keep(&w, QString("TfrmCWTotal1-tile%1-%2-").arg(tile).arg(p.scene) + tag);
                    reports->RzPShow();
                }
            }
        }
        // The project menu's tiles, each page with its editor open.
        if (auto* project = qobject_cast<TfrmProjectControl1*>(page)) {
            for (int tile : {4, 5, 2, 6}) {
                project->RzGroupMouseDown(tile);
                waitFor([] { return false; }, 300);
                // The region lists show the names of the area-code file, as stored.
                for (const site::AreaEntry& a : site::areaSection(app::ProgramFolder(), "AreaCode")) {
                    dataNames() << a.name;
                    for (const site::AreaEntry& c : site::areaSection(app::ProgramFolder(), a.code))
                        dataNames() << c.name;
                }
                ASSERT_NE(project->hosted(), nullptr) << tile;
                SCOPED_TRACE("project tile " + std::to_string(tile));
                if (auto* list = qobject_cast<site::ListPage*>(project->hosted())) list->RzBmpButton1Click();
                if (auto* info = qobject_cast<TfrmProjectInfo*>(project->hosted())) info->btnEditClick();
                QCoreApplication::processEvents();
                EXPECT_TRUE(none(wrongLanguage(&w, language)));
                EXPECT_TRUE(none(outOfRoom(&w, language)));
                keep(&w, QString("TfrmProjectControl1-tile%1-").arg(tile) + tag);
            }
        }
        // The visitor page with review, its editor and the terminal capture panel.
        if (auto* visitorsPage = qobject_cast<TFrmVisitorManage*>(page)) {
            exec("INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_SetTimeMode) "
                 "VALUES ('127.0.0.2', 1, '08:00:00,18:00:00', '1')");
            visitorsPage->GetVisitorSet();
            visitorsPage->RzBmpButton1Click();
            QCoreApplication::processEvents();
            EXPECT_TRUE(none(wrongLanguage(&w, language)));
            EXPECT_TRUE(none(outOfRoom(&w, language)));
            keep(&w, "TFrmVisitorManage-editor-" + tag);
            visitorsPage->capture()->RzBmpButton7Click();
            QCoreApplication::processEvents();
            EXPECT_TRUE(none(outOfRoom(&w, language)));
            keep(&w, "TFrmVisitorManage-terminal-" + tag);
            visitorsPage->RzBitBtn7Click();
            exec("DELETE FROM FC_Visitor_Set");
        }
        // The worker page's editor, work-type and import panels.
        if (auto* workers = qobject_cast<TfrmWorker1*>(page)) {
            const std::pair<const char*, std::function<void()>> panels[] = {
                {"editor", [workers] { workers->RzBitBtn1Click(); }},
                {"worktypes", [workers] { workers->RzBitBtn21Click(), workers->RzBmpButton8Click(); }},
                {"import", [workers] { workers->RzBmpButton18Click(), workers->RzBitBtn5Click(); }}};
            for (const auto& [name, open] : panels) {
                open();
                QCoreApplication::processEvents();
                SCOPED_TRACE(name);
                EXPECT_TRUE(none(wrongLanguage(&w, language)));
                EXPECT_TRUE(none(outOfRoom(&w, language)));
                keep(&w, QString("TfrmWorker1-%1-").arg(name) + tag);
            }
            workers->RzBmpButton23Click();
        }
        if (auto* enterprises = qobject_cast<TfrmEnterprise1*>(page)) {
            enterprises->RzBitBtn1Click();
            QCoreApplication::processEvents();
            EXPECT_TRUE(none(wrongLanguage(&w, language)));
            EXPECT_TRUE(none(outOfRoom(&w, language)));
            keep(&w, "TfrmEnterprise1-editor-" + tag);
        }
        if (auto* menu = qobject_cast<TfrmAccessControl1*>(page)) {
            menu->Timer_ShowInitTimer();
            for (int entry : {TfrmAccessControl1::kPassRecords, TfrmAccessControl1::kStatistics,
                              TfrmAccessControl1::kPermissionQuery, TfrmAccessControl1::kTemplates,
                              TfrmAccessControl1::kBatchGrant, TfrmAccessControl1::kCopy,
                              TfrmAccessControl1::kDownload, TfrmAccessControl1::kTemperature}) {
                menu->chooseEntry(entry);
                waitFor([] { return false; }, 300);
                waitFor([&] { return menu->openPage() != nullptr; }, 20000);
                ASSERT_NE(menu->openPage(), nullptr) << entry;
                SCOPED_TRACE(menu->openPage()->className().toStdString());
                readDataNames();
                EXPECT_TRUE(none(wrongLanguage(menu, language)));
                EXPECT_TRUE(none(outOfRoom(&w, language)));
                EXPECT_TRUE(none(clipped(menu->openPage())));
                EXPECT_TRUE(none(squeezed(menu->openPage())));
                keep(&w, menu->openPage()->className() + "-" + QString::number(p.scene) + "-" + tag);
                // The batch grant's terminal step beside the listed persons.
                if (auto* grant = qobject_cast<TfrmPersonPower1*>(menu->openPage())) {
                    grant->RzBmpButton1Click();
                    grant->RzBmpBtn_AllCheckClick();
                    boxes.clear();
                    grant->RzBmpButton2Click();
                    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
                    checkOpened(w, grant->RZP_2, QString("TfrmPersonPower1-grant-%1").arg(p.scene));
                    EXPECT_TRUE(none(squeezed(grant)));
                    grant->RzBmpButton4Click();
                }
            }
        }
    }
}

// The device form's first area entry is the no-area word in the language
// shown; choosing it is refused in every language, and a real area is taken.
TEST_P(Languages, TheDeviceFormsNoAreaEntryIsRefusedInEveryLanguage) {
    const int language = GetParam();
    setKey("Basic", "Language", QString::number(language));
    texts::CurrentLanguage = language;
    texts::LoadPublicTexts();
    exec("INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES (1, '北楼', 0)");
    TfrmFirstMain w;
    w.show();
    QCoreApplication::processEvents();
    w.CreateTabSheet(PageKind::DevManage, 2);
    auto* page = qobject_cast<TfrmDevManage1*>(w.openPage(PageKind::DevManage));
    ASSERT_NE(page, nullptr);
    waitFor([] { return false; }, 400);
    page->CoountDevArea1_1();
    EXPECT_EQ(page->RzCBox_Area->itemText(0), QStringList({"无", "無", "None"})[language]);
    page->RzBmpButton3Click();
    page->Edit_IP->setText("127.0.0.9");
    page->Edit_name->setText("东门");
    page->RzCBox_Area->setCurrentIndex(0);
    boxes.clear();
    EXPECT_EQ(page->AddDev(), 0);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_device"), 0);
    page->RzCBox_Area->setCurrentIndex(page->RzCBox_Area->findText("北楼", Qt::MatchContains));
    ASSERT_GT(page->RzCBox_Area->currentIndex(), 0);
    page->AddDev();
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM FC_device WHERE Dev_Area = '北楼'"), 1);
}

INSTANTIATE_TEST_SUITE_P(AllThree, Languages, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "Simplified" : i.param == 1 ? "Traditional" : "English");
                         });

}  // namespace
