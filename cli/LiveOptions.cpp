/*
 * Turns the arguments of the live command into a LiveOptions, then lays those overrides over the
 * parameters read from the settings file. ParseLiveArgs makes one pass over the arguments. The
 * seven numeric parameter options share the kParamOptions table, which maps each option name to a
 * pointer to a LiveOptions member and an upper bound. Text that is not a plain number falls back
 * to step notation or to item names. Link and archive options are collected and handed to
 * ParseDeviceArgs after the loop. ApplyParamOptions runs on parameters already loaded: it copies
 * only the options given, then checks every resulting field against the range the panel can show.
 */
#include "LiveOptions.h"

#include "Archive.h"
#include "GbkText.h"
#include "Helpers.h"
#include "ParamLists.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Only digits (and a point where allowed), as the panel's boxes accept them.
std::optional<int> Whole(const QString& text, int low, int high) {
    // The pattern allows one to nine digits and nothing else, so toInt cannot overflow an int. It
    // also rejects signs, blanks and points: "+3", " 3" and "3.0" all give nullopt, while "007"
    // passes and becomes 7.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// A tap step as the lists show it, "3->4" or "3 <- 4", blanks aside.
std::optional<int> StepNamed(QString text) {
    text.remove(u' ');
    // Tries every index 0..197 against StepText with the blanks removed from both sides, so "3 ->
    // 4" and "3->4" find the same index. The first match wins, and text that matches no step gives
    // nullopt.
    for (int step = 0; step <= 197; ++step)
        if (StepText(step).remove(u' ') == text)
            return step;
    return std::nullopt;
}

// An item of a parameter's list by its name, in the language spoken or as
// the source writes it, in any letter case.
std::optional<int> ItemNamed(const QString& text, const QStringList& shown,
                             const QStringList& sources) {
    // simplified() trims the input and collapses its inner whitespace, but the list texts are
    // compared as they are. The first index whose shown name or source name matches is returned.
    // sources.value(i) yields an empty string past the end of sources.
    const QString wanted = text.simplified();
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (wanted.compare(shown[i], Qt::CaseInsensitive) == 0 ||
            wanted.compare(sources.value(i), Qt::CaseInsensitive) == 0)
            return int(i);
    return std::nullopt;
}

// One row per numeric parameter option: the option name, the LiveOptions member it fills, its
// inclusive upper bound (the lower bound is 0 for every row), and a description. QT_TRANSLATE_NOOP
// leaves the description untranslated here; it is translated only when an error message is built.
struct ParamOption {
    const char* name;
    std::optional<int> LiveOptions::*field;
    int high;
    const char* what;
};

// These upper bounds are the ones CheckField applies again in ApplyParamOptions, for example 197
// for --step in both places. A change to one should be made to the other.
const ParamOption kParamOptions[] = {
    {"--switch-type", &LiveOptions::switchType, 1, QT_TRANSLATE_NOOP("LiveOptions", "开关类型")},
    {"--test-mode", &LiveOptions::testMode, 1, QT_TRANSLATE_NOOP("LiveOptions", "测试方式")},
    {"--step", &LiveOptions::step, 197, QT_TRANSLATE_NOOP("LiveOptions", "测试档位序号")},
    {"--filter", &LiveOptions::filter, 3, QT_TRANSLATE_NOOP("LiveOptions", "滤波深度序号")},
    {"--charge", &LiveOptions::charge, 19,
     QT_TRANSLATE_NOOP("LiveOptions", "充电时间序号（0 手动，k：5k s）")},
    {"--waveform", &LiveOptions::waveform, 1, QT_TRANSLATE_NOOP("LiveOptions", "波形类型")},
    {"--presample", &LiveOptions::preSample, kMaxPreSamplePoints,
     QT_TRANSLATE_NOOP("LiveOptions", "预采样点数")},
};

// One field of the settings file that no option replaced: it must be one
// the panel can show, or the test would run with a value nobody chose.
std::optional<QString> CheckField(const char* key, int value, int high, const char* option) {
    // The range is inclusive. With iSampleLength=5 and high 3, the message names the key, the
    // value 5, the range 0..3 and --filter as the option that would replace the value.
    if (value >= 0 && value <= high)
        return std::nullopt;
    return QCoreApplication::translate("LiveOptions",
                                       "SystemFile.ini 的 %1=%2 超出 0..%3；请给出 %4")
        .arg(key)
        .arg(value)
        .arg(high)
        .arg(option);
}

// "0 a, 1 b, ..." of a parameter's list, as the window names them.
QByteArray Choices(const QStringList& items) {
    // Items {"x", "y"} give "0 x, 1 y". The result is UTF-8 so that it can be concatenated into
    // the usage byte string.
    QStringList named;
    for (qsizetype i = 0; i < items.size(); ++i)
        named << QStringLiteral("%1 %2").arg(i).arg(items[i]);
    return named.join(QStringLiteral(", ")).toUtf8();
}

} // namespace

