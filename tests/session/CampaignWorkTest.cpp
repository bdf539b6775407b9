// A campaign kept in the archive: judged as its taps arrive, carried by a
// sync through a shared server to another laptop, and resumed there.
#include "CampaignWork.h"
#include "ArchiveSync.h"
#include "PgServer.h"
#include "SimCampaign.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tap k of the simulator's campaign `seed` (1..10 up, 11..20 down).
std::shared_ptr<TestRecord> Tap(quint32 seed, int k, const QString& place,
                                const QList<SimCampaignFault>& faults = {}) {
    auto r = std::make_shared<TestRecord>();
    r->params.iTestStep = CampaignTestOf(seed, k).step;
    r->strTestAdd.SetText(place);
    r->strTestTime.SetText(QStringLiteral("2026-06-01 09:%1:00").arg(k, 2, 10, QChar(u'0')));
    for (int phase = 1; phase <= 3; ++phase) {
        const auto samples = CampaignSamples(seed, phase, k, faults);
        std::copy(samples.begin(), samples.end(), r->WaveOf(phase).begin());
    }
    return r;
}

// Keeps the test in `archive` and gives it to the campaign.
int Arrive(Archive& archive, CampaignWork& work, std::shared_ptr<TestRecord> record, int tap = -1) {
    const AddResult added = archive.Add(*record, TestSource::Live, QString());
    EXPECT_NE(added.outcome, AddOutcome::Failed) << archive.Error().toStdString();
    QString why;
    const int at = work.Take(archive, PrepareTest(record, added.id, QString()), tap, &why);
    EXPECT_GE(at, 0) << why.toStdString();
    return at;
}

std::unique_ptr<Archive> OpenAt(const QString& where) {
    QString why;
    auto archive = Archive::Open(*ParseArchiveLocation(where), &why);
    EXPECT_TRUE(archive) << why.toStdString();
    return archive;
}

TEST(CampaignWork, MadeOnOneLaptopResumesOnAnotherThroughTheFleet) {
    PgServer server;
    if (!server.Problem().isEmpty())
        GTEST_SKIP() << server.Problem().toStdString();
    QTemporaryDir folder;
    const auto one = OpenAt(folder.filePath("one.sqlite"));
    const auto two = OpenAt(folder.filePath("two.sqlite"));
    const auto fleet = OpenAt(server.NewDatabase("fleet"));
    ASSERT_TRUE(one && two && fleet);

    // Last year's fingerprint of tap 0 -> 1, kept under another spelling of
    // the place but for the same tap changer: found by the device.
    const AddResult old = one->Add(*Tap(3, 1, "Bay-7", {{SimCampaignFault::SlowPhase, 1, 2}}),
                                   TestSource::File, QString());
    AnnotationChange device;
    device.device = QStringLiteral("T7 OLTC");
    ASSERT_TRUE(one->Annotate(old.id, device) && one->SetBaseline(old.id, true));

    CampaignSetup setup;
    setup.device = QStringLiteral("T7 OLTC");
    setup.place = QStringLiteral("Bay 7");
    setup.report = QStringLiteral("R-1");
    setup.profile = QStringLiteral("[Maker]\nTMax=30\n"); // the maker's longest T, ms
    setup.from = 0;
    setup.to = 3;
    const auto id = one->AddCampaign(CampaignFieldsOf(setup));
    ASSERT_TRUE(id) << one->Error().toStdString();
    auto work = CampaignWork::Open(*one, *id);
    ASSERT_TRUE(work);
    ASSERT_EQ(work->Taps().size(), 6);
    EXPECT_EQ(Arrive(*one, *work, Tap(7, 1, "Bay 7")), 0);
    EXPECT_EQ(Arrive(*one, *work, Tap(7, 2, "Bay 7")), 1);
    EXPECT_EQ(work->Next(), 2);
    ASSERT_TRUE(work->Judged(0));
    const auto& findings = work->Judged(0)->findings;
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.rule == u"baseline";
    })) << "the baseline of the device's tap, under another place";
    EXPECT_EQ(work->Taps()[0].verdict, Verdict::Fail);

    // Pushed and pulled, it resumes on the other laptop where it stood.
    ASSERT_TRUE(CopyArchive(*one, *fleet, {}).ok);
    ASSERT_TRUE(CopyArchive(*fleet, *two, {}).ok);
    auto there = CampaignWork::Open(*two, *id);
    ASSERT_TRUE(there);
    EXPECT_EQ(there->Next(), 2);
    EXPECT_EQ(there->Taps()[1].tests, work->Taps()[1].tests);
    EXPECT_EQ(there->Taps()[0].verdict, Verdict::Fail);
    EXPECT_EQ(there->Setup().report, "R-1");

    // A stored test placed on its tap by its step, and a repeat of tap 0 on
    // the first laptop: both come together with nothing lost.
    EXPECT_EQ(Arrive(*two, *there, Tap(7, 3, "Bay 7")), 2);
    EXPECT_EQ(Arrive(*one, *work, Tap(8, 1, "Bay 7"), 0), 0);
    ASSERT_TRUE(CopyArchive(*two, *fleet, {}).ok);
    ASSERT_TRUE(CopyArchive(*one, *fleet, {}).ok);
    ASSERT_TRUE(CopyArchive(*fleet, *one, {}).ok);
    const auto back = CampaignWork::Open(*one, *id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Next(), 3);
    EXPECT_EQ(back->Taps()[0].State(), TapState::Repeated);
    EXPECT_EQ(back->Taps()[2].tests, there->Taps()[2].tests);
    const auto listed = fleet->Campaigns({QStringLiteral("t7"), {}, {}});
    ASSERT_TRUE(listed && listed->size() == 1);
    EXPECT_EQ(listed->at(0).tested, 3);
    EXPECT_EQ(listed->at(0).tests, 4);

    // Markers moved by hand on a standing test: judged again, and the
    // archive's list says the tap fails.
    ASSERT_EQ(back->Taps()[1].verdict, Verdict::Pass);
    const QString standing = back->Taps()[1].tests.last();
    auto moved = PrepareTest(Tap(7, 2, "Bay 7"), standing, QString());
    moved.markers.phase[1][3] += 100; // a last contact 10 ms late: T beyond the maker's
    ASSERT_TRUE(back->Rejudge(*one, moved));
    EXPECT_EQ(back->Taps()[1].verdict, Verdict::Fail);
    const auto relisted = one->Campaigns();
    ASSERT_TRUE(relisted && relisted->size() == 1);
    EXPECT_EQ(relisted->at(0).failing, (QList<int>{1, 3})) << "steps 0 -> 1 and 1 -> 2";
}

} // namespace
