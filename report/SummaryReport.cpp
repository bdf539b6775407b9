/*
 * Builds an A4 summary as PDF bytes in memory, and judges the inputs that fill it. Pages holds a
 * painter scaled to millimetres and a running y cursor. Each section draws at that cursor,
 * advances it itself, and calls Need first so that a block that won't fit starts a new page.
 * SummaryPdf runs the sections in order: the heading; then, per direction, a table and two plots;
 * then the findings as text; then the waveforms of failing tests. JudgeSummary produces the
 * SummaryPages those sections read, and WriteSummaryPdf passes the bytes to a file writer.
 */
#include "SummaryReport.h"

#include "SummaryPlot.h"

#include "ChartStyle.h"
#include "FileTarget.h"
#include "Helpers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <cmath>

namespace {

// These are millimetres of an A4 page: the text width is 180 and the bottom limit is 282.
constexpr double kPageWidth = 210, kPageHeight = 297, kMargin = 15;
constexpr double kWidth = kPageWidth - 2 * kMargin;
constexpr double kBottom = kPageHeight - kMargin;

const char* const kPhaseNames[] = {"A", "B", "C"};
// These names follow PhaseValue's index order. Failed also matches them against a finding's value.
const char* const kValueNames[] = {"T1", "T2", "T3", "T", "R1", "R2"};

// Draws in millimetres from the page's top left, a page at a time.
class Pages {
public:
    explicit Pages(QPdfWriter& writer) : writer_(writer), painter_(&writer) {
        // This gives dots per millimetre: at 600 dpi, 600/25.4 ≈ 23.6, so every coordinate below
        // is in millimetres.
        const double scale = writer.resolution() / 25.4;
        painter_.scale(scale, scale);
        painter_.setRenderHint(QPainter::Antialiasing);
        y_ = kMargin;
    }
    QPainter& P() { return painter_; }
    double Resolution() const { return writer_.resolution(); }
    // This returns a reference, so callers move the cursor themselves after drawing.
    double& Y() { return y_; }
    // Room for `height` more millimetres, on a new page when not on this one.
    void Need(double height) {
        // With y at 280, Need(4.2) reaches 284.2, which is over 282, so a new page starts at y =
        // 15. A block taller than a page still just gets a fresh page.
        if (y_ + height <= kBottom)
            return;
        writer_.newPage();
        y_ = kMargin;
    }
    void Font(double points, bool bold = false) {
        SetPlotFont(painter_, writer_.resolution(), points, bold);
    }
    void Text(double x, double w, double h, const QString& text, int align = Qt::AlignLeft) {
        // The text is vertically centred in a strip of height h starting at the current y.
        DrawPlotText(painter_, QRectF(x, y_, w, h), int(align) | Qt::AlignVCenter, text);
    }

private:
    QPdfWriter& writer_;
    QPainter painter_;
    double y_;
};

void Heading(Pages& pages, const SummaryPages& s) {
    QPainter& p = pages.P();
    pages.Font(14, true);
    pages.Text(kMargin, kWidth, 9,
               QCoreApplication::translate("SummaryReport", "有载分接开关过渡过程测试汇总"),
               Qt::AlignHCenter);
    pages.Y() += 11;
    pages.Font(9);
    const SummaryHeading& h = s.heading;
    const QString lines[] = {
        QCoreApplication::translate("SummaryReport", "测试地点：%1").arg(h.place),
        QCoreApplication::translate("SummaryReport", "被试设备：%1").arg(h.device),
        QCoreApplication::translate("SummaryReport", "测试时间：%1 至 %2").arg(h.from, h.to),
        QCoreApplication::translate("SummaryReport", "测试人员：%1").arg(h.user),
    };
    // i % 2 picks the column. After the second line the cursor drops 5.5 mm, so place and device
    // form one row and time and engineer the next.
    for (int i = 0; i < 4; ++i) {
        pages.Text(kMargin + (i % 2) * kWidth / 2, kWidth / 2, 5, lines[i]);
        if (i == 1)
            pages.Y() += 5.5;
    }
    // A campaign names its tap changer's serial number and the report.
    if (!h.serial.isEmpty() || !h.report.isEmpty()) {
        pages.Y() += 5.5;
        pages.Text(kMargin, kWidth / 2, 5,
                   QCoreApplication::translate("SummaryReport", "出厂编号：%1").arg(h.serial));
        pages.Text(kMargin + kWidth / 2, kWidth / 2, 5,
                   QCoreApplication::translate("SummaryReport", "报告编号：%1").arg(h.report));
    }
    pages.Y() += 11;
    pages.Font(10, true);
    // Each bool adds 0 or 1, so these count Fail and Unknown verdicts.
    int failing = 0, unknown = 0;
    for (const JudgedTest& t : s.campaign.tests) {
        failing += t.verdict == Verdict::Fail;
        unknown += t.verdict == Verdict::Unknown;
    }
    pages.Text(kMargin, kWidth, 6,
               QCoreApplication::translate("SummaryReport",
                                           "结论：%1（共 %2 次测试，不合格 %3 次，无法判断 %4 次）")
                   .arg(VerdictText(s.campaign.overall))
                   .arg(s.campaign.tests.size())
                   .arg(failing)
                   .arg(unknown));
    pages.Y() += 8;
    p.setPen(QPen(Qt::black, 0.3));
    p.drawLine(QPointF(kMargin, pages.Y()), QPointF(kMargin + kWidth, pages.Y()));
    pages.Y() += 3;
}

// A cell counts as failed when any finding names its phase (0..2) and value name. Findings of the
// "markers" rule never mark a cell.
bool Failed(const JudgedTest& t, int phase, const char* value) {
    for (const Finding& f : t.findings)
        if (f.rule != u"markers" && f.phase == phase && f.value == QLatin1String(value))
            return true;
    return false;
}

void Table(Pages& pages, const QList<const JudgedTest*>& tests, const QString& title) {
    QPainter& p = pages.P();
    const double stepWidth = 16, verdictWidth = 14;
    // 18 columns: three phases times six values. (180 − 16 − 14)/18 ≈ 8.33 mm each.
    const double cell = (kWidth - stepWidth - verdictWidth) / 18;
    const double row = 4.6;
    // Room for the title, the header and one row, so a title never ends a page alone.
    pages.Need(2 * row + 8);
    pages.Font(10, true);
    pages.Text(kMargin, kWidth, 6, title);
    pages.Y() += 7;
    const auto header = [&] {
        pages.Font(6.5, true);
        p.setPen(QPen(Qt::black, 0.2));
        pages.Text(kMargin, stepWidth, row, QCoreApplication::translate("SummaryReport", "分接"),
                   Qt::AlignHCenter);
        for (int ph = 0; ph < 3; ++ph)
            for (int i = 0; i < 6; ++i)
                pages.Text(kMargin + stepWidth + (ph * 6 + i) * cell, cell, row,
                           QStringLiteral("%1 %2").arg(QLatin1String(kPhaseNames[ph]),
                                                       QLatin1String(kValueNames[i])),
                           Qt::AlignHCenter);
        pages.Text(kMargin + kWidth - verdictWidth, verdictWidth, row,
                   QCoreApplication::translate("SummaryReport", "结论"), Qt::AlignHCenter);
        pages.Y() += row;
        p.drawLine(QPointF(kMargin, pages.Y()), QPointF(kMargin + kWidth, pages.Y()));
    };
    header();
    for (const JudgedTest* t : tests) {
        // Need(kPageHeight) always exceeds the bottom, so it forces a new page, and the header is
        // repeated there.
        if (pages.Y() + row > kBottom) {
            pages.Need(kPageHeight);
            header();
        }
        pages.Font(6.5);
        pages.Text(kMargin, stepWidth, row, StepText(t->step), Qt::AlignHCenter);
        for (int ph = 0; ph < 3; ++ph) {
            const PhaseValues& v = t->phases[ph];
            for (int i = 0; i < 6; ++i) {
                const double x = kMargin + stepWidth + (ph * 6 + i) * cell;
                // A phase not drawn leaves its six cells blank. One drawn but not found shows a
                // dash in each.
                if (!v.drawn)
                    continue;
                const bool bad = Failed(*t, ph, kValueNames[i]);
                pages.Font(6.5, bad);
                const QString text = !v.found
                                         ? QStringLiteral("—")
                                         : QString::number(PhaseValue(v, i), 'f', i < 4 ? 1 : 2);
                pages.Text(x, cell, row, text, Qt::AlignHCenter);
                if (bad)
                    p.drawRect(QRectF(x + 0.4, pages.Y() + 0.4, cell - 0.8, row - 0.8));
            }
        }
        // Any verdict other than Pass is drawn bold.
        pages.Font(6.5, t->verdict != Verdict::Pass);
        pages.Text(kMargin + kWidth - verdictWidth, verdictWidth, row, VerdictText(t->verdict),
                   Qt::AlignHCenter);
        pages.Y() += row;
    }
    p.drawLine(QPointF(kMargin, pages.Y()), QPointF(kMargin + kWidth, pages.Y()));
    pages.Y() += 4;
}

void Waveforms(Pages& pages, const JudgedTest& t, const TestRecord& record, QRectF box) {
    QPainter& p = pages.P();
    p.save();
    DrawPlotFrame(p, pages.Resolution(), box,
                  QStringLiteral("%1  %2").arg(StepText(t.step), t.time));
    // Around the transition: from 5 ms before the first t1 to 5 ms after the last t4.
    int from = kSampleCount, to = 1;
    for (const PhaseValues& v : t.phases)
        if (v.found) {
            from = std::min(from, v.t[0] - 50);
            to = std::max(to, v.t[3] + 50);
        }
    // With no found phase the window stays inverted, and the whole record is shown. It is then
    // clamped to samples 1..kSampleCount.
    if (to <= from) {
        from = 1;
        to = kSampleCount;
    }
    from = std::max(1, from);
    to = std::min(kSampleCount, to);
    // The scale starts at 1, so it is never zero. Samples are capped at 20000 both here and in
    // at(), so the scale never exceeds 20000 and taller samples are drawn at the top.
    double high = 1;
    for (int ph = 0; ph < 3; ++ph)
        if (t.phases[ph].drawn)
            for (int i = from; i <= to; ++i)
                high = std::max(high, double(std::min(record.SampleAt(ph + 1, i), 20000)));
    const QRectF inner = box.adjusted(1, 1, -1, -1);
    // Each phase keeps its own third, by index, whether or not the other phases are drawn.
    const double band = inner.height() / 3;
    for (int ph = 0; ph < 3; ++ph) {
        if (!t.phases[ph].drawn)
            continue;
        const double top = inner.top() + ph * band;
        // x is spread over from..to. y rises from the band's bottom, and band − 1 keeps the
        // highest sample 1 mm below the band above.
        const auto at = [&](int i, double v) {
            return QPointF(inner.left() + (i - from) * inner.width() / std::max(1, to - from),
                           top + band - std::min(v, high) * (band - 1) / high);
        };
        QPainterPath line;
        for (int i = from; i <= to; ++i)
            i == from ? line.moveTo(at(i, record.SampleAt(ph + 1, i)))
                      : line.lineTo(at(i, record.SampleAt(ph + 1, i)));
        p.setPen(QPen(PhaseColor(ph + 1).darker(160), 0.2, kPhaseLineStyles[ph]));
        p.drawPath(line);
        p.setPen(QPen(Qt::black, 0.15, Qt::DotLine));
        // Dotted verticals mark the phase's t markers, only for a found phase and only inside the
        // window.
        if (t.phases[ph].found)
            for (int m : t.phases[ph].t)
                if (m >= from && m <= to)
                    p.drawLine(QPointF(at(m, 0).x(), top), QPointF(at(m, 0).x(), top + band));
        pages.Font(5.5);
        p.setPen(Qt::black);
        p.drawText(QRectF(inner.left() + 0.5, top, 4, 3), Qt::AlignLeft | Qt::AlignTop,
                   QLatin1String(kPhaseNames[ph]));
    }
    p.restore();
}

} // namespace

