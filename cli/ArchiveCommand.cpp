/*
 * Runs the archive subcommands of oltc-cli. RunArchive first parses the arguments into Options and
 * an ArchiveFilter and checks how many operands the subcommand takes. It then resolves where the
 * archive is and opens it with the access level that subcommand needs, and hands off to one branch
 * per subcommand. Each branch writes results to out and diagnostics to err, either as
 * tab-separated text or as one JSON object per line. The exit code is kExitUsage for bad
 * arguments, kExitServer when the archive reports a server failure, and kExitFailed for any other
 * archive failure.
 */
#include "ArchiveCommand.h"

#include "Archive.h"
#include "ArchiveSync.h"
#include "ExitCodes.h"
#include "FileNames.h"
#include "FileTarget.h"
#include "Helpers.h"
#include "Json.h"
#include "NativeFile.h"
#include "ShownOptions.h"
#include "TerminalText.h"
#include "TestFile.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <map>

namespace {

// Import reads and adds test files this many at a time, so at most one batch of file bytes is held
// at once. For example, 600 files go in as 0..249, 250..499 and 500..599.
constexpr int kImportBatch = 250;

// The parsed command line. sub is the first non-option word and operands are the words after it.
// values keeps only the last value of each repeated valued option, while sets keeps every --set in
// order.
struct Options {
    QString archive;
    QString sub;
    QStringList operands;
    std::map<QString, QString> values; // --place TEXT and the like
    QStringList sets;                  // --set P=t1,t2,t3,t4
    bool json = false;
    bool conflicts = false;
    // Matches the default of 30 seconds in the usage text.
    int timeoutMs = 30000;
};

// Returns the text of the first argument error, or nullopt. Options may appear before, between or
// after the subcommand and its operands.
std::optional<QString> Parse(const QStringList& args, Options& o) {
    // These options take the next argument as their value, even when it starts with '-'.
    static const QStringList valued = {
        QStringLiteral("--archive"), QStringLiteral("--place"),  QStringLiteral("--device"),
        QStringLiteral("--user"),    QStringLiteral("--from"),   QStringLiteral("--to"),
        QStringLiteral("--step"),    QStringLiteral("--report"), QStringLiteral("--remark"),
        QStringLiteral("-o"),        QStringLiteral("--set"),    QStringLiteral("--baseline"),
        QStringLiteral("--timeout"), QStringLiteral("--pick")};
    // Once "--" is seen, every later word, even one starting with '-', is taken as the subcommand
    // or an operand.
    bool onlyOperands = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A lone "-" is a word, not an option.
        if (onlyOperands || !arg.startsWith(u'-') || arg == u"-") {
            if (o.sub.isEmpty())
                o.sub = arg;
            else
                o.operands << arg;
        } else if (arg == u"--") {
            onlyOperands = true;
        } else if (arg == u"--json") {
            o.json = true;
        } else if (arg == u"--conflicts") {
            o.conflicts = true;
        } else if (valued.contains(arg)) {
            // A valued option given as the very last argument has nothing to consume, so it is an
            // error.
            if (i + 1 >= args.size())
                return arg + QCoreApplication::translate("ArchiveCommand", " 需要一个值");
            if (arg == u"--set")
                o.sets << args[++i];
            else if (arg == u"--archive")
                o.archive = args[++i];
            else if (arg == u"--timeout") {
                bool ok = false;
                const double seconds = args[++i].toDouble(&ok);
                // The negated range test also rejects NaN. For example, "2.5" gives 2500 ms and
                // "0.5" is refused.
                if (!ok || !(seconds >= 1 && seconds <= 3600))
                    return QCoreApplication::translate("ArchiveCommand",
                                                       "--timeout %1：应为秒数，1 到 3600")
                        .arg(args[i]);
                o.timeoutMs = int(std::nearbyint(seconds * 1000));
            } else
                o.values[arg] = args[++i];
        } else {
            return QCoreApplication::translate("ArchiveCommand", "未知选项 ") + arg;
        }
    }
    static const QStringList subs = {QStringLiteral("import"),   QStringLiteral("list"),
                                     QStringLiteral("get"),      QStringLiteral("markers"),
                                     QStringLiteral("annotate"), QStringLiteral("push"),
                                     QStringLiteral("pull"),     QStringLiteral("check"),
                                     QStringLiteral("history"),  QStringLiteral("settle")};
    // The subcommand is checked only after all arguments, so an unknown option is reported before
    // an unknown subcommand.
    if (!subs.contains(o.sub))
        return o.sub.isEmpty()
                   ? QCoreApplication::translate("ArchiveCommand", "哪个 archive 命令？")
                   : QCoreApplication::translate("ArchiveCommand", "未知的 archive 命令 ") + o.sub;
    return std::nullopt;
}

