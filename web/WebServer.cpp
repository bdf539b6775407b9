/*
 * Serves an archive's fleet, devices and tests as HTML and JSON, every request behind a login
 * except the login page and the stylesheet. handleRequest sorts each request: a session cookie, or
 * HTTP Basic credentials cached for five minutes by their hash, leads to Dispatch, which routes by
 * path to the fleet, a device or TestPart. A password check runs on the checks_ pool, and its
 * result comes back to this object's thread, where sessions_, failures_, basicSeen_ and checking_
 * are touched. Every reply goes out through Answer, which holds back failed logins for a growing
 * delay, and then through Send, which adds the same security headers to all of them. When the
 * archive server connection is lost, Reachable opens the archive again before each GET request.
 */
#include "WebServer.h"

#include "Comtrade.h"
#include "ParamLists.h"
#include "ReportPainter.h"
#include "ResultBoxes.h"
#include "TestFile.h"
#include "TestJson.h"
#include "TestSession.h"
#include "TestToJudge.h"
#include "UDataCenter.h"
#include "UQRMain.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Without a trailing NUL this name is 12 characters; sizeof kCookie is 13, which is exactly the
// length of "oltc_session=", the prefix skipped before the token.
constexpr char kCookie[] = "oltc_session";
// Caps sessions_, failures_ and basicSeen_: past this size they are pruned or cleared rather than
// left to grow.
constexpr int kMaxSessions = 10000;
// How long a Basic login, once checked, is taken without deriving the key again.
constexpr int kBasicCacheMs = 5 * 60 * 1000;
// The longest a failed login is held back.
constexpr int kMaxDelayMs = 30000;