QByteArray LiveUsage() {
    // The choice lists are built at call time from SwitchTypeItems, SampleLengthItems and
    // SeriesTypeItems, so the names shown are the ones the parser accepts.
    return "usage: oltc-cli live -o FILE.cty [--switch-type N] [--test-mode N] [--step N]\n"
           "                     [--user NAME] [--place NAME] [--device TEXT]\n"
           "                     [--filter N] [--charge N] [--waveform N] [--threshold X]\n"
           "                     [--presample N] [--port N] [--baud-index I] [--usb]\n"
           "  Runs a live test: sends the parameters, charges, waits for the tap changer\n"
           "  to operate (at most 180 s), uploads phases A, B, C and the rotation, stops\n"
           "  the tester, writes FILE.cty and prints it as show does. Progress on stderr.\n"
           "  Parameters default to SystemFile.ini; each option replaces one:\n"
           "  --switch-type N  the index or the name: " +
           Choices(SwitchTypeItems()) +
           "\n"
           "  --test-mode N    0..1; switch type 0 has only mode 0\n"
           "  --step N         tap step index 0..197 (0: 0 <- 1, 1: 0 -> 1, ...), or the\n"
           "                   step itself: \"3->4\" raising, \"3<-4\" lowering\n"
           "  --user NAME      the operator, in the test's header (at most 20 bytes)\n"
           "  --place NAME     the place, in the test's header (at most 20 bytes)\n"
           "  --device TEXT    the transformer and tap changer the test is of, kept with\n"
           "                   it in the archive\n"
           "  --filter N       filter depth, the index or the name: " +
           Choices(SampleLengthItems()) +
           "\n"
           "  --charge N       charge time N*5 s, 1..19; 0 starts the trigger wait at once\n"
           "  --waveform N     the index or the name: " +
           Choices(SeriesTypeItems()) +
           "\n"
           "  --threshold X    trigger threshold 0.1..20 ohm, one decimal\n"
           "  --presample N    pre-sample points 0..255\n"
           "  --port N         serial port COMN (1..16)\n"
           "  --baud-index I   speed index 1..13 (7: 19200 bit/s, 12: 115200)\n"
           "  --usb            the USB bridge instead of the serial port\n"
           "  --archive A      keep the test in the archive A (a file or a postgresql://\n"
           "                   URL) instead of the program folder's archive.sqlite\n"
           "  --no-archive     keep it in no archive\n"
           "  Exit codes: 0 done, 1 the file could not be written, 2 bad arguments,\n"
           "  3 the tester failed or refused, or no operation was captured.\n";
}

std::optional<QString> ParseLiveArgs(const QStringList& args, LiveOptions& options,
                                     bool needsOutput) {
    // Resets every field first, so nothing from an earlier call survives and only the options
    // given are set.
    options = LiveOptions();
    QStringList linkArgs;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // value() advances i past the consumed value. When the option is the last argument, it
        // returns an empty string without advancing, and the option's own check then rejects it;
        // for example, Whole refuses empty text.
        const auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        const ParamOption* param = nullptr;
        for (const ParamOption& p : kParamOptions)
            if (arg == QLatin1StringView(p.name))
                param = &p;
        if (param) {
            const QString text = value();
            // A plain number within 0..high is tried first. Only if that fails are other spellings
            // tried, for four of the options: "--step 3->4" goes through StepNamed, and a switch
            // type, filter or waveform name goes through ItemNamed. --test-mode, --charge and
            // --presample accept digits only.
            auto number = Whole(text, 0, param->high);
            if (!number && param->field == &LiveOptions::step)
                number = StepNamed(text);
            if (!number && param->field == &LiveOptions::switchType)
                number = ItemNamed(text, SwitchTypeItems(), SwitchTypeSources());
            if (!number && param->field == &LiveOptions::filter)
                number = ItemNamed(text, SampleLengthItems(), SampleLengthSources());
            if (!number && param->field == &LiveOptions::waveform)
                number = ItemNamed(text, SeriesTypeItems(), SeriesTypeSources());
            if (!number)
                return QCoreApplication::translate("LiveOptions", "%1 需要%2，0..%3")
                    .arg(arg, QCoreApplication::translate("LiveOptions", param->what))
                    .arg(param->high);
            // Writes the number into the member that the table row points to.
            options.*(param->field) = number;
        } else if (arg == u"--threshold") {
            options.thresholdTenths = ThresholdTenths(value());
            // An empty result from ThresholdTenths counts as a bad threshold.
            if (!options.thresholdTenths)
                return QCoreApplication::translate("LiveOptions",
                                                   "--threshold 需要 0.1..20 Ω，一位小数");
        } else if (arg == u"--user" || arg == u"--place") {
            // As the panel keeps them: trimmed, at most 20 bytes in GBK.
            const QByteArray gbk = ToGbk(TrimmedText(value()));
            // The limit is counted in GBK bytes after trimming, so 20 ASCII letters fit, or 10
            // two-byte Chinese characters. An empty name passes and sets the field to an empty
            // byte array, not to unset.
            if (gbk.size() > 20)
                return QCoreApplication::translate("LiveOptions", "%1 最多 20 个字母或 10 个汉字")
                    .arg(arg);
            (arg == u"--user" ? options.user : options.place) = gbk;
        } else if (arg == u"--device") {
            options.device = TrimmedText(value());
            // The trimmed text must not be empty, and its length in QString units may not exceed
            // kMaxDeviceText.
            if (options.device->isEmpty() || options.device->size() > kMaxDeviceText)
                return QCoreApplication::translate("LiveOptions",
                                                   "--device 需要 1 到 %1 个字符的文字")
                    .arg(kMaxDeviceText);
        } else if (arg == u"-o" || arg == u"--output") {
            // A repeated -o keeps the last value.
            options.output = value();
            if (options.output.isEmpty())
                return QCoreApplication::translate("LiveOptions", "%1 需要文件名").arg(arg);
        } else if (arg == u"--port" || arg == u"--baud-index") {
            // Link options are passed on unchecked with their value, to be parsed together after
            // the loop. When the value is missing, the flag is passed on alone.
            linkArgs << arg;
            if (i + 1 < args.size())
                linkArgs << args[++i];
        } else if (arg == u"--usb" || arg == u"--no-archive") {
            linkArgs << arg;
        } else if (arg == u"--archive") {
            linkArgs << arg;
            if (i + 1 < args.size())
                linkArgs << args[++i];
        } else if (arg.startsWith(u'-')) {
            return QCoreApplication::translate("LiveOptions", "未知选项 %1").arg(arg);
        } else {
            return QCoreApplication::translate("LiveOptions", "多余的参数 %1").arg(arg);
        }
    }
    // Fills options.link from the collected link arguments and returns any error from them
    // unchanged.
    if (auto error = ParseDeviceArgs(QStringLiteral("live"), linkArgs, options.link))
        return error;
    // Checked last, so an error in an earlier option is reported before a missing -o. Callers
    // passing needsOutput=false can parse without -o.
    if (options.output.isEmpty() && needsOutput)
        return QCoreApplication::translate("LiveOptions", "live 需要 -o FILE.cty");
    return std::nullopt;
}

