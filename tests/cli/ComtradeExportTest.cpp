// oltc-cli export to COMTRADE, read back by a reader written apart from the
// writer (Python, standard library only), and to JSON.
#include "TestFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Exit code and both output streams of one oltc-cli process. Code -1 marks a run that did not
// finish.
struct CliResult {
    int code = -1;
    QByteArray out, err;
};

// Runs the built oltc-cli binary, whose path is fixed at build time by OLTC_CLI_PATH, and waits up
// to 60 s. A run that does not end in time is reported as code -1 with a note in place of standard
// error.
CliResult Cli(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(OLTC_CLI_PATH), args);
    if (!cli.waitForFinished(60000))
        return {-1, {}, "did not end"};
    return {cli.exitCode(), cli.readAllStandardOutput(), cli.readAllStandardError()};
}

// Reads an exported configuration with the separate Python reader and returns what it prints as
// one JSON object. On a timeout or unparsable output the object is empty, so every field check
// made on it fails.
QJsonObject ReadBack(const QString& cfg) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(OLTC_COMTRADE_READER), cfg});
    if (!python.waitForFinished(60000))
        return {};
    const QByteArray err = python.readAllStandardError();
    // A nonzero exit is recorded as a failure, but the output is still parsed and returned.
    EXPECT_EQ(python.exitCode(), 0) << err.constData();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Returns the whole file, or empty bytes if it cannot be opened, so a missing file compares
// unequal to any expected content.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure the ASSERT only leaves this helper; the calling test carries on.
void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The place holds a comma, which the configuration's comma-separated station field cannot keep.
// Read back, it becomes 变电站1号, while the header text keeps 变电站,1号.
TestRecord BaseRecord() {
    TestRecord record;
    record.strTestTime.Set("2010-12-21 08:05:03");
    record.strTestAdd.SetText(QStringLiteral("变电站,1号"));
    record.strTestUser.SetText(QStringLiteral("王"));
    return record;
}

// A: every step from 0 to 655.34 ohm; B: 655.35 ohm with a dip to 0.01;
// C: nothing (zeros).
TestRecord WideRecord() {
    // The ramp is computed in 64 bits so that (k - 1) * 65534 cannot overflow int. k = 1 gives 0
    // and k = kSampleCount gives 65534. Phase B is 65535 except for samples 1000 to 1099, which
    // are 1.
    TestRecord record = BaseRecord();
    for (int k = 1; k <= kSampleCount; ++k) {
        record.WaveA[k - 1] = int(qint64(k - 1) * 65534 / (kSampleCount - 1));
        record.WaveB[k - 1] = k >= 1000 && k < 1100 ? 1 : 65535;
    }
    return record;
}

// Every phase from 0.01 to 655.35 ohm.
TestRecord HighRecord() {
    TestRecord record = WideRecord();
    for (int p = kPhaseA; p <= kPhaseC; ++p) {
        record.WaveOf(p).fill(65535);
        // Each phase gets its single low sample at a different index, 7 * p, so the three channels
        // differ.
        record.WaveOf(p)[7 * p] = 1;
    }
    return record;
}

// One phase holding both 0 and 655.35 ohm: 65536 values, one more than
// 16-bit binary holds beside its missing-value mark.
TestRecord FullSpanRecord() {
    TestRecord record = WideRecord();
    // Index 0 of the ramp already holds 0, so phase A now holds both ends of the range.
    record.WaveA[5] = 65535;
    return record;
}

// A step of 9 ohm from 10 to 40 ms on every phase, as a tester shows it.
TestRecord StepRecord() {
    TestRecord record = BaseRecord();
    // Samples 100 to 399 are raised. Adding p keeps the three phases from being identical, so a
    // swapped channel would show.
    for (int k = 1; k <= kSampleCount; ++k)
        for (int p = kPhaseA; p <= kPhaseC; ++p)
            record.WaveOf(p)[k - 1] = k < 100 || k >= 400 ? 50 + p : 900 + p;
    return record;
}

// Writes the record in the test file format and returns the same path, ready to use as a CLI
// argument.
QString WriteTest(const QString& path, const TestRecord& record) {
    Put(path, EncodeTestFile(record));
    return path;
}

} // namespace

