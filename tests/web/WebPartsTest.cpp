/*
 * Tests the web server's parts by calling them directly, with no server running: picking the page
 * language from Accept-Language, escaping texts for HTML, ordering and filtering the fleet list,
 * reading a test's day, deriving a device key, and the bounded least-recently-used cache of judged
 * tests. The last test builds a real archive of 30 tests and compares a Fleet whose cache holds
 * only 8 judged tests with one that can keep them all, so that tests judged again after being
 * dropped from the cache must come out as they did the first time.
 */
#include "Fleet.h"
#include "Pages.h"
#include "SampleTests.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An empty header, or one naming neither language ("fr"), gives Chinese. Otherwise the first of
// the two languages named in the header decides: "de-DE, en-GB;q=0.7, zh;q=0.5" gives English.
// Tags match in any letter case ("ZH-tw").
TEST(WebPages, LanguageIsTheBrowsersFirstOfChineseAndEnglish) {
    const struct {
        const char* header;
        Lang lang;
    } cases[] = {
        {"", Lang::Zh},
        {"en-US,en;q=0.9", Lang::En},
        {"zh-CN,zh;q=0.9,en;q=0.8", Lang::Zh},
        {"de-DE, en-GB;q=0.7, zh;q=0.5", Lang::En},
        {"fr, ZH-tw", Lang::Zh},
        {"fr", Lang::Zh},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangOf(c.header), c.lang) << c.header;
}

