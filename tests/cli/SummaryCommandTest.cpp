// oltc-cli summary on a campaign of taps written as test files: the faulty
// taps flagged by rule and phase, read back by Python's json and csv.
#include "SummaryCommand.h"
#include "Archive.h"
#include "TestBody.h"
#include "TestFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// Drives the oltc-cli program over a campaign of twenty synthetic tap files and checks what its
// summary, show and archive commands write. WriteTap builds each tap from three stepped stage
// levels per phase plus seeded normal noise. Before every test, the fixture's SetUp writes twenty
// such taps into a temporary campaign folder, and a fault lambda alters one phase in three of
// them. RunProgram and its wrappers collect the exit code, stdout and stderr. Written JSON, CSV
// and workbook files are read back by Python's json, csv and openpyxl modules or by Qt's JSON
// classes, and PDFs by pdftotext and pdffonts. One test calls RunSummary in this process, and
// PeakOfSummary spawns the program itself to read its peak memory.
struct Outcome {
    int code = -1;
    QByteArray out, err;
};

// Runs program with args and waits up to timeoutMs. A timeout returns code -1 with empty out and
// err. A crash also gives code -1 but keeps whatever output was read. An empty environment list
// leaves the child the parent's environment unchanged.
Outcome RunProgram(const QString& program, const QStringList& args,
                   const QStringList& environment = {}, int timeoutMs = 60000) {
    QProcess process;
    // LC_ALL, LC_MESSAGES and LANG are dropped first so that an inherited LC_ALL cannot override a
    // LANG given in environment. Each setting splits at its first '=', so "A=b=c" sets A to "b=c".
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            env.remove(QString::fromLatin1(name));
        for (const QString& setting : environment)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        process.setProcessEnvironment(env);
    }
    process.start(program, args);
    Outcome run;
    if (!process.waitForFinished(timeoutMs))
        return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Prepends the summary subcommand; OLTC_CLI_PATH is a string literal macro naming the built
// program.
Outcome Summary(const QStringList& args) {
    return RunProgram(QStringLiteral(OLTC_CLI_PATH), QStringList{QStringLiteral("summary")} + args);
}

// A tap of a sound tap changer, with the noise of a real capture; `fault`
// changes one phase's stage lengths (samples) or levels (0.01 ohm).
struct Stages {
    // Stage lengths are in samples, before WriteTap adds -2..2 to each. 100+40+100 gives a T near
    // 240 samples, which the CSV test reads as more than 20. Eighty samples show as 8.0 ms in the
    // PDF, so a sample is a tenth of a millisecond.
    std::array<int, 3> length = {100, 40, 100};
    std::array<int, 3> level = {2500, 1300, 2450};
    // Sample number, counted from 1, that is overwritten with 65535; 0 leaves the wave without an
    // interruption.
    int interruptAt = 0;
};

void WriteTap(const QString& path, int step, unsigned seed,
              const std::function<void(int, Stages&)>& fault = {}) {
    // Each tap gets its own generator seeded by the caller, so a tap's file is the same on every
    // run while the taps differ from each other.
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 6);
    std::uniform_int_distribution<int> wander(-2, 2);
    auto record = std::make_unique<TestRecord>();
    record->params.iTestStep = quint8(step);
    // The minute field is the step, zero-padded to two digits; the PDF test finds taps 5, 9 and 12
    // by this timestamp.
    record->strTestTime.SetText(
        QStringLiteral("2026-06-01 10:%1:00").arg(step, 2, 10, QChar(u'0')));
    record->strTestAdd.SetText(QStringLiteral("北郊站"));
    for (int p = 0; p < 3; ++p) {
        Stages s;
        // The wander is drawn before the fault runs, so a fault's fixed length such as 80 replaces
        // the wandered value instead of being shifted by it.
        for (int& l : s.length)
            l += wander(rng);
        if (fault)
            fault(p, s);
        // Each phase starts 2 samples after the one before (500, 502, 504). edges are the sample
        // numbers where stages 1, 2 and 3 and the final level begin. For phase A with lengths 100,
        // 40, 100 they are 500, 600, 640 and 740.
        const int t1 = 500 + p * 2;
        const int edges[] = {t1, t1 + s.length[0], t1 + s.length[0] + s.length[1],
                             t1 + s.length[0] + s.length[1] + s.length[2]};
        const int levels[] = {500, s.level[0], s.level[1], s.level[2], 510};
        Wave& wave = record->WaveOf(p + 1);
        // k counts the edges at or before sample i and picks levels[k]. With the edges above,
        // sample 499 gets 500, sample 600 gets level[1], and samples from 740 on get 510. The wave
        // index is i - 1 because samples are numbered from 1.
        for (int i = 1; i <= kSampleCount; ++i) {
            int k = 0;
            while (k < 4 && i >= edges[k])
                ++k;
            wave[i - 1] = int(std::nearbyint(levels[k] + noise(rng)));
        }
        if (s.interruptAt > 0)
            wave[s.interruptAt - 1] = 65535;
    }
    QFile file(path);
    // ASSERT inside a void helper returns only from WriteTap, so a failed open skips the write and
    // the calling test goes on until its own checks fail.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodeTestFile(*record));
}

