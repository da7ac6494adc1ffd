// attendance_replay: hands a file of passes to the program's pass-record
// handler as the record intake hands over a terminal's stored records (the
// device table loaded from FC_device as at start-up; FC_InOut row, then
// attendance), then runs the daily completion for the given days.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace db {
class Connection;
}

namespace attendance_replay {

// One line of the pass file: person id as a terminal reports it, terminal
// IP, pass time "yyyy-mm-dd hh:mm:ss".
struct PassLine {
    int line = 0;
    QString personId, devIP;
    QDateTime time;
};

// Reads the pass file (UTF-8, comma-separated; blank lines and lines that
// start with '#' are skipped). False with "line N: reason" on a bad line.
bool readPasses(const QString& path, std::vector<PassLine>* out, QString* error);

struct Options {
    int scene = 2;
    std::vector<QDate> completeDays;  // each runs the completion as on that day
};

struct Outcome {
    int fed = 0;     // passes handed to the handler
    int stored = 0;  // FC_InOut rows they made (repeats and failures make none)
};

// Loads the rules and the device table from the database of `c` as start-up
// does, hands the passes in file order, in batches of a full record ring,
// to the program's record handler on a worker thread of its own (with its
// own connection to that database), then runs the completions on `c`.
// False with the reason when the rules or the handler's database cannot be
// had; what the handler meets on single passes goes to its logs.
bool replay(db::Connection& c, const std::vector<PassLine>& passes, const Options& o, QString* error,
            Outcome* outcome = nullptr);

// A new SQLite data file with the current schema and default rows.
bool initDataFile(const QString& path, QString* error);

}  // namespace attendance_replay
