// Cycle shifts (FC_Cycle): named day sequences of shift abbreviations, the
// rules of the cycle page (new names, save, delete, search, the day list's
// item texts). Every typed value reaches SQL as a bound value.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Connection;
}

namespace attendance {

struct CycleRow {
    int id = 0;
    QString name;
    QString work;  // CY_Work
};

// Every cycle in key order; false on a failure.
bool listCycles(db::Connection& c, std::vector<CycleRow>* out, QString* error = nullptr);
// CY_Work of the first cycle of that name; false when there is none or the
// read failed.
bool readCycleWork(db::Connection& c, const QString& name, QString* work);
// A cycle of that name exists (the engine's comparison: case ignored).
bool cycleNameExists(db::Connection& c, const QString& name, QString* error = nullptr);

// Name for New: "新建周期" + (the number after the prefix of the highest-keyed
// row named like it) + 1, "新建周期1" when there is none, moved on past any
// name already in use. Empty with an error when that last name has no whole
// number after the prefix.
QString nextNewCycleName(db::Connection& c, QString* error);
// Inserts a cycle with only its name; false on a failure.
bool insertCycle(db::Connection& c, const QString& name, QString* error);

enum class CycleSave { Saved, NameInUse, Failed };
// Save of the page: a rename to a name in use is refused; every row of the
// current name takes the typed name, the entry count and the joined entries.
CycleSave saveCycle(db::Connection& c, const QString& currentName, const QString& typedName,
                    const QStringList& entries, QString* error);
// Deletes every cycle of that name; schedules built from it stay.
bool deleteCycle(db::Connection& c, const QString& name, QString* error);

// Day list items: "i--entry" with i from 1.
QString dayItemText(int position, const QString& entry);
// The entry of an item: the text after its first "--", trailing blanks removed.
QString entryOfItem(const QString& item);
// Index of the first name containing `text`, -1 for none; an empty text
// never matches.
int searchCycle(const QStringList& names, const QString& text);

}  // namespace attendance
