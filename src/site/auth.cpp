/*
 * Wraps libsodium for passwords, random secrets and form tokens. The functions that use the
 * library call start() first, so callers need no set-up of their own. A session secret from
 * newToken() is kept by the store as tokenHash(), while formToken() derives the value for the
 * forms, which sameToken() then compares.
 */
#include "site/auth.h"

#include "core/error.h"

#include <cstring>
#include <mutex>
#include <sodium.h>

namespace site::auth {

namespace {

// The static is initialised once, even when threads arrive together; a failure is remembered and
// thrown on each later call.
void start() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw core::Error(QStringLiteral("Библиотека libsodium не запустилась"));
}

QByteArray hex(const unsigned char* bytes, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)).toHex();
}

} // namespace

QString hashPassword(const QByteArray& password) {
    start();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, password.constData(), size_t(password.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw core::Error(QStringLiteral("Не хватило памяти, чтобы сохранить пароль"));
    // The string holds the salt and the cost settings too, so verifying needs nothing else.
    return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& hash, const QByteArray& password) {
    start();
    const QByteArray stored = hash.toLatin1();
    // Refuses an empty or foreign hash before waiting for the lock.
    if (stored.isEmpty() || !stored.startsWith("$argon2id$"))
        return false;
    static std::mutex oneAtATime;
    std::lock_guard lock(oneAtATime);
    return crypto_pwhash_str_verify(stored.constData(), password.constData(),
                                    size_t(password.size())) == 0;
}

QByteArray newToken(int bytes) {
    start();
    QByteArray raw(bytes, Qt::Uninitialized);
    randombytes_buf(raw.data(), size_t(raw.size()));
    return raw.toHex();
}

QString randomCode(std::string_view alphabet, int length) {
    start();
    QString code;
    // The alphabet must not be empty, and its characters are taken as Latin-1.
    for (int i = 0; i < length; ++i)
        code += QLatin1Char(alphabet[randombytes_uniform(uint32_t(alphabet.size()))]);
    return code;
}

QString tokenHash(const QByteArray& token) {
    start();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.constData()),
                       (unsigned long long)token.size());
    return QString::fromLatin1(hex(digest, sizeof digest));
}

QByteArray formToken(const QByteArray& sessionToken) {
    start();
    static const char purpose[] = "raskraska-site form";
    unsigned char key[crypto_generichash_KEYBYTES];
    // The session's secret is 64 hex digits; its 32 bytes key the hash.
    const QByteArray raw = QByteArray::fromHex(sessionToken).leftJustified(sizeof key, '\0', true);
    std::memcpy(key, raw.constData(), sizeof key);
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(purpose),
                       sizeof purpose - 1, key, sizeof key);
    sodium_memzero(key, sizeof key);
    return hex(out, sizeof out);
}

bool sameToken(const QByteArray& a, const QByteArray& b) {
    start();
    // Two empty tokens do not match, so a missing cookie and a missing field cannot pass together.
    return a.size() == b.size() && !a.isEmpty() &&
           sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

bool wellFormed(const QByteArray& token, int bytes) {
    if (token.size() != 2 * bytes)
        return false;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace site::auth
