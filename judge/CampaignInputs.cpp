// The tests a campaign is judged from.
#include "CampaignInputs.h"

#include "TestBody.h"
#include "TestFile.h"
#include "TestFiles.h"

#include <map>

QList<TestToPrepare>
ReadTestsOf(const QStringList& paths,
            const std::function<std::optional<TransitionMarkers>(const QString&)>& kept,
            QStringList* refused, QStringList* skipped) {
    QStringList notRead, notWalked;
    QList<TestToPrepare> read;
    // CollectTestFiles appends to notRead and notWalked, and ReadTest appends to notRead, so both
    // lists gather every line before they are handed out at the end.
    for (const QString& file : CollectTestFiles(paths, notRead, notWalked)) {
        const auto bytes = ReadTest(file, notRead);
        auto record = std::make_shared<TestRecord>();
        // A file whose bytes do not decode is dropped and gets no line here.
        if (!bytes || !DecodeTestFile(*bytes, *record))
            continue;
        const QString id = TestId(*bytes);
        // The markers come from kept, by the test's id, when kept is set; otherwise the test
        // carries none.
        read << TestToPrepare{record, id, file, kept ? kept(id) : std::nullopt};
    }
    if (refused)
        *refused << notRead;
    if (skipped)
        *skipped << notWalked;
    return read;
}

bool ReadArchivedTests(Archive& archive, const ArchiveFilter& which,
                       const std::function<bool(TestToPrepare)>& take, QString* device,
                       QStringList* missing, const KeptLookup& kept) {
    // Every archive call is followed by this check, so the first failed read stops the whole walk.
    const auto failed = [&] { return archive.LastFailure() != Archive::Failure::None; };
    const QList<ArchivedTest> chosen = archive.List(which);
    if (failed())
        return false;
    std::map<QString, int> devices;
    for (const ArchivedTest& t : chosen) {
        const auto bytes = archive.Bytes(t.id);
        if (failed())
            return false;
        auto record = std::make_shared<TestRecord>();
        if (!bytes || !DecodeTestFile(*bytes, *record)) {
            if (missing)
                *missing << t.id + QStringLiteral(": not in the archive");
            continue;
        }
        // The archive's own markers are used unless the lookup returns a revision for this id,
        // which then replaces both the markers and the kept phases.
        TestToPrepare test{record, t.id, t.file, t.markers, t.kept};
        if (kept)
            if (const auto latest = kept(t.id)) {
                test.kept = latest->markers;
                test.keptPhases = latest->kept;
            }
        if (!take(std::move(test)))
            return false;
        if (!t.device.isEmpty())
            ++devices[t.device];
    }
    // The map is ordered by name, and a device replaces the pick only with a strictly larger
    // count, so with counts {X: 2, Y: 2} X wins. Tests without a device are not counted, and with
    // none the result stays empty.
    if (device) {
        device->clear();
        for (const auto& [name, count] : devices)
            if (device->isEmpty() || count > devices[*device])
                *device = name;
    }
    return true;
}