// Runs script with python3 -c and hands path over as sys.argv[1]. A nonzero exit fails the current
// test and shows Python's stderr. The returned stdout is trimmed, so the expected strings need no
// final newline.
QString Python(const QString& script, const QString& path) {
    const Outcome run =
        RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    return QString::fromUtf8(run.out).trimmed();
}

class SummaryCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Ten taps up and ten down; a slow phase B at 4 -> 5, a worn
        // resistor in phase C at 6 <- 7, an interruption in phase A at 2 -> 3.
        QDir().mkpath(folder_.filePath("campaign"));
        // Seeds 100 to 119 give each tap its own noise. Only steps 5, 9 and 12 get a fault, each
        // on one phase: phase A is interrupted at sample 560, phase B's middle stage grows from
        // about 40 to 80 samples, and phase C's third level rises from 2450 to 3100.
        for (int k = 0; k < 20; ++k) {
            const int step = k;
            std::function<void(int, Stages&)> fault;
            if (step == 9)
                fault = [](int p, Stages& s) {
                    if (p == 1)
                        s.length[1] = 80;
                };
            if (step == 12)
                fault = [](int p, Stages& s) {
                    if (p == 2)
                        s.level[2] = 3100;
                };
            if (step == 5)
                fault = [](int p, Stages& s) {
                    if (p == 0)
                        s.interruptAt = 560;
                };
            WriteTap(folder_.filePath(QStringLiteral("campaign/t%1.cty").arg(step)), step,
                     unsigned(100 + k), fault);
        }
    }
    // A fresh temporary folder for each test, removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir folder_;
};

TEST_F(SummaryCommand, TheFaultyTapsAreFlaggedAndNothingElse) {
    const QString out = folder_.filePath("s.json");
    const Outcome run = Summary({folder_.filePath("campaign"), QStringLiteral("-o"), out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Prints the overall verdict, the test count, the place and the first test's direction. It
    // then prints one line per non-passing test with its rule and phase pairs, sorted. The set
    // drops duplicates, so two findings of one rule on one phase show once.
    const QString flagged = Python(QStringLiteral(R"(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
rows = []
for t in d["tests"]:
    rules = sorted({f["rule"] + " " + str(f["phase"]) for f in t["findings"]})
    if t["verdict"] != "pass":
        rows.append(t["step_text"] + ": " + t["verdict"] + " " + ", ".join(rules))
print(d["overall"], len(d["tests"]), d["place"], d["tests"][0]["direction"])
print("\n".join(rows))
)"),
                                   out);
    // Sample 560 lies in phase A's first stage, which runs from 500 to about 600. That is why the
    // interrupted tap also carries a resistance finding on A beside the interruption.
    EXPECT_EQ(flagged, QStringLiteral("fail 20 北郊站 up\n"
                                      "2 -> 3: fail interruption A, resistance A\n"
                                      "4 -> 5: fail time B\n"
                                      "6 <- 7: fail resistance C"))
        << flagged.toStdString();
}

TEST_F(SummaryCommand, CsvHasARowPerTestWithNumbersAsNumbers) {
    const QString out = folder_.filePath("s.csv");
    ASSERT_EQ(Summary({folder_.filePath("campaign"), QStringLiteral("-o"), out}).code, 0);
    // DictReader keys each row by the header. float() fails unless A_T is a plain number. A sound
    // tap's T of about 240 samples reads as about 24, which is above 20.
    const QString read = Python(QStringLiteral(R"(
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding="utf-8", newline="")))
print(len(rows), rows[0]["direction"], float(rows[0]["A_T"]) > 20, rows[-1]["verdict"])
print([r["verdict"] for r in rows].count("fail"))
)"),
                                out);
    EXPECT_EQ(read, QStringLiteral("20 up True pass\n3"));
}

