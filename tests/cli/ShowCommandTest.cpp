/*
 * Tests the show command, mostly by calling RunShow in-process and checking its exit code, stdout
 * and stderr, with a few runs of the built CLI. Input files are built by CtyBytes, which writes
 * values at fixed offsets into a zeroed record-sized buffer. HandMadeTest supplies one known
 * record whose results are worked out by hand and compared with the JSON fields, the text panels
 * and the edit-box strings. Further tests cover --marker and --auto-markers, control characters in
 * stored text, option errors with exit 2, and bad files named on stderr while good ones are still
 * shown.
 */
#include "ShowCommand.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Test files put together byte by byte from the file layout, independent of
// the program's own writer.
class CtyBytes {
public:
    // The buffer is the full record size. A file one byte shorter is refused by show, so every
    // saved test file is exactly this long.
    CtyBytes() : bytes_(32356, '\0') {}
    CtyBytes& Byte(int offset, quint8 v) {
        bytes_[offset] = char(v);
        return *this;
    }
    CtyBytes& Int(int offset, qint32 v) {
        qToLittleEndian(v, bytes_.data() + offset);
        return *this;
    }
    // Writes a length byte at offset, followed by the text bytes. The length must fit in one byte,
    // and bytes past the new text are left as they were.
    CtyBytes& Text(int offset, const QByteArray& text) {
        Byte(offset, quint8(text.size()));
        std::copy(text.begin(), text.end(), bytes_.begin() + offset + 1);
        return *this;
    }
    // Sample k (1-based) of phase 0..2.
    CtyBytes& Sample(int phase, int k, qint32 v) {
        // Phases begin at offset 80 and are 10756 bytes apart. Each sample is a little-endian
        // 32-bit integer, so 2688 samples fill 10752 bytes of each phase.
        return Int(80 + phase * 10756 + (k - 1) * 4, v);
    }
    CtyBytes& Samples(int phase, int from, int to, qint32 v) {
        for (int k = from; k <= to; ++k)
            Sample(phase, k, v);
        return *this;
    }
    // In a void function, ASSERT_TRUE only returns from Save. A failed open therefore lets the
    // test go on without the file.
    void Save(const QString& path) const {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes_);
    }

private:
    QByteArray bytes_;
};

// Switch type 1, mode (A.C)->B: phases A and C drawn. A steps to 300 after
// 1.0 ms; C rises 0.5 ohm above a 1.00 ohm floor from sample 150 on.
CtyBytes HandMadeTest() {
    CtyBytes t;
    // Byte 0 is read back as iSwitchType and byte 2 as iTestStep. The integers at 8 and 12 come
    // back as iSampleBurst and iSamplePoint.
    t.Byte(0, 1).Byte(1, 0).Byte(2, 17).Byte(3, 2).Byte(4, 2).Byte(5, 1);
    t.Int(8, 25).Int(12, 12);
    // The texts at offsets 16, 36 and 57 come back as strTestTime, strTestUser and strTestAdd.
    t.Text(16, "2010-12-21 08:05:03").Text(36, "\xCD\xF5\xB9\xA4").Text(57, "Site 4");
    // Samples 1..10 of A stay zero, so A is 0 until sample 11 and 300 from then on.
    t.Samples(0, 11, 2688, 300);
    t.Samples(2, 1, 149, 100).Samples(2, 150, 2688, 150);
    t.Samples(1, 1, 2688, 999); // B is not drawn: its samples do not count
    // The last two integers of the record are read back as iLoops and iAngle.
    t.Int(32348, 2).Int(32352, 5);
    return t;
}

// RunShow returns the exit code and fills out and errors. With several files, stdout is a JSON
// array, for which object() gives an empty object, so this helper suits single-file runs.
QJsonObject ShowJsonOf(const QStringList& args, int* status = nullptr, QByteArray* err = nullptr) {
    QByteArray out, errors;
    const int code = RunShow(args, out, errors);
    if (status)
        *status = code;
    if (err)
        *err = errors;
    return QJsonDocument::fromJson(out).object();
}

} // namespace

