#include "Fleet.h"

#include "ParamLists.h"
#include "TestFile.h"
#include "TestToJudge.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace {

QString TapText(int step) {
    const QString text = ItemText(TestStepItems(), step);
    return text.isEmpty() ? QStringLiteral("(%1)").arg(step) : text;
}

QString CacheKey(const ArchivedTest& t) {
    QString key = t.id;
    if (t.markers) {
        key += u'|' + MarksText(*t.markers);
        for (bool k : t.kept)
            key += k ? u'1' : u'0';
    }
    return key;
}

} // namespace

QDate TestDay(const QString& time) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{2}|\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    const auto m = pattern.match(time);
    if (!m.hasMatch())
        return {};
    int year = m.captured(1).toInt();
    if (m.captured(1).size() == 2)
        year += 2000;
    return QDate(year, m.captured(2).toInt(), m.captured(3).toInt());
}

QString Fleet::KeyOf(const QString& device, const QString& place) {
    const QByteArray name = device.isEmpty() ? "p:" + place.toUtf8() : "d:" + device.toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(16));
}

Fleet::Fleet(Archive& archive, JudgeProfile profile, int refreshMs)
    : archive_(&archive), profile_(std::move(profile)), refreshMs_(refreshMs) {}

bool Fleet::Fail() {
    failed_ = true;
    error_ = archive_->Error();
    return false;
}

bool Fleet::Refresh(bool force) {
    if (!force && !failed_ && age_.isValid() && age_.elapsed() < refreshMs_)
        return true;
    ArchiveFilter all;
    all.sort = ArchiveFilter::Sort::Time;
    QList<ArchivedTest> tests = archive_->List(all);
    if (archive_->LastFailure() != Archive::Failure::None)
        return Fail();
    failed_ = false;
    error_.clear();
    tests_ = std::move(tests);
    // Sorted by the test's own time text, then by day where the texts differ in form.
    std::stable_sort(tests_.begin(), tests_.end(),
                     [](const ArchivedTest& a, const ArchivedTest& b) {
                         return TestDay(a.time) < TestDay(b.time);
                     });
    byId_.clear();
    byKey_.clear();
    groups_.clear();
    for (int i = 0; i < tests_.size(); ++i) {
        const ArchivedTest& t = tests_[i];
        byId_.insert(t.id, i);
        const QString key = KeyOf(t.device, t.place);
        auto it = byKey_.find(key);
        if (it == byKey_.end()) {
            it = byKey_.insert(key, int(groups_.size()));
            Group g;
            g.summary.key = key;
            g.summary.device = t.device;
            g.summary.place = t.place;
            groups_ << g;
        }
        Group& g = groups_[*it];
        g.tests << i;
        if (!t.place.isEmpty())
            g.summary.place = t.place; // the latest place it stood at
    }
    devices_.clear();
    for (Group& g : groups_) {
        QSet<QDate> days;
        for (int i : g.tests)
            days.insert(TestDay(tests_[i].time));
        g.summary.tests = int(g.tests.size());
        g.summary.campaigns = int(days.size());
        const auto last = Campaigns(g, true);
        if (!last)
            return Fail();
        if (!last->isEmpty()) {
            g.summary.last = last->front().date;
            g.summary.verdict = last->front().verdict;
            g.summary.failingTaps = last->front().failingTaps;
        }
        devices_ << g.summary;
    }
    age_.start();
    return true;
}

const ArchivedTest* Fleet::Test(const QString& id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &tests_[*it];
}

std::optional<JudgedTest> Fleet::JudgeOne(const ArchivedTest& t) {
    const QString key = CacheKey(t);
    if (const auto it = judged_.find(key); it != judged_.end())
        return *it;
    const auto bytes = archive_->Bytes(t.id);
    auto record = std::make_shared<TestRecord>();
    if (!bytes || !DecodeTestFile(*bytes, *record))
        return std::nullopt;
    JudgedTest judged = JudgeTest(PrepareTest(record, t.id, t.file, t.markers, t.kept), profile_);
    judged_.insert(key, judged);
    return judged;
}

