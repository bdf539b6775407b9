// How quick a campaign is where the engineer waits: a tap judged as its
// capture arrives (kept, markers found, judged with the taps before it and
// the device's baselines, verdicts kept) in a campaign of 40 taps, and a
// campaign of 40 taps resumed from the archive.
//   campaign_bench [RUNS]   (default 5)
#include "CampaignWork.h"
#include "SimCampaign.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Takes the upper middle value for an even count rather than averaging: of five runs index 2 is
// the third sorted value, of four it is still the third. Expects at least one value.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The simulator's tap changer at `step`, capture `n`.
std::shared_ptr<TestRecord> Capture(int step, int n) {
    // The time is built from n, with minutes rolling into hours: n = 75 gives 8 + 1 = 09 and 75 %
    // 60 = 15, so 09:15:00.
    auto r = std::make_shared<TestRecord>();
    r->params.iTestStep = quint8(step);
    r->strTestAdd.SetText(QStringLiteral("Bay 7"));
    r->strTestTime.SetText(QStringLiteral("2026-06-01 %1:%2:00")
                               .arg(8 + n / 60, 2, 10, QChar(u'0'))
                               .arg(n % 60, 2, 10, QChar(u'0')));
    for (int phase = 1; phase <= 3; ++phase) {
        // Seeding with 11 + n makes every capture in a run differ, while the simulator's campaign
        // test is chosen from the tap's step.
        const auto samples = CampaignSamples(quint32(11 + n), phase, CampaignTestOfStep(step), {});
        std::copy(samples.begin(), samples.end(), r->WaveOf(phase).begin());
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A RUNS of 0, a negative one, or text that atoi reads as 0 all become 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<double> taps, lastTaps, resumes;
    for (int run = 0; run < runs; ++run) {
        // A new temporary folder each run, so each archive starts empty and later runs are not
        // slowed by earlier runs' records.
        QTemporaryDir folder;
        QString why;
        const auto archive =
            Archive::Open(*ParseArchiveLocation(folder.filePath("a.sqlite")), &why);
        // Open reports its failure through why, which is printed before exiting with 1.
        if (!archive)
            return std::fprintf(stderr, "%s\n", qPrintable(why)), 1;
        CampaignSetup setup;
        setup.device = QStringLiteral("T7 OLTC");
        setup.place = QStringLiteral("Bay 7");
        setup.from = 0;
        // The resume check below relies on this plan making exactly 40 taps.
        setup.to = 20; // 40 taps, up and down
        const auto id = archive->AddCampaign(CampaignFieldsOf(setup));
        auto work = CampaignWork::Open(*archive, *id, &why);
        if (!work)
            return std::fprintf(stderr, "%s\n", qPrintable(why)), 1;
        // Next() is asked several times per tap, as a query for the next open tap that turns
        // negative once none is left.
        for (int n = 0; work->Next() >= 0; ++n) {
            const int tap = work->Next();
            const auto record = Capture(work->Taps()[tap].planned.step, n);
            // The clock starts after the samples are made, so only keeping, preparing, judging and
            // keeping verdicts are timed.
            QElapsedTimer clock;
            clock.start();
            const AddResult added = archive->Add(*record, TestSource::Live, QString());
            const TestToJudge test = PrepareTest(record, added.id, QString());
            // A negative result from Take is a failure, with why set.
            if (work->Take(*archive, test, tap, &why) < 0)
                return std::fprintf(stderr, "%s\n", qPrintable(why)), 1;
            const double ms = clock.nsecsElapsed() / 1e6;
            taps.push_back(ms);
            // A negative Next after a take means this was the final tap, the one judged against
            // all the taps before it; its time is also kept apart.
            if (work->Next() < 0)
                lastTaps.push_back(ms);
        }
        QElapsedTimer clock;
        clock.start();
        // Reopening the same campaign from the archive is what a resume costs.
        const auto resumed = CampaignWork::Open(*archive, *id, &why);
        resumes.push_back(clock.nsecsElapsed() / 1e6);
        // A resume that does not hold all 40 judged tests fails the bench.
        if (!resumed || resumed->Judgement().tests.size() != 40)
            return std::fprintf(stderr, "resumed wrong: %s\n", qPrintable(why)), 1;
    }
    std::printf("a tap as it arrives (keep, find, judge, keep verdicts), 40-tap campaign: "
                "median %.1f ms, slowest %.1f ms, the 40th tap median %.1f ms\n",
                Median(taps), *std::max_element(taps.begin(), taps.end()), Median(lastTaps));
    std::printf("resume a 40-tap campaign from the archive: median %.1f ms, slowest %.1f ms\n",
                Median(resumes), *std::max_element(resumes.begin(), resumes.end()));
    return 0;
}