std::optional<QString> ApplyParamOptions(const LiveOptions& options, TestParams& params) {
    // Copies an option only when it was given. The parser has already bounded each value to its
    // row's range, so the quint8 narrowing keeps the value.
    const auto take = [](quint8& field, const std::optional<int>& option) {
        if (option)
            field = quint8(*option);
    };
    take(params.iSwitchType, options.switchType);
    take(params.iTestMode, options.testMode);
    take(params.iTestStep, options.step);
    take(params.iSampleLength, options.filter);
    take(params.iChargeTime, options.charge);
    take(params.iSeriesType, options.waveform);
    if (options.thresholdTenths)
        params.iSampleBurst = *options.thresholdTenths;
    if (options.preSample)
        params.iSamplePoint = *options.preSample;

    // The switch type is checked first because the test-mode rule below depends on it.
    if (auto e = CheckField("iSwitchType", params.iSwitchType, 1, "--switch-type"))
        return e;
    // With switch type 0, an explicit --test-mode 1 is refused, while a 1 coming from the settings
    // file is quietly set to 0. Example: the file has iSwitchType=0 and iTestMode=1, and no
    // --test-mode is given, so iTestMode becomes 0.
    if (params.iSwitchType == 0) {
        if (options.testMode.value_or(0) != 0)
            return QCoreApplication::translate("LiveOptions", "开关类型 0 只有测试方式 0");
        params.iTestMode = 0; // the panel lists one mode for this type
    }
    // Every check is evaluated, and the first error in this order is the one returned.
    const std::optional<QString> errors[] = {
        CheckField("iTestMode", params.iTestMode, 1, "--test-mode"),
        CheckField("iTestStep", params.iTestStep, 197, "--step"),
        CheckField("iSampleLength", params.iSampleLength, 3, "--filter"),
        CheckField("iChargeTime", params.iChargeTime, 19, "--charge"),
        CheckField("iSeriesType", params.iSeriesType, 1, "--waveform"),
        CheckField("iSamplePoint", params.iSamplePoint, kMaxPreSamplePoints, "--presample"),
    };
    for (const auto& e : errors)
        if (e)
            return e;
    // The threshold is held in tenths of an ohm, so 1..200 means 0.1..20 Ω. Unlike the fields
    // above, 0 is refused.
    if (params.iSampleBurst < 1 || params.iSampleBurst > 200)
        return QCoreApplication::translate(
                   "LiveOptions",
                   "SystemFile.ini 的 iSampleBurst=%1 超出 1..200（0.1..20 Ω）；请给出 --threshold")
            .arg(params.iSampleBurst);
    return std::nullopt;
}
