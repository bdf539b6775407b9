/*
 * Builds a per-device view of a test archive and judges its tests and campaigns. Read lists every
 * archived test, sorts them by test day, groups them under a key made from device or place, and
 * judges each group's newest campaign for its summary, all into one Snapshot. Reader does the
 * judging over one snapshot: it fetches test bytes from the archive and keeps results in a
 * JudgedCache keyed by test id, markers and kept flags. Refresh reads in place or, once
 * ReadAgainAside has set a second location, leaves reading to a thread with its own connection and
 * cache copy, which Adopt later takes over. Device and the Judged overloads work on the snapshot
 * Refresh last produced.
 */
#include "Fleet.h"

#include "CampaignWork.h"
#include "ParamLists.h"
#include "TestFile.h"
#include "TestToJudge.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

namespace {

// When StepTexts has no text for the step, the number itself is shown in parentheses, so step 7
// becomes "(7)".
QString TapText(int step) {
    const QString text = ItemText(StepTexts(), step);
    return text.isEmpty() ? QStringLiteral("(%1)").arg(step) : text;
}

// The tap steps a campaign's archived tests stand on, each the test put there last.
std::map<int, QString> Standing(const ArchivedCampaign& stored) {
    // Ordered by step, and a later entry for the same step overwrites an earlier one.
    std::map<int, QString> standing;
    for (const CampaignTest& t : stored.tests)
        standing[t.step] = t.test;
    return standing;
}

// The same test judged with other markers or kept flags gets its own entry: id "a" with markers
// and kept {true, false} gives "a|" plus the marks text plus "10". Without markers the key is the
// id alone.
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

const QStringList& StepTexts() {
    // A function-local static is built on first use, and the returned reference stays valid for
    // the rest of the program.
    static const QStringList texts = TestStepItems(); // made once: each is a formatted text
    return texts;
}

// Reads only a leading year-month-day. A two-digit year counts from 2000, so "24-3-5" gives the
// fifth of March 2024. No match, or an impossible month or day, gives an invalid QDate.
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

// The device name wins, and the place is used only when it is empty. The "d:" and "p:" prefixes
// keep a device and a place with the same text apart. The key is the first 16 hex characters, that
// is 8 bytes, of the SHA-256.
QString Fleet::KeyOf(const QString& device, const QString& place) {
    const QByteArray name = device.isEmpty() ? "p:" + place.toUtf8() : "d:" + device.toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(16));
}

// Judging on one snapshot, through one archive connection and one cache.
struct Fleet::Reader {
    // All four are references, so a Reader must not outlive the archive, profile, cache or
    // snapshot it was built on.
    Archive& archive;
    const JudgeProfile& profile;
    Cache& cache;
    const Snapshot& snapshot;

    // Tells an archive failure apart from a test that merely could not be fetched or decoded.
    bool Failed() const { return archive.LastFailure() != Archive::Failure::None; }

    // A cache hit returns a copy at once. Otherwise the bytes are fetched, decoded, prepared and
    // judged, and the result is cached. Undecodable tests are not cached, so they are tried again
    // on every call. Callers check Failed to tell whether nullopt meant an archive failure.
    std::optional<JudgedTest> JudgeOne(const ArchivedTest& t) {
        const QString key = CacheKey(t);
        if (const JudgedTest* kept = cache.Find(key))
            return *kept;
        const auto bytes = archive.Bytes(t.id);
        auto record = std::make_shared<TestRecord>();
        if (!bytes || !DecodeTestFile(*bytes, *record))
            return std::nullopt;
        JudgedTest judged =
            JudgeTest(PrepareTest(record, t.id, t.file, t.markers, t.kept), profile);
        cache.Insert(key, judged);
        return judged;
    }

