/*
 * Parses oltc-web's command line and either stores one user's password or starts the read-only web
 * server. Options are read in a single pass, and --help and --version answer at once. With
 * --add-user, nothing beyond the users file is touched. Otherwise the listen address, archive
 * location, users file, optional judging profile and optional TLS material are each validated in
 * turn before the archive is opened, so a bad option fails fast. The server then listens and the
 * Qt event loop runs until exit. Exit code 2 marks a bad command line or configuration, and 1
 * marks a failure to read input, open the archive or listen.
 */
#include "WebMain.h"

#include "WebServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>
#include <cstdio>

namespace {

void Say(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
}

// Builds a server TLS configuration from PEM files, reading at most 1 MiB of each file.
std::optional<QSslConfiguration> TlsOf(const QString& certPath, const QString& keyPath,
                                       QString* why) {
    QFile certFile(certPath), keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read the certificate or the key");
        return std::nullopt;
    }
    const auto certs = QSslCertificate::fromData(certFile.read(1 << 20), QSsl::Pem);
    const QByteArray keyBytes = keyFile.read(1 << 20);
    // The key type is not given on the command line, so RSA is tried first, then EC.
    QSslKey key(keyBytes, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
    if (certs.isEmpty() || key.isNull()) {
        *why = QStringLiteral("the certificate or the key is not PEM");
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certs.front());
    // Every certificate in the file goes into the chain; the first one is taken as the server's
    // own.
    tls.setLocalCertificateChain(certs);
    tls.setPrivateKey(key);
    return tls;
}

} // namespace

QByteArray WebUsage() {
    return "usage: oltc-web --archive PATH|URL [--listen ADDR:PORT] [--users FILE]\n"
           "                [--cert FILE --key FILE] [--profile FILE] [--refresh SECONDS]\n"
           "                [--judged TESTS]\n"
           "       oltc-web --add-user NAME --users FILE   (the password on standard input)\n"
           "  Serves the tap changers of an archive, read-only, as web pages and a JSON API,\n"
           "  every one behind a login.\n"
           "  --archive   an SQLite archive file or postgresql://USER@HOST:PORT/DB\n"
           "  --listen    the address and port (default 127.0.0.1:8080)\n"
           "  --users     the users file (default ./users)\n"
           "  --cert, --key  a PEM certificate and key: HTTPS\n"
           "  --profile   the judging profile (tolerances, the maker's ranges)\n"
           "  --refresh   how old the fleet's list may get before it is read again (default 10)\n"
           "  --judged    how many judged tests are kept, the least recently used dropped\n"
           "              (default 100000, about 0.6 KB each)\n"
           "  --add-user  adds or replaces a user; the password is read from standard input\n";
}

