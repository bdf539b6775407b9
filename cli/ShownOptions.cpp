/*
 * Parses the display options that several test-file commands share and turns a test record into
 * what the window would show. ParseFileCommandArgs walks the arguments, offering each option first
 * to the command's own parser and then to ParseShownOption, which fills a ShownOptions through the
 * small value parsers. MarkersFor and ShownFromFile each build a fresh session, show the record
 * through ShowWith and read back the markers or the whole view, so nothing carries over from one
 * test to the next. ReadTestFor, OutputRefusal and ShownOptionsUsage cover reading inputs,
 * refusing outputs and the help text.
 */
#include "ShownOptions.h"

#include "FileNames.h"
#include "MarkerFinder.h"
#include "NativeFile.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "TestFile.h"
#include "TestSession.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Parses the value of --marker into the slot of its phase; returns the error text, or nothing on
// success.
std::optional<QString> ParseMarker(const QString& value, ShownOptions& options) {
    // Each index has at most 9 digits, so toInt cannot overflow an int (999999999 is below 2^31),
    // and the range check below sees the true number.
    static const QRegularExpression form(
        QStringLiteral("^([ABCabc])=(\\d{1,9}),(\\d{1,9}),(\\d{1,9}),(\\d{1,9})$"));
    const auto match = form.match(value);
    if (!match.hasMatch())
        return QCoreApplication::translate("ShownOptions",
                                           "--marker %1：应为 P=t1,t2,t3,t4，P 为 A、B、C 之一")
            .arg(value);
    std::array<int, 4> t{};
    for (int i = 0; i < 4; ++i)
        t[i] = match.captured(i + 2).toInt();
    // The four indices must not decrease and must stay within the sample count: 100,200,300,400
    // passes, while 300,200,... or a t4 above kSampleCount is refused.
    if (!(0 <= t[0] && t[0] <= t[1] && t[1] <= t[2] && t[2] <= t[3] && t[3] <= kSampleCount))
        return QCoreApplication::translate("ShownOptions",
                                           "--marker %1：需要 0 <= t1 <= t2 <= t3 <= t4 <= %2")
            .arg(value)
            .arg(kSampleCount);
    // The phase letter is accepted in either case and mapped A→0, B→1, C→2, so "b=1,2,3,4" sets
    // markers[1]; a later --marker for the same phase replaces the earlier one.
    options.markers[match.captured(1).toUpper().at(0).unicode() - 'A'] = t;
    return std::nullopt;
}

// Parses --color R,G,B; the three-digit limit still lets 256..999 through the pattern, which is
// why each part is checked against 255 here.
std::optional<QString> ParseColor(const QString& value, ShownOptions& options) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3}),(\\d{1,3}),(\\d{1,3})$"));
    const auto match = form.match(value);
    const int r = match.captured(1).toInt(), g = match.captured(2).toInt(),
              b = match.captured(3).toInt();
    // When the pattern fails the captures are empty and convert to 0; only hasMatch decides such a
    // value.
    if (!match.hasMatch() || r > 255 || g > 255 || b > 255)
        return QCoreApplication::translate("ShownOptions", "--color %1：应为 R,G,B，各为 0..255")
            .arg(value);
    options.color = ChartColor{r, g, b};
    return std::nullopt;
}

// Only the exact strings "0", "1" and "2" pass, so forms like "00" or " 1" are refused before
// toInt runs.
std::optional<QString> ParseBrand(const QString& value, ShownOptions& options) {
    if (value != u"0" && value != u"1" && value != u"2")
        return QCoreApplication::translate("ShownOptions", "--brand %1：应为 0、1 或 2").arg(value);
    options.brand = value.toInt();
    return std::nullopt;
}

} // namespace

