/*
 * Tests the oltc-web server end to end, run as a separate process and reached through curl
 * (WebClient) and a headless Chromium. SetUpTestSuite fills an SQLite archive once through Fixture
 * with two tap changers' tests, annotations that hold crafted HTML texts, baselines and one
 * campaign of the archive's own. It then adds a user and starts one server that most tests share.
 * Tests that need a fresh login delay, their own users file or a changed archive start their own
 * WebProcess. The shared server keeps its cookie jar between tests, and a test that browses
 * without Basic credentials logs in first. The archive's SHA-256, taken before the server starts,
 * is compared later to show that serving never writes to the file.
 */
#include "Archive.h"
#include "Fleet.h"
#include "PgServer.h"
#include "SampleTests.h"
#include "TestBody.h"
#include "Users.h"
#include "WebClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A test file's place holds 20 bytes; the device and the remark more.
const QString kCrafted = QStringLiteral("<script>alert(1)</script>");
// Mixes tags, both kinds of quote and an already escaped entity, so the expected text shows double
// escaping ("&amp;lt;").
const QString kCraftedPlace = QStringLiteral("<b>x</b>'\"&lt;");
const QString kCraftedRemark = QStringLiteral("\"><img src=x onerror=alert(2)>");
// Has a space and non-ASCII characters, so both the form's percent-encoding and Basic credentials
// must carry UTF-8 correctly.
const QByteArray kPassword = "correct horse 电池";

QByteArray Sha(const QString& path) {
    // If the file cannot be opened, this hashes empty content instead of failing.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Two tap changers over two years, ten taps each; the first year's tests
// of the first are its baselines. One place is a script, one device an attribute.
struct Fixture {
    // In insertion order: 0–9 are the crafted place's first year, 10–19 its second year, 20–29 the
    // second place's first year and 30–39 its second year.
    QStringList ids;
    QString firstFile; // a test file the command line can show
    bool Fill(Archive& archive, const QString& folder) {
        int seed = 1;
        for (const QString& place : {kCraftedPlace, QStringLiteral("北郊站")})
            for (const QString& day : {QStringLiteral("2025-05-04"), QStringLiteral("2026-05-04")})
                for (int step = 1; step <= 10; ++step) {
                    // Seeds run from 1 to 40, and each test's time is its day at 10:MM, where MM
                    // is the two-digit step.
                    const QByteArray bytes = SampleTestBytes(
                        seed++, place, QStringLiteral("王工"), step,
                        day + QStringLiteral(" 10:%1:00").arg(step, 2, 10, QChar(u'0')));
                    const auto added =
                        archive.Add(bytes, TestSource::File, QStringLiteral("t.cty"));
                    if (added.outcome != AddOutcome::Added)
                        return false;
                    ids << added.id;
                    // Keeps only the first test's bytes (that of ids[0]) on disk, for the
                    // comparison with the command line.
                    if (firstFile.isEmpty()) {
                        firstFile = folder + QStringLiteral("/first.cty");
                        QFile f(firstFile);
                        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                            return false;
                    }
                    // The annotation gives these 20 tests the crafted device name and remark;
                    // DeviceKey() is derived from the same name and place.
                    if (place == kCraftedPlace &&
                        !archive.Annotate(added.id, {kCrafted, {}, kCraftedRemark}))
                        return false;
                    // The crafted device's first-year tests become its baselines.
                    if (place == kCraftedPlace && day.startsWith(QStringLiteral("2025")) &&
                        !archive.SetBaseline(added.id, true))
                        return false;
                }
        // The second's last year was in part a campaign of the archive: its
        // raising taps 0 to 5; the other tests of that day stand apart.
        const auto campaign =
            archive.AddCampaign({{"place", QStringLiteral("北郊站")},
                                 {"taps", QStringLiteral("0-5")},
                                 {"order", QStringLiteral("up")},
                                 {"report", QStringLiteral("R-1")}},
                                QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC));
        if (!campaign)
            return false;
        // Places the tests of steps 1, 3, 5, 7 and 9 of the second place's second year (ids[30],
        // ids[32], … ids[38]) at those positions; the even steps stay outside any campaign.
        for (int step = 1; step <= 9; step += 2)
            if (!archive.PlaceInCampaign(*campaign, step, ids[30 + step - 1]))
                return false;
        return true;
    }
};

class WebServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        archivePath_ = dir_->filePath("archive.sqlite");
        usersPath_ = dir_->filePath("users");
        QString why;
        {
            auto archive = Archive::Open(*ParseArchiveLocation(archivePath_), &why);
            ASSERT_TRUE(archive) << why.toStdString();
            fixture_ = new Fixture;
            ASSERT_TRUE(fixture_->Fill(*archive, dir_->path()));
        }
        ASSERT_TRUE(Users::Put(usersPath_, "anna", kPassword, &why)) << why.toStdString();
        before_ = Sha(archivePath_);
        web_ = new WebProcess({"--archive", archivePath_, "--users", usersPath_});
        ASSERT_FALSE(web_->Url().isEmpty()) << web_->Output().toStdString();
    }
    static void TearDownTestSuite() {
        // The server is stopped before the temporary folder that holds its archive is removed.
        delete web_;
        delete fixture_;
        delete dir_;
    }
    static WebProcess& Web() { return *web_; }
    static QString DeviceKey() { return Fleet::KeyOf(kCrafted, kCraftedPlace); }

    static QTemporaryDir* dir_;
    static QString archivePath_, usersPath_;
    static QByteArray before_;
    static Fixture* fixture_;
    static WebProcess* web_;
};
QTemporaryDir* WebServerTest::dir_;
QString WebServerTest::archivePath_, WebServerTest::usersPath_;
QByteArray WebServerTest::before_;
Fixture* WebServerTest::fixture_;
WebProcess* WebServerTest::web_;

// Without a login, every path must answer with a redirect, 401 or 404, and the body must not
// contain the crafted texts, the place, the test id, a PDF, a password hash or system account
// lines. The paths include raw and percent-encoded dot segments, sent unchanged because of
// --path-as-is.
TEST_F(WebServerTest, NothingOfTheArchiveWithoutALogin) {
    const QString id = fixture_->ids.front();
    const QStringList paths = {"/",
                               "/?q=x",
                               "/api/fleet",
                               "/devices/" + DeviceKey(),
                               "/api/devices/" + DeviceKey(),
                               "/tests/" + id,
                               "/tests/" + id.left(8),
                               "/api/tests/" + id,
                               "/tests/" + id + "/test.cty",
                               "/tests/" + id + "/report.pdf",
                               "/tests/" + id + "/comtrade.cfg",
                               "/tests/" + id + "/test.json",
                               "/static/../tests/" + id,
                               "/static/..%2f..%2fusers",
                               "/static/%2e%2e/%2e%2e/etc/passwd",
                               "/../../../etc/passwd",
                               "/static/../../" + archivePath_,
                               "/static/style.css/../../api/fleet"};
    for (const QString& path : paths) {
        // A wrong password on a few (each waits longer than the last).
        const bool wrong = path == u"/" || path.startsWith(QStringLiteral("/api/tests")) ||
                           path.endsWith(QStringLiteral("test.cty"));
        // For paths not in `wrong`, both entries are empty, so the same request is simply sent
        // twice.
        for (const QStringList& extra :
             {QStringList{}, wrong ? QStringList{"-u", "anna:wrong"} : QStringList{}}) {
            const WebReply r = Web().Get(path, extra);
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(r.status == 303 || r.status == 401 || r.status == 404) << r.status;
            for (const QString& secret :
                 {QStringLiteral("alert"), QStringLiteral("北郊站"), id, QStringLiteral("%PDF"),
                  QStringLiteral("pbkdf2"), QStringLiteral("root:")})
                EXPECT_FALSE(QString::fromUtf8(r.body).contains(secret)) << r.body.toStdString();
        }
    }
    // The form itself and its style are all there is to see.
    EXPECT_EQ(Web().Get("/login").status, 200);
    EXPECT_EQ(Web().Get("/static/style.css").status, 200);
}