TEST(CliComtrade, EverySampleReadBackInOhm) {
    QTemporaryDir dir;
    // A null type marks a case where export must fail and leave no file of the set. device is the
    // name --brand should put in the configuration: Aulex for 1, Borvin for 2, empty without the
    // option.
    struct Case {
        const char* name;
        std::function<TestRecord()> record;
        QStringList options;
        int code;
        const char* type;   // the data file type, when written
        const char* device; // the recording device
    };
    const Case cases[] = {
        {"binary, 0 to 655.34", WideRecord, {}, 0, "BINARY", ""},
        {"binary, 0.01 to 655.35", HighRecord, {"--brand", "1"}, 0, "BINARY", "Aulex"},
        {"ascii", WideRecord, {"--comtrade-ascii", "--brand", "2"}, 0, "ASCII", "Borvin"},
        {"binary cannot hold 0 and 655.35 in one phase", FullSpanRecord, {}, 1, nullptr, ""},
        {"ascii holds them", FullSpanRecord, {"--comtrade-ascii"}, 0, "ASCII", ""},
        {"a step", StepRecord, {}, 0, "BINARY", ""},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestRecord record = c.record();
        // round numbers the files, so each case has its own test file and its own set.
        const QString test = WriteTest(dir.filePath(QStringLiteral("t%1.cty").arg(round)), record);
        const QString cfg = dir.filePath(QStringLiteral("r%1.cfg").arg(round++));
        const CliResult run = Cli(QStringList{"export", test, "-o", cfg} + c.options);
        EXPECT_EQ(run.code, c.code) << run.err.constData();
        // chopped(3) drops the cfg extension but keeps the dot, so the sibling names are the stem
        // plus dat or hdr.
        const QString stem = cfg.chopped(3);
        if (!c.type) {
            EXPECT_TRUE(run.err.contains("phase A spans more values than 16-bit binary holds"))
                << run.err.constData();
            for (const char* ext : {"cfg", "dat", "hdr"})
                EXPECT_FALSE(QFileInfo::exists(stem + QLatin1String(ext))) << ext;
            continue;
        }
        // On success the CLI prints the path of the configuration it wrote.
        EXPECT_EQ(run.out.trimmed(), cfg.toUtf8());
        const QJsonObject read = ReadBack(cfg);
        EXPECT_EQ(read["station"].toString(), QStringLiteral("变电站1号"));
        EXPECT_EQ(read["device"].toString(), QLatin1String(c.device));
        EXPECT_EQ(read["rev_year"].toString(), u"2013");
        EXPECT_EQ(read["analog"].toInt(), 3);
        EXPECT_EQ(read["digital"].toInt(), 0);
        EXPECT_EQ(read["frequency"].toString(), u"50");
        // There is one sampling rate, 10000 Hz, for all kSampleCount samples. That is the 0.1 ms
        // spacing that times_ok checks.
        EXPECT_EQ(read["rates"].toArray(), (QJsonArray{QJsonArray{"10000", kSampleCount}}));
        EXPECT_EQ(read["start"].toString(), u"21/12/2010,08:05:03.000000");
        EXPECT_EQ(read["trigger"].toString(), u"21/12/2010,08:05:03.000000");
        EXPECT_EQ(read["type"].toString(), QLatin1String(c.type));
        EXPECT_EQ(read["timemult"].toString(), u"1.0");
        EXPECT_TRUE(read["extra_lines"].toArray().isEmpty()) << "only what 1999 knows";
        EXPECT_EQ(read["samples"].toInt(), kSampleCount);
        EXPECT_TRUE(read["numbers_ok"].toBool());
        EXPECT_TRUE(read["times_ok"].toBool()) << "0.1 ms apart";
        const QJsonArray channels = read["channels"].toArray();
        ASSERT_EQ(channels.size(), 3);
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(p);
            const QJsonObject channel = channels[p].toObject();
            EXPECT_EQ(channel["phase"].toString(), QString(QChar(u'A' + p)));
            EXPECT_EQ(channel["unit"].toString(), u"Ohm");
            EXPECT_TRUE(channel["within_min_max"].toBool());
            const QJsonArray values = channel["values"].toArray();
            ASSERT_EQ(values.size(), kSampleCount);
            int wrong = 0;
            // SampleAt takes a 1-based phase and sample number. Every mismatch is counted, but
            // only the first three per channel are reported, so a wholly wrong channel does not
            // flood the log.
            for (int k = 1; k <= kSampleCount; ++k)
                if (values[k - 1] != QJsonValue(record.SampleAt(p + 1, k)) && wrong++ < 3)
                    ADD_FAILURE() << "sample " << k << ": "
                                  << QJsonDocument(QJsonArray{values[k - 1]}).toJson().constData()
                                  << " for " << record.SampleAt(p + 1, k);
        }
        const QByteArray cfgText = Contents(cfg);
        // The time multiplier is the last line, with CRLF endings and nothing after it.
        EXPECT_TRUE(cfgText.endsWith("\r\n1.0\r\n"));
    }
}

