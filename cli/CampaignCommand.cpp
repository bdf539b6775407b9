/*
 * Implements the "campaign" subcommands of oltc-cli: creating a campaign, listing and showing
 * campaigns, adding test files to one, running live tests tap by tap, and handing summaries to
 * RunSummary. RunCampaign dispatches on the first argument. Every subcommand except run first
 * passes its arguments through TakeCommon, then opens the archive through OpenArchive and resolves
 * a campaign id prefix with CampaignNamed. Add and Run both store each test through Place, which
 * records it in the archive and lets CampaignWork judge it on a tap. Per-tap results are printed
 * by TapLine as text or by TapJson as one JSON object per line.
 */
#include "CampaignCommand.h"

#include "ArchiveLocation.h"
#include "CampaignWork.h"
#include "DeviceOptions.h"
#include "ExitCodes.h"
#include "GbkText.h"
#include "Helpers.h"
#include "LiveCommand.h"
#include "LiveOptions.h"
#include "ProgramFolder.h"
#include "SummaryCommand.h"
#include "TerminalText.h"
#include "TestBody.h"
#include "TestFile.h"
#include "TestFiles.h"
#include "UDataCenter.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The options every subcommand except run accepts, plus whatever else was on the command line.
struct Common {
    QString archive; // --archive
    // Set by --json; switches output to JSON objects.
    bool json = false;
    // The arguments that are neither --json nor --archive with its value, in their original order.
    QStringList rest;
};

// Takes --archive and --json wherever they stand.
std::optional<QString> TakeCommon(const QStringList& args, Common& c) {
    // A later --archive overrides an earlier one, because each one simply reassigns c.archive.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--json") {
            c.json = true;
        } else if (args[i] == u"--archive") {
            // A trailing --archive with no value is the only error this can report.
            if (i + 1 >= args.size())
                return QCoreApplication::translate("CampaignCommand",
                                                   "--archive 需要一个文件或 postgresql:// 地址");
            c.archive = args[++i];
        } else {
            c.rest << args[i];
        }
    }
    return std::nullopt;
}

std::unique_ptr<Archive> OpenArchive(const Common& c, const QString& defaultArchive,
                                     ArchiveAccess access, std::FILE* err) {
    // An explicit --archive always wins over the program's default archive.
    const QString where = c.archive.isEmpty() ? defaultArchive : c.archive;
    QString why;
    // If the location does not parse, `why` holds the parser's reason and Archive::Open is never
    // called, so the message below still has a cause to print.
    const auto location = ParseArchiveLocation(where, &why);
    std::unique_ptr<Archive> archive;
    if (location) {
        ArchiveOptions options;
        options.access = access;
        archive = Archive::Open(*location, &why, nullptr, options);
    }
    if (!archive)
        Print(err, QCoreApplication::translate("CampaignCommand",
                                               "oltc-cli campaign: 档案 %1 无法使用：%2\n")
                       .arg(PrintedName(location ? location->Shown() : WithoutPassword(where),
                                        IsTerminal(err)),
                            why));
    return archive;
}

// The one campaign an id or its beginning names.
std::optional<QString> CampaignNamed(Archive& archive, const QString& prefix, std::FILE* err) {
    // Asking for at most two matches is enough to tell a unique id from an ambiguous prefix.
    const QStringList ids = archive.ResolveCampaign(prefix, 2);
    if (ids.size() == 1)
        return ids[0];
    // An archive error is reported ahead of the count, so a failed lookup is not shown as "no such
    // campaign".
    Print(err, !archive.Error().isEmpty()
                   ? QStringLiteral("oltc-cli campaign: %1\n").arg(archive.Error())
               : ids.isEmpty()
                   ? QCoreApplication::translate("CampaignCommand",
                                                 "oltc-cli campaign: 档案中没有测试任务 %1\n")
                         .arg(prefix)
                   : QCoreApplication::translate("CampaignCommand",
                                                 "oltc-cli campaign: %1 对应不止一个测试任务\n")
                         .arg(prefix));
    return std::nullopt;
}