std::optional<JudgedTest> Fleet::Judged(const QString& id) {
    if (const ArchivedTest* t = Test(id))
        return JudgeOne(*t);
    // Newer than the list: read its row alone.
    ArchiveFilter one;
    one.ids = {id};
    const QList<ArchivedTest> rows = archive_->List(one);
    if (rows.isEmpty())
        return std::nullopt;
    return JudgeOne(rows.front());
}

QList<JudgedTest> Fleet::Baselines(const Group& group, bool* ok) {
    QList<JudgedTest> baselines;
    *ok = true;
    for (int i : group.tests)
        if (tests_[i].baseline) {
            auto judged = JudgeOne(tests_[i]);
            if (!judged && archive_->LastFailure() != Archive::Failure::None) {
                *ok = false;
                return {};
            }
            if (judged)
                baselines << *judged;
        }
    return baselines;
}

std::optional<QList<FleetCampaign>> Fleet::Campaigns(const Group& group, bool lastOnly) {
    std::map<QDate, QList<int>> days;
    for (int i : group.tests)
        days[TestDay(tests_[i].time)] << i;
    bool ok = true;
    const QList<JudgedTest> baselines = Baselines(group, &ok);
    if (!ok)
        return std::nullopt;
    QList<FleetCampaign> campaigns;
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        QList<JudgedTest> judged;
        for (int i : it->second) {
            auto one = JudgeOne(tests_[i]);
            if (!one) {
                if (archive_->LastFailure() != Archive::Failure::None)
                    return std::nullopt;
                continue; // not held whole: left out, as a campaign's reader does
            }
            judged << *one;
        }
        JudgedCampaign c = JudgeCampaignOf(judged, profile_, baselines);
        FleetCampaign campaign;
        campaign.date = it->first;
        campaign.verdict = c.overall;
        campaign.notes = c.notes;
        for (const JudgedTest& t : c.tests)
            if (t.verdict == Verdict::Fail && !campaign.failingTaps.contains(TapText(t.step)))
                campaign.failingTaps << TapText(t.step);
        campaign.tests = std::move(c.tests);
        campaigns << campaign;
        if (lastOnly)
            break;
    }
    return campaigns;
}

std::optional<DeviceDetail> Fleet::Device(const QString& key) {
    const auto it = byKey_.find(key);
    if (it == byKey_.end())
        return std::nullopt;
    const Group& group = groups_[*it];
    DeviceDetail detail;
    detail.summary = group.summary;
    const auto campaigns = Campaigns(group, false);
    if (!campaigns) {
        Fail();
        return std::nullopt;
    }
    detail.campaigns = *campaigns;

    // Per tap step: every test's values by day, and the last against the baseline.
    std::map<int, TapTrend> trends;
    std::map<int, const JudgedTest*> baselineOf;
    QHash<QString, bool> isBaseline;
    for (int i : group.tests)
        isBaseline.insert(tests_[i].id, tests_[i].baseline);
    for (auto c = detail.campaigns.crbegin(); c != detail.campaigns.crend(); ++c)
        for (const JudgedTest& t : c->tests) {
            TapTrend& trend = trends[t.step];
            trend.step = t.step;
            trend.up = t.up;
            trend.tap = TapText(t.step);
            TrendPoint point{c->date, t.id, isBaseline.value(t.id), t.verdict, t.phases};
            trend.points << point;
            if (point.baseline && !baselineOf.count(t.step))
                baselineOf[t.step] = &t;
        }
    for (auto& [step, trend] : trends) {
        const auto base = baselineOf.find(step);
        if (base != baselineOf.end() && trend.points.size() > 1 &&
            trend.points.back().id != base->second->id) {
            const auto last = Judged(trend.points.back().id);
            if (last) {
                JudgedTest against = *last;
                against.findings.clear();
                JudgeAgainstBaseline(against, *base->second, profile_);
                for (const Finding& f : against.findings)
                    if (f.rule == u"baseline")
                        trend.moved << f;
            }
        }
        detail.trends << trend;
    }
    return detail;
}
