#pragma once

#include "Fleet.h"
#include "Pages.h"
#include "Users.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QHttpServerResponder;

struct WebOptions {
    int refreshMs = 10000;              // how old the fleet's list may be
    qsizetype judgedKept = kJudgedKept; // judged tests kept
    int sessionSeconds = 8 * 3600;
    int maxConnections = 256;            // open at once; more are closed at once
    qint64 maxConnectionBytes = 1 << 20; // what one connection may send
    int idleMs = 30000;                  // a connection that sends nothing is closed
    int failureDelayMs = 1000;           // the first wrong password's wait, doubled after each
};

// The web view: pages and a JSON API over an archive opened read-only,
// every one behind a login.
class WebServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    // Serves `archive`, opened read-only at `location`, which it opens again
    // when the server behind it went away.
    WebServer(std::unique_ptr<Archive> archive, ArchiveLocation location, ArchiveOptions access,
              Users users, JudgeProfile profile, WebOptions options = {},
              QObject* parent = nullptr);
    ~WebServer() override;

    // Listens (with TLS when `tls` is given); the port, or 0 with the reason.
    quint16 Listen(const QHostAddress& address, quint16 port,
                   const std::optional<QSslConfiguration>& tls, QString* why);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Reply {
        int status = 200;
        QByteArray type = "text/html; charset=utf-8";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };
    struct Session {
        QString user;
        qint64 expires = 0; // ms since the epoch
    };
    // A request as far as it is needed to answer it later.
    struct Asked {
        std::shared_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket; // null once the client has gone
        QUrl url;
        QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
        QByteArray cookies;
        QString who; // the client's address
        Lang lang = Lang::Zh;
    };
    Reply Dispatch(const Asked& asked, const QString& user);
    void Login(const Asked& asked, const QByteArray& body);
    Reply NoLogin(const Asked& asked) const;
    // Sends the reply, after the growing wait when a password was wrong.
    void Answer(const Asked& asked, const Reply& reply, bool failed = false);
    std::optional<QString> SessionUser(const QByteArray& cookies);
    // Checks a password on a thread of the pool, then calls `then` on ours.
    void Check(const QString& name, const QByteArray& password, std::function<void(bool)> then);
    Reply TestPart(const QString& id, const QString& part, Lang lang, const QString& user,
                   bool overlay);
    Reply Unreachable(Lang lang, const QString& user, bool json);
    void Send(QHttpServerResponder& responder, const Reply& reply);
    int FailureDelay(const QString& who);
    bool Secure() const { return secure_; }

    // The archive, opened again after the server went away; false when it
    // cannot be reached now.
    bool Reachable();
    Archive& Store() { return *archive_; }

    std::unique_ptr<Archive> archive_;
    ArchiveLocation location_;
    ArchiveOptions access_;
    QString lost_; // why the archive could not be opened again
    Users users_;
    Fleet fleet_;
    WebOptions options_;
    bool secure_ = false;
    QHash<QByteArray, Session> sessions_; // by the cookie's token
    QHash<QByteArray, qint64> basicSeen_; // a hash of good Basic credentials: until when
    QHash<QString, int> failures_;        // wrong passwords by address
    class QTcpServer* listener_ = nullptr;
    QThreadPool checks_; // the passwords being checked
    // What waits for the check of the same Basic credentials, by their hash.
    QHash<QByteArray, QList<std::function<void(bool)>>> checking_;
};
