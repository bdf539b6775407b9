/*
 * Runs the built oltc-cli export command as a child process on synthetic test files, then checks
 * the files it writes, what it prints and its exit status. WriteTest builds an input file in a
 * temporary folder, and Cli or CliIn start the program with the given arguments and collect its
 * output. Contents, PngSize and ReadDocument then inspect the results. Some cases copy the program
 * into a folder of its own, with a damaged template or none beside it, to reach the template
 * errors. ReadDocument needs /usr/bin/python3 and the script named by OLTC_READ_OFFICE.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Outcome of one run: the exit status and stdout and stderr decoded as UTF-8. Status is -1, with
// "did not end" as err, when the program did not finish within 60 s.
struct CliRun {
    int status;
    QString out, err;
};

CliRun Cli(const QStringList& args, const QString& program = QStringLiteral(OLTC_CLI_PATH)) {
    QProcess cli;
    // Every call goes through the export subcommand, so callers pass only that command's own
    // arguments.
    cli.start(program, QStringList{QStringLiteral("export")} + args);
    // A program that fails to start also makes waitForFinished return false, so it ends in the
    // same -1 result as a timeout.
    if (!cli.waitForFinished(60000))
        return {-1, {}, QStringLiteral("did not end")};
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

// A test file: phases stepping up at 10 ms and down at 40 ms.
QString WriteTest(const QTemporaryDir& folder, const QString& name) {
    // Only byte 2 and the three sample blocks are set; everything else stays zero. Each phase
    // holds 2688 little-endian 32-bit samples, 10752 bytes, at 80 + phase × 10756, so the third
    // block ends at byte 32344, inside the 32356 allocated.
    QByteArray bytes(32356, '\0');
    bytes[2] = 17;
    // Sample k (counted from 1) is 900 for k = 100..399 and 50 elsewhere; the CSV check in
    // OneFileEachFormat relies on sample 100 being the first raised one.
    for (int phase = 0; phase < 3; ++phase)
        for (int k = 1; k <= 2688; ++k)
            qToLittleEndian<qint32>(k < 100 || k >= 400 ? 50 : 900,
                                    bytes.data() + 80 + phase * 10756 + (k - 1) * 4);
    const QString path = folder.filePath(name);
    QFile file(path);
    // A failed open is recorded as a test failure, but the path is still returned, so the run
    // under test then meets the broken input.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    // A missing or unreadable output yields empty bytes, which makes the later contains checks
    // fail instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The size of the first PNG stored in a document (pictures are stored uncompressed).
QSize PngSize(const QByteArray& bytes) {
    // Width and height sit 16 and 20 bytes after the signature: 8 signature bytes, then the IHDR
    // chunk's length and type, with both dimensions big-endian as the PNG format stores them. With
    // no PNG found, an invalid QSize (-1 × -1) comes back.
    const qsizetype at = bytes.indexOf("\x89PNG\r\n\x1a\n");
    if (at < 0)
        return {};
    return {qFromBigEndian<qint32>(bytes.constData() + at + 16),
            qFromBigEndian<qint32>(bytes.constData() + at + 20)};
}

} // namespace

TEST(CliExport, OneFileEachFormat) {
    QTemporaryDir folder;
    const QString test = WriteTest(folder, QStringLiteral("t.cty"));
    // Each pair gives an output name and a string that must appear in the written bytes. For the
    // workbook and the document these are ZIP entry names, which ZIP keeps as plain text; for the
    // CSV it is the header. The upper-case .DOCX shows that the format is chosen from the
    // extension regardless of case.
    const std::pair<const char*, const char*> formats[] = {{"out.xlsx", "xl/workbook.xml"},
                                                           {"out.DOCX", "word/document.xml"},
                                                           {"out.csv", "index,time_ms"}};
    for (const auto& [name, inside] : formats) {
        SCOPED_TRACE(name);
        const QString out = folder.filePath(QString::fromLatin1(name));
        // With -o the output path is given directly; on success the program prints that path on
        // stdout, in native separators.
        const CliRun run = Cli({QStringLiteral("--marker"), QStringLiteral("A=100,200,300,400"),
                                QStringLiteral("--inverted"), QStringLiteral("--color"),
                                QStringLiteral("255,255,255"), test, QStringLiteral("-o"), out});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed(), QDir::toNativeSeparators(out));
        const QByteArray bytes = Contents(out);
        EXPECT_TRUE(bytes.contains(inside));
        if (std::string_view(name).ends_with("DOCX")) {
            // The chart as wide as in the window at 965 pixels.
            EXPECT_EQ(PngSize(bytes).width(), 965 - 24 - 185 - 161 - 24);
            EXPECT_GT(PngSize(bytes).height(), 400);
        }
    }
    // Row index 100 is the first raised sample, at 10.0 ms; each of the three phase columns shows
    // the raw 900 as 9.00.
    EXPECT_TRUE(Contents(folder.filePath("out.csv")).contains("\n100,10.0,9.00,9.00,9.00\n"));
}

TEST(CliExport, ManyIntoAFolderNeverOverwrite) {
    QTemporaryDir folder;
    const QStringList tests{WriteTest(folder, QStringLiteral("a.cty")),
                            WriteTest(folder, QStringLiteral("b.cty"))};
    const QString out = folder.filePath(QStringLiteral("out"));
    // The same two inputs are exported twice into a folder that does not exist before the first
    // run; the second round must add " (2)" to the names instead of replacing the first files.
    for (int round = 0; round < 2; ++round) {
        const CliRun run = Cli(tests + QStringList{"-d", out, "--format", "docx"});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
    }
    QStringList names = QDir(out).entryList(QDir::Files);
    // entryList sorts by name, and a space sorts before a dot, so "a (2).docx" comes before
    // "a.docx".
    EXPECT_EQ(names, (QStringList{"a (2).docx", "a.docx", "b (2).docx", "b.docx"}));
}

TEST(CliExport, ExitCodes) {
    QTemporaryDir folder;
    const QString test = WriteTest(folder, QStringLiteral("t.cty"));
    // A folder named like a workbook, for the case where -o points at something that is not a
    // regular file.
    QDir().mkdir(folder.filePath("dir.xlsx"));
    // A copy of the program without its template, and one with a bad template.
    QDir().mkpath(folder.filePath("bare"));
    QDir().mkpath(folder.filePath("bad/Model"));
    // The bare copy has no Model folder beside it. The bad copy has Model/Model.pat holding text
    // that is not a document.
    const QString bare = folder.filePath("bare/oltc-cli"), bad = folder.filePath("bad/oltc-cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(OLTC_CLI_PATH), bare));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OLTC_CLI_PATH), bad));
    QFile model(folder.filePath("bad/Model/Model.pat"));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write("not a document");
    model.close();

    struct Case {
        const char* name;
        QStringList args;
        QString program;
        int status;
        const char* says;
    };
    const QString cli = QStringLiteral(OLTC_CLI_PATH);
    // Status 2 marks bad arguments or an unreadable input, 1 a target or template that cannot be
    // used, and 0 success. An empty says text matches any stderr.
    const Case cases[] = {
        {"no file", {"-o", "x.xlsx"}, cli, 2, "没有给出测试文件"},
        {"both -o and -d", {test, "-o", "x.xlsx", "-d", "y"}, cli, 2, "-o OUT 或 -d DIR"},
        {"-d without a format", {test, "-d", "y"}, cli, 2, "--format"},
        {"an unreadable test",
         {folder.filePath("none.cty"), "-o", folder.filePath("n.csv")},
         cli,
         2,
         "none.cty"},
        {"a folder as the target",
         {test, "-o", folder.filePath("dir.xlsx")},
         cli,
         1,
         "不是普通文件"},
        {"no template", {test, "-o", folder.filePath("r.docx")}, bare, 1, "系统数据已遭到破坏！"},
        {"a template that does not match",
         {test, "-o", folder.filePath("r.docx")},
         bad,
         1,
         "模板格式不匹配！"},
        {"no template needed for a workbook", {test, "-o", folder.filePath("r.xlsx")}, bare, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = Cli(c.args, c.program);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
    }
    // Both document cases failed, so no r.docx may be left behind; the last case wrote r.xlsx
    // instead.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("r.docx")));
    // The refused target stays a folder.
    EXPECT_TRUE(QFileInfo(folder.filePath("dir.xlsx")).isDir());
}

namespace {

// oltc-cli with --lang before the command.
CliRun CliIn(const char* language, const QStringList& args, const QString& program) {
    QProcess cli;
    // --lang must come before the export subcommand, so this repeats Cli with that prefix.
    cli.start(program, QStringList{QStringLiteral("--lang"), QString::fromLatin1(language),
                                   QStringLiteral("export")} +
                           args);
    if (!cli.waitForFinished(60000))
        return {-1, {}, QStringLiteral("did not end")};
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

// What python-docx reads of a document, as JSON.
QJsonObject ReadDocument(const QString& path) {
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(OLTC_READ_OFFICE), path});
    // A failed or timed-out reader records a test failure and returns an empty object, so later
    // field reads get empty values and fail too.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        ADD_FAILURE() << reader.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace

// Each language takes its template: the English one beside the program, else
// the Chinese one, whose labels then stay Chinese.
TEST(CliExport, TheTemplateOfTheLanguage) {
    QTemporaryDir folder;
    const QString test = WriteTest(folder, QStringLiteral("t.cty"));
    // A copy of the program with only the Chinese template beside it.
    QDir().mkpath(folder.filePath("zh/Model"));
    const QString chineseOnly = folder.filePath("zh/oltc-cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(OLTC_CLI_PATH), chineseOnly));
    // Only Model/Model.pat from beside the real program is copied, so this copy has the Chinese
    // template but not the English one.
    ASSERT_TRUE(
        QFile::copy(QFileInfo(QStringLiteral(OLTC_CLI_PATH)).dir().filePath("Model/Model.pat"),
                    folder.filePath("zh/Model/Model.pat")));
    struct Case {
        const char* language;
        QString program;
        const char *label, *value; // the first table's first row below the titles
        bool chinese;              // anything Chinese left in the document
    };
    const QString cli = QStringLiteral(OLTC_CLI_PATH);
    // In the third case English runs with only the Chinese template: the label stays Chinese while
    // the value is English, so Chinese text remains in the document.
    const Case cases[] = {
        {"en", cli, "Switch type", "With neutral", false},
        {"zh", cli, "开关类型", "中性点引出", true},
        {"en", chineseOnly, "开关类型", "With neutral", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.program.toStdString());
        const QString out = folder.filePath(QStringLiteral("r.docx"));
        // Removed first, so a document from the previous case cannot pass for this one.
        QFile::remove(out);
        const CliRun run = CliIn(c.language, {test, "-o", out}, c.program);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const QJsonObject doc = ReadDocument(out);
        // Each row is an array of cell texts; cell 0 holds the label and cell 1 its value.
        const QJsonArray row = doc[u"rows"].toArray()[1].toArray();
        EXPECT_EQ(row[0].toString(), QString::fromUtf8(c.label));
        EXPECT_EQ(row[1].toString(), QString::fromUtf8(c.value));
        EXPECT_EQ(doc[u"chinese"].toString().isEmpty(), !c.chinese)
            << doc[u"chinese"].toString().toStdString();
    }
    // Without any template, English names the English one.
    QDir().mkpath(folder.filePath("bare"));
    const QString bare = folder.filePath("bare/oltc-cli");
    ASSERT_TRUE(QFile::copy(cli, bare));
    // With no template at all, the English run fails with status 1, names the English template's
    // path and shows no Chinese message text.
    const CliRun run = CliIn("en", {test, "-o", folder.filePath("n.docx")}, bare);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Model/Model_en.pat"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("系统"))) << run.err.toStdString();
}
