#pragma once

#include "Judge.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The order a campaign walks the taps in: up then down (the makers' and the
// field's default: every tap in both directions), one direction alone, or
// down first.
enum class CampaignOrder { UpDown, Up, Down, DownUp };
// "up-down", "up", "down", "down-up".
QString CampaignOrderName(CampaignOrder order);
std::optional<CampaignOrder> ParseCampaignOrder(QStringView name);

// Taps P to Q as "P-Q", 0 <= P < Q <= kMostTaps.
inline constexpr int kMostTaps = 99; // the step list ends at "98 -> 99"
std::optional<std::pair<int, int>> ParseTapRange(QStringView text);

// One operation of the tap changer: its index in the step list and its text
// as the panel shows it ("3 -> 4" up, "3 <- 4" down).
struct PlannedTap {
    int step = 0;
    QString text;
    bool operator==(const PlannedTap&) const = default;
};

// The operations from tap P to tap Q in the order asked; nothing for a range
// outside the step list.
QList<PlannedTap> PlanTaps(int from, int to, CampaignOrder order);

enum class TapState { NotDone, Done, Repeated };

// A planned tap with its tests: a repeat keeps the earlier test, and the
// latest stands for the tap.
struct CampaignTap {
    PlannedTap planned;
    QStringList tests; // ids, the standing one last
    Verdict verdict = Verdict::Unknown;
    TapState State() const {
        return tests.isEmpty()     ? TapState::NotDone
               : tests.size() == 1 ? TapState::Done
                                   : TapState::Repeated;
    }
};

// Where a campaign stands: its taps in order, each with its tests.
class CampaignProgress {
public:
    explicit CampaignProgress(QList<PlannedTap> plan);

    const QList<CampaignTap>& Taps() const { return taps_; }
    // The first tap without a test, where a campaign goes on; -1 when all have one.
    int Next() const;
    // A test of `step` on its tap: the first of that step without a test,
    // else (a repeat) the last of that step. -1 when the plan has no such step.
    int Place(const QString& id, int step, Verdict verdict);
    // A test again on tap `tap`, standing in place of the earlier ones.
    bool Repeat(int tap, const QString& id, Verdict verdict);
    void SetVerdict(int tap, Verdict verdict) {
        if (tap >= 0 && tap < taps_.size())
            taps_[tap].verdict = verdict;
    }

private:
    QList<CampaignTap> taps_;
};
