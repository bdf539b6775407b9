// The plots of a summary, on a page and in a window alike.
#include "SummaryPlot.h"

#include "ChartStyle.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// Labels for phases 0, 1 and 2, written in the key above each plot.
const char* const kPhaseNames[] = {"A", "B", "C"};

// The tap the operation reaches: "3 -> 4" reaches 4, "3 <- 4" reaches 3.
int TapReached(const JudgedTest& t) {
    // Up: step 6 gives 6/2+1 = 4. Down: step 6 gives 6/2 = 3. Integer division makes each even
    // step and the odd step after it reach the same tap.
    return t.up ? t.step / 2 + 1 : t.step / 2;
}

} // namespace

// The index must lie in 0..5: 0..3 pick T1, T2, T3 and T, and 4 and 5 pick R1 and R2. The index is
// not checked.
double PhaseValue(const PhaseValues& phase, int index) {
    const double values[] = {phase.T1, phase.T2, phase.T3, phase.T, phase.R1, phase.R2};
    return values[index];
}

void SetPlotFont(QPainter& painter, double resolution, double points, bool bold) {
    QFont font(SongtiFamily());
    // The painter is scaled by resolution/25.4, so the size is divided by that factor here. At 600
    // dpi, 10 points becomes 10·25.4/600 ≈ 0.423, and the scale of about 23.6 turns that back into
    // 10 points on the page.
    font.setPointSizeF(points * 25.4 / resolution);
    font.setBold(bold);
    painter.setFont(font);
}

