/*
 * Implements the export command: it parses the arguments, then writes each given test file as a
 * workbook, a document, waveform CSV, a COMTRADE set or JSON. KindOf decides the export from the
 * -o extension or from --format, and parsing, ExportDraws and RunExport all consult it, so the
 * three agree. RunExport reads each test, adds the archive notes, claims a free name when writing
 * into a folder, dispatches on the kind and prints each finished path on out, with errors on err.
 * An unreadable test leaves status 2 and a failed write leaves status 1 unless it is already 2. A
 * folder, template or template-mismatch failure ends the run at once.
 */
#include "ExportCommand.h"

#include "KeptTests.h"

#include "ChartPicture.h"
#include "Comtrade.h"
#include "Document.h"
#include "ExitCodes.h"
#include "ExportActions.h"
#include "FileSet.h"
#include "FileTarget.h"
#include "Language.h"
#include "NativeFile.h"
#include "ProgramFolder.h"
#include "ShowCommand.h"
#include "TerminalText.h"
#include "TestFile.h"
#include "WaveformCsv.h"
#include "Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Handed to OutputRefusal together with the -o path and the test files. It includes xls and doc,
// which -o accepts but --format does not.
const QStringList kExportExtensions = {
    QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("docx"), QStringLiteral("doc"),
    QStringLiteral("csv"),  QStringLiteral("cfg"), QStringLiteral("json")};

namespace {

// The shown-test options that export accepts; the same mask selects the option lines printed by
// ExportUsage.
constexpr unsigned kAccepted = kMarkerOption | kAutoMarkersOption | kInvertedOption | kColorOption |
                               kBrandOption | kForceOption;

// The values --format may take with -d; the list is narrower than kExportExtensions and has no xls
// or doc.
const QStringList kFormats = {QStringLiteral("xlsx"), QStringLiteral("docx"), QStringLiteral("csv"),
                              QStringLiteral("cfg"), QStringLiteral("json")};

// The window's exports, and what `show --json` prints.
enum class Kind { Workbook, Document, Waveform, Comtrade, Json };

// With -o the lower-cased suffix decides, else --format. JSON is tested first because the switch
// on ExportKindOf knows only the four window exports, so -o out.JSON gives "json" and Kind::Json.
// Without -o an unrecognised format falls to Workbook, though parsing has already limited the
// format to kFormats.
Kind KindOf(const ExportOptions& options) {
    const QString suffix =
        options.output.isEmpty() ? options.format : QFileInfo(options.output).suffix().toLower();
    if (suffix == u"json")
        return Kind::Json;
    if (options.output.isEmpty())
        return options.format == u"docx"  ? Kind::Document
               : options.format == u"csv" ? Kind::Waveform
               : options.format == u"cfg" ? Kind::Comtrade
                                          : Kind::Workbook;
    switch (ExportKindOf(options.output)) {
    case ExportKind::Document:
        return Kind::Document;
    case ExportKind::Waveform:
        return Kind::Waveform;
    case ExportKind::Comtrade:
        return Kind::Comtrade;
    case ExportKind::Workbook:
        break;
    }
    return Kind::Workbook;
}

// The extensions of the files one export of `format` writes into a folder.
QStringList ExtensionsOf(Kind kind, const QString& format) {
    // A COMTRADE export claims its three extensions together, so the .cfg, .dat and .hdr share one
    // name and number. Every other kind claims only the extension of its format.
    return kind == Kind::Comtrade
               ? QStringList{QStringLiteral("cfg"), QStringLiteral("dat"), QStringLiteral("hdr")}
               : QStringList{format};
}

// Exactly what `show --json` prints for the test.
ExportResult WriteJson(const QString& path, const TestRecord& record, const ShownOptions& shown,
                       const QString& target) {
    // MarkersFor fills these per-phase arrays, and found reaches ShowJson only when auto markers
    // were asked for.
    std::array<bool, 3> found{};
    std::array<double, 3> quality{};
    std::array<MarkerDecline, 3> declined{};
    const TransitionMarkers markers = MarkersFor(shown, record, &found, &quality, &declined);
    const QByteArray json = ShowJson(path, record, markers, 0, shown.autoMarkers ? &found : nullptr,
                                     &quality, &declined) +
                            '\n';
    // The whole JSON, ending in a newline, is written in one call. A failure becomes an
    // ExportResult carrying the target and the reason.
    if (QString why; !WriteWholeFile(target, json, &why))
        return WriteFailure(target, why);
    return {};
}

} // namespace

