/*
 * Carries out the report command: each given test file is read and written as a one-page A4 PDF
 * report, either to the single -o path or under a claimed, non-colliding name in the -d folder.
 * ParseReportArgs checks the combinations before anything is read. RunReport goes on after a file
 * fails, prints each written path to standard output and folds the failures into its exit status.
 */
#include "ReportCommand.h"

#include "FileTarget.h"
#include "NativeFile.h"
#include "ReportPainter.h"
#include "TerminalText.h"
#include "TestFile.h"
#include "UQRMain.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// The shared display options that report accepts. The same mask feeds both the usage text and the
// parser, so the two agree.
constexpr unsigned kAccepted = kMarkerOption | kAutoMarkersOption | kInvertedOption | kColorOption |
                               kBrandOption | kForceOption;
} // namespace

QByteArray ReportUsage() {
    return "usage: oltc-cli report [OPTIONS] FILE.cty... (-o OUT.pdf | -d DIR)\n"
           "  Writes the printed report of each test as a one-page A4 PDF.\n"
           "  -o OUT.pdf  the report of the one test given\n"
           "  -d DIR      NAME.pdf in DIR for each test NAME.cty, never overwriting:\n"
           "              NAME (2).pdf, NAME (3).pdf... when the name is taken\n" +
           ShownOptionsUsage(kAccepted);
}

std::optional<QString> ParseReportArgs(const QStringList& args, ReportOptions& options) {
    // Handles only -o and -d, storing the value in output or folder. Every other argument is left
    // to ParseFileCommandArgs.
    const auto own = [&options](const QStringList& a, qsizetype& i, QString& error) {
        if (a[i] != u"-o" && a[i] != u"-d")
            return OptionParse::NotMine;
        return TakeValue(a, i, a[i] == u"-o" ? options.output : options.folder, error);
    };
    if (auto error = ParseFileCommandArgs(args, kAccepted, options.shown, options.files, own))
        return error;
    if (options.files.isEmpty())
        return QCoreApplication::translate("ReportCommand", "没有给出测试文件");
    // Exactly one of -o and -d is required: both empty and both set compare equal here.
    if (options.output.isEmpty() == options.folder.isEmpty())
        return QCoreApplication::translate("ReportCommand", "请给出 -o OUT.pdf 或 -d DIR 之一");
    if (!options.output.isEmpty() && options.files.size() > 1)
        return QCoreApplication::translate("ReportCommand",
                                           "-o 只接受一个测试文件；多个请用 -d DIR");
    // The -o path is checked together with the input files and the pdf suffix. Any non-empty
    // refusal text is returned as the error.
    if (!options.output.isEmpty())
        if (const QString refusal =
                OutputRefusal(options.output, options.files, {QStringLiteral("pdf")});
            !refusal.isEmpty())
            return refusal;
    if (!options.folder.isEmpty() && KindOf(options.folder) != FileKind::Folder)
        return QCoreApplication::translate("ReportCommand", "-d %1：不是文件夹")
            .arg(options.folder);
    return std::nullopt;
}

int RunReport(const ReportOptions& options, std::FILE* out, std::FILE* err) {
    const bool outTerminal = IsTerminal(out), errTerminal = IsTerminal(err);
    const auto fail = [&](const QString& path, const QString& text) {
        Print(
            err,
            QStringLiteral("oltc-cli report: %1: %2\n").arg(PrintedName(path, errTerminal), text));
    };
    // The color is resolved once for all files: the option when it is given, otherwise the one
    // from the settings.
    const ChartColor settingsColor = options.shown.color.value_or(SettingsChartColor());
    bool badInput = false, badOutput = false;
    // A single record is reused, and ReadTestFor refills it for each file.
    TestRecord record;
    for (const QString& path : options.files) {
        if (const QString reason = ReadTestFor(path, record, options.shown.force);
            !reason.isEmpty()) {
            // An unreadable file is reported and skipped, and the run ends with status 2.
            fail(path, reason);
            badInput = true;
            continue;
        }
        const ReportPage page = ReportFill(ShownFromFile(record, options.shown, settingsColor));
        // Into a folder, the name is claimed before the write: another run
        // writing there at the same time takes the next.
        ClaimedName claim;
        QString why;
        // Only the -d mode claims a name. The claim takes the base name of the input, so "a.cty"
        // gives "a.pdf", or "a (2).pdf" when that name is taken.
        if (options.output.isEmpty() &&
            !claim.Claim(options.folder, QFileInfo(path).completeBaseName(), QStringLiteral("pdf"),
                         &why)) {
            fail(options.folder,
                 QCoreApplication::translate("ReportCommand", "没有可用的文件名：%1").arg(why));
            badOutput = true;
            continue;
        }
        const QString target = options.output.isEmpty() ? claim.Path() : options.output;
        if (!WriteReportPdf(target, page, &why)) {
            fail(target, QCoreApplication::translate("ReportCommand", "无法写入：%1").arg(why));
            badOutput = true;
            continue;
        }
        // Keep is reached only after a successful write. A failed write leaves the claim unkept.
        claim.Keep();
        Print(out, PrintedName(target, outTerminal) + u'\n');
    }
    // Input failures take precedence: a run with both an unreadable file and a failed write
    // returns 2.
    return badInput ? 2 : badOutput ? 1 : 0;
}
