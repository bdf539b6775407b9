/*
 * Answers the tester's protocol one request at a time. Reply rejects requests without a device
 * command byte and takes the configured faults for that command. It then gets the plain answer
 * from Answer, pads it for USB, and bends it by each fault in turn. Answer dispatches on the
 * command byte and keeps the test's state: the parameters, charging with its poll count, arming
 * with the trigger polls that make a capture ready, and the capture count that seeds campaign
 * captures. Upload and history blocks carry generated samples big-endian with a byte-sum trailer.
 * Respond flattens a reply into the bytes a front writes.
 */
#include "SimEngine.h"

#include "CommandCodes.h"
#include "SimCapture.h"
#include "SimFrames.h"
#include "SimRandom.h"
#include "SimStoredTest.h"
#include "SimWaveform.h"

#include <cmath>

namespace {
// High byte first at `at`, low byte at `at + 1`; the buffer must already reach both, since nothing
// here grows it.
void PutBig16(QByteArray& out, qsizetype at, quint16 value) {
    out[at] = char(value >> 8);
    out[at + 1] = char(value & 0xFF);
}

// Samples big-endian from `at`, then one trailer byte: the low byte of
// their byte sum (the program does not look at it).
void PutSamples(QByteArray& out, qsizetype at, const std::array<quint16, kSimSamples>& samples) {
    // The sum is held in a quint8, so it wraps modulo 256: a sample 0x1234 adds 0x12 + 0x34 =
    // 0x46. The buffer needs 2 * kSimSamples + 1 bytes from `at`.
    quint8 sum = 0;
    for (int n = 0; n < kSimSamples; ++n) {
        PutBig16(out, at + 2 * n, samples[size_t(n)]);
        sum = quint8(sum + (samples[size_t(n)] >> 8) + (samples[size_t(n)] & 0xFF));
    }
    out[at + 2 * kSimSamples] = char(sum);
}

// One byte per code that EncodeNameCodes makes of `text`, written from `at` on; the caller's
// buffer must already hold them all.
void PutCodes(QByteArray& out, qsizetype at, const QByteArray& text) {
    const auto codes = EncodeNameCodes(text);
    for (size_t i = 0; i < codes.size(); ++i)
        out[at + qsizetype(i)] = char(codes[i]);
}

// Every answer is built on a zeroed buffer, so fields that are not written read as 0 on the wire.
QByteArray Zeros(int size) {
    return QByteArray(size, '\0');
}

// When the program has given up waiting for an answer of `length` bytes,
// counted from the request: over serial the 100 ms pause after its write
// and the read deadline (twice the line time of 10-bit bytes, at least
// 10 ms, plus 100 ms); over USB the 1 ms pause and one read of 100 ms.
int GiveUpMs(qsizetype length, bool usb, int baudIndex) {
    // USB: the 1 ms pause plus one 100 ms read.
    if (usb)
        return 101;
    // Baud over 1000 is bits per ms, and length * 20 bits is twice the line time of 10-bit bytes.
    // For 2 bytes at 19200 baud: 40 / 19.2 ≈ 2.08 rounds to 2, giving 100 + 2 + 100 = 202 ms. Only
    // a line time that rounds to 0 is counted as 10.
    const double perMs = double(SimBaudFromIndex(baudIndex)) / 1000.0;
    const int lineMs = int(std::nearbyint(double(length) * 20.0 / perMs));
    return 100 + (lineMs == 0 ? 10 : lineMs) + 100;
}
} // namespace

// One hit counter per configured fault, matched to it by index; ActiveFaults uses them to retire
// faults with a limited count.
SimEngine::SimEngine(SimConfig config)
    : config_(std::move(config)), faultHits_(config_.faults.size(), 0) {}

QByteArray SimEngine::Respond(QByteArrayView request, bool usb) {
    // Garbage goes first, then the answer `copies` times back to back; the result is empty when
    // there is neither.
    const SimReply reply = Reply(request, usb);
    return reply.garbage + reply.bytes.repeated(reply.copies);
}

// Each call counts a hit on every fault for this command that is still live. A fault with times >
// 0 acts on that many requests only; times <= 0 acts on every one. Hits are counted even when
// Answer later gives no answer.
QList<SimFault> SimEngine::ActiveFaults(quint8 command) {
    QList<SimFault> active;
    for (qsizetype i = 0; i < config_.faults.size(); ++i) {
        const SimFault& fault = config_.faults[i];
        if (fault.command != command || (fault.times > 0 && faultHits_[i] >= fault.times))
            continue;
        ++faultHits_[i];
        active.append(fault);
    }
    return active;
}