TEST_F(SummaryCommand, ABaselineAndAProfile) {
    // The baseline of 4 -> 5 is a sound tap: the slow phase differs from it.
    QDir().mkpath(folder_.filePath("base"));
    // Same step 9 as the slow tap but with seed 7 and no fault, so its phase B middle stage is
    // about 40 samples against the campaign tap's 80.
    WriteTap(folder_.filePath("base/b9.cty"), 9, 7);
    QFile profile(folder_.filePath("maker.ini"));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    // An INI profile with CRLF line ends. With TMax=26, the slow tap's T of about 100+80+100
    // samples, or 28 ms, draws a time finding. The baseline then adds a T2 finding from the 80
    // against 40 samples.
    profile.write("[Maker]\r\nTMax=26\r\n");
    profile.close();
    const QString out = folder_.filePath("b.json");
    const Outcome run = Summary({QStringLiteral("--baseline"), folder_.filePath("base"),
                                 QStringLiteral("--profile"), profile.fileName(),
                                 folder_.filePath("campaign/t9.cty"), QStringLiteral("-o"), out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QFile json(out);
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    // Only t9 is summarised, so tests[0] is that tap, and its findings must come in the order
    // expected below: time before baseline.
    const QJsonObject test = QJsonDocument::fromJson(json.readAll())[u"tests"][0].toObject();
    QStringList rules;
    for (const QJsonValue f : test[u"findings"].toArray())
        rules << f[u"rule"].toString() + u' ' + f[u"phase"].toString() + u' ' +
                     f[u"quantity"].toString();
    EXPECT_EQ(rules, (QStringList{"time B T", "baseline B T2"}));
}

TEST_F(SummaryCommand, TheArchiveGivesTheBaselinesItMarks) {
    QDir().mkpath(folder_.filePath("base"));
    WriteTap(folder_.filePath("base/b9.cty"), 9, 7);
    const QString archive = folder_.filePath("a.sqlite");
    // Runs an archive subcommand, with --archive appended after the other arguments so every call
    // works on the same SQLite file.
    const auto cli = [&](QStringList args) {
        return RunProgram(QStringLiteral(OLTC_CLI_PATH),
                          QStringList{QStringLiteral("archive")} + args +
                              QStringList{QStringLiteral("--archive"), archive});
    };
    ASSERT_EQ(cli({QStringLiteral("import"), folder_.filePath("base/b9.cty")}).code, 0);
    // With a single test imported, list --json is read as one object whose id must be the test's
    // 64-character identifier.
    const QString base =
        QJsonDocument::fromJson(cli({QStringLiteral("list"), QStringLiteral("--json")}).out)[u"id"]
            .toString();
    ASSERT_EQ(base.size(), 64);
    // Marks the imported b9 as a baseline. t9 is imported afterwards, so a summary over the
    // archive alone holds both tests.
    ASSERT_EQ(
        cli({QStringLiteral("annotate"), base, QStringLiteral("--baseline"), QStringLiteral("yes")})
            .code,
        0);
    ASSERT_EQ(cli({QStringLiteral("import"), folder_.filePath("campaign/t9.cty")}).code, 0);

    const QString out = folder_.filePath("a.json");
    const Outcome run = Summary({QStringLiteral("--archive"), archive, QStringLiteral("-o"), out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QFile json(out);
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    QStringList seen;
    for (const QJsonValue t : QJsonDocument::fromJson(json.readAll())[u"tests"].toArray()) {
        QStringList rules;
        for (const QJsonValue f : t[u"findings"].toArray())
            if (f[u"rule"].toString() == u"baseline")
                rules << f[u"phase"].toString() + u' ' + f[u"quantity"].toString();
        // Each test becomes a label plus its baseline findings. Sorting makes the check
        // independent of the order in which tests are listed. The baseline test must carry none,
        // while t9 carries B T2.
        seen << (t[u"id"].toString() == base ? QStringLiteral("baseline: ")
                                             : QStringLiteral("test: ")) +
                    rules.join(u',');
    }
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"baseline: ", "test: B T2"})) << "a baseline is not its own";
}

TEST_F(SummaryCommand, RefusesWhatItCannotDo) {
    struct Case {
        QStringList args;
        int code;
        const char* said;
    };
    const QString campaign = folder_.filePath("campaign");
    // Each case must exit with 2 and put its text on stderr. An empty text matches any stderr, so
    // the case that writes over campaign/t1.cty checks only the code here; the check after the
    // loop confirms the file still exists.
    const Case cases[] = {
        {{campaign}, 2, "需要 -o OUT.json、OUT.csv、OUT.pdf 或 OUT.xlsx"},
        {{campaign, "-o", folder_.filePath("s.xls")}, 2, "json"},
        {{campaign, "-o", folder_.filePath("campaign/t1.cty")}, 2, ""},
        {{"--place", "x", campaign, "-o", folder_.filePath("s.json")}, 2, "--archive"},
        {{"--profile", folder_.filePath("none.ini"), campaign, "-o", folder_.filePath("s.json")},
         2,
         "none.ini"},
        {{folder_.filePath("nothing-here"), "-o", folder_.filePath("s.json")}, 2, "没有这个文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome run = Summary(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
    }
    EXPECT_TRUE(QFile::exists(folder_.filePath("campaign/t1.cty")));
}

} // namespace

namespace {

TEST_F(SummaryCommand, PagesReadByPoppler) {
    const QString out = folder_.filePath("s.pdf");
    const Outcome run = Summary({folder_.filePath("campaign"), QStringLiteral("-o"), out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The output file "-" sends the text to stdout. -layout keeps the words of a line together, so
    // phrases such as the phase lines can be searched whole.
    const Outcome text =
        RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out, "-"});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    const QString pages = QString::fromUtf8(text.out);
    for (const char* said :
         {"有载分接开关过渡过程测试汇总", "测试地点：北郊站",
          "结论：不合格（共 20 次测试，不合格 3 次，无法判断 0 次）", "分接方向 ->", "分接方向 <-",
          "B相：T2 = 8.0 ms", "A相：56.0 ms 处电流中断", "C相：R2 = 25.", "判断依据",
          // The waveforms of the failing taps (their times), read again after judging.
          "2026-06-01 10:05:00", "2026-06-01 10:09:00", "2026-06-01 10:12:00"})
        EXPECT_TRUE(pages.contains(QString::fromUtf8(said))) << said;
    const Outcome fonts = RunProgram(QStringLiteral("pdffonts"), {out});
    // name, type, encoding, emb, sub, uni, object: every font embedded.
    const QList<QByteArray> lines = fonts.out.split('\n');
    ASSERT_GT(lines.size(), 2);
    // Skips pdffonts' header and dashed rule. In each font line the last five fields are emb, sub,
    // uni and the two-number object ID, so the fifth field from the end is emb. Lines with fewer
    // than five fields, such as the trailing empty one, are skipped.
    for (const QByteArray& line : lines.mid(2)) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 5) {
            EXPECT_EQ(f[f.size() - 5], "yes") << line.constData();
        }
    }
}

} // namespace

