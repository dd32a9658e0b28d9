#pragma once
// The admin's password and sessions, on libsodium: the password is kept only as an argon2id hash,
// a session's secret only as a hash, and a form's token is derived from the session's secret, so
// another site cannot forge a form the admin's browser would send.
#include <QByteArray>
#include <QString>
#include <string_view>

namespace site::auth {

inline constexpr int MinPasswordLength = 8;

// Throws core::Error when libsodium cannot start or the hash cannot be made (no memory).
QString hashPassword(const QByteArray& password);
// Checks run one at a time: each takes 64 MB and a good part of a second on purpose, and a
// crowd of guesses must not take the server's memory with it.
bool verifyPassword(const QString& hash, const QByteArray& password);

// A fresh secret: random bytes (32 unless told) as twice as many hexadecimal digits.
QByteArray newToken(int bytes = 32);
// A code of `length` characters drawn uniformly from the alphabet.
QString randomCode(std::string_view alphabet, int length);
// What the store keeps of a session's secret.
QString tokenHash(const QByteArray& token);
// The token of the forms of a session.
QByteArray formToken(const QByteArray& sessionToken);
// Compares in a time that does not depend on where they differ.
bool sameToken(const QByteArray& a, const QByteArray& b);
// A token as the site makes them: exactly twice `bytes` lower-case hexadecimal digits.
bool wellFormed(const QByteArray& token, int bytes = 32);

} // namespace site::auth