    // Judges those of `rows` not judged yet, the marker finder's work (most
    // of a test's) spread over the cores, a batch at a time so that few
    // tests' samples are held at once. What fails here is met again, and
    // told, when the test is judged on its own.
    void JudgeAhead(const QList<const ArchivedTest*>& rows) {
        // Tests prepared together at most, which bounds how many decoded records are held at a
        // time.
        constexpr qsizetype kBatch = 32;
        QList<const ArchivedTest*> todo;
        // Also removes duplicates within `rows`, as when a baseline is listed again as a standing
        // test, so each is prepared once.
        QSet<QString> keys;
        for (const ArchivedTest* t : rows) {
            const QString key = CacheKey(*t);
            if (!cache.Contains(key) && !keys.contains(key)) {
                keys.insert(key);
                todo << t;
            }
        }
        for (qsizetype first = 0; first < todo.size(); first += kBatch) {
            QList<TestToPrepare> batch;
            QList<const ArchivedTest*> of;
            for (qsizetype i = first; i < std::min(first + kBatch, todo.size()); ++i) {
                const ArchivedTest& t = *todo[i];
                const auto bytes = archive.Bytes(t.id);
                // An archive failure ends the whole look-ahead. Batches judged before it stay
                // cached.
                if (Failed())
                    return;
                auto record = std::make_shared<TestRecord>();
                // Skipped without caching. JudgeOne meets it again later and leaves it out there.
                if (!bytes || !DecodeTestFile(*bytes, *record))
                    continue;
                // `batch` and `of` grow together, so the results below are matched back to their
                // rows by index.
                batch << TestToPrepare{record, t.id, t.file, t.markers, t.kept};
                of << &t;
            }
            const QList<TestToJudge> prepared = PrepareTests(batch);
            for (qsizetype i = 0; i < prepared.size(); ++i)
                cache.Insert(CacheKey(*of[i]), JudgeTest(prepared[i], profile));
        }
    }

    // The group's baseline tests in group order, oldest day first. Unreadable ones are left out,
    // and nullopt is returned only on an archive failure.
    std::optional<QList<JudgedTest>> Baselines(const Group& group) {
        QList<JudgedTest> baselines;
        for (int i : group.tests)
            if (snapshot.tests[i].baseline) {
                auto judged = JudgeOne(snapshot.tests[i]);
                if (!judged && Failed())
                    return std::nullopt;
                if (judged)
                    baselines << *judged;
            }
        return baselines;
    }

    // A campaign judged together.
    FleetCampaign Judged(const QList<JudgedTest>& tests, const JudgeProfile& by,
                         const QList<JudgedTest>& baselines) {
        // `failingTaps` gets each failing step's text once, in the order the judged campaign lists
        // its tests.
        JudgedCampaign c = JudgeCampaignOf(tests, by, baselines);
        FleetCampaign campaign;
        campaign.verdict = c.overall;
        campaign.notes = c.notes;
        for (const JudgedTest& t : c.tests)
            if (t.verdict == Verdict::Fail && !campaign.failingTaps.contains(TapText(t.step)))
                campaign.failingTaps << TapText(t.step);
        campaign.tests = std::move(c.tests);
        return campaign;
    }

    // The archive's campaign judged by its standing tests (the test put
    // last on each tap) and its own profile.
    std::optional<FleetCampaign> Kept(const ListedCampaign& listed, const ArchivedCampaign& stored,
                                      const QList<JudgedTest>& baselines) {
        QList<JudgedTest> judged;
        // One test per step in ascending step order. Earlier tests on the same step are not judged
        // here.
        for (const auto& [step, id] : Standing(stored)) {
            const auto at = snapshot.byId.constFind(id);
            if (at == snapshot.byId.constEnd())
                continue; // left out of a sync: not held here
            auto one = JudgeOne(snapshot.tests[*at]);
            if (!one && Failed())
                return std::nullopt;
            if (one)
                judged << *one;
        }
        // The campaign's own setup decides the profile when ProfileOf yields one. Otherwise the
        // fleet's profile is used.
        const auto setup = SetupOf(stored);
        const auto own = setup ? ProfileOf(*setup) : std::nullopt;
        FleetCampaign campaign = Judged(judged, own.value_or(profile), baselines);
        campaign.id = listed.id;
        campaign.report = listed.report;
        campaign.date = listed.created.toLocalTime().date();
        return campaign;
    }

