// Stored operator and administrator passwords: salted PBKDF2-HMAC-SHA256
// with a format prefix. Values without the prefix are the older scrambled
// form; they are still accepted and should be replaced by a hash at once.
#pragma once

#include <QString>

namespace accounts {

// "$pb1$" + base64url(9-byte salt) + "$" + base64url(18-byte key): 42
// characters, within the 50 of the password columns.
inline constexpr const char* kHashPrefix = "$pb1$";
inline constexpr int kHashIterations = 100000;

QString hashPassword(const QString& plain);
bool isPasswordHash(const QString& stored);

enum class PasswordMatch {
    Mismatch,
    Match,        // a hash that matches
    LegacyMatch,  // the old scrambled form matches: replace it with a hash
};
PasswordMatch checkPassword(const QString& stored, const QString& typed);

// The remembered login password of the settings file stays reversible (the
// automatic login needs it): kept as db::storedSecretText.
QString rememberedPasswordText(const QString& plain);
QString rememberedPassword(const QString& stored);

}  // namespace accounts