SimReply SimEngine::Reply(QByteArrayView request, bool usb) {
    SimReply reply;
    // No faults are counted for an empty request or a byte that is no device command, because
    // ActiveFaults is not reached.
    if (request.isEmpty() || !IsDeviceCommand(quint8(request[0]))) {
        reply.note = QStringLiteral("no command, ignored");
        return reply;
    }
    const quint8 command = quint8(request[0]);
    const QList<SimFault> faults = ActiveFaults(command);
    // An active NoAnswer suppresses the whole answer, whatever other faults came with it, though
    // their hits have already been counted.
    for (const SimFault& fault : faults)
        if (fault.kind == FaultKind::NoAnswer) {
            reply.note = QStringLiteral("fault %1").arg(FaultText(fault));
            return reply;
        }

    QByteArray bytes = Answer(request, reply.note);
    // When Answer gives nothing, the faults bend nothing, and the note Answer wrote is what the
    // log gets.
    if (bytes.isEmpty())
        return reply;
    // Padding comes before the faults, so on USB a Short fault chops padding zeros first, and Cut
    // counts from the padded length.
    if (usb && bytes.size() < kUsbMinResponse)
        bytes.append(Zeros(kUsbMinResponse - int(bytes.size())));

    // Faults act in configuration order on the bytes as the earlier ones left them, and each one
    // adds its own entry to the note.
    for (const SimFault& fault : faults) {
        const int arg = fault.Arg();
        switch (fault.kind) {
        case FaultKind::Nak:
            // Replaces the second byte, the value byte of the two-byte acknowledgements.
            bytes[1] = char(arg);
            break;
        case FaultKind::WrongEcho:
            bytes[0] = char(arg);
            break;
        case FaultKind::Short:
            // Removes `arg` bytes from the end, at most all of them.
            bytes.chop(qMin<qsizetype>(arg, bytes.size()));
            break;
        case FaultKind::Cut:
            // Keeps the first `arg` bytes; an `arg` at or beyond the size leaves the answer whole.
            bytes.truncate(arg);
            break;
        case FaultKind::Garbage:
            // Bytes that are neither an echo nor a command byte.
            for (int i = 0; i < arg; ++i)
                reply.garbage.append(char(i % 2 ? 0x00 : 0xA5));
            break;
        case FaultKind::Delay:
            // Delays add up, so two Delay faults of 50 hold the reply 100 ms.
            reply.delayMs += arg;
            break;
        case FaultKind::Late:
            // Measured on the length the answer has after earlier faults: with the 2-byte serial
            // example of GiveUpMs and an `arg` of 5, the reply leaves 207 ms after the request,
            // after the program has stopped waiting.
            reply.delayMs += GiveUpMs(bytes.size(), usb, config_.baudIndex) + arg;
            break;
        case FaultKind::Twice:
            reply.copies = 2;
            break;
        case FaultKind::NoAnswer:
            break;
        }
        reply.note += QStringLiteral(", fault %1").arg(FaultText(fault));
    }
    reply.bytes = bytes;
    return reply;
}