// Copies the filter options into filter and validates them. It runs for every subcommand, so a
// malformed --from, --baseline or --step is a usage error even where the subcommand does not use
// it.
std::optional<QString> FilterFrom(const Options& o, ArchiveFilter& filter) {
    // An option that was not given reads as an empty string, the same as an empty value.
    const auto value = [&](const char* name) {
        const auto it = o.values.find(QString::fromLatin1(name));
        return it == o.values.end() ? QString() : it->second;
    };
    filter.place = value("--place");
    filter.device = value("--device");
    filter.user = value("--user");
    filter.conflicts = o.conflicts;
    // The same check runs for both date options, each writing through its pointer into filter.
    for (const auto& [name, date] : {std::pair{"--from", &filter.from}, {"--to", &filter.to}})
        if (const QString text = value(name); !text.isEmpty()) {
            // Exactly the day: nothing before or after it.
            static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            *date = day.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
            // Text that is not in NNNN-NN-NN form yields an invalid QDate, so one message covers
            // both bad form and impossible days such as 2023-02-30.
            if (!date->isValid())
                return QCoreApplication::translate("ArchiveCommand", "%1 %2：应为 YYYY-MM-DD")
                    .arg(QLatin1String(name), text);
        }
    // Only yes or no is accepted here, whichever subcommand is running.
    if (const QString text = value("--baseline"); !text.isEmpty()) {
        if (text != u"yes" && text != u"no")
            return QCoreApplication::translate("ArchiveCommand", "--baseline %1：应为 yes 或 no")
                .arg(text);
        // A filter of list; annotate sets it instead.
        if (o.sub == u"list")
            filter.baseline = text == u"yes";
    }
    if (const QString text = value("--step"); !text.isEmpty()) {
        bool ok = false;
        const int step = text.toInt(&ok);
        // Values like "198", "-1" or "x" are refused, so filter.step is only set within 0..197.
        if (!ok || step < 0 || step > 197)
            return QCoreApplication::translate("ArchiveCommand", "--step %1：应为 0..197")
                .arg(text);
        filter.step = step;
    }
    return std::nullopt;
}

// A phase not kept is null.
QByteArray MarkersJson(const std::optional<TransitionMarkers>& markers, std::array<bool, 3> kept) {
    // Gives JSON null for the whole field when there are no markers. Otherwise it gives an object
    // keyed "A", "B", "C", one per phase.
    if (!markers)
        return "null";
    QByteArray json = "{";
    for (int p = 0; p < 3; ++p)
        json += (p ? ", \"" : "\"") + QByteArray(1, char('A' + p)) +
                "\": " + (kept[p] ? JsonIntArray(markers->phase[p]) : QByteArray("null"));
    return json + "}";
}