// Any state other than NotDone or Done is reported as "repeated".
QString StateName(TapState state) {
    return state == TapState::NotDone ? QStringLiteral("not done")
           : state == TapState::Done  ? QStringLiteral("done")
                                      : QStringLiteral("repeated");
}

// A null `judged` gives an empty array. A finding's phase index becomes a letter (0 is "A", 2 is
// "C"), and a negative phase becomes JSON null.
QJsonArray FindingsJson(const JudgedTest* judged) {
    QJsonArray findings;
    if (judged)
        for (const Finding& f : judged->findings)
            findings.append(QJsonObject{
                {"rule", f.rule},
                {"phase", f.phase < 0 ? QJsonValue() : QJsonValue(QString(QChar(u'A' + f.phase)))},
                {"text", f.text}});
    return findings;
}

// Builds one tap's JSON object for add, run and show --json. The verdict is null while the tap has
// no tests, so an untested tap is not shown with a default verdict.
QJsonObject TapJson(const CampaignWork& work, int tap) {
    const CampaignTap& t = work.Taps()[tap];
    const JudgedTest* judged = work.Judged(tap);
    QJsonObject o{{"step", t.planned.step},
                  {"step_text", t.planned.text},
                  {"state", StateName(t.State())},
                  {"verdict", t.tests.isEmpty() ? QJsonValue() : VerdictName(t.verdict)},
                  {"findings", FindingsJson(judged)},
                  {"tests", QJsonArray::fromStringList(t.tests)}};
    return o;
}

// "3 -> 4  fail  B相：63.9 ms 处电流中断（…）"
QString TapLine(const CampaignWork& work, int tap) {
    const CampaignTap& t = work.Taps()[tap];
    QStringList findings;
    if (const JudgedTest* judged = work.Judged(tap))
        for (const Finding& f : judged->findings)
            findings << f.text;
    return QStringLiteral("%1  %2%3\n")
        .arg(t.planned.text, t.tests.isEmpty() ? QStringLiteral("-") : VerdictName(t.verdict),
             findings.isEmpty() ? QString() : QStringLiteral("  ") + findings.join(u"; "));
}