QByteArray SimEngine::Answer(QByteArrayView request, QString& note) {
    // Reads past the request's end as 0, so a short request still gets an answer built from zero
    // arguments.
    auto at = [&](qsizetype i) { return i < request.size() ? quint8(request[i]) : quint8(0); };
    const quint8 command = at(0);
    // The two-byte answer shape: the command echoed, then one value byte.
    auto acknowledged = [&](quint8 value) {
        QByteArray out = Zeros(2);
        out[0] = char(command);
        out[1] = char(value);
        return out;
    };
    switch (command) {
    case CMD_IDENTIFY:
        note = QStringLiteral("brand %1").arg(config_.brand);
        return acknowledged(config_.brand);
    case CMD_HISTORY_COUNT:
        note = QStringLiteral("%1 stored").arg(config_.storedTests);
        // The count is sent as a single byte, so only 0..255 fits; ParseSimOptions keeps --stored
        // in that range.
        return acknowledged(quint8(config_.storedTests));
    case CMD_HISTORY_ENTRY:
        return HistoryEntry(at(1), note);
    case CMD_HISTORY_BLOCK:
        return HistoryBlock(at(1), at(2), note);
    case CMD_SET_PARAMS: {
        QString why;
        // A refused set leaves the earlier params_ in place and answers with a 0x00 value instead
        // of ACK.
        const auto params = DecodeParams(request, &why);
        if (!params) {
            note = QStringLiteral("parameters refused: %1").arg(why);
            return acknowledged(0x00);
        }
        // UploadBlock reads these in campaign mode to choose the tap of the last step sent.
        params_ = params;
        note = QStringLiteral("parameters taken");
        return acknowledged(ACK);
    }
    case CMD_START_CHARGE:
        // Resetting the poll count restarts the current's rise in ChargeStatus from its first
        // value.
        charging_ = true;
        chargePolls_ = 0;
        note = QStringLiteral("charging");
        return acknowledged(ACK);
    case CMD_CHARGE_STATUS:
        return ChargeStatus();
    case CMD_ARM_TRIGGER:
        armed_ = true;
        // Arming drops any capture that is ready, so uploads get no answer until the trigger polls
        // make a new one.
        captureReady_ = false;
        triggerPolls_ = 0;
        note = QStringLiteral("trigger armed");
        return acknowledged(ACK);
    case CMD_POLL_TRIGGER:
        // With pollsBeforeReady 3, polls 1 and 2 answer 0x00 and poll 3 answers ACK. Clearing
        // armed_ stops the counting, so later polls keep answering ACK and captures_ rises once
        // per capture. With 0, the first poll is already ready.
        if (armed_ && !captureReady_ && ++triggerPolls_ >= config_.pollsBeforeReady) {
            captureReady_ = true;
            ++captures_;
            armed_ = false;
        }
        note = captureReady_ ? QStringLiteral("capture ready")
                             : QStringLiteral("waiting, poll %1").arg(triggerPolls_);
        return acknowledged(captureReady_ ? ACK : 0x00);
    case CMD_STOP:
        // A capture that is ready stays ready after a stop, so its blocks can still be uploaded.
        charging_ = false;
        armed_ = false;
        note = QStringLiteral("stopped");
        return acknowledged(ACK);
    case CMD_UPLOAD_BLOCK:
        return UploadBlock(at(1), note);
    // Any other command byte gets no answer.
    default:
        return {};
    }
}

QByteArray SimEngine::ChargeStatus() {
    // Layout: the echo, then for each phase its voltage and current, big-endian, at 1 + 4(p − 1)
    // and 3 + 4(p − 1), so bytes 1..12; byte 13 stays 0. When not charging, everything after the
    // echo is 0.
    QByteArray out = Zeros(14);
    out[0] = char(CMD_CHARGE_STATUS);
    if (!charging_)
        return out;
    // The current rises towards its level as the circuit charges; the voltage
    // follows the phase's resistance (its steady level in the live capture).
    const int poll = chargePolls_++;
    // Poll 0 gives 1 − e^−0.4 ≈ 0.33; poll 4 gives 1 − e^−2 ≈ 0.86.
    const double rise = 1.0 - std::exp(-(poll + 1) / 2.5);
    for (int phase = 1; phase <= 3; ++phase) {
        // The level depends only on the seed and the phase, so a phase's target is the same on
        // every poll; the jitter also takes the poll, so it changes from poll to poll but repeats
        // for the same seed.
        SimRandom level(config_.seed, quint64(phase), 0xC4A);
        SimRandom jitter(config_.seed, quint64(phase), quint64(poll), 0xC4B);
        const int target = level.Range(1400, 1600);
        const int current = qBound(0, int(target * rise) + jitter.Range(-5, 5), 65535);
        // The live capture's first level, in 0.01 ohm, times 10 gives milliohm: a level of 300 is
        // 3000 mΩ, and a current of 494 then gives a voltage of 494 * 3000 / 1000 = 1482.
        const int milliOhm = SimTransitionOf(config_.seed, phase, 0).levels[0] * 10;
        const int voltage = qBound(0, current * milliOhm / 1000, 65535);
        PutBig16(out, 1 + 4 * (phase - 1), quint16(voltage));
        PutBig16(out, 3 + 4 * (phase - 1), quint16(current));
    }
    return out;
}