namespace {

TEST_F(SummaryCommand, ShowJudgesOneTest) {
    const auto show = [&](const QStringList& args) {
        return RunProgram(QStringLiteral(OLTC_CLI_PATH),
                          QStringList{QStringLiteral("show")} + args);
    };
    // t5 is the tap with the interruption on phase A, and its first finding must be that
    // interruption.
    const Outcome interrupted = show(
        {QStringLiteral("--judge"), QStringLiteral("--json"), folder_.filePath("campaign/t5.cty")});
    ASSERT_EQ(interrupted.code, 0) << interrupted.err.toStdString();
    const QJsonObject test = QJsonDocument::fromJson(interrupted.out).object();
    EXPECT_EQ(test[u"verdict"].toString(), u"fail");
    const QJsonArray findings = test[u"findings"].toArray();
    ASSERT_FALSE(findings.isEmpty());
    EXPECT_EQ(findings[0][u"rule"].toString(), u"interruption");
    EXPECT_EQ(findings[0][u"phase"].toString(), u"A");

    // t6 carries no fault, so the plain-text verdict is the last line printed.
    const Outcome sound = show({QStringLiteral("--judge"), folder_.filePath("campaign/t6.cty")});
    EXPECT_TRUE(sound.out.endsWith("结论：合格\n")) << sound.out.constData();
    // The slow phase against a sound baseline of its tap.
    const Outcome slow =
        show({QStringLiteral("--judge"), QStringLiteral("--baseline"),
              folder_.filePath("campaign/t7.cty"), folder_.filePath("campaign/t9.cty")});
    EXPECT_TRUE(slow.out.contains("结论：合格")) << "another tap is no baseline";
    QDir().mkpath(folder_.filePath("base"));
    WriteTap(folder_.filePath("base/b9.cty"), 9, 7);
    // b9 has the same step as t9, so it serves as the baseline. The verdict reports T2 = 8.0 ms
    // against 4.0 ms, which are the 80-sample and about 40-sample middle stages.
    const Outcome based =
        show({QStringLiteral("--judge"), QStringLiteral("--baseline"),
              folder_.filePath("base/b9.cty"), folder_.filePath("campaign/t9.cty")});
    EXPECT_TRUE(based.out.contains("结论：不合格\n  B相：T2 = 8.0 ms，基准为 4.0 ms"))
        << based.out.constData();
    // A profile path that does not exist makes show exit with 2.
    EXPECT_EQ(show({QStringLiteral("--profile"), QStringLiteral("p.ini"),
                    folder_.filePath("campaign/t9.cty")})
                  .code,
              2);
}

} // namespace

