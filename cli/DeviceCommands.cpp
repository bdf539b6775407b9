/*
 * Implements the oltc-cli commands that talk to the tester directly: identify, history, and
 * fetching stored tests either to one file or all into a folder. RunDeviceCommand loads the
 * settings, applies the link options and builds one Tester, which every command uses. Every link
 * failure ends in LinkFailed, which reports the cause from FailureText and the link from LinkText.
 * Fetches read the stored count first, then upload each test with FetchOne into a record
 * pre-filled by BlankRecord, write it, and keep it through KeptTests.
 */
#include "DeviceCommands.h"

#include "ArchivePath.h"
#include "BaudRate.h"
#include "FileTarget.h"
#include "Helpers.h"
#include "IdentifyTester.h"
#include "KeptTests.h"
#include "NativeFile.h"
#include "ProgramFolder.h"
#include "Responses.h"
#include "SiBridge.h"
#include "StoredTestUpload.h"
#include "TerminalText.h"
#include "TestFile.h"
#include "UCommUnit.h"
#include "UDataCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// In the language spoken, through PhaseName.
const char* const kPhaseNames[] = {
    QT_TRANSLATE_NOOP("DeviceCommands", "表头"), QT_TRANSLATE_NOOP("DeviceCommands", "A 相"),
    QT_TRANSLATE_NOOP("DeviceCommands", "B 相"), QT_TRANSLATE_NOOP("DeviceCommands", "C 相")};

// Block must be 0 to 3: 0 is the header block and 1 to 3 are the phases, indexing kPhaseNames.
QString PhaseName(int block) {
    return QCoreApplication::translate("DeviceCommands", kPhaseNames[block]);
}

QString LinkText(const Tester& tester) {
    if (tester.OverUsb())
        return QStringLiteral("USB");
    // The COM number is the low byte of the port clamped to 1 to 16: port 0 shows as COM1, and
    // 0x103 shows as COM3.
    return QCoreApplication::translate("DeviceCommands", "COM%1，%2 bit/s")
        .arg(std::clamp(tester.Comm().port & 0xFF, 1, 16))
        .arg(BaudFromIndex(quint32(tester.Comm().baudIndex)));
}

// Why the last exchange failed, as far as the link can tell.
QString FailureText(const Tester& tester) {
    if (tester.OverUsb()) {
        // On USB the causes are checked in order: no bridge library, then no attached device (a
        // failed count query counts as none), and otherwise an incomplete answer.
        if (BridgeLibraryFile().isEmpty())
            return QCoreApplication::translate("DeviceCommands", "找不到 USB 桥接库 %1")
                .arg(BridgeLibraryName());
        if (quint32 count = 0; BridgeApi().GetNumDevices(&count) != kSiSuccess || count == 0)
            return QCoreApplication::translate("DeviceCommands", "没有连接 USB 设备");
        return QCoreApplication::translate("DeviceCommands", "USB 没有完整的应答");
    }
    switch (tester.State().LinkError) {
    // A missing port and a failed open give the same message.
    case kLinkNoPort:
    case kLinkOpenFailed:
        return QCoreApplication::translate("DeviceCommands", "串口无法打开");
    case kLinkWriteFailed:
        return QCoreApplication::translate("DeviceCommands", "请求无法发出");
    default:
        return QCoreApplication::translate("DeviceCommands", "没有完整的应答");
    }
}

} // namespace

int LinkFailed(std::FILE* err, const Tester& tester, const QString& what) {
    // `what` names the exchange that failed. The message also gives the cause and the link it went
    // over.
    Print(err, QCoreApplication::translate("DeviceCommands", "oltc-cli: 通讯失败！ %1: %2 (%3)\n")
                   .arg(what, FailureText(tester), LinkText(tester)));
    return kExitLinkFailed;
}