// Built by concatenation, so the window's translated export label and the accepted option lines
// are spliced into the fixed text.
QByteArray ExportUsage() {
    return "usage: oltc-cli export [OPTIONS] FILE.cty -o OUT.xlsx|.docx|.csv|.cfg|.json\n"
           "       oltc-cli export [OPTIONS] FILE.cty... -d DIR --format xlsx|docx|csv|cfg|json\n"
           "Exports tests as the main window's " +
           QCoreApplication::translate("UMain", "导出").toUtf8() +
           " does: a workbook, a document from\n"
           "the template Model/Model.pat of the program folder, the waveform data as\n"
           "CSV or as COMTRADE; or as JSON, exactly what show --json prints.\n"
           "-o names the one output (an existing file is replaced, never a test given);\n"
           "-d writes NAME.ext per test into DIR, or NAME (2).ext... beside what is\n"
           "there already, printing each path when its file is complete.\n"
           "COMTRADE (IEEE C37.111, revision year 2013, readable by 1999 readers) is\n"
           "NAME.cfg, NAME.dat and NAME.hdr, written as one set: three channels A, B,\n"
           "C in ohm at 10000 samples a second, the station the test's place, the\n"
           "recording device the maker of --brand, the start the test's time; the\n"
           "header holds the panel, the markers and the results.\n"
           "\n"
           "options:\n" +
           ShownOptionsUsage(kAccepted) +
           "  -o OUT      the output file; its extension chooses the export: .xlsx or\n"
           "              .xls a workbook, .docx or .doc a document, .csv the data,\n"
           "              .cfg COMTRADE, .json the JSON of show --json\n"
           "  -d DIR      the output folder, with --format\n"
           "  --format F  xlsx, docx, csv, cfg or json\n"
           "  --comtrade-ascii  COMTRADE data as ASCII (default: 16-bit binary)\n"
           "exit status: 0 done, 1 an export could not be written, 2 usage or a test\n"
           "file that cannot be read\n";
}

std::optional<QString> ParseExportArgs(const QStringList& args, ExportOptions& options) {
    // Handles the options that only export knows: --comtrade-ascii on its own, and -o, -d and
    // --format, whose value TakeValue stores into the member the ternary picks. Anything else is
    // NotMine and is left to ParseFileCommandArgs.
    const auto own = [&options](const QStringList& a, qsizetype& i, QString& error) {
        const QString& arg = a[i];
        if (arg == u"--comtrade-ascii") {
            options.comtradeAscii = true;
            return OptionParse::Taken;
        }
        if (arg != u"-o" && arg != u"-d" && arg != u"--format")
            return OptionParse::NotMine;
        return TakeValue(a, i,
                         arg == u"-o"   ? options.output
                         : arg == u"-d" ? options.directory
                                        : options.format,
                         error);
    };
    if (auto error = ParseFileCommandArgs(args, kAccepted, options.shown, options.files, own))
        return error;
    if (options.files.isEmpty())
        return QCoreApplication::translate("ExportCommand", "没有给出测试文件");
    // Comparing the two emptinesses rejects giving neither option as well as giving both.
    if (options.output.isEmpty() == options.directory.isEmpty())
        return QCoreApplication::translate("ExportCommand", "请给出 -o OUT 或 -d DIR 之一");
    // An -o output holds a single test and takes its kind from its own extension rather than from
    // --format. It is checked by OutputRefusal against the given tests.
    if (!options.output.isEmpty()) {
        if (options.files.size() > 1)
            return QCoreApplication::translate("ExportCommand",
                                               "-o 只接受一个测试文件；多个请用 -d DIR");
        if (!options.format.isEmpty())
            return QCoreApplication::translate("ExportCommand",
                                               "--format 与 -d 同用；-o 按 OUT 的扩展名");
        // For COMTRADE, each path after the first one that ComtradePaths returns is checked as
        // well, each with its own extension.
        if (const QString refusal = OutputRefusal(options.output, options.files, kExportExtensions);
            !refusal.isEmpty())
            return refusal;
        // The data and header files beside a configuration must not be tests either.
        if (KindOf(options) == Kind::Comtrade)
            for (const QString& path : ComtradePaths(options.output).mid(1))
                if (const QString refusal =
                        OutputRefusal(path, options.files, {QFileInfo(path).suffix().toLower()});
                    !refusal.isEmpty())
                    return refusal;
    } else if (!kFormats.contains(options.format)) {
        return QCoreApplication::translate("ExportCommand",
                                           "-d 需要 --format xlsx、docx、csv、cfg 或 json");
    }
    // Checked after both branches, because with -d the kind comes from --format.
    if (options.comtradeAscii && KindOf(options) != Kind::Comtrade)
        return QCoreApplication::translate("ExportCommand",
                                           "--comtrade-ascii 只用于 COMTRADE 输出（.cfg）");
    return std::nullopt;
}

