#include "FirstCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int kWaitMs = 1000; // for the other copy to take or send the call

QString ServerName(const QString& folder) {
    const QByteArray where = QFileInfo(folder).absoluteFilePath().toUtf8();
    return QStringLiteral("oltc-") +
           QString::fromLatin1(
               QCryptographicHash::hash(where, QCryptographicHash::Sha1).toHex().left(16));
}
} // namespace

FirstCopy::FirstCopy(const QString& programFolder, QObject* parent)
    : QObject(parent), name_(ServerName(programFolder)),
      lock_(QDir(programFolder).filePath(QStringLiteral("oltc.lock"))) {
    // A lock left by a copy that died is taken over: QLockFile checks its process.
    lock_.setStaleLockTime(0);
}

FirstCopy::~FirstCopy() = default;

bool FirstCopy::Claim(const QString& file) {
    if (lock_.isLocked() || lock_.tryLock(0)) {
        Listen();
        return true;
    }
    QLocalSocket call;
    call.connectToServer(name_);
    if (call.waitForConnected(kWaitMs)) {
        call.write(file.toUtf8() + '\n');
        call.waitForBytesWritten(kWaitMs);
        call.disconnectFromServer();
    }
    return false;
}

void FirstCopy::Listen() {
    if (server_)
        return;
    server_ = std::make_unique<QLocalServer>();
    // A name left by a copy that died would refuse ours.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_))
        return; // the lock still keeps a second copy out; it only cannot call us
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* call = server_->nextPendingConnection()) {
            connect(call, &QLocalSocket::disconnected, call, &QObject::deleteLater);
            connect(call, &QLocalSocket::readyRead, this, [this, call] {
                if (!call->canReadLine())
                    return;
                const QString file = QString::fromUtf8(call->readLine()).chopped(1);
                if (called_)
                    called_(file);
            });
        }
    });
}