namespace {

int Identify(Tester& tester, std::FILE* out, std::FILE* err) {
    // On failure, the failed step is named after the USB device string read when the link is USB,
    // or "identify" otherwise.
    const auto identity = IdentifyTester(tester);
    if (!identity)
        return LinkFailed(err, tester,
                          tester.OverUsb()
                              ? QCoreApplication::translate("DeviceCommands", "读取 USB 设备字符串")
                              : QStringLiteral("identify"));
    Print(out, QStringLiteral("%1\t%2\n").arg(identity->code).arg(identity->text));
    return kExitOk;
}

// The number of stored tests the tester offers, at most 100.
bool ListedCount(Tester& tester, std::FILE* err, int& listed) {
    // A failed read means a link failure; callers turn it into LinkFailed.
    const std::optional<StoredCount> count = ReadStoredCount(tester);
    if (!count)
        return false;
    listed = count->listed;
    // When the tester holds more tests than can be listed, it warns and goes on with the listed
    // ones.
    if (count->held > listed)
        Print(err, QCoreApplication::translate("DeviceCommands",
                                               "oltc-cli: 测试仪存有 %1 个测试，只能读取前 %2 个\n")
                       .arg(count->held)
                       .arg(listed));
    return true;
}

int History(Tester& tester, std::FILE* out, std::FILE* err) {
    int listed = 0;
    if (!ListedCount(tester, err, listed))
        return LinkFailed(err, tester,
                          QCoreApplication::translate("DeviceCommands", "存储的测试数"));
    // Stored tests are numbered from 1. The first entry that cannot be read stops the listing with
    // a link failure.
    for (int k = 1; k <= listed; ++k) {
        const std::optional<HistoryEntry> entry = ReadStoredEntry(tester, k);
        if (!entry)
            return LinkFailed(
                err, tester,
                QCoreApplication::translate("DeviceCommands", "存储的测试 %1（共 %2 个）")
                    .arg(k)
                    .arg(listed));
        // Each line holds the entry number, the step text and the time, separated by tabs.
        Print(out, QStringLiteral("%1\t%2\t%3\n").arg(k).arg(StepText(entry->step), entry->time));
    }
    return kExitOk;
}

// A record as the tester fills it: what it does not send keeps the settings
// file's values, the rotation is 0.
TestRecord BlankRecord() {
    TestRecord record;
    // Parameters, user and place come from the loaded settings; the upload overwrites whatever the
    // tester does send.
    record.params = UDataCenter().settings.params;
    record.strTestUser = UDataCenter().settings.strTestUser;
    record.strTestAdd = UDataCenter().settings.strTestAdd;
    return record;
}

// Uploads stored test k with a progress line; the stamp of its header goes
// to `stamp`.
bool FetchOne(Tester& tester, int k, const QString& label, TestRecord& record, QByteArray& stamp,
              std::FILE* err, int& failedBlock) {
    // The progress line starts at the header block; each finished block then announces the next
    // one.
    Progress(err, QStringLiteral("%1: %2 ").arg(label, PhaseName(0)));
    const auto progress = [&](int block, QByteArrayView response) {
        // The header response carries the stamp starting at byte 3, kStampSize bytes long. The
        // response must be at least that long.
        if (block == 0)
            stamp = response.sliced(3, kStampSize).toByteArray();
        // After blocks 0 to 2 the next block's name is shown; after block 3 the line ends with
        // "done".
        if (block < 3)
            Progress(err, QStringLiteral("%1: %2 ").arg(label, PhaseName(block + 1)));
        else
            Progress(err, QCoreApplication::translate("DeviceCommands", "%1: 完成    ").arg(label),
                     true);
    };
    StoredTestUpload upload(tester, k, record);
    if (upload.Run(progress))
        return true;
    // The block the upload stopped at lets the caller name the phase that failed. The newline ends
    // the unfinished progress line.
    failedBlock = upload.Block();
    Print(err, QStringLiteral("\n"));
    return false;
}

int FetchTo(Tester& tester, const DeviceOptions& options, std::FILE* err) {
    // The target is checked before talking to the tester, so an unwritable path never costs an
    // upload.
    if (QString why; !CanWriteTarget(options.output, &why)) {
        Print(err,
              QCoreApplication::translate("DeviceCommands", "oltc-cli fetch: %1 无法写入：%2\n")
                  .arg(options.output, why));
        return kExitFailed;
    }
    int listed = 0;
    if (!ListedCount(tester, err, listed))
        return LinkFailed(err, tester,
                          QCoreApplication::translate("DeviceCommands", "存储的测试数"));
    // Entries above the listed count are refused before any upload is attempted.
    if (options.entry > listed) {
        Print(err, QCoreApplication::translate(
                       "DeviceCommands", "oltc-cli fetch: 没有存储的测试 %1；测试仪共有 %2 个\n")
                       .arg(options.entry)
                       .arg(listed));
        return kExitFailed;
    }
    TestRecord record = BlankRecord();
    QByteArray stamp;
    int failedBlock = 0;
    const QString label = QStringLiteral("fetch %1").arg(options.entry);
    if (!FetchOne(tester, options.entry, label, record, stamp, err, failedBlock))
        return LinkFailed(err, tester,
                          QCoreApplication::translate("DeviceCommands", "存储的测试 %2 的%1")
                              .arg(PhaseName(failedBlock))
                              .arg(options.entry));
    QString error;
    if (!WriteTestFile(options.output, record, &error)) {
        Print(err,
              QCoreApplication::translate("DeviceCommands", "oltc-cli fetch: %1 写入失败：%2\n")
                  .arg(options.output, error));
        return kExitFailed;
    }
    // The test is kept only after the file has been written.
    KeptTests(options, err).Keep(record, TestSource::Fetch, options.output);
    return kExitOk;
}

int FetchAll(Tester& tester, const DeviceOptions& options, std::FILE* out, std::FILE* err) {
    // The folder is created first, so a fetch into a new folder works.
    if (QString why; !MakeFolders(options.folder, &why)) {
        Print(err, QCoreApplication::translate("DeviceCommands",
                                               "oltc-cli fetch: 无法建立文件夹 %1：%2\n")
                       .arg(options.folder, why));
        return kExitFailed;
    }
    int listed = 0;
    if (!ListedCount(tester, err, listed))
        return LinkFailed(err, tester,
                          QCoreApplication::translate("DeviceCommands", "存储的测试数"));
    KeptTests kept(options, err);
    for (int k = 1; k <= listed; ++k) {
        // Each test starts from a fresh BlankRecord, so nothing from the previous test carries
        // over.
        TestRecord record = BlankRecord();
        QByteArray stamp;
        int failedBlock = 0;
        const QString label = QStringLiteral("fetch %1/%2").arg(k).arg(listed);
        if (!FetchOne(tester, k, label, record, stamp, err, failedBlock))
            return LinkFailed(err, tester,
                              QCoreApplication::translate("DeviceCommands", "存储的测试 %2 的%1")
                                  .arg(PhaseName(failedBlock))
                                  .arg(k));
        const QByteArray content = EncodeTestFile(record);
        // The free name is claimed: another run into the folder takes the next.
        ClaimedName claim;
        QString error;
        // The file name comes from the header's stamp. ArchivePath also reports when the same
        // content is already in the folder.
        const ArchiveTarget target =
            ArchivePath(options.folder, StampFileText(stamp), content, &claim, &error);
        if (target.path.isEmpty()) {
            Print(err, QCoreApplication::translate("DeviceCommands",
                                                   "oltc-cli fetch: %1 中没有可用的文件名：%2\n")
                           .arg(PrintedName(options.folder, IsTerminal(err)), error));
            return kExitFailed;
        }
        const QString shownPath = PrintedName(target.path, IsTerminal(out));
        // A file already in the folder is not rewritten, but it is still kept and listed with a
        // note.
        if (target.alreadyThere) {
            kept.Keep(content, TestSource::Fetch, target.path);
            Print(out, QCoreApplication::translate("DeviceCommands", "%1\t%2\t（已存在）\n")
                           .arg(k)
                           .arg(shownPath));
            continue;
        }
        if (!WriteTestFile(target.path, record, &error)) {
            Print(err,
                  QCoreApplication::translate("DeviceCommands", "oltc-cli fetch: %1 写入失败：%2\n")
                      .arg(PrintedName(target.path, IsTerminal(err)), error));
            return kExitFailed;
        }
        // The claimed name is confirmed only after the write succeeds.
        claim.Keep();
        kept.Keep(content, TestSource::Fetch, target.path);
        Print(out, QStringLiteral("%1\t%2\n").arg(k).arg(shownPath));
    }
    return kExitOk;
}

} // namespace

int RunDeviceCommand(const DeviceOptions& options, std::FILE* out, std::FILE* err) {
    // Settings must be loaded before the link options are applied over them and the Tester is
    // built from them.
    LoadSettings(SettingsPath());
    ApplyLinkOptions(options, UDataCenter().settings);
    Tester tester(CommSettingsOf(UDataCenter().settings));
    if (options.command == u"identify")
        return Identify(tester, out, err);
    if (options.command == u"history")
        return History(tester, out, err);
    // Any command other than identify or history is a fetch: --all fetches everything into a
    // folder, otherwise one entry goes to one file.
    return options.all ? FetchAll(tester, options, out, err) : FetchTo(tester, options, err);
}