// Flag options are matched first; the valued ones then accept either "--name VALUE" or
// "--name=VALUE". Options whose bit is missing from `accepted` are left as NotMine, so the caller
// can report them as unknown.
OptionParse ParseShownOption(const QStringList& args, qsizetype& i, unsigned accepted,
                             ShownOptions& options, QString& error) {
    const QString& arg = args[i];
    if ((accepted & kInvertedOption) && arg == u"--inverted") {
        options.inverted = true;
        return OptionParse::Taken;
    }
    if ((accepted & kForceOption) && arg == u"--force") {
        options.force = true;
        return OptionParse::Taken;
    }
    if ((accepted & kAutoMarkersOption) && arg == u"--auto-markers") {
        options.autoMarkers = true;
        return OptionParse::Taken;
    }
    // One row per valued option: its bit in `accepted`, its name, the parser of its value, and the
    // value's form for the "needs a value" message.
    struct Valued {
        unsigned bit;
        QString name;
        std::optional<QString> (*parse)(const QString&, ShownOptions&);
        const char* form;
    };
    const Valued valued[] = {
        {kMarkerOption, QStringLiteral("--marker"), ParseMarker, "P=t1,t2,t3,t4"},
        {kColorOption, QStringLiteral("--color"), ParseColor, "R,G,B"},
        {kBrandOption, QStringLiteral("--brand"), ParseBrand,
         QT_TRANSLATE_NOOP("ShownOptions", "0、1 或 2")},
    };
    for (const Valued& v : valued) {
        if (!(accepted & v.bit))
            continue;
        QString value;
        if (arg == v.name) {
            // The separate form takes the next argument as its value, moving i onto it; when there
            // is none, the option ends the parse as Bad.
            if (++i == args.size()) {
                error = QCoreApplication::translate("ShownOptions", "%1 需要值 %2")
                            .arg(v.name, QCoreApplication::translate("ShownOptions", v.form));
                return OptionParse::Bad;
            }
            value = args[i];
        } else if (arg.startsWith(v.name + u'=')) {
            value = arg.mid(v.name.size() + 1);
        } else {
            continue;
        }
        if (auto bad = v.parse(value, options)) {
            error = *bad;
            return OptionParse::Bad;
        }
        return OptionParse::Taken;
    }
    return OptionParse::NotMine;
}

namespace {

// The test on display as the window shows it, with the markers the options
// ask for: found, else at their start; then those given, each phase kept in order.
void ShowWith(TestSession& session, const TestRecord& record, const ShownOptions& options,
              std::array<bool, 3>* found, std::array<double, 3>* quality,
              std::array<MarkerDecline, 3>* declined) {
    // Markers found on the waveforms go in first, and the --marker phases after them, so a phase
    // given explicitly overrides what was found for it.
    session.Show(record, TestSource::File);
    FoundPlacement placed;
    if (options.autoMarkers)
        placed = session.PlaceFound();
    for (int p = 0; p < 3; ++p)
        if (options.markers[p])
            session.PlaceMarkers(p, *options.markers[p]);
    // Each out-parameter is filled only when the caller passed one; without --auto-markers they
    // receive a default-constructed FoundPlacement's fields.
    if (found)
        *found = placed.placed;
    if (quality)
        *quality = placed.quality;
    if (declined)
        *declined = placed.declined;
}

} // namespace

TransitionMarkers MarkersFor(const ShownOptions& options, const TestRecord& record,
                             std::array<bool, 3>* found, std::array<double, 3>* quality,
                             std::array<MarkerDecline, 3>* declined) {
    // A fresh DataCenter and session for each call, so markers or settings from one test never
    // leak into the next.
    DataCenter state;
    TestSession session(state);
    ShowWith(session, record, options, found, quality, declined);
    return session.Markers().Value();
}

ShownTest ShownFromFile(const TestRecord& record, const ShownOptions& options,
                        ChartColor settingsColor) {
    DataCenter state;
    TestSession session(state);
    ShowWith(session, record, options, nullptr, nullptr, nullptr);
    // --color wins over the settings colour; inversion and brand come straight from the options.
    return session.Shown(options.color.value_or(settingsColor), options.inverted, options.brand);
}

QString ReadTestFor(const QString& path, TestRecord& record, bool force) {
    // Only a file that is there is judged by its name: what is missing or
    // not a file says so first.
    if (!force && !IsTestFileName(path) && KindOf(path) == FileKind::Regular)
        return QCoreApplication::translate("ShownOptions",
                                           "不是测试文件：文件名不以 .cty 结尾（--force 仍读取）");
    // The loader's error code becomes readable text, with any detail it gave appended in
    // parentheses.
    QString detail;
    const TestFileError error = LoadTestFile(path, record, &detail);
    if (error == TestFileError::None)
        return {};
    QString reason = TestFileErrorText(error);
    if (!detail.isEmpty())
        reason += QStringLiteral(" (%1)").arg(detail);
    return reason;
}