namespace {

TEST_F(SummaryCommand, AWorkbookWithNumbersAndCharts) {
    const QString out = folder_.filePath("s.xlsx");
    const Outcome run = Summary({folder_.filePath("campaign"), QStringLiteral("-o"), out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // For each sheet, lists the numeric cells in bold from row 5 on. It prints the title, the
    // number of data rows counted from row 5, the chart count, the first tap text and the type of
    // the cell beside it.
    const QString read = Python(QStringLiteral(R"(
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    marked = [c.coordinate for row in ws.iter_rows(min_row=5) for c in row
              if c.font.b and c.data_type == "n"]
    print(ws.title, ws.max_row - 4, len(ws._charts), ws["A5"].value, ws["B5"].data_type,
          ",".join(marked))
)"),
                                out);
    // Slow B T2 at 4 -> 5 (column I), the interrupted A's R1 at 2 -> 3 (F),
    // the worn C R2 at 6 <- 7 (S).
    EXPECT_EQ(read, QStringLiteral("方向 -> 10 2 0 -> 1 n F7,I9\n方向 <- 10 2 0 <- 1 n S11"));
}

} // namespace

// The command line speaks English when the locale or --lang says so, and
// Chinese, as ever, otherwise; what it writes for people follows.
TEST_F(SummaryCommand, EnglishWhenTheLocaleOrTheOptionSays) {
    // Judges t9 with --auto-markers under the given LANG. pre places options such as --lang before
    // the show subcommand.
    const QString tap = folder_.filePath("campaign/t9.cty");
    const auto show = [&](const QStringList& pre, const QString& lang) {
        return RunProgram(QStringLiteral(OLTC_CLI_PATH),
                          pre + QStringList{QStringLiteral("show"), QStringLiteral("--judge"),
                                            QStringLiteral("--auto-markers"), tap},
                          {QStringLiteral("LANG=") + lang});
    };
    // Apart from the test's own place.
    const auto han = [](const QByteArray& bytes) {
        // A character counts as Han when it lies in U+4E00 to U+9FFF. The place name written by
        // WriteTap is removed first, so English output that still quotes it is not taken for
        // Chinese.
        const QString text = QString::fromUtf8(bytes).remove(QStringLiteral("北郊站"));
        for (const QChar c : text)
            if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
                return true;
        return false;
    };
    // C.UTF-8 and the Chinese locale both give Chinese. The last two cases set LANG the other way
    // from --lang, showing that --lang overrides LANG in either direction.
    struct Case {
        QStringList pre;
        const char* lang;
        bool english;
    } cases[] = {
        {{}, "en_US.UTF-8", true},
        {{}, "C.UTF-8", false},
        {{}, "zh_CN.UTF-8", false},
        {{"--lang", "en"}, "C", true},
        {{"--lang", "zh"}, "en_GB.UTF-8", false},
    };
    // Holds the first Chinese output, so every later Chinese run must match it byte for byte.
    QByteArray chinese;
    for (const Case& c : cases) {
        const Outcome run = show(c.pre, QString::fromLatin1(c.lang));
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(han(run.out), !c.english) << c.lang << "\n" << run.out.toStdString();
        EXPECT_EQ(run.out.contains("Verdict: "), c.english) << run.out.toStdString();
        if (!c.english) {
            EXPECT_TRUE(chinese.isEmpty() || run.out == chinese) << "Chinese is one and the same";
            chinese = run.out;
        }
    }
    EXPECT_TRUE(chinese.contains("结论："));
    // An unsupported --lang value is refused with exit 2.
    EXPECT_EQ(show({QStringLiteral("--lang"), QStringLiteral("fr")}, QStringLiteral("C")).code, 2);

    // Runs summary under an English locale. The CSV file itself, not only the terminal text, must
    // carry the English phase text and no Han characters.
    const QString out = folder_.filePath("e.csv");
    ASSERT_EQ(RunProgram(QStringLiteral(OLTC_CLI_PATH),
                         {QStringLiteral("summary"), folder_.filePath("campaign"),
                          QStringLiteral("-o"), out},
                         {QStringLiteral("LANG=en_US.UTF-8")})
                  .code,
              0);
    QFile csv(out);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray text = csv.readAll();
    EXPECT_FALSE(han(text)) << text.toStdString();
    EXPECT_TRUE(text.contains("Phase B: T2 = "));
}

namespace {

// Returns the number of entries in the tests array of the JSON at path. It gives -1 when the file
// cannot be opened and 0 when the file has no such array.
int TestsIn(const QString& json) {
    QFile file(json);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QJsonDocument::fromJson(file.readAll())[u"tests"].toArray().size());
}

// A link back up, or two links to one folder, walk no folder twice: the
// loop ends, no test counts twice, and each link skipped is said.
TEST_F(SummaryCommand, EachRealFolderIsWalkedOnce) {
    // Two extra taps outside the campaign, reachable only through links, so a case that reaches
    // other/ counts 22 tests.
    QDir().mkpath(folder_.filePath("other"));
    WriteTap(folder_.filePath("other/t20.cty"), 20, 300);
    WriteTap(folder_.filePath("other/t21.cty"), 21, 301);
    struct Case {
        QList<std::pair<const char*, const char*>> links; // in campaign/, and to
        int tests;
        QStringList followed; // the others are skipped
    };
    // Links are made in campaign/ before each run and removed after it, so every case starts from
    // the plain campaign. followed lists the links whose targets are walked. Every other link must
    // give exactly one skipped-link line on stderr. "again" sorts before "more", so "again" is the
    // link followed.
    const Case cases[] = {
        {{{"current", "."}}, 20, {}},
        {{{"a", "."}, {"b", "."}}, 20, {}},
        // A folder nothing else reaches is walked once, by the first link in name order.
        {{{"more", "../other"}, {"again", "../other"}}, 22, {"again"}},
        // The folder above, and in it the campaign again.
        {{{"sub", ".."}}, 22, {"sub"}},
    };
    const QString campaign = folder_.filePath("campaign");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links.first().first);
        for (const auto& [name, to] : c.links)
            ASSERT_TRUE(QFile::link(QString::fromLatin1(to), campaign + u'/' + name));
        const QString out = folder_.filePath("s.json");
        // The 20-second limit makes a walk that loops fail quickly instead of waiting out the
        // default minute.
        const Outcome run = RunProgram(QStringLiteral(OLTC_CLI_PATH),
                                       {QStringLiteral("summary"), campaign, "-o", out}, {}, 20000);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(TestsIn(out), c.tests);
        const QStringList lines = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
        QStringList expected;
        for (const auto& [name, to] : c.links)
            if (!c.followed.contains(QLatin1String(name)))
                expected << QStringLiteral("oltc-cli summary: 跳过 %1/%2：指向已读过的文件夹的链接")
                                .arg(campaign, QLatin1String(name));
        // Through sub, the folder above holds campaign again. That real folder was already read,
        // so it is reported as a read folder, not as a link.
        if (c.links.first().second == QByteArrayView(".."))
            expected << QStringLiteral("oltc-cli summary: 跳过 %1/sub/campaign：已读过的文件夹")
                            .arg(campaign);
        EXPECT_EQ(lines, expected);
        for (const auto& [name, to] : c.links)
            QFile::remove(campaign + u'/' + name);
    }
    // The archive's import walks the same way.
    ASSERT_TRUE(QFile::link(QStringLiteral("."), campaign + QStringLiteral("/current")));
    // The import must count the 20 taps once. The link back to campaign adds nothing, and its skip
    // line carries the plain program prefix instead of the summary one.
    const Outcome import =
        RunProgram(QStringLiteral(OLTC_CLI_PATH),
                   {QStringLiteral("archive"), QStringLiteral("import"), campaign,
                    QStringLiteral("--archive"), folder_.filePath("a.sqlite")},
                   {}, 20000);
    EXPECT_EQ(import.code, 0) << import.err.toStdString();
    EXPECT_EQ(import.out, "新增 20，已有 0，拒收 0\n");
    EXPECT_EQ(import.err, QStringLiteral("oltc-cli: 跳过 %1/current：指向已读过的文件夹的链接\n")
                              .arg(campaign)
                              .toUtf8());
}

