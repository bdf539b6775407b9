// The summary window of a campaign, from the archive or a folder.
#include "UMain.h"

#include "Archive.h"
#include "FileNames.h"
#include "Message.h"
#include "SummaryWorkbook.h"
#include "TestFile.h"
#include "TestSession.h"
#include "TestToJudge.h"
#include "UDlgSummary.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString MostCommon(const QStringList& names) {
    QString best;
    for (const QString& name : names)
        if (best.isEmpty() || names.count(name) > names.count(best))
            best = name;
    return best;
}

} // namespace

TFrmSummary* TFrmMain::ShowSummary(SummaryInputs inputs,
                                   std::function<void(const QString& id)> open) {
    auto* window = new TFrmSummary(std::move(inputs), std::move(open), this);
    window->writeWorkbook = [window](const QString& path, QString* why) {
        const ExportResult result =
            WriteSummaryWorkbook(window->Pages().campaign, window->Pages().heading, path);
        *why = result.detail;
        return result.ok();
    };
    if (session_->TestArchive()) {
        window->keptMarkers = [this](const QString& id) -> std::optional<TransitionMarkers> {
            const auto kept = session_->KeptMarkersOf(id);
            return kept ? std::optional(kept->markers) : std::nullopt;
        };
        window->archiveBaselines = [this, window] {
            const SummaryHeading& h = window->Pages().heading;
            return session_->ArchivedBaselines(h.device, h.place);
        };
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

TFrmSummary* TFrmMain::SummariseArchived(const QStringList& ids) {
    Archive* archive = session_->TestArchive();
    if (!archive)
        return nullptr;
    QList<TestToPrepare> tests;
    QStringList devices, places;
    for (const QString& id : ids) {
        const auto bytes = archive->Bytes(id);
        auto record = std::make_shared<TestRecord>();
        if (!bytes || !DecodeTestFile(*bytes, *record))
            continue;
        tests << TestToPrepare{record, id, {}, {}};
        if (const auto note = archive->LatestAnnotation(id); note && !note->device.isEmpty())
            devices << note->device;
    }
    WithKeptMarkers(tests);
    SummaryInputs inputs;
    inputs.tests = PrepareTests(tests);
    inputs.device = MostCommon(devices);
    // The baselines the archive marks for the same tap changer, when there are some.
    const SummaryHeading heading = HeadingOf(JudgeCampaign(inputs.tests, {}), inputs.device);
    inputs.baselines = session_->ArchivedBaselines(inputs.device, heading.place);
    return ShowSummary(std::move(inputs),
                       [this](const QString& id) { OpenArchivedTest(id, true); });
}

TFrmSummary* TFrmMain::SummariseFolder(const QString& folder) {
    QStringList refused;
    QList<TestToPrepare> read = ReadTestsOf({folder}, {}, &refused);
    WithKeptMarkers(read);
    if (read.isEmpty()) {
        ShowMessage(QCoreApplication::translate("UMainSummary", "文件夹中没有测试数据！"),
                    MsgIcon::Information);
        return nullptr;
    }
    QHash<QString, QString> files;
    for (const TestToPrepare& t : read)
        files.insert(t.id, t.file);
    SummaryInputs inputs;
    inputs.tests = PrepareTests(read);
    inputs.baselines =
        session_->ArchivedBaselines({}, HeadingOf(JudgeCampaign(inputs.tests, {}), {}).place);
    return ShowSummary(std::move(inputs),
                       [this, files](const QString& id) { OpenTestFile(files.value(id)); });
}
