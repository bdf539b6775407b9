#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// An oltc-web of the test's own, and curl to talk to it; every wait bounded.
struct WebReply {
    int status = 0;
    QByteArray headers, body;
    double seconds = 0;
    QByteArray Header(const QByteArray& name) const;
};

class WebProcess {
public:
    // Starts oltc-web with these arguments (--listen 127.0.0.1:0 added) and
    // waits for its address; Url() is empty when it did not start.
    explicit WebProcess(const QStringList& args);
    ~WebProcess();
    const QString& Url() const { return url_; }
    QString Output() const;

    // curl with `extra` options; a cookie jar of this server's.
    WebReply Get(const QString& path, const QStringList& extra = {}) const;
    WebReply Post(const QString& path, const QByteArray& form, const QStringList& extra = {}) const;
    // Logs in through the form, keeping the cookie for later Gets.
    bool Login(const QString& user, const QByteArray& password);

private:
    WebReply Curl(QStringList args) const;
    std::unique_ptr<QProcess> process_;
    QString url_;
    QString jar_;
};

// Runs a program to its end within `ms`; its exit code, or -1.
int RunFor(const QString& program, const QStringList& args, int ms, QByteArray* out = nullptr);