TEST_F(SummaryCommand, DatesAreExactlyYearMonthDay) {
    const QString archive = folder_.filePath("a.sqlite");
    // Each string differs from a strict four-two-two digit date in one way: a suffix, a space, a
    // time, a sign, missing padding, an impossible day or missing hyphens. Each must be refused
    // with exit 2 under both --from and --to.
    for (const char* date : {"2026-06-01x", "2026-06-01 ", "2026-06-01T10:00", " 2026-06-01",
                             "2026-6-1", "2026-02-30", "+2026-06-01", "20260601"}) {
        SCOPED_TRACE(date);
        for (const char* option : {"--from", "--to"}) {
            const Outcome run =
                Summary({QStringLiteral("--archive"), archive, QString::fromLatin1(option),
                         QString::fromLatin1(date), "-o", folder_.filePath("s.json")});
            EXPECT_EQ(run.code, 2);
            EXPECT_TRUE(run.err.contains("应为 YYYY-MM-DD")) << run.err.toStdString();
        }
    }
    const Outcome good = Summary({QStringLiteral("--archive"), archive, "--from", "2026-06-01",
                                  "--to", "2026-06-30", "-o", folder_.filePath("s.json")});
    EXPECT_FALSE(good.err.contains("expected YYYY-MM-DD")) << good.err.toStdString();
}

