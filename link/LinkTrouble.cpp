/*
 * Words where an exchange with the tester failed and why, for the user. Over USB the cause is
 * judged from the bridge library and the device count. Over serial it comes from the tester's
 * LinkError, with a check of whether the chosen port reaches any device.
 */
#include "LinkTrouble.h"

#include "BaudRate.h"
#include "PortNames.h"
#include "SiBridge.h"
#include "Tester.h"
#include "UCommUnit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

namespace {

QString PortName(const Tester& tester) {
    // Uses the port's low byte clamped to 1..16, so 0 names COM1 and 200 names COM16, on every
    // system.
    return QStringLiteral("COM%1").arg(std::clamp(tester.Comm().port & 0xFF, 1, 16));
}

// A port name that reaches no device: none is listed for it, or its link
// points nowhere. Windows names are not files and are left to the open.
bool NoSuchPort(const Tester& tester) {
    const QString device = SerialDeviceName(std::clamp(tester.Comm().port & 0xFF, 1, 16));
    if (device.isEmpty())
        return true;
#ifdef Q_OS_WIN
    return false;
#else
    return !QFileInfo::exists(device);
#endif
}

} // namespace

QString LinkPlace(const Tester& tester) {
    if (tester.OverUsb())
        return QStringLiteral("USB");
    return QCoreApplication::translate("LinkTrouble", "%1，%2 bit/s")
        .arg(PortName(tester))
        .arg(BaudFromIndex(quint32(tester.Comm().baudIndex)));
}

QString LinkTrouble(const Tester& tester) {
    if (tester.OverUsb()) {
        if (BridgeLibraryFile().isEmpty())
            return QCoreApplication::translate("LinkTrouble", "USB：找不到 USB 桥接库 %1")
                .arg(BridgeLibraryName());
        // A failed count and a count of 0 both mean no device. With a device present, the exchange
        // itself is taken to have fallen short.
        if (quint32 count = 0; BridgeApi().GetNumDevices(&count) != kSiSuccess || count == 0)
            return QCoreApplication::translate("LinkTrouble",
                                               "USB：没有连接 USB 设备，请检查连线和测试仪电源");
        return QCoreApplication::translate("LinkTrouble",
                                           "USB：没有完整的应答，请检查连线和测试仪电源");
    }
    switch (tester.State().LinkError) {
    case kLinkNoPort:
    case kLinkOpenFailed:
        // Both codes mean the port could not be used. NoSuchPort separates a port to choose again
        // from one that exists but will not open.
        if (NoSuchPort(tester))
            return QCoreApplication::translate("LinkTrouble",
                                               "%1：无此串口，请在“通讯设置”中选择串口")
                .arg(PortName(tester));
        return QCoreApplication::translate("LinkTrouble", "%1：串口无法打开，可能正被其他程序使用")
            .arg(PortName(tester));
    case kLinkWriteFailed:
        return QCoreApplication::translate("LinkTrouble", "%1：请求无法发出")
            .arg(LinkPlace(tester));
    // Any other LinkError is reported as no answer at the link's place.
    default:
        return QCoreApplication::translate("LinkTrouble", "%1：没有应答，请检查连线和测试仪电源")
            .arg(LinkPlace(tester));
    }
}