TEST_F(WebServerTest, WrongPasswordsAreSlowedAndTheRightOneLogsIn) {
    // A server of its own, so the wrong-password count starts from zero.
    WebProcess web({"--archive", archivePath_, "--users", usersPath_});
    ASSERT_FALSE(web.Url().isEmpty());
    const WebReply first = web.Post("/login", "user=anna&password=nope");
    const WebReply second = web.Post("/login", "user=nobody&password=nope");
    const WebReply basic = web.Get("/api/fleet", {"-u", "anna:nope"});
    // The delay grows with each wrong attempt whatever the user name and whether the form or Basic
    // credentials were used: at least 1, 2, 4 and then 8 s.
    EXPECT_EQ(first.status, 401);
    EXPECT_GE(first.seconds, 0.9);
    EXPECT_GE(second.seconds, 1.9) << "the wait doubles";
    EXPECT_EQ(basic.status, 401);
    EXPECT_GE(basic.seconds, 3.9);
    const WebReply page = web.Get("/tests/" + fixture_->ids[2], {"-u", "anna:nope"});
    EXPECT_NE(page.status, 200);
    EXPECT_GE(page.seconds, 7.9) << "on a page as on the API";
    EXPECT_TRUE(first.body.contains("class=\"error\""));

    // `next` is the percent-encoded "/api/fleet", and Location echoes it decoded.
    const WebReply good = web.Post("/login", "user=anna&password=" + kPassword.toPercentEncoding() +
                                                 "&next=%2Fapi%2Ffleet");
    EXPECT_EQ(good.status, 303);
    EXPECT_LT(good.seconds, 2.0) << "a right password is not held back";
    const QByteArray cookie = good.Header("Set-Cookie");
    for (const char* part : {"HttpOnly", "SameSite=Strict", "Max-Age=", "Path=/"})
        EXPECT_TRUE(cookie.contains(part)) << cookie.toStdString();
    EXPECT_EQ(good.Header("Location"), "/api/fleet");
    // An address elsewhere is never where a login sends you.
    const WebReply away = web.Post("/login", "user=anna&password=" + kPassword.toPercentEncoding() +
                                                 "&next=//evil.example/");
    EXPECT_EQ(away.Header("Location"), "/");
    EXPECT_EQ(web.Get("/api/fleet").status, 200);
    EXPECT_EQ(web.Post("/logout", "").status, 303);
    EXPECT_NE(web.Get("/api/fleet").status, 200) << "logged out";
}

// A password is checked aside: while one takes long, others are answered.
TEST_F(WebServerTest, APasswordBeingCheckedHoldsUpNoOne) {
    // Its own users file, where "slow" is hashed with 8 times the rounds, so its check lasts long
    // enough to overlap the other requests.
    QTemporaryDir own;
    const QString users = own.filePath("users");
    QString why;
    ASSERT_TRUE(Users::Put(users, "anna", kPassword, &why)) << why.toStdString();
    ASSERT_TRUE(Users::Put(users, "slow", "slow", &why, kPasswordRounds * 8));
    WebProcess web({"--archive", archivePath_, "--users", users});
    ASSERT_FALSE(web.Url().isEmpty());
    const QStringList basic = {"-u", "anna:" + QString::fromUtf8(kPassword)};
    ASSERT_EQ(web.Get("/api/fleet", basic).status, 200); // known from now on
    QProcess slow;
    slow.start("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "120", "-d",
                        "user=slow&password=slow", web.Url() + "/login"});
    ASSERT_TRUE(slow.waitForStarted(5000));
    // Gives the slow login time to reach the server and start its check before the fast requests
    // are sent.
    QThread::msleep(300);
    const WebReply page = web.Get("/login");
    const WebReply api = web.Get("/api/fleet", basic);
    // While the slow login is still running, the answers to the fast requests show they did not
    // wait for its check.
    ASSERT_EQ(slow.state(), QProcess::Running) << "the slow login was still being checked";
    EXPECT_EQ(page.status, 200);
    EXPECT_LT(page.seconds, 0.5);
    EXPECT_EQ(api.status, 200);
    EXPECT_LT(api.seconds, 0.5);
    ASSERT_TRUE(slow.waitForFinished(120000));
    EXPECT_EQ(slow.readAllStandardOutput(), "303") << "and it logs in";
}

