/*
 * Reads, checks and rewrites the users file of PBKDF2-SHA256 lines. ParseLine is the only judge of
 * a line: Read refuses the whole file at the first line it rejects, and Put refuses to rewrite a
 * file holding a non-comment line it rejects. ReadAll caps each read at 1 MiB. Put rewrites the
 * file whole through QSaveFile, and Check derives a key whether or not the name is known.
 */
#include "Users.h"

#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

constexpr int kHashBytes = 32;
// 1 MiB, the most either Read or Put will take from the file.
constexpr qint64 kMaxFileBytes = 1 << 20;

QByteArray Derive(const QByteArray& password, const QByteArray& salt, int rounds) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, rounds,
                                              kHashBytes);
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // ORs the XOR of every byte pair into diff, so the loop runs the full length whatever the
    // first mismatch, and diff stays zero only if all bytes match.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::optional<UserEntry> ParseLine(const QByteArray& line) {
    const QList<QByteArray> parts = line.split(':');
    // Exactly five colon-separated fields. A name that passes ValidUserName cannot itself contain
    // ':', so the split cannot shift the fields.
    if (parts.size() != 5 || parts[1] != "pbkdf2-sha256")
        return std::nullopt;
    UserEntry e;
    e.name = QString::fromUtf8(parts[0]);
    bool ok = false;
    e.rounds = parts[2].toInt(&ok);
    const auto salt = QByteArray::fromBase64Encoding(parts[3]);
    const auto hash = QByteArray::fromBase64Encoding(parts[4]);
    // Rejects a rounds field that is not a positive integer, a name outside the allowed pattern,
    // base64 that does not decode, a salt shorter than 8 bytes, or a hash other than the 32 bytes
    // Derive yields.
    if (!ok || e.rounds < 1 || !ValidUserName(e.name) || !salt || !hash || (*salt).size() < 8 ||
        (*hash).size() != kHashBytes)
        return std::nullopt;
    e.salt = *salt;
    e.hash = *hash;
    return e;
}

std::optional<QByteArray> ReadAll(const QString& path, QString* why, bool missingIsEmpty) {
    QFile file(path);
    // Only Put passes missingIsEmpty, so it can create the file; Read reports a missing file as an
    // open error.
    if (!file.exists() && missingIsEmpty)
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Reads one byte past the limit, so a file of exactly 1 MiB passes and anything larger is
    // caught without reading it all.
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        *why = QStringLiteral("%1: larger than 1 MB: not a users file").arg(path);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

bool ValidUserName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    return pattern.match(name).hasMatch();
}

QByteArray UserLine(const QString& name, const QByteArray& password, int rounds) {
    QByteArray salt(16, Qt::Uninitialized);
    // 16 bytes filled as four 32-bit words from the system generator; a fresh salt for each call,
    // so two users with the same password get different hashes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    return name.toUtf8() + ":pbkdf2-sha256:" + QByteArray::number(rounds) + ':' + salt.toBase64() +
           ':' + Derive(password, salt, rounds).toBase64();
}

std::optional<Users> Users::Read(const QString& path, QString* why) {
    const auto bytes = ReadAll(path, why, false);
    if (!bytes)
        return std::nullopt;
    Users users;
    // Counts every line, blank and comment ones included, so the number in the message is the line
    // in the file.
    int number = 0;
    for (QByteArray line : bytes->split('\n')) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto entry = ParseLine(line);
        if (!entry) {
            *why = QStringLiteral("%1:%2: not a user line (NAME:pbkdf2-sha256:ROUNDS:SALT:HASH)")
                       .arg(path)
                       .arg(number);
            return std::nullopt;
        }
        // Checked before appending: the 1000th valid line is kept and the 1001st makes the whole
        // read fail.
        if (users.entries_.size() >= kMaxUsers) {
            *why = QStringLiteral("%1: more than %2 users").arg(path).arg(kMaxUsers);
            return std::nullopt;
        }
        users.entries_ << *entry;
    }
    return users;
}

bool Users::Put(const QString& path, const QString& name, const QByteArray& password, QString* why,
                int rounds) {
    if (!ValidUserName(name)) {
        *why = QStringLiteral("a user name is 1 to 64 letters, digits, '.', '_' or '-'");
        return false;
    }
    if (password.isEmpty()) {
        *why = QStringLiteral("an empty password is refused");
        return false;
    }
    // A missing file counts as empty, so the first Put creates the file.
    const auto bytes = ReadAll(path, why, true);
    if (!bytes)
        return false;
    QByteArray out;
    for (const QByteArray& line : bytes->split('\n')) {
        const QByteArray kept = line.trimmed();
        // Drops blank lines and any line beginning with NAME followed by ':', which removes this
        // user's old line; the new one is appended below.
        if (kept.isEmpty() || kept.startsWith(name.toUtf8() + ':'))
            continue;
        // Comments are carried over as they are; any other line must parse, otherwise the file is
        // left untouched.
        if (!kept.startsWith('#') && !ParseLine(kept)) {
            *why = QStringLiteral("%1: holds a line that is not a user's; left as it is").arg(path);
            return false;
        }
        out += kept + '\n';
    }
    out += UserLine(name, password, rounds) + '\n';
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and only commit() replaces the target, so a failed
    // write leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        *why = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Applied after the commit, so it acts on the replaced file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool Users::Check(const QString& name, const QByteArray& password) const {
    // A fixed salt for names that are not in the file; only the amount of work matters here, not
    // the key it yields.
    static const QByteArray kNobodySalt(16, 'x');
    for (const UserEntry& e : entries_)
        if (e.name == name)
            return SameBytes(Derive(password, e.salt, e.rounds), e.hash);
    // The result is thrown away: this spends about the same time as a known name, though a known
    // name's line may name a different round count.
    Derive(password, kNobodySalt, kPasswordRounds);
    return false;
}