QByteArray Header(const QHttpServerRequest& request, const QByteArray& name) {
    // Header names are compared ignoring case; the first match wins, and a missing header gives an
    // empty value.
    for (const auto& [key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Closes connections beyond a number open at once, connections that send
// more than allowed, and connections that stay silent.
template <typename Base> class Limited : public Base {
public:
    Limited(const WebOptions& options, QObject* parent) : Base(parent), options_(options) {}
    // Called by the server for each accepted connection. Connections past maxConnections are
    // aborted and skipped, and the loop goes on to the next pending one.
    QTcpSocket* nextPendingConnection() override {
        while (QTcpSocket* socket = Base::nextPendingConnection()) {
            if (open_ >= options_.maxConnections) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            ++open_;
            // Parented to the socket, so the timer goes with it. Each readyRead restarts it, so
            // only a connection silent for idleMs is aborted.
            auto* idle = new QTimer(socket);
            idle->setSingleShot(true);
            idle->start(options_.idleMs);
            QObject::connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
            // The running byte total of this connection, freed together with the socket in the
            // destroyed handler.
            auto* received = new qint64(0);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, idle, received] {
                                 idle->start(options_.idleMs);
                                 *received += socket->bytesAvailable();
                                 if (*received > options_.maxConnectionBytes)
                                     socket->abort();
                             });
            // Runs for every accepted socket however it ends, so open_ always drops back when the
            // socket is destroyed.
            QObject::connect(socket, &QObject::destroyed, this, [this, received] {
                --open_;
                delete received;
            });
            return socket;
        }
        return nullptr;
    }

private:
    WebOptions options_;
    int open_ = 0;
};

bool SafeNext(const QString& next) {
    // Accepts only a path on this host: it must start with one '/', since "//x" would name another
    // host, and must contain no backslash and be under 2000 characters.
    return next.startsWith(u'/') && !next.startsWith(QStringLiteral("//")) &&
           !next.contains(u'\\') && next.size() < 2000;
}

QJsonObject PhaseJson(const PhaseValues& v) {
    // An empty object for a phase not drawn or not found, so JSON readers see {} rather than
    // zeros.
    if (!v.drawn || !v.found)
        return {};
    return {{"T1", v.T1}, {"T2", v.T2}, {"T3", v.T3}, {"T", v.T}, {"R1", v.R1}, {"R2", v.R2}};
}

QJsonObject FleetJson(const FleetDevice& d) {
    return {{"key", d.key},
            {"device", d.device},
            {"place", d.place},
            {"last_campaign",
             d.last.isValid() ? QJsonValue(d.last.toString(Qt::ISODate)) : QJsonValue()},
            {"verdict", VerdictName(d.verdict)},
            {"failing_taps", QJsonArray::fromStringList(d.failingTaps)},
            {"campaigns", d.campaigns},
            {"tests", d.tests}};
}

QJsonObject DeviceJson(const DeviceDetail& d) {
    QJsonObject out = FleetJson(d.summary);
    QJsonArray campaigns;
    for (const FleetCampaign& c : d.campaigns) {
        QJsonArray taps;
        for (const JudgedTest& t : c.tests)
            taps.append(QJsonObject{{"tap", ItemText(StepTexts(), t.step)},
                                    {"step", t.step},
                                    {"up", t.up},
                                    {"test", t.id},
                                    {"verdict", VerdictName(t.verdict)},
                                    {"A", PhaseJson(t.phases[0])},
                                    {"B", PhaseJson(t.phases[1])},
                                    {"C", PhaseJson(t.phases[2])}});
        // A campaign without an id is given as JSON null, not an empty string.
        campaigns.append(QJsonObject{{"id", c.id.isEmpty() ? QJsonValue() : QJsonValue(c.id)},
                                     {"report", c.report},
                                     {"date", c.date.toString(Qt::ISODate)},
                                     {"verdict", VerdictName(c.verdict)},
                                     {"failing_taps", QJsonArray::fromStringList(c.failingTaps)},
                                     {"notes", QJsonArray::fromStringList(c.notes)},
                                     {"taps", taps}});
    }
    out["campaigns"] = campaigns;
    QJsonArray trends;
    for (const TapTrend& t : d.trends) {
        QJsonArray points, moved;
        for (const TrendPoint& p : t.points)
            points.append(QJsonObject{{"date", p.date.toString(Qt::ISODate)},
                                      {"test", p.id},
                                      {"baseline", p.baseline},
                                      {"verdict", VerdictName(p.verdict)},
                                      {"A", PhaseJson(p.phases[0])},
                                      {"B", PhaseJson(p.phases[1])},
                                      {"C", PhaseJson(p.phases[2])}});
        for (const Finding& f : t.moved)
            moved.append(
                QJsonObject{{"phase", f.phase < 0 ? QJsonValue() : QString(QChar(u'A' + f.phase))},
                            {"quantity", f.value},
                            {"value", f.measured},
                            {"reference", f.reference},
                            {"text", f.text}});
        trends.append(QJsonObject{
            {"tap", t.tap}, {"step", t.step}, {"up", t.up}, {"moved", moved}, {"points", points}});
    }
    out["trends"] = trends;
    return out;
}

QByteArray JsonBytes(const QJsonValue& v) {
    // QJsonDocument holds either an array or an object, so the value is unwrapped as whichever it
    // is.
    return (v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject()))
        .toJson(QJsonDocument::Indented);
}

} // namespace

// fleet_ is built from *archive_, which works only if archive_ comes before fleet_ in the class,
// since members are set up in declaration order.
WebServer::WebServer(std::unique_ptr<Archive> archive, ArchiveLocation location,
                     ArchiveOptions access, Users users, JudgeProfile profile, WebOptions options,
                     QObject* parent)
    : QAbstractHttpServer(parent), archive_(std::move(archive)), location_(std::move(location)),
      access_(access), users_(std::move(users)),
      fleet_(*archive_, std::move(profile), options.refreshMs, options.judgedKept),
      options_(options) {
    fleet_.ReadAgainAside(location_, access_);
}