QByteArray SimEngine::UploadBlock(quint8 block, QString& note) {
    // Without a capture from the trigger polls, no block is answered.
    if (!captureReady_) {
        note = QStringLiteral("block %1 asked before a capture, no answer").arg(block);
        return {};
    }
    // Blocks 1..3 carry the phases' samples; block 4 carries the rotation.
    if (block < 1 || block > 4) {
        note = QStringLiteral("no block %1, no answer").arg(block);
        return {};
    }
    note = QStringLiteral("block %1").arg(block);
    if (block == 4) {
        QByteArray out = Zeros(kUploadRotationSize);
        out[0] = char(CMD_UPLOAD_BLOCK);
        out[1] = char(block);
        // The configured rotation if one was given, otherwise one derived from the seed.
        PutBig16(out, 2, config_.rotation.value_or(SimRotation(config_.seed, 0)));
        return out;
    }
    QByteArray out = Zeros(kUploadPhaseSize);
    out[0] = char(CMD_UPLOAD_BLOCK);
    out[1] = char(block);
    // A campaign's tester meets the tap changer at the step it was last sent.
    PutSamples(out, 2,
               config_.campaign && params_
                   ? CampaignSamples(config_.seed + 1000003u * captures_, block,
                                     CampaignTestOfStep(params_->testStep), config_.campaignFaults)
                   : SimSamples(config_.seed, block, 0, config_.rough));
    return out;
}

QByteArray SimEngine::HistoryEntry(int k, QString& note) const {
    // Stored tests are numbered 1..storedTests; any other number gets no answer.
    if (k < 1 || k > config_.storedTests) {
        note = QStringLiteral("no stored test %1, no answer").arg(k);
        return {};
    }
    const SimStoredTest test =
        config_.campaign ? CampaignTestOf(config_.seed, k) : StoredTestOf(config_.seed, k);
    // Entry layout: echo, k, step, then the stamp bytes from offset 3.
    QByteArray out = Zeros(11);
    out[0] = char(CMD_HISTORY_ENTRY);
    out[1] = char(k);
    out[2] = char(test.step);
    const auto stamp = test.StampBytes();
    for (size_t i = 0; i < stamp.size(); ++i)
        out[3 + qsizetype(i)] = char(stamp[i]);
    note = QStringLiteral("entry %1").arg(k);
    return out;
}

QByteArray SimEngine::HistoryBlock(int k, quint8 block, QString& note) const {
    // Block 0 is the header; blocks 1..3 are phases A..C; anything above 3 gets no answer.
    if (k < 1 || k > config_.storedTests || block > 3) {
        note = QStringLiteral("no block %1 of stored test %2, no answer").arg(block).arg(k);
        return {};
    }
    note = QStringLiteral("stored test %1 block %2").arg(k).arg(block);
    if (block > 0) {
        QByteArray out = Zeros(kHistoryPhaseSize);
        out[0] = char(CMD_HISTORY_BLOCK);
        out[1] = char(k);
        out[2] = char(block);
        // The samples start at 3, after echo, k and block, one byte later than in a live upload.
        // Stored campaign samples use the bare seed, so they do not change between captures.
        PutSamples(out, 3,
                   config_.campaign
                       ? CampaignSamples(config_.seed, block, k, config_.campaignFaults)
                       : SimSamples(config_.seed, block, k, config_.rough));
        return out;
    }
    const SimStoredTest test =
        config_.campaign ? CampaignTestOf(config_.seed, k) : StoredTestOf(config_.seed, k);
    // Header layout: byte 2 left 0, stamp from 3, user codes from 11, place codes from 19, then
    // switch type, test mode and step at 27..29, the threshold big-endian at 30..31 and the
    // pre-trigger at 32.
    QByteArray out = Zeros(kHistoryHeaderSize);
    out[0] = char(CMD_HISTORY_BLOCK);
    out[1] = char(k);
    const auto stamp = test.StampBytes();
    for (size_t i = 0; i < stamp.size(); ++i)
        out[3 + qsizetype(i)] = char(stamp[i]);
    PutCodes(out, 11, test.user);
    PutCodes(out, 19, test.place);
    out[27] = char(test.switchType);
    out[28] = char(test.testMode);
    out[29] = char(test.step);
    PutBig16(out, 30, test.threshold);
    out[32] = char(test.preTrigger);
    return out;
}
