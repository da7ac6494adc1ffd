// Person rows of the entry panel: the validation of the three save actions
// (in their order), the insert, the update of an edited person and the
// delete of the marked persons with their permission rows marked for the
// terminals. Every value is a bound parameter.
#pragma once

#include <QString>

#include <span>

#include "base/helpers.h"
#include "db/connection.h"

namespace persons {

// The values of the entry panel as stored (all text, as the columns take them).
struct PersonFields {
    QString code;  // Per_PersonId, Per_PersonCode and Per_FaceId1
    QString name, cardNumber /* Per_IdNum */, phone, department /* Per_Address1 */, position /* Per_Address2 */;
    QString contactAddress /* Per_Address3 */, note, powerMode, idNumber /* Per_ID */, gender, ethnic;
    QString birthday, householdAddress /* Per_Address */, expireDate, issuingAuthority;
    bool isJudge = false;
    QString judgeDatetime;
    bool isSchool = false;
    int passModeIndex = 2;  // 0-based item of the pass-mode list
    QString passModeText;
    QString photoPath;      // Per_PathPic1
};

enum class SaveAction { ContinueAdding, Save, SaveEdit };

// What the entry panel holds for the checks: field texts as typed (the
// placeholder still in an untouched field) and the flags.
struct EntryCheck {
    QString code, name, cardNumber, idNumber, department, position;
    QString placeholder;  // "请输入"
    QString noneText;     // "无"
    bool cardRequired = false, idRequired = false;
};

enum class EntryFault {
    None,
    CodeEmpty,       // person text 36
    CodeUnsafe,      // a new code that would build a path outside [0-9A-Za-z]
    NameEmpty,       // 37
    CardEmpty,       // 38
    IdEmpty,         // 39
    IdInvalid,       // 40: not 15 or 18 characters
    DepartmentNone,  // "【" Label10 "】" + 41
    PositionNone,    // "【" Label11 "】" + 41
};
// The first failing check in the order of the save actions.
EntryFault checkEntry(const EntryCheck& e, SaveAction action);

// True when the code is taken: a person has it as Per_PersonCode or
// Per_PersonId, or names its photo file (PerPic/<code>.jpg) as Per_PathPic1;
// false with *ok false on a database error.
bool codeExists(db::Connection& c, const QString& code, bool* ok);

// Inserts a new person (Per_IsPower "0", Per_Source "1"). False on error.
bool insertPerson(db::Connection& c, const PersonFields& p);
// Writes the edited columns into the row with this key; Per_PersonId,
// Per_IsPower and Per_Source stay.
bool updatePerson(db::Connection& c, int perAutoId, const PersonFields& p);
// The edit's save: updatePerson and MarkPersonPowerRows (personId, old and
// new template) in one transaction; false, with nothing changed, when a
// statement of either fails (a person or template not found is no failure).
bool updatePersonAndRows(db::Connection& c, int perAutoId, const PersonFields& p, const QString& personId,
                         const QString& oldTemplate, const QString& newTemplate);

// The marked persons' permission rows are marked for deletion on the
// terminals and the persons deleted, in one transaction.
bool deleteMarkedPersons(db::Connection& c);

// The 0-based pass-mode items in order: the stored words with their English
// names, and the stored words.
std::span<const app::StoredWord> passModeWords();
const QStringList& passModeTexts();

}  // namespace persons
