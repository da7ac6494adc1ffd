// Salted PBKDF2 password hashes through OpenSSL.
#include "foundation/accounts/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>

#include "db/engine.h"

namespace accounts {
namespace {

// Turns a typed password into a storable text and checks later input against that text. derive()
// is the shared core: hashPassword feeds it a fresh random salt, checkPassword the salt decoded
// from the stored value, so the same password leads to the same key. Stored values without the
// prefix take a separate comparison through db::ScrambleDbPassword.
constexpr int kSaltBytes = 9;
constexpr int kKeyBytes = 18;
// Both sizes are multiples of 3, so they encode without padding: 9 bytes to 12 characters, 18 to
// 24. The URL alphabet has no '$', which keeps the separator unambiguous.
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray derive(const QString& plain, const QByteArray& salt) {
    const QByteArray pw = plain.toUtf8();
    QByteArray key(kKeyBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     static_cast<int>(salt.size()), kHashIterations, EVP_sha256(), kKeyBytes,
                                     reinterpret_cast<unsigned char*>(key.data()));
    // An empty array signals failure; both callers test for it.
    return ok == 1 ? key : QByteArray();
}

}  // namespace

QString hashPassword(const QString& plain) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) return {};
    const QByteArray key = derive(plain, salt);
    if (key.isEmpty()) return {};
    return QString::fromLatin1(kHashPrefix) + QString::fromLatin1(salt.toBase64(kB64)) + '$' +
           QString::fromLatin1(key.toBase64(kB64));
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String(kHashPrefix)); }

PasswordMatch checkPassword(const QString& stored, const QString& typed) {
    if (!isPasswordHash(stored))
        return db::ScrambleDbPassword(stored) == typed ? PasswordMatch::LegacyMatch : PasswordMatch::Mismatch;
    const QString body = stored.mid(static_cast<int>(qstrlen(kHashPrefix)));
    const int dollar = body.indexOf('$');
    // Rejects a missing separator (-1) as well as an empty salt (0).
    if (dollar <= 0) return PasswordMatch::Mismatch;
    const auto salt = QByteArray::fromBase64Encoding(body.left(dollar).toLatin1(), kB64);
    const auto want = QByteArray::fromBase64Encoding(body.mid(dollar + 1).toLatin1(), kB64);
    if (!salt || !want || want.decoded.size() != kKeyBytes) return PasswordMatch::Mismatch;
    const QByteArray got = derive(typed, salt.decoded);
    // A failed derivation has size 0 instead of 18 and ends here as a mismatch.
    if (got.size() != want.decoded.size()) return PasswordMatch::Mismatch;
    // The comparison takes the same time wherever the first difference lies.
    return CRYPTO_memcmp(got.constData(), want.decoded.constData(), static_cast<size_t>(got.size())) == 0
               ? PasswordMatch::Match
               : PasswordMatch::Mismatch;
}

QString rememberedPasswordText(const QString& plain) { return db::storedSecretText(plain); }

QString rememberedPassword(const QString& stored) { return db::storedSecret(stored); }

}  // namespace accounts
