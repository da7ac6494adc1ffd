// Entry checks, person insert, update and delete.
#include "persons/person_store.h"

#include <QStringList>

#include "db/transaction.h"
#include "persons/photo.h"
#include "persons/power_rows.h"

namespace persons {

// The array is static, so the returned span stays valid for the rest of the run. The order is part
// of the stored data: an entry's position is the 0-based passModeIndex, which bindCommon writes
// plus one, so inserting or moving an entry changes the meaning of numbers already in the table.
std::span<const app::StoredWord> passModeWords() {
    static const app::StoredWord words[] = {{"人脸模式", "Face mode"},
                                            {"刷卡模式", "Swipe mode"},
                                            {"人脸或刷卡模式", "Face or card scan mode"},
                                            {"人脸+刷卡模式", "Face and card scan mode"},
                                            {"人脸+身份证模式", "Face and ID card mode"},
                                            {"人脸+身份证白名单模式", "Face and ID card whitelist"}};
    return words;
}

// Built once, on the first call, from the Chinese member of passModeWords, so an index means the
// same item in both lists.
const QStringList& passModeTexts() {
    static const QStringList t = [] {
        QStringList l;
        for (const app::StoredWord& w : passModeWords()) l << QString::fromUtf8(w.zh);
        return l;
    }();
    return t;
}

// The tests return at the first fault, so their order decides what the operator is told: with both
// the name and a required card number blank, the answer is NameEmpty.
EntryFault checkEntry(const EntryCheck& e, SaveAction action) {
    const bool edit = action == SaveAction::SaveEdit;
    auto blank = [&](const QString& v) { return v.isEmpty() || v == e.placeholder; };
    // Placeholder text counts as a missing code only for the two adding actions; an edit is
    // refused here only when the code is empty.
    if (e.code.isEmpty() || (!edit && e.code == e.placeholder)) return EntryFault::CodeEmpty;
    // A new person's code names its photo file: nothing but letters and
    // digits. An edited person keeps its code; the page refuses a new photo
    // for a code that cannot name a file.
    if (!edit && !isSafeFileCode(e.code)) return EntryFault::CodeUnsafe;
    if (blank(e.name)) return EntryFault::NameEmpty;
    if (e.cardRequired && blank(e.cardNumber)) return EntryFault::CardEmpty;
    // An ID number that is not required is not looked at, so whatever its length it passes.
    if (e.idRequired) {
        if (blank(e.idNumber)) return EntryFault::IdEmpty;
        // Only the length is tested, not the digits: 17 characters give IdInvalid, 18 pass.
        if (e.idNumber.size() != 15 && e.idNumber.size() != 18) return EntryFault::IdInvalid;
    }
    // Save demands a real department and position, so empty text is refused like the "none" text.
    // The other two actions let an empty value through and refuse only the "none" text.
    if (action == SaveAction::Save) {
        if (e.department.trimmed() == e.noneText || e.department.trimmed().isEmpty()) return EntryFault::DepartmentNone;
        if (e.position == e.noneText || e.position.trimmed().isEmpty()) return EntryFault::PositionNone;
    } else {
        if (e.department == e.noneText) return EntryFault::DepartmentNone;
        if (e.position == e.noneText) return EntryFault::PositionNone;
    }
    return EntryFault::None;
}

// One COUNT covers all the places where a code can already be in use, so a single query decides.
bool codeExists(db::Connection& c, const QString& code, bool* ok) {
    const bool file = isSafeFileCode(code);   // otherwise the code names no photo file
    db::Query q(c);
    // The photo conditions are added under the same flag that guards their binds below; the
    // placeholders in the text and the bound names must stay in step.
    q.setSql(QString("SELECT COUNT(*) AS n FROM FC_person WHERE Per_PersonCode = :code OR Per_PersonId = :pid") +
             (file ? " OR Per_PathPic1 = :pic OR Per_PathPic1 = :picw" : ""));
    q.bind("code", code);
    q.bind("pid", code);
    if (file) {
        const QString pic = photoRelativePath(code);
        q.bind("pic", pic);
        // Stored paths may use either separator, so both spellings are compared: code A12 looks
        // for PerPic/A12.jpg and PerPic\A12.jpg.
        q.bind("picw", QString(pic).replace('/', '\\'));
    }
    *ok = q.open();
    // A false result alone does not mean the code is free; the caller has to look at *ok first.
    return *ok && q.fieldInt("n") > 0;
}

namespace {

// Binds the placeholders that the insert and the update share, so a name changed here must change
// in both statements. Those used by just one of them (pid, ispower, source, check, key) are bound
// by the caller.
void bindCommon(db::Query& q, const PersonFields& p) {
    q.bind("code", p.code);
    q.bind("name", p.name);
    q.bind("idnum", p.cardNumber);
    q.bind("phone", p.phone);
    q.bind("a1", p.department);
    q.bind("a2", p.position);
    q.bind("a3", p.contactAddress);
    q.bind("note", p.note);
    q.bind("mode", p.powerMode);
    q.bind("judge", p.isJudge ? 1 : 0);
    q.bind("judgedt", p.judgeDatetime);
    q.bind("id", p.idNumber);
    q.bind("gender", p.gender);
    q.bind("ethnic", p.ethnic);
    q.bind("birthday", p.birthday);
    q.bind("addr", p.householdAddress);
    // The face id is always the code, so an edit that changes the code moves both columns
    // together.
    q.bind("face", p.code);
    q.bind("pic", p.photoPath);
    // The column counts from 1: the default index 2 is stored as 3.
    q.bind("modeint", p.passModeIndex + 1);
    q.bind("modetext", p.passModeText);
    q.bind("expire", p.expireDate);
    q.bind("issuer", p.issuingAuthority);
    q.bind("school", p.isSchool ? 1 : 0);
}

}  // namespace

bool insertPerson(db::Connection& c, const PersonFields& p) {
    db::Query q(c);
    q.setSql("INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_IdNum, Per_Phone, Per_Address1, "
             "Per_Address2, Per_Address3, Per_Note, Per_PowerMode, Per_IsJudge, Per_JudgeDatetime, Per_ID, "
             "Per_Gender, Per_Ethnic, Per_Birthday, Per_Address, Per_FaceId1, Per_PathPic1, Per_IsPower, "
             "Per_Source, Per_InOutModeInt, Per_InOutMode, Per_Expiredate, Per_IssuingAuthority, Per_IsSchool, "
             "Per_Check) VALUES (:pid, :code, :name, :idnum, :phone, :a1, :a2, :a3, :note, :mode, :judge, "
             ":judgedt, :id, :gender, :ethnic, :birthday, :addr, :face, :pic, :ispower, :source, :modeint, "
             ":modetext, :expire, :issuer, :school, :check)");
    // The code starts out in both Per_PersonId and Per_PersonCode. A later update writes only the
    // second, so the two can differ, which is why codeExists looks at both.
    q.bind("pid", p.code);
    bindCommon(q, p);
    q.bind("ispower", 0);
    q.bind("source", 1);
    // A new person starts unmarked, otherwise the next deleteMarkedPersons would take it along.
    q.bind("check", 0);
    return q.execSql();
}

bool updatePerson(db::Connection& c, int perAutoId, const PersonFields& p) {
    db::Query q(c);
    q.setSql("UPDATE FC_person SET Per_PersonCode = :code, Per_Name = :name, Per_IdNum = :idnum, "
             "Per_Phone = :phone, Per_Address1 = :a1, Per_Address2 = :a2, Per_Address3 = :a3, Per_Note = :note, "
             "Per_PowerMode = :mode, Per_IsJudge = :judge, Per_JudgeDatetime = :judgedt, Per_ID = :id, "
             "Per_Gender = :gender, Per_Ethnic = :ethnic, Per_Birthday = :birthday, Per_Address = :addr, "
             "Per_FaceId1 = :face, Per_PathPic1 = :pic, Per_InOutModeInt = :modeint, Per_InOutMode = :modetext, "
             "Per_Expiredate = :expire, Per_IssuingAuthority = :issuer, Per_IsSchool = :school "
             "WHERE Per_AutoId = :key");
    bindCommon(q, p);
    q.bind("key", perAutoId);
    return q.execSql();
}

// The permission rows are touched only after the person row was written, and the commit is reached
// only when neither step set dbFailed. Each failure leaves without a commit.
bool updatePersonAndRows(db::Connection& c, int perAutoId, const PersonFields& p, const QString& personId,
                         const QString& oldTemplate, const QString& newTemplate) {
    db::Transaction t(c);
    if (!t.open()) return false;
    bool dbFailed = !updatePerson(c, perAutoId, p);
    if (!dbFailed) MarkPersonPowerRows(c, personId, oldTemplate, newTemplate, &dbFailed);
    return !dbFailed && t.commit();
}

bool deleteMarkedPersons(db::Connection& c) {
    db::Transaction t(c);
    if (!t.open()) return false;
    db::Query del(c);
    // Each non-zero mark counts; a NULL Per_Check does not satisfy the comparison, so such a row
    // stays.
    del.setSql("DELETE FROM FC_person WHERE Per_Check <> 0");
    // The && chain fixes the order: permission rows first, then the persons, then the commit. A
    // failing step stops the chain, so persons are not deleted when their rows could not be
    // marked.
    return markMarkedPersonsPowerDeleted(c) && del.execSql() && t.commit();
}

}  // namespace persons
