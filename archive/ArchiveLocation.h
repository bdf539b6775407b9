#pragma once

#include <QString>
#include <optional>

// Where an archive lives: an SQLite file, or a PostgreSQL database named by
// a URL in libpq's form (postgresql://USER[:PASSWORD]@HOST:PORT/DB, or
// postgresql://USER@/DB?host=/socket/folder&port=N for a Unix socket).
struct ArchiveLocation {
    enum class Kind { Sqlite, Postgres } kind = Kind::Sqlite;
    QString path; // the SQLite file
    QString host, user, password, database;
    int port = -1;

    // What a message shows of it: the file, or the URL without its password.
    QString Shown() const;
};

bool IsArchiveUrl(const QString& text);

// A location as typed, for a message: a URL's password (in its user part or
// its query) replaced by ***, even when the URL cannot be understood.
QString WithoutPassword(const QString& text);

// A file path or a URL; nothing when a URL cannot be understood (`why` says why).
std::optional<ArchiveLocation> ParseArchiveLocation(const QString& text, QString* why = nullptr);

// The archive a program keeps by default: "archive.sqlite" in its program
// folder; empty when it has none.
QString DefaultArchiveFile(const QString& programFolder);