std::optional<QString> ParseFileCommandArgs(const QStringList& args, unsigned accepted,
                                            ShownOptions& shown, QStringList& files,
                                            const OwnOptions& own) {
    // After "--" every argument is a file, even one starting with '-'; a lone "-" is always a
    // file.
    bool onlyFiles = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (onlyFiles || !arg.startsWith(u'-') || arg == u"-") {
            files << arg;
            continue;
        }
        if (arg == u"--") {
            onlyFiles = true;
            continue;
        }
        QString error;
        // The command's own parser is asked first, so its options take precedence over shared ones
        // of the same name; only what both leave as NotMine is an unknown option.
        OptionParse parse = own(args, i, error);
        if (parse == OptionParse::NotMine)
            parse = ParseShownOption(args, i, accepted, shown, error);
        if (parse == OptionParse::Bad)
            return error;
        if (parse == OptionParse::NotMine)
            return QCoreApplication::translate("ShownOptions", "未知选项 %1").arg(arg);
    }
    return std::nullopt;
}

OptionParse TakeValue(const QStringList& args, qsizetype& i, QString& target, QString& error) {
    // When the option is the last argument, i is left unchanged and the parse is Bad.
    if (i + 1 == args.size()) {
        error = QCoreApplication::translate("ShownOptions", "%1 需要一个值").arg(args[i]);
        return OptionParse::Bad;
    }
    target = args[++i];
    return OptionParse::Taken;
}

ChartColor SettingsChartColor() {
    const SystemSettings s = ReadSettingsFile(SettingsPath()); // no path: the defaults
    return {s.gRColor, s.gGColor, s.gBColor};
}

QString OutputRefusal(const QString& output, const QStringList& inputs,
                      const QStringList& extensions) {
    // The extension comparison ignores case, so "OUT.PDF" passes when "pdf" is listed.
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (!extensions.contains(suffix)) {
        QStringList dotted;
        for (const QString& e : extensions)
            dotted << u'.' + e;
        return QCoreApplication::translate("ShownOptions", "%1：只能写 %2")
            .arg(output, dotted.join(QStringLiteral(", ")));
    }
    const platform::Status out = platform::StatusOf(NativeFileName(output).toStdString());
    if (out.kind == platform::Kind::Missing)
        return {}; // nothing there yet: no input can be it
    // Each input is compared with the output by file status, so another spelling of the same file
    // is still caught.
    for (const QString& input : inputs)
        if (platform::SameFile(platform::StatusOf(NativeFileName(input).toStdString()), out))
            return QCoreApplication::translate("ShownOptions",
                                               "%1 就是测试文件 %2：写入会毁掉该测试")
                .arg(output, input);
    return {};
}

// Only the lines of the options in `accepted` are added, always in the same fixed order.
QByteArray ShownOptionsUsage(unsigned accepted) {
    QByteArray text;
    if (accepted & kMarkerOption)
        text += "  --marker P=t1,t2,t3,t4  the four marker sample indices of phase P (A, B\n"
                "              or C), 0 <= t1 <= t2 <= t3 <= t4 <= 2688; by default the\n"
                "              markers stand at 100, 200, 300, 400 on the phases drawn\n";
    if (accepted & kAutoMarkersOption)
        text += "  --auto-markers  the markers on the edges of each drawn phase's waveform;\n"
                "              a phase without a transition keeps its default markers\n";
    if (accepted & kInvertedOption)
        text += "  --inverted  as with the inversion box checked\n";
    if (accepted & kColorOption)
        text += "  --color R,G,B  the chart background (default: the settings file's)\n";
    if (accepted & kForceOption)
        text += "  --force     reads files whose names do not end in .cty as tests\n";
    if (accepted & kBrandOption)
        text += "  --brand 0|1|2  the tester's maker: none, Aulex, Borvin (default 0); the\n"
                "              report's footer, COMTRADE's recording device\n";
    return text;
}
