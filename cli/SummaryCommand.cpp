/*
 * Runs the summary command: it collects test files and archive tests, judges them as one campaign,
 * and writes JSON, CSV, PDF or XLSX. Parse fills Options and checks that they fit together;
 * RunSummary then opens the archive of kept markers through KeptArchive, which decides after every
 * read whether a failure ends the run or is only noted. Two Judging objects, one for the tests and
 * one for the baselines, read and judge in batches on a background task and record where each test
 * came from. For a PDF, FailingRecords reads the failing tests again through those places and the
 * same archive.
 */
#include "SummaryCommand.h"

#include "Archive.h"
#include "CampaignInputs.h"
#include "CampaignWork.h"
#include "ExitCodes.h"
#include "FileTarget.h"
#include "Helpers.h"
#include "JudgeProfile.h"
#include "NativeFile.h"
#include "ShownOptions.h"
#include "SummaryReport.h"
#include "SummaryTable.h"
#include "SummaryWorkbook.h"
#include "TerminalText.h"
#include "TestBody.h"
#include "TestFile.h"
#include "TestFiles.h"
#include "TestToJudge.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <future>
#include <map>

namespace {

// The parsed summary arguments; fromArchive is set by any option that selects tests from an
// archive, and by --archive when no files are given.
struct Options {
    QString profile, archive, output;
    QString campaign; // its standing tests, its tap changer in the heading
    QStringList baselines, inputs;
    ArchiveFilter selection;
    bool fromArchive = false;
    int timeoutMs = 30000; // the longest wait for the archive's statements and locks
};

// Exactly YYYY-MM-DD: nothing before or after, every digit there; else invalid.
QDate DateOf(const QString& text) {
    // Date strings of any other length, or with separators elsewhere, are refused before any digit
    // is read.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < u'0' || text[i] > u'9')
            return {};
    // QDate itself refuses dates that do not exist, so "2023-02-30" comes back invalid.
    return QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

// Every option except "--" takes exactly one value; any argument starting with '-' that is not in
// the valued list is an unknown option.
std::optional<QString> Parse(const QStringList& args, Options& o) {
    bool onlyFiles = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (onlyFiles || !arg.startsWith(u'-') || arg == u"-") {
            o.inputs << arg;
            continue;
        }
        if (arg == u"--") {
            onlyFiles = true;
            continue;
        }
        static const QStringList valued = {"--profile", "--baseline", "--archive", "--place",
                                           "--device",  "--from",     "--to",      "-o",
                                           "--timeout", "--campaign"};
        if (!valued.contains(arg))
            return QCoreApplication::translate("SummaryCommand", "未知选项 ") + arg;
        if (i + 1 >= args.size())
            return arg + QCoreApplication::translate("SummaryCommand", " 需要一个值");
        const QString value = args[++i];
        if (arg == u"--profile")
            o.profile = value;
        else if (arg == u"--baseline")
            o.baselines << value;
        else if (arg == u"--archive")
            o.archive = value;
        else if (arg == u"-o")
            o.output = value;
        else if (arg == u"--campaign")
            o.campaign = value, o.fromArchive = true;
        else if (arg == u"--timeout") {
            bool ok = false;
            const double seconds = value.toDouble(&ok);
            if (!ok || !(seconds >= 1 && seconds <= 3600))
                return QCoreApplication::translate("SummaryCommand",
                                                   "--timeout %1：应为秒数，1 到 3600")
                    .arg(value);
            // Seconds are rounded to whole milliseconds: 2.5 gives 2500 and 0.0004 cannot occur
            // because the range starts at 1.
            o.timeoutMs = int(std::nearbyint(seconds * 1000));
        } else if (arg == u"--place")
            o.selection.place = value, o.fromArchive = true;
        else if (arg == u"--device")
            o.selection.device = value, o.fromArchive = true;
        else {
            // Only --from and --to reach this branch, since every other valued option is matched
            // above.
            const QDate date = DateOf(value);
            if (!date.isValid())
                return QCoreApplication::translate("SummaryCommand", "%1 %2：应为 YYYY-MM-DD")
                    .arg(arg, value);
            (arg == u"--from" ? o.selection.from : o.selection.to) = date;
            o.fromArchive = true;
        }
    }
    // An output is required before anything is read; its extension is checked later by
    // OutputRefusal.
    if (o.output.isEmpty())
        return QCoreApplication::translate("SummaryCommand",
                                           "需要 -o OUT.json、OUT.csv、OUT.pdf 或 OUT.xlsx");
    // Selection options without an archive to select from are an error; --campaign is exempt here
    // and checks for an archive itself in RunSummary.
    if (o.fromArchive && o.archive.isEmpty() && o.campaign.isEmpty())
        return QCoreApplication::translate(
            "SummaryCommand",
            "--place、--device、--from 和 --to 从档案中选择：请用 --archive 指定档案");
    // With an archive and no files, the tests come from the archive.
    if (!o.archive.isEmpty() && o.inputs.isEmpty())
        o.fromArchive = true;
    if (o.inputs.isEmpty() && !o.fromArchive)
        return QCoreApplication::translate("SummaryCommand", "没有测试：请指定文件、文件夹或档案");
    return std::nullopt;
}

// The archive that keeps markers (and, in a summary of its tests, the tests
// and their baselines). A read that fails is never taken for "none kept":
// with the archive named the summary ends; the program folder's is left
// out, said on stderr and in the summary's notes.
class KeptArchive {
public:
    // Messages go to `err`; `exit` and `notes` are what RunSummary reads back after a failure.
    explicit KeptArchive(std::FILE* err) : err_(err) {}

