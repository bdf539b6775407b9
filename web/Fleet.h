#pragma once

#include "Archive.h"
#include "Judge.h"
#include "JudgeProfile.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>

// The fleet as the web view shows it, read from an archive that it never
// writes. A tap changer is the device a test is annotated with, else its
// place. Its campaigns are those the archive keeps for it (the tests
// standing on their taps, judged by the campaign's profile), and its tests
// kept in none of them, a campaign per day.

// A campaign of a tap changer, judged together: the archive's, or a day's tests.
struct FleetCampaign {
    QString id;     // the archive's campaign; empty for a day's tests
    QString report; // its report number
    QDate date;
    QList<JudgedTest> tests; // up first, then down, each by tap step
    QStringList notes;
    Verdict verdict = Verdict::Pass;
    QStringList failingTaps; // the tap steps' texts
};

struct FleetDevice {
    QString key;    // stable, from the name; safe in a URL
    QString device; // empty when only the place is known
    QString place;
    int tests = 0, campaigns = 0;
    QDate last;                         // the last campaign's day
    Verdict verdict = Verdict::Unknown; // of the last campaign
    QStringList failingTaps;            // of the last campaign
};

// A tap step's values over the years, with the baseline's and what moved.
struct TrendPoint {
    QDate date;
    QString id;
    bool baseline = false;
    Verdict verdict = Verdict::Pass;
    std::array<PhaseValues, 3> phases;
};
struct TapTrend {
    int step = 0;
    bool up = false;
    QString tap;              // the step's text
    QList<TrendPoint> points; // oldest first
    QList<Finding> moved;     // the last test against the baseline, beyond the tolerances
};

struct DeviceDetail {
    FleetDevice summary;
    QList<FleetCampaign> campaigns; // newest first
    QList<TapTrend> trends;         // by step
};

// How many judged tests are kept by default: every tap changer's newest
// campaign of a large fleet and much browsing, at about 0.6 KB each.
inline constexpr qsizetype kJudgedKept = 100000;

// Judged tests by their id and kept markers (a test never changes), at
// most `limit` of them: past it the least recently used are dropped, an
// eighth at a time so that the sorting is seldom.
class JudgedCache {
public:
    explicit JudgedCache(qsizetype limit = kJudgedKept) : limit_(std::max<qsizetype>(limit, 1)) {}
    // The test as judged, now the most recently used; null when not kept.
    const JudgedTest* Find(const QString& key);
    bool Contains(const QString& key) const { return entries_.contains(key); }
    void Insert(const QString& key, JudgedTest judged);
    // Takes what `other` holds and this does not, or used more recently.
    void Merge(const JudgedCache& other);
    qsizetype Size() const { return entries_.size(); }
    qsizetype Limit() const { return limit_; }

private:
    struct Entry {
        JudgedTest judged;
        quint64 used = 0; // of one clock for every cache, so that copies compare
    };
    void Trim();
    QHash<QString, Entry> entries_;
    qsizetype limit_;
};

class Fleet {
public:
    // `refreshMs`: how old the list of tests may be before it is read again;
    // `judgedKept`: how many judged tests are kept.
    Fleet(Archive& archive, JudgeProfile profile, int refreshMs = 10000,
          qsizetype judgedKept = kJudgedKept);
    ~Fleet();
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;
    // Another connection to the same archive, after the last was lost.
    void Use(Archive& archive) { archive_ = &archive; }
    // Reads the list again on a thread of its own, with a connection of its
    // own to `location`, while the last list serves; without it, in line.
    void ReadAgainAside(const ArchiveLocation& location, const ArchiveOptions& options);

    // Begins reading the first list aside (a fleet of 100,000 tests takes
    // half a minute to judge), so that the server answers meanwhile.
    void Start();
    // The first list is waited for a moment when it is being read aside,
    // else read in line, and so is one that is `force`d; a list older than
    // allowed is read again aside when it can be. False when the archive
    // could not be read (Error() says why) or the first list is still
    // being read (Busy()).
    bool Refresh(bool force = false);
    // Since when the first list is being read; invalid when it is not.
    QDateTime Busy() const { return busy_; }
    const QList<FleetDevice>& Devices() const { return now_.devices; }
    std::optional<DeviceDetail> Device(const QString& key);
    // One test judged by the markers kept for it; nothing when it is not
    // there or the archive failed (see Failed()).
    std::optional<JudgedTest> Judged(const QString& id);
    std::optional<JudgedTest> Judged(const ArchivedTest& row);
    const ArchivedTest* Test(const QString& id) const;

    bool Failed() const { return failed_; }
    const QString& Error() const { return error_; }
    // Why the last reading aside failed, while the list shown is older; empty else.
    const QString& Stale() const { return stale_; }
    QDateTime ReadAt() const { return now_.readAt; }
    const JudgeProfile& Profile() const { return profile_; }
    int TestCount() const { return int(now_.tests.size()); }
    const JudgedCache& Judged() const { return judged_; }

    static QString KeyOf(const QString& device, const QString& place);

private:
    struct Group {
        FleetDevice summary;
        QList<int> tests; // indices into tests, by time
    };
    using Cache = JudgedCache;
    struct Snapshot {
        QList<ArchivedTest> tests;
        QHash<QString, int> byId;
        QList<Group> groups;
        QHash<QString, int> byKey;
        QList<FleetDevice> devices;
        QDateTime readAt;
        QHash<QString, QList<ListedCampaign>> campaigns; // the archive's, by key, newest first
    };
    struct Reader; // what reads on a snapshot with one archive and one cache
    static std::optional<Snapshot> Read(Archive& archive, const JudgeProfile& profile,
                                        Cache& cache);
    bool Fail();
    void StartAside();
    void Adopt();

    Archive* archive_;
    JudgeProfile profile_;
    int refreshMs_;
    QElapsedTimer age_;
    bool failed_ = false;
    QString error_, stale_;
    QDateTime busy_, started_;
    Snapshot now_;
    Cache judged_;
    std::optional<ArchiveLocation> aside_;
    ArchiveOptions asideOptions_;
    class QThread* reading_ = nullptr;
    std::shared_ptr<std::optional<Snapshot>> read_;
    std::shared_ptr<Cache> readCache_;
    std::shared_ptr<QString> readError_;
    std::unique_ptr<QObject> context_;
};

// The tap steps' texts, by step ("0 <- 1", "0 -> 1", ...), made once.
const QStringList& StepTexts();

// A test's day, from its own time text ("yyyy-MM-dd hh:mm:ss" or the
// tester's "yy-MM-dd ..."); invalid when it holds none.
QDate TestDay(const QString& time);