int RunWeb(const QStringList& args) {
    QString archivePath, listen = QStringLiteral("127.0.0.1:8080"), usersPath, cert, key,
                         profilePath, addUser;
    int refresh = 10;
    qsizetype judged = kJudgedKept;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as this option's value and moves past it; false when the option
        // is the last argument.
        const auto value = [&](QString& target) {
            if (i + 1 >= args.size())
                return false;
            target = args[++i];
            return true;
        };
        bool ok = true;
        if (a == u"--help" || a == u"-h") {
            std::fputs(WebUsage().constData(), stdout);
            return 0;
        } else if (a == u"--version") {
            std::fputs("oltc-web " OLTC_VERSION "\n", stdout);
            return 0;
        } else if (a == u"--archive")
            ok = value(archivePath);
        else if (a == u"--listen")
            ok = value(listen);
        else if (a == u"--users")
            ok = value(usersPath);
        else if (a == u"--cert")
            ok = value(cert);
        else if (a == u"--key")
            ok = value(key);
        else if (a == u"--profile")
            ok = value(profilePath);
        else if (a == u"--add-user")
            ok = value(addUser);
        else if (a == u"--refresh") {
            QString text;
            ok = value(text);
            // This overwrites the result of value(); a missing value leaves text empty, and toInt
            // then fails, so ok is still false.
            refresh = text.toInt(&ok);
            // 0 to 86400 seconds; outside that range it is refused with the same message as a
            // missing value.
            ok = ok && refresh >= 0 && refresh <= 86400;
        } else if (a == u"--judged") {
            QString text;
            ok = value(text);
            judged = text.toLongLong(&ok);
            // At least one judged test kept, at most 100 million.
            ok = ok && judged >= 1 && judged <= 100000000;
        } else {
            Say(QStringLiteral("oltc-web: unknown option %1\n").arg(a));
            std::fputs(WebUsage().constData(), stderr);
            return 2;
        }
        if (!ok) {
            Say(QStringLiteral("oltc-web: %1 needs a value\n").arg(a));
            return 2;
        }
    }
    // Adding a user ignores every option but --users, and it returns before any archive is opened.
    if (!addUser.isEmpty()) {
        if (usersPath.isEmpty()) {
            Say(QStringLiteral("oltc-web: --add-user needs --users FILE\n"));
            return 2;
        }
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            Say(QStringLiteral("oltc-web: cannot read standard input\n"));
            return 1;
        }
        // Reads one line of at most 4096 bytes, since readLine stops one short of its size
        // argument; the line ending is then stripped, CR included, so CRLF input works.
        QByteArray password = in.readLine(4097);
        while (password.endsWith('\n') || password.endsWith('\r'))
            password.chop(1);
        QString why;
        if (!Users::Put(usersPath, addUser, password, &why)) {
            Say(QStringLiteral("oltc-web: %1\n").arg(why));
            return 1;
        }
        Say(QStringLiteral("oltc-web: user %1 stored in %2\n").arg(addUser, usersPath));
        return 0;
    }
    if (archivePath.isEmpty()) {
        Say(QStringLiteral("oltc-web: --archive PATH|URL is needed\n"));
        std::fputs(WebUsage().constData(), stderr);
        return 2;
    }
    // Both or neither: HTTPS needs the certificate and the key together.
    if (cert.isEmpty() != key.isEmpty()) {
        Say(QStringLiteral("oltc-web: --cert and --key go together\n"));
        return 2;
    }
    QString why;
    // The last ':' separates the port, so IPv6 works in brackets: "[::1]:8080" gives address "::1"
    // and port 8080. colon > 0 requires a non-empty address part.
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : 0;
    QHostAddress address(listen.left(colon).remove(u'[').remove(u']'));
    // Port 0 is accepted; the port actually bound is the one printed below.
    if (!portOk || port < 0 || port > 65535 || address.isNull()) {
        Say(QStringLiteral("oltc-web: --listen wants ADDRESS:PORT, such as 127.0.0.1:8080\n"));
        return 2;
    }
    const auto location = ParseArchiveLocation(archivePath, &why);
    if (!location) {
        Say(QStringLiteral("oltc-web: %1: %2\n").arg(archivePath, why));
        return 2;
    }
    // The default is "users" in the working directory, as the usage text says.
    if (usersPath.isEmpty())
        usersPath = QStringLiteral("users");
    const auto users = Users::Read(usersPath, &why);
    if (!users) {
        Say(QStringLiteral("oltc-web: %1 (add one with --add-user NAME --users FILE)\n").arg(why));
        return 2;
    }
    JudgeProfile profile;
    if (!profilePath.isEmpty()) {
        const auto read = ReadJudgeProfile(profilePath, &why);
        if (!read) {
            Say(QStringLiteral("oltc-web: %1: %2\n").arg(profilePath, why));
            return 2;
        }
        profile = *read;
    }
    std::optional<QSslConfiguration> tls;
    if (!cert.isEmpty()) {
        tls = TlsOf(cert, key, &why);
        if (!tls) {
            Say(QStringLiteral("oltc-web: %1\n").arg(why));
            return 2;
        }
    }
    // failure is not consulted here; a failed open is reported by its text in why.
    Archive::Failure failure = Archive::Failure::None;
    const ArchiveOptions access{ArchiveAccess::Read, 10000};
    auto archive = Archive::Open(*location, &why, &failure, access);
    if (!archive) {
        Say(QStringLiteral("oltc-web: %1: %2\n").arg(archivePath, why));
        return 1;
    }
    WebOptions options;
    options.refreshMs = refresh * 1000;
    options.judgedKept = judged;
    // The server takes ownership of the archive; location and access are kept too so the server
    // can open the archive again on its own.
    WebServer server(std::move(archive), *location, access, *users, profile, options);
    // Listen returns 0 on failure, otherwise the bound port, which matters when port 0 was given.
    const quint16 bound = server.Listen(address, quint16(port), tls, &why);
    if (!bound) {
        Say(QStringLiteral("oltc-web: cannot listen on %1: %2\n").arg(listen, why));
        return 1;
    }
    std::fprintf(stdout, "oltc-web: %s://%s:%u/ serving %s\n", tls ? "https" : "http",
                 address.toString().toUtf8().constData(), unsigned(bound),
                 archivePath.toUtf8().constData());
    // Flushed before the event loop, so a process that reads stdout through a pipe sees the
    // address at once.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