bool WebServer::Reachable() {
    // Only a lost server connection leads to a new open; any other failure, or none, leaves the
    // archive as it is.
    if (archive_->LastFailure() != Archive::Failure::Server)
        return true;
    // The connection is gone: a new one, or the reason there is none.
    Archive::Failure failure = Archive::Failure::None;
    // On failure lost_ keeps the reason, which Unreachable shows first.
    auto again = Archive::Open(location_, &lost_, &failure, access_);
    if (!again)
        return false;
    lost_.clear();
    archive_ = std::move(again);
    // The fleet is pointed at the new archive, so it does not keep using the one just replaced.
    fleet_.Use(*archive_);
    return true;
}

WebServer::~WebServer() {
    // Drops checks that have not started and then waits for the running ones, so none posts back
    // into a destroyed object.
    checks_.clear();
    checks_.waitForDone(); // each a fraction of a second
}

quint16 WebServer::Listen(const QHostAddress& address, quint16 port,
                          const std::optional<QSslConfiguration>& tls, QString* why) {
    if (tls) {
        // Limited wraps whichever server is used, so the connection limits hold for HTTP and HTTPS
        // alike. secure_ later adds Secure to cookies and HSTS to replies.
        auto* server = new Limited<QSslServer>(options_, this);
        server->setSslConfiguration(*tls);
        listener_ = server;
        secure_ = true;
    } else {
        listener_ = new Limited<QTcpServer>(options_, this);
    }
    if (!listener_->listen(address, port)) {
        *why = listener_->errorString();
        return 0;
    }
    // The fleet starts its reading only once the port is bound, so a failed listen leaves it idle.
    bind(listener_);
    fleet_.Start();
    return listener_->serverPort();
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto responder = makeResponder(request, socket);
    Send(responder, Reply{404, "text/plain; charset=utf-8", "not found\n", {}});
}

std::optional<QString> WebServer::SessionUser(const QByteArray& cookies) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Tries every oltc_session cookie in the header. An expired one found on the way is erased,
    // and the search goes on.
    for (QByteArray part : cookies.split(';')) {
        part = part.trimmed();
        if (!part.startsWith(QByteArray(kCookie) + '='))
            continue;
        const QByteArray token = part.mid(int(sizeof kCookie));
        const auto it = sessions_.find(token);
        if (it != sessions_.end()) {
            if (it->expires > now)
                return it->user;
            sessions_.erase(it);
        }
    }
    return std::nullopt;
}

void WebServer::Check(const QString& name, const QByteArray& password,
                      std::function<void(bool)> then) {
    // PBKDF2 takes a good part of a second on purpose: never on the thread
    // that serves everyone else. The users are shared, not copied.
    checks_.start([this, users = users_, name, password, then = std::move(then)]() mutable {
        const bool ok = users.Check(name, password);
        QMetaObject::invokeMethod(
            this, [then = std::move(then), ok] { then(ok); }, Qt::QueuedConnection);
    });
}

int WebServer::FailureDelay(const QString& who) {
    // Clearing the whole map past the cap keeps it bounded; the counts then start again from zero.
    if (failures_.size() > kMaxSessions)
        failures_.clear();
    // The n-th failure in a row from one address waits failureDelayMs shifted left by n-1 (at most
    // 15), capped at 30 s. With 500 ms that gives 500, 1000, 2000 and so on, and 30000 from the
    // 7th on, since 500<<6 is 32000.
    const int n = ++failures_[who];
    return int(
        std::min<qint64>(qint64(options_.failureDelayMs) << std::min(n - 1, 15), kMaxDelayMs));
}

void WebServer::Answer(const Asked& asked, const Reply& reply, bool failed) {
    if (!failed) {
        // The connection may have closed while the reply was prepared; then there is nothing to
        // send it on.
        if (asked.socket)
            Send(*asked.responder, reply);
        return;
    }
    // A wrong password waits, longer after each: guessing stays slow while
    // the server goes on serving everyone else.
    QTimer::singleShot(FailureDelay(asked.who), this, [this, asked, reply] {
        if (asked.socket)
            Send(*asked.responder, reply);
    });
}

