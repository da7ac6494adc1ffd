// Shared pieces of the site tests: answered message boxes, the export file
// chooser, rows of units, teams, workers and schedules.
#pragma once

#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <ostream>

#include "attendance/tests/schedule_fixture.h"
#include "foundation/grid/PagedGrid.h"
#include "foundation/ui/msgbox.h"

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace site_test {

using schedule_test::Backend;
using schedule_test::Db;

// Every box is answered: `answers` in turn (1 yes, 2 no), then yes.
struct Boxes {
    QStringList texts;
    QList<int> answers;
    Boxes() {
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            texts << QString(text).remove('\r');
            return answers.isEmpty() ? 1 : answers.takeFirst();
        });
    }
    ~Boxes() { app::setMessageBoxResponder({}); }
    QString last() const { return texts.isEmpty() ? QString() : texts.back(); }
};

struct Chooser {
    QString answer;
    explicit Chooser(QString a) : answer(std::move(a)) {
        grid::setFileChooser([this](QWidget*, const QString&) { return answer; });
    }
    ~Chooser() { grid::setFileChooser({}); }
};

inline int addUnit(Db& d, const QString& name, const QString& type = "监理") {
    d.exec("INSERT INTO FC_ParticipatingUnits (PU_Name, PU_ParticipationType, PU_Regio, PU_InDate, PU_OutDate) "
           "VALUES (?, ?, '北京市|东城区', '2024-01-01', '2024-12-31')",
           {name, type});
    return d.count("SELECT MAX(PU_AutoId) FROM FC_ParticipatingUnits");
}
inline int addTeam(Db& d, const QString& name, int unit) {
    d.exec("INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId, TI_teamleader) VALUES (?, ?, '组长')", {name, unit});
    return d.count("SELECT MAX(TI_AutoId) FROM FC_TeamInfo");
}
inline void addWorker(Db& d, const QString& name, const QVariant& unit, const QVariant& team) {
    d.exec("INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName) VALUES (?, ?, ?)", {name, unit, team});
}
inline void addSchedule(Db& d, const QString& name) {
    d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_Time) VALUES (?, 'DAY', 20250101)", {name});
}

// A trigger named `name` that refuses every `event` ("INSERT", "UPDATE") on `table`.
inline void refuseChanges(Db& d, const QString& name, const QString& event, const QString& table) {
    if (d.conn().engine() == db::Engine::Embedded)
        d.exec(QString("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(name, event, table));
    else
        d.exec(QString("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW SIGNAL SQLSTATE '45000' "
                       "SET MESSAGE_TEXT = 'refused'")
                   .arg(name, event, table));
}

// Types `text` over the tree's open in-place editor (all of it replaced;
// "" empties it) and presses Enter, as the operator does; the edit is
// committed on return.
inline QLineEdit* openEditor(QTreeWidget* tree) {
    for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}
inline bool retypeOpenEditor(QTreeWidget* tree, const QString& text) {
    QLineEdit* editor = openEditor(tree);
    if (!editor) return false;
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    if (!text.isEmpty()) QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits the edit queued
    return true;
}

}  // namespace site_test

#define SITE_DB(name, backend) SCHEDULE_DB(name, backend)
