#include "Fleet.h"
#include "Pages.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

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
    for (const auto& c : cases)
        EXPECT_EQ(names(OrderedFleet(fleet, c.sort, c.descending, QString::fromUtf8(c.filter),
                                     c.verdict)),
                  c.expected)
            << c.sort << " " << c.filter << " " << c.verdict;
}

TEST(WebFleet, ATestsDayIsReadFromItsOwnTime) {
    EXPECT_EQ(TestDay("2026-05-04 10:20:30"), QDate(2026, 5, 4));
    EXPECT_EQ(TestDay("21-10-12 14:30:05"), QDate(2021, 10, 12));
    EXPECT_FALSE(TestDay("").isValid());
    EXPECT_FALSE(TestDay("yesterday").isValid());
    EXPECT_FALSE(TestDay("2026-13-40").isValid());
    // Keys are hex, the same for the same tap changer, and never a name.
    EXPECT_EQ(Fleet::KeyOf("T1", "a"), Fleet::KeyOf("T1", "b")) << "the device, wherever it stands";
    EXPECT_NE(Fleet::KeyOf("", "T1"), Fleet::KeyOf("T1", ""));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(Fleet::KeyOf("../x", "")).hasMatch());
}

} // namespace
