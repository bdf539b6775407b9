#include "ArchiveLocation.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

QString WithoutPassword(const QString& text) {
    if (!IsArchiveUrl(text))
        return text;
    QString shown = text;
    // USER:PASSWORD@ in the authority, and password=... in the query.
    const qsizetype scheme = shown.indexOf(QStringLiteral("://")) + 3;
    qsizetype end = shown.indexOf(u'/', scheme);
    if (end < 0)
        end = shown.size();
    // The last '@' before the first '/' after the scheme ends the user info, so a password
    // containing '@' is masked whole. The first ':' after the scheme starts the password only if
    // it comes before that '@'.
    const qsizetype at = shown.lastIndexOf(u'@', end - 1);
    if (at >= scheme) {
        const qsizetype colon = shown.indexOf(u':', scheme);
        if (colon >= 0 && colon < at)
            shown.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
    }
    // Matching ignores case, so PASSWORD= is masked too. The mask stops at the next '&' or '#'.
    static const QRegularExpression query(QStringLiteral("([?&]password=)[^&#]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    shown.replace(query, QStringLiteral("\\1***"));
    return shown;
}

bool IsArchiveUrl(const QString& text) {
    return text.startsWith(u"postgresql://", Qt::CaseInsensitive) ||
           text.startsWith(u"postgres://", Qt::CaseInsensitive);
}

QString ArchiveLocation::Shown() const {
    if (kind == Kind::Sqlite)
        return path;
    QString shown = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        shown += user + u'@';
    if (!host.startsWith(u'/'))
        shown += host;
    if (port > 0 && !host.startsWith(u'/'))
        shown += u':' + QString::number(port);
    shown += u'/' + database;
    if (host.startsWith(u'/'))
        shown += QStringLiteral("?host=%1").arg(host) +
                 (port > 0 ? QStringLiteral("&port=%1").arg(port) : QString());
    return shown;
}

std::optional<ArchiveLocation> ParseArchiveLocation(const QString& text, QString* why) {
    const auto fail = [&](const QString& reason) -> std::optional<ArchiveLocation> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (text.isEmpty())
        return fail(QStringLiteral("no archive named"));
    ArchiveLocation location;
    if (!IsArchiveUrl(text)) {
        location.path = text;
        return location;
    }
    const QUrl url(text, QUrl::StrictMode);
    // Qt's reason quotes the whole URL, and with it the password.
    if (!url.isValid())
        return fail(QStringLiteral("not a PostgreSQL URL: %1 (expected "
                                   "postgresql://USER@HOST:PORT/DB)")
                        .arg(WithoutPassword(text)));
    location.kind = ArchiveLocation::Kind::Postgres;
    location.host = url.host(QUrl::FullyDecoded);
    // The port is -1 when the URL gives none.
    location.port = url.port(-1);
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    // The database is the path without its leading '/'. A dbname parameter replaces it.
    location.database = url.path(QUrl::FullyDecoded).mid(1);
    const QUrlQuery query(url);
    // Parameters are applied in order, so a repeated key takes its last value. Any key not listed
    // refuses the whole URL.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == u"host")
            location.host = value;
        else if (key == u"port") {
            bool ok = false;
            location.port = value.toInt(&ok);
            if (!ok || location.port <= 0 || location.port > 65535)
                return fail(QStringLiteral("not a port: ") + value);
        } else if (key == u"user")
            location.user = value;
        else if (key == u"password")
            location.password = value;
        else if (key == u"dbname")
            location.database = value;
        else
            return fail(QStringLiteral("unknown parameter in the URL: ") + key);
        // A port in the authority that is not one is refused above by Qt.
    }
    if (location.database.isEmpty())
        return fail(QStringLiteral("the URL names no database"));
    return location;
}

// "/opt/app" gives "/opt/app/archive.sqlite", and an empty folder gives an empty string.
QString DefaultArchiveFile(const QString& programFolder) {
    if (programFolder.isEmpty())
        return {};
    return programFolder + (programFolder.endsWith(u'/') ? QString() : QStringLiteral("/")) +
           QStringLiteral("archive.sqlite");
}
