/*
 * Carries out the show command: reads .cty test files and prints their parameters, header, markers
 * and computed results, as text or JSON, optionally with a verdict. RunShow parses the arguments,
 * then loads the judging profile and baseline once, before any file. It then reads each file,
 * takes its markers (given or found), judges it when asked, and appends either ShowText or a JSON
 * object. The JSON is written after the loop. Output goes into the out and err byte buffers, not
 * to streams.
 */
#include "ShowCommand.h"

#include "ExitCodes.h"
#include "FileNames.h"
#include "Helpers.h"
#include "MarkerFinder.h"
#include "ParamLists.h"
#include "ResultBoxes.h"
#include "TerminalText.h"
#include "TestFile.h"
#include "TestJson.h"
#include "TestToJudge.h"

#include <QCoreApplication>

namespace {

constexpr char kPhaseLetters[] = "ABC";

// The text a pick list shows; an index outside the list shows no item,
// here made visible as the raw value in brackets.
QString Shown(const QStringList& items, int index) {
    // ItemText is empty for an index outside the list, so index 7 in a two-item list shows as
    // "(7)".
    const QString text = ItemText(items, index);
    return text.isEmpty() ? QStringLiteral("(%1)").arg(index) : text;
}

QString ChargeText(quint8 index) {
    // Index 0 is shown by its list text alone. Every other index gets " S" appended.
    return index == 0 ? Shown(ChargeTimeItems(), 0) : Shown(ChargeTimeItems(), index) + " S";
}

// The verdict line comes first, then each finding on its own line indented by two spaces.
QByteArray JudgedText(const JudgedTest& judged) {
    QString text =
        QCoreApplication::translate("ShowCommand", "结论：%1\n").arg(VerdictText(judged.verdict));
    for (const Finding& f : judged.findings)
        text += QStringLiteral("  %1\n").arg(f.text);
    return TerminalBytes(text);
}

} // namespace

QByteArray ShowUsage() {
    return "usage: oltc-cli show [--json] [--auto-markers] [--marker P=t1,t2,t3,t4]...\n"
           "         [--judge [--profile FILE] [--baseline FILE.cty]] FILE...\n"
           "  Shows the parameters, header and results of .cty test files.\n"
           "  --json      one JSON object per file (an array for several files)\n"
           "  --judge     the verdict of each test by the rules that need no campaign\n"
           "              (an interrupted current, a phase without a transition, the\n"
           "              maker's figures of --profile FILE, a --baseline FILE.cty of\n"
           "              the same tap); markers found unless --marker sets them\n" +
           ShownOptionsUsage(kMarkerOption | kAutoMarkersOption | kForceOption);
}

std::optional<QString> ParseShowArgs(const QStringList& args, ShowOptions& options) {
    const auto own = [&options](const QStringList& a, qsizetype& i, QString& error) {
        if (a[i] == u"--json" || a[i] == u"--judge") {
            (a[i] == u"--json" ? options.json : options.judge) = true;
            return OptionParse::Taken;
        }
        if (a[i] == u"--profile")
            return TakeValue(a, i, options.profile, error);
        if (a[i] == u"--baseline")
            return TakeValue(a, i, options.baseline, error);
        return OptionParse::NotMine;
    };
    if (auto error = ParseFileCommandArgs(args, kMarkerOption | kAutoMarkersOption | kForceOption,
                                          options.shown, options.files, own))
        return error;
    if (options.files.isEmpty())
        return QCoreApplication::translate("ShowCommand", "没有给出测试文件");
    if (!options.judge && (!options.profile.isEmpty() || !options.baseline.isEmpty()))
        return QCoreApplication::translate("ShowCommand",
                                           "--profile 和 --baseline 需与 --judge 同用");
    return std::nullopt;
}

