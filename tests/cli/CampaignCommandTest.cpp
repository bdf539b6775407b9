// oltc-cli campaign run against the tester in this process, its waits
// shortened: the steps sent in order, a faulty tap flagged as it arrives
// and repeated, an interrupt midway and a resume with nothing doubled.
#include "CampaignCommand.h"
#include "Archive.h"
#include "LiveCommand.h"
#include "PortNames.h"
#include "SerialFront.h"
#include "UDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The result of one in-process RunCampaign call: its return value and the bytes it wrote to each
// of the two streams.
struct Ran {
    int status = -1;
    QByteArray out, err;
};

// Reads back a temporary file that was written from the start. ftell at the current end gives the
// byte count, rewind returns to offset 0, and the buffer is cut to what fread actually returned.
// The stream is closed here, so it must not be used after this call.
QByteArray ReadAll(std::FILE* stream) {
    QByteArray bytes(int(std::ftell(stream)), '\0');
    std::rewind(stream);
    bytes.resize(qsizetype(std::fread(bytes.data(), 1, size_t(bytes.size()), stream)));
    std::fclose(stream);
    return bytes;
}

// Runs one oltc-cli campaign command in this process with its timings cut down: 20 ms per charge
// second, the trigger polled every 50 ms for at most 2 s, and no gaps. A whole campaign then
// finishes in test time. Output goes to temporary files so it can be read after the call returns.
Ran Campaign(const QStringList& args) {
    LiveTiming timing;
    timing.chargeSecondMs = 20;
    timing.triggerPollMs = 50;
    timing.triggerWaitMs = 2000;
    timing.blockGapMs = 0;
    timing.afterStopMs = 0;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Ran ran;
    ran.status = RunCampaign(args, QString(), out, err, timing);
    ran.out = ReadAll(out);
    ran.err = ReadAll(err);
    return ran;
}

// Splits JSON-lines output into objects. Blank lines, such as the one after the final newline, are
// skipped, and a line that does not parse yields an empty object.
QList<QJsonObject> Lines(const QByteArray& out) {
    QList<QJsonObject> lines;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}

