// The summary window of a campaign, from the archive or a folder.
#include "UMain.h"

#include "Archive.h"
#include "CampaignInputs.h"
#include "FileNames.h"
#include "Message.h"
#include "SummaryWorkbook.h"
#include "TestFile.h"
#include "TestSession.h"
#include "TestToJudge.h"
#include "UDlgSummary.h"

#include <QCoreApplication>
#include <QFileInfo>

TFrmSummary* TFrmMain::ShowSummary(SummaryInputs inputs,
                                   std::function<void(const QString& id)> open) {
    auto* window = new TFrmSummary(std::move(inputs), std::move(open), this);
    // Each call writes the window's current campaign and heading. why gets the detail even on
    // success, and the answer is result.ok().
    window->writeWorkbook = [window](const QString& path, QString* why) {
        const ExportResult result =
            WriteSummaryWorkbook(window->Pages().campaign, window->Pages().heading, path);
        *why = result.detail;
        return result.ok();
    };
    // Without an archive, the kept-marker and baseline callbacks stay unset.
    if (session_->TestArchive()) {
        window->keptMarkers = [this](const QString& id) -> std::optional<TransitionMarkers> {
            const auto kept = session_->KeptMarkersOf(id);
            // Only the markers leave the kept record; no kept record gives nullopt.
            return kept ? std::optional(kept->markers) : std::nullopt;
        };
        // The heading is read each time the callback runs, so a device or place edited in the
        // window is what gets looked up.
        window->archiveBaselines = [this, window] {
            const SummaryHeading& h = window->Pages().heading;
            return session_->ArchivedBaselines(h.device, h.place);
        };
    }
    // The window deletes itself when closed, so the pointer returned stays valid only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

TFrmSummary* TFrmMain::SummariseArchived(const QStringList& ids) {
    Archive* archive = session_->TestArchive();
    if (!archive)
        return nullptr;
    ArchiveFilter which;
    which.ids = ids;
    QList<TestToPrepare> tests;
    SummaryInputs inputs;
    // The comma operator appends each test and returns true, so reading goes on through every
    // match.
    const auto collect = [&tests](TestToPrepare t) { return tests << std::move(t), true; };
    // A read that failed is said, never judged as a smaller campaign.
    if (!ReadArchivedTests(*archive, which, collect, &inputs.device, nullptr,
                           [this](const QString& id) { return session_->KeptMarkersOf(id); })) {
        // A failed read opens no window: a partial list would pass for a smaller campaign.
        ShowMessage(QCoreApplication::translate("UMainSummary", "测试档案不能读取：") +
                        archive->Error(),
                    MsgIcon::Warning);
        return nullptr;
    }
    inputs.tests = PrepareTests(tests);
    // The baselines the archive marks for the same tap changer, when there are some.
    const SummaryHeading heading = HeadingOf(JudgeCampaign(inputs.tests, {}), inputs.device);
    // The place comes from the heading that the judged campaign would carry, so the baselines
    // match what the summary will show.
    inputs.baselines = session_->ArchivedBaselines(inputs.device, heading.place);
    return ShowSummary(std::move(inputs),
                       [this](const QString& id) { OpenArchivedTest(id, true); });
}

TFrmSummary* TFrmMain::SummariseFolder(const QString& folder) {
    QStringList refused;
    // WithKeptMarkers then lays each test's kept markers over what its file holds.
    QList<TestToPrepare> read = ReadTestsOf({folder}, {}, &refused);
    WithKeptMarkers(read);
    if (read.isEmpty()) {
        ShowMessage(QCoreApplication::translate("UMainSummary", "文件夹中没有测试数据！"),
                    MsgIcon::Information);
        return nullptr;
    }
    QHash<QString, QString> files;
    // When two files hold the same test id, QHash::insert keeps the file read last.
    for (const TestToPrepare& t : read)
        files.insert(t.id, t.file);
    SummaryInputs inputs;
    inputs.tests = PrepareTests(read);
    // A folder has no device name, so only the judged place selects the baselines.
    inputs.baselines =
        session_->ArchivedBaselines({}, HeadingOf(JudgeCampaign(inputs.tests, {}), {}).place);
    return ShowSummary(std::move(inputs),
                       [this, files](const QString& id) { OpenTestFile(files.value(id)); });
}
