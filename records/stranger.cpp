// A stranger's pass becomes a person.
#include "records/stranger.h"

#include <QDir>
#include <QSqlError>

#include "base/staged_file.h"
#include "db/transaction.h"
#include "persons/person_list.h"
#include "persons/photo.h"

namespace records {

bool mayRegisterStrangers(const accounts::Rights& rights) {
    return rights.has(accounts::kPassRecords) && rights.has(accounts::kPersonManagement);
}

qint64 proposeStrangerCode(db::Connection& c) { return persons::proposedPersonCode(c); }

// The code is checked and the photo staged before the transaction opens. newCode and error may be
// null. r is taken by value because its person is completed on the way.
StrangerResult registerStranger(db::Connection& c, StrangerRegistration r, qint64* newCode, QString* error) {
    const QString code = r.person.code;
    // Comes first because the code becomes part of the photo's file name below.
    if (!persons::isSafeFileCode(code)) return StrangerResult::CodeUnsafe;
    bool ok = true;
    // A false result alone does not mean the code is free; ok tells a failed look-up apart from a
    // code not found.
    const bool taken = persons::codeExists(c, code, &ok);
    if (!ok) {
        if (error) *error = c.database().lastError().text();
        return StrangerResult::Failed;
    }
    if (taken) {
        const qint64 next = persons::nextPersonCode(c);
        if (next < 0) {
            if (error) *error = c.database().lastError().text();
            return StrangerResult::Failed;
        }
        if (newCode) *newCode = next;
        return StrangerResult::CodeTaken;
    }
    // A path given by the caller is dropped, so the row can only name a photo staged by this call.
    r.person.photoPath.clear();
    // The photo takes its place only once the rows naming it are stored.
    const QString rel = persons::photoRelativePath(code);
    app::StagedFile photo(r.programFolder + rel);
    if (!r.photo.isNull()) {
        QDir().mkpath(r.programFolder + "PerPic");
        // The JPEG goes to the staging path, leaving the target untouched for now. If it cannot be
        // written, photoPath stays empty and the person is stored without a photo.
        if (persons::SaveAsJPG(r.photo, photo.stagingPath(), kStrangerPhotoQuality)) r.person.photoPath = rel;
    }
    if (r.person.note.isEmpty()) r.person.note = "软件注册";
    db::Transaction t(c);
    if (!t.open()) {
        if (error) *error = t.error();
        return StrangerResult::Failed;
    }
    // The pass is rewritten first, and only while it is a stranger's: a pass
    // that changed meanwhile gets no person.
    db::Query u(c);
    // The type test in the WHERE clause joins check and rewrite in one statement. When two
    // registrations aim at the same pass, the second matches no row once the first has given it
    // another type.
    u.setSql("UPDATE FC_InOut SET IO_PersonCode = :code, IO_Name = :name, IO_Address1 = :a1, IO_Address2 = :a2, "
             "IO_type = :type WHERE IO_AutoId = :key AND IO_type = :stranger");
    u.bind("code", code);
    u.bind("name", r.person.name);
    u.bind("a1", r.person.department.trimmed());
    u.bind("a2", r.person.position);
    u.bind("type", r.personWord);
    u.bind("key", r.ioAutoId);
    u.bind("stranger", QString(kStrangerType));
    if (!u.execSql()) {
        if (error) *error = u.lastError();
        return StrangerResult::Failed;
    }
    // Zero rows means that the pass is gone or no longer a stranger's. Returning here skips both
    // the insert and the commit.
    if (u.rowsAffected() != 1) {
        if (error) *error = "该通行记录已不是陌生人记录";
        return StrangerResult::Failed;
    }
    if (!persons::insertPerson(c, r.person)) {
        if (error) *error = c.database().lastError().text();
        return StrangerResult::Failed;
    }
    if (!t.commit()) {
        if (error) *error = t.error();
        return StrangerResult::Failed;
    }
    // A file moved into place cannot be rolled back with the transaction, so this waits for the
    // database commit. With no photo staged the step is skipped.
    if (!r.person.photoPath.isEmpty() && !photo.commit()) {
        // The rows stay; the person names no photo rather than a missing one.
        db::Query clear(c);
        // The path is compared as well, so a photo path stored for this person in the meantime is
        // not wiped.
        clear.setSql("UPDATE FC_person SET Per_PathPic1 = '' WHERE Per_PersonId = :code AND Per_PathPic1 = :rel");
        clear.bind("code", code);
        clear.bind("rel", rel);
        clear.execSql();
        if (error) *error = "照片保存失败：" + photo.target();
        return StrangerResult::PhotoFailed;
    }
    return StrangerResult::Saved;
}

}  // namespace records
