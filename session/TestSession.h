#pragma once

#include "Archive.h"
#include "Judge.h"
#include "MarkerFinder.h"
#include "PendingWrites.h"
#include "SessionMarkers.h"
#include "ShownTest.h"
#include "UDataCenter.h"

#include <QObject>
#include <memory>
#include <optional>

class QTimer;

// What the comparison with a baseline shows over the test on display.
struct BaselineView {
    bool shown = false;                       // a verdict, or that no baseline was found
    std::shared_ptr<const TestRecord> record; // drawn under the test; null when none
    int shift = 0;  // samples the baseline is moved by, to align the first t1
    QString said;   // the verdict, short: phases and values
    QString detail; // the baseline's name, the verdict and the findings in words
};

// Where found markers went: the phases drawn, those placed, how clearly
// each placed one's transition stood out (1 is the finder's bar), and why
// the finder found none on a drawn phase.
struct FoundPlacement {
    std::array<bool, 3> drawn{}, placed{};
    std::array<double, 3> quality{};
    std::array<MarkerDecline, 3> declined{};
};

// The test being worked on, below any window: the record on display, its
// markers, its place in the archive with the markers kept for it, and the
// comparison with a baseline. The main window, and whatever else shows a
// test, drive it with one command per road and draw what its signals say.
// The record is the program's one current record (the data centre's): the
// session is the only code that writes it.
class TestSession : public QObject {
    Q_OBJECT
public:
    explicit TestSession(DataCenter& state, QObject* parent = nullptr);
    ~TestSession() override;

    const TestRecord& Record() const { return record_; }
    bool HasData() const { return record_.HasData; }
    // The parameters and header texts the panel reads into the record.
    void SetParams(const TestParams& params);
    void SetUser(const QByteArray& gbk);
    void SetPlace(const QByteArray& gbk);
    // The record a conversation with the tester fills where it stands, block
    // by block (what arrived stays, as the tester sent it); Show(source)
    // follows when the test is whole.
    TestRecord& RecordToFill() { return record_; }

    // A test on display: the record as filled (live, history), or this one
    // (a file, as read). It enters the archive, as `bytes` when given; its
    // markers stand at their start.
    void Show(TestSource source, const QString& path = {}, const QByteArray& bytes = {});
    void Show(const TestRecord& record, TestSource source, const QString& path = {},
              const QByteArray& bytes = {});
    // A test of the archive; false (and said) when it cannot be read.
    bool ShowArchived(const QString& id);
    // No test on display ("新建测试", a changed parameter).
    void Clear();
    // The record was saved under `path`: kept as the file holds it, and the
    // markers on display go on with it.
    void Saved(const QString& path);
    TestSource Source() const { return source_; }

    // The markers, whoever moves them; each move keeps their order.
    const SessionMarkers& Markers() const { return markers_; }
    // Back to their start (a redraw); what was moved before is kept first.
    void ResetMarkers();
    bool MoveMarker(int phase, int j, int index); // phase 0..2, j 0..3: by hand
    FoundPlacement PlaceFound();                  // on the edges the waveforms show
    // A phase's four markers as given (the command line), when in order; a
    // phase the test does not draw takes them too, as its results are asked for.
    bool PlaceMarkers(int phase, const std::array<int, 4>& t);
    // The markers the archive keeps for the test on display, on the phases
    // it keeps them for; nothing when there are none.
    std::optional<std::array<bool, 3>> RestoreKept();
    // The markers as they stood before the last change of this test's
    // markers (a drag of one marker is one change); false when none is left.
    bool UndoMarkers();
    void EndDrag() { dragging_ = -1; } // the next move starts another change
    // The archive keeps markers for the test on display that are not shown.
    bool KeptNotShown() const;
    TransitionResults Results() const;
    // What a report, an export or the command line copies of the test on display.
    ShownTest Shown(ChartColor color, bool inverted, int brand) const;

    // The archive every test that is shown enters; null while it cannot be
    // opened. Its trouble is said by `trouble`.
    bool OpenArchive(const QString& file);
    Archive* TestArchive() const { return archive_.get(); }
    QString ShownId() const { return shownId_; }
    std::optional<Annotation> ShownAnnotation() const;
    // The markers kept for a test, phase by phase (those that wait among them).
    std::optional<MarkerRevision> KeptMarkersOf(const QString& id);
    // The tests the archive marks as baselines of a device (of a place when
    // the device is not known), ready for the judge.
    QList<TestToJudge> ArchivedBaselines(const QString& device, const QString& place);
    // Keeps the markers just moved and writes what waits (one try).
    void KeepAllNow();
    int Waiting() const { return pending_.Size(); }
    // Why the archive cannot be used or written, with what waits; empty when well.
    QString Trouble() const;

    // The shown test against a baseline: the archive's of its tap step (of
    // its device, else its place), again for each test shown; or a file's.
    bool CompareWithArchive();
    bool CompareWithFile(const QString& path);
    void EndComparison();
    bool Comparing() const { return baseline_.has_value() || baselineFromArchive_; }
    const BaselineView& Baseline() const { return view_; }

signals:
    void testShown();      // a test on display, or none: everything below changed
    void markersChanged(); // the markers moved
    void resultsChanged(); // the results of a test on display changed
    void baselineChanged();
    void trouble(const QString& said); // the archive's trouble, empty when it is well

private:
    void Enter();
    void Keep(TestSource source, const QString& path, const QByteArray& bytes);
    void ShowingArchived(const QString& id);
    void MarkersMoved(MarkerMove how);
    void KeepMarkersNow();
    void StoreMarkers();
    void WritePending();
    void SayTrouble(const QString& why);
    void SayWell();
    void Moved(); // markersChanged, resultsChanged and the baseline
    bool LookUpArchivedBaseline();
    // The markers before a change, to go back to; `dragged` names the marker
    // a drag moves, whose next moves belong to the same change.
    void Remember(const TransitionMarkers& before, int dragged = -1);
    void UpdateBaseline();

    TestRecord& record_;
    SessionMarkers markers_;
    TestSource source_ = TestSource::File;

    std::unique_ptr<Archive> archive_;
    PendingWrites pending_;
    QTimer* markersQuiet_ = nullptr;
    QTimer* retryWrites_ = nullptr;
    int retryMs_ = 0;
    QString troubleWhy_; // the archive's last trouble
    QString shownId_;    // of the test on display in the archive
    QString keptMarks_;  // the markers last kept for it
    MarkerMove keepHow_ = MarkerMove::Hand;
    QList<TransitionMarkers> undo_; // of the test on display, the latest last
    int dragging_ = -1;             // 4 * phase + j of the marker a drag moves

    std::optional<TestToJudge> baseline_;
    QString baselineName_;
    bool baselineFromArchive_ = false; // picked again for each tap step shown
    BaselineView view_;
};
