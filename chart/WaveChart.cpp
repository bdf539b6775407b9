/*
 * A QCustomPlot chart showing three phase traces in stacked bands, twelve transition markers, a
 * dimmed baseline test and a TRuler strip at the left. RedrawChart resets the zoom, clears the
 * series, plots each drawn phase with PlotWaveform, places the markers with SetMarkers and relays
 * the ruler. The markers are kept as two-point series but painted by paintEvent, so PlaceMarker
 * only needs to repaint the old and new columns. A left drag ends in ZoomRectDone, a right drag
 * pans and the wheel is ignored; Zoomed and Unzoomed report changes to the view.
 */
#include "WaveChart.h"

#include "ChartMath.h"
#include "ChartStyle.h"

#include <QCoreApplication>
#include <QPainter>
#include <cmath>

namespace {
constexpr int kMinZoomPixels = 4; // a smaller rectangle is a click, not a zoom
} // namespace

TWaveChart::TWaveChart(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("ChartA"));
    setFocusPolicy(Qt::ClickFocus);
    setNoAntialiasingOnDrag(true);
    // Graphs 0 to 2 are the traces of phases A, B and C; the other twelve hold marker positions.
    for (int i = 0; i < 15; ++i) {
        QCPGraph* graph = addGraph();
        // The marker series hold the positions; paintEvent draws them, so that
        // moving one repaints two thin columns instead of the whole chart.
        graph->setVisible(i < 3);
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle::ssNone);
        graph->setAdaptiveSampling(true);
        graph->setAntialiased(false); // crisp one-pixel traces, exactly in their colours
        graph->setPen(i < 3 ? QPen(PhaseColor(kPhaseA + i)) : QPen(MarkerColor(), 1, Qt::DotLine));
        graph->setName(SeriesName(i));
        series_[i] = graph;
    }

    // The baseline's traces lie on a layer of their own under the shown ones.
    addLayer(QStringLiteral("baseline"), layer(QStringLiteral("main")), limBelow);
    for (int p = 0; p < 3; ++p) {
        QCPGraph* graph = addGraph();
        graph->setLayer(QStringLiteral("baseline"));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setAdaptiveSampling(true);
        graph->setAntialiased(false);
        // Halfway to white: the same phase, plainly not the shown test.
        const QColor c = PhaseColor(kPhaseA + p);
        // Pure red (255, 0, 0) becomes (255, 127, 127).
        graph->setPen(QPen(QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2),
                           1, Qt::DashLine));
        baseline_[p] = graph;
    }

    axisRect()->setAutoMargins(QCP::msNone);
    axisRect()->setBackground(Qt::NoBrush);
    xAxis->setRange(0, kTimeRange);
    xAxis->setLabel(QCoreApplication::translate("WaveChart", "(mS)"));
    xAxis->setLabelPadding(0);
    xAxis->setTickLabelPadding(2);
    yAxis->setRange(0, kLevelRange);
    yAxis->setTickLabels(false);
    // A reversed axis puts 0 at the top, so phase A's band 1..11 is drawn highest.
    yAxis->setRangeReversed(true);
    xAxis->grid()->setVisible(false);
    yAxis->grid()->setVisible(false);
    // SetBackgroundColor checks ruler_, which is only assigned further down; the ruler gets its
    // colour at its own SetColor call.
    SetBackgroundColor(background_);

    // srmCustom draws the rectangle and emits accepted without zooming by itself; ZoomRectDone
    // does the zoom.
    setSelectionRectMode(QCP::srmCustom);
    connect(selectionRect(), &QCPSelectionRect::accepted, this, &TWaveChart::ZoomRectDone);

    ruler_ = new TRuler(this);
    ruler_->setObjectName(QStringLiteral("Ruler1"));
    ruler_->setGeometry(2, 0, 33, 585);
    ruler_->SetProps({0, 3000, 0, 10, false, 8, 10});
    ruler_->SetColor(background_);
    // Mouse events over the strip belong to the chart.
    ruler_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TWaveChart::SetInverted(bool inverted) {
    inverted_ = inverted;
    // Both flips together keep A on top: inversion puts A in band 25..35, and the unreversed axis
    // draws high values at the top. Within the band the largest sample then moves from the bottom
    // edge to the top edge.
    yAxis->setRangeReversed(!inverted);
}

void TWaveChart::PlotWaveform(const TestRecord& record, int phase) {
    const auto [lower, upper] = PhaseBand(phase, inverted_);
    const std::vector<double> levels = BandLevels(record, phase, lower, upper);
    QVector<QCPGraphData> points(kSampleCount);
    for (int i = 1; i <= kSampleCount; ++i)
        points[i - 1] = {i / 10.0, levels[size_t(i - 1)]};
    QCPGraph* graph = series_[phase == kPhaseA ? 0 : phase == kPhaseB ? 1 : 2];
    // true declares the points already sorted by key.
    graph->data()->add(points, true);
    replot(rpQueuedReplot);
}