    // Newest first: the archive's campaigns of the tap changer, and its
    // tests kept in none of them a campaign per day; only the newest is
    // judged with `lastOnly`. `count` gets how many there are.
    std::optional<QList<FleetCampaign>> Campaigns(const Group& group, bool lastOnly,
                                                  int* count = nullptr) {
        // A key with no listed campaigns gives an empty list, so only day campaigns follow.
        const QList<ListedCampaign> listed = snapshot.campaigns.value(group.summary.key);
        QList<ArchivedCampaign> stored;
        QSet<QString> kept;
        for (const ListedCampaign& c : listed) {
            // One campaign that cannot be fetched fails the whole list.
            auto one = archive.Campaign(c.id);
            if (!one)
                return std::nullopt;
            // Every test in a campaign counts, even one replaced on its step, so it never forms a
            // day campaign of its own.
            for (const CampaignTest& t : one->tests)
                kept.insert(t.test);
            stored << std::move(*one);
        }
        if (!lastOnly) {
            // Every campaign is shown: all of them judged in one go.
            QList<const ArchivedTest*> ahead;
            for (int i : group.tests)
                if (snapshot.tests[i].baseline || !kept.contains(snapshot.tests[i].id))
                    ahead << &snapshot.tests[i];
            for (const ArchivedCampaign& c : stored)
                for (const auto& [step, id] : Standing(c))
                    if (const auto at = snapshot.byId.constFind(id); at != snapshot.byId.constEnd())
                        ahead << &snapshot.tests[*at];
            JudgeAhead(ahead);
        }
        const auto baselines = Baselines(group);
        if (!baselines)
            return std::nullopt;
        // Unkept tests grouped by their day. Tests whose time has no readable date all share the
        // invalid date.
        std::map<QDate, QList<int>> days;
        for (int i : group.tests)
            if (!kept.contains(snapshot.tests[i].id))
                days[TestDay(snapshot.tests[i].time)] << i;
        if (count)
            *count = int(stored.size() + days.size());
        // Which to judge, newest first: a campaign of the archive (its index)
        // or a day (-1 with its date).
        struct Which {
            QDate date;
            int campaign;
        };
        QList<Which> order;
        // `k` indexes `listed` and `stored` alike, since `stored` was filled in the same order.
        for (int k = 0; k < listed.size(); ++k)
            order << Which{listed[k].created.toLocalTime().date(), k};
        for (const auto& [date, tests] : days)
            order << Which{date, -1};
        // Newest date first. A stable sort keeps archive campaigns, added first, ahead of a day
        // with the same date, and campaigns with equal dates in listed order.
        std::stable_sort(order.begin(), order.end(),
                         [](const Which& a, const Which& b) { return a.date > b.date; });
        QList<FleetCampaign> campaigns;
        for (const Which& w : order) {
            // With `lastOnly`, the loop stops after the first campaign produced, the newest.
            if (lastOnly && !campaigns.isEmpty())
                break;
            if (w.campaign >= 0) {
                auto campaign = Kept(listed[w.campaign], stored[w.campaign], *baselines);
                if (!campaign)
                    return std::nullopt;
                campaigns << *campaign;
                continue;
            }
            QList<JudgedTest> judged;
            for (int i : days[w.date]) {
                auto one = JudgeOne(snapshot.tests[i]);
                if (!one) {
                    if (Failed())
                        return std::nullopt;
                    continue; // not held whole: left out, as a campaign's reader does
                }
                judged << *one;
            }
            // A day campaign has no id or report, only its date, and is judged by the fleet's
            // profile.
            FleetCampaign campaign = Judged(judged, profile, *baselines);
            campaign.date = w.date;
            campaigns << campaign;
        }
        return campaigns;
    }
};

namespace {
// One clock shared by every cache, the background reader's too. It is atomic because that cache
// runs on another thread. The stamps keep rising across caches, which Merge relies on.
std::atomic<quint64> useClock{0};
}

// A hit also renews the entry's stamp, so Trim keeps it longer. JudgeOne copies the returned entry
// at once.
const JudgedTest* JudgedCache::Find(const QString& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return nullptr;
    it->used = ++useClock;
    return &it->judged;
}

void JudgedCache::Insert(const QString& key, JudgedTest judged) {
    entries_.insert(key, Entry{std::move(judged), ++useClock});
    Trim();
}

// The other cache's entry is taken where this one lacks the key or used it less recently.
void JudgedCache::Merge(const JudgedCache& other) {
    for (auto it = other.entries_.cbegin(); it != other.entries_.cend(); ++it) {
        const auto mine = entries_.constFind(it.key());
        if (mine == entries_.constEnd() || mine->used < it->used)
            entries_.insert(it.key(), *it);
    }
    Trim();
}

void JudgedCache::Trim() {
    if (entries_.size() <= limit_)
        return;
    // Trimming cuts below the limit so it does not run on every insert: a limit of 800 keeps 700.
    const qsizetype keep = limit_ - limit_ / 8;
    std::vector<quint64> used;
    used.reserve(entries_.size());
    for (const Entry& e : std::as_const(entries_))
        used.push_back(e.used);
    // The newest `keep` stay: those used after the cut.
    const auto cut = used.end() - keep - 1;
    std::nth_element(used.begin(), cut, used.end());
    const quint64 last = *cut;
    entries_.removeIf([last](const auto& it) { return it.value().used <= last; });
}

