// The summary CSV as a spreadsheet opens it.
#include "SummaryTable.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The cells of a CSV line, quotes taken off as a spreadsheet does.
QStringList Cells(const QString& line) {
    QStringList cells{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"')
            cells.back() += line[++i];
        else if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            cells << QString();
        else
            cells.back() += c;
    }
    return cells;
}

} // namespace

// A text that begins like a formula reaches the sheet as text ('...); the
// numbers the table writes, negative ones too, stay numbers.
TEST(SummaryCsv, NoTextIsTakenForAFormula) {
    JudgedTest test;
    test.file = QStringLiteral("=HYPERLINK(\"http://x\",\"A\").cty");
    test.id = QStringLiteral("@SUM(A1)");
    test.time = QStringLiteral("+2010-12-21");
    test.step = 3;
    test.phases[0].drawn = test.phases[0].found = true;
    test.phases[0].T1 = -1.25;
    test.phases[0].R1 = 2.5;
    test.findings = {Finding{QStringLiteral("time"), 0, {}, 0, 0, 0, QStringLiteral("-1+2")}};
    JudgedTest second = test;
    second.file = QStringLiteral("\tcmd.cty");
    second.id = QStringLiteral("\r=1+1");
    second.time = QStringLiteral("2010 = x");
    second.findings = {};
    const QStringList lines =
        QString::fromUtf8(SummaryCsv(JudgedCampaign{{test, second}, {}, Verdict::Fail}))
            .split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4); // the header, two rows, the end
    const QStringList header = Cells(lines[0]);
    const QStringList row = Cells(lines[1]), row2 = Cells(lines[2]);
    ASSERT_EQ(row.size(), header.size());
    ASSERT_EQ(row2.size(), header.size());
    const auto cell = [&header](const QStringList& r, const char* name) {
        return r[header.indexOf(QLatin1String(name))];
    };
    EXPECT_EQ(cell(row, "file"), "'" + test.file);
    EXPECT_EQ(cell(row, "id"), "'" + test.id);
    EXPECT_EQ(cell(row, "time"), "'" + test.time);
    EXPECT_EQ(cell(row, "findings"), QStringLiteral("'-1+2"));
    EXPECT_EQ(cell(row, "A_T1"), QStringLiteral("-1.25"));
    EXPECT_EQ(cell(row, "A_R1"), QStringLiteral("2.5"));
    EXPECT_EQ(cell(row, "step"), QStringLiteral("3"));
    EXPECT_EQ(cell(row2, "file"), "'" + second.file);
    EXPECT_EQ(cell(row2, "id"), "'" + second.id);
    EXPECT_EQ(cell(row2, "time"), second.time);
    // Each such cell is quoted as a whole, so no reader splits or trims it.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",\"'@SUM(A1)\",")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("\"'\tcmd.cty\",")));
}
