/*
 * Starts an oltc-web server as a child process for a test and talks to it over HTTP by running
 * curl, with every wait bounded by a timeout. The WebProcess constructor launches the server on a
 * port the system picks and reads the server's standard output until it prints its address. Get,
 * Post and Login all go through Curl, which passes curl a cookie-jar file belonging to this
 * WebProcess, so a cookie set by a login is sent with every later request. Curl has curl write the
 * headers and body to temporary files and print the status and total time, and it packs all of
 * these into a WebReply.
 */
#include "WebClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

// Matches "name:" at the start of a line without regard to case, and the first matching line wins,
// so with several Set-Cookie lines only the first is returned. trimmed() removes the '\r' that
// HTTP lines end with. Returns an empty array when the header is absent.
QByteArray WebReply::Header(const QByteArray& name) const {
    for (const QByteArray& line : headers.split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

// A timeout or a crash gives -1 and leaves *out untouched, so a caller can tell these cases apart
// from a real exit code but not from each other.
int RunFor(const QString& program, const QStringList& args, int ms, QByteArray* out) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

WebProcess::WebProcess(const QStringList& args) : process_(std::make_unique<QProcess>()) {
    // Built from the PID and this object's address, so the suite's shared server and a test's own
    // server never share a jar. The file is removed first so that a leftover jar cannot log this
    // server in.
    jar_ = QDir::tempPath() + QStringLiteral("/oltc-web-jar-%1-%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(quintptr(this));
    QFile::remove(jar_);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 has the system choose a free port, and the printed address is the only way the test
    // learns which one.
    process_->start(OLTC_WEB_PATH, QStringList(args) << "--listen"
                                                     << "127.0.0.1:0");
    static const QRegularExpression ready(QStringLiteral("(https?://127\\.0\\.0\\.1:\\d+)/"));
    QElapsedTimer t;
    t.start();
    QByteArray seen;
    // Output piles up in `seen` because the address line can arrive split over several reads. If
    // the server exits, or 20 s pass, the loop ends and url_ stays empty.
    while (t.elapsed() < 20000 && process_->state() != QProcess::NotRunning) {
        process_->waitForReadyRead(200);
        seen += process_->readAllStandardOutput();
        if (const auto m = ready.match(QString::fromUtf8(seen)); m.hasMatch()) {
            url_ = m.captured(1);
            return;
        }
    }
}

WebProcess::~WebProcess() {
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
    QFile::remove(jar_);
}

QString WebProcess::Output() const {
    // Standard error only, because the constructor already drained standard output. It returns
    // only what has not been read yet.
    return QString::fromUtf8(process_->readAllStandardError());
}

WebReply WebProcess::Curl(QStringList args) const {
    QTemporaryFile head, body;
    head.open();
    body.open();
    // -k accepts a self-signed certificate. The same jar is both read (-b) and written (-c).
    // curl's own 60 s limit is below RunFor's 70 s, so curl normally gives up first.
    args << "-s"
         << "-k"
         << "--max-time"
         << "60"
         << "-b" << jar_ << "-c" << jar_ << "-D" << head.fileName() << "-o" << body.fileName()
         << "-w"
         << "%{http_code} %{time_total}";
    QByteArray out;
    WebReply reply;
    if (RunFor("curl", args, 70000, &out) < 0)
        return reply;
    // Parses "code seconds" from the -w text; a missing part reads as 0.
    const QList<QByteArray> parts = out.split(' ');
    reply.status = parts.value(0).toInt();
    reply.seconds = parts.value(1).toDouble();
    reply.headers = head.readAll();
    reply.body = body.readAll();
    return reply;
}

WebReply WebProcess::Get(const QString& path, const QStringList& extra) const {
    // --path-as-is keeps segments such as ".." and "%2e%2e" as written, so the server receives
    // them unnormalised.
    return Curl(QStringList(extra) << "--path-as-is" << url_ + path);
}

WebReply WebProcess::Post(const QString& path, const QByteArray& form,
                          const QStringList& extra) const {
    // --data-binary sends the form byte for byte; a form starting with "@" makes curl read the
    // body from that file.
    return Curl(QStringList(extra) << "--data-binary" << QString::fromUtf8(form) << url_ + path);
}

bool WebProcess::Login(const QString& user, const QByteArray& password) {
    const WebReply r =
        Post("/login", "user=" + user.toUtf8() + "&password=" + password.toPercentEncoding());
    return r.status == 303 && r.Header("Set-Cookie").contains("HttpOnly");
}