    // Opens `where`; false when a named archive cannot be opened (`exit` says how to end).
    bool Open(const ArchiveLocation& location, bool named, int timeoutMs) {
        // A named archive is one given by --archive; only its failures end the summary.
        named_ = named;
        shown_ = location.Shown();
        QString why;
        Archive::Failure failure{};
        ArchiveOptions read;
        read.access = ArchiveAccess::Read;
        read.timeoutMs = timeoutMs;
        archive_ = Archive::Open(location, &why, &failure, read);
        // When the open fails for an archive that was not named, Failed returns true and archive_
        // stays empty, so the summary goes on without kept markers.
        return archive_ || Failed(why, failure);
    }
    Archive* Get() const { return archive_.get(); }
    // After each read: true when it went well; else the archive is not used
    // again, and false when the summary must end.
    bool Read() {
        // Nothing to check when there is no archive or its last operation succeeded.
        if (!archive_ || archive_->LastFailure() == Archive::Failure::None)
            return true;
        const QString why = archive_->Error();
        const Archive::Failure failure = archive_->LastFailure();
        // The archive is dropped after a failed read, so Get() returns null from then on and no
        // later step uses it again.
        archive_.reset();
        return Failed(why, failure);
    }
    int exit = kExitOk;
    QStringList notes;

private:
    bool Failed(const QString& why, Archive::Failure failure) {
        if (named_) {
            Print(err_, QStringLiteral("oltc-cli summary: %1: %2\n")
                            .arg(PrintedName(shown_, IsTerminal(err_)), why));
            // A server failure has its own exit code; every other failure of a named archive ends
            // with kExitFailed.
            exit = failure == Archive::Failure::Server ? kExitServer : kExitFailed;
            return false;
        }
        Print(err_, QCoreApplication::translate(
                        "SummaryCommand",
                        "oltc-cli summary: 档案 %1 无法读取，其中保存的标记未被采用：%2\n")
                        .arg(PrintedName(shown_, IsTerminal(err_)), why));
        // The note goes into the summary's notes, so the written report says why its markers were
        // found on the waveforms.
        notes << QCoreApplication::translate(
                     "SummaryCommand",
                     "档案 %1 无法读取（%2），未使用其中保存的标记，标记由波形自动定位")
                     .arg(shown_, why);
        return true;
    }