void PrintJsonLine(std::FILE* out, const QJsonObject& o) {
    // Compact JSON plus a newline, so each object is one line that a reader can parse line by
    // line.
    Write(out, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
}

// Every option of "new" takes a value. The options are read in pairs, and an option in the last
// position has no value and is a usage error.
int New(const Common& c, const QString& defaultArchive, std::FILE* out, std::FILE* err) {
    CampaignSetup setup;
    QString profileFile;
    bool haveTaps = false;
    for (qsizetype i = 0; i < c.rest.size(); ++i) {
        const QString& arg = c.rest[i];
        if (i + 1 >= c.rest.size())
            return Print(err, QCoreApplication::translate("CampaignCommand",
                                                          "oltc-cli campaign new: %1 需要一个值\n")
                                  .arg(arg)),
                   kExitUsage;
        const QString value = c.rest[++i];
        // Maps each free-text option onto its CampaignSetup field. Values are trimmed, and a
        // repeated option keeps its last value.
        QString* text = arg == u"--device"   ? &setup.device
                        : arg == u"--place"  ? &setup.place
                        : arg == u"--serial" ? &setup.serial
                        : arg == u"--maker"  ? &setup.maker
                        : arg == u"--note"   ? &setup.note
                        : arg == u"--user"   ? &setup.user
                        : arg == u"--report" ? &setup.report
                                             : nullptr;
        if (text) {
            *text = value.trimmed();
        } else if (arg == u"--taps") {
            // ParseTapRange accepts P-Q with 0 <= P < Q <= kMostTaps, as the error text states.
            // The pair becomes the setup's from and to.
            const auto range = ParseTapRange(value);
            if (!range)
                return Print(err,
                             QCoreApplication::translate(
                                 "CampaignCommand",
                                 "oltc-cli campaign new: --taps %1：应为 P-Q，0 <= P < Q <= %2\n")
                                 .arg(value)
                                 .arg(kMostTaps)),
                       kExitUsage;
            std::tie(setup.from, setup.to) = *range;
            haveTaps = true;
        } else if (arg == u"--order") {
            const auto order = ParseCampaignOrder(value);
            if (!order)
                return Print(err, QCoreApplication::translate(
                                      "CampaignCommand", "oltc-cli campaign new: --order %1：应为 "
                                                         "up-down、up、down 或 down-up\n")
                                      .arg(value)),
                       kExitUsage;
            setup.order = *order;
        } else if (arg == u"--profile") {
            profileFile = value;
        } else {
            return Print(err, QCoreApplication::translate("CampaignCommand",
                                                          "oltc-cli campaign new: 未知选项 %1\n")
                                  .arg(arg)),
                   kExitUsage;
        }
    }
    // Device, place and taps are required. The other text fields may stay empty.
    if (setup.device.isEmpty() || setup.place.isEmpty() || !haveTaps)
        return Print(err, QCoreApplication::translate(
                              "CampaignCommand",
                              "oltc-cli campaign new: 需要 --device、--place 和 --taps\n")),
               kExitUsage;
    // The judge profile is read and validated here, and stored in the setup as text, so a bad file
    // fails before the archive is touched.
    if (!profileFile.isEmpty()) {
        QString why;
        const auto profile = ReadJudgeProfile(profileFile, &why);
        if (!profile)
            return Print(err, QStringLiteral("oltc-cli campaign new: %1: %2\n")
                                  .arg(PrintedName(profileFile, IsTerminal(err)), why)),
                   kExitUsage;
        setup.profile = JudgeProfileText(*profile);
    }
    // The archive is opened with Create access only after every argument has been checked, so bad
    // arguments never create an archive.
    const auto archive = OpenArchive(c, defaultArchive, ArchiveAccess::Create, err);
    if (!archive)
        return kExitFailed;
    const auto id = archive->AddCampaign(CampaignFieldsOf(setup));
    if (!id)
        return Print(err, QStringLiteral("oltc-cli campaign new: %1\n").arg(archive->Error())),
               kExitFailed;
    // The new id is printed on its own, or as {"id": ...} with --json, so scripts can capture it.
    if (c.json)
        PrintJsonLine(out, {{"id", *id}});
    else
        Print(out, *id + u'\n');
    return kExitOk;
}

int List(const Common& c, const QString& defaultArchive, std::FILE* out, std::FILE* err) {
    const auto archive = OpenArchive(c, defaultArchive, ArchiveAccess::Read, err);
    if (!archive)
        return kExitFailed;
    // A null result means the query failed; an empty list just prints nothing.
    const auto campaigns = archive->Campaigns();
    if (!campaigns)
        return Print(err, QStringLiteral("oltc-cli campaign list: %1\n").arg(archive->Error())),
               kExitFailed;
    for (const ListedCampaign& k : *campaigns) {
        // The planned tap count is rebuilt from the stored taps and order strings. If either
        // string fails to parse, the count is 0.
        const int planned = [&] {
            const auto range = ParseTapRange(k.taps);
            const auto order = ParseCampaignOrder(k.order);
            return range && order ? int(PlanTaps(range->first, range->second, *order).size()) : 0;
        }();
        QStringList failing;
        // Failing steps are printed as step texts, not raw step numbers.
        for (int step : k.failing)
            failing << StepText(step);
        if (c.json) {
            PrintJsonLine(out, {{"id", k.id},
                                {"created", StoredTime(k.created)},
                                {"device", k.device},
                                {"place", k.place},
                                {"report", k.report},
                                {"user", k.user},
                                {"taps", k.taps},
                                {"order", k.order},
                                {"state", k.state.isEmpty() ? QStringLiteral("open") : k.state},
                                {"planned", planned},
                                {"tested", k.tested},
                                {"tests", k.tests},
                                {"failing", QJsonArray::fromStringList(failing)}});
        } else {
            // The creation date is shown in local time as yyyy-MM-dd. The not-passing list is
            // appended only when some step failed.
            Print(out, QCoreApplication::translate("CampaignCommand",
                                                   "%1  %2  %3  %4  分接 %5 %6  已测 %7/%8%9\n")
                           .arg(k.id, k.created.toLocalTime().toString(u"yyyy-MM-dd"), k.device,
                                k.place, k.taps, k.order)
                           .arg(k.tested)
                           .arg(planned)
                           .arg(failing.isEmpty()
                                    ? QString()
                                    : QCoreApplication::translate("CampaignCommand", "  不合格：") +
                                          failing.join(u", ")));
        }
    }
    return kExitOk;
}

int Show(const Common& c, const QString& defaultArchive, std::FILE* out, std::FILE* err) {
    // Exactly one positional argument, the campaign id or its prefix, is accepted.
    if (c.rest.size() != 1)
        return Print(err, QCoreApplication::translate(
                              "CampaignCommand", "oltc-cli campaign show: 请指定一个测试任务\n")),
               kExitUsage;
    const auto archive = OpenArchive(c, defaultArchive, ArchiveAccess::Read, err);
    if (!archive)
        return kExitFailed;
    const auto id = CampaignNamed(*archive, c.rest[0], err);
    if (!id)
        return kExitFailed;
    QString why;
    const auto work = CampaignWork::Open(*archive, *id, &why);
    if (!work)
        return Print(err, QStringLiteral("oltc-cli campaign show: %1\n").arg(why)), kExitFailed;
    const CampaignSetup& s = work->Setup();
    // With --json, show writes one indented document instead of the one-object-per-line form that
    // add and run use.
    if (c.json) {
        QJsonArray taps;
        for (int i = 0; i < work->Taps().size(); ++i)
            taps.append(TapJson(*work, i));
        Write(out, QJsonDocument(QJsonObject{
                                     {"id", work->Id()},
                                     {"device", s.device},
                                     {"place", s.place},
                                     {"serial", s.serial},
                                     {"maker", s.maker},
                                     {"note", s.note},
                                     {"user", s.user},
                                     {"report", s.report},
                                     {"taps_from", s.from},
                                     {"taps_to", s.to},
                                     {"order", CampaignOrderName(s.order)},
                                     {"state", work->State().isEmpty() ? QStringLiteral("open")
                                                                       : work->State()},
                                     {"verdict", VerdictName(work->Judgement().overall)},
                                     {"taps", taps},
                                 })
                       .toJson(QJsonDocument::Indented));
        return kExitOk;
    }
    // Text form: the setup fields first, then one line per tap.
    Print(out, QCoreApplication::translate("CampaignCommand",
                                           "测试任务 "
                                           "%1\n设备：%2\n地点：%3\n出厂编号：%4\n制造厂：%"
                                           "5\n测试人员：%6\n报告编号：%7\n分接：%8-%9 %10\n")
                   .arg(work->Id(), s.device, s.place, s.serial, s.maker, s.user, s.report)
                   .arg(s.from)
                   .arg(s.to)
                   .arg(CampaignOrderName(s.order)));
    // Next() is the first tap still waiting for a test. It gets the "> " marker, and when Next()
    // is negative no tap is marked.
    for (int i = 0; i < work->Taps().size(); ++i)
        Print(out, (i == work->Next() ? QStringLiteral("> ") : QStringLiteral("  ")) +
                       TapLine(*work, i));
    return kExitOk;
}

// Keeps a test in the archive and puts it on its tap: the tap, or -1.
int Place(Archive& archive, CampaignWork& work, const QByteArray& bytes, TestSource source,
          const QString& file, int tap, QString* why) {
    // The bytes are decoded before anything is stored, so a file that is not a test never enters
    // the archive.
    auto record = std::make_shared<TestRecord>();
    if (!DecodeTestFile(bytes, *record)) {
        *why = QCoreApplication::translate("CampaignCommand", "不是测试文件");
        return -1;
    }
    // Only Failed and Refused stop here. Any other outcome yields an id, and the test is still
    // placed on its tap.
    const AddResult added = archive.Add(bytes, source, file);
    if (added.outcome == AddOutcome::Failed || added.outcome == AddOutcome::Refused) {
        *why = added.why;
        return -1;
    }
    // When the archive holds markers for this test, the test is judged with those markers;
    // otherwise PrepareTest is called with only the record, id and file.
    const auto kept = archive.LatestMarkers(added.id);
    const TestToJudge test = kept ? PrepareTest(record, added.id, file, kept->markers, kept->kept)
                                  : PrepareTest(record, added.id, file);
    // Add passes tap -1 and Run passes the tap it is working on. Take's result, a tap index or -1
    // with `why` set, is this function's result.
    return work.Take(archive, test, tap, why);
}

int Add(const Common& c, const QString& defaultArchive, std::FILE* out, std::FILE* err) {
    // Needs the campaign id plus at least one file or folder.
    if (c.rest.size() < 2)
        return Print(err, QCoreApplication::translate(
                              "CampaignCommand", "oltc-cli campaign add: 请指定测试任务和测试\n")),
               kExitUsage;
    // Write access is enough here: the campaign must already exist.
    const auto archive = OpenArchive(c, defaultArchive, ArchiveAccess::Write, err);
    if (!archive)
        return kExitFailed;
    const auto id = CampaignNamed(*archive, c.rest[0], err);
    if (!id)
        return kExitFailed;
    QString why;
    const auto work = CampaignWork::Open(*archive, *id, &why);
    if (!work)
        return Print(err, QStringLiteral("oltc-cli campaign add: %1\n").arg(why)), kExitFailed;
    QStringList refused, skipped;
    int status = kExitOk;
    // CollectTestFiles expands the given paths and records what it will not take in `refused` or
    // `skipped`. ReadTest can also add to `refused`.
    for (const QString& path : CollectTestFiles(c.rest.mid(1), refused, skipped)) {
        const auto bytes = ReadTest(path, refused);
        if (!bytes)
            continue;
        const int tap = Place(*archive, *work, *bytes, TestSource::File, path, -1, &why);
        // A test that cannot be placed is reported and marks the exit status as failed, but the
        // remaining files are still tried.
        if (tap < 0) {
            Print(err, QStringLiteral("oltc-cli campaign add: %1: %2\n")
                           .arg(PrintedName(path, IsTerminal(err)), why));
            status = kExitFailed;
            continue;
        }
        if (c.json)
            PrintJsonLine(out, TapJson(*work, tap));
        else
            Print(out, TapLine(*work, tap));
    }
    // Refused and skipped inputs are reported after all placements. Refused inputs turn the exit
    // status into a usage error, which outranks a failure; skipped inputs alone do not change it.
    for (const QString& line : refused + skipped)
        Print(err,
              QCoreApplication::translate("CampaignCommand", "oltc-cli campaign add: 拒收 %1\n")
                  .arg(line));
    return refused.isEmpty() ? status : kExitUsage;
}

// "operate the tap changer from 3 to 4"
QString Operation(const PlannedTap& tap) {
    const int lower = tap.step / 2;
    return tap.step % 2 == 1 ? QCoreApplication::translate("CampaignCommand", "从 %1 切换到 %2")
                                   .arg(lower)
                                   .arg(lower + 1)
                             : QCoreApplication::translate("CampaignCommand", "从 %1 切换到 %2")
                                   .arg(lower + 1)
                                   .arg(lower);
}

int Run(const QStringList& args, const QString& defaultArchive, const LiveTiming& timing,
        std::FILE* out, std::FILE* err) {
    // Run parses its own arguments because everything it does not know is handed to the live test
    // options. The campaign id must come first and cannot look like an option.
    if (args.isEmpty() || args[0].startsWith(u'-'))
        return Print(err, QCoreApplication::translate(
                              "CampaignCommand", "oltc-cli campaign run: 请指定一个测试任务\n")),
               kExitUsage;
    bool json = false;
    int repeats = 0;
    QStringList liveArgs;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--json") {
            json = true;
        } else if (args[i] == u"--repeat-failed") {
            bool ok = false;
            // A missing value leaves `ok` false, so "--repeat-failed" at the end is a usage error,
            // as is any value outside 0 to 9.
            repeats = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || repeats < 0 || repeats > 9)
                return Print(err, QCoreApplication::translate(
                                      "CampaignCommand",
                                      "oltc-cli campaign run: --repeat-failed 需要 0..9\n")),
                       kExitUsage;
        } else if (args[i] == u"--step" || args[i] == u"--user" || args[i] == u"--place" ||
                   args[i] == u"--device" || args[i] == u"-o" || args[i] == u"--no-archive") {
            // The step, user, place, device, output file and archiving are taken from the
            // campaign, so overriding them on the command line is refused.
            return Print(err, QCoreApplication::translate(
                                  "CampaignCommand", "oltc-cli campaign run: %1 由测试任务设定\n")
                                  .arg(args[i])),
                   kExitUsage;
        } else {
            liveArgs << args[i];
        }
    }
    LiveOptions options;
    // A non-empty result is an error text from ParseLiveArgs.
    if (const auto error = ParseLiveArgs(liveArgs, options, false))
        return Print(err, QStringLiteral("oltc-cli campaign run: %1\n").arg(*error)), kExitUsage;
    // Applies the parsed link options over the settings that the caller has already loaded into
    // UDataCenter.
    ApplyLinkOptions(options.link, UDataCenter().settings);
    Common c;
    // The archive comes from the live options' --archive, if one was given; otherwise OpenArchive
    // falls back to the default.
    c.archive = options.link.archive;
    const auto archive = OpenArchive(c, defaultArchive, ArchiveAccess::Create, err);
    if (!archive)
        return kExitFailed;
    const auto id = CampaignNamed(*archive, args[0], err);
    if (!id)
        return kExitFailed;
    QString why;
    const auto work = CampaignWork::Open(*archive, *id, &why);
    if (!work)
        return Print(err, QStringLiteral("oltc-cli campaign run: %1\n").arg(why)), kExitFailed;
    // The header texts as the panel keeps them: at most 20 bytes each.
    const auto header = [](const QString& text) {
        // Trims and encodes the text as GBK. While it is over 20 bytes, one byte is dropped and
        // the rest is decoded and encoded again, so the loop stops only when the re-encoded text
        // fits.
        QByteArray gbk = ToGbk(TrimmedText(text));
        while (gbk.size() > 20)
            gbk = ToGbk(FromGbk(gbk.left(gbk.size() - 1)));
        return gbk;
    };
    options.user = header(work->Setup().user);
    options.place = header(work->Setup().place);
    // When every tap already has a test, the user is pointed at campaign summary. The loop below
    // then does not run, and the exit status is success.
    if (work->Next() < 0)
        Print(err,
              QCoreApplication::translate(
                  "CampaignCommand", "oltc-cli campaign run: %1 的每个分接都已有测试；campaign "
                                     "summary %1 -o OUT 生成汇总\n")
                  .arg(work->Id()));
    CatchInterrupts();
    // Next() is asked again after each tap, so the walk follows whatever tap CampaignWork reports
    // as still waiting, and an interrupt is checked before each tap.
    for (int tap = work->Next(); tap >= 0 && !Interrupted(); tap = work->Next()) {
        // A tap gets up to repeats + 1 attempts. The loop stops early once an attempt passes.
        for (int attempt = 0; attempt <= repeats && !Interrupted(); ++attempt) {
            const PlannedTap planned = work->Taps()[tap].planned;
            // The live test is told the planned step, so each captured record carries the step of
            // the tap it belongs to.
            options.step = planned.step;
            // The operator prompt is only printed when stderr is a terminal.
            if (IsTerminal(err))
                Print(err, QCoreApplication::translate(
                               "CampaignCommand",
                               "oltc-cli campaign: 测试仪进入触发等待后，将分接开关%1\n")
                               .arg(Operation(planned)));
            TestRecord record;
            const LiveOutcome outcome = CaptureLive(options, timing, record, err);
            // A test cut off midway is never kept: the tap waits for the next run.
            if (!outcome.captured)
                return outcome.status;
            // A live test is encoded to file bytes so it goes through the same Place path as a
            // file given to add, with an empty file name.
            const QByteArray bytes = EncodeTestFile(record);
            if (Place(*archive, *work, bytes, TestSource::Live, QString(), tap, &why) < 0)
                return Print(err, QStringLiteral("oltc-cli campaign run: %1\n").arg(why)),
                       kExitFailed;
            if (json)
                PrintJsonLine(out, TapJson(*work, tap));
            else
                Print(out, TapLine(*work, tap));
            // Flushing after each tap lets a reader of a pipe see results as taps finish, not when
            // the run ends.
            std::fflush(out);
            if (work->Taps()[tap].verdict == Verdict::Pass)
                break;
        }
    }
    // An interrupted run exits with 128 plus the value of Interrupted().
    if (Interrupted())
        return 128 + Interrupted();
    return kExitOk;
}

} // namespace

