/*
 * Runs a live test on the tester: it sends the parameters, charges, waits for the tap change,
 * uploads the blocks and stops the tester. It then writes and shows the capture and keeps it in
 * the archive. CaptureLive takes the first two steps itself, hands the rest to Drive and finally
 * sends the stop; LiveTest tells which step comes next and how long to wait after it. SIGINT and
 * SIGTERM only set interruptedBy, which the loops and Sleep poll, so an interrupted run still
 * reaches the stop. RunLive loads the settings and the link options into UDataCenter, where
 * CaptureLive reads them.
 */
#include "LiveCommand.h"

#include "ChargeReadout.h"
#include "DeviceCommands.h"
#include "FileTarget.h"
#include "Helpers.h"
#include "KeptTests.h"
#include "ProgramFolder.h"
#include "Responses.h"
#include "ShowCommand.h"
#include "TestFile.h"
#include "UDataCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <csignal>

namespace {

// In the language spoken, through BlockName.
const char* const kBlockNames[] = {
    "", QT_TRANSLATE_NOOP("LiveCommand", "A 相"), QT_TRANSLATE_NOOP("LiveCommand", "B 相"),
    QT_TRANSLATE_NOOP("LiveCommand", "C 相"), QT_TRANSLATE_NOOP("LiveCommand", "转角")};

// Translates the marked name of a block number. Index 0 is the empty entry, and QT_TRANSLATE_NOOP
// only marks the texts so they can be translated here at run time.
QString BlockName(int block) {
    return QCoreApplication::translate("LiveCommand", kBlockNames[block]);
}

// Shows the answer byte as two lower-case hex digits, so 10 prints as 0a.
QString AnswerText(quint8 answer) {
    return QCoreApplication::translate("LiveCommand", "应答 0x%1")
        .arg(answer, 2, 16, QLatin1Char('0'));
}

// The signal that interrupted the test, 0 while none did.
volatile std::sig_atomic_t interruptedBy = 0;

// Runs as a signal handler, so it only stores into the volatile sig_atomic_t.
void Interrupt(int signal) {
    interruptedBy = signal;
}

// Sleeps `ms` in short steps so that an interrupt ends the wait soon; false
// when it did.
bool Sleep(int ms) {
    // A 250 ms wait sleeps 100, 100 and 50, checking for an interrupt before each step. An
    // interrupt that arrives during the last step still makes the function return false.
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = ms - clock.elapsed(); left > 0 && !interruptedBy;
         left = ms - clock.elapsed())
        QThread::msleep(quint64(std::min<qint64>(left, 100)));
    return !interruptedBy;
}

// What went wrong in a step after the start of charging, on stderr.
void Report(const LiveResult& failed, const Tester& tester, const LiveTiming& timing,
            std::FILE* err) {
    // Other steps fall to the default case and print nothing here; CaptureLive reports the
    // parameter and start steps itself.
    switch (failed.step) {
    case LiveStep::ChargeStatus:
        LinkFailed(err, tester, QCoreApplication::translate("LiveCommand", "充电状态"));
        break;
    case LiveStep::Arm:
        if (failed.failure == LiveFailure::Refused)
            Print(err, QCoreApplication::translate("LiveCommand",
                                                   "oltc-cli live: 测试仪没有进入触发等待（%1）\n")
                           .arg(AnswerText(failed.answer)));
        else
            LinkFailed(err, tester, QCoreApplication::translate("LiveCommand", "进入触发等待"));
        break;
    case LiveStep::PollTrigger:
        if (failed.failure == LiveFailure::NothingCaptured)
            Print(err,
                  QCoreApplication::translate("LiveCommand", "oltc-cli live: %1 s 内没有采到切换\n")
                      .arg(timing.triggerWaitMs / 1000.0));
        else
            LinkFailed(err, tester, QCoreApplication::translate("LiveCommand", "查询触发"));
        break;
    case LiveStep::Upload:
        // The newline ends the upload progress line before the failure text.
        Print(err, QStringLiteral("\n"));
        LinkFailed(
            err, tester,
            QCoreApplication::translate("LiveCommand", "%1 数据块").arg(BlockName(failed.block)));
        break;
    default:
        break;
    }
}