WebServer::Reply WebServer::NoLogin(const Asked& asked) const {
    const QString path = asked.url.path();
    // API callers get 401 with a Basic challenge instead of a redirect, so a program can answer it
    // with credentials.
    if (path.startsWith(QStringLiteral("/api/")))
        return Reply{401,
                     "application/json",
                     "{\"error\": \"login required\"}\n",
                     {{"WWW-Authenticate", "Basic realm=\"oltc-web\", charset=\"UTF-8\""}}};
    if (asked.method == QHttpServerRequest::Method::Get && path.size() < 2000) {
        // Pages and files alike: the login form first, nothing of the archive.
        QUrlQuery q;
        // next carries the path and query of what was asked, encoded, so the login page can return
        // there after login.
        q.addQueryItem("next", asked.url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority |
                                                  QUrl::FullyEncoded));
        return Reply{303,
                     "text/plain; charset=utf-8",
                     "login required\n",
                     {{"Location", "/login?" + q.toString(QUrl::FullyEncoded).toUtf8()}}};
    }
    // Requests other than GET, and GETs with paths of 2000 characters or more, get a plain 401
    // without a redirect.
    return Reply{401, "text/plain; charset=utf-8", "login required\n", {}};
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Asked asked;
    // The responder is shared so the delayed and queued lambdas that copy asked all write to the
    // same one.
    asked.responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    asked.socket = socket;
    asked.url = request.url();
    asked.method = request.method();
    asked.cookies = Header(request, "Cookie");
    asked.who = request.remoteAddress().toString();
    asked.lang = LangOf(Header(request, "Accept-Language"));
    const QString path = asked.url.path();
    // The stylesheet is the one resource served without a login, because the login page itself
    // uses it.
    if (path == u"/static/style.css" && asked.method == QHttpServerRequest::Method::Get) {
        Answer(asked, Reply{200, "text/css; charset=utf-8", StyleSheet(), {}});
    } else if (path == u"/login") {
        Login(asked, request.body());
    } else if (const auto user = SessionUser(asked.cookies)) {
        // A valid session clears the failure count of its address.
        failures_.remove(asked.who);
        Answer(asked, Dispatch(asked, *user));
    } else if (const QByteArray auth = Header(request, "Authorization");
               auth.startsWith("Basic ")) {
        // A Basic value that is not base64, or holds no ':', is treated as a wrong password and
        // delayed the same way.
        const auto result = QByteArray::fromBase64Encoding(auth.mid(6).trimmed());
        const QByteArray* decoded = result ? &*result : nullptr;
        const qsizetype colon = decoded ? decoded->indexOf(':') : -1;
        if (colon < 0) {
            Answer(asked, NoLogin(asked), true); // a wrong password waits wherever it is tried
            return true;
        }
        const QString name = QString::fromUtf8(decoded->left(colon));
        // The cache key is the SHA-256 of the whole "name:password", so the password itself is
        // never kept in basicSeen_.
        const QByteArray seen = QCryptographicHash::hash(*decoded, QCryptographicHash::Sha256);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A cached entry that has not expired serves at once without another key derivation.
        if (const auto it = basicSeen_.find(seen); it != basicSeen_.end() && *it > now) {
            failures_.remove(asked.who);
            Answer(asked, Dispatch(asked, name));
            return true;
        }
        // Programs often ask many at once with the same credentials: one
        // check answers them all.
        const bool first = !checking_.contains(seen);
        checking_[seen] << [this, asked, name, seen](bool ok) {
            if (!ok) {
                Answer(asked, NoLogin(asked), true);
                return;
            }
            // Cleared whole past the cap; later requests then only cost one more check.
            if (basicSeen_.size() > kMaxSessions)
                basicSeen_.clear();
            basicSeen_.insert(seen, QDateTime::currentMSecsSinceEpoch() + kBasicCacheMs);
            failures_.remove(asked.who);
            if (asked.socket) // gone while checked: nothing to serve
                Answer(asked, Dispatch(asked, name));
        };
        if (first)
            Check(name, decoded->mid(colon + 1), [this, seen](bool ok) {
                // take() removes the waiting list before running it, so a request arriving during
                // these calls starts a fresh check.
                for (const auto& then : checking_.take(seen))
                    then(ok);
            });
    } else {
        Answer(asked, NoLogin(asked));
    }
    return true;
}