void DrawPlotText(QPainter& p, const QRectF& box, int align, const QString& text) {
    const QFont font = p.font();
    // The result is cached per family for the whole run, so the font database is asked only the
    // first time a family is drawn. A family counts as having a bold face when any of its style
    // names contains "Bold" in any case.
    static QHash<QString, bool> boldFaces;
    const auto known = boldFaces.constFind(font.family());
    const bool boldFace =
        known != boldFaces.constEnd() ? *known : *boldFaces.insert(font.family(), [&] {
            for (const QString& style : QFontDatabase::styles(font.family()))
                if (style.contains(u"Bold", Qt::CaseInsensitive))
                    return true;
            return false;
        }());
    // Regular text, and bold text in a family that has a real bold face, go straight to drawText.
    if (!font.bold() || boldFace) {
        p.drawText(box, align, text);
        return;
    }
    // A family without a bold face: the regular glyphs with their outlines
    // drawn over by a pen an em's twentieth wide, once. Qt's own emboldening
    // draws each glyph twice, which a PDF viewer shows as a double outline.
    QFont regular = font;
    regular.setBold(false);
    const QFontMetricsF metrics(regular, p.device());
    const double width = metrics.horizontalAdvance(text);
    // Alignment is done by hand because a path has no box. With the box's left at 10, a width of
    // 40 and text 20 wide, centred text starts at 30 − 10 = 20.
    const double x = align & Qt::AlignHCenter ? box.center().x() - width / 2
                     : align & Qt::AlignRight ? box.right() - width
                                              : box.left();
    // This is the baseline. Bottom-aligned text sits one descent above the bottom, top-aligned
    // text one ascent below the top. Otherwise the glyphs' visible height is centred on the box's
    // middle.
    const double y = align & Qt::AlignBottom ? box.bottom() - metrics.descent()
                     : align & Qt::AlignTop
                         ? box.top() + metrics.ascent()
                         : box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    QPainterPath path;
    path.addText(QPointF(x, y), regular, text);
    p.save();
    p.setFont(regular);
    p.drawText(QPointF(x, y), text); // the text stays text: found, copied, read aloud
    // The outline pen is a twentieth of the line height wide, with round caps and joins so corners
    // don't spike.
    p.strokePath(path, QPen(p.pen().color(), metrics.height() / 20, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
    p.restore();
}

// The title is drawn bold at 7 points in a 5 mm strip just above the box, resting on the box's top
// edge.
void DrawPlotFrame(QPainter& p, double resolution, QRectF box, const QString& title) {
    p.setPen(QPen(Qt::black, 0.25));
    p.drawRect(box);
    SetPlotFont(p, resolution, 7, true);
    DrawPlotText(p, QRectF(box.left(), box.top() - 5, box.width(), 5),
                 Qt::AlignLeft | Qt::AlignBottom, title);
}

void DrawSummaryPlot(QPainter& p, double resolution, QRectF box,
                     const QList<const JudgedTest*>& tests, const QList<JudgedTest>& baselines,
                     SummaryPlotKind kind, bool up) {
    const bool time = kind == SummaryPlotKind::Time;
    // The indices are those of PhaseValue: 3 is T, 4 and 5 are R1 and R2.
    const QList<int> values = time ? QList<int>{3} : QList<int>{4, 5};
    const QString direction = up ? QStringLiteral("->") : QStringLiteral("<-");
    const QString title =
        time ? QCoreApplication::translate("SummaryPlot", "过渡时间 T %1 (ms)").arg(direction)
             : QCoreApplication::translate("SummaryPlot", "过渡电阻 R1、R2 %1 (Ω)").arg(direction);
    p.save();
    DrawPlotFrame(p, resolution, box, title);
    // The sentinels are overwritten by the first found value and tap. If nothing is found they
    // stay crossed, and the plot ends below.
    double low = 1e300, high = -1e300;
    int first = 999, last = -1;
    for (const JudgedTest* t : tests) {
        first = std::min(first, TapReached(*t));
        last = std::max(last, TapReached(*t));
        for (const PhaseValues& v : t->phases)
            if (v.found)
                for (int i : values) {
                    low = std::min(low, PhaseValue(v, i));
                    high = std::max(high, PhaseValue(v, i));
                }
    }
    // With no tests, last stays −1. With tests but no phase found, high stays below low. Either
    // way only the frame and title are drawn.
    if (last < 0 || high < low) {
        p.restore();
        return;
    }
    // A flat series would make the y divisor zero. Widening the range by 1 keeps it finite.
    if (high - low < 1e-9)
        high = low + 1;
    // The range is padded by 10% each side: values 20..30 become 19..31, so no mark sits on the
    // frame.
    const double pad = (high - low) * 0.1;
    low -= pad;
    high += pad;
    // A single tap would make the x divisor zero. Widening it to two taps puts the points on the
    // left edge.
    if (last == first)
        ++last;
    // The inner area leaves 9 mm on the left for value labels and 9 mm below for tap numbers and
    // the axis caption.
    const QRectF inner = box.adjusted(9, 2, -2, -9);
    const auto at = [&](int tap, double v) {
        return QPointF(inner.left() + (tap - first) * inner.width() / (last - first),
                       inner.bottom() - (v - low) * inner.height() / (high - low));
    };
    SetPlotFont(p, resolution, 5.5);
    // Five gridlines are drawn, at the quarters of the padded range. Each is labelled to the left
    // of the inner area.
    for (int k = 0; k <= 4; ++k) {
        const double v = low + (high - low) * k / 4;
        const QPointF point = at(first, v);
        p.setPen(QPen(QColor(200, 200, 200), 0.1));
        p.drawLine(QPointF(inner.left(), point.y()), QPointF(inner.right(), point.y()));
        p.setPen(Qt::black);
        p.drawText(QRectF(box.left(), point.y() - 2, 8.5, 4), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', values.front() < 4 ? 1 : 2));
    }
    // This keeps the tap labels to about nine. For taps 1..19, (19 − 1)/8 = 2 labels 1, 3, …, 19.
    // A span under 16 labels every tap.
    const int every = std::max(1, (last - first) / 8);
    for (int tap = first; tap <= last; tap += every) {
        const QPointF point = at(tap, low);
        p.drawText(QRectF(point.x() - 6, inner.bottom() + 0.5, 12, 4), Qt::AlignHCenter,
                   QString::number(tap));
    }
    p.drawText(QRectF(inner.left(), inner.bottom() + 4.5, inner.width(), 4), Qt::AlignHCenter,
               QCoreApplication::translate("SummaryPlot", "到达的分接位置"));
    // There is one line per phase and per value: three lines for T, and six for R1 and R2.
    for (int ph = 0; ph < 3; ++ph)
        for (int i : values) {
            QPainterPath line;
            bool started = false;
            for (const JudgedTest* t : tests) {
                const PhaseValues& v = t->phases[ph];
                if (!v.found)
                    continue;
                const QPointF point = at(TapReached(*t), PhaseValue(v, i));
                // Points join in the order the tests are given, not sorted by tap. The first found
                // point opens the path.
                started ? line.lineTo(point) : line.moveTo(point);
                started = true;
                // A mark of its own per phase: circle, square, triangle.
                p.setPen(QPen(PhaseColor(ph + 1).darker(160), 0.25));
                const QRectF mark(point.x() - 0.7, point.y() - 0.7, 1.4, 1.4);
                if (ph == 0)
                    p.drawEllipse(mark);
                else if (ph == 1)
                    p.drawRect(mark);
                else
                    p.drawPolygon(QPolygonF({QPointF(point.x(), point.y() - 0.8),
                                             QPointF(point.x() - 0.8, point.y() + 0.7),
                                             QPointF(point.x() + 0.8, point.y() + 0.7)}));
            }
            // R2's line is drawn thinner than T's or R1's, so the two resistances of a phase can
            // be told apart.
            p.setPen(
                QPen(PhaseColor(ph + 1).darker(160), i == 5 ? 0.2 : 0.35, kPhaseLineStyles[ph]));
            p.setBrush(Qt::NoBrush);
            p.drawPath(line);
            QPainterPath base;
            bool based = false;
            for (const JudgedTest& b : baselines) {
                const PhaseValues& v = b.phases[ph];
                // A baseline counts only if it is of this plot's direction and its tap falls
                // inside the tested taps, so the x axis keeps its scale.
                if (!v.found || b.up != up || TapReached(b) < first || TapReached(b) > last)
                    continue;
                const QPointF point = at(TapReached(b), PhaseValue(v, i));
                based ? base.lineTo(point) : base.moveTo(point);
                based = true;
            }
            if (based) {
                p.setPen(QPen(QColor(120, 120, 120), 0.2, Qt::DashDotLine));
                p.drawPath(base);
            }
        }
    // The key: phase, line style and mark.
    SetPlotFont(p, resolution, 5.5);
    // Key entries sit 12 mm apart, ending 36 mm left of the box's right edge, in the strip the
    // title shares.
    for (int ph = 0; ph < 3; ++ph) {
        const double x = box.right() - 36 + ph * 12;
        p.setPen(QPen(PhaseColor(ph + 1).darker(160), 0.35, kPhaseLineStyles[ph]));
        p.drawLine(QPointF(x, box.top() - 2), QPointF(x + 5, box.top() - 2));
        p.setPen(Qt::black);
        p.drawText(QRectF(x + 5.5, box.top() - 4, 6, 4), Qt::AlignLeft | Qt::AlignVCenter,
                   QLatin1String(kPhaseNames[ph]));
    }
    p.restore();
}