void TWaveChart::PlaceMarker(int k, int index) {
    if (k < 1 || k > 12)
        return;
    // This inverts MarkerNumber: k 1..4 is phase A, 5..8 is B and 9..12 is C.
    const int phase = (k - 1) / 4 + 1;
    const auto [lower, upper] = PhaseBand(phase, inverted_);
    QCPGraph* marker = MarkerSeries(k);
    // The old column is taken before clearing, since MarkerColumn is empty for a series with no
    // data.
    const QRect before = MarkerColumn(k);
    marker->data()->clear();
    const double x = index / 10.0;
    // Two points at the band's ends give paintEvent the vertical line to draw.
    marker->addData(x, lower);
    marker->addData(x, upper);
    update(before);
    update(MarkerColumn(k));
}

QRect TWaveChart::MarkerColumn(int k) const {
    const auto data = MarkerSeries(k)->data();
    if (data->isEmpty())
        return {};
    // Three pixels around the rounded x cover the one-pixel line that paintEvent draws at that
    // same rounded x.
    const int x = int(std::lround(xAxis->coordToPixel(data->constBegin()->key)));
    const QRect plot = axisRect()->rect();
    return QRect(x - 1, plot.top(), 3, plot.height());
}

void TWaveChart::paintEvent(QPaintEvent* event) {
    QCustomPlot::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(axisRect()->rect());
    painter.setPen(QPen(MarkerColor(), 1, Qt::DotLine));
    for (int k = 1; k <= 12; ++k) {
        const auto data = MarkerSeries(k)->data();
        // Cleared markers have no points and are skipped.
        if (data->size() < 2)
            continue;
        const auto first = data->constBegin();
        const auto last = data->constEnd() - 1;
        // Rounding matches the column MarkerColumn invalidates, so moving a marker leaves no trace
        // behind.
        const double x = double(std::lround(xAxis->coordToPixel(first->key)));
        painter.drawLine(QPointF(x, yAxis->coordToPixel(first->value)),
                         QPointF(x, yAxis->coordToPixel(last->value)));
    }
}

void TWaveChart::RedrawChart(const TestRecord& record, const TransitionMarkers& markers) {
    // Undoing the zoom first means the ruler below is laid out against the full ranges.
    UndoZoom();
    ClearSeries();
    // Phases not drawn stay empty after ClearSeries, and SetMarkers then removes their markers.
    const auto drawn = DrawnPhases(record.params.iSwitchType, record.params.iTestMode);
    for (int p = 0; p < 3; ++p)
        if (drawn[p])
            PlotWaveform(record, kPhaseA + p);
    SetMarkers(markers);
    RelayRuler(MaxSample(record));
    replot(rpQueuedReplot);
}

void TWaveChart::SetMarkers(const TransitionMarkers& markers) {
    for (int p = 0; p < 3; ++p)
        for (int j = 1; j <= 4; ++j) {
            const int k = MarkerNumber(kPhaseA + p, j);
            if (series_[p]->data()->isEmpty()) {
                if (!MarkerSeries(k)->data()->isEmpty()) {
                    // The column is repainted before the clear, while MarkerColumn can still find
                    // the marker's position.
                    update(MarkerColumn(k));
                    MarkerSeries(k)->data()->clear();
                }
            } else if (MarkerSeries(k)->data()->isEmpty() ||
                       MarkerSeries(k)->data()->constBegin()->key !=
                           markers.phase[p][j - 1] / 10.0) {
                PlaceMarker(k, markers.phase[p][j - 1]);
            }
        }
}

void TWaveChart::DrawBaseline(const TestRecord& shown, const TestRecord* baseline, int shift) {
    for (int p = 0; p < 3; ++p) {
        // Every call drops the earlier baseline; a null baseline or an undrawn phase leaves that
        // graph empty.
        baseline_[p]->data()->clear();
        if (!baseline || series_[p]->data()->isEmpty())
            continue;
        const auto [lower, upper] = PhaseBand(kPhaseA + p, inverted_);
        const std::vector<double> levels =
            LevelsOnScale(shown, *baseline, kPhaseA + p, lower, upper);
        QVector<QCPGraphData> points;
        points.reserve(kSampleCount);
        // shift moves the baseline by whole samples, and points pushed outside 1..2688 are
        // dropped; with shift 5, sample 2684 would land on 2689 and is left out.
        for (int i = 1; i <= kSampleCount; ++i)
            if (const int at = i + shift; at >= 1 && at <= kSampleCount)
                points.append({at / 10.0, levels[size_t(i - 1)]});
        baseline_[p]->data()->add(points, true);
    }
    replot(rpQueuedReplot);
}

void TWaveChart::ShowBaseline(bool shown) {
    for (QCPGraph* graph : baseline_)
        graph->setVisible(shown);
    // Showing or hiding is repainted at once rather than queued.
    replot(rpImmediateRefresh);
}

void TWaveChart::ClearSeries() {
    for (QCPGraph* graph : series_)
        graph->data()->clear();
    for (QCPGraph* graph : baseline_)
        graph->data()->clear();
    replot(rpQueuedReplot);
}

void TWaveChart::UndoZoom() {
    // Unzoomed is emitted only when the view actually changed.
    const bool was = IsZoomed();
    xAxis->setRange(0, kTimeRange);
    yAxis->setRange(0, kLevelRange);
    replot(rpQueuedReplot);
    if (was)
        emit Unzoomed();
}