void WebServer::Login(const Asked& asked, const QByteArray& body) {
    const Lang lang = asked.lang;
    if (asked.method == QHttpServerRequest::Method::Get) {
        // The GET form puts next into the page only if it passes SafeNext; anything else becomes
        // "/".
        const QString next = QUrlQuery(asked.url).queryItemValue("next", QUrl::FullyDecoded);
        Answer(asked, Reply{200,
                            "text/html; charset=utf-8",
                            LoginPage(lang, SafeNext(next) ? next : "/", false),
                            {}});
        return;
    }
    if (asked.method != QHttpServerRequest::Method::Post) {
        Answer(asked, Reply{405, "text/plain; charset=utf-8", "method not allowed\n", {}});
        return;
    }
    // Form encoding writes a space as '+'; QUrlQuery does not turn it back, so it is replaced
    // before decoding. A literal plus arrives as %2B and survives.
    QUrlQuery form(QString::fromUtf8(body).replace(u'+', u' '));
    const QString name = form.queryItemValue("user", QUrl::FullyDecoded);
    const QString password = form.queryItemValue("password", QUrl::FullyDecoded);
    QString next = form.queryItemValue("next", QUrl::FullyDecoded);
    // Checked again here, since the posted next may differ from the one put into the form.
    if (!SafeNext(next))
        next = "/";
    Check(name, password.toUtf8(), [this, asked, name, next](bool ok) {
        if (!ok) {
            Answer(asked,
                   Reply{401, "text/html; charset=utf-8", LoginPage(asked.lang, next, true), {}},
                   true);
            return;
        }
        failures_.remove(asked.who);
        QByteArray token(32, Qt::Uninitialized);
        // 32 random bytes from the system generator, filled as eight 32-bit words, give a
        // 64-character hex token.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(token.data()), 8);
        token = token.toHex();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // At the cap, expired sessions are swept first; if that still leaves the map full, every
        // session is dropped, which logs everyone out.
        if (sessions_.size() >= kMaxSessions)
            for (auto it = sessions_.begin(); it != sessions_.end();)
                it = it->expires <= now ? sessions_.erase(it) : std::next(it);
        if (sessions_.size() >= kMaxSessions)
            sessions_.clear();
        // The server-side expiry matches the cookie's Max-Age; SessionUser refuses the token after
        // it even if a browser still sends it.
        sessions_.insert(token, Session{name, now + options_.sessionSeconds * 1000LL});
        QByteArray cookie = QByteArray(kCookie) + '=' + token +
                            "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                            QByteArray::number(options_.sessionSeconds);
        if (secure_)
            cookie += "; Secure";
        Answer(asked, Reply{303,
                            "text/plain; charset=utf-8",
                            "logged in\n",
                            {{"Location", QUrl(next).toString(QUrl::FullyEncoded).toUtf8()},
                             {"Set-Cookie", cookie}}});
    });
}