// `judgedKept` is the cache's limit. `context_` is the receiver of the reader thread's signal, so
// destroying it cuts that connection.
Fleet::Fleet(Archive& archive, JudgeProfile profile, int refreshMs, qsizetype judgedKept)
    : archive_(&archive), profile_(std::move(profile)), refreshMs_(refreshMs), judged_(judgedKept),
      context_(std::make_unique<QObject>()) {}

Fleet::~Fleet() {
    // Reset first so a queued Adopt cannot reach a Fleet being destroyed. Only then is the thread
    // waited for.
    context_.reset(); // nothing is adopted any more
    if (reading_) {
        reading_->wait(); // bounded by the archive's own time-outs
        delete reading_;
    }
}

// Only stored. Start or Refresh uses it for the next background read.
void Fleet::ReadAgainAside(const ArchiveLocation& location, const ArchiveOptions& options) {
    aside_ = location;
    asideOptions_ = options;
}

// The snapshot held is left as it was. Returns false so Refresh can return its result directly.
bool Fleet::Fail() {
    failed_ = true;
    error_ = archive_->Error();
    return false;
}

std::optional<Fleet::Snapshot> Fleet::Read(Archive& archive, const JudgeProfile& profile,
                                           Cache& cache) {
    Snapshot s;
    ArchiveFilter all;
    all.sort = ArchiveFilter::Sort::Time;
    s.tests = archive.List(all);
    if (archive.LastFailure() != Archive::Failure::None)
        return std::nullopt;
    // Taken after listing, before any judging.
    s.readAt = QDateTime::currentDateTimeUtc();
    // By the test's own day where the time texts differ in form.
    std::stable_sort(s.tests.begin(), s.tests.end(),
                     [](const ArchivedTest& a, const ArchivedTest& b) {
                         return TestDay(a.time) < TestDay(b.time);
                     });
    for (int i = 0; i < s.tests.size(); ++i) {
        const ArchivedTest& t = s.tests[i];
        // Indexes into `tests` after the day sort, valid for this snapshot only.
        s.byId.insert(t.id, i);
        const QString key = KeyOf(t.device, t.place);
        auto it = s.byKey.find(key);
        if (it == s.byKey.end()) {
            // Groups are made in order of their oldest test, and `byKey` maps a key to its group's
            // index.
            it = s.byKey.insert(key, int(s.groups.size()));
            Group g;
            g.summary.key = key;
            g.summary.device = t.device;
            s.groups << g;
        }
        Group& g = s.groups[*it];
        g.tests << i;
        // Tests run oldest first, so the last non-empty place seen wins.
        if (!t.place.isEmpty())
            g.summary.place = t.place; // the latest place it stood at
    }
    const auto campaigns = archive.Campaigns();
    if (!campaigns)
        return std::nullopt;
    for (const ListedCampaign& c : *campaigns)
        s.campaigns[KeyOf(c.device, c.place)] << c;
    Reader reader{archive, profile, cache, s};
    for (Group& g : s.groups) {
        g.summary.tests = int(g.tests.size());
        // Only the newest campaign is judged here, while the count covers all of them. Any archive
        // failure fails the whole read.
        const auto last = reader.Campaigns(g, true, &g.summary.campaigns);
        if (!last)
            return std::nullopt;
        if (!last->isEmpty()) {
            g.summary.last = last->front().date;
            g.summary.verdict = last->front().verdict;
            g.summary.failingTaps = last->front().failingTaps;
        }
        s.devices << g.summary;
    }
    return s;
}

void Fleet::Start() {
    // Starts a background read only before any snapshot is held, and only with an aside location
    // and no read already running.
    if (aside_ && !reading_ && !now_.readAt.isValid())
        StartAside();
}

void Fleet::StartAside() {
    // A copy of the cache goes along; the thread never touches ours.
    read_ = std::make_shared<std::optional<Snapshot>>();
    readCache_ = std::make_shared<Cache>(judged_);
    readError_ = std::make_shared<QString>();
    reading_ = QThread::create([location = *aside_, options = asideOptions_, profile = profile_,
                                read = read_, cache = readCache_, why = readError_] {
        Archive::Failure failure = Archive::Failure::None;
        // The thread opens its own connection. When opening fails, `read` stays empty and `why`
        // holds what Open wrote.
        auto archive = Archive::Open(location, why.get(), &failure, options);
        if (!archive)
            return;
        *read = Read(*archive, profile, *cache);
        if (!*read)
            *why = archive->Error();
    });
    // `context_` lives on the Fleet's thread, so the signal from the reading thread is queued and
    // Adopt runs on the Fleet's thread.
    QObject::connect(reading_, &QThread::finished, context_.get(), [this] { Adopt(); });
    started_ = QDateTime::currentDateTimeUtc();
    reading_->start();
}