bool TWaveChart::IsZoomed() const {
    // Exact comparison: any pan off the full ranges also counts as zoomed.
    return xAxis->range() != QCPRange(0, kTimeRange) || yAxis->range() != QCPRange(0, kLevelRange);
}

int TWaveChart::TopMarginPixels() const {
    return int(std::nearbyint(kTopMarginPercent * height() / 100));
}

double TWaveChart::TimeAtPixel(double x) const {
    return xAxis->pixelToCoord(x);
}

void TWaveChart::RelayRuler(qint32 maxSample) {
    const int t = TopMarginPixels();
    RulerProps props = ruler_->Props();
    // The strip is placed from the chart's own top within its parent, as the
    // layout always has; the chart sits at the top of its panel.
    const int top = y() + t - 2 - props.TopSpace;
    const int height = std::max(0, this->height() - t - kTimeAxisRoom + props.BottomSpace);
    const int width = int(std::ceil(this->width() * kLeftMarginPercent / 100));
    ruler_->setGeometry(ruler_->x(), top, width, height);
    // Axis values are passed as hundredths; a range of 9.5..18.25 gives IniAxis 950 and Partition
    // 875.
    props.IniAxis = int(std::nearbyint(yAxis->range().lower * 100));
    props.Partition = int(std::nearbyint((yAxis->range().upper - yAxis->range().lower) * 100));
    props.MaxValues = maxSample;
    props.Inverted = inverted_;
    ruler_->SetProps(props);
    ruler_->update();
}

void TWaveChart::SetBackgroundColor(const QColor& color) {
    background_ = color;
    setBackground(QBrush(color));
    if (ruler_)
        ruler_->SetColor(color);
    replot(rpQueuedReplot);
}

void TWaveChart::UpdateMargins() {
    const int top = TopMarginPixels();
    // The left margin is rounded up to match the ruler width in RelayRuler; the right margin is
    // rounded to nearest.
    const int left = int(std::ceil(width() * kLeftMarginPercent / 100));
    const int right = int(std::nearbyint(width() * kRightMarginPercent / 100));
    axisRect()->setMargins(QMargins(left, top, right, kTimeAxisRoom));
}

void TWaveChart::resizeEvent(QResizeEvent* event) {
    UpdateMargins();
    QCustomPlot::resizeEvent(event);
}

void TWaveChart::wheelEvent(QWheelEvent* event) {
    event->accept(); // dropped: the wheel neither zooms nor scrolls the chart
}

void TWaveChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The rectangle would take every press; panning needs it off.
        setSelectionRectMode(QCP::srmNone);
        panning_ = true;
        panLast_ = event->position();
    } else if (event->button() == Qt::LeftButton) {
        // The press point is kept because ZoomRectDone needs the drag's direction, which the
        // accepted rectangle does not carry.
        zoomStart_ = event->position().toPoint();
    }
    QCustomPlot::mousePressEvent(event);
    emit ChartMouseDown(event->button());
}

void TWaveChart::mouseMoveEvent(QMouseEvent* event) {
    if (panning_ && (event->buttons() & Qt::RightButton)) {
        const QPointF now = event->position();
        // Old minus new coordinate moves the range against the drag, so the content follows the
        // mouse.
        const double dx = xAxis->pixelToCoord(panLast_.x()) - xAxis->pixelToCoord(now.x());
        const double dy = yAxis->pixelToCoord(panLast_.y()) - yAxis->pixelToCoord(now.y());
        xAxis->moveRange(dx);
        yAxis->moveRange(dy);
        panLast_ = now;
        replot(rpQueuedReplot);
    }
    QCustomPlot::mouseMoveEvent(event);
    emit ChartMouseMove();
}

void TWaveChart::mouseReleaseEvent(QMouseEvent* event) {
    QCustomPlot::mouseReleaseEvent(event);
    // The base handler runs first; the rectangle mode comes back only when the right-button pan
    // ends.
    if (event->button() == Qt::RightButton) {
        panning_ = false;
        setSelectionRectMode(QCP::srmCustom);
    }
    emit ChartMouseUp(event->button());
}

void TWaveChart::ZoomRectDone(const QRect&, QMouseEvent* event) {
    const QPoint end = event->position().toPoint();
    // A leftward drag, whatever its size, means undo the zoom.
    if (end.x() < zoomStart_.x()) {
        UndoZoom();
        return;
    }
    const QRect rect = QRect(zoomStart_, end).normalized();
    if (rect.width() < kMinZoomPixels || rect.height() < kMinZoomPixels)
        return;
    xAxis->setRange(xAxis->pixelToCoord(rect.left()), xAxis->pixelToCoord(rect.right()));
    const double y1 = yAxis->pixelToCoord(rect.top());
    const double y2 = yAxis->pixelToCoord(rect.bottom());
    // min and max order the pair, because the y axis may be reversed.
    yAxis->setRange(std::min(y1, y2), std::max(y1, y2));
    replot(rpQueuedReplot);
    emit Zoomed();
}