// Kept markers that make a sound tap fail (T = 245 ms); an archive that
// cannot give them is said, and ends the summary when it was named.
TEST_F(SummaryCommand, AnArchiveThatCannotBeReadIsNeverTakenForNoMarkers) {
    // pristine is built once and copied before each run, so every spoiling starts from the same
    // archive.
    const QString pristine = folder_.filePath("pristine.sqlite");
    const QString tap = folder_.filePath("campaign/t6.cty");
    QString id;
    {
        // The archive object goes out of scope at the end of this block, before any copy of its
        // file is taken.
        const auto archive = Archive::Open(*ParseArchiveLocation(pristine));
        ASSERT_TRUE(archive);
        QFile file(tap);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        id = TestId(bytes);
        ASSERT_EQ(archive->Add(bytes, TestSource::Import, tap).outcome, AddOutcome::Added);
        TransitionMarkers hand;
        // Hand markers at samples 100, 900, 1700 and 2550 on every phase give T = 2450 samples, or
        // 245 ms. That is far above the roughly 24 ms of the sound t6, so with these markers t6
        // fails.
        for (auto& phase : hand.phase)
            phase = {100, 900, 1700, 2550};
        ASSERT_TRUE(archive->AddMarkers(id, hand, QStringLiteral("hand")));
    }
    struct Case {
        const char* spoil; // Python, on the archive file c
        const char* said;  // on stderr
    };
    // The first case leaves the archive as made. The others mark its schema version as too new,
    // rename one of its tables, or overwrite its first bytes. said is the text stderr must
    // contain.
    const Case cases[] = {
        {"", ""},
        {"c.execute(\"UPDATE meta SET value = '99' WHERE key = 'schema_version'\")", "newer"},
        {"c.execute('ALTER TABLE revisions RENAME TO gone')", "cannot be read"},
        {"c.close(); f = open(sys.argv[1], 'r+b'); f.write(b'not an archive' * 8)", "archive"},
    };
    for (const Case& c : cases) {
        // When named is true the archive is passed with --archive. Otherwise it goes to RunSummary
        // as the program's own archive location, with no option.
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(c.spoil) + (named ? " named" : " the program's"));
            const QString archive = folder_.filePath("kept.sqlite");
            QFile::remove(archive);
            ASSERT_TRUE(QFile::copy(pristine, archive));
            // The commit is wrapped in try because the last spoil closes the connection before
            // writing to the file directly.
            if (*c.spoil)
                Python(QStringLiteral("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n") +
                           QString::fromLatin1(c.spoil) +
                           QStringLiteral("\ntry:\n    c.commit()\nexcept Exception:\n    pass\n"),
                       archive);
            const QString out = folder_.filePath("kept.json");
            QFile::remove(out);
            QStringList args = {folder_.filePath("campaign"), QStringLiteral("-o"), out};
            if (named)
                args << QStringLiteral("--archive") << archive;
            // RunSummary runs in this process and writes to the two temporary files. stderr is
            // then rewound and read back, up to 4096 bytes.
            std::FILE* stdOut = std::tmpfile();
            std::FILE* stdErr = std::tmpfile();
            const int code = RunSummary(args, named ? QString() : archive, stdOut, stdErr);
            std::rewind(stdErr);
            QByteArray err(4096, '\0');
            err.resize(qsizetype(std::fread(err.data(), 1, size_t(err.size()), stdErr)));
            std::fclose(stdOut);
            std::fclose(stdErr);
            EXPECT_TRUE(err.contains(c.said)) << err.toStdString();
            // A named archive that cannot be read ends the summary with exit 1 and leaves no
            // output file.
            if (named && *c.spoil) {
                EXPECT_EQ(code, 1) << err.toStdString();
                EXPECT_FALSE(QFile::exists(out));
                continue;
            }
            ASSERT_EQ(code, 0) << err.toStdString();
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QJsonObject summary = QJsonDocument::fromJson(file.readAll()).object();
            QString verdict;
            for (const QJsonValue t : summary[u"tests"].toArray())
                if (t[u"id"].toString() == id)
                    verdict = t[u"verdict"].toString() + u' ' +
                              QString::number(t[u"phases"][u"A"][u"T"].toDouble());
            // Notes that mention the archive's file name; a spoiled archive must be noted exactly
            // once.
            const QStringList notes =
                summary[u"notes"].toVariant().toStringList().filter(QStringLiteral("kept.sqlite"));
            // Without readable markers, t6 is judged as the sound tap it is and passes. With the
            // pristine archive, its kept markers make it fail with T = 245.
            if (*c.spoil) {
                EXPECT_TRUE(err.contains("无法读取")) << err.toStdString();
                EXPECT_EQ(notes.size(), 1);
                EXPECT_TRUE(verdict.startsWith(u"pass ")) << verdict.toStdString();
            } else {
                EXPECT_TRUE(err.isEmpty()) << err.toStdString();
                EXPECT_TRUE(notes.isEmpty());
                EXPECT_EQ(verdict, QStringLiteral("fail 245"));
            }
        }
    }
}

