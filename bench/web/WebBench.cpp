// The web view at fleet size: 500 tap changers, ten campaigns of 20 taps
// each (100,000 tests) in an SQLite archive made once in OLTC_BENCH_DIR
// (default /tmp/oltc-web-bench).
#include "Fleet.h"
#include "Pages.h"
#include "SampleTests.h"
#include "Users.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// 500 × 10 × 20 = 100,000 tests, the count the archive is filled up to.
constexpr int kDevices = 500, kYears = 10, kTaps = 20;

QString Folder() {
    // mkpath makes the folder and any missing parents; its result is not checked.
    const QString dir = qEnvironmentVariable("OLTC_BENCH_DIR", "/tmp/oltc-web-bench");
    QDir().mkpath(dir);
    return dir;
}

Archive& Fleet100k() {
    // The function-local static builds the archive on the first call only, and every benchmark
    // shares it.
    static std::unique_ptr<Archive> archive = [] {
        const QString path = Folder() + "/fleet.sqlite";
        QString why;
        auto a = Archive::Open(*ParseArchiveLocation(path), &why);
        // Filling happens only when the file holds fewer than 100,000 tests, so later runs reuse
        // the archive made once.
        if (a && a->Count() < kDevices * kYears * kTaps) {
            QElapsedTimer t;
            t.start();
            // One running seed across all devices gives each test its own samples, with the same
            // seeds 1..100,000 in the same order on every build.
            unsigned seed = 1;
            for (int d = 0; d < kDevices; ++d) {
                QList<QByteArray> tests;
                QStringList files;
                for (int y = 0; y < kYears; ++y)
                    for (int step = 1; step <= kTaps; ++step) {
                        // The device number names the station. Year y gives 20(17 + y), and the
                        // step, zero-padded, gives the minute: y = 0, step 5 reads "2017-05-04
                        // 10:05:00".
                        tests << SampleTestBytes(seed++, QStringLiteral("变电站%1").arg(d), "王工",
                                                 step,
                                                 QStringLiteral("20%1-05-04 10:%2:00")
                                                     .arg(17 + y)
                                                     .arg(step, 2, 10, QChar(u'0')));
                        files << QStringLiteral("t.cty");
                    }
                // One AddMany call per device, i.e. 200 tests per batch.
                a->AddMany(tests, TestSource::Import, files);
            }
            std::fprintf(stderr, "made %d tests in %.1f s\n", a->Count(), t.elapsed() / 1000.0);
        }
        return a;
    }();
    return *archive;
}

Fleet& WarmFleet() {
    static Fleet fleet(Fleet100k(), JudgeProfile{}, 3600 * 1000);
    // The first full Refresh runs once, outside any timed loop, and its cost is printed on its
    // own.
    static bool once = [] {
        QElapsedTimer t;
        t.start();
        fleet.Refresh(true);
        std::fprintf(stderr, "first read and judging of the fleet: %.1f s\n", t.elapsed() / 1000.0);
        return true;
    }();
    (void)once;
    return fleet;
}

void BM_FleetPage(benchmark::State& state) {
    Fleet& fleet = WarmFleet();
    for (auto _ : state) {
        // Each timed iteration includes a Refresh without arguments as well as rendering the page;
        // DoNotOptimize keeps the result from being dropped.
        fleet.Refresh();
        benchmark::DoNotOptimize(
            FleetPage(Lang::Zh, fleet.Devices(), {}, "anna", fleet.TestCount()));
    }
    state.counters["devices"] = double(fleet.Devices().size());
}
BENCHMARK(BM_FleetPage)->Unit(benchmark::kMillisecond);

// The list read again (what happens every --refresh seconds), judging kept.
void BM_FleetReread(benchmark::State& state) {
    Fleet& fleet = WarmFleet();
    // Only three iterations, since each Refresh(true) reads the whole list again.
    for (auto _ : state)
        fleet.Refresh(true);
}
BENCHMARK(BM_FleetReread)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DevicePage(benchmark::State& state) {
    Fleet& fleet = WarmFleet();
    const QString key = fleet.Devices().front().key;
    // Calling Device once before the loop moves its judging out of the timed part.
    fleet.Device(key); // its tests judged once
    for (auto _ : state)
        benchmark::DoNotOptimize(DevicePage(Lang::Zh, *fleet.Device(key), "anna"));
}
BENCHMARK(BM_DevicePage)->Unit(benchmark::kMillisecond);

// A tap changer never opened before: its older campaigns not judged yet.
void BM_DevicePageFirstVisit(benchmark::State& state) {
    Fleet& fleet = WarmFleet();
    // The static counter carries over between repetitions and wraps modulo the device count;
    // twenty iterations open devices 1 to 20.
    static int next = 1; // the first is BM_DevicePage's
    for (auto _ : state) {
        const QString key = fleet.Devices()[next++ % fleet.Devices().size()].key;
        benchmark::DoNotOptimize(DevicePage(Lang::Zh, *fleet.Device(key), "anna"));
    }
}
BENCHMARK(BM_DevicePageFirstVisit)->Unit(benchmark::kMillisecond)->Iterations(20);

// 50 clients at once against the real server, over HTTP Basic.
void BM_FiftyClients(benchmark::State& state) {
    // The archive must exist before the server is pointed at it.
    Fleet100k();
    const QString users = Folder() + "/users";
    QString why;
    // This writes user anna with password bench into the users file the server reads; failure is
    // not checked.
    Users::Put(users, "anna", "bench", &why);
    QProcess web;
    // Port 0 leaves the choice of port to the system; the loop below learns the address from the
    // server's output.
    web.start(OLTC_WEB_PATH, {"--archive", Folder() + "/fleet.sqlite", "--users", users, "--listen",
                              "127.0.0.1:0", "--refresh", "3600"});
    QString url;
    QElapsedTimer t;
    t.start();
    while (url.isEmpty() && t.elapsed() < 30000 && web.waitForReadyRead(1000)) {
        const auto m = QRegularExpression("(http://[0-9.:]+)/").match(web.readAllStandardOutput());
        if (m.hasMatch())
            url = m.captured(1);
    }
    // -Z runs up to 50 transfers in parallel, and -w writes each transfer's status code on a line
    // of its own.
    QStringList args = {"-s",  "-Z", "--parallel-max", "50", "--max-time",
                        "600", "-u", "anna:bench",     "-w", "%{http_code}\\n"};
    // Until the first list is read (503 meanwhile), at most ten minutes.
    for (t.restart(); t.elapsed() < 600000;) {
        QProcess warm;
        warm.start("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "600",
                            "-u", "anna:bench", url + "/"});
        warm.waitForFinished(600000);
        if (warm.readAllStandardOutput() == "200")
            break;
        QThread::msleep(1000);
    }
    // Fifty transfers alternate between /api/fleet (even i) and / (odd i); each body is discarded.
    for (int i = 0; i < 50; ++i)
        args << "-o"
             << "/dev/null" << url + (i % 2 ? "/" : "/api/fleet");
    int failed = 0;
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", args);
        curl.waitForFinished(600000);
        const QByteArray codes = curl.readAllStandardOutput();
        // Every transfer whose line is not "200" counts as failed, summed over all iterations.
        failed += 50 - int(codes.count("200\n"));
    }
    state.counters["failed"] = failed;
    // The server is asked to stop and given up to 5 s to exit.
    web.terminate();
    web.waitForFinished(5000);
}
// Real time is measured because the work runs in other processes, not in this thread.
BENCHMARK(BM_FiftyClients)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets QApplication start without a display; it must be set before the
    // QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
