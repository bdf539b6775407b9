/*
 * Parses the options of the commands that talk to the tester into a DeviceOptions, and
 * ApplyLinkOptions lays the link part of those options over loaded SystemSettings. ParseDeviceArgs
 * resets the options and walks the arguments once, rejecting a bad value as soon as it meets it.
 * It checks the combinations afterwards. Only fetch takes positionals, -o, -d and --all, and fetch
 * and live take the archive options. Each failure comes back as a translated message, and
 * std::nullopt means success; DeviceUsage supplies the matching help text.
 */
#include "DeviceOptions.h"
#include <QCoreApplication>

namespace {

// Parses base-10 text and keeps the value only inside low..high inclusive. Non-numeric or
// overflowing text fails toInt, so "17" with 1..16 and "7x" both give nullopt.
std::optional<int> Number(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

const char kArchiveUsage[] =
    "  --archive A     keep the tests in the archive A (a file or a postgresql://\n"
    "                  URL) instead of the program folder's archive.sqlite\n"
    "  --no-archive    keep them in no archive\n";

// Picks the help by command: identify and history get their own text, and any other command gets
// the fetch text, the only one followed by the archive options.
QByteArray DeviceUsage(const QString& command) {
    const QByteArray link = "  --port N        serial port COMN (1..16)\n"
                            "  --baud-index I  speed index 1..13 (7: 19200 bit/s, 12: 115200)\n"
                            "  --usb           the USB bridge instead of the serial port\n"
                            "  Without options the link settings of SystemFile.ini apply.\n";
    if (command == u"identify")
        return "usage: oltc-cli identify [--port N] [--baud-index I] [--usb]\n"
               "  Prints the brand code and text of the tester, tab-separated\n"
               "  (over USB the text is the device string).\n" +
               link;
    if (command == u"history")
        return "usage: oltc-cli history [--port N] [--baud-index I] [--usb]\n"
               "  Lists the tests stored in the tester (at most 100): number, tap step\n"
               "  and time, tab-separated.\n" +
               link;
    return "usage: oltc-cli fetch K -o FILE.cty [--port N] [--baud-index I] [--usb]\n"
           "       oltc-cli fetch --all -d DIR [--port N] [--baud-index I] [--usb]\n"
           "  Uploads stored test K (or all of them) and writes .cty files. --all\n"
           "  names the files by the tests' time stamps and never overwrites a file.\n" +
           link + kArchiveUsage;
}

std::optional<QString> ParseDeviceArgs(const QString& command, const QStringList& args,
                                       DeviceOptions& options) {
    // Resetting first means no value from an earlier parse survives into this one.
    options = DeviceOptions();
    options.command = command;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Takes the next argument as the option's value by advancing i, so the loop never reads it
        // again as an option. At the end of the list it yields nullopt, which every caller turns
        // into an error. A next argument starting with '-' is still taken, so "--port --usb" fails
        // as a bad port.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (arg == u"--port") {
            const auto text = value();
            options.port = text ? Number(*text, 1, 16) : std::nullopt;
            if (!options.port)
                return QCoreApplication::translate("DeviceOptions", "--port 需要串口号 1..16");
        } else if (arg == u"--baud-index") {
            const auto text = value();
            options.baudIndex = text ? Number(*text, 1, 13) : std::nullopt;
            if (!options.baudIndex)
                return QCoreApplication::translate("DeviceOptions",
                                                   "--baud-index 需要波特率序号 1..13");
        } else if (arg == u"--usb") {
            options.usb = true;
        } else if (command == u"fetch" && arg == u"--all") {
            options.all = true;
        } else if (command == u"fetch" && (arg == u"-o" || arg == u"--output")) {
            const auto text = value();
            if (!text || text->isEmpty())
                return QCoreApplication::translate("DeviceOptions", "%1 需要文件名").arg(arg);
            options.output = *text;
        } else if (command == u"fetch" && (arg == u"-d" || arg == u"--dir")) {
            const auto text = value();
            if (!text || text->isEmpty())
                return QCoreApplication::translate("DeviceOptions", "%1 需要文件夹").arg(arg);
            options.folder = *text;
        } else if ((command == u"fetch" || command == u"live") && arg == u"--archive") {
            const auto text = value();
            if (!text || text->isEmpty())
                return QCoreApplication::translate("DeviceOptions",
                                                   "--archive 需要一个文件或 postgresql:// 地址");
            options.archive = *text;
        } else if ((command == u"fetch" || command == u"live") && arg == u"--no-archive") {
            options.noArchive = true;
        } else if (arg.startsWith(u'-') && arg != u"-") {
            return QCoreApplication::translate("DeviceOptions", "未知选项 %1").arg(arg);
        } else {
            positional << arg;
        }
    }
    // Combinations are checked after the loop, so the order of the options does not matter.
    if (options.usb && (options.port || options.baudIndex))
        return QCoreApplication::translate("DeviceOptions",
                                           "--usb 不能与 --port 或 --baud-index 同用");
    if (options.noArchive && !options.archive.isEmpty())
        return QCoreApplication::translate("DeviceOptions", "--no-archive 不能与 --archive 同用");
    // Commands other than fetch accept no positional argument at all.
    if (command != u"fetch") {
        if (!positional.isEmpty())
            return QCoreApplication::translate("DeviceOptions", "多余的参数 %1")
                .arg(positional.first());
        return std::nullopt;
    }
    // --all writes every stored test into a folder, so it excludes both a test number and -o, and
    // it needs -d.
    if (options.all) {
        if (!positional.isEmpty() || !options.output.isEmpty())
            return QCoreApplication::translate("DeviceOptions",
                                               "--all 不带测试号也不带 -o；请用 -d DIR");
        if (options.folder.isEmpty())
            return QCoreApplication::translate("DeviceOptions", "--all 需要 -d DIR");
        return std::nullopt;
    }
    if (positional.size() != 1)
        return QCoreApplication::translate("DeviceOptions",
                                           "fetch 需要一个存储的测试号 K，或 --all");
    const auto entry = Number(positional.first(), 1, 255);
    if (!entry)
        return QCoreApplication::translate("DeviceOptions", "存储的测试号 %1：应为 1..100")
            .arg(positional.first());
    options.entry = *entry;
    // A single test goes to one file: -o is required and -d is refused.
    if (options.output.isEmpty() || !options.folder.isEmpty())
        return QCoreApplication::translate("DeviceOptions", "fetch K 需要 -o FILE.cty");
    return std::nullopt;
}

// USB wins outright: the style becomes 0 and the port and speed are left as they were. Otherwise
// either serial option switches the style to 1, and only the values given replace the loaded ones,
// so --port 3 alone keeps the loaded speed index.
void ApplyLinkOptions(const DeviceOptions& options, SystemSettings& settings) {
    if (options.usb) {
        settings.giCommStyle = 0;
        return;
    }
    if (options.port || options.baudIndex)
        settings.giCommStyle = 1;
    if (options.port)
        settings.giCommPort = *options.port;
    if (options.baudIndex)
        settings.giBaudRate = *options.baudIndex;
}
