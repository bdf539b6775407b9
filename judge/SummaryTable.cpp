/*
 * Turns a judged campaign into the summary's two forms and derives what both use. HeadingOf takes
 * the heading from the tests' own places, users and times, and SpreadsOf measures how far each
 * value drifts over the phases where a transition was found. SummaryJson writes the heading and
 * each test with its phases, spreads and findings; SummaryCsv writes one row per test, with no
 * heading or spreads. Numbers are rounded to two decimals, and CSV texts pass through Field.
 */
#include "SummaryTable.h"

#include "Helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>

namespace {

// Phase names by index; a finding's non-negative phase indexes this array too, so it must be 0, 1
// or 2.
const char* const kPhases[] = {"A", "B", "C"};

// The text most of the tests carry.
QString MostCommon(const QStringList& texts) {
    QMap<QString, int> counts;
    for (const QString& t : texts)
        if (!t.isEmpty())
            ++counts[t];
    // QMap walks keys in sorted order and only a strictly greater count replaces the best, so a
    // tie goes to the key that sorts first: {b, a, b, a} gives a. Empty texts are never counted,
    // so with no other text the result is empty.
    QString best;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (best.isEmpty() || it.value() > counts[best])
            best = it.key();
    return best;
}

// Rounds to two decimals before the value becomes JSON: 3.14159 becomes 314.159, rounds to 314,
// and gives 3.14.
QJsonValue Number(double v) {
    return QJsonValue(std::nearbyint(v * 100) / 100); // ms to 0.01, ohm to 0.01
}

// A CSV text field: quoted when it holds a separator, a quote or a line
// break. A text a spreadsheet would take for a formula (one beginning with
// =, +, - or @, or with a tab or a CR, which some drop before looking) gets
// a ' before it, which shows it as the text it is, and is quoted too.
QString Field(const QString& text) {
    // Only the first character marks a formula: "a=b" passes as it is, while "=SUM(A1)" is written
    // as "'=SUM(A1)" in quotes.
    const bool formula = !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
    if (!formula && !text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = formula ? u'\'' + text : text;
    // The ' goes on before quotes are doubled, and every " inside becomes "", so a"b is written as
    // "a""b".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + quoted + QStringLiteral("\"");
}

QString Csv(double v) {
    return QString::number(std::nearbyint(v * 100) / 100, 'g', 10);
}

} // namespace

// For each value, the largest minus the smallest over the phases with found set; a drawn phase
// whose transition was not found takes no part. With T1 at 10, 12.5 and 11 the spread is 2.5, and
// with one such phase or none it is 0.
Spreads SpreadsOf(const JudgedTest& test) {
    Spreads s;
    const auto spread = [&](auto get) {
        double low = 0, high = 0;
        bool any = false;
        for (const PhaseValues& p : test.phases)
            if (p.found) {
                const double v = get(p);
                // The first value seen seeds both bounds, so the starting 0 never widens the
                // range.
                low = any ? std::min(low, v) : v;
                high = any ? std::max(high, v) : v;
                any = true;
            }
        return high - low;
    };
    s.dT1 = spread([](const PhaseValues& p) { return p.T1; });
    s.dT2 = spread([](const PhaseValues& p) { return p.T2; });
    s.dT3 = spread([](const PhaseValues& p) { return p.T3; });
    s.dT0 = spread([](const PhaseValues& p) { return p.t[0] / 10.0; });
    s.dR1 = spread([](const PhaseValues& p) { return p.R1; });
    s.dR2 = spread([](const PhaseValues& p) { return p.R2; });
    return s;
}

SummaryHeading HeadingOf(const JudgedCampaign& campaign, const QString& device) {
    SummaryHeading heading;
    QStringList places, users, times;
    for (const JudgedTest& t : campaign.tests) {
        places << t.place;
        users << t.user;
        if (!t.time.isEmpty())
            times << t.time;
    }
    // Times are compared as text, so from and to are the first and last in string order. With no
    // test carrying a time, both stay empty, because value(0) gives an empty string.
    std::sort(times.begin(), times.end());
    heading.place = MostCommon(places);
    heading.user = MostCommon(users);
    heading.device = device;
    heading.from = times.value(0);
    heading.to = times.isEmpty() ? QString() : times.last();
    return heading;
}

QByteArray SummaryJson(const JudgedCampaign& campaign, const SummaryHeading& heading) {
    QJsonArray tests;
    for (const JudgedTest& t : campaign.tests) {
        QJsonObject phases;
        for (int p = 0; p < 3; ++p) {
            const PhaseValues& v = t.phases[p];
            if (!v.drawn)
                continue;
            // Each phase is keyed by its letter. Markers go out unrounded, and quality is null
            // when the optional holds nothing.
            phases[QLatin1String(kPhases[p])] = QJsonObject{
                {"T1", Number(v.T1)},
                {"T2", Number(v.T2)},
                {"T3", Number(v.T3)},
                {"T", Number(v.T)},
                {"R1", Number(v.R1)},
                {"R2", Number(v.R2)},
                {"markers", QJsonArray{v.t[0], v.t[1], v.t[2], v.t[3]}},
                {"found", v.found},
                {"quality", v.quality ? QJsonValue(Number(*v.quality)) : QJsonValue()},
            };
        }
        const Spreads s = SpreadsOf(t);
        QJsonArray findings;
        for (const Finding& f : t.findings)
            findings.append(QJsonObject{
                {"rule", f.rule},
                {"phase", f.phase < 0 ? QJsonValue() : QJsonValue(QLatin1String(kPhases[f.phase]))},
                {"quantity", f.value.isEmpty() ? QJsonValue() : QJsonValue(f.value)},
                {"value", Number(f.measured)},
                {"reference", Number(f.reference)},
                {"limit", Number(f.limit)},
                {"text", f.text},
            });
        // QJsonObject keeps its members sorted by key, so the written order is alphabetical, not
        // the order listed here.
        tests.append(QJsonObject{
            {"file", t.file},
            {"id", t.id},
            {"time", t.time},
            {"step", t.step},
            {"step_text", StepText(t.step)},
            {"direction", t.up ? "up" : "down"},
            {"phases", phases},
            {"spreads", QJsonObject{{"dT1", Number(s.dT1)},
                                    {"dT2", Number(s.dT2)},
                                    {"dT3", Number(s.dT3)},
                                    {"dT0", Number(s.dT0)},
                                    {"dR1", Number(s.dR1)},
                                    {"dR2", Number(s.dR2)}}},
            {"verdict", VerdictName(t.verdict)},
            {"findings", findings},
        });
    }
    QJsonObject root{
        {"place", heading.place},
        {"device", heading.device},
        {"user", heading.user},
        {"from", heading.from},
        {"to", heading.to},
        {"tests", tests},
        {"notes", QJsonArray::fromStringList(campaign.notes)},
        {"overall", VerdictName(campaign.overall)},
    };
    // A campaign's, only where there is one.
    if (!heading.serial.isEmpty())
        root.insert(QStringLiteral("serial"), heading.serial);
    if (!heading.report.isEmpty())
        root.insert(QStringLiteral("report"), heading.report);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray SummaryCsv(const JudgedCampaign& campaign) {
    QStringList header = {QStringLiteral("file"),      QStringLiteral("id"),
                          QStringLiteral("time"),      QStringLiteral("step"),
                          QStringLiteral("step_text"), QStringLiteral("direction")};
    // The header has 6 test columns, then 7 per phase named like A_T1 (21 in all), then verdict
    // and findings: 29 columns.
    const char* const values[] = {"T1", "T2", "T3", "T", "R1", "R2", "found"};
    for (const char* phase : kPhases)
        for (const char* value : values)
            header << QStringLiteral("%1_%2").arg(QLatin1String(phase), QLatin1String(value));
    header << QStringLiteral("verdict") << QStringLiteral("findings");
    QString csv = header.join(u',') + QStringLiteral("\r\n");
    for (const JudgedTest& t : campaign.tests) {
        QStringList row = {
            Field(t.file),           Field(t.id),
            Field(t.time),           QString::number(t.step),
            Field(StepText(t.step)), t.up ? QStringLiteral("up") : QStringLiteral("down")};
        for (const PhaseValues& v : t.phases) {
            // An undrawn phase still takes its 7 cells, left empty, so every row matches the
            // header and the next phase stays under its own columns.
            if (!v.drawn) {
                for (int i = 0; i < 7; ++i)
                    row << QString();
                continue;
            }
            // Numbers bypass Field, so a negative value such as -1.5 stays a number and gets no '.
            row << Csv(v.T1) << Csv(v.T2) << Csv(v.T3) << Csv(v.T) << Csv(v.R1) << Csv(v.R2)
                << (v.found ? QStringLiteral("1") : QStringLiteral("0"));
        }
        QStringList texts;
        for (const Finding& f : t.findings)
            texts << f.text;
        // All of a test's findings share one cell, joined by "; ", and go through Field because a
        // text may hold a comma.
        row << VerdictName(t.verdict) << Field(texts.join(QStringLiteral("; ")));
        csv += row.join(u',') + QStringLiteral("\r\n");
    }
    return csv.toUtf8();
}
