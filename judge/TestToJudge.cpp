/*
 * Readies tests for the judge by taking each phase's markers either from those kept or from the
 * marker finder. PrepareTests spreads PrepareTest over many tests on worker threads.
 */
#include "TestToJudge.h"

#include "MarkerFinder.h"

#include <algorithm>
#include <thread>
#include <vector>

TestToJudge PrepareTest(std::shared_ptr<const TestRecord> record, const QString& id,
                        const QString& file, const std::optional<TransitionMarkers>& kept,
                        std::array<bool, 3> keptPhases) {
    TestToJudge test;
    test.id = id;
    test.file = file;
    test.record = std::move(record);
    const std::array<bool, 3> drawn =
        DrawnPhases(test.record->params.iSwitchType, test.record->params.iTestMode);
    // Without kept markers every phase goes to the finder. With them, the finder runs only if a
    // drawn phase is not kept: keptPhases {true, false, true} with B drawn needs it.
    bool toFind = !kept;
    if (kept) {
        for (int p = 0; p < 3; ++p)
            if (keptPhases[p]) {
                test.markers.phase[p] = kept->phase[p];
                // A kept phase counts as found only when it is drawn and its fourth marker is
                // above 0; its quality is not set here.
                test.found[p] = drawn[p] && kept->phase[p][3] > 0;
            } else {
                toFind = toFind || drawn[p];
            }
    }
    if (!toFind)
        return test;
    const auto found = FindDrawnMarkers(*test.record);
    for (int p = 0; p < 3; ++p)
        if (found[p] && !(kept && keptPhases[p])) {
            test.markers.phase[p] = found[p]->t;
            test.found[p] = true;
            test.quality[p] = found[p]->quality;
        }
    return test;
}

QList<TestToJudge> PrepareTests(const QList<TestToPrepare>& tests) {
    QList<TestToJudge> prepared(tests.size());
    // Workers are the core count capped at 8 and at the number of tests, and never below 1, even
    // when the core count reads 0 or the list is empty.
    const qsizetype workers = std::max<qsizetype>(
        1, std::min<qsizetype>({qsizetype(std::thread::hardware_concurrency()), 8, tests.size()}));
    // Each worker writes its own elements, through a pointer taken before:
    // the list itself is not touched while they run.
    TestToJudge* out = prepared.data();
    const auto work = [&](qsizetype first) {
        // Worker w takes tests w, w + workers, and so on: with 10 tests and 4 workers, worker 1
        // takes 1, 5 and 9. The calling thread is worker 0.
        for (qsizetype i = first; i < tests.size(); i += workers)
            out[i] = PrepareTest(tests[i].record, tests[i].id, tests[i].file, tests[i].kept,
                                 tests[i].keptPhases);
    };
    std::vector<std::thread> threads;
    for (qsizetype w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    work(0);
    for (std::thread& t : threads)
        t.join();
    return prepared;
}
