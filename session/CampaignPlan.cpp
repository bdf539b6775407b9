/*
 * Turns a tap range and an order into the list of tap-changer steps a campaign walks, and keeps
 * which test ids stand on each planned tap. Order names and parsing both go through the kOrders
 * table. PlanTaps joins Ups and Downs in the order asked. CampaignProgress starts every tap with
 * no tests and an Unknown verdict. Place and Repeat append ids, so the last id in a tap's list is
 * the one that stands for it.
 */
#include "CampaignPlan.h"

#include "Helpers.h"

#include <QRegularExpression>

namespace {

// CampaignOrderName and ParseCampaignOrder both search this one table, so a name always parses
// back to its order.
constexpr std::pair<CampaignOrder, const char*> kOrders[] = {
    {CampaignOrder::UpDown, "up-down"},
    {CampaignOrder::Up, "up"},
    {CampaignOrder::Down, "down"},
    {CampaignOrder::DownUp, "down-up"},
};

// Step 2k + 1 raises tap k to k + 1; step 2k lowers tap k + 1 to k.
QList<PlannedTap> Ups(int from, int to) {
    QList<PlannedTap> taps;
    // For from 2, to 4 this gives steps 5 and 7, that is 2 -> 3 and then 3 -> 4.
    for (int k = from; k < to; ++k)
        taps << PlannedTap{2 * k + 1, StepText(2 * k + 1)};
    return taps;
}

QList<PlannedTap> Downs(int from, int to) {
    QList<PlannedTap> taps;
    // k counts down so the lowering starts from the top: from 2, to 4 gives steps 6 then 4, that
    // is 4 -> 3 and then 3 -> 2.
    for (int k = to - 1; k >= from; --k)
        taps << PlannedTap{2 * k, StepText(2 * k)};
    return taps;
}

} // namespace

QString CampaignOrderName(CampaignOrder order) {
    for (const auto& [o, name] : kOrders)
        if (o == order)
            return QString::fromLatin1(name);
    return {};
}

std::optional<CampaignOrder> ParseCampaignOrder(QStringView name) {
    for (const auto& [o, text] : kOrders)
        if (name == QLatin1StringView(text))
            return o;
    return std::nullopt;
}

std::optional<std::pair<int, int>> ParseTapRange(QStringView text) {
    // Each end has one or two digits, with spaces allowed anywhere around them, so " 3 - 12 "
    // gives (3, 12). "100-101" fails the pattern, and a sign never matches, so from is never
    // negative.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2})\\s*-\\s*(\\d{1,2})\\s*$"));
    const auto match = form.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const int from = match.captured(1).toInt(), to = match.captured(2).toInt();
    // Equal or reversed ends, or an end past kMostTaps, give nothing. For example "5-5" and "7-3"
    // both fail here.
    if (from >= to || to > kMostTaps)
        return std::nullopt;
    return std::pair{from, to};
}

QList<PlannedTap> PlanTaps(int from, int to, CampaignOrder order) {
    // This repeats the range check and adds a negative start, because callers can pass numbers
    // without parsing them. A bad range gives an empty plan.
    if (from < 0 || from >= to || to > kMostTaps)
        return {};
    switch (order) {
    case CampaignOrder::UpDown:
        // For taps 0-2, UpDown gives steps 1, 3, 2 and 0.
        return Ups(from, to) + Downs(from, to);
    case CampaignOrder::Up:
        return Ups(from, to);
    case CampaignOrder::Down:
        return Downs(from, to);
    case CampaignOrder::DownUp:
        return Downs(from, to) + Ups(from, to);
    }
    return {};
}

CampaignProgress::CampaignProgress(QList<PlannedTap> plan) {
    for (PlannedTap& tap : plan)
        taps_ << CampaignTap{std::move(tap), {}, Verdict::Unknown};
}

int CampaignProgress::Next() const {
    for (int i = 0; i < taps_.size(); ++i)
        if (taps_[i].tests.isEmpty())
            return i;
    return -1;
}

// The first tap of this step that already holds the id returns with nothing changed. Otherwise the
// first tap of the step with no tests takes the id. If every tap of the step has tests, the last
// one gets a repeat.
int CampaignProgress::Place(const QString& id, int step, Verdict verdict) {
    int last = -1;
    for (int i = 0; i < taps_.size(); ++i) {
        if (taps_[i].planned.step != step)
            continue;
        if (taps_[i].tests.contains(id))
            return i; // placed already: nothing doubled
        if (taps_[i].tests.isEmpty()) {
            Repeat(i, id, verdict);
            return i;
        }
        last = i;
    }
    // When no tap has this step, nothing changes and -1 is returned.
    if (last >= 0)
        Repeat(last, id, verdict);
    return last;
}

bool CampaignProgress::Repeat(int tap, const QString& id, Verdict verdict) {
    if (tap < 0 || tap >= taps_.size())
        return false;
    CampaignTap& t = taps_[tap];
    t.tests.removeAll(id); // the same test again stands, once
    // The id is appended after its removal, so it is held once and stands last. Putting the same
    // id on again therefore never makes the tap Repeated.
    t.tests << id;
    t.verdict = verdict;
    return true;
}
