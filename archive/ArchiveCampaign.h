#pragma once

// A campaign as the archive keeps it: the tap changer and the plan in fields
// that change by revisions (as a test's annotation does), and the tests put
// on each tap, only ever added.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The fields of a campaign. The plan's: "taps" ("P-Q"), "order" ("up-down"...),
// "profile" (the tolerances as the profile file holds them), "state" ("open",
// "done"); of each tap, "verdict.<step>" ("pass", "fail", "unknown"), set by
// whoever judged it last.
inline constexpr const char* kCampaignFields[] = {"device", "place",   "serial", "maker",
                                                  "note",   "user",    "report", "taps",
                                                  "order",  "profile", "state"};
inline constexpr const char* kCampaignVerdictField = "verdict.";
bool IsCampaignField(const QString& field);
inline constexpr int kMaxCampaignText = 2000;
inline constexpr int kMaxCampaignProfile = 64 * 1024;

// A test put on a tap of a campaign; a repeat puts another on the same tap,
// and the one put last stands for it.
struct CampaignTest {
    int step = 0;
    QString test;
    QDateTime placed; // UTC
    QString origin;   // the archive that put it there
};

struct ArchivedCampaign {
    QString id;
    QDateTime created;
    QString origin;
    QMap<QString, QString> fields; // as they hold: the newest head of each
    QList<CampaignTest> tests;     // oldest first
    int conflicts = 0;             // fields with concurrent revisions, verdicts aside
    QString Field(const char* name) const { return fields.value(QLatin1String(name)); }
    // Of a tap: its tests, the standing one last.
    QStringList TestsOf(int step) const;
};

// A campaign as a list shows it.
struct ListedCampaign {
    QString id;
    QDateTime created;
    QString device, place, report, user, taps, order, state;
    QList<int> failing; // the steps whose verdict is "fail"
    int tested = 0;     // taps with a test
    int tests = 0;
    int conflicts = 0;
};

struct CampaignFilter {
    QString device, place; // contained, in any letter case
    QStringList ids;       // only these, when given
};