TEST(CliComtrade, TheHeaderHoldsPanelMarkersAndResults) {
    QTemporaryDir dir;
    const QString test = WriteTest(dir.filePath("t.cty"), StepRecord());
    const QString cfg = dir.filePath("R.CFG");
    // Markers for B at samples 100, 150, 350 and 400, 0.1 ms apart, give these times: T1 is 50
    // samples, or 5.0 ms. T2 is 200 samples, or 20.0 ms. T3 is 50 samples, or 5.0 ms. T is 300
    // samples, or 30.0 ms.
    const CliResult run = Cli({"export", "--marker", "B=100,150,350,400", test, "-o", cfg});
    ASSERT_EQ(run.code, 0) << run.err.constData();
    // The data and header names follow the upper case of R.CFG. Hidden in the filter makes the
    // listing show any leftover temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"R.CFG", "R.DAT", "R.HDR", "t.cty"}))
        << "the set takes the case of the name given";
    // The header is read as UTF-8, and each expected line must appear with its CRLF. Phases given
    // no --marker show 100 200 300 400.
    const QString hdr = QString::fromUtf8(Contents(dir.filePath("R.HDR")));
    for (const char* line : {"测试地点：变电站,1号", "测试人员：王",
                             "测试时间：2010-12-21 08:05:03", "相序A  100  200  300  400",
                             "相序B  100  150  350  400", "滤波深度：中", "采样触发：0.1 Ω"})
        EXPECT_TRUE(hdr.contains(QString::fromUtf8(line) + QStringLiteral("\r\n")))
            << line << "\n"
            << hdr.toStdString();
    // B's markers: 5 ms from 100 to 150, its T in the results.
    EXPECT_TRUE(
        hdr.contains(QStringLiteral("相序B  T1: 5.0 mS  T2: 20.0 mS  T3: 5.0 mS  T : 30.0 mS")))
        << hdr.toStdString();
    // With the markers found instead: those show --auto-markers finds.
    const CliResult found = Cli({"export", "--auto-markers", test, "-o", cfg});
    // The second export reuses R.CFG, so the header is replaced. Its C line is then compared with
    // the markers that show --json finds in the same test.
    ASSERT_EQ(found.code, 0) << found.err.constData();
    const QJsonObject shown =
        QJsonDocument::fromJson(Cli({"show", "--json", "--auto-markers", test}).out).object();
    // Each marker is joined to the line after two spaces, the header's separator.
    QString line = QStringLiteral("相序C");
    for (const QJsonValue t : shown["markers"].toObject()["C"].toArray())
        line += QStringLiteral("  %1").arg(t.toInt());
    EXPECT_TRUE(
        QString::fromUtf8(Contents(dir.filePath("R.HDR"))).contains(line + QStringLiteral("\r\n")))
        << line.toStdString() << "\n"
        << Contents(dir.filePath("R.HDR")).constData();
}

TEST(CliComtrade, ASetIsWrittenWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString test = WriteTest(dir.filePath("t.cty"), StepRecord());
    // A test file saved under a .dat name: exporting to d.cfg would put the data file on top of
    // it.
    const QString asData = WriteTest(dir.filePath("d.dat"), StepRecord());
    const auto path = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    Put(path("old.cfg"), "old cfg");
    Put(path("old.dat"), "old dat");
    // old.hdr is made a folder, so the first case fails at the header while old.cfg and old.dat
    // already exist.
    QDir().mkdir(path("old.hdr"));
    struct Case {
        const char* name;
        QStringList args;
        int code;
        const char* says;
    };
    // The folder-as-header and bad-date cases exit 1; the data-is-the-test and option-misuse cases
    // exit 2. --force does not let the data file replace the test file.
    const Case cases[] = {
        {"a header name that is a folder", {test, "-o", path("old.cfg")}, 1, "不是普通文件"},
        {"the data name is the test", {"--force", asData, "-o", path("d.cfg")}, 2, "就是测试文件"},
        {"--comtrade-ascii without COMTRADE",
         {test, "-o", path("x.csv"), "--comtrade-ascii"},
         2,
         "--comtrade-ascii 只用于"},
        {"a test time that is no date", {}, 1, "is not a date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = c.args;
        // The empty argument list marks the bad-date case, whose test file is built here with the
        // time set to yesterday.
        if (args.isEmpty()) {
            TestRecord record = StepRecord();
            record.strTestTime.Set("yesterday");
            args = {WriteTest(path("n.cty"), record), "-o", path("n.cfg")};
        }
        const CliResult run = Cli(QStringList{"export"} + args);
        EXPECT_EQ(run.code, c.code) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.constData();
    }
    // After all four failures, the earlier set is untouched and the test named d.dat keeps its
    // bytes. No output of a failed run exists, and no hidden .part or .old file is left in the
    // folder.
    EXPECT_EQ(Contents(path("old.cfg")), "old cfg");
    EXPECT_EQ(Contents(path("old.dat")), "old dat");
    EXPECT_EQ(Contents(asData), EncodeTestFile(StepRecord()));
    for (const char* gone : {"d.cfg", "d.hdr", "n.cfg", "n.dat", "n.hdr", "x.csv"})
        EXPECT_FALSE(QFileInfo::exists(path(gone))) << gone;
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QStringList{".*.part", ".*.old"}, QDir::Hidden | QDir::Files)
                    .isEmpty());

    // An earlier set is replaced as a whole.
    QDir(path("old.hdr")).removeRecursively();
    Put(path("old.hdr"), "old hdr");
    // With old.hdr now a plain file, the export replaces all three files. The configuration begins
    // with the station, an empty device and revision year 2013.
    ASSERT_EQ(Cli({"export", test, "-o", path("old.cfg")}).code, 0);
    EXPECT_TRUE(Contents(path("old.cfg")).startsWith("变电站1号,,2013\r\n"));
    // Binary data rows are 14 bytes each: a 4-byte sample number, a 4-byte time stamp and three
    // 2-byte values.
    EXPECT_EQ(Contents(path("old.dat")).size(), kSampleCount * 14);
    EXPECT_TRUE(Contents(path("old.hdr")).startsWith("有载分接开关测试仪报告"));
}