bool Fleet::Refresh(bool force) {
    constexpr int kFirstWaitMs = 2000;
    // Without a snapshot, a running background read is waited for up to two seconds. If it is
    // still busy, `busy_` tells when it started and false is returned.
    if (!now_.readAt.isValid() && reading_) {
        if (!reading_->wait(kFirstWaitMs)) {
            busy_ = started_;
            return false;
        }
        // Adopted now; the queued Adopt later finds `reading_` null and returns.
        Adopt();
    }
    busy_ = {};
    const bool first = !now_.readAt.isValid();
    // A young enough snapshot is kept, unless forced, on the first read, or after a failure.
    if (!force && !first && !failed_ && age_.elapsed() < refreshMs_)
        return true;
    // With an aside location, an old snapshot is still served while a background read replaces it.
    if (!force && !first && !failed_ && aside_) {
        if (!reading_)
            StartAside();
        return true;
    }
    // Reads in place; a failure keeps the old snapshot and sets `failed_`, so the next call reads
    // in place again.
    auto read = Read(*archive_, profile_, judged_);
    if (!read)
        return Fail();
    failed_ = false;
    error_.clear();
    stale_.clear();
    now_ = std::move(*read);
    age_.start();
    return true;
}

void Fleet::Adopt() {
    if (!reading_)
        return; // adopted already, when the first list was waited for
    reading_->wait();
    delete reading_;
    reading_ = nullptr;
    // The newer stamp wins for each key, so judgments made on this side while the thread ran are
    // kept.
    readCache_->Merge(judged_); // what was judged here meanwhile
    judged_ = std::move(*readCache_);
    if (*read_) {
        now_ = std::move(**read_);
        stale_.clear();
    } else {
        // A failed background read keeps the old snapshot and only records why in `stale_`.
        stale_ = *readError_;
    }
    // The age restarts on failure too, so Refresh does not retry before `refreshMs_` passes.
    age_.start(); // a failure too waits its turn before the next try
    read_.reset();
    readCache_.reset();
}

const ArchivedTest* Fleet::Test(const QString& id) const {
    const auto it = now_.byId.find(id);
    return it == now_.byId.end() ? nullptr : &now_.tests[*it];
}

// A test missing from the snapshot is listed from the archive by id. If that too finds nothing,
// nullopt is returned.
std::optional<JudgedTest> Fleet::Judged(const QString& id) {
    Reader reader{*archive_, profile_, judged_, now_};
    if (const ArchivedTest* t = Test(id))
        return reader.JudgeOne(*t);
    // Newer than the list: its row alone.
    ArchiveFilter one;
    one.ids = {id};
    const QList<ArchivedTest> rows = archive_->List(one);
    if (rows.isEmpty())
        return std::nullopt;
    return reader.JudgeOne(rows.front());
}

std::optional<JudgedTest> Fleet::Judged(const ArchivedTest& row) {
    return Reader{*archive_, profile_, judged_, now_}.JudgeOne(row);
}

std::optional<DeviceDetail> Fleet::Device(const QString& key) {
    const auto it = now_.byKey.find(key);
    if (it == now_.byKey.end())
        return std::nullopt;
    const Group& group = now_.groups[*it];
    DeviceDetail detail;
    detail.summary = group.summary;
    Reader reader{*archive_, profile_, judged_, now_};
    // All campaigns are judged here, not just the newest. An archive failure is recorded through
    // Fail.
    const auto campaigns = reader.Campaigns(group, false);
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
        isBaseline.insert(now_.tests[i].id, now_.tests[i].baseline);
    // Campaigns run from oldest to newest, so each step's points end on its newest test and
    // `baselineOf` takes the earliest baseline. `up` ends as the newest test's value.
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
        // Only when a baseline exists, there is more than one point, and the newest point is not
        // that baseline itself.
        if (base != baselineOf.end() && trend.points.size() > 1 &&
            trend.points.back().id != base->second->id) {
            if (const auto last = Judged(trend.points.back().id)) {
                JudgedTest against = *last;
                // Findings are cleared so that only the comparison against the baseline remains,
                // and only its "baseline" rule findings are kept.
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
