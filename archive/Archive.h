#pragma once

#include "Analysis.h"
#include "ArchiveCampaign.h"
#include "ArchiveLocation.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

// Where a test entered the program.
enum class TestSource { Live, History, Fetch, File, Import };
QString SourceName(TestSource source);

// The fields a revision sets: each phase's four markers, and what the test
// is of. A revision carries one field, so changing one never overwrites another.
inline constexpr const char* kMarkerFields[3] = {"markers.A", "markers.B", "markers.C"};
inline constexpr const char* kDeviceField = "device";
inline constexpr const char* kReportField = "report";
inline constexpr const char* kRemarkField = "remark";
inline constexpr const char* kBaselineField = "baseline";
bool IsRevisionField(const QString& field);

// The longest texts an annotation takes, in characters.
inline constexpr int kMaxDeviceText = 200;
inline constexpr int kMaxReportText = 200;
inline constexpr int kMaxRemarkText = 2000;

// One revision of one field of a test. It names the revisions it was made on
// top of, so two made without seeing each other are known to be concurrent;
// clocks only say when, never which holds.
struct Revision {
    QString id;     // a hash of the test, the field, the value and the parents
    QString testId; //
    QString field;
    QString value;       // markers "t1 t2 t3 t4", baseline "1" or "0", else the text
    QString how;         // of markers: "hand" or "auto"
    QStringList parents; // the revisions it replaces
    QDateTime setAt;     // UTC, by the clock of the archive that made it
    QString origin;      // that archive
    bool head = false;   // nothing was made on top of it (filled by History)
};
// The id a revision gets: the same change on the same revisions is one revision
// in every archive.
QString RevisionId(const QString& testId, const QString& field, const QString& value,
                   QStringList parents);

// Two or more heads of one field with different values.
struct Conflict {
    QString field;
    QList<Revision> heads;
};

// The markers kept of a test: a phase nobody set is not kept.
struct MarkerRevision {
    QDateTime setAt;            // UTC, of the newest phase
    QString how;                // "hand" or "auto", of the newest phase
    TransitionMarkers markers;  // zeros where a phase is not kept
    std::array<bool, 3> kept{}; // which phases are
};

// What a test is of; the heads hold.
struct Annotation {
    QDateTime setAt;
    QString device; // the transformer and tap changer, free text
    QString report; // the report number
    QString remark;
};

// The fields an annotation revision changes; the others keep the latest.
struct AnnotationChange {
    std::optional<QString> device, report, remark;
};

// A test as a list shows it.
struct ArchivedTest {
    QString id;
    QString time, user, place; // the header texts, decoded
    int step = 0, switchType = 0, testMode = 0;
    int sampleLength = 0, chargeTime = 0, seriesType = 0, sampleBurst = 0, samplePoint = 0;
    QString source; // where it first came from
    QDateTime added;
    QString file; // the last path it was seen at
    QString device, report, remark;
    std::optional<TransitionMarkers> markers; // when any phase is kept; zeros where not
    std::array<bool, 3> kept{};               // the phases kept
    bool baseline = false; // a fingerprint of its tap changer, taken when it was known good
    int conflicts = 0;     // fields with concurrent revisions not yet settled
};

struct ArchiveFilter {
    QString place, device, user; // contained, in any letter case
    QDate from, to;              // of the test's own time, inclusive
    std::optional<int> step;     // the step list's index
    std::optional<bool> up;      // "->" (odd steps) or "<-"
    std::optional<bool> baseline;
    bool conflicts = false; // only tests with an open conflict
    QList<QString> ids;     // only these, when given
    enum class Sort { Time, Place, Device, User, Step, Source, Added, Markers, Id, Baseline };
    Sort sort = Sort::Time;
    bool descending = false;
    int limit = 0; // 0: all
};

// The tests marked as baselines of one tap changer: of the device when it
// is known, else of the place.
ArchiveFilter BaselinesFilter(const QString& device, const QString& place);

enum class AddOutcome { Added, AlreadyThere, Refused, Failed };
struct AddResult {
    AddOutcome outcome = AddOutcome::Failed;
    QString id;
    QString why;
};