// The writer and Pages live in this inner scope. The painter ends and the PDF is completed before
// the bytes are returned.
QByteArray SummaryPdf(const SummaryPages& s) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Zero margins put the painter's origin at the page corner, so kMargin is the only margin.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(), QPageLayout::Millimeter));
        writer.setTitle(
            QCoreApplication::translate("SummaryReport", "有载分接开关过渡过程测试汇总"));
        writer.setCreator(QStringLiteral("oltc"));
        // The resolution must be set before Pages is built, because its constructor reads it for
        // the scale.
        writer.setResolution(600);
        Pages pages(writer);
        Heading(pages, s);
        // Raising tests come first, then lowering tests. A direction with no tests gets no table
        // and no plots.
        for (const bool up : {true, false}) {
            QList<const JudgedTest*> tests;
            for (const JudgedTest& t : s.campaign.tests)
                if (t.up == up)
                    tests << &t;
            if (tests.isEmpty())
                continue;
            // One text per direction: in words a direction is "raise" or "lower".
            Table(pages, tests,
                  up ? QCoreApplication::translate("SummaryReport", "分接方向 ->")
                     : QCoreApplication::translate("SummaryReport", "分接方向 <-"));
            QList<JudgedTest> baselines;
            for (const JudgedTest& b : s.baselines)
                if (b.up == up)
                    baselines << b;
            // 58 mm covers the 5 mm gap and the 48 mm plots with their title strip. Each plot is
            // (180 − 8)/2 = 86 mm wide.
            pages.Need(58);
            pages.Y() += 5;
            const double w = (kWidth - 8) / 2;
            DrawSummaryPlot(pages.P(), pages.Resolution(), QRectF(kMargin, pages.Y(), w, 48), tests,
                            baselines, SummaryPlotKind::Time, up);
            DrawSummaryPlot(pages.P(), pages.Resolution(),
                            QRectF(kMargin + w + 8, pages.Y(), w, 48), tests, baselines,
                            SummaryPlotKind::Resistance, up);
            pages.Y() += 54;
        }
        // The findings in words.
        pages.Need(14);
        pages.Font(10, true);
        pages.Text(kMargin, kWidth, 6, QCoreApplication::translate("SummaryReport", "判断依据"));
        pages.Y() += 7;
        pages.Font(7.5);
        // The campaign's notes come first, then every finding of every test, prefixed with its
        // step.
        QStringList lines = s.campaign.notes;
        for (const JudgedTest& t : s.campaign.tests)
            for (const Finding& f : t.findings)
                lines << QStringLiteral("%1  %2").arg(StepText(t.step), f.text);
        if (lines.isEmpty())
            lines << QCoreApplication::translate("SummaryReport", "所有测试均在允许范围之内。");
        for (const QString& line : lines) {
            pages.Need(4.2);
            pages.Text(kMargin, kWidth, 4, line);
            pages.Y() += 4.2;
        }
        // The waveforms of each failing test, two to a row.
        int column = 0;
        for (const JudgedTest& t : s.campaign.tests) {
            // A failing test whose samples are missing is skipped, not drawn empty.
            const auto record = s.records.value(t.id);
            if (t.verdict != Verdict::Fail || !record)
                continue;
            // A left column opens a row: room is made for it, and 7 mm is left for the title strip
            // above the frames.
            if (column == 0) {
                pages.Need(46);
                pages.Y() += 7;
            }
            const double w = (kWidth - 8) / 2;
            Waveforms(pages, t, *record, QRectF(kMargin + column * (w + 8), pages.Y(), w, 36));
            // The cursor moves down only after the right column. An odd last picture leaves it
            // where it is, since nothing follows.
            column = 1 - column;
            if (column == 0)
                pages.Y() += 38;
        }
    }
    return bytes;
}