// The peak resident size (KiB) of oltc-cli summary over `folder`, to JSON.
long PeakOfSummary(const QString& folder, const QString& out) {
    // The child is started with posix_spawn so that wait4 on its pid returns that child's resource
    // usage. stdout goes to /dev/null and stderr is inherited.
    const QByteArray program = QByteArrayLiteral(OLTC_CLI_PATH);
    const QByteArray in = folder.toLocal8Bit(), to = out.toLocal8Bit();
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("summary"),
                    const_cast<char*>(in.constData()),      const_cast<char*>("-o"),
                    const_cast<char*>(to.constData()),      nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    // Returns -1 when the wait fails or the child does not exit normally with 0; otherwise returns
    // ru_maxrss, which is in KiB on Linux.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// The samples of a test do not stay once it is judged: ten times the
// tests take hardly more memory (they took 64 KiB each).
TEST_F(SummaryCommand, MemoryDoesNotGrowWithTheSamplesOfEveryTest) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address checker keeps freed memory aside: no peak can be read";
#endif
    QDir().mkpath(folder_.filePath("many"));
    // 1500 taps cycling through steps 0 to 19. Four-digit zero-padded names, t0000 to t1499, keep
    // them in order.
    for (int k = 0; k < 1500; ++k)
        WriteTap(folder_.filePath(QStringLiteral("many/t%1.cty").arg(k, 4, 10, QChar(u'0'))),
                 k % 20, unsigned(1000 + k));
    const long many = PeakOfSummary(folder_.filePath("many"), folder_.filePath("many.json"));
    // Removing t0150 to t1499 leaves 150 taps for the second run.
    for (int k = 150; k < 1500; ++k)
        QFile::remove(folder_.filePath(QStringLiteral("many/t%1.cty").arg(k, 4, 10, QChar(u'0'))));
    const long few = PeakOfSummary(folder_.filePath("many"), folder_.filePath("few.json"));
    ASSERT_GT(few, 0);
    ASSERT_GT(many, 0);
    EXPECT_EQ(TestsIn(folder_.filePath("many.json")), 1500);
    // At 64 KiB per test, keeping the samples of the 1350 extra taps would add about 86400 KiB,
    // far above the 20480 KiB allowed here.
    EXPECT_LT(many - few, 20 * 1024) << few << " KiB for 150 tests, " << many << " for 1500";
}

} // namespace

TEST_F(SummaryCommand, SaysTheVerdictAndTheTapsThatDidNotPass) {
    const QString out = folder_.filePath("s.csv");
    const Outcome run = Summary({folder_.filePath("campaign"), QStringLiteral("-o"), out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // stdout holds the verdict line, one line for each of the three failing taps and, last, the
    // path written.
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
    EXPECT_EQ(lines[0], u"结论：不合格（共 20 次测试，不合格 3 次，无法判断 0 次）");
    for (const auto& [line, step] :
         {std::pair{1, "  2 -> 3  不合格  A相："}, std::pair{2, "  4 -> 5  不合格  B相：T2 = "},
          std::pair{3, "  6 <- 7  不合格  C相："}})
        EXPECT_TRUE(lines[line].startsWith(QString::fromUtf8(step))) << lines[line].toStdString();
    EXPECT_EQ(lines[4], out);
}
