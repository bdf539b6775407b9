// The test on display and its markers.
#include "TestSession.h"

#include "MarkerFinder.h"

#include <QTimer>

TestSession::TestSession(DataCenter& state, QObject* parent)
    : QObject(parent), record_(state.record) {
    // Single-shot, so StoreMarkers runs once after a second of quiet whenever the timer is
    // (re)started.
    markersQuiet_ = new QTimer(this);
    markersQuiet_->setSingleShot(true);
    markersQuiet_->setInterval(1000); // one revision per second of quiet
    connect(markersQuiet_, &QTimer::timeout, this, &TestSession::StoreMarkers);
    retryWrites_ = new QTimer(this);
    retryWrites_->setSingleShot(true);
    // Also single-shot: each timeout makes one attempt to write what is pending.
    connect(retryWrites_, &QTimer::timeout, this, &TestSession::WritePending);
}

TestSession::~TestSession() = default;

void TestSession::SetParams(const TestParams& params) {
    record_.params = params;
}

void TestSession::SetUser(const QByteArray& gbk) {
    record_.strTestUser.Set(gbk);
}

void TestSession::SetPlace(const QByteArray& gbk) {
    record_.strTestAdd.Set(gbk);
}

// The undo history and the drag belong to the previous test, so both are dropped. The drawn phases
// come from the switch type and the test mode.
void TestSession::Enter() {
    undo_.clear();
    dragging_ = -1;
    record_.HasData = true;
    markers_.Reset(DrawnPhases(record_.params.iSwitchType, record_.params.iTestMode));
}

void TestSession::Show(TestSource source, const QString& path, const QByteArray& bytes) {
    // What was moved on the test before belongs to it.
    KeepAllNow();
    // The order matters: markers are kept for the old test before Enter resets them, the new test
    // enters the archive after that, and the baseline comes last so an archive lookup sees the new
    // step.
    source_ = source;
    Enter();
    Keep(source, path, bytes);
    emit testShown();
    UpdateBaseline();
}

void TestSession::Show(const TestRecord& record, TestSource source, const QString& path,
                       const QByteArray& bytes) {
    // Runs before record_ is overwritten, while the old test is still the one shown.
    KeepAllNow();
    record_ = record;
    Show(source, path, bytes);
}

void TestSession::Clear() {
    // The markers are kept while shownId_ still names this test. With HasData false,
    // UpdateBaseline then empties the baseline view.
    KeepMarkersNow();
    shownId_.clear();
    record_.HasData = false;
    record_.ClearTestData();
    markers_.Clear();
    undo_.clear();
    dragging_ = -1;
    emit testShown();
    UpdateBaseline();
}

void TestSession::ResetMarkers() {
    // A move not yet kept is kept first, for the test it was made on.
    KeepMarkersNow();
    // A reset counts as an undoable change only when the markers differ from their start; markers
    // already at their start push nothing.
    if (record_.HasData && markers_.Value() != StartMarkers(record_.params))
        Remember(markers_.Value());
    markers_.Reset(DrawnPhases(record_.params.iSwitchType, record_.params.iTestMode));
    Moved();
}

bool TestSession::MoveMarker(int phase, int j, int index) {
    const TransitionMarkers before = markers_.Value();
    if (!record_.HasData || !markers_.Move(phase, j, index))
        return false;
    // A drag is one undo step. The first move of marker j=2 of phase 1 saves `before` and sets
    // dragging_ to 6, and later moves of that marker skip Remember until EndDrag or another marker
    // moves.
    if (dragging_ != 4 * phase + j)
        Remember(before, 4 * phase + j);
    markers_.SetHow(MarkerMove::Hand);
    Moved();
    MarkersMoved(MarkerMove::Hand);
    return true;
}

FoundPlacement TestSession::PlaceFound() {
    FoundPlacement placement;
    if (!record_.HasData)
        return placement;
    const TransitionMarkers before = markers_.Value();
    placement.drawn = markers_.Drawn();
    const auto searches = SearchDrawnMarkers(record_);
    for (int p = 0; p < 3; ++p) {
        placement.declined[p] = searches[p].declined;
        // No transition: its markers stay where they are.
        const auto& found = searches[p].found;
        // Set is called without anyPhase, so only drawn phases can take found markers. Quality is
        // recorded only for phases that were placed.
        if (found && markers_.Set(p, found->t)) {
            placement.placed[p] = true;
            placement.quality[p] = found->quality;
        }
    }
    // The state before the search is saved and an Auto move recorded only if at least one phase
    // was placed; Moved runs either way.
    if (placement.placed != std::array<bool, 3>{}) {
        Remember(before);
        markers_.SetHow(MarkerMove::Auto);
        MarkersMoved(MarkerMove::Auto);
    }
    Moved();
    return placement;
}

bool TestSession::PlaceMarkers(int phase, const std::array<int, 4>& t) {
    const TransitionMarkers before = markers_.Value();
    // anyPhase is true, so a phase the test does not draw accepts the markers too.
    if (!record_.HasData || !markers_.Set(phase, t, true))
        return false;
    Remember(before);
    markers_.SetHow(MarkerMove::Hand);
    Moved();
    MarkersMoved(MarkerMove::Hand);
    return true;
}

void TestSession::Remember(const TransitionMarkers& before, int dragged) {
    constexpr qsizetype kMostUndone = 100;
    // A state equal to the last saved one is not pushed again. Past 100 entries the oldest is
    // dropped, so a 101st push removes the first.
    if (undo_.isEmpty() || undo_.last() != before)
        undo_ << before;
    if (undo_.size() > kMostUndone)
        undo_.removeFirst();
    dragging_ = dragged;
}

bool TestSession::UndoMarkers() {
    if (!record_.HasData || undo_.isEmpty())
        return false;
    const TransitionMarkers back = undo_.takeLast();
    // Every phase is restored, drawn or not; the restore counts as a move by hand.
    for (int p = 0; p < 3; ++p)
        markers_.Set(p, back.phase[p], true);
    dragging_ = -1;
    markers_.SetHow(MarkerMove::Hand);
    Moved();
    MarkersMoved(MarkerMove::Hand);
    return true;
}

TransitionResults TestSession::Results() const {
    // Computed fresh on each call from the current markers and record.
    return ComputeResults(markers_.Value(), record_);
}

ShownTest TestSession::Shown(ChartColor color, bool inverted, int brand) const {
    ShownTest shown = ShownTestOf(record_, markers_.Value(), inverted, color, brand);
    // What the archive says the test is of goes into the document.
    if (record_.HasData)
        if (const auto note = ShownAnnotation()) {
            shown.device = note->device;
            shown.report = note->report;
        }
    return shown;
}

void TestSession::Moved() {
    emit markersChanged();
    // Without a test there are no results to announce. UpdateBaseline judges the new markers
    // against the baseline.
    if (record_.HasData)
        emit resultsChanged();
    UpdateBaseline();
}