    std::FILE* err_;
    std::unique_ptr<Archive> archive_;
    bool named_ = false;
    QString shown_;
};

// Tests read, prepared and judged a batch at a time: only the samples of
// two batches are held, whatever the number of tests, and the next batch is
// read while the one before is judged.
class Judging {
public:
    // Both references must outlive the object; the destructor waits for any running batch, which
    // reads profile_ through this.
    Judging(KeptArchive& archive, const JudgeProfile& profile)
        : archive_(archive), profile_(profile) {}
    ~Judging() {
        if (judging_.valid())
            judging_.wait();
    }

    // A test and the markers the archive keeps for it, read from `path`;
    // false when the summary must end.
    bool Add(const QString& path, const QByteArray& bytes) {
        // The markers kept for this test's id are looked up before the test joins the batch.
        auto record = std::make_shared<TestRecord>();
        DecodeTestFile(bytes, *record);
        const QString id = TestId(bytes);
        std::optional<TransitionMarkers> kept;
        std::array<bool, 3> keptPhases{};
        if (Archive* archive = archive_.Get()) {
            const auto latest = archive->LatestMarkers(id);
            // A failed lookup either ends the summary or leaves the archive dropped; in that case
            // Get() is null and no kept markers are used.
            if (!archive_.Read())
                return false;
            if (latest && archive_.Get()) {
                kept = latest->markers;
                keptPhases = latest->kept;
            }
        }
        Take({record, id, path, kept, keptPhases}, path);
        return true;
    }
    // A test read already, from `path` (empty: from the archive).
    void Take(TestToPrepare test, const QString& path) {
        // The place is stored by id, so a second test with the same id replaces the first one's
        // path.
        places.insert(test.id, path);
        batch_ << std::move(test);
        // With kBatch at 256, 600 tests are judged as batches of 256, 256 and 88, the last on
        // Judged().
        if (batch_.size() >= kBatch)
            Flush();
    }
    QList<JudgedTest> Judged() {
        // The last partial batch is started and then waited for, so every test added has been
        // judged.
        Flush();
        Collect();
        return std::move(judged_);
    }
    // Where each test was read, by id: its file, or the archive (empty).
    QHash<QString, QString> places;

private:
    static constexpr qsizetype kBatch = 256;
    // Waits for the running batch, if any, and appends its results; batches are collected in the
    // order they were started.
    void Collect() {
        if (judging_.valid())
            judged_ << judging_.get();
    }
    void Flush() {
        // The previous batch is finished before the next starts, so only the batch being judged
        // and the one being filled hold samples.
        Collect();
        if (batch_.isEmpty())
            return;
        // The batch is moved into the task, so batch_ can fill again while the background thread
        // prepares and judges it.
        judging_ = std::async(std::launch::async, [batch = std::move(batch_), this] {
            QList<JudgedTest> judged;
            for (const TestToJudge& t : PrepareTests(batch))
                judged << JudgeTest(t, profile_);
            return judged;
        });
        batch_ = {};
    }

    KeptArchive& archive_;
    const JudgeProfile& profile_;
    QList<TestToPrepare> batch_;
    std::future<QList<JudgedTest>> judging_;
    QList<JudgedTest> judged_;
};

// The samples of the failing tests, read again for the pictures of the PDF;
// nothing when the summary must end.
std::optional<QHash<QString, std::shared_ptr<const TestRecord>>>
FailingRecords(const JudgedCampaign& campaign, const QHash<QString, QString>& places,
               KeptArchive& archive) {
    // Only failing tests are read again, each id once, even when it appears more than once in the
    // campaign.
    QHash<QString, std::shared_ptr<const TestRecord>> records;
    for (const JudgedTest& t : campaign.tests) {
        if (t.verdict != Verdict::Fail || records.contains(t.id))
            continue;
        const QString path = places.value(t.id);
        std::optional<QByteArray> bytes;
        QStringList refused;
        if (!path.isEmpty()) {
            // A test read from a file is read from that path again; a test read from the archive
            // (empty place) is read from the archive by id.
            bytes = ReadTest(path, refused);
        } else if (archive.Get()) {
            bytes = archive.Get()->Bytes(t.id);
            if (!archive.Read())
                return std::nullopt;
        }
        // A test that cannot be read again, or whose id changed since it was judged, is left out
        // of the pictures with a note giving the refusal reasons or, when there are none, saying
        // the test changed.
        if (!bytes || TestId(*bytes) != t.id) {
            archive.notes << QCoreApplication::translate("SummaryCommand",
                                                         "%1：波形无法再次读取，未画出（%2）")
                                 .arg(StepText(t.step), refused.isEmpty()
                                                            ? QCoreApplication::translate(
                                                                  "SummaryCommand", "测试已改变")
                                                            : refused.join(u"; "));
            continue;
        }
        auto record = std::make_shared<TestRecord>();
        DecodeTestFile(*bytes, *record);
        records.insert(t.id, record);
    }
    return records;
}

} // namespace

