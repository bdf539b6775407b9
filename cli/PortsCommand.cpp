/*
 * Carries out the ports command: one tab-separated line per serial port, then one per USB bridge
 * device, written as UTF-8 to standard output. RunPorts always lists the serial ports. It queries
 * the bridge devices only when the bridge library file is found, and otherwise notes its absence
 * on standard error. PortsText only formats, so it can be called with any lists. ParsePortsArgs
 * refuses every argument.
 */
#include "PortsCommand.h"
#include <QCoreApplication>

#include "ExitCodes.h"
#include "SiBridge.h"
#include "TerminalText.h"

namespace {

// A field of a tab-separated line: no tab or line break inside.
QString Field(QString text) {
    // Every character below 0x20, tab and line breaks included, becomes a space, so a value cannot
    // split a field or a line.
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = u' ';
    return text;
}

// Four zero-padded lowercase hex digits, for example 0x1a gives "001a". An unknown id gives an
// empty string.
QString Hex(const std::optional<quint16>& id) {
    return id ? QStringLiteral("%1").arg(*id, 4, 16, QLatin1Char('0')) : QString();
}

} // namespace

QByteArray PortsUsage() {
    return "usage: oltc-cli ports\n"
           "Lists the serial ports by the names the program gives them, and the USB\n"
           "bridge devices. One tab-separated line per serial port:\n"
           "  COMn  device  how  description  manufacturer  serial-number  vendor:product\n"
           "where how is \"link\" when COMn is the link ports/COMn in the program folder,\n"
           "\"order\" when it is the n-th serial port the system lists, sorted by device\n"
           "path (links take precedence, port by port); a port that no COM1..COM16\n"
           "reaches is listed last with the name \"-\". Empty fields are unknown. Then\n"
           "one line per USB bridge device:\n"
           "  USBi  serial-number  description  vendor:product\n"
           "none when the bridge library (libSiUSBXp.so) is absent, which is said on\n"
           "standard error. The communication settings window shows the same\n"
           "description beside the chosen port.\n";
}

std::optional<QString> ParsePortsArgs(const QStringList& args) {
    if (!args.isEmpty())
        return QCoreApplication::translate("PortsCommand", "不带参数：%1").arg(args.front());
    return std::nullopt;
}

QByteArray PortsText(const std::vector<SerialPortEntry>& ports,
                     const std::vector<BridgeDevice>& bridges) {
    QString text;
    for (const SerialPortEntry& p : ports) {
        // The column is filled when either id is known. The missing half stays empty, for example
        // ":001a".
        const QString usb =
            p.vendorId || p.productId ? Hex(p.vendorId) + u':' + Hex(p.productId) : QString();
        // Number 0 means no COM name reaches the port: the name is "-" and the how field is empty.
        text +=
            QStringList{p.number > 0 ? QStringLiteral("COM%1").arg(p.number) : QStringLiteral("-"),
                        Field(p.device),
                        p.number == 0 ? QString()
                        : p.linked    ? QStringLiteral("link")
                                      : QStringLiteral("order"),
                        Field(p.description),
                        Field(p.manufacturer),
                        Field(p.serialNumber),
                        usb}
                .join(u'\t') +
            u'\n';
    }
    for (const BridgeDevice& d : bridges) {
        // The bridge ids arrive as text and are lowercased to match the serial port column.
        const QString usb = d.vendorId.isEmpty() && d.productId.isEmpty()
                                ? QString()
                                : d.vendorId.toLower() + u':' + d.productId.toLower();
        text += QStringList{QStringLiteral("USB%1").arg(d.index), Field(d.serialNumber),
                            Field(d.description), usb}
                    .join(u'\t') +
                u'\n';
    }
    return text.toUtf8();
}

int RunPorts(std::FILE* out, std::FILE* err) {
    const std::vector<SerialPortEntry> ports = SerialPortList();
    std::vector<BridgeDevice> bridges;
    // A missing bridge library is not an error: the message goes to standard error, the serial
    // ports are still listed and the exit status stays kExitOk.
    if (BridgeLibraryFile().isEmpty())
        Print(err,
              QCoreApplication::translate("PortsCommand", "oltc-cli ports: 没有 USB 桥接库（%1）\n")
                  .arg(BridgeLibraryName()));
    else
        bridges = BridgeDevices(BridgeApi());
    Write(out, PortsText(ports, bridges));
    return kExitOk;
}
