// Operator accounts, roles and the login checks: the rows of FC_OptorInfo and
// FC_RoleMode, the built-in administrator of the settings file, the login
// values of the session and the rights gate of the pages.
//
// Threads: UI thread only (the data module's connection). Every value from
// the operator goes to the database as a query parameter.
#pragma once

#include <QString>
#include <vector>

#include "foundation/accounts/permission.h"

namespace db {
class Connection;
}

namespace accounts {

// Login values, written by the login window, read by the main window and the
// password change.
extern QString CurrentOperator;  // user name as typed or chosen ("admin")
extern QString CurrentUserType;  // the operator's role name, "超级账户" for admin
extern QString LoginTime;        // "yyyy-mm-dd hh:nn:ss"

inline constexpr const char* kSuperUserType = "超级账户";
inline constexpr const char* kCustomRole = "自定义角色";

// Settings with the shipped defaults (section Basic).
QString initialAdminPassword();     // InitialAdminPassword, "580947"
QString initialOperatorPassword();  // InitialOperatorPassword, "364051"

// Now as the login time text.
QString nowText();

enum class LoginCheck { Granted, Refused, DbError };

// The built-in administrator: Basic/admin (a hash, or the old scrambled
// form, which is replaced by a hash on success), or the initial
// administrator password while the key is missing or empty. Refused while
// the settings file exists but cannot be read.
LoginCheck checkAdminLogin(const QString& typed);
// An operator row by user name; on success *powerMode is OP_PowerMode and a
// stored password in the old form is replaced by a hash.
LoginCheck checkOperatorLogin(db::Connection& c, const QString& userName, const QString& typed,
                              QString* powerMode);

// Password writes (always hashed).
bool setAdminPassword(const QString& plain);
bool setOperatorPassword(db::Connection& c, const QString& userName, const QString& plain, QString* error = nullptr);
// The login window's remembered password follows a change of that user's
// password (both writers above call it). False when the settings file
// cannot be written.
bool followRememberedPassword(const QString& userName, const QString& plain);

// The one rights check: "admin" holds every right; an operator's OP_Power
// decides; a missing row, a failed query or a position past the string's end
// is no right. A value read once, for one page's gating.
class Rights {
public:
    static Rights of(db::Connection& c, const QString& userName);
    bool has(Right r) const { return admin_ || isGranted(power_, r); }
    bool admin() const { return admin_; }

private:
    bool admin_ = false;
    QString power_;
};
bool operatorHasRight(db::Connection& c, const QString& userName, Right right);

struct RoleRow {
    int id = 0;
    QString name;
    QString power;
};
struct OperatorRow {
    int id = 0;
    QString userName;
    QString power;
    QString powerMode;
    // The stored password never leaves this module.
};

// Roles (RM_AutoId order) and operators (OP_AutoID order). False on a
// database error, with the driver's text in *error.
bool listRoles(db::Connection& c, std::vector<RoleRow>* out, QString* error = nullptr);
bool listOperators(db::Connection& c, std::vector<OperatorRow>* out, QString* error = nullptr);
bool roleExists(db::Connection& c, const QString& name, bool* exists, QString* error = nullptr);
bool operatorExists(db::Connection& c, const QString& name, bool* exists, QString* error = nullptr);
bool rolePower(db::Connection& c, const QString& name, QString* power, QString* error = nullptr);
bool insertRole(db::Connection& c, const QString& name, const QString& power, QString* error = nullptr);
// Renames and re-grants a role, and renames it in every operator row.
bool updateRole(db::Connection& c, const QString& oldName, const QString& newName, const QString& power,
                QString* error = nullptr);
// Deletes a role; its operators become custom-role operators.
bool deleteRole(db::Connection& c, const QString& name, QString* error = nullptr);
bool insertOperator(db::Connection& c, const QString& name, const QString& plainPassword, const QString& power,
                    const QString& powerMode, QString* error = nullptr);
// An empty plainPassword keeps the stored password.
bool updateOperator(db::Connection& c, const QString& oldName, const QString& newName, const QString& plainPassword,
                    const QString& power, const QString& powerMode, QString* error = nullptr);
bool deleteOperator(db::Connection& c, const QString& name, QString* error = nullptr);

}  // namespace accounts