// Only workbooks and documents embed the chart; they are the two kinds RunExport hands
// DrawChartPicture's result to.
bool ExportDraws(const ExportOptions& options) {
    const Kind kind = KindOf(options);
    return kind == Kind::Workbook || kind == Kind::Document;
}

int RunExport(const ExportOptions& options, std::FILE* out, std::FILE* err) {
    const bool outTerminal = IsTerminal(out), errTerminal = IsTerminal(err);
    const auto fail = [&](const QString& text) {
        Print(err, QStringLiteral("oltc-cli export: %1\n").arg(text));
    };
    const auto name = [&](const QString& path) { return PrintedName(path, errTerminal); };
    const Kind kind = KindOf(options);
    // Empty with -o; it is used only to claim names in a folder.
    const QString extension = options.format;
    // The folder is created before any test is read, so a failure there writes nothing.
    if (options.output.isEmpty()) {
        if (QString why; !MakeFolders(options.directory, &why)) {
            fail(QCoreApplication::translate("ExportCommand", "%1：无法建立文件夹：%2")
                     .arg(name(options.directory), why));
            return kExitFailed;
        }
    }
    QString templatePath;
    // The template is looked up once, before the loop, so a missing template fails the run before
    // any file is read. The message names the path expected for the current language.
    if (kind == Kind::Document) {
        const Language language = CurrentLanguage();
        templatePath = TemplateFile(ProgramFolder(), language);
        if (templatePath.isEmpty()) {
            const QString model = language == Language::English
                                      ? QStringLiteral("Model/Model_en.pat")
                                      : QStringLiteral("Model/Model.pat");
            fail(QCoreApplication::translate("ExportCommand",
                                             "系统数据已遭到破坏！ 请重新安装系统！ (no %1)")
                     .arg(QDir(ProgramFolder()).filePath(model)));
            return kExitFailed;
        }
    }

    // An explicit colour option wins over the saved chart colour, and the result serves every
    // file.
    const ChartColor color = options.shown.color.value_or(SettingsChartColor());
    int status = 0;
    TestRecord record;
    for (const QString& path : options.files) {
        if (const QString reason = ReadTestFor(path, record, options.shown.force);
            !reason.isEmpty()) {
            fail(QStringLiteral("%1: %2").arg(name(path), reason));
            // An unreadable test sets status 2, and the run goes on with the next file.
            status = 2;
            continue;
        }
        ShownTest shown = ShownFromFile(record, options.shown, color);
        AddArchiveNotes(shown, path);
        // Into a folder, the name is claimed before the write: another run
        // writing there at the same time takes the next.
        // A COMTRADE set takes one number for its three names.
        ClaimedNames claim;
        if (options.output.isEmpty()) {
            if (QString why; !claim.Claim(options.directory, QFileInfo(path).completeBaseName(),
                                          ExtensionsOf(kind, extension), &why)) {
                fail(QCoreApplication::translate("ExportCommand", "%1：没有可用的文件名：%2")
                         .arg(name(options.directory), why));
                // A naming failure sets 1 but never lowers an earlier 2.
                status = status == 0 ? 1 : status;
                continue;
            }
        }
        // In a folder the first claimed path is written, which for COMTRADE is the .cfg given
        // ExtensionsOf's order. With -o the claim stays unused.
        const QString target = options.output.isEmpty() ? claim.Paths().front() : options.output;
        ExportResult result;
        switch (kind) {
        case Kind::Waveform:
            result = WriteWaveformCsv(shown.record, target);
            break;
        case Kind::Workbook:
            result = WriteWorkbook(shown, DrawChartPicture(shown), target);
            break;
        case Kind::Document:
            result = WriteDocument(shown, DrawChartPicture(shown), templatePath, target);
            break;
        case Kind::Comtrade:
            result = WriteComtrade(shown, target,
                                   options.comtradeAscii ? ComtradeFormat::Ascii
                                                         : ComtradeFormat::Binary);
            break;
        case Kind::Json:
            // JSON is built from the record as read and from the raw options, so the archive notes
            // added to shown do not appear in it.
            result = WriteJson(path, record, options.shown, target);
            break;
        }
        if (!result.ok()) {
            // A template mismatch gets its own message around the detail, while other failures
            // print only the detail.
            fail(result.code == ExportResult::TemplateMismatch
                     ? QCoreApplication::translate("ExportCommand", "模板格式不匹配！ (%1)")
                           .arg(name(result.detail))
                     : name(result.detail));
            if (status == 0)
                status = 1;
            // A template that does not match fails every file alike.
            if (result.code == ExportResult::TemplateMismatch)
                return kExitFailed;
            continue;
        }
        // Keep runs, and the path is printed, only after a successful write, so each printed path
        // names a complete file.
        claim.Keep();
        Print(out, PrintedName(target, outTerminal) + u'\n');
    }
    return status;
}