// No name of the set is written through a link: the header's name is no
// more written through than the configuration's, whose name was given.
TEST(CliComtrade, NoFileIsWrittenThroughALink) {
    // Each of the three names in turn is made a link to a file in another folder. The export must
    // refuse with code 1 and name the link. It must also leave the target's text unchanged and
    // write nothing beside the test.
    for (const char* linked : {"r.cfg", "r.dat", "r.hdr"}) {
        SCOPED_TRACE(linked);
        QTemporaryDir dir, elsewhere;
        const QString test = WriteTest(dir.filePath("t.cty"), StepRecord());
        const QString outside = elsewhere.filePath("notes.txt");
        Put(outside, "someone's notes");
        ASSERT_TRUE(QFile::link(outside, dir.filePath(linked)));
        const CliResult run = Cli({"export", test, "-o", dir.filePath("r.cfg")});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QString(linked + QStringLiteral(": 是符号链接")).toUtf8()))
            << run.err.constData();
        EXPECT_EQ(Contents(outside), "someone's notes");
        // Hidden and System widen the listing, so no leftover entry escapes the comparison.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                  (QStringList{linked, "t.cty"}));
    }
}

TEST(CliComtrade, IntoAFolderEachSetTakesOneFreeNumber) {
    QTemporaryDir dir;
    const QString test = WriteTest(dir.filePath("a.cty"), StepRecord());
    const QString out = dir.filePath("out");
    QDir().mkdir(out);
    // This file takes number 2, because a set needs all three of its names free. The three runs
    // therefore get the plain name, then 3, then 4.
    Put(QDir(out).filePath("a (2).hdr"), "someone else's"); // 2 is not free for a whole set
    QStringList printed;
    for (int i = 0; i < 3; ++i) {
        const CliResult run = Cli({"export", "--format", "cfg", "-d", out, test});
        ASSERT_EQ(run.code, 0) << run.err.constData();
        printed << QString::fromUtf8(run.out.trimmed());
    }
    EXPECT_EQ(printed, (QStringList{QDir(out).filePath("a.cfg"), QDir(out).filePath("a (3).cfg"),
                                    QDir(out).filePath("a (4).cfg")}));
    // Three sets of three files, plus the foreign header.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 10);
    EXPECT_EQ(Contents(QDir(out).filePath("a (2).hdr")), "someone else's");
}

TEST(CliJsonExport, ExactlyWhatShowPrints) {
    QTemporaryDir dir;
    const QString test = WriteTest(dir.filePath("t.cty"), StepRecord());
    const QStringList variants[] = {
        {},
        {"--auto-markers"},
        {"--marker", "A=110,120,300,390"},
        {"--auto-markers", "--marker", "C=1,2,3,4"},
    };
    int i = 0;
    for (const QStringList& options : variants) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const QString json = dir.filePath(QStringLiteral("s%1.json").arg(i++));
        const CliResult shown = Cli(QStringList{"show", "--json"} + options + QStringList{test});
        ASSERT_EQ(shown.code, 0);
        // Export with the same options must write, byte for byte, what show --json prints.
        const CliResult run = Cli(QStringList{"export"} + options + QStringList{test, "-o", json});
        ASSERT_EQ(run.code, 0) << run.err.constData();
        EXPECT_EQ(Contents(json), shown.out);
        EXPECT_FALSE(QJsonDocument::fromJson(Contents(json)).isNull());
    }
    const QString out = dir.filePath("j");
    // The folder j is not made beforehand, so export -d creates it and names the file after the
    // test's stem.
    const CliResult run = Cli({"export", "--format", "json", "-d", out, test});
    ASSERT_EQ(run.code, 0) << run.err.constData();
    EXPECT_EQ(Contents(QDir(out).filePath("t.json")), Cli({"show", "--json", test}).out);
}
