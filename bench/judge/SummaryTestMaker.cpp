// Writes COUNT test files of the simulator's campaigns for the summary's
// whole-process benchmark: campaigns of 20 taps, a hundred tests to a
// folder, one campaign in fifty with a faulty tap.
//   summary_test_maker COUNT FOLDER
#include "SimCampaign.h"
#include "TestFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    // Anything but exactly two arguments leaves count at 0; text that toInt cannot read clears ok;
    // either way the usage is printed.
    const int count = args.size() == 3 ? args[1].toInt(&ok) : 0;
    if (!ok || count < 1) {
        std::fprintf(stderr, "usage: summary_test_maker COUNT FOLDER\n");
        return 2;
    }
    const QDir folder(args[2]);
    // One record is reused and reset to a default TestRecord each time, so no field of one test
    // carries into the next.
    auto record = std::make_unique<TestRecord>();
    for (int n = 0; n < count; ++n) {
        // Seed and tap follow the summary bench: n = 0 gives seed 1, tap 1.
        const quint32 seed = quint32(1 + n / kSimCampaignTests);
        const int k = n % kSimCampaignTests + 1;
        QList<SimCampaignFault> faults;
        // Every fiftieth seed gets a slow phase on tap seed % 20 + 1: seed 50 puts it on tap 11.
        if (seed % 50 == 0)
            faults << SimCampaignFault{SimCampaignFault::SlowPhase, int(seed % 20) + 1, 2};
        const SimStoredTest t = CampaignTestOf(seed, k);
        *record = TestRecord{};
        record->params.iTestStep = t.step;
        // Days run 1 to 28, valid in any month: seed 30 gives month 1 + 1 % 12 = 02 and day 1 + 2
        // = 03.
        record->strTestTime.SetText(QStringLiteral("%1-%2-%3 %4:%5:%6")
                                        .arg(t.year)
                                        .arg(1 + seed / 28 % 12, 2, 10, QChar(u'0'))
                                        .arg(1 + seed % 28, 2, 10, QChar(u'0'))
                                        .arg(t.hour, 2, 10, QChar(u'0'))
                                        .arg(t.minute, 2, 10, QChar(u'0'))
                                        .arg(t.second, 2, 10, QChar(u'0')));
        record->strTestUser.SetText(QString::fromLatin1(t.user));
        record->strTestAdd.SetText(QString::fromLatin1(t.place));
        for (int phase = 1; phase <= 3; ++phase) {
            const auto samples = CampaignSamples(seed, phase, k, faults);
            std::copy(samples.begin(), samples.end(), record->WaveOf(phase).begin());
        }
        // Tests 0 to 99 go to c000, 100 to 199 to c001; each folder is made on the first test of
        // its hundred.
        const QString sub = QStringLiteral("c%1").arg(n / 100, 3, 10, QChar(u'0'));
        if (n % 100 == 0 && !folder.mkpath(sub)) {
            std::fprintf(stderr, "summary_test_maker: cannot make %s\n", qPrintable(sub));
            return 1;
        }
        // Names are zero-padded to five digits, t00042.cty; from n = 100000 they grow wider.
        QFile file(
            folder.filePath(QStringLiteral("%1/t%2.cty").arg(sub).arg(n, 5, 10, QChar(u'0'))));
        // A short write counts as a failure: the encoded bytes must number exactly kTestFileSize.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(EncodeTestFile(*record)) != kTestFileSize) {
            std::fprintf(stderr, "summary_test_maker: cannot write %s\n",
                         qPrintable(file.fileName()));
            return 1;
        }
    }
    // Exit codes: 2 for usage, 1 for a folder or file that could not be made, 0 when all were
    // written.
    return 0;
}
