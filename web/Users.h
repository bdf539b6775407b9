#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The people who may look, kept in a file of one line each:
// NAME:pbkdf2-sha256:ROUNDS:SALT:HASH (salt and hash in base64). Only the
// slow, salted hash is stored.
inline constexpr int kPasswordRounds = 210000;
inline constexpr int kMaxUsers = 1000;

struct UserEntry {
    QString name;
    int rounds = 0;
    QByteArray salt, hash;
};

// A name is 1..64 letters, digits, '.', '_' or '-'.
bool ValidUserName(const QString& name);

// The line for a new password (a fresh random salt).
QByteArray UserLine(const QString& name, const QByteArray& password, int rounds = kPasswordRounds);

class Users {
public:
    // Reads the file; nothing with the reason in `why` when it cannot be
    // read or a line is not one of ours.
    static std::optional<Users> Read(const QString& path, QString* why);
    // Adds or replaces NAME in the file (written whole, then renamed).
    static bool Put(const QString& path, const QString& name, const QByteArray& password,
                    QString* why, int rounds = kPasswordRounds);

    // The same work for a name that is not there, so a guess learns
    // nothing from the time it takes.
    bool Check(const QString& name, const QByteArray& password) const;
    int Count() const { return int(entries_.size()); }

private:
    QList<UserEntry> entries_;
};