// Usage text printed when the subcommand is missing or unknown.
QByteArray CampaignUsage() {
    return "usage: oltc-cli campaign new --device TEXT --place TEXT [--serial TEXT]\n"
           "           [--maker TEXT] [--note TEXT] [--user TEXT] [--report TEXT]\n"
           "           --taps P-Q [--order up-down|up|down|down-up] [--profile FILE]\n"
           "       oltc-cli campaign run ID [live's tester options] [--charge K]\n"
           "           [--repeat-failed N]\n"
           "       oltc-cli campaign list | show ID | add ID FILE.cty...\n"
           "       oltc-cli campaign summary ID -o OUT.pdf|OUT.xlsx|OUT.csv|OUT.json\n"
           "       each with [--archive A] [--json]\n"
           "A campaign walks a tap changer's taps from P to Q (up then down unless\n"
           "told) and judges each tap as its test arrives: its phases, the taps so far\n"
           "and the baseline of that tap. run goes on at the first tap without a test:\n"
           "it sets the step, runs the test as live does, and prints a line per tap\n"
           "(with --json an object per line); --repeat-failed N repeats a tap that did\n"
           "not pass up to N times at once. add puts tests on the taps of their step.\n"
           "IDs may be shortened to their first letters.\n"
           "\n"
           "Exit status: 0 done, 1 failed, 2 bad arguments, 3 the tester failed.\n";
}