QByteArray ShowText(const QString& path, const TestRecord& record, const TransitionMarkers& markers,
                    const std::array<bool, 3>* found) {
    const TestParams& tp = record.params;
    const TransitionResults results = ComputeResults(markers, record);
    const auto boxes = ResultBoxTexts(results);
    QString s;
    const auto line = [&s](const QString& caption, const QString& value) {
        s += caption + value + u'\n';
    };
    s += QStringLiteral("== %1\n").arg(path);
    line(QCoreApplication::translate("ShowCommand", "开关类型："),
         Shown(SwitchTypeItems(), tp.iSwitchType));
    line(QCoreApplication::translate("ShowCommand", "测试方式："),
         Shown(TestModeItems(tp.iSwitchType == 0 ? 0 : 1), ShownTestMode(tp)));
    line(QCoreApplication::translate("ShowCommand", "测试档位："),
         Shown(TestStepItems(), tp.iTestStep));
    line(QCoreApplication::translate("ShowCommand", "滤波深度："),
         Shown(SampleLengthItems(), tp.iSampleLength));
    line(QCoreApplication::translate("ShowCommand", "充电时间："), ChargeText(tp.iChargeTime));
    line(QCoreApplication::translate("ShowCommand", "波形："),
         Shown(SeriesTypeItems(), tp.iSeriesType));
    line(QCoreApplication::translate("ShowCommand", "采样触发："),
         FixedText(tp.iSampleBurst, 1) + QStringLiteral(" Ω"));
    line(QCoreApplication::translate("ShowCommand", "预采样："),
         QCoreApplication::translate("ShowCommand", "%1 点  %2 mS")
             .arg(tp.iSamplePoint)
             .arg(FixedText(tp.iSamplePoint, 1)));
    line(QCoreApplication::translate("ShowCommand", "测试人员："),
         VisibleText(record.strTestUser.Text()));
    line(QCoreApplication::translate("ShowCommand", "测试地点："),
         VisibleText(record.strTestAdd.Text()));
    line(QCoreApplication::translate("ShowCommand", "测试时间："),
         VisibleText(record.strTestTime.Text()));
    line(QCoreApplication::translate("ShowCommand", "转角："),
         QCoreApplication::translate("ShowCommand", "%1 圈 %2 度")
             .arg(boxes[24].text, boxes[25].text));
    s += QCoreApplication::translate("ShowCommand", "光标        t1    t2    t3    t4\n");
    for (int p = 0; p < 3; ++p) {
        s += QCoreApplication::translate("ShowCommand", "相 序 %1").arg(QChar(kPhaseLetters[p]));
        // Each phase's four marker positions are right-aligned in columns six wide.
        for (int t : markers.phase[p])
            s += QStringLiteral("%1").arg(t, 6);
        s += u'\n';
    }
    // The auto-location line appears only when the caller passes found, which RunShow does only
    // with --auto-markers.
    if (found)
        line(QCoreApplication::translate("ShowCommand", "自动定位："),
             FoundPhasesText(DrawnPhases(tp.iSwitchType, tp.iTestMode), *found));
    s += QCoreApplication::translate("ShowCommand",
                                     "结果     T1/mS   T2/mS   T3/mS    T/mS    R1/Ω    R2/Ω\n");
    for (int p = 0; p < 3; ++p) {
        s += QCoreApplication::translate("ShowCommand", "相 序 %1").arg(QChar(kPhaseLetters[p]));
        // Phase p takes boxes 6p to 6p+5, so phase C uses boxes 12..17, each right-aligned in a
        // column eight wide.
        for (int i = 0; i < 6; ++i)
            s += QStringLiteral("%1").arg(boxes[6 * p + i].text, 8);
        s += u'\n';
    }
    // △T0 comes from box 21, while △T1..△T3 come from boxes 18..20, so the order printed differs
    // from the box order.
    s +=
        QCoreApplication::translate(
            "ShowCommand", "△T0：%1 mS  △T1：%2 mS  △T2：%3 mS  △T3：%4 mS  △R1：%5 Ω  △R2：%6 Ω\n")
            .arg(boxes[21].text, boxes[18].text, boxes[19].text, boxes[20].text, boxes[22].text,
                 boxes[23].text);
    return TerminalBytes(s);
}