SummaryPages JudgeSummary(const SummaryInputs& in) {
    SummaryPages pages;
    pages.campaign = JudgeCampaign(in.tests, in.profile, in.baselines);
    pages.heading = HeadingOf(pages.campaign, in.device);
    if (in.campaign) {
        const SummaryHeading& c = *in.campaign;
        // Each non-empty campaign field replaces the matching heading field. The test time range
        // is never replaced.
        for (const auto& [text, field] : {std::pair{c.place, &pages.heading.place},
                                          {c.device, &pages.heading.device},
                                          {c.user, &pages.heading.user},
                                          {c.serial, &pages.heading.serial},
                                          {c.report, &pages.heading.report}})
            if (!text.isEmpty())
                *field = text;
    }
    // Baselines are judged with the same profile as the tests, so their values compare.
    for (const TestToJudge& b : in.baselines)
        pages.baselines << JudgeTest(b, in.profile);
    // Samples are keyed by test id. With a repeated id, the later test's record is kept.
    for (const TestToJudge& t : in.tests)
        pages.records.insert(t.id, t.record);
    return pages;
}

bool WriteSummaryPdf(const QString& path, const SummaryPages& pages, QString* error) {
    // The whole-file writer refuses a target that is not a regular file.
    return WriteWholeFile(path, SummaryPdf(pages), error);
}