TEST(ShowCommand, JsonGivesTheHandWorkedResultsOfAHandMadeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cty");
    HandMadeTest().Save(path);
    int status = -1;
    const QJsonObject o = ShowJsonOf({"--json", path}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(o["file"].toString(), path);
    const QJsonObject params = o["params"].toObject();
    EXPECT_EQ(params["iSwitchType"].toInt(), 1);
    EXPECT_EQ(params["iTestStep"].toInt(), 17);
    EXPECT_EQ(params["iSampleBurst"].toInt(), 25);
    EXPECT_EQ(params["iSamplePoint"].toInt(), 12);
    EXPECT_EQ(o["strTestTime"].toString(), u"2010-12-21 08:05:03");
    EXPECT_EQ(o["strTestUser"].toString(), u"王工");
    EXPECT_EQ(o["strTestAdd"].toString(), u"Site 4");
    EXPECT_EQ(o["iLoops"].toInt(), 2);
    EXPECT_EQ(o["iAngle"].toInt(), 5);
    // B, which is not drawn, gets all-zero markers. C gets the default 100,200,300,400.
    EXPECT_EQ(o["markers"].toObject()["B"].toArray(), QJsonArray({0, 0, 0, 0}));
    EXPECT_EQ(o["markers"].toObject()["C"].toArray(), QJsonArray({100, 200, 300, 400}));

    // A: 10 ms stages, 3.00 ohm. C: baseline 100; stage 100..200 holds 50
    // samples of 100 and 51 of 150: 12650 / 101 = 125.2 -> 125, so R1 = 25;
    // R2 = 150 - 100 = 50. B: all zero. Spreads include B's zeros.
    const QJsonObject r = o["results"].toObject();
    // Each stage between markers is 100 samples, and AT spans 100 to 400. dT0 is the spread of the
    // three t1 markers: here 100, 0 and 100, with B's zero included.
    const std::pair<const char*, int> values[] = {
        {"AT1", 100}, {"AT", 300},  {"AR1", 300}, {"AR2", 300}, {"BT1", 0},
        {"BR1", 0},   {"CT1", 100}, {"CR1", 25},  {"CR2", 50},  {"dT1", 100},
        {"dT0", 100}, {"dR1", 300}, {"dR2", 300}, {"Loops", 2}, {"Angle", 5},
    };
    for (const auto& [key, value] : values)
        EXPECT_EQ(r[key].toInt(-1), value) << key;
    // There are 26 result keys in all, and only these 15 are checked by value.
    EXPECT_EQ(r.size(), 26);

    const QJsonObject boxes = o["boxes"].toObject();
    EXPECT_EQ(boxes.size(), 26);
    const std::pair<const char*, const char*> texts[] = {
        {"EdtAT1", "10.0"}, {"EdtAR1", "3.00"}, {"EdtBT1", "0.0"}, {"EdtBR2", "0.00"},
        {"EdtCR1", "0.25"}, {"EdtCR2", "0.50"}, {"EdtDT", "10.0"}, {"EdtDR1", "3.00"},
        {"EdtLoop", "2"},   {"EdtAngle", "5"},
    };
    // Box texts show sample counts divided by ten and resistance values divided by a hundred. AT1
    // 100 becomes "10.0" and CR1 25 becomes "0.25".
    for (const auto& [key, text] : texts)
        EXPECT_EQ(boxes[key].toString(), QLatin1String(text)) << key;
}

TEST(ShowCommand, TextShowsThePanelsAsTheWindowDoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cty");
    HandMadeTest().Save(path);
    QByteArray out, err;
    // Each expected line must appear together with its newline, so the labels, the spacing and the
    // units are all fixed.
    ASSERT_EQ(RunShow({path}, out, err), 0);
    const QString text = QString::fromUtf8(out);
    for (const char* line :
         {"开关类型：中性点不引出\n", "测试方式：(A.C)->B\n", "测试档位：8 -> 9\n",
          "滤波深度：中\n", "充电时间：10 S\n", "波形：电阻\n", "采样触发：2.5 Ω\n",
          "预采样：12 点  1.2 mS\n", "测试人员：王工\n", "测试地点：Site 4\n",
          "测试时间：2010-12-21 08:05:03\n", "转角：2 圈 5 度\n",
          "相 序 A    10.0    10.0    10.0    30.0    3.00    3.00\n",
          "相 序 C    10.0    10.0    10.0    30.0    0.25    0.50\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << out.constData();
}

TEST(ShowCommand, ControlCharactersOfAFileAreShownNotObeyed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cty");
    // Clear the screen, a carriage return and DEL; the full-width space of
    // the place is no control character and stays.
    CtyBytes t = HandMadeTest();
    // Control bytes must come out as upper-case \xNN escapes, DEL included. Other text is kept as
    // it is.
    t.Text(36, "A\x1b[2J\rB\x7f").Text(57, "\xA1\xA1x");
    t.Save(path);
    QByteArray out, err;
    ASSERT_EQ(RunShow({path}, out, err), 0);
    EXPECT_TRUE(out.contains("测试人员：A\\x1B[2J\\x0DB\\x7F\n")) << out.constData();
    EXPECT_TRUE(out.contains("测试地点：\u3000x\n")) << out.constData();
    // Every output byte must be a newline or at least 0x20. The quint8 cast stops UTF-8 bytes,
    // which are negative where char is signed, from failing. DEL (0x7F) passes this loop, so only
    // the escape check above catches it.
    for (const char c : out)
        EXPECT_TRUE(c == '\n' || quint8(c) >= 0x20) << int(c);
}

TEST(ShowCommand, MarkerOptionMovesOnePhase) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cty");
    HandMadeTest().Save(path);
    const QJsonObject o =
        ShowJsonOf({"--marker", "B=300,450,500,700", "--marker=a=5,5,2688,2688", "--json", path});
    EXPECT_EQ(o["markers"].toObject()["A"].toArray(), QJsonArray({5, 5, 2688, 2688}));
    EXPECT_EQ(o["markers"].toObject()["B"].toArray(), QJsonArray({300, 450, 500, 700}));
    const QJsonObject r = o["results"].toObject();
    // Worked numbers: BT1 is 450 - 300 = 150, and AT2 is 2688 - 5 = 2683.
    EXPECT_EQ(r["BT1"].toInt(), 150);
    EXPECT_EQ(r["BR1"].toInt(), 0); // all 999, the same as its baseline
    EXPECT_EQ(r["AT2"].toInt(), 2683);
    EXPECT_EQ(r["AR1"].toInt(), 0);   // sample 5 is 0
    EXPECT_EQ(r["AR2"].toInt(), 300); // the last sample alone
    EXPECT_EQ(r["dT0"].toInt(), 295); // t1 of 5, 300 and 100
}

TEST(ShowCommand, BadOptionsAreRefusedWithAClearLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cty");
    HandMadeTest().Save(path);
    const std::pair<QStringList, const char*> cases[] = {
        {{"--marker", "B=300,200,500,700", path}, "t1 <= t2"},
        {{"--marker", "C=0,0,0,2689", path}, "<= 2688"},
        {{"--marker", "D=1,2,3,4", path}, "A、B、C 之一"},
        {{"--marker", "A=1,2,3", path}, "P=t1,t2,t3,t4"},
        {{"--marker", "A=-1,2,3,4", path}, "P=t1,t2,t3,t4"},
        {{"--marker"}, "需要值"},
        {{"--jsn", path}, "未知选项 --jsn"},
        {{"--json"}, "没有给出测试文件"},
    };
    // Each refusal gives exit 2 and no stdout. Stderr begins with the command prefix and names the
    // reason, covering marker order, the 2688 upper bound, the phase letter and the value format.
    for (const auto& [args, reason] : cases) {
        QByteArray out, err;
        EXPECT_EQ(RunShow(args, out, err), 2) << reason;
        EXPECT_TRUE(out.isEmpty()) << reason;
        EXPECT_TRUE(err.startsWith("oltc-cli show: ")) << err.constData();
        EXPECT_TRUE(err.contains(reason)) << err.constData();
    }
}

TEST(ShowCommand, BadFilesAreNamedAndTheOthersStillShown) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.cty");
    const QString shortFile = dir.filePath("short.cty");
    HandMadeTest().Save(good);
    {
        QFile f(shortFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte short of the 32356-byte record.
        f.write(QByteArray(32355, '\0'));
    }
    const QString missing = dir.filePath("missing.cty");
    QByteArray out, err;
    // Files are handled in argument order. The missing path, the folder and the short file are
    // each named on one stderr line, both copies of the good file are still shown, and the run
    // exits 2.
    EXPECT_EQ(RunShow({"--json", missing, good, dir.path(), shortFile, good}, out, err), 2);
    const QJsonArray shown = QJsonDocument::fromJson(out).array();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].toObject()["file"].toString(), good);
    const QStringList lines = QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << err.constData();
    EXPECT_EQ(lines[0], "oltc-cli show: " + missing + ": 没有这个文件");
    EXPECT_EQ(lines[1], "oltc-cli show: " + dir.path() + ": 不是普通文件");
    EXPECT_TRUE(lines[2].startsWith("oltc-cli show: " + shortFile + ": 短于 32356 字节"));
}