// From charging to the capture, sleeping the delays the steps ask for.
// Ends with the stop as the next step, or on an interrupt.
void Drive(LiveTest& live, const Tester& tester, std::FILE* err) {
    // Next is read before each step, and the loop leaves Stop and Done to CaptureLive. An
    // interrupt seen here or during the delay calls live.Interrupt before returning.
    while (live.Next() != LiveStep::Stop && live.Next() != LiveStep::Done) {
        if (interruptedBy) {
            live.Interrupt();
            return;
        }
        if (live.Next() == LiveStep::Upload)
            Progress(err, QCoreApplication::translate("LiveCommand", "oltc-cli live: 正在上传 %1 ")
                              .arg(BlockName(live.Block())));
        const LiveResult done = live.Step();
        if (done.Failed()) {
            Report(done, tester, live.Timing(), err);
            return;
        }
        if (done.step == LiveStep::Arm)
            Print(err, QCoreApplication::translate("LiveCommand",
                                                   "oltc-cli live: 等待分接开关切换，最多 %1 s\n")
                           .arg(live.Timing().triggerWaitMs / 1000.0));
        // Once Captured is true, the progress line is closed with its final text.
        if (live.Captured())
            Progress(
                err,
                QCoreApplication::translate("LiveCommand", "oltc-cli live: 上传完成            "),
                true);
        if (!Sleep(done.delayMs)) {
            live.Interrupt();
            return;
        }
    }
}

// The file is read back after writing, and the reloaded record is the one shown, so a file that
// does not load counts as a failed write.
int WriteAndShow(const QString& path, const TestRecord& record, std::FILE* out, std::FILE* err) {
    QString error;
    TestRecord written;
    if (!WriteTestFile(path, record, &error) ||
        LoadTestFile(path, written, &error) != TestFileError::None) {
        Print(err, QCoreApplication::translate("LiveCommand", "oltc-cli live: %1 写入失败：%2\n")
                       .arg(PrintedName(path, IsTerminal(err)), error));
        return kExitFailed;
    }
    Write(out, ShowText(PrintedName(path, IsTerminal(out)), written,
                        MarkersFor(ShownOptions(), written)));
    return kExitOk;
}

} // namespace

// Clears any earlier signal before installing the handlers.
void CatchInterrupts() {
    interruptedBy = 0;
    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
}

int Interrupted() {
    return interruptedBy;
}

int RunLive(const LiveOptions& options, std::FILE* out, std::FILE* err) {
    // An interrupted test still stops the tester, which would go on charging.
    CatchInterrupts();
    // The settings load first, so the link options then override what was loaded.
    LoadSettings(SettingsPath());
    ApplyLinkOptions(options.link, UDataCenter().settings);
    return RunLiveTest(options, LiveTiming(), out, err);
}

int RunLiveTest(const LiveOptions& options, const LiveTiming& timing, std::FILE* out,
                std::FILE* err) {
    // The parameters are checked on a copy first, so a usage error returns before the target is
    // tested or the tester is contacted.
    TestParams params = UDataCenter().settings.params;
    if (const auto error = ApplyParamOptions(options, params)) {
        Print(err, QStringLiteral("oltc-cli live: %1\n").arg(*error));
        return kExitUsage;
    }
    // The capture must have somewhere to go before the tester charges for it.
    if (QString why; !CanWriteTarget(options.output, &why)) {
        Print(err, QCoreApplication::translate("LiveCommand", "oltc-cli live: %1 无法写入：%2\n")
                       .arg(options.output, why));
        return kExitFailed;
    }
    TestRecord record;
    const LiveOutcome outcome = CaptureLive(options, timing, record, err);
    if (!outcome.captured)
        return outcome.status;
    // A whole capture is kept even when the stop went unanswered.
    const int written = WriteAndShow(options.output, record, out, err);
    // Only a file that was written and reloaded is kept, with options.device as its note.
    if (written == kExitOk)
        KeptTests(options.link, err)
            .Keep(record, TestSource::Live, options.output, {options.device, {}, {}});
    // A write failure takes precedence; otherwise the capture's status is returned, which is
    // kExitLinkFailed when the stop went unanswered.
    return written != kExitOk ? written : outcome.status;
}