int RunCampaign(const QStringList& args, const QString& defaultArchive, std::FILE* out,
                std::FILE* err, const LiveTiming& timing) {
    // A missing first argument gives an empty string, which falls through to the
    // unknown-subcommand message.
    const QString what = args.value(0);
    // Run is dispatched before TakeCommon because it handles --json itself and takes --archive
    // through the live options.
    if (what == u"run")
        return Run(args.mid(1), defaultArchive, timing, out, err);
    Common c;
    if (const auto error = TakeCommon(args.mid(1), c))
        return Print(err, QStringLiteral("oltc-cli campaign: %1\n").arg(*error)), kExitUsage;
    if (what == u"new")
        return New(c, defaultArchive, out, err);
    if (what == u"list")
        return List(c, defaultArchive, out, err);
    if (what == u"show")
        return Show(c, defaultArchive, out, err);
    if (what == u"add")
        return Add(c, defaultArchive, out, err);
    if (what == u"summary") {
        // The campaign id must be present and must come first among the remaining arguments.
        if (c.rest.isEmpty() || c.rest[0].startsWith(u'-'))
            return Print(err,
                         QCoreApplication::translate(
                             "CampaignCommand", "oltc-cli campaign summary: 请指定一个测试任务\n")),
                   kExitUsage;
        // Summary is delegated to RunSummary: the id becomes --campaign ID, the archive is passed
        // on when one was given, and the rest follows unchanged.
        QStringList summary{QStringLiteral("--campaign"), c.rest[0]};
        if (!c.archive.isEmpty())
            summary << QStringLiteral("--archive") << c.archive;
        return RunSummary(summary + c.rest.mid(1), defaultArchive, out, err);
    }
    Print(err,
          QCoreApplication::translate(
              "CampaignCommand", "oltc-cli campaign: 应为 new、run、list、show、add 或 summary\n"));
    Write(err, CampaignUsage());
    return kExitUsage;
}