// The text of the usage and the exit statuses printed after every argument error.
QByteArray SummaryUsage() {
    return "usage: oltc-cli summary [--profile FILE] [--baseline FILE|DIR]...\n"
           "         [--archive A [--place TEXT] [--device TEXT] [--from DATE] [--to DATE]]\n"
           "         [FILE|DIR...] -o OUT.json|OUT.csv|OUT.pdf|OUT.xlsx\n"
           "A campaign of tests judged tap by tap: the three phases against each other,\n"
           "each tap against the others of its direction and against the baseline of\n"
           "its tap, the maker's figures of a profile, and an interrupted current.\n"
           "Markers are the archive's latest when it keeps some, else found on the\n"
           "waveforms.\n"
           "\n"
           "  --profile FILE    tolerances, the maker's ranges and nameplate values\n"
           "  --baseline PATH   tests taken when the tap changer was known good;\n"
           "                    without it, a summary of the archive's tests takes\n"
           "                    the tests it marks as baselines of the same device\n"
           "  --archive A       an SQLite file or postgresql:// URL: its kept markers,\n"
           "                    and without FILE|DIR the tests it holds\n"
           "  --place, --device, --from, --to   choose the archive's tests (dates\n"
           "                    as YYYY-MM-DD)\n"
           "  --timeout SECONDS the longest wait for the archive's answer or lock (30)\n"
           "  -o OUT            .json, .csv, .pdf (A4 pages: tables, plots, findings\n"
           "                    and the waveforms of failing taps) or .xlsx (a sheet\n"
           "                    per direction, numbers as numbers, charts)\n"
           "\n"
           "Exit status: 0 written (whatever the verdicts), 1 not written, 2 bad\n"
           "arguments or a test that cannot be read, 3 a server went away.\n";
}