LiveOutcome CaptureLive(const LiveOptions& options, const LiveTiming& timing, TestRecord& record,
                        std::FILE* err) {
    const SystemSettings& settings = UDataCenter().settings;
    record = TestRecord();
    record.params = settings.params;
    if (const auto error = ApplyParamOptions(options, record.params)) {
        Print(err, QStringLiteral("oltc-cli live: %1\n").arg(*error));
        return {kExitUsage};
    }
    // The panel trims the tester's name and the place before it keeps them.
    record.strTestUser.Set(options.user.value_or(TrimmedBytes(settings.strTestUser.Bytes())));
    record.strTestAdd.Set(options.place.value_or(TrimmedBytes(settings.strTestAdd.Bytes())));

    Tester tester(CommSettingsOf(settings));
    LiveTest live(tester, record, timing);
    // The charge time is counted in units of five seconds, so iChargeTime 3 gives 15 s in the
    // progress lines.
    const int seconds = record.params.iChargeTime * 5;
    ChargeReadout readout(record.params);
    // Prints each charge reading as second/total with the second right-aligned in two columns, as
    // in " 7/15 s" followed by the readout.
    live.observer.charge = [&](const ChargeStatus& status, int second) {
        Print(err, QStringLiteral("%1/%2 s  %3\n")
                       .arg(second, 2)
                       .arg(seconds)
                       .arg(readout.Update(status)));
    };

    // The first step sends the parameters. No answer is a link failure, and any other failure is a
    // refusal shown by its answer byte.
    LiveResult done = live.Step();
    if (done.failure == LiveFailure::NoAnswer)
        return {LinkFailed(err, tester, QCoreApplication::translate("LiveCommand", "发送参数"))};
    if (done.Failed()) {
        Print(err,
              QCoreApplication::translate("LiveCommand", "oltc-cli live: 发送参数失败！ (%1)\n")
                  .arg(AnswerText(done.answer)));
        return {kExitLinkFailed};
    }
    // An interrupt before charging began leaves nothing to stop. The exit status is 128 plus the
    // signal number, which gives 130 for SIGINT.
    if (interruptedBy)
        return {128 + interruptedBy};
    done = live.Step();
    if (done.failure == LiveFailure::NoAnswer) {
        const int failed =
            LinkFailed(err, tester, QCoreApplication::translate("LiveCommand", "开始充电"));
        // The request may have started the charge though its answer was lost.
        if (live.Next() == LiveStep::Stop && live.Step().Failed())
            Print(err,
                  QCoreApplication::translate(
                      "LiveCommand", "oltc-cli live: 停止命令也没有应答；测试仪可能仍在充电\n"));
        // The wait after a stop applies here as well, before the link failure is returned.
        QThread::msleep(quint64(timing.afterStopMs));
        return {failed};
    }

    // From here on the tester is charging: whatever happens, it gets the stop.
    if (done.Failed()) {
        // A refused start still falls through to the stop below.
        Print(err,
              QCoreApplication::translate("LiveCommand", "oltc-cli live: 开始充电失败！ (%1)\n")
                  .arg(AnswerText(done.answer)));
    } else {
        if (seconds > 0)
            Print(err, QCoreApplication::translate("LiveCommand", "oltc-cli live: 充电 %1 s\n")
                           .arg(seconds));
        Drive(live, tester, err);
    }
    const bool captured = live.Captured();
    if (!captured && interruptedBy)
        Print(err, QCoreApplication::translate("LiveCommand",
                                               "\noltc-cli live: 已中断，正在停止测试仪\n"));
    // Whether Drive finished, failed or was interrupted, the Step after live.Interrupt is taken as
    // the stop. A failed stop is reported, but a capture is still returned.
    live.Interrupt();
    const bool stopped = !live.Step().Failed();
    if (!stopped)
        LinkFailed(err, tester, QCoreApplication::translate("LiveCommand", "停止"));
    QThread::msleep(quint64(timing.afterStopMs));
    // Without a capture, the status is 128 plus the signal when the run was interrupted, and a
    // link failure otherwise. With a capture it is kExitOk only when the stop was answered.
    if (!captured)
        return {interruptedBy ? 128 + interruptedBy : kExitLinkFailed};
    return {stopped ? kExitOk : kExitLinkFailed, true};
}