int RunShow(const QStringList& args, QByteArray& out, QByteArray& err, bool outTerminal,
            bool errTerminal) {
    ShowOptions options;
    // A parse error prints the message, then the full usage text, and returns kExitUsage before
    // any file is read.
    if (const auto error = ParseShowArgs(args, options)) {
        err += "oltc-cli show: " + TerminalBytes(*error) + "\n" + ShowUsage();
        return kExitUsage;
    }
    int status = 0;
    int shown = 0;
    std::vector<QByteArray> objects;
    TestRecord record;
    JudgeProfile profile;
    std::optional<JudgedTest> baseline;
    // The profile and the baseline are read once. A failure in either stops the run with
    // kExitUsage before any file is shown. Without --profile, a default JudgeProfile is used, and
    // the baseline is judged with the same profile as the tests.
    if (options.judge) {
        QString why;
        if (!options.profile.isEmpty()) {
            const auto read = ReadJudgeProfile(options.profile, &why);
            if (!read) {
                err += TerminalBytes(QStringLiteral("oltc-cli show: %1: %2\n")
                                         .arg(PrintedName(options.profile, errTerminal), why));
                return kExitUsage;
            }
            profile = *read;
        }
        if (!options.baseline.isEmpty()) {
            // PrepareTest takes the record through a shared pointer.
            auto base = std::make_shared<TestRecord>();
            if (const QString reason = ReadTestFor(options.baseline, *base); !reason.isEmpty()) {
                err += TerminalBytes(QStringLiteral("oltc-cli show: %1: %2\n")
                                         .arg(PrintedName(options.baseline, errTerminal), reason));
                return kExitUsage;
            }
            baseline = JudgeTest(PrepareTest(base, {}, options.baseline), profile);
        }
    }
    for (const QString& path : options.files) {
        // An unreadable file is reported, sets the status to 2, and the remaining files are still
        // shown.
        if (const QString reason = ReadTestFor(path, record, options.shown.force);
            !reason.isEmpty()) {
            err += TerminalBytes(QStringLiteral("oltc-cli show: %1: %2\n")
                                     .arg(PrintedName(path, errTerminal), reason));
            status = 2;
            continue;
        }
        std::array<bool, 3> found{};
        std::array<double, 3> quality{};
        std::array<MarkerDecline, 3> declined{};
        const TransitionMarkers markers =
            MarkersFor(options.shown, record, &found, &quality, &declined);
        // The found flags reach the output only with --auto-markers.
        const std::array<bool, 3>* foundShown = options.shown.autoMarkers ? &found : nullptr;
        std::optional<JudgedTest> judged;
        if (options.judge) {
            // Judged by the markers found, unless --marker sets a phase's.
            TestToJudge test = PrepareTest(std::make_shared<TestRecord>(record), {}, path);
            for (int p = 0; p < 3; ++p)
                if (options.shown.markers[p]) {
                    test.markers.phase[p] = *options.shown.markers[p];
                    test.found[p] = true;
                }
            judged = JudgeTest(test, profile);
            // The comparison with the baseline happens only when both tests are of the same step.
            if (baseline && baseline->step == judged->step)
                JudgeAgainstBaseline(*judged, *baseline, profile);
        }
        if (!options.json) {
            // shown counts the texts printed, so a blank line separates each text from the
            // previous one.
            out += (shown++ ? "\n" : "") +
                   ShowText(PrintedName(path, outTerminal), record, markers, foundShown);
            if (judged)
                out += JudgedText(*judged);
        } else {
            // Depth 1 is used when the objects will sit inside an array, that is, when there is
            // more than one file.
            const int depth = options.files.size() > 1 ? 1 : 0;
            objects.push_back(ShowJson(path, record, markers, depth, foundShown, &quality,
                                       &declined,
                                       judged ? JudgedMembers(*judged, depth) : JsonMembers{}));
        }
    }
    if (options.json) {
        // The choice depends on the number of files given, not on the objects built. If every one
        // of several files fails, an empty array is printed. If a single file fails, nothing is
        // printed.
        if (options.files.size() > 1)
            out += JsonArray(objects, 0) + '\n';
        else if (!objects.empty())
            out += objects.front() + '\n';
    }
    // The status is 0, or 2 when any file could not be read.
    return status;
}