// One revision as a single line. In text form the id is shortened to 12 characters, an empty how
// shows as "-", and the last column is head or "-". In JSON form the id is full, parents becomes
// an array of strings and head is a boolean.
QByteArray HistoryLine(const Revision& r, bool json) {
    if (!json)
        return TerminalBytes(QStringList{r.id.left(12), StoredTime(r.setAt), r.origin, r.field,
                                         VisibleText(r.value), r.how.isEmpty() ? "-" : r.how,
                                         r.head ? QStringLiteral("head") : QStringLiteral("-")}
                                 .join(u'\t')) +
               "\n";
    QByteArray parents = "[";
    // The buffer starts as "[", so a separator is added only once a first parent is already in it.
    for (const QString& p : r.parents)
        parents += (parents.size() > 1 ? ", " : "") + JsonString(p);
    QByteArray line = "{";
    const JsonMembers members = {
        {"id", JsonString(r.id)},
        {"set_at", JsonString(StoredTime(r.setAt))},
        {"origin", JsonString(r.origin)},
        {"field", JsonString(r.field)},
        {"value", JsonString(r.value)},
        {"how", JsonString(r.how)},
        {"parents", parents + "]"},
        {"head", r.head ? QByteArray("true") : QByteArray("false")},
    };
    // The buffer starts as "{", so every member after the first is preceded by ", ".
    for (const auto& [key, value] : members)
        line += (line.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
    return line + "}\n";
}

// One archived test as a line. Text output has nine columns, plus a tenth, "conflict", only when
// the test has conflicts. JSON output adds the full id, the numeric step, switch type, test mode,
// added time and file.
QByteArray ListLine(const ArchivedTest& t, bool json) {
    if (!json) {
        // Texts as show gives them: no control character reaches a terminal
        // or breaks the tab-separated line.
        QStringList fields = {t.id.left(12),
                              VisibleText(t.time),
                              VisibleText(t.user),
                              VisibleText(t.place),
                              VisibleText(t.device),
                              StepText(t.step),
                              t.source,
                              t.markers ? QStringLiteral("markers") : QStringLiteral("-"),
                              t.baseline ? QStringLiteral("baseline") : QStringLiteral("-")};
        if (t.conflicts > 0)
            fields << QStringLiteral("conflict");
        return TerminalBytes(fields.join(u'\t')) + "\n";
    }
    QByteArray line = "{";
    const JsonMembers members = {
        {"id", JsonString(t.id)},
        {"time", JsonString(t.time)},
        {"user", JsonString(t.user)},
        {"place", JsonString(t.place)},
        {"device", JsonString(t.device)},
        {"step", QByteArray::number(t.step)},
        {"step_text", JsonString(StepText(t.step))},
        {"switch_type", QByteArray::number(t.switchType)},
        {"test_mode", QByteArray::number(t.testMode)},
        {"source", JsonString(t.source)},
        {"added", JsonString(StoredTime(t.added))},
        {"markers", MarkersJson(t.markers, t.kept)},
        {"baseline", t.baseline ? QByteArray("true") : QByteArray("false")},
        {"conflicts", QByteArray::number(t.conflicts)},
        {"file", JsonString(t.file)},
    };
    for (const auto& [key, value] : members)
        line += (line.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
    return line + "}\n";
}

// Adds the named test files to the archive batch by batch. On the first failed add it prints the
// counts reached so far and stops; the earlier batches stay added. If every add works, it prints
// the totals, and any refused file turns the exit code into kExitUsage even though the rest were
// added.
int Import(Archive& archive, const Options& o, std::FILE* out, std::FILE* err) {
    // Nothing is written into a file that is damaged where opening did not look.
    if (!archive.Sound()) {
        Print(err, QStringLiteral("oltc-cli archive import: %1: %2\n")
                       .arg(archive.Location().Shown(), archive.Error()));
        return archive.LastFailure() == Archive::Failure::Server ? kExitServer : kExitFailed;
    }
    QStringList refused, skipped;
    // refused is also passed to ReadTests below, so it collects refusals from both collecting and
    // reading.
    const QStringList files = CollectTestFiles(o.operands, refused, skipped);
    for (const QString& line : skipped)
        Print(err, QCoreApplication::translate("ArchiveCommand", "oltc-cli: 跳过 %1\n")
                       .arg(PrintedName(line, IsTerminal(err))));
    int added = 0, there = 0;
    for (qsizetype start = 0; start < files.size(); start += kImportBatch) {
        QList<QByteArray> tests;
        QStringList paths;
        for (const auto& [path, bytes] : ReadTests(files.mid(start, kImportBatch), refused)) {
            tests << bytes;
            // Absolute paths go along with the bytes, index for index, as where each test came
            // from.
            paths << QFileInfo(path).absoluteFilePath();
        }
        for (const AddResult& r : archive.AddMany(tests, TestSource::Import, paths)) {
            if (r.outcome == AddOutcome::Failed) {
                Print(err, QStringLiteral("oltc-cli archive import: %1: %2\n")
                               .arg(archive.Location().Shown(), archive.Error()));
                Print(out, QCoreApplication::translate("ArchiveCommand", "出错前新增 %1，已有 %2\n")
                               .arg(added)
                               .arg(there));
                return archive.LastFailure() == Archive::Failure::Server ? kExitServer
                                                                         : kExitFailed;
            }
            // Outcomes other than Added or AlreadyThere are counted in neither total.
            added += r.outcome == AddOutcome::Added;
            there += r.outcome == AddOutcome::AlreadyThere;
        }
    }
    for (const QString& line : refused)
        Print(err,
              QCoreApplication::translate("ArchiveCommand", "oltc-cli archive import: 拒收 %1\n")
                  .arg(line));
    Print(out, QCoreApplication::translate("ArchiveCommand", "新增 %1，已有 %2，拒收 %3\n")
                   .arg(added)
                   .arg(there)
                   .arg(refused.size()));
    return refused.isEmpty() ? kExitOk : kExitUsage;
}

// The one test an id or a prefix of it names.
std::optional<QString> OneTest(Archive& archive, const QString& prefix, std::FILE* err,
                               int& status) {
    // An exact id or a prefix may match several tests. Only a single match is accepted.
    const QStringList ids = archive.Resolve(prefix);
    if (ids.size() == 1)
        return ids[0];
    // A missing or ambiguous test also exits with kExitFailed, unless the archive reported a
    // server failure.
    status = archive.LastFailure() == Archive::Failure::Server ? kExitServer : kExitFailed;
    Print(err, QStringLiteral("oltc-cli archive: %1\n")
                   .arg(!archive.Error().isEmpty() ? archive.Error()
                        : ids.isEmpty()
                            ? QCoreApplication::translate("ArchiveCommand", "档案中没有测试 %1")
                                  .arg(TerminalBytes(prefix))
                            : QCoreApplication::translate("ArchiveCommand", "%1 对应不止一个测试")
                                  .arg(prefix)));
    return std::nullopt;
}

// Parses one --set such as "b=10,20,30,40" into its phase's four times. The phase letter may be
// either case, each time has one to four digits, and the times must not decrease and must not
// exceed kSampleCount. For example, "A=5,50,40,60" is refused because 50 > 40.
std::optional<QString> ParseSet(const QString& value, TransitionMarkers& markers) {
    static const QRegularExpression form(
        QStringLiteral("^([ABCabc])=(\\d{1,4}),(\\d{1,4}),(\\d{1,4}),(\\d{1,4})$"));
    const auto match = form.match(value);
    std::array<int, 4> t{};
    // The groups are read before the match is checked. Without a match they read as 0, but
    // hasMatch is tested first, so that case still ends in the error.
    for (int i = 0; i < 4; ++i)
        t[i] = match.captured(i + 2).toInt();
    if (!match.hasMatch() ||
        !(0 <= t[0] && t[0] <= t[1] && t[1] <= t[2] && t[2] <= t[3] && t[3] <= kSampleCount))
        return QCoreApplication::translate("ArchiveCommand",
                                           "--set %1：应为 P=t1,t2,t3,t4，P 为 A、B、C 之一，且 0 "
                                           "<= t1 <= t2 <= t3 <= t4 <= %2")
            .arg(value)
            .arg(kSampleCount);
    // The letters A, B and C map to 0, 1 and 2. A second --set for the same phase overwrites the
    // first.
    markers.phase[match.captured(1).toUpper().at(0).unicode() - 'A'] = t;
    return std::nullopt;
}

// Reports the archive's last error against its location and turns its failure kind into the exit
// code.
int Failed(Archive& archive, std::FILE* err) {
    Print(err, QStringLiteral("oltc-cli archive: %1: %2\n")
                   .arg(archive.Location().Shown(), archive.Error()));
    return archive.LastFailure() == Archive::Failure::Server ? kExitServer : kExitFailed;
}

} // namespace

// The help text, written after every usage error.
QByteArray ArchiveUsage() {
    return "usage: oltc-cli archive COMMAND [--archive PATH|URL] ...\n"
           "Every test the program sees is kept in an archive: archive.sqlite in the\n"
           "program folder, or the SQLite file or PostgreSQL server --archive names\n"
           "(postgresql://USER@HOST:PORT/DB, or postgresql://USER@/DB?host=/socket/folder).\n"
           "\n"
           "commands:\n"
           "  import FILE|DIR...     adds .cty files (folders recursively)\n"
           "  list [--place TEXT] [--device TEXT] [--user TEXT] [--from YYYY-MM-DD]\n"
           "       [--to YYYY-MM-DD] [--step K] [--baseline yes|no] [--conflicts] [--json]\n"
           "                         one line (or JSON object) per test; --conflicts: only\n"
           "                         tests with revisions made apart that disagree\n"
           "  get ID -o FILE.cty     the test's bytes (a prefix of the id will do)\n"
           "  markers ID [--set P=t1,t2,t3,t4]...\n"
           "                         the latest markers, or a new revision of them\n"
           "  annotate ID [--device TEXT] [--report TEXT] [--remark TEXT]\n"
           "           [--baseline yes|no]\n"
           "                         what the test is of; a baseline is the test of its\n"
           "                         tap step taken when the tap changer was known good\n"
           "  push URL               copies what the other archive lacks into it\n"
           "  pull URL [--place TEXT] [--device TEXT]\n"
           "                         copies what this archive lacks from the other\n"
           "  history ID [--json]    every revision of the test: when, which archive made\n"
           "                         it, what it set, and whether it holds (head)\n"
           "  settle ID --pick REV   a conflict settled: the value of revision REV (a\n"
           "                         prefix of its id will do) stands\n"
           "  check                  says what is wrong with the archive\n"
           "\n"
           "  --timeout SECONDS      the longest wait for a statement or a lock (30)\n"
           "\n"
           "A revision sets one field (a phase's markers, the device, the report, the\n"
           "remark, the baseline choice) on top of the revisions its archive held. Two\n"
           "made apart on the same field are a conflict: both are kept and shown until\n"
           "one is picked; a sync says how many it brought.\n"
           "\n"
           "Exit status: 0 done, 1 the archive cannot be used or has no such test,\n"
           "2 bad arguments or a file refused, 3 a server refused, went away or did not\n"
           "answer in time, or a lock was not given in time.\n";
}

// Dispatches one archive subcommand. Every branch returns its own exit code, and the code after
// the settle branch is reached only for annotate.
int RunArchive(const QStringList& args, const QString& defaultArchive, std::FILE* out,
               std::FILE* err) {
    Options o;
    ArchiveFilter filter;
    auto error = Parse(args, o);
    if (!error)
        error = FilterFrom(o, filter);
    const auto usage = [&](const QString& why) {
        Print(err, QStringLiteral("oltc-cli archive: %1\n").arg(why));
        Write(err, ArchiveUsage());
        return kExitUsage;
    };
    if (error)
        return usage(*error);
    // list and check take no operand, import takes one or more (-1), and every other subcommand
    // takes exactly one.
    const qsizetype wanted = o.sub == u"list" || o.sub == u"check" ? 0
                             : o.sub == u"import"                  ? -1
                                                                   : 1;
    if ((wanted >= 0 && o.operands.size() != wanted) || (wanted < 0 && o.operands.isEmpty()))
        return usage(
            QCoreApplication::translate("ArchiveCommand", "%1 需要%2")
                .arg(o.sub, wanted == 0
                                ? QCoreApplication::translate("ArchiveCommand", "不带操作数")
                            : wanted == 1
                                ? QCoreApplication::translate("ArchiveCommand", "一个操作数")
                                : QCoreApplication::translate("ArchiveCommand", "文件或文件夹")));
    const QString where = o.archive.isEmpty() ? defaultArchive : o.archive;
    // An empty location means neither --archive nor a default was available.
    if (where.isEmpty())
        return usage(QCoreApplication::translate(
            "ArchiveCommand", "档案没有程序文件夹（没有主目录）：请用 --archive 指定"));
    QString why;
    const auto location = ParseArchiveLocation(where, &why);
    if (!location)
        return usage(why);
    Archive::Failure failure{};
    // Only the commands that add tests make an archive; the others say there is none.
    ArchiveOptions access;
    access.timeoutMs = o.timeoutMs;
    // import may create the archive. annotate, pull, settle, and markers with --set need write
    // access. Everything else opens it read-only, so a missing archive is reported rather than
    // created.
    access.access = o.sub == u"import" ? ArchiveAccess::Create
                    : o.sub == u"annotate" || o.sub == u"pull" || o.sub == u"settle" ||
                            (o.sub == u"markers" && !o.sets.isEmpty())
                        ? ArchiveAccess::Write
                        : ArchiveAccess::Read;
    const auto archive = Archive::Open(*location, &why, &failure, access);
    if (!archive) {
        Print(err, QStringLiteral("oltc-cli archive: %1: %2\n")
                       .arg(PrintedName(location->Shown(), IsTerminal(err)), why));
        return failure == Archive::Failure::Server ? kExitServer : kExitFailed;
    }
    if (o.sub == u"import")
        return Import(*archive, o, out, err);
    if (o.sub == u"list") {
        // An empty list can also mean a failed query, so LastFailure decides between the two.
        const QList<ArchivedTest> tests = archive->List(filter);
        if (archive->LastFailure() != Archive::Failure::None)
            return Failed(*archive, err);
        for (const ArchivedTest& t : tests)
            Write(out, ListLine(t, o.json));
        return kExitOk;
    }
    if (o.sub == u"check") {
        const QStringList problems = archive->Check();
        for (const QString& problem : problems)
            Print(out, problem + u'\n');
        if (problems.isEmpty())
            Print(out,
                  QCoreApplication::translate("ArchiveCommand", "%1：未发现问题，共 %2 个测试\n")
                      .arg(location->Shown())
                      .arg(archive->Count()));
        // Any problem found makes check exit with kExitFailed.
        return problems.isEmpty() ? kExitOk : kExitFailed;
    }
    // push copies from this archive into the other one, which it may create. pull reads the other
    // archive and copies into this one, which was opened for writing.
    if (o.sub == u"push" || o.sub == u"pull") {
        const auto other = ParseArchiveLocation(o.operands[0], &why);
        if (!other)
            return usage(why);
        ArchiveOptions otherAccess = access;
        otherAccess.access = o.sub == u"push" ? ArchiveAccess::Create : ArchiveAccess::Read;
        if (o.sub == u"push")
            access.access = ArchiveAccess::Read;
        const auto remote = Archive::Open(*other, &why, &failure, otherAccess);
        if (!remote) {
            Print(err,
                  QStringLiteral("oltc-cli archive %1: %2: %3\n").arg(o.sub, other->Shown(), why));
            return failure == Archive::Failure::Server ? kExitServer : kExitFailed;
        }
        const bool push = o.sub == u"push";
        Archive& target = push ? *remote : *archive;
        // The archive being written to must be sound before anything is copied into it.
        if (!target.Sound()) {
            Print(err, QStringLiteral("oltc-cli archive %1: %2: %3\n")
                           .arg(o.sub, target.Location().Shown(), target.Error()));
            return kExitFailed;
        }
        // CopyArchive takes the source, then the target, then the filter. The place and device
        // filters therefore apply to push as well as pull.
        const SyncResult result = CopyArchive(
            push ? *archive : *remote, push ? *remote : *archive, filter, [&](int done, int total) {
                // The last argument marks the final report, when done reaches total.
                Progress(err, QStringLiteral("%1/%2").arg(done).arg(total), done == total);
            });
        if (!result.ok) {
            Print(err, QStringLiteral("oltc-cli archive %1: %2\n").arg(o.sub, result.error));
            return result.serverLost ? kExitServer : kExitFailed;
        }
        Print(out, QCoreApplication::translate("ArchiveCommand",
                                               "查看了 %1 个测试，%3 新增 %2 个，%4 个有新的冲突\n")
                       .arg(result.tests)
                       .arg(result.added)
                       .arg(push ? other->Shown() : location->Shown())
                       .arg(result.conflicts));
        // New conflicts are explained on err, but the sync still exits with kExitOk.
        if (result.conflicts > 0)
            Print(err, QCoreApplication::translate(
                           "ArchiveCommand",
                           "oltc-cli archive %1: %2 个测试有分别做出且互相矛盾的修订：oltc-cli "
                           "archive list --conflicts 列出它们，history ID 显示各自的内容，settle "
                           "ID --pick REV 选定保留哪一个\n")
                           .arg(o.sub)
                           .arg(result.conflicts));
        return kExitOk;
    }
    int status = kExitOk;
    // Every remaining subcommand works on the single test its operand names.
    const auto id = OneTest(*archive, o.operands[0], err, status);
    if (!id)
        return status;
    // get needs -o with a .cty name. The test's bytes are written whole, and the written path is
    // echoed on out.
    if (o.sub == u"get") {
        const auto it = o.values.find(QStringLiteral("-o"));
        if (it == o.values.end())
            return usage(QCoreApplication::translate("ArchiveCommand", "get 需要 -o FILE.cty"));
        if (!IsTestFileName(it->second))
            return usage(QCoreApplication::translate("ArchiveCommand", "-o %1：测试只能写成 .cty")
                             .arg(it->second));
        const auto bytes = archive->Bytes(*id);
        if (!bytes)
            return Failed(*archive, err);
        QString failure;
        if (!WriteWholeFile(it->second, *bytes, &failure)) {
            Print(err, QStringLiteral("oltc-cli archive get: %1: %2\n")
                           .arg(PrintedName(it->second, IsTerminal(err)), failure));
            return kExitFailed;
        }
        Print(out, PrintedName(it->second, IsTerminal(out)) + u'\n');
        return kExitOk;
    }
    if (o.sub == u"markers") {
        // All --set options become one markers revision with origin "hand", stamped with the
        // current UTC time.
        if (!o.sets.isEmpty()) {
            // Only the phases named: the others keep what they have, or nothing.
            TransitionMarkers markers;
            // Marks the phases given. For example, --set A=… --set c=… gives {true, false, true}.
            std::array<bool, 3> named{};
            for (const QString& set : o.sets) {
                if (const auto bad = ParseSet(set, markers))
                    return usage(*bad);
                named[set.at(0).toUpper().unicode() - 'A'] = true;
            }
            if (!archive->AddMarkers(*id, markers, QStringLiteral("hand"),
                                     QDateTime::currentDateTimeUtc(), named))
                return Failed(*archive, err);
            return kExitOk;
        }
        // No markers and a failed lookup both give nullopt, so the failure check comes first.
        const auto latest = archive->LatestMarkers(*id);
        if (archive->LastFailure() != Archive::Failure::None)
            return Failed(*archive, err);
        if (!latest)
            return Print(out, QCoreApplication::translate("ArchiveCommand", "没有保存的标记\n")),
                   kExitOk;
        // Prints one line per phase: its letter and times, or "-" when that phase was not kept.
        for (int p = 0; p < 3; ++p)
            Print(out, latest->kept[p] ? QStringLiteral("%1 %2\n").arg(
                                             QChar(u'A' + p), PhaseText(latest->markers.phase[p]))
                                       : QStringLiteral("%1 -\n").arg(QChar(u'A' + p)));
        return kExitOk;
    }
    if (o.sub == u"history") {
        const auto revisions = archive->History(*id);
        if (!revisions)
            return Failed(*archive, err);
        for (const Revision& r : *revisions)
            Write(out, HistoryLine(r, o.json));
        return kExitOk;
    }
    // The value of --pick must be at least 4 characters and, once lowercased, a prefix of one head
    // revision's id in this test's conflicts. For example, "3F9a" is compared as "3f9a". The first
    // head it matches, across all conflicts, settles that conflict's field.
    if (o.sub == u"settle") {
        const auto pick = o.values.find(QStringLiteral("--pick"));
        if (pick == o.values.end())
            return usage(QCoreApplication::translate(
                "ArchiveCommand", "settle 需要 --pick REV（archive history 中标为 head 的修订）"));
        const auto conflicts = archive->Conflicts(*id);
        if (!conflicts)
            return Failed(*archive, err);
        for (const Conflict& c : *conflicts)
            for (const Revision& head : c.heads)
                if (pick->second.size() >= 4 && head.id.startsWith(pick->second.toLower())) {
                    if (!archive->Settle(*id, c.field, head.id))
                        return Failed(*archive, err);
                    Print(out, QCoreApplication::translate("ArchiveCommand", "%1：保留 %2\n")
                                   .arg(c.field, VisibleText(head.value)));
                    return kExitOk;
                }
        Print(err, QCoreApplication::translate(
                       "ArchiveCommand", "oltc-cli archive settle: %1 不是测试 %2 中有冲突的值\n")
                       .arg(VisibleText(pick->second), *id));
        return kExitFailed;
    }
    // annotate
    AnnotationChange change;
    for (const auto& [name, field] : {std::pair{"--device", &change.device},
                                      {"--report", &change.report},
                                      {"--remark", &change.remark}})
        if (const auto it = o.values.find(QString::fromLatin1(name)); it != o.values.end())
            *field = it->second;
    const auto baseline = o.values.find(QStringLiteral("--baseline"));
    // At least one of the four options is needed; otherwise nothing would be changed.
    if (!change.device && !change.report && !change.remark && baseline == o.values.end())
        return usage(QCoreApplication::translate(
            "ArchiveCommand", "annotate 需要 --device、--report、--remark 或 --baseline"));
    if ((change.device || change.report || change.remark) && !archive->Annotate(*id, change))
        return Failed(*archive, err);
    if (baseline != o.values.end() && !archive->SetBaseline(*id, baseline->second == u"yes"))
        return Failed(*archive, err);
    return kExitOk;
}