int RunSummary(const QStringList& args, const QString& defaultArchive, std::FILE* out,
               std::FILE* err) {
    // Steps run in a fixed order: arguments, output check, profile, archive, campaign, reading and
    // judging, writing, then the report on stdout.
    Options o;
    const auto usage = [&](const QString& why) {
        Print(err, QStringLiteral("oltc-cli summary: %1\n").arg(why));
        Write(err, SummaryUsage());
        return kExitUsage;
    };
    if (const auto error = Parse(args, o))
        return usage(*error);
    // The output must have one of the four extensions and must not be any input or baseline file,
    // so writing cannot overwrite a test.
    if (const QString refusal = OutputRefusal(o.output, o.inputs + o.baselines,
                                              {QStringLiteral("json"), QStringLiteral("csv"),
                                               QStringLiteral("pdf"), QStringLiteral("xlsx")});
        !refusal.isEmpty())
        return usage(refusal);
    JudgeProfile profile;
    if (!o.profile.isEmpty()) {
        QString why;
        const auto read = ReadJudgeProfile(o.profile, &why);
        if (!read)
            return usage(
                QStringLiteral("%1: %2").arg(PrintedName(o.profile, IsTerminal(err)), why));
        profile = *read;
    }
    // The kept markers: of the archive named, else of the program's own when
    // it is there (a summary never creates one).
    KeptArchive archive(err);
    // The program's default archive is used only when it already exists, so a summary never
    // creates one.
    const QString where = !o.archive.isEmpty()                ? o.archive
                          : QFileInfo::exists(defaultArchive) ? defaultArchive
                                                              : QString();
    if (!where.isEmpty()) {
        QString why;
        const auto location = ParseArchiveLocation(where, &why);
        if (!location)
            return usage(why);
        // Only an archive given by --archive counts as named; a failing default archive is noted
        // and the run goes on.
        if (!archive.Open(*location, !o.archive.isEmpty(), o.timeoutMs))
            return archive.exit;
    }
    // A campaign's standing tests, judged by its profile unless one is given.
    std::optional<CampaignSetup> campaign;
    if (!o.campaign.isEmpty()) {
        if (!archive.Get())
            return usage(QCoreApplication::translate("SummaryCommand", "--campaign 需要档案"));
        // Exactly one matching campaign is opened; none or more than one is reported with the
        // archive's error when it gave one, else with a message of its own.
        const QStringList ids = archive.Get()->ResolveCampaign(o.campaign, 2);
        QString why = archive.Get()->Error();
        std::unique_ptr<CampaignWork> work;
        if (ids.size() == 1)
            work = CampaignWork::Open(*archive.Get(), ids[0], &why);
        else if (why.isEmpty())
            why = ids.isEmpty()
                      ? QCoreApplication::translate("SummaryCommand", "档案中没有测试任务 %1")
                            .arg(o.campaign)
                      : QCoreApplication::translate("SummaryCommand", "%1 对应不止一个测试任务")
                            .arg(o.campaign);
        if (!work) {
            Print(err, QStringLiteral("oltc-cli summary: %1\n").arg(why));
            return kExitFailed;
        }
        campaign = work->Setup();
        if (o.profile.isEmpty())
            profile = work->Profile();
        // The campaign replaces any --place, --device, --from or --to selection with the latest
        // test of each tap that has one.
        o.selection = ArchiveFilter();
        for (const CampaignTap& tap : work->Taps())
            if (!tap.tests.isEmpty())
                o.selection.ids << tap.tests.last();
        if (o.selection.ids.isEmpty()) {
            Print(err, QCoreApplication::translate("SummaryCommand",
                                                   "oltc-cli summary: 没有可判定的测试\n"));
            return kExitUsage;
        }
    }
    QStringList refused, skipped;
    Judging tests(archive, profile), baselines(archive, profile);
    // Files that cannot be read are collected in `refused` and skipped; only an archive failure
    // while looking up kept markers ends the run here.
    for (const QString& path : CollectTestFiles(o.inputs, refused, skipped))
        if (const auto bytes = ReadTest(path, refused); bytes && !tests.Add(path, *bytes))
            return archive.exit;
    for (const QString& path : CollectTestFiles(o.baselines, refused, skipped))
        if (const auto bytes = ReadTest(path, refused); bytes && !baselines.Add(path, *bytes))
            return archive.exit;
    QString device;
    if (o.fromArchive && archive.Get()) {
        // Adapts a Judging to ReadArchivedTests' callback: each archived test is taken with an
        // empty place, marking it as read from the archive.
        const auto taken = [](Judging& into) {
            return [&into](TestToPrepare t) { return into.Take(std::move(t), {}), true; };
        };
        // The archive's own read failure is told apart from an empty result by archive.Read(),
        // which ends the summary only for a named archive.
        if (!ReadArchivedTests(*archive.Get(), o.selection, taken(tests), &device, &refused) &&
            !archive.Read())
            return archive.exit;
        // Without baselines given, those the archive marks for the same tap changer.
        if (campaign)
            device = campaign->device;
        // The device of the campaign, or the one found among the selected tests, picks the
        // archive's baselines together with the place.
        if (o.baselines.isEmpty() &&
            !ReadArchivedTests(*archive.Get(),
                               campaign ? BaselinesFilter(campaign->device, campaign->place)
                                        : BaselinesFilter(device, o.selection.place),
                               taken(baselines)) &&
            !archive.Read())
            return archive.exit;
    }
    for (const QString& line : skipped)
        Print(
            err,
            QCoreApplication::translate("SummaryCommand", "oltc-cli summary: 跳过 %1\n").arg(line));
    for (const QString& line : refused)
        Print(
            err,
            QCoreApplication::translate("SummaryCommand", "oltc-cli summary: 拒收 %1\n").arg(line));
    // Waiting for the judgement here also means every batch has finished before the campaign is
    // judged.
    QList<JudgedTest> judged = tests.Judged();
    if (judged.isEmpty()) {
        Print(err, QCoreApplication::translate("SummaryCommand",
                                               "oltc-cli summary: 没有可判定的测试\n"));
        return kExitUsage;
    }
    SummaryPages pages;
    // Baselines are judged completely before the campaign, which compares each tap against them.
    pages.baselines = baselines.Judged();
    pages.campaign = JudgeCampaignOf(std::move(judged), profile, pages.baselines);
    pages.heading = HeadingOf(pages.campaign, device);
    if (campaign) {
        pages.heading.place = campaign->place;
        pages.heading.serial = campaign->serial;
        pages.heading.report = campaign->report;
        if (!campaign->user.isEmpty())
            pages.heading.user = campaign->user;
    }
    // The extension chooses the writer; OutputRefusal has already limited it to json, csv, pdf or
    // xlsx.
    const QString extension = QFileInfo(o.output).suffix().toLower();
    // Only the PDF draws samples: those of the failing tests, read again.
    if (extension == u"pdf") {
        auto records = FailingRecords(pages.campaign, tests.places, archive);
        if (!records)
            return archive.exit;
        pages.records = std::move(*records);
    }
    // The archive's notes come first, ahead of those the campaign judgement produced.
    pages.campaign.notes = archive.notes + pages.campaign.notes;
    QString why;
    bool written = false;
    if (extension == u"pdf") {
        written = WriteSummaryPdf(o.output, pages, &why);
    } else if (extension == u"xlsx") {
        const ExportResult result = WriteSummaryWorkbook(pages.campaign, pages.heading, o.output);
        written = result.ok();
        why = result.detail;
    } else {
        written = WriteWholeFile(o.output,
                                 extension == u"json" ? SummaryJson(pages.campaign, pages.heading)
                                                      : SummaryCsv(pages.campaign),
                                 &why);
    }
    if (!written) {
        Print(err, QStringLiteral("oltc-cli summary: %1: %2\n")
                       .arg(PrintedName(o.output, IsTerminal(err)), why));
        return kExitFailed;
    }
    // The verdict and the taps that did not pass, then where it all went.
    int failing = 0, unknown = 0;
    QString said;
    for (const JudgedTest& t : pages.campaign.tests) {
        // Counts fail and unknown verdicts for the summary line; every test that did not pass is
        // also listed with its findings.
        failing += t.verdict == Verdict::Fail;
        unknown += t.verdict == Verdict::Unknown;
        if (t.verdict == Verdict::Pass)
            continue;
        QStringList findings;
        for (const Finding& f : t.findings)
            findings << f.text;
        said += QStringLiteral("  %1  %2  %3\n")
                    .arg(StepText(t.step), VerdictText(t.verdict),
                         findings.join(QCoreApplication::translate("SummaryCommand", "；")));
    }
    Print(out, QCoreApplication::translate("SummaryCommand",
                                           "结论：%1（共 %2 次测试，不合格 %3 次，无法判断 %4 次）")
                       .arg(VerdictText(pages.campaign.overall))
                       .arg(pages.campaign.tests.size())
                       .arg(failing)
                       .arg(unknown) +
                   u'\n' + said + PrintedName(o.output, IsTerminal(out)) + u'\n');
    // Even after a successful write, the exit code is kExitUsage when any file was refused,
    // matching the usage text's status for a test that cannot be read.
    return refused.isEmpty() ? 0 : kExitUsage;
}