// Programs asking at once with the same new credentials: one check for all.
TEST_F(WebServerTest, ManyAskingAtOnceWithTheSamePasswordWaitForOneCheck) {
    // Two users with the same password and 4 times the rounds; "timer" measures the time of one
    // check, and "bot" is then asked for 16 times at once.
    QTemporaryDir own;
    const QString users = own.filePath("users");
    QString why;
    for (const char* name : {"bot", "timer"})
        ASSERT_TRUE(Users::Put(users, name, "bot", &why, kPasswordRounds * 4));
    WebProcess web({"--archive", archivePath_, "--users", users});
    ASSERT_FALSE(web.Url().isEmpty());
    ASSERT_TRUE(web.Login("timer", "bot"));
    ASSERT_EQ(web.Get("/api/fleet").status, 200); // the list read: only checks take time
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(RunFor("curl",
                     {"-sf", "-o", "/dev/null", "-u", "timer:bot", web.Url() + "/api/fleet"},
                     70000),
              0);
    const qint64 one = t.elapsed(); // a check, by itself
    // -Z runs the 16 transfers in parallel. "\\n" reaches curl as a backslash and n, which curl
    // turns into a newline, so each status ends with one.
    QStringList args = {
        "-s",      "-Z", "--parallel-immediate", "--parallel-max", "16", "--max-time", "120", "-u",
        "bot:bot", "-w", "%{http_code}\\n"};
    // The query number makes the 16 URLs different, so each is a separate transfer.
    for (int i = 0; i < 16; ++i)
        args << "-o"
             << "/dev/null" << web.Url() + "/api/fleet?" + QString::number(i);
    t.restart();
    QByteArray codes;
    ASSERT_EQ(RunFor("curl", args, 130000, &codes), 0);
    EXPECT_EQ(codes.count("200\n"), 16) << codes.toStdString();
    // Checking each request on its own would take about 16 checks; all of them must finish within
    // three.
    EXPECT_LT(t.elapsed(), 3 * one + 500) << "one check of " << one << " ms";
}

