// Registration of a stranger's pass as a person: the code proposal, the
// photo under PerPic/ (JPEG quality 25), the FC_person row and the rewrite
// of the pass row, with the persons' code and path rules. Runs on the
// thread that owns the connection.
#pragma once

#include <QImage>
#include <QString>

#include "db/connection.h"
#include "foundation/accounts/accounts.h"
#include "persons/person_store.h"

namespace records {

// IO_type of a stranger's pass: the only rows the registration rewrites.
inline constexpr const char* kStrangerType = "陌生人";

// Quality of the photo taken from a snapshot.
inline constexpr int kStrangerPhotoQuality = 25;

// Registering needs the pass-record right and the person-management right.
bool mayRegisterStrangers(const accounts::Rights& rights);

// The code the panel proposes (the persons' rule).
qint64 proposeStrangerCode(db::Connection& c);

struct StrangerRegistration {
    persons::PersonFields person;  // photoPath is set by the registration
    QImage photo;                  // null: no photo
    qint64 ioAutoId = 0;           // the pass row rewritten, while it is a stranger's
    QString personWord;            // IO_type of the rewritten row
    QString programFolder;         // ends with '/'
};

enum class StrangerResult {
    Saved,
    CodeUnsafe,  // the code would not make a file name of the persons' rule
    CodeTaken,   // *newCode holds the next free code
    Failed,      // *error holds why; nothing is stored
    PhotoFailed, // person and pass stored, the photo could not take its place
                 // (the person names none); *error names the file
};

// Steps of the save after the panel's checks: code look-up, then the person
// row and the pass row's rewrite in one transaction, which stores nothing
// unless the pass is still a stranger's; the photo takes its place after.
StrangerResult registerStranger(db::Connection& c, StrangerRegistration r, qint64* newCode, QString* error);

}  // namespace records
