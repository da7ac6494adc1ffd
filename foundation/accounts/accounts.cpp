// Operator and role rows, administrator password, login checks and rights.
#include "foundation/accounts/accounts.h"

#include <QDateTime>
#include <functional>

#include "foundation/accounts/password.h"
#include "foundation/accounts/permission.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "db/connection.h"
#include "db/transaction.h"

namespace accounts {

QString CurrentOperator;
QString CurrentUserType;
QString LoginTime;

namespace {

std::string settings() { return app::settingsPath().toStdString(); }

QString basic(const char* key, const char* def = "") {
    return QString::fromStdString(ini::readString(settings(), "Basic", key, def));
}

bool fail(const db::Query& q, QString* error) {
    if (error) *error = q.lastError();
    return false;
}

bool exec(db::Connection& c, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> binds,
          QString* error) {
    db::Query q(c);
    q.setSql(sql);
    for (const auto& [k, v] : binds) q.bind(k, v);
    return q.execSql() || fail(q, error);
}

// Runs the statements of one change as one transaction: all or none.
bool inOneTransaction(db::Connection& c, QString* error, const std::function<bool()>& steps) {
    db::Transaction t(c);
    if (!t.open()) {
        if (error) *error = t.error();
        return false;
    }
    if (steps() && t.commit()) return true;
    if (error && error->isEmpty()) *error = t.error();
    return false;
}

}  // namespace

QString initialAdminPassword() { return basic("InitialAdminPassword", "580947"); }
QString initialOperatorPassword() { return basic("InitialOperatorPassword", "364051"); }

QString nowText() { return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"); }

LoginCheck checkAdminLogin(const QString& typed) {
    // The site's password cannot be known: the initial one must not stand in for it.
    if (ini::isUnreadable(settings())) return LoginCheck::Refused;
    const QString stored = basic("admin");
    if (stored.isEmpty()) return typed == initialAdminPassword() ? LoginCheck::Granted : LoginCheck::Refused;
    switch (checkPassword(stored, typed)) {
        case PasswordMatch::Match: return LoginCheck::Granted;
        case PasswordMatch::LegacyMatch: setAdminPassword(typed); return LoginCheck::Granted;
        case PasswordMatch::Mismatch: return LoginCheck::Refused;
    }
    return LoginCheck::Refused;
}

LoginCheck checkOperatorLogin(db::Connection& c, const QString& userName, const QString& typed,
                              QString* powerMode) {
    db::Query q(c);
    q.setSql("SELECT OP_PassWord, OP_PowerMode FROM FC_OptorInfo WHERE OP_UserName = :name");
    q.bind("name", userName);
    if (!q.open()) return LoginCheck::DbError;
    if (q.eof()) return LoginCheck::Refused;
    const QString stored = q.fieldText("OP_PassWord");
    const QString mode = q.fieldText("OP_PowerMode");
    q.close();
    const PasswordMatch m = checkPassword(stored, typed);
    if (m == PasswordMatch::Mismatch) return LoginCheck::Refused;
    if (m == PasswordMatch::LegacyMatch) setOperatorPassword(c, userName, typed);
    if (powerMode) *powerMode = mode;
    return LoginCheck::Granted;
}

bool setAdminPassword(const QString& plain) {
    const QString h = hashPassword(plain);
    return !h.isEmpty() && ini::writeString(settings(), "Basic", "admin", h.toStdString()) &&
           followRememberedPassword(kAdminName, plain);
}

bool followRememberedPassword(const QString& userName, const QString& plain) {
    const std::string path = settings();
    if (QString::fromStdString(ini::readString(path, "Basic", "LoginUser", "")) != userName) return true;
    if (ini::readString(path, "Basic", "LoginPassWord", "").empty()) return true;
    return ini::writeString(path, "Basic", "LoginPassWord", rememberedPasswordText(plain).toStdString());
}

bool setOperatorPassword(db::Connection& c, const QString& userName, const QString& plain, QString* error) {
    const QString h = hashPassword(plain);
    if (h.isEmpty()) {
        if (error) *error = "password hash failed";
        return false;
    }
    if (!exec(c, "UPDATE FC_OptorInfo SET OP_PassWord = :pw WHERE OP_UserName = :name",
              {{"pw", h}, {"name", userName}}, error))
        return false;
    if (!followRememberedPassword(userName, plain)) {
        if (error) *error = "the settings file cannot be written";
        return false;
    }
    return true;
}

Rights Rights::of(db::Connection& c, const QString& userName) {
    Rights r;
    if (userName == kAdminName) {
        r.admin_ = true;
        return r;
    }
    db::Query q(c);
    q.setSql("SELECT OP_Power FROM FC_OptorInfo WHERE OP_UserName = :name");
    q.bind("name", userName);
    if (q.open() && !q.eof()) r.power_ = q.fieldText("OP_Power");
    return r;
}

bool operatorHasRight(db::Connection& c, const QString& userName, Right right) {
    return Rights::of(c, userName).has(right);
}

bool listRoles(db::Connection& c, std::vector<RoleRow>* out, QString* error) {
    out->clear();
    db::Query q(c);
    q.setSql("SELECT RM_AutoId, RM_RoleName, RM_Power FROM FC_RoleMode ORDER BY RM_AutoId");
    if (!q.open()) return fail(q, error);
    for (; !q.eof(); q.next())
        out->push_back({q.fieldInt("RM_AutoId"), q.fieldText("RM_RoleName"), q.fieldText("RM_Power")});
    return true;
}

bool listOperators(db::Connection& c, std::vector<OperatorRow>* out, QString* error) {
    out->clear();
    db::Query q(c);
    q.setSql("SELECT OP_AutoID, OP_UserName, OP_Power, OP_PowerMode FROM FC_OptorInfo ORDER BY OP_AutoID");
    if (!q.open()) return fail(q, error);
    for (; !q.eof(); q.next())
        out->push_back({q.fieldInt("OP_AutoID"), q.fieldText("OP_UserName"), q.fieldText("OP_Power"),
                        q.fieldText("OP_PowerMode")});
    return true;
}

bool roleExists(db::Connection& c, const QString& name, bool* exists, QString* error) {
    db::Query q(c);
    q.setSql("SELECT RM_AutoId FROM FC_RoleMode WHERE RM_RoleName = :name");
    q.bind("name", name);
    if (!q.open()) return fail(q, error);
    *exists = !q.eof();
    return true;
}

bool operatorExists(db::Connection& c, const QString& name, bool* exists, QString* error) {
    db::Query q(c);
    q.setSql("SELECT OP_AutoID FROM FC_OptorInfo WHERE OP_UserName = :name");
    q.bind("name", name);
    if (!q.open()) return fail(q, error);
    *exists = !q.eof();
    return true;
}

bool rolePower(db::Connection& c, const QString& name, QString* power, QString* error) {
    db::Query q(c);
    q.setSql("SELECT RM_Power FROM FC_RoleMode WHERE RM_RoleName = :name");
    q.bind("name", name);
    if (!q.open()) return fail(q, error);
    *power = q.eof() ? QString() : q.fieldText("RM_Power");
    return true;
}

bool insertRole(db::Connection& c, const QString& name, const QString& power, QString* error) {
    return exec(c, "INSERT INTO FC_RoleMode (RM_RoleName, RM_Power) VALUES (:name, :power)",
                {{"name", name}, {"power", power}}, error);
}

bool updateRole(db::Connection& c, const QString& oldName, const QString& newName, const QString& power,
                QString* error) {
    return inOneTransaction(c, error, [&] {
        return exec(c, "UPDATE FC_RoleMode SET RM_RoleName = :new, RM_Power = :power WHERE RM_RoleName = :old",
                    {{"new", newName}, {"power", power}, {"old", oldName}}, error) &&
               exec(c, "UPDATE FC_OptorInfo SET OP_PowerMode = :new WHERE OP_PowerMode = :old",
                    {{"new", newName}, {"old", oldName}}, error);
    });
}

bool deleteRole(db::Connection& c, const QString& name, QString* error) {
    return inOneTransaction(c, error, [&] {
        return exec(c, "DELETE FROM FC_RoleMode WHERE RM_RoleName = :name", {{"name", name}}, error) &&
               exec(c, "UPDATE FC_OptorInfo SET OP_PowerMode = :custom WHERE OP_PowerMode = :name",
                    {{"custom", QString(kCustomRole)}, {"name", name}}, error);
    });
}

bool insertOperator(db::Connection& c, const QString& name, const QString& plainPassword, const QString& power,
                    const QString& powerMode, QString* error) {
    const QString h = hashPassword(plainPassword);
    if (h.isEmpty()) {
        if (error) *error = "password hash failed";
        return false;
    }
    return exec(c,
                "INSERT INTO FC_OptorInfo (OP_UserName, OP_PassWord, OP_Power, OP_PowerMode) "
                "VALUES (:name, :pw, :power, :mode)",
                {{"name", name}, {"pw", h}, {"power", power}, {"mode", powerMode}}, error);
}

bool updateOperator(db::Connection& c, const QString& oldName, const QString& newName, const QString& plainPassword,
                    const QString& power, const QString& powerMode, QString* error) {
    if (!exec(c,
              "UPDATE FC_OptorInfo SET OP_UserName = :new, OP_Power = :power, OP_PowerMode = :mode "
              "WHERE OP_UserName = :old",
              {{"new", newName}, {"power", power}, {"mode", powerMode}, {"old", oldName}}, error))
        return false;
    return plainPassword.isEmpty() || setOperatorPassword(c, newName, plainPassword, error);
}

bool deleteOperator(db::Connection& c, const QString& name, QString* error) {
    return exec(c, "DELETE FROM FC_OptorInfo WHERE OP_UserName = :name", {{"name", name}}, error);
}

}  // namespace accounts