TEST(ShowCommand, TheProgramRunsAsAProcess) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cty");
    HandMadeTest().Save(path);
    QProcess cli;
    // Two files on the real command line give a JSON array with one object per file.
    cli.start(QStringLiteral(OLTC_CLI_PATH), {"show", "--json", path, path});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
    const QJsonArray files = QJsonDocument::fromJson(cli.readAllStandardOutput()).array();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[1].toObject()["results"].toObject()["CR1"].toInt(), 25);

    // A missing file alone gives exit 2 with nothing on stdout.
    cli.start(QStringLiteral(OLTC_CLI_PATH), {"show", dir.filePath("none.cty")});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(cli.readAllStandardError().contains("none.cty: 没有这个文件"));

    // The top-level --help exits 0 and mentions show.
    cli.start(QStringLiteral(OLTC_CLI_PATH), {"--help"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_TRUE(cli.readAllStandardOutput().contains("show"));
}

// Every command answers --help with its own usage and success, and a bad
// option with its name, the reason and its usage, exit 2; nothing reaches a
// tester or a file on the way.
TEST(CommandLine, EachCommandsHelpAndBadOption) {
    struct Case {
        const char* command;
        const char* usage;
        bool readsOptionsFirst; // summary and archive answer a bad option themselves
    };
    const Case cases[] = {
        {"show", "usage: oltc-cli show ", true},
        {"identify", "usage: oltc-cli identify ", true},
        {"history", "usage: oltc-cli history ", true},
        {"fetch", "usage: oltc-cli fetch ", true},
        {"live", "usage: oltc-cli live ", true},
        {"report", "usage: oltc-cli report ", true},
        {"export", "usage: oltc-cli export ", true},
        {"summary", "usage: oltc-cli summary ", false},
        {"archive", "usage: oltc-cli archive ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        QProcess cli;
        cli.start(QStringLiteral(OLTC_CLI_PATH), {c.command, "--help"});
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 0);
        EXPECT_TRUE(cli.readAllStandardOutput().startsWith(c.usage));
        EXPECT_TRUE(cli.readAllStandardError().isEmpty());
        if (!c.readsOptionsFirst)
            continue;
        cli.start(QStringLiteral(OLTC_CLI_PATH), {c.command, "--bad"});
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 2);
        EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
        const QByteArray err = cli.readAllStandardError();
        EXPECT_TRUE(
            err.startsWith(QByteArray("oltc-cli ") + c.command + ": 未知选项 --bad\n" + c.usage))
            << err.constData();
    }
    QProcess cli;
    // An unknown command name gives exit 2, with an error line followed by the general usage on
    // stderr.
    cli.start(QStringLiteral(OLTC_CLI_PATH), {"bogus"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_TRUE(cli.readAllStandardError().startsWith(
        "oltc-cli: unknown command bogus\nusage: oltc-cli COMMAND [OPTIONS]\n"));
}

// --auto-markers: found phases get the waveform's edges, the others keep the
// default placement, --marker still wins, and "found" says which were found.
TEST(ShowCommand, AutoMarkersPlaceWhatTheWaveformsShow) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cty");
    CtyBytes t = HandMadeTest(); // (A.C)->B: A and C drawn
    // A is rebuilt as plateaus: 300, then 800 from sample 500, 550 from 600, 820 from 640 and 310
    // from 720. Their edges are the expected markers 500, 600, 640 and 720.
    t.Samples(0, 1, 499, 300).Samples(0, 500, 599, 800).Samples(0, 600, 639, 550);
    t.Samples(0, 640, 719, 820).Samples(0, 720, 2688, 310);
    t.Save(path);

    const QJsonObject found = ShowJsonOf({"--auto-markers", "--json", path});
    // Only A is found. B is not drawn, and C's small rise at sample 150 is not taken, so C keeps
    // its default markers.
    EXPECT_EQ(found["found"].toObject(), (QJsonObject{{"A", true}, {"B", false}, {"C", false}}));
    const QJsonObject quality = found["quality"].toObject();
    EXPECT_GE(quality["A"].toDouble(), 1) << "clean steps clear every bar";
    EXPECT_TRUE(quality["B"].isNull() && quality["C"].isNull());
    EXPECT_EQ(found["markers"].toObject()["A"].toArray(), (QJsonArray{500, 600, 640, 720}));
    EXPECT_EQ(found["markers"].toObject()["C"].toArray(), (QJsonArray{100, 200, 300, 400}));
    // AT is 720 - 500 = 220, taken from the first and last found markers.
    EXPECT_EQ(found["results"].toObject()["AT"].toInt(), 220);

    const QJsonObject overridden =
        ShowJsonOf({"--auto-markers", "--marker", "A=1,2,3,4", "--json", path});
    EXPECT_EQ(overridden["markers"].toObject()["A"].toArray(), (QJsonArray{1, 2, 3, 4}));
    EXPECT_FALSE(ShowJsonOf({"--json", path}).contains("found")) << "only when asked";

    QByteArray out, err;
    EXPECT_EQ(RunShow({"--auto-markers", path}, out, err), 0);
    // The text form adds one summary line covering the drawn phases A and C; undrawn B is left
    // out.
    EXPECT_TRUE(QString::fromUtf8(out).contains(QStringLiteral("自动定位：A 已自动定位，C 无跳变")))
        << out.constData();
}

// A drawn phase without a transition says why, by the rule that failed: a
// key that never changes and words in the chosen language; null where the
// markers were found or the phase is not drawn.
TEST(ShowCommand, AutoMarkersSayWhyAPhaseHoldsNone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cty");
    CtyBytes t = HandMadeTest(); // (A.C)->B: A and C drawn, C flat
    t.Samples(0, 1, 499, 300).Samples(0, 500, 599, 800).Samples(0, 600, 639, 550);
    t.Samples(0, 640, 719, 820).Samples(0, 720, 2688, 310);
    t.Save(path);

    const QJsonObject declined =
        ShowJsonOf({"--auto-markers", "--json", path})["declined"].toObject();
    EXPECT_TRUE(declined["A"].isNull() && declined["B"].isNull());
    EXPECT_EQ(
        declined["C"].toObject(),
        (QJsonObject{{"rule", "steps-too-small"}, {"text", QStringLiteral("台阶相对噪声太小")}}));
    EXPECT_FALSE(ShowJsonOf({"--json", path}).contains("declined")) << "only when asked";

    QProcess cli;
    // --lang is given before the command name.
    cli.start(QStringLiteral(OLTC_CLI_PATH),
              {"--lang", "en", "show", "--auto-markers", "--json", path});
    ASSERT_TRUE(cli.waitForFinished(10000));
    const QJsonObject english = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    EXPECT_EQ(
        english["declined"].toObject()["C"].toObject(),
        (QJsonObject{{"rule", "steps-too-small"}, {"text", "steps too small for the noise"}}));
}