// Everything an archive holds of some tests, as it is stored: what a sync copies.
struct ArchiveRows {
    // What the bytes hold (time, place, step...) is read from the bytes.
    struct Test {
        QString id;
        QByteArray packed;
        QString source, added, file;
    };
    struct Sighting {
        QString id, seen, source, file;
    };
    QList<Test> tests;
    QList<Sighting> sightings;
    QList<Revision> revisions;
};

// What a sync copies of some campaigns.
struct CampaignRows {
    struct Row {
        QString id, created, origin;
    };
    QList<Row> campaigns;
    QList<Revision> revisions; // testId holds the campaign's id
    struct Placed {
        QString campaign;
        CampaignTest test;
    };
    QList<Placed> tests;
};

class QSqlDatabase;

// Read: never makes an archive, and writes only to bring an older schema up
// to date where it may; Write: an archive that is there; Create: made when missing.
enum class ArchiveAccess { Read, Write, Create };
struct ArchiveOptions {
    ArchiveAccess access = ArchiveAccess::Create;
    int timeoutMs = 30000; // every statement, and every wait for a lock
};

// The store of every test the program sees, in SQLite or PostgreSQL. Tests
// never change; sightings, marker and annotation revisions are only added,
// so two archives merge by union. Nothing is ever deleted.
class Archive {
public:
    // Server: the server went away, refused, or did not answer in time.
    enum class Failure { None, Unusable, Server };

    static constexpr int kSchemaVersion = 5;

    using Access = ArchiveAccess;
    using Options = ArchiveOptions;

    // Opens, creating and bringing up to date what it may. An SQLite file
    // that is not an archive, or is damaged, is left as it is.
    static std::unique_ptr<Archive> Open(const ArchiveLocation& location, QString* why = nullptr,
                                         Failure* failure = nullptr, const Options& options = {});
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const ArchiveLocation& Location() const { return location_; }
    // The reason of the last failure, and whether the server was lost.
    const QString& Error() const { return error_; }
    Failure LastFailure() const { return failure_; }

    // Keeps a test (its first 32356 bytes); one already there only notes
    // where it was seen.
    AddResult Add(QByteArrayView bytes, TestSource source, const QString& file,
                  const QDateTime& when = QDateTime::currentDateTimeUtc());
    // The record as its file holds it.
    AddResult Add(const TestRecord& record, TestSource source, const QString& file);
    // Many in few transactions; stops at the first failure of the store.
    QList<AddResult> AddMany(const QList<QByteArray>& tests, TestSource source,
                             const QStringList& files);

    // The ids that begin with `prefix` (at most `limit`).
    QStringList Resolve(const QString& prefix, int limit = 2);
    std::optional<QByteArray> Bytes(const QString& id);

    QList<ArchivedTest> List(const ArchiveFilter& filter);
    int Count();

    // A revision of each phase in `phases` whose markers differ from the kept ones.
    bool AddMarkers(const QString& id, const TransitionMarkers& markers, const QString& how,
                    const QDateTime& when = QDateTime::currentDateTimeUtc(),
                    std::array<bool, 3> phases = {true, true, true});
    // Nothing when no phase is kept (or the read failed: see LastFailure).
    std::optional<MarkerRevision> LatestMarkers(const QString& id);

    // A revision of each field the change sets to something new; texts
    // longer than their bound are refused.
    bool Annotate(const QString& id, const AnnotationChange& change,
                  const QDateTime& when = QDateTime::currentDateTimeUtc());
    std::optional<Annotation> LatestAnnotation(const QString& id);

    // Makes a test a baseline of its tap step, or no longer one.
    bool SetBaseline(const QString& id, bool chosen,
                     const QDateTime& when = QDateTime::currentDateTimeUtc());

    // Every revision of a test, oldest first by its own clock.
    std::optional<QList<Revision>> History(const QString& id);
    std::optional<QList<Conflict>> Conflicts(const QString& id);
    // Settles a conflict: the value of `revision` stands, made on top of every head.
    bool Settle(const QString& id, const QString& field, const QString& revision,
                const QDateTime& when = QDateTime::currentDateTimeUtc());
    // The archive's own name in the revisions it makes.
    const QString& Origin() const { return origin_; }

    // What is wrong with the archive; empty when nothing is.
    QStringList Check();
    // A quick look at the file's structure before many writes (SQLite; none
    // for a server): false, with the reason in Error(), when it is damaged.
    bool Sound();

