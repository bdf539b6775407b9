#pragma once

#include "Archive.h"
#include "Judge.h"
#include "JudgeProfile.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The fleet as the web view shows it, read from an archive that it never
// writes. A tap changer is the device a test is annotated with, else its
// place; a campaign is its tests of one day. Everything that knows this is
// here, so that the archive's own campaigns can take its place.

// One day's tests of a tap changer, judged together.
struct FleetCampaign {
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

class Fleet {
public:
    // `refreshMs`: how old the list of tests may be before it is read again.
    Fleet(Archive& archive, JudgeProfile profile, int refreshMs = 10000);
    // Another connection to the same archive, after the last was lost.
    void Use(Archive& archive) { archive_ = &archive; }

    // Reads the list again when it is older than allowed (or `force`);
    // false when the archive could not be read (Error() says why).
    bool Refresh(bool force = false);
    const QList<FleetDevice>& Devices() const { return devices_; }
    std::optional<DeviceDetail> Device(const QString& key);
    // One test judged by the markers kept for it; nothing when it is not
    // there or the archive failed (see Failed()).
    std::optional<JudgedTest> Judged(const QString& id);
    const ArchivedTest* Test(const QString& id) const;

    bool Failed() const { return failed_; }
    const QString& Error() const { return error_; }
    const JudgeProfile& Profile() const { return profile_; }
    int TestCount() const { return int(tests_.size()); }

    static QString KeyOf(const QString& device, const QString& place);

private:
    struct Group {
        FleetDevice summary;
        QList<int> tests; // indices into tests_, by time
    };
    bool Fail();
    std::optional<JudgedTest> JudgeOne(const ArchivedTest& test);
    std::optional<QList<FleetCampaign>> Campaigns(const Group& group, bool lastOnly);
    QList<JudgedTest> Baselines(const Group& group, bool* ok);

    Archive* archive_;
    JudgeProfile profile_;
    int refreshMs_;
    QElapsedTimer age_;
    bool failed_ = false;
    QString error_;
    QList<ArchivedTest> tests_;
    QHash<QString, int> byId_;
    QList<Group> groups_;
    QHash<QString, int> byKey_;
    QList<FleetDevice> devices_;
    QHash<QString, JudgedTest> judged_; // by id and markers: a test never changes
};

// A test's day, from its own time text ("yyyy-MM-dd hh:mm:ss" or the
// tester's "yy-MM-dd ..."); invalid when it holds none.
QDate TestDay(const QString& time);
