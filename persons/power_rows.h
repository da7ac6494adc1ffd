// Permission rows (FC_Power) written by the person page from permission
// templates (FC_PowerMode): one row per person and terminal, marked pending
// (state 2) for the download queue. Pow_Opper / Pow_OpPic: 1 add, 2 update,
// 3 delete. Each routine swallows database errors: rows it did not reach
// stay as they were; it returns false when any step failed.
#pragma once

#include <QString>
#include <QStringList>

#include "base/staged_file.h"
#include "db/connection.h"

namespace persons {

// Pending operations written to a row.
inline constexpr int kOpAdd = 1, kOpUpdate = 2, kOpDelete = 3;
inline constexpr int kPending = 2;

// The IPs of a template's PM_DevIP, in list order (blank parts dropped).
QStringList splitDeviceIps(const QString& pmDevIp);

bool InsertTemplatePowerRow(db::Connection& c, const QString& personId, const QString& templateName,
                            const QString& ip);
bool GrantTemplateDevices(db::Connection& c, const QString& personId, const QString& templateName);
bool UpsertTemplatePowerRow(db::Connection& c, const QString& personId, const QString& templateName,
                            const QString& ip);
bool ChangePersonTemplate(db::Connection& c, const QString& personId, const QString& oldTemplate,
                          const QString& newTemplate);
// *dbFailed (when given) is set when a statement failed, not when the
// person or the new template is not found.
bool MarkPersonPowerRows(db::Connection& c, const QString& personId, const QString& oldTemplate,
                         const QString& newTemplate, bool* dbFailed = nullptr);

// Puts a stored person's new photo in place (commits `photo`), then marks
// their rows (but a delete) pending again, their operations kept: a sender
// that wrote its result back after the row was stored but before the file was
// there sent the old file. False, with the rows as they were, when the
// rename failed.
bool PlacePersonPhoto(db::Connection& c, app::StagedFile& photo, const QString& personId);

// Marks every row of the marked persons (Per_Check <> 0) for deletion on
// its terminal, keeping Pow_PersonID so the sender still knows the person.
bool markMarkedPersonsPowerDeleted(db::Connection& c);

}  // namespace persons