    // For a sync: the ids a filter selects, all rows of some tests, and
    // adding rows that are not there yet (how many tests were new, and how
    // many tests had an open conflict that they did not have before).
    std::optional<QStringList> Ids(const ArchiveFilter& filter);
    std::optional<ArchiveRows> Rows(const QStringList& ids, bool withTests = true);
    struct Merged {
        int added = 0;
        int conflicts = 0;
    };
    std::optional<Merged> Merge(const ArchiveRows& rows);

    // Campaigns. A new one gets an id of its own and its fields; the fields
    // change by revisions, one each, unchanged ones skipped (texts longer
    // than their bound refused).
    std::optional<QString> AddCampaign(const QMap<QString, QString>& fields,
                                       const QDateTime& when = QDateTime::currentDateTimeUtc());
    bool ReviseCampaign(const QString& id, const QMap<QString, QString>& fields,
                        const QDateTime& when = QDateTime::currentDateTimeUtc());
    // Puts a test of the archive on a tap; the same test on the same tap once.
    bool PlaceInCampaign(const QString& id, int step, const QString& test,
                         const QDateTime& when = QDateTime::currentDateTimeUtc());
    std::optional<ArchivedCampaign> Campaign(const QString& id);
    // Newest first.
    std::optional<QList<ListedCampaign>> Campaigns(const CampaignFilter& filter = {});
    QStringList ResolveCampaign(const QString& prefix, int limit = 2);
    // For a sync, as for tests.
    std::optional<QStringList> CampaignIds(const CampaignFilter& filter);
    std::optional<CampaignRows> CampaignRowsOf(const QStringList& ids);
    std::optional<Merged> MergeCampaigns(const CampaignRows& rows);

private:
    Archive(ArchiveLocation location, QString connection, Options options);
    QSqlDatabase Db() const;
    bool Fail(const QString& what, const class QSqlError& error);
    bool Fail(const QString& what);
    void Clear();
    bool Ready(QString* why, Failure* failure);
    bool OpenSqlite(QSqlDatabase& db, QString* why);
    bool CreateOrMigrate();
    bool ConvertRevisions();
    bool Exec(const QString& sql);
    // A loop over rows ended: by its last row, or by a failed read.
    bool Finished(const class QSqlQuery& query, const QString& what);
    bool Begin();
    bool Commit();
    void Rollback();
    bool Refresh(const QStringList& ids, int* newConflicts = nullptr);
    bool AddRevisions(const QString& id, QList<Revision> revisions);
    // Of tests, or with `campaigns` of campaigns (whose id is in testId).
    std::optional<QList<Revision>> RevisionsOf(const QStringList& ids, bool campaigns = false);
    bool InsertRevisions(const QList<Revision>& revisions, bool campaigns = false);
    bool RefreshCampaigns(const QStringList& ids, int* newConflicts = nullptr);
    bool ReviseCampaignIn(const QString& id, const QMap<QString, QString>& fields,
                          const QDateTime& when);
    AddResult AddOne(QByteArrayView bytes, const QString& source, const QString& file,
                     const QString& when);

    ArchiveLocation location_;
    QString connection_;
    Options options_;
    QString error_;
    QString origin_;
    Failure failure_ = Failure::None;
    bool postgres_ = false;
    bool readOnly_ = false;
    bool fresh_ = false; // an SQLite file that was missing or empty: ours to make
    std::unique_ptr<class StatementWatch> watch_;
    friend class Watched;
};

// The markers as stored: "t1 t2 t3 t4 t1 t2 ..." for A, B, C.
QString MarksText(const TransitionMarkers& markers);
std::optional<TransitionMarkers> MarksFromText(const QString& text);
// One phase's "t1 t2 t3 t4": four ordered instants within the capture.
std::optional<std::array<int, 4>> PhaseFromText(const QString& text);
QString PhaseText(const std::array<int, 4>& t);
QString StoredTime(const QDateTime& moment); // ISO 8601, UTC, milliseconds

// Writes the tests `ids` names into `folder` as .cty files named by their
// time ("2026-05-04 10-20-30.cty", "... (2).cty" when taken). The paths
// written; what failed in `failures`, one line each.
QStringList WriteTestsTo(Archive& archive, const QStringList& ids, const QString& folder,
                         QStringList* failures);
