// Each rule on hand-built taps: it fires on its fault, names the phase and
// the value, and stays quiet on the few percent by which sound taps differ.
#include "Judge.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Defining PrintTo in Qt's namespace lets gtest find it by argument-dependent lookup, so failed
// QString comparisons print the text rather than raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}
QT_END_NAMESPACE

namespace {

// The resistances are measured above the level at 1.0 ms (the steady 5 ohm).
struct Shape {
    // One sample is 0.1 ms: t1 = 500 puts the first transition at 50 ms, and each 40-sample stage
    // lasts 4 ms.
    int t1 = 500; // samples
    std::array<int, 3> stage = {40, 40, 40};
    // In 0.01 ohm, so 2500 is 25 ohm. Above the steady 5 ohm, that is 20 ohm.
    int r1 = 2500, bridge = 1300, r2 = 2400; // 0.01 ohm
    int steady = 500;
};

// A tap of three phases shaped alike, `edit` changing one phase's shape.
TestToJudge Tap(int step, const std::function<void(int phase, Shape&)>& edit = {},
                const QString& id = {}) {
    // Each tap gets its own record, so a test that edits one tap's wave copies this record first
    // and leaves the others alone.
    auto record = std::make_shared<TestRecord>();
    record->params.iTestStep = quint8(step);
    TestToJudge test;
    test.id = id.isEmpty() ? QStringLiteral("tap%1").arg(step) : id;
    for (int p = 0; p < 3; ++p) {
        Shape s;
        if (edit)
            edit(p, s);
        // The four boundaries are the sample numbers where the level changes. With the defaults
        // they are 500, 540, 580 and 620, and they double as the markers below.
        const int t[] = {s.t1, s.t1 + s.stage[0], s.t1 + s.stage[0] + s.stage[1],
                         s.t1 + s.stage[0] + s.stage[1] + s.stage[2]};
        const int levels[] = {s.steady, s.r1, s.bridge, s.r2, s.steady};
        Wave& wave = record->WaveOf(p + 1);
        for (int i = 1; i <= kSampleCount; ++i) {
            int k = 0;
            // k counts the boundaries already reached by sample i. Samples 1..499 stay steady,
            // 500..539 are r1, 540..579 the bridge, 580..619 r2, and 620 on is steady again.
            while (k < 4 && i >= t[k])
                ++k;
            wave[i - 1] = levels[k];
        }
        test.markers.phase[p] = {t[0], t[1], t[2], t[3]};
        test.found[p] = true;
    }
    test.record = record;
    return test;
}

// A campaign of `n` up taps (odd steps) whose values wander by up to 3 %.
QList<TestToJudge> Campaign(int n) {
    QList<TestToJudge> taps;
    for (int k = 0; k < n; ++k) {
        // For k = 0, 1, 2 this gives 0.97, 1 and 1.03. The first stage becomes 39, 40 or 41
        // samples and the last 41, 40 or 39, so T stays 120 samples (12 ms) while its parts and r1
        // (2425, 2500, 2575) vary.
        const double wander = 1 + 0.03 * ((k % 3) - 1); // -3 %, 0, +3 %
        taps << Tap(2 * k + 1, [&](int, Shape& s) {
            s.stage = {int(std::nearbyint(40 * wander)), 40, int(std::nearbyint(40 / wander))};
            s.r1 = int(std::nearbyint(2500 * wander));
        });
    }
    return taps;
}

// Each finding reads "rule phase value". The phase is a letter A to C, or "-" when the finding
// belongs to no single phase, as with sync.
QStringList Said(const JudgedTest& test) {
    QStringList rules;
    for (const Finding& f : test.findings)
        rules << QStringLiteral("%1 %2 %3")
                     .arg(f.rule)
                     .arg(f.phase < 0 ? QStringLiteral("-") : QString(QChar(u'A' + f.phase)))
                     .arg(f.value);
    return rules;
}

// Each case replaces the fourth tap of an eight-tap campaign (step 7) with one carrying the fault.
// Only that tap may have findings or fail, and the campaign fails exactly when it does.
TEST(Judge, SoundTapsPassAndEachFaultIsNamed) {
    struct Case {
        const char* name;
        std::function<void(int, Shape&)> fault; // on the campaign's fourth tap
        QStringList said;
    };
    const Case cases[] = {
        {"sound", {}, {}},
        {"a slow phase",
         [](int p, Shape& s) {
             // A bridge of 70 samples instead of 40 makes that stage 7 ms and T 15 ms, so both T2
             // and T are named.
             if (p == 1)
                 s.stage[1] = 70;
         },
         {"time B T2", "time B T"}},
        {"a worn resistor",
         [](int p, Shape& s) {
             // 2900 is 24 ohm above the steady level, against 19 ohm in the other taps.
             if (p == 2)
                 s.r2 = 2900;
         },
         {"resistance C R2"}},
        {"a phase late",
         [](int p, Shape& s) {
             // Phase A's first contact comes 40 samples (4 ms) after B's and C's. The finding
             // concerns the three phases together, hence "-".
             if (p == 0)
                 s.t1 = 540;
         },
         {"sync - t1 spread"}},
        {"a short time within the floor",
         [](int p, Shape& s) {
             // 31 samples is 0.9 ms short of the usual 4 ms. Below the floor the relative
             // tolerance is not applied.
             if (p == 0)
                 s.stage[0] = 31;
         },
         {}}, // 0.9 ms off, under the 1.0 ms floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<TestToJudge> taps = Campaign(8);
        // The replacement uses the plain shape, without the wander its position would have had.
        if (c.fault)
            taps[3] = Tap(7, c.fault);
        const JudgedCampaign judged = JudgeCampaign(taps, JudgeProfile{});
        ASSERT_EQ(judged.tests.size(), 8);
        for (const JudgedTest& t : judged.tests) {
            SCOPED_TRACE(t.step);
            EXPECT_EQ(Said(t), t.step == 7 ? c.said : QStringList());
            EXPECT_EQ(t.verdict, t.step == 7 && !c.said.isEmpty() ? Verdict::Fail : Verdict::Pass);
        }
        EXPECT_EQ(judged.overall, c.said.isEmpty() ? Verdict::Pass : Verdict::Fail);
    }
}

TEST(Judge, AnInterruptionFailsWhateverTheMarkersSay) {
    struct Case {
        const char* name;
        int at, value;
        bool found;
        bool fails;
    };
    const Case cases[] = {
        {"full scale in the bridging", 560, 65535, true, true},
        {"five times the largest level", 520, 5 * 2500 + 100, true, true},
        {"four times: a contact's bounce", 520, 4 * 2500, true, false},
        {"full scale 2 ms past the transition", 640 + 20, 65535, true, false},
        {"full scale anywhere, no transition found", 2000, 65535, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Phase B's wave is edited on a copy of the record, so the tap built by Tap keeps its own
        // samples.
        TestToJudge tap = Tap(9);
        auto record = std::make_shared<TestRecord>(*tap.record);
        // Sample number at is stored at index at - 1, as Tap fills waves.
        record->WaveOf(2)[c.at - 1] = c.value;
        tap.record = record;
        tap.found[1] = c.found;
        const JudgedTest judged = JudgeTest(tap, JudgeProfile{});
        const bool interrupted =
            std::any_of(judged.findings.begin(), judged.findings.end(),
                        [](const Finding& f) { return f.rule == u"interruption" && f.phase == 1; });
        // Only the interruption rule on phase B is checked here, not other findings on this tap.
        EXPECT_EQ(interrupted, c.fails);
        // A phase without a transition leaves the tap Unknown unless the interruption already
        // fails it.
        EXPECT_EQ(judged.verdict, c.fails   ? Verdict::Fail
                                  : c.found ? Verdict::Pass
                                            : Verdict::Unknown);
    }
}

TEST(Judge, APhaseWithoutATransitionIsUnknownNotPassed) {
    TestToJudge tap = Tap(3);
    tap.found[2] = false;
    const JudgedTest judged = JudgeTest(tap, JudgeProfile{});
    // The markers finding has no value, so the text ends in a bare space.
    EXPECT_EQ(Said(judged), QStringList{"markers C "});
    EXPECT_EQ(judged.verdict, Verdict::Unknown);
    // Not drawn: not asked for (switch type 1, "(A.C)->B" draws A and C).
    auto record = std::make_shared<TestRecord>(*tap.record);
    record->params.iSwitchType = 1;
    record->params.iTestMode = 0;
    tap.record = record;
    tap.found = {true, false, true};
    // With switch type 1 and test mode 0, phase B is not drawn, so its missing transition does not
    // hold the verdict back.
    EXPECT_EQ(JudgeTest(tap, JudgeProfile{}).verdict, Verdict::Pass);
}

// An 8 ms bridge on one of four taps goes unnoticed because comparing taps needs five. The single
// note says the comparison was skipped, not that the tap passed it.
TEST(Judge, CampaignRulesWaitForEnoughTaps) {
    QList<TestToJudge> taps = Campaign(4);
    taps[1] = Tap(3, [](int p, Shape& s) {
        if (p == 0)
            s.stage[1] = 80;
    });
    const JudgedCampaign judged = JudgeCampaign(taps, JudgeProfile{});
    EXPECT_EQ(judged.overall, Verdict::Pass);
    ASSERT_EQ(judged.notes.size(), 1);
    EXPECT_EQ(judged.notes[0], u"->：4 次测试，分接间比较至少需要 5 次，未比较");
}

TEST(Judge, UpAndDownAreJudgedApart) {
    QList<TestToJudge> taps = Campaign(6);
    // The down taps (even steps 0 to 10) are added after the up ones. Their 6 ms bridge would
    // stand out among the up taps' 4 ms.
    for (int k = 0; k < 6; ++k) // down taps with a longer bridging: their own normal
        taps << Tap(2 * k, [](int, Shape& s) { s.stage[1] = 60; });
    const JudgedCampaign judged = JudgeCampaign(taps, JudgeProfile{});
    EXPECT_EQ(judged.overall, Verdict::Pass);
    EXPECT_TRUE(judged.tests.first().up);
    EXPECT_FALSE(judged.tests.last().up);
    // The tests come back in the order they were given.
    EXPECT_EQ(judged.tests.last().step, 10);
}

TEST(Judge, TheBaselineAndTheMakersProfile) {
    const TestToJudge baseline = Tap(9, {}, QStringLiteral("base"));
    QList<TestToJudge> taps = {Tap(9,
                                   [](int p, Shape& s) {
                                       if (p == 0)
                                           s.r1 = 2800;
                                   }),
                               Tap(11, [](int p, Shape& s) {
                                   if (p == 0)
                                       s.r1 = 2800;
                               })};
    // Both taps have r1 at 2800, that is 23 ohm above the steady level against the baseline's 20.
    // Only step 9 has a baseline, so only it is compared.
    JudgedCampaign judged = JudgeCampaign(taps, JudgeProfile{}, {baseline});
    EXPECT_EQ(Said(judged.tests[0]), QStringList{"baseline A R1"});
    EXPECT_EQ(Said(judged.tests[1]), QStringList()) << "no baseline of its tap";

    QString why;
    const auto profile =
        ParseJudgeProfile("[Maker]\r\nTMin=10\r\nTMax=11.5\r\nR2=19\r\nSync=0.5\r\n", &why);
    ASSERT_TRUE(profile) << why.toStdString();
    const JudgedTest one = JudgeTest(Tap(5,
                                         [](int p, Shape& s) {
                                             if (p == 2)
                                                 s.t1 = 510;
                                         }),
                                     *profile);
    EXPECT_EQ(Said(one), (QStringList{"time A T", "time B T", "time C T", "sync - t1 spread"}));
    EXPECT_EQ(one.findings[0].text, u"A相：T = 12.0 ms，超出厂家规定的 10.0 至 11.5 ms");
}

TEST(JudgeProfile, KeysValuesAndRefusals) {
    struct Case {
        const char* text;
        bool ok;
        double time, floor, resistance;
    };
    // Percent keys become fractions (15 gives 0.15). Section and key names match regardless of
    // case, and spaces around a value are dropped. A non-number, a negative or nan refuses the
    // whole profile with a reason.
    const Case cases[] = {
        {"", true, 0.20, 1.0, 0.10},
        {"[Tolerances]\nTime=15\nTimeFloor=0.5\nResistance=5\n", true, 0.15, 0.5, 0.05},
        {"[tolerances]\ntime = 30 \n", true, 0.30, 1.0, 0.10},
        {"[Tolerances]\nTime=fast\n", false, 0, 0, 0},
        {"[Tolerances]\nResistance=-1\n", false, 0, 0, 0},
        {"[Maker]\nR1=nan\n", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const auto profile = ParseJudgeProfile(c.text, &why);
        // A refused profile must still explain itself, through why.
        ASSERT_EQ(profile.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_DOUBLE_EQ(profile->timeTolerance, c.time);
        EXPECT_DOUBLE_EQ(profile->timeFloorMs, c.floor);
        EXPECT_DOUBLE_EQ(profile->resistanceTolerance, c.resistance);
    }
}

} // namespace

namespace {

// A byte-order mark is written first, then each UTF-16 code unit as two bytes in the chosen order.
// FF FE marks little-endian.
QByteArray Utf16(const QString& text, bool little) {
    QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += little ? QByteArray{&low, 1} + QByteArray{&high, 1}
                        : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

} // namespace

// However the file was saved, [Maker] TMax=10 fails the taps whose T is
// beyond it; what cannot be read so is refused, never passed over.
TEST(JudgeProfile, EveryEncodingReadsAndNothingIsPassedOver) {
    // The Chinese comment line makes each of the four encodings give different bytes for the same
    // text.
    const QString plain = QStringLiteral("[Maker]\r\n; 厂家\r\nTMax=10\r\n");
    const QByteArray encodings[] = {plain.toUtf8(), "\xEF\xBB\xBF" + plain.toUtf8(),
                                    Utf16(plain, true), Utf16(plain, false)};
    const QList<TestToJudge> taps = Campaign(20); // T near 12 ms
    for (const QByteArray& bytes : encodings) {
        SCOPED_TRACE(bytes.left(4).toHex().constData());
        QString why;
        const auto profile = ParseJudgeProfile(bytes, &why);
        ASSERT_TRUE(profile) << why.toStdString();
        int failed = 0;
        for (const JudgedTest& t : JudgeCampaign(taps, *profile).tests)
            failed += t.verdict == Verdict::Fail;
        // Every tap's T of 12 ms exceeds TMax = 10, so all 20 taps fail.
        EXPECT_EQ(failed, 20);
    }

    struct Refused {
        QByteArray text;
        QByteArray says;
    };
    // Each reason must contain the expected fragment and stay under 200 characters. Long lines are
    // quoted cut short with an ellipsis. The UTF-16 case's literal passes through const char*, so
    // it ends at the first NUL, leaving one odd byte after the byte-order mark.
    const Refused refused[] = {
        {"[Tolerances]\n\n[Makers]\nTMax=20\n", "第 3 行：未知的节 [Makers]"},
        {"[Maker]\nTmax=20\nTMaxx=20\n", "第 3 行：[Maker] 中没有 TMaxx"},
        {"TMax=20\n[Maker]\n", "第 1 行：TMax=20 出现在所有节之前"},
        {"[Maker\nTMax=20\n", "第 1 行：“[Maker”不是 [节] 行"},
        {"[Maker]\nTMax 20\n", "第 2 行：“TMax 20”既不是"},
        {"[Maker]\nTMax=20\n\ntmax=30\n", "第 4 行：TMax 重复给出（第一次在第 2 行）"},
        {"[Maker]\nTMin=12.5\nTMax=10\n", "[Maker] TMin=12.5 大于 TMax=10"},
        {"[Maker]\nT2Min=3 ; ms\nT2Max=2 ; ms\n", "T2Min=3 大于 T2Max=2"},
        {"[Tolerances]\nTime=1,5\n", "第 2 行：[Tolerances] Time=1,5：应为"},
        {"\xFF\xFE[\0M\0", "UTF-16 保存但不完整"},
        {"[Maker]\nTMax=20\n" + Utf16("x", true), "NUL"},
        {"[Maker]\n" + QByteArray(5000, 'x') + "\n", "“" + QByteArray(80, 'x') + "…”"},
        {"[Maker]\n" + QByteArray(79, 'x') + "测测\n", "“" + QByteArray(79, 'x') + "…”"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.text.left(40).constData());
        QString why;
        EXPECT_FALSE(ParseJudgeProfile(c.text, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
        EXPECT_LT(why.size(), 200);
    }
}

TEST(JudgeProfile, ValuesMayBeFollowedByAComment) {
    QString why;
    // A quoted value is read without its quotes, and a key with only a comment after = is left
    // unset.
    const auto profile = ParseJudgeProfile("[Tolerances]\r\nTime=15   ; percent\r\n"
                                           "[Maker] ; from the nameplate\r\nR1=\"3.5\" ;ohm\r\n"
                                           "R2=   ; not known\r\n",
                                           &why);
    ASSERT_TRUE(profile) << why.toStdString();
    EXPECT_DOUBLE_EQ(profile->timeTolerance, 0.15);
    EXPECT_EQ(profile->nameplate[0], 3.5);
    EXPECT_FALSE(profile->nameplate[1]);

    // The example the folder's README gives, as it stands there.
    QFile readme(QStringLiteral(OLTC_JUDGE_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QByteArray text = readme.readAll();
    // The + 4 skips the opening fence and its newline, and the example ends at the next fence.
    const qsizetype start = text.indexOf("```\n[Tolerances]") + 4;
    const auto example =
        ParseJudgeProfile(text.mid(start, text.indexOf("```", start) - start), &why);
    ASSERT_TRUE(example) << why.toStdString();
    EXPECT_DOUBLE_EQ(example->timeTolerance, 0.20);
    EXPECT_EQ(example->timeMin[3], 40.0);
    EXPECT_EQ(example->timeMax[3], 60.0);
    EXPECT_FALSE(example->timeMin[0]);
}

// What is not a regular file is named, and a FIFO is never opened: opening
// one waits for a writer.
TEST(JudgeProfile, OnlyARegularFileIsRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    // mkfifo creates a named pipe inside the temporary folder, so it is removed along with the
    // folder.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::pair<QString, const char*> cases[] = {
        {fifo, "是管道文件"},
        {QStringLiteral("/dev/null"), "是字符设备"},
        {dir.path(), "是文件夹"},
        {dir.filePath("none.ini"), "没有这个文件"},
    };
    QElapsedTimer clock;
    clock.start();
    for (const auto& [path, says] : cases) {
        QString why;
        EXPECT_FALSE(ReadJudgeProfile(path, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(says))) << why.toStdString();
    }
    // The two-second bound fails the test if any of the four reads blocks.
    EXPECT_LT(clock.elapsed(), 2000);
}