TEST(CampaignRun, JudgesEachTapAsItArrivesAndResumesAfterAnInterrupt) {
    QTemporaryDir folder;
    SimConfig config;
    config.baudIndex = 12;
    config.pollsBeforeReady = 1;
    config.campaign = true;
    config.campaignFaults << SimCampaignFault{SimCampaignFault::Interruption, 3, 2}; // 2 -> 3, B
    SerialFront front(config);
    // An interrupt while the fifth tap uploads, as Ctrl+C would come.
    std::atomic<int> params = 0;
    std::atomic<bool> interrupted = false;
    // Counts requests whose first byte is 0xF4 and raises SIGINT on the first 0xFA request seen
    // once that count is six. exchange makes the signal go out only once, even if several 0xFA
    // requests arrive at that count.
    front.SetListener([&](const LoggedRequest& r) {
        if (r.bytes.isEmpty())
            return;
        const quint8 command = quint8(r.bytes[0]);
        if (command == 0xF4)
            ++params;
        if (command == 0xFA && params == 6 && !interrupted.exchange(true))
            std::raise(SIGINT);
    });
    ASSERT_TRUE(front.Start(folder.path(), 1));
    SetPortsFolder(folder.filePath("ports"));
    // The global data center is reset and pointed at port 1 at the simulator's baud index.
    // giCommStyle 1 is the value ApplyLinkOptions sets when a numbered port is chosen.
    UDataCenter() = DataCenter{};
    UDataCenter().settings.giCommStyle = 1;
    UDataCenter().settings.giCommPort = 1;
    UDataCenter().settings.giBaudRate = config.baudIndex;
    const QString archive = folder.filePath("a.sqlite");

    const Ran made =
        Campaign({"new", "--device", "T1 OLTC", "--place", "Bay 7", "--serial", "S-42", "--report",
                  "R-9", "--user", "Wang", "--taps", "0-6", "--archive", archive});
    ASSERT_EQ(made.status, 0) << made.err.constData();
    const QString id = QString::fromUtf8(made.out.trimmed());
    // The same arguments run twice. The first run is interrupted, and the second finds the
    // campaign by its id in the archive and carries on.
    const QStringList serial = {
        "run", id, "--archive", archive, "--charge", "0", "--repeat-failed", "1", "--json"};
    const Ran first = Campaign(serial);
    // 128 plus the signal number is the shell convention for a run ended by a signal.
    EXPECT_EQ(first.status, 128 + SIGINT) << first.err.constData();
    const Ran second = Campaign(serial);
    // Global state is restored before the assertion below. A failing ASSERT returns from the test,
    // and without this it would leave the simulator running and the ports folder set.
    front.Stop();
    SetPortsFolder({});
    UDataCenter() = DataCenter{};
    ASSERT_EQ(second.status, 0) << second.err.constData();

    // The failing tap is said at once, with its rule and phase, and repeated.
    const QList<QJsonObject> before = Lines(first.out), after = Lines(second.out);
    // The first run prints five lines: 0 -> 1, 1 -> 2, 2 -> 3 failing, the repeat of that step,
    // and 3 -> 4. The step cut by SIGINT leaves no line.
    ASSERT_EQ(before.size(), 5) << first.out.constData();
    EXPECT_EQ(before[2]["step_text"].toString(), "2 -> 3");
    EXPECT_EQ(before[2]["verdict"].toString(), "fail");
    const QJsonObject finding = before[2]["findings"].toArray().at(0).toObject();
    EXPECT_EQ(finding["rule"].toString(), "interruption");
    EXPECT_EQ(finding["phase"].toString(), "B");
    EXPECT_EQ(before[3]["tests"].toArray().size(), 2) << "the repeat beside the first test";
    EXPECT_EQ(before[4]["step_text"].toString(), "3 -> 4");
    // The second run prints eight lines: the cut 4 -> 5, then 5 -> 6, then six steps back down,
    // ending at the one shown as 0 <- 1.
    ASSERT_EQ(after.size(), 8) << second.out.constData();
    EXPECT_EQ(after[0]["step_text"].toString(), "4 -> 5") << "goes on where it was cut";
    EXPECT_EQ(after[7]["step_text"].toString(), "0 <- 1");

    // The steps went out in the campaign's order; the cut one again.
    QList<int> steps;
    // These are byte 3 of each 0xF4 request, in order across both runs. 5 appears twice for the
    // repeated 2 -> 3 step, and 9 appears twice because the step cut in the first run is sent
    // again in the second.
    for (const LoggedRequest& r : front.Requests())
        if (r.bytes.size() > 3 && quint8(r.bytes[0]) == 0xF4)
            steps << quint8(r.bytes[3]);
    EXPECT_EQ(steps, (QList<int>{1, 3, 5, 5, 7, 9, 9, 11, 10, 8, 6, 4, 2, 0}));

    // Nothing doubled or lost: twelve taps, thirteen tests kept.
    const auto kept = Archive::Open(*ParseArchiveLocation(archive));
    ASSERT_TRUE(kept);
    // Twelve steps plus the one repeat make 13 tests. Keeping a test for the cut step as well
    // would make 14.
    EXPECT_EQ(kept->Count(), 13);
    const auto campaign = kept->Campaign(id);
    ASSERT_TRUE(campaign);
    EXPECT_EQ(campaign->tests.size(), 13);
    for (const CampaignTest& t : campaign->tests)
        EXPECT_EQ(kept->LatestAnnotation(t.test)->device, "T1 OLTC");

    // The summary names the tap changer.
    const QString summary = folder.filePath("summary.json");
    // The summary holds one test per tap step, so 12 rather than the 13 kept, and the failed step
    // makes the overall verdict fail.
    const Ran summed = Campaign({"summary", id, "-o", summary, "--archive", archive});
    ASSERT_EQ(summed.status, 0) << summed.err.constData();
    QFile file(summary);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject heading = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(heading["device"].toString(), "T1 OLTC");
    EXPECT_EQ(heading["serial"].toString(), "S-42");
    EXPECT_EQ(heading["report"].toString(), "R-9");
    EXPECT_EQ(heading["tests"].toArray().size(), 12);
    EXPECT_EQ(heading["overall"].toString(), "fail");
}

} // namespace