TEST_F(WebServerTest, PagesShowTheArchiveAndCraftedTextsAsText) {
    // Logs the shared server's jar in; the Gets below rely on the cookie.
    ASSERT_TRUE(Web().Login("anna", kPassword));
    const WebReply fleet = Web().Get("/", {"-H", "Accept-Language: en-GB,en;q=0.9"});
    ASSERT_EQ(fleet.status, 200);
    const WebReply device = Web().Get("/devices/" + DeviceKey());
    ASSERT_EQ(device.status, 200);
    // A test of the second year, with its baseline of the first beneath.
    const WebReply test = Web().Get("/tests/" + fixture_->ids[10] + "?baseline=1");
    ASSERT_EQ(test.status, 200);
    // No page may contain the crafted text unescaped or an img or script element, and each page
    // must send a policy that allows nothing by default.
    for (const WebReply* r : {&fleet, &device, &test}) {
        const QString html = QString::fromUtf8(r->body);
        EXPECT_FALSE(html.contains(kCrafted));
        EXPECT_FALSE(html.contains(QStringLiteral("<img")));
        EXPECT_FALSE(html.contains(QStringLiteral("<script")));
        EXPECT_TRUE(r->Header("Content-Security-Policy").contains("default-src 'none'"));
    }
    EXPECT_TRUE(fleet.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(fleet.body.contains("&lt;b&gt;x&lt;/b&gt;&#39;&quot;&amp;lt;"));
    EXPECT_TRUE(test.body.contains("&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"));
    EXPECT_TRUE(fleet.body.contains("北郊站"));
    EXPECT_TRUE(fleet.body.contains("Tap changer fleet")) << "English for an English browser";
    EXPECT_TRUE(fleet.body.contains("Read at ")) << "when the list was read";
    EXPECT_TRUE(Web().Get("/").body.contains("分接开关机队")) << "else Chinese";
    // The judge's findings speak the page's language, not the server's.
    const WebReply english = Web().Get("/devices/" + DeviceKey(), {"-H", "Accept-Language: en"});
    EXPECT_TRUE(english.body.contains(", baseline ")) << "findings in English";
    EXPECT_FALSE(english.body.contains("基准为"));
    EXPECT_TRUE(device.body.contains("，基准为 ")) << "and in Chinese";
    EXPECT_TRUE(device.body.contains("<svg class=\"trend\"")) << "per-tap trends";
    // One section per tap, because the crafted device has ten steps.
    EXPECT_EQ(device.body.count("<section class=\"tap"), 10);
    EXPECT_TRUE(
        device.body.contains("<a href=\"/tests/" + fixture_->ids[0].toUtf8() + "\"><circle"))
        << "each test of a trend opens it";
    EXPECT_TRUE(device.body.contains("2025-05-04") && device.body.contains("2026-05-04"));
    EXPECT_EQ(test.body.count("<svg class=\"wave\""), 3);
    EXPECT_TRUE(test.body.contains("stroke-dasharray=\"4 3\"")) << "the baseline overlaid";
    // A 12-digit id and a 16-digit key that are not in the archive.
    EXPECT_EQ(Web().Get("/tests/ffffffffffff").status, 404);
    EXPECT_EQ(Web().Get("/devices/0123456789abcdef").status, 404);
}

TEST_F(WebServerTest, ApiAndDownloadsGiveWhatTheArchiveAndTheCommandLineGive) {
    // Basic credentials on each request, so nothing here depends on the cookie.
    const QStringList basic = {"-u", "anna:" + QString::fromUtf8(kPassword)};
    const WebReply fleet = Web().Get("/api/fleet", basic);
    ASSERT_EQ(fleet.status, 200);
    const QJsonArray rows = QJsonDocument::fromJson(fleet.body).array();
    ASSERT_EQ(rows.size(), 2);
    for (const QJsonValue& row : rows) {
        for (const char* key :
             {"device", "place", "last_campaign", "verdict", "failing_taps", "tests"})
            EXPECT_TRUE(row.toObject().contains(key)) << key;
        // Each device has ten tests in each of two years.
        EXPECT_EQ(row["tests"].toInt(), 20);
        EXPECT_EQ(row["last_campaign"].toString(), "2026-05-04");
    }
    // The archive's campaign beside the days of tests kept in none.
    const WebReply other =
        Web().Get("/api/devices/" + Fleet::KeyOf({}, QStringLiteral("北郊站")), basic);
    const QJsonArray campaigns = QJsonDocument::fromJson(other.body)["campaigns"].toArray();
    // Index 0 is the archive's campaign, with its report and five taps; index 1 holds that day's
    // five other tests.
    ASSERT_EQ(campaigns.size(), 3) << other.body.constData();
    EXPECT_EQ(campaigns[0]["report"].toString(), "R-1") << other.body.left(3000).constData();
    EXPECT_FALSE(campaigns[0]["id"].toString().isEmpty());
    EXPECT_EQ(campaigns[0]["taps"].toArray().size(), 5);
    EXPECT_EQ(campaigns[1]["taps"].toArray().size(), 5) << "that day's tests kept in none";

    const WebReply device = Web().Get("/api/devices/" + DeviceKey(), basic);
    const QJsonObject d = QJsonDocument::fromJson(device.body).object();
    EXPECT_EQ(d["device"].toString(), kCrafted);
    EXPECT_EQ(d["place"].toString(), kCraftedPlace);
    // One campaign per year, ten per-tap trends, and the first point of the first trend is a
    // baseline test.
    EXPECT_EQ(d["campaigns"].toArray().size(), 2);
    ASSERT_EQ(d["trends"].toArray().size(), 10);
    EXPECT_TRUE(d["trends"][0]["points"][0]["baseline"].toBool());
    int moved = 0;
    for (const QJsonValue& trend : d["trends"].toArray())
        moved += trend["moved"].toArray().isEmpty() ? 0 : 1;
    EXPECT_GT(moved, 0) << "taps beyond the tolerances since the baseline are flagged";

    // A test as `oltc-cli show --json --judge --auto-markers` gives it.
    const QString id = fixture_->ids.front();
    const WebReply api = Web().Get("/api/tests/" + id, basic);
    ASSERT_EQ(api.status, 200);
    QByteArray cli;
    // The command line reads the same bytes, written out by Fixture for ids[0].
    ASSERT_EQ(RunFor(OLTC_CLI_PATH,
                     {"show", "--json", "--judge", "--auto-markers", fixture_->firstFile}, 60000,
                     &cli),
              0);
    QJsonObject fromWeb = QJsonDocument::fromJson(api.body).object();
    QJsonObject fromCli = QJsonDocument::fromJson(cli).object();
    ASSERT_FALSE(fromCli.isEmpty());
    // Only the "file" entry is left out of the comparison; every other field must match.
    fromWeb.remove("file");
    fromCli.remove("file");
    EXPECT_EQ(fromWeb, fromCli);
    EXPECT_TRUE(fromWeb.contains("findings"));
    EXPECT_EQ(Web().Get("/tests/" + id + "/test.json", basic).body, api.body);

    QFile file(fixture_->firstFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(Web().Get("/tests/" + id + "/test.cty", basic).body, file.readAll());
    EXPECT_TRUE(Web().Get("/tests/" + id + "/report.pdf", basic).body.startsWith("%PDF"));
    EXPECT_TRUE(Web().Get("/tests/" + id + "/comtrade.cfg", basic).body.contains("Ohm"));
    // One record per sample: a 4-byte sample number, a 4-byte time and three 2-byte channels, 14
    // bytes each, so 2688 × 14 = 37632 bytes.
    EXPECT_EQ(Web().Get("/tests/" + id + "/comtrade.dat", basic).body.size(),
              2688 * (4 + 4 + 3 * 2));
}

TEST_F(WebServerTest, TheArchiveIsTheSameAfterBrowsing) {
    ASSERT_TRUE(Web().Login("anna", kPassword));
    for (const QString& path :
         {QStringLiteral("/"), "/devices/" + DeviceKey(), "/tests/" + fixture_->ids[3],
          "/tests/" + fixture_->ids[3] + "/report.pdf"})
        EXPECT_EQ(Web().Get(path).status, 200);
    EXPECT_EQ(Sha(archivePath_), before_);
    // SQLite leaves a "-journal" file next to the database while a write is in progress or after
    // one is cut short.
    EXPECT_FALSE(QFile::exists(archivePath_ + "-journal"));
}

// A real browser: the login page from the server itself, then a login
// through its form and the pages as that user, as the browser got them from
// the server (screenshots in OLTC_SHOTS).
TEST_F(WebServerTest, ABrowserShowsCraftedTextsAsTextAndRunsNothing) {
    const auto chromium = [](const QString& url, const QString& shot, QByteArray* dom) {
        // --dump-dom prints the DOM to standard output, which RunFor places in `dom`; without
        // `dom` a screenshot is written instead. --lang=zh-CN makes the pages Chinese.
        QStringList args = {"--headless",
                            "--no-sandbox",
                            "--disable-gpu",
                            "--hide-scrollbars",
                            "--window-size=1280,1400",
                            "--lang=zh-CN"};
        args << (dom ? QStringLiteral("--dump-dom") : "--screenshot=" + shot) << url;
        return RunFor("chromium", args, 90000, dom);
    };
    // The build's folder, or where OLTC_WEB_SHOTS says.
    const QString shots = qEnvironmentVariable("OLTC_WEB_SHOTS", OLTC_SHOTS);
    QDir().mkpath(shots);
    QByteArray login;
    // Not logged in, so "/" redirects and the DOM is that of the login form.
    ASSERT_EQ(chromium(Web().Url() + "/", {}, &login), 0) << "chromium runs";
    EXPECT_EQ(chromium(Web().Url() + "/", shots + "/web-login.png", nullptr), 0);
    EXPECT_TRUE(login.contains("name=\"password\"")) << "the form, after the redirect";
    EXPECT_FALSE(login.contains("alert"));

    const QList<std::pair<QString, QString>> pages = {
        {"/", "web-fleet"},
        {"/devices/" + DeviceKey(), "web-device"},
        {"/tests/" + fixture_->ids[12] + "?baseline=1", "web-test"}};
    QTemporaryDir got;
    // The browse script is given the browser, the address, the user, the password and an output
    // folder, then pairs of path and name, and it writes a name.html and a name.png for each page.
    QStringList args = {OLTC_BROWSE, "chromium", Web().Url(), "anna", QString::fromUtf8(kPassword),
                        got.path()};
    for (const auto& [path, name] : pages)
        args << path << name;
    QByteArray said;
    ASSERT_EQ(RunFor("/usr/bin/python3", args, 240000, &said), 0) << said.toStdString();
    for (const auto& [path, name] : pages) {
        SCOPED_TRACE(name.toStdString());
        QFile page(got.filePath(name + ".html"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray dom = page.readAll();
        EXPECT_TRUE(dom.contains("action=\"/logout\"")) << "as the user logged in";
        EXPECT_FALSE(dom.contains("name=\"password\""));
        EXPECT_FALSE(dom.contains("<img")) << "no element made of a text";
        EXPECT_FALSE(dom.contains("<script"));
        if (name == u"web-fleet") {
            EXPECT_TRUE(dom.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
        }
        // QFile::copy does not overwrite, so a screenshot from an earlier run is removed first.
        QFile::remove(shots + "/" + name + ".png");
        EXPECT_TRUE(QFile::copy(got.filePath(name + ".png"), shots + "/" + name + ".png"));
    }
}

TEST_F(WebServerTest, RequestsAreBoundedAndTheServerGoesOn) {
    // A body beyond what a connection may send is cut off, not kept.
    QTemporaryFile big;
    ASSERT_TRUE(big.open());
    // 3 << 20 is 3,145,728 bytes of padding after the fields.
    big.write("user=anna&password=" + QByteArray(3 << 20, 'x'));
    big.close();
    const WebReply cut = Web().Post("/login", "@" + big.fileName().toUtf8());
    EXPECT_NE(cut.status, 200);
    EXPECT_NE(cut.status, 303);
    EXPECT_EQ(Web().Get("/login").status, 200) << "still serving";
    // A method the path does not take.
    EXPECT_EQ(Web()
                  .Get("/api/fleet", {"-X", "DELETE", "-u", "anna:" + QString::fromUtf8(kPassword)})
                  .status,
              405);
}

// Each server with a bad argument must exit within 30 s, with 1 for a problem with the archive and
// 2 for a usage error, and name the reason on standard error. Afterwards the archive's hash and
// the text file must be unchanged.
TEST_F(WebServerTest, StartingIsRefusedWithTheReason) {
    QFile notArchive(dir_->filePath("notes.sqlite"));
    ASSERT_TRUE(notArchive.open(QIODevice::WriteOnly));
    notArchive.write("not an archive at all, just text\n");
    notArchive.close();
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"--archive", dir_->filePath("missing.sqlite"), "--users", usersPath_},
         1,
         "no such archive"},
        {{"--archive", notArchive.fileName(), "--users", usersPath_}, 1, "notes.sqlite"},
        {{"--archive", archivePath_, "--users", dir_->filePath("nobody")}, 2, "--add-user"},
        {{"--archive", archivePath_, "--users", usersPath_, "--listen", "here"}, 2, "ADDRESS:PORT"},
        {{"--archive", archivePath_, "--users", usersPath_, "--cert", usersPath_}, 2, "together"},
        {{"--users", usersPath_}, 2, "--archive"},
        {{"--archive", archivePath_, "--bogus"}, 2, "unknown option"},
        {{"--archive", archivePath_, "--users", usersPath_, "--judged", "0"}, 2, "--judged"},
    };
    for (const auto& c : cases) {
        QProcess web;
        // Listens on port 0, so a case that does start takes no fixed port.
        web.start(OLTC_WEB_PATH, QStringList{"--listen", "127.0.0.1:0"} + c.args);
        if (!web.waitForFinished(30000)) {
            web.kill();
            web.waitForFinished(5000);
            ADD_FAILURE() << "started: " << c.args.join(' ').toStdString();
            continue;
        }
        EXPECT_EQ(web.exitCode(), c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(web.readAllStandardError().contains(c.says)) << c.says;
    }
    EXPECT_EQ(Sha(archivePath_), before_);
    QFile still(notArchive.fileName());
    ASSERT_TRUE(still.open(QIODevice::ReadOnly));
    EXPECT_EQ(still.readAll(), "not an archive at all, just text\n") << "left as it was";
}

TEST_F(WebServerTest, HttpsWithACertificate) {
    const QString cert = dir_->filePath("cert.pem"), key = dir_->filePath("key.pem");
    ASSERT_EQ(RunFor("openssl",
                     {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                      "-days", "2", "-subj", "/CN=127.0.0.1"},
                     60000),
              0);
    WebProcess web(
        {"--archive", archivePath_, "--users", usersPath_, "--cert", cert, "--key", key});
    ASSERT_TRUE(web.Url().startsWith("https://")) << web.Output().toStdString();
    const WebReply login =
        web.Post("/login", "user=anna&password=" + kPassword.toPercentEncoding());
    EXPECT_EQ(login.status, 303);
    EXPECT_TRUE(login.Header("Set-Cookie").contains("; Secure"));
    EXPECT_FALSE(login.Header("Strict-Transport-Security").isEmpty());
    EXPECT_EQ(web.Get("/").status, 200);
}

// Works on a copy so that the shared archive keeps its hash. The list is read before markers are
// added through a separate connection, and the test's API must show them right away.
TEST_F(WebServerTest, MarkersKeptWhileServingShowAtOnce) {
    QTemporaryDir own;
    const QString copy = own.filePath("archive.sqlite");
    ASSERT_TRUE(QFile::copy(archivePath_, copy));
    WebProcess web({"--archive", copy, "--users", usersPath_, "--refresh", "3600"});
    ASSERT_FALSE(web.Url().isEmpty());
    const QStringList basic = {"-u", "anna:" + QString::fromUtf8(kPassword)};
    const QString id = fixture_->ids[7];
    ASSERT_EQ(web.Get("/", basic).status, 200); // the list is read
    TransitionMarkers set;
    for (auto& phase : set.phase)
        phase = {300, 450, 500, 700};
    {
        QString why;
        auto archive = Archive::Open(*ParseArchiveLocation(copy), &why);
        ASSERT_TRUE(archive) << why.toStdString();
        ASSERT_TRUE(archive->AddMarkers(id, set, "hand"));
    }
    const QJsonObject shown =
        QJsonDocument::fromJson(web.Get("/api/tests/" + id, basic).body).object();
    EXPECT_EQ(shown["markers"]["B"].toArray(), QJsonArray({300, 450, 500, 700}));
}

TEST(WebServerUsers, OnlyTheSlowSaltedHashIsKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("users");
    QString why;
    ASSERT_TRUE(Users::Put(path, "anna", "same", &why));
    ASSERT_TRUE(Users::Put(path, "bert", "same", &why));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // Two users with the same password must differ in the fifth colon-separated field, and the
    // third field, read as a number, must be at least 100000.
    EXPECT_NE(lines[0].split(':')[4], lines[1].split(':')[4]) << "salted";
    EXPECT_GE(lines[0].split(':')[2].toInt(), 100000);
    EXPECT_FALSE(lines[0].contains("same"));
    const auto users = Users::Read(path, &why);
    ASSERT_TRUE(users);
    EXPECT_TRUE(users->Check("anna", "same"));
    EXPECT_FALSE(users->Check("anna", "Same"));
    EXPECT_FALSE(users->Check("carl", "same"));
    // A bad name, an empty password and a file not ours are refused.
    EXPECT_FALSE(Users::Put(path, "a:b", "x", &why));
    EXPECT_FALSE(Users::Put(path, "carl", "", &why));
    QFile other(dir.filePath("other"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("root:x:0:0::/root:/bin/sh\n");
    other.close();
    // A file in another format is neither written nor read.
    EXPECT_FALSE(Users::Put(other.fileName(), "carl", "x", &why));
    EXPECT_FALSE(Users::Read(other.fileName(), &why));
}

// Over a real PostgreSQL server that goes away mid-use and comes back.
TEST(WebServerPostgres, TheServerGoingAwayGivesAClearPageAndRecovers) {
    PgServer pg;
    if (pg.Missing())
        GTEST_SKIP() << pg.Problem().toStdString();
    ASSERT_TRUE(pg.Problem().isEmpty()) << pg.Problem().toStdString();
    const QString url = pg.NewDatabase("fleet");
    QTemporaryDir dir;
    Fixture fixture;
    QString why;
    {
        auto archive = Archive::Open(*ParseArchiveLocation(url), &why);
        ASSERT_TRUE(archive) << why.toStdString();
        ASSERT_TRUE(fixture.Fill(*archive, dir.path()));
    }
    ASSERT_TRUE(Users::Put(dir.filePath("users"), "anna", kPassword, &why));
    // With --refresh 0, the requests below reach the database instead of an earlier reading.
    WebProcess web({"--archive", url, "--users", dir.filePath("users"), "--refresh", "0"});
    ASSERT_FALSE(web.Url().isEmpty()) << web.Output().toStdString();
    ASSERT_TRUE(web.Login("anna", kPassword));
    const QString test = "/tests/" + fixture.ids[5];
    EXPECT_EQ(web.Get("/").status, 200);
    EXPECT_EQ(web.Get(test).status, 200);

    pg.Stop();
    for (const QString& path :
         {test, QStringLiteral("/"), "/tests/" + fixture.ids[6] + "/report.pdf"}) {
        const WebReply down = web.Get(path, {"-H", "Accept-Language: en"});
        EXPECT_EQ(down.status, 503) << path.toStdString();
        EXPECT_TRUE(down.body.contains("The archive cannot be reached")) << down.body.toStdString();
        EXPECT_LT(down.seconds, 15.0);
    }
    EXPECT_EQ(web.Get("/api/fleet").status, 503);

    ASSERT_TRUE(pg.Start());
    const WebReply back = web.Get(test);
    EXPECT_EQ(back.status, 200);
    EXPECT_TRUE(back.body.contains(fixture.ids[5].toUtf8()));
    EXPECT_EQ(web.Get("/").status, 200);
}

} // namespace