WebServer::Reply WebServer::Unreachable(Lang lang, const QString& user, bool json) {
    // While the fleet is still on its first read, Busy gives the time that read started; the reply
    // reports the elapsed seconds, and the page reloads itself after 5 s.
    if (const QDateTime since = fleet_.Busy(); since.isValid()) {
        const qint64 seconds = since.secsTo(QDateTime::currentDateTimeUtc());
        if (json)
            return Reply{503,
                         "application/json",
                         JsonBytes(QJsonObject{{"error", "the archive is being read"},
                                               {"seconds", seconds}}),
                         {{"Retry-After", "5"}}};
        return Reply{
            503,
            "text/html; charset=utf-8",
            ProblemPage(lang,
                        lang == Lang::Zh ? QStringLiteral("正在读取试验档案")
                                         : QStringLiteral("Reading the archive"),
                        (lang == Lang::Zh ? QStringLiteral("已用 %1 秒；本页稍后自动刷新。")
                                          : QStringLiteral("%1 s so far; this page "
                                                           "reloads itself."))
                            .arg(seconds),
                        user, 5),
            {{"Retry-After", "5"}}};
    }
    // The reason given first is a failed reopen; then the store's error; and when the store has
    // none, the fleet's.
    const QString reason = !lost_.isEmpty()            ? lost_
                           : Store().Error().isEmpty() ? fleet_.Error()
                                                       : Store().Error();
    if (json)
        return Reply{
            503,
            "application/json",
            JsonBytes(QJsonObject{{"error", "the archive cannot be reached"}, {"reason", reason}}),
            {{"Retry-After", "5"}}};
    return Reply{
        503,
        "text/html; charset=utf-8",
        ProblemPage(lang,
                    lang == Lang::Zh ? QStringLiteral("无法连接试验档案")
                                     : QStringLiteral("The archive cannot be reached"),
                    (lang == Lang::Zh ? QStringLiteral("请稍后刷新本页。原因：")
                                      : QStringLiteral("Reload this page in a moment. Reason: ")) +
                        reason,
                    user),
        {{"Retry-After", "5"}}};
}