// < > " ' and & all become entities, so a text stays inert both in element content and inside
// quoted attributes. An existing entity is escaped again ("&amp;" becomes "&amp;amp;"). Control
// characters are shown as \x with two lowercase hex digits (a newline becomes \x0a), but a tab and
// non-ASCII characters pass through unchanged.
TEST(WebPages, FieldTextsAreEscapedForTextAndAttributes) {
    const struct {
        QString text, html;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"onmouseover='x'", "&quot;onmouseover=&#39;x&#39;"},
        {"&amp;", "&amp;amp;"},
        {QStringLiteral("北郊站\x01\n"), QStringLiteral("北郊站\\x01\\x0a")},
        {"a\tb", "a\tb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Html(c.text), c.html) << c.text.toStdString();
}

TEST(WebPages, TheFleetIsOrderedFailingFirstAndFiltered) {
    // Only the day of the month varies in `last`, so a higher `day` means a more recent last test.
    const auto device = [](const char* name, const char* place, Verdict v, int tests, int day) {
        FleetDevice d;
        d.device = QString::fromUtf8(name);
        d.place = QString::fromUtf8(place);
        d.verdict = v;
        d.tests = tests;
        d.last = QDate(2026, 1, day);
        return d;
    };
    const QList<FleetDevice> fleet = {device("T1", "北郊站", Verdict::Pass, 40, 9),
                                      device("T2", "西山站", Verdict::Fail, 20, 1),
                                      device("T3", "北郊站", Verdict::Unknown, 10, 5),
                                      device("T4", "东湖站", Verdict::Fail, 30, 7)};
    const auto names = [](const QList<FleetDevice>& rows) {
        QStringList out;
        for (const FleetDevice& d : rows)
            out << d.device;
        return out.join(u' ');
    };
    const struct {
        const char *sort, *filter, *verdict;
        bool descending;
        const char* expected;
    } cases[] = {
        {"", "", "", false, "T4 T2 T3 T1"}, // failing, then unknown, each the newest first
        {"tests", "", "", true, "T1 T4 T2 T3"},
        {"tests", "", "", false, "T3 T2 T4 T1"},
        {"last", "", "", false, "T2 T3 T4 T1"},
        {"", "北郊", "", false, "T3 T1"},
        {"", "t2", "", false, "T2"}, // any letter case
        {"", "", "fail", false, "T4 T2"},
        {"", "北郊", "fail", false, ""},
    };
    // With no sort key, failing devices come first, then unknown, then passing, and the newest
    // first within a verdict: T4 (day 7) comes before T2 (day 1). Sorting by "tests" descending
    // gives 40, 30, 20, 10. The text filter matches the place or the device name in any case, the
    // verdict filter keeps one verdict, and the two combine, so "北郊" with "fail" leaves nothing.
    for (const auto& c : cases)
        EXPECT_EQ(names(OrderedFleet(fleet, c.sort, c.descending, QString::fromUtf8(c.filter),
                                     c.verdict)),
                  c.expected)
            << c.sort << " " << c.filter << " " << c.verdict;
}

TEST(WebFleet, ATestsDayIsReadFromItsOwnTime) {
    EXPECT_EQ(TestDay("2026-05-04 10:20:30"), QDate(2026, 5, 4));
    // A two-digit year is read in the 2000s, so "21" is 2021.
    EXPECT_EQ(TestDay("21-10-12 14:30:05"), QDate(2021, 10, 12));
    EXPECT_FALSE(TestDay("").isValid());
    EXPECT_FALSE(TestDay("yesterday").isValid());
    EXPECT_FALSE(TestDay("2026-13-40").isValid());
    // Keys are hex, the same for the same tap changer, and never a name.
    EXPECT_EQ(Fleet::KeyOf("T1", "a"), Fleet::KeyOf("T1", "b")) << "the device, wherever it stands";
    // The order of KeyOf's arguments matters: an empty device with "T1" gives a different key than
    // "T1" with an empty place.
    EXPECT_NE(Fleet::KeyOf("", "T1"), Fleet::KeyOf("T1", ""));
    // Always 16 lowercase hex digits, even for a name with path characters, so a key can sit in a
    // URL path as it is.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(Fleet::KeyOf("../x", "")).hasMatch());
}

TEST(WebFleet, JudgedTestsKeptAreBoundedTheLeastRecentlyUsedDropped) {
    // Holds at most 4 entries.
    JudgedCache cache(4);
    const auto judged = [](int n) {
        JudgedTest t;
        t.id = QString::number(n);
        return t;
    };
    for (int n = 0; n < 4; ++n)
        cache.Insert(QString::number(n), judged(n));
    ASSERT_TRUE(cache.Find("0")); // used again: the oldest now is 1
    // After 0–3 are inserted and 0 is found again, the order from oldest to newest is 1, 2, 3, 0,
    // so inserting 4 drops 1.
    cache.Insert("4", judged(4));
    EXPECT_LE(cache.Size(), 4);
    EXPECT_FALSE(cache.Find("1"));
    ASSERT_TRUE(cache.Find("0"));
    EXPECT_EQ(cache.Find("0")->id, "0");
    EXPECT_TRUE(cache.Find("4"));
    // A copy filled aside and taken back: the bound holds, the newest stay.
    JudgedCache aside = cache;
    for (int n = 10; n < 13; ++n)
        aside.Insert(QString::number(n), judged(n));
    // Merge takes back a copy that grew by 10–12 elsewhere; the bound of 4 still holds and the
    // latest insertion, 12, is kept.
    cache.Merge(aside);
    EXPECT_LE(cache.Size(), 4);
    EXPECT_TRUE(cache.Find("12"));
    // With a capacity of 1, each insertion replaces the previous entry.
    JudgedCache one(1);
    one.Insert("a", judged(1));
    one.Insert("b", judged(2));
    EXPECT_FALSE(one.Find("a"));
    EXPECT_TRUE(one.Find("b"));
}

// A fleet whose tests outnumber the judged ones kept: what was dropped is
// judged again, the same.
TEST(WebFleet, ATapChangerBeyondTheBoundIsJudgedAgainTheSame) {
    QTemporaryDir dir;
    QString why;
    auto archive = Archive::Open(*ParseArchiveLocation(dir.filePath("a.sqlite")), &why);
    ASSERT_TRUE(archive) << why.toStdString();
    // Each test gets its own seed, and the steps give ten taps on each of three days, 30 tests in
    // all.
    unsigned seed = 1;
    for (const char* day : {"2024-05-04", "2025-05-04", "2026-05-04"})
        for (int step = 1; step <= 10; ++step)
            ASSERT_EQ(
                archive
                    ->Add(SampleTestBytes(
                              seed++, "北郊站", "王工", step,
                              QStringLiteral("%1 10:%2:00").arg(day).arg(step, 2, 10, QChar(u'0'))),
                          TestSource::File, "t.cty")
                    .outcome,
                AddOutcome::Added);
    // `few` keeps at most 8 judged tests, so judging this device's 30 tests must drop some; `all`
    // uses the defaults and ends up keeping all 30.
    Fleet all(*archive, JudgeProfile{}), few(*archive, JudgeProfile{}, 10000, 8);
    ASSERT_TRUE(all.Refresh());
    ASSERT_TRUE(few.Refresh());
    // Every test has the same place, so the first device listed is the one whose tests are judged.
    const QString key = all.Devices().front().key;
    const auto expected = all.Device(key);
    ASSERT_TRUE(expected);
    // The second visit starts from a cache the first visit left partly filled, so tests found in
    // the cache and tests judged again are both compared.
    for (int visit = 0; visit < 2; ++visit) {
        const auto got = few.Device(key);
        ASSERT_TRUE(got);
        EXPECT_LE(few.Judged().Size(), 8);
        ASSERT_EQ(got->campaigns.size(), expected->campaigns.size());
        for (qsizetype c = 0; c < got->campaigns.size(); ++c) {
            EXPECT_EQ(got->campaigns[c].verdict, expected->campaigns[c].verdict);
            ASSERT_EQ(got->campaigns[c].tests.size(), 10);
            for (qsizetype t = 0; t < 10; ++t) {
                const JudgedTest &a = got->campaigns[c].tests[t],
                                 &b = expected->campaigns[c].tests[t];
                EXPECT_EQ(a.id, b.id);
                EXPECT_EQ(a.verdict, b.verdict);
                EXPECT_EQ(a.findings.size(), b.findings.size());
                for (int p = 0; p < 3; ++p) {
                    EXPECT_EQ(a.phases[p].T, b.phases[p].T);
                    EXPECT_EQ(a.phases[p].R1, b.phases[p].R1);
                }
            }
        }
    }
    EXPECT_GE(all.Judged().Size(), 30);
}

} // namespace
