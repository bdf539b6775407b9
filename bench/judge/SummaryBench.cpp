// How quick a summary is: a campaign of taps from the simulator, markers
// found and judged, to JSON and to PDF; the summary window opened on 200.
//   QT_QPA_PLATFORM=offscreen summary_bench
#include "SimCampaign.h"
#include "SummaryReport.h"
#include "TestToJudge.h"
#include "UDlgSummary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Test n belongs to campaign seed 1 + n / kSimCampaignTests and is its k-th tap, counting from 1:
// n = kSimCampaignTests gives seed 2, k 1. The same fault list is passed for every test.
QList<TestToJudge> Campaign(int count) {
    const QList<SimCampaignFault> faults = {{SimCampaignFault::SlowPhase, 5, 2}};
    QList<TestToJudge> tests;
    for (int n = 0; n < count; ++n) {
        const int k = n % kSimCampaignTests + 1;
        auto record = std::make_shared<TestRecord>();
        record->params.iTestStep = CampaignTestOf(quint32(1 + n / kSimCampaignTests), k).step;
        for (int phase = 1; phase <= 3; ++phase) {
            const auto samples =
                CampaignSamples(quint32(1 + n / kSimCampaignTests), phase, k, faults);
            std::copy(samples.begin(), samples.end(), record->WaveOf(phase).begin());
        }
        // Only the id and record are set; markers are found later by PrepareTests.
        tests << TestToJudge{QString::number(n), {}, record, {}, {}, {}};
    }
    return tests;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The 200 tests are built once, outside every timed part.
    const QList<TestToJudge> raw = Campaign(200);
    std::vector<double> json, pdf, window;
    // Seven rounds, so each median is the fourth of seven sorted times.
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer clock;
        clock.start();
        QList<TestToPrepare> toJudge;
        // The first 40 tests feed both JSON and PDF, so the two figures cover the same campaign.
        for (int i = 0; i < 40; ++i)
            toJudge << TestToPrepare{raw[i].record, raw[i].id, {}, {}};
        const QList<TestToJudge> forty = PrepareTests(toJudge);
        const JudgedCampaign judged = JudgeCampaign(forty, JudgeProfile{});
        const QByteArray text = SummaryJson(judged, HeadingOf(judged));
        // This time covers finding markers, judging and writing JSON.
        json.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        SummaryPages pages{judged, HeadingOf(judged), {}, {}};
        for (const TestToJudge& t : forty)
            pages.records.insert(t.id, t.record);
        const QByteArray bytes = SummaryPdf(pages);
        // Adding the JSON time reports PDF as the whole path, judging included, though only the
        // pages and SummaryPdf were timed since the restart.
        pdf.push_back(clock.nsecsElapsed() / 1e6 + json.back());
        // The window on 200 tests whose markers are found (the archive's part).
        QList<TestToPrepare> all;
        for (const TestToJudge& t : raw)
            all << TestToPrepare{t.record, t.id, {}, {}};
        // Markers for all 200 are found before the clock restarts, so the window's time excludes
        // them.
        SummaryInputs many{PrepareTests(all), {}, JudgeProfile{}, {}, {}};
        clock.restart();
        // Judging the prepared tests is the window's own part, so it is timed.
        TFrmSummary summary(many, {});
        summary.show();
        // Letting pending events run before the clock is read counts the window's first handling
        // of them.
        QApplication::processEvents();
        window.push_back(clock.nsecsElapsed() / 1e6);
        // Empty output fails the bench only after the round has been timed.
        if (text.isEmpty() || bytes.isEmpty())
            return 1;
    }
    std::printf("40 tests, markers found and judged, to JSON: median %.1f ms\n", Median(json));
    std::printf("the same to PDF (judging included): median %.1f ms\n", Median(pdf));
    std::printf("the summary window opened on 200 judged tests: median %.1f ms\n", Median(window));
    return 0;
}