WebServer::Reply WebServer::Dispatch(const Asked& asked, const QString& user) {
    const Lang lang = asked.lang;
    // A device key is exactly 16 lowercase hex digits; a test id is 6 to 64, with an optional file
    // part such as /report.pdf or /comtrade.dat.
    static const QRegularExpression devicePath(QStringLiteral("^/(api/)?devices/([0-9a-f]{16})$"));
    static const QRegularExpression testPath(
        QStringLiteral("^/(api/)?tests/([0-9a-f]{6,64})(/"
                       "(test\\.cty|report\\.pdf|comtrade\\.(cfg|dat|hdr)|test\\.json))?$"));
    const QString path = asked.url.path();
    const QUrlQuery query(asked.url);
    const bool api = path.startsWith(QStringLiteral("/api/"));
    const auto notFound = [&] {
        return api ? Reply{404, "application/json", "{\"error\": \"not found\"}\n", {}}
                   : Reply{404,
                           "text/html; charset=utf-8",
                           ProblemPage(
                               lang,
                               lang == Lang::Zh ? QStringLiteral("没有这一页")
                                                : QStringLiteral("No such page"),
                               lang == Lang::Zh
                                   ? QStringLiteral("档案里没有这个地址所指的内容。")
                                   : QStringLiteral("The archive holds nothing at this address."),
                               user),
                           {}};
    };
    if (path == u"/logout" && asked.method == QHttpServerRequest::Method::Post) {
        // Logout removes every session token the request carries, then expires the cookie with
        // Max-Age=0.
        for (QByteArray part : asked.cookies.split(';'))
            if ((part = part.trimmed()).startsWith(QByteArray(kCookie) + '='))
                sessions_.remove(part.mid(int(sizeof kCookie)));
        return Reply{303,
                     "text/plain; charset=utf-8",
                     "logged out\n",
                     {{"Location", "/login"},
                      {"Set-Cookie",
                       QByteArray(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0"}}};
    }
    // Logout is the one POST; every other path accepts only GET.
    if (asked.method != QHttpServerRequest::Method::Get)
        return Reply{405, "text/plain; charset=utf-8", "method not allowed\n", {}};
    // Checked before any path is read, so a lost connection shows the unreachable page instead of
    // empty results.
    if (!Reachable())
        return Unreachable(lang, user, api);
    if (path == u"/" || path == u"/api/fleet") {
        if (!fleet_.Refresh())
            return Unreachable(lang, user, api);
        if (api) {
            QJsonArray rows;
            // The API rows use the page's default order, with no sort, filter or verdict.
            for (const FleetDevice& d : OrderedFleet(fleet_.Devices(), {}, false, {}, {}))
                rows.append(FleetJson(d));
            return Reply{200, "application/json", JsonBytes(rows), {}};
        }
        return Reply{200,
                     "text/html; charset=utf-8",
                     FleetPage(lang, fleet_.Devices(), query, user, fleet_.TestCount(),
                               fleet_.ReadAt(), fleet_.Stale()),
                     {}};
    }
    if (const auto m = devicePath.match(path); m.hasMatch()) {
        if (!fleet_.Refresh())
            return Unreachable(lang, user, api);
        const auto detail = fleet_.Device(m.captured(2));
        if (!detail)
            return fleet_.Failed() ? Unreachable(lang, user, api) : notFound();
        if (api)
            return Reply{200, "application/json", JsonBytes(DeviceJson(*detail)), {}};
        return Reply{200, "text/html; charset=utf-8", DevicePage(lang, *detail, user), {}};
    }
    if (const auto m = testPath.match(path); m.hasMatch()) {
        QString id = m.captured(2);
        // A full id is 64 hex digits; a shorter one is a prefix that must resolve to exactly one
        // test, and none or several gives 404.
        if (id.size() < 64) {
            const QStringList ids = Store().Resolve(id);
            if (Store().LastFailure() != Archive::Failure::None)
                return Unreachable(lang, user, api);
            if (ids.size() != 1)
                return notFound();
            id = ids.front();
        }
        // Under /api/ the test is always its JSON, whatever file part the path names.
        const QString part = api ? QStringLiteral("test.json") : m.captured(4);
        return TestPart(id, part, lang, user, query.hasQueryItem("baseline"));
    }
    return notFound();
}

WebServer::Reply WebServer::TestPart(const QString& id, const QString& part, Lang lang,
                                     const QString& user, bool overlay) {
    const bool json = part == u"test.json";
    const auto gone = [&] { return Store().LastFailure() != Archive::Failure::None; };
    // Store failures are checked after each archive read, so a lost connection gives 503 rather
    // than 404.
    const auto bytes = Store().Bytes(id);
    if (gone())
        return Unreachable(lang, user, json);
    TestView view;
    if (!bytes || !DecodeTestFile(*bytes, view.record))
        return Reply{404,
                     json ? "application/json" : "text/plain; charset=utf-8",
                     json ? "{\"error\": \"not found\"}\n" : "not found\n",
                     {}};
    // The stored file is sent as it is, before any markers or judging work is done.
    if (part == u"test.cty")
        return Reply{200,
                     "application/octet-stream",
                     *bytes,
                     {{"Content-Disposition",
                       "attachment; filename=\"" + id.left(12).toLatin1() + ".cty\""}}};
    view.id = id;
    // Its row now, not the list's: markers and notes may be newer.
    ArchiveFilter one;
    one.ids = {id};
    const QList<ArchivedTest> rows = Store().List(one);
    if (gone())
        return Unreachable(lang, user, json);
    // meta points into rows, a local that lives until this function returns, which covers every
    // use below.
    view.meta = rows.isEmpty() ? nullptr : &rows.front();
    // The test as the window shows it: the markers kept for it, the others
    // where the finder places them.
    DataCenter state;
    TestSession session(state);
    session.Show(view.record, TestSource::File);
    const FoundPlacement placed = session.PlaceFound();
    // Only phases with kept markers replace what PlaceFound placed; the other phases keep the
    // finder's markers.
    if (view.meta && view.meta->markers)
        for (int p = 0; p < 3; ++p)
            if (view.meta->kept[p])
                session.PlaceMarkers(p, view.meta->markers->phase[p]);
    view.markers = session.Markers().Value();
    ShownTest shown = session.Shown(ChartColor{}, false, 0);
    if (view.meta) {
        shown.device = view.meta->device;
        shown.report = view.meta->report;
    }
    view.boxes = shown.boxes;
    // With a row the judgement uses its metadata; without one only the id is known.
    const auto judged = view.meta ? fleet_.Judged(*view.meta) : fleet_.Judged(id);
    if (!judged)
        return gone() ? Unreachable(lang, user, json)
                      : Reply{404, "text/plain; charset=utf-8", "not found\n", {}};
    view.judged = *judged;

    if (json) {
        const QByteArray body =
            ShowJson(view.meta ? view.meta->file : id, view.record, view.markers, 0, &placed.placed,
                     &placed.quality, &placed.declined, JudgedMembers(*judged, 0));
        return Reply{200, "application/json", body + '\n', {}};
    }
    if (part == u"report.pdf")
        return Reply{200,
                     "application/pdf",
                     ReportPdf(ReportFill(shown)),
                     {{"Content-Disposition",
                       "attachment; filename=\"" + id.left(12).toLatin1() + ".pdf\""}}};
    if (part.startsWith(QStringLiteral("comtrade."))) {
        QString why;
        // Binary COMTRADE is tried first, then ASCII; if both fail, 422 carries the reason.
        auto files = ComtradeOf(shown, ComtradeFormat::Binary, &why);
        if (!files)
            files = ComtradeOf(shown, ComtradeFormat::Ascii, &why);
        if (!files)
            return Reply{422, "text/plain; charset=utf-8", why.toUtf8() + '\n', {}};
        // part is "comtrade." plus the extension, and mid(9) skips those nine characters to leave
        // "cfg", "dat" or "hdr".
        const QString ext = part.mid(9);
        const QByteArray& data = ext == u"cfg"   ? files->cfg
                                 : ext == u"dat" ? files->dat
                                                 : files->hdr;
        return Reply{200,
                     "application/octet-stream",
                     data,
                     {{"Content-Disposition", "attachment; filename=\"" + id.left(12).toLatin1() +
                                                  '.' + ext.toLatin1() + '"'}}};
    }
    // The overlay needs the test's row: without it the device, place and step are unknown.
    if (overlay && view.meta) {
        // The baseline of the same tap step of this tap changer.
        const auto baselines = Store().List(BaselinesFilter(view.meta->device, view.meta->place));
        if (gone())
            return Unreachable(lang, user, json);
        for (const ArchivedTest& b : baselines)
            if (b.step == view.meta->step && b.id != id) {
                const auto baseBytes = Store().Bytes(b.id);
                const auto baseJudged = fleet_.Judged(b.id);
                TestRecord record;
                if (baseBytes && baseJudged && DecodeTestFile(*baseBytes, record)) {
                    view.baseline = record;
                    view.baselineId = b.id;
                    // Aligned on the first t1 of a phase both hold.
                    for (int p = 0; p < 3; ++p)
                        if (view.judged.phases[p].found && baseJudged->phases[p].found) {
                            // The shift in samples that puts the baseline's first t1 on this
                            // test's, using the first phase found in both. If this test's t1 is at
                            // sample 1200 and the baseline's at 1150, the shift is 50.
                            view.baselineShift =
                                view.markers.phase[p][0] - baseJudged->phases[p].t[0];
                            break;
                        }
                    break;
                }
                if (gone())
                    return Unreachable(lang, user, json);
            }
    }
    return Reply{200, "text/html; charset=utf-8", TestPage(lang, view, user, overlay), {}};
}

void WebServer::Send(QHttpServerResponder& responder, const Reply& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.type);
    // Content-Length is always given, with the body written in one piece after the headers.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    // The same policy goes on every reply: no scripts, styles only from this server, images from
    // here or data: URIs, forms posting only here, and no framing.
    responder.writeHeader("Content-Security-Policy",
                          "default-src 'none'; style-src 'self'; img-src 'self' data:; "
                          "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("Cache-Control", "no-store");
    // HSTS is sent only over HTTPS, where browsers take notice of it.
    if (secure_)
        responder.writeHeader("Strict-Transport-Security", "max-age=31536000");
    // Reply headers come after the fixed ones, as extra header lines.
    for (const auto& [key, value] : reply.headers)
        responder.writeHeader(key, value);
    responder.writeBody(reply.body);
}
