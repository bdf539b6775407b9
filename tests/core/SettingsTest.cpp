/*
 * Tests how the settings file is read, written and passed through the shared data centre. Each
 * test gets its own empty temporary directory. The fixture writes raw bytes there and reads them
 * back. `ReadSettingsFile` and `WriteSettingsFile` are checked directly for defaults, value
 * parsing, the exact layout written, keeping an existing file's other content, GBK texts, and
 * refusing oversized files. `LoadSettings` and `SaveSettings` move the values through
 * `UDataCenter()`. That state is shared across tests, so the tests that use it reset it to
 * `DataCenter{}` when they finish.
 */
#include "Settings.h"
#include "GbkText.h"
#include "UDataCenter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh `QTemporaryDir`, so the settings file is absent until a test writes it.
class SettingsFile : public testing::Test {
protected:
    QString Path() const { return dir.filePath(kSettingsFileName); }

    // Opening write-only truncates, so the file holds exactly `content`. The `ASSERT_TRUE` in this
    // void helper returns only from `Put`, not from the calling test.
    void Put(const QByteArray& content) const {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // An unopenable or missing file reads as an empty array, which differs from every expected
    // content.
    QByteArray Content() const {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    SystemSettings ReadBack(const QByteArray& content) const {
        Put(content);
        return ReadSettingsFile(Path());
    }

    QTemporaryDir dir;
};

// The exact bytes written for default settings into a new file: four sections in a fixed order,
// one key per line, each line ending in CRLF.
const QByteArray kDefaultFile = "[SetParam]\r\n"
                                "iSwitchType=0\r\n"
                                "iTestMode=0\r\n"
                                "iTestStep=0\r\n"
                                "iSampleLength=2\r\n"
                                "iChargeTime=2\r\n"
                                "iSeriesType=0\r\n"
                                "iSampleBurst=1\r\n"
                                "iSamplePoint=0\r\n"
                                "[RestParam]\r\n"
                                "strTestUser=\r\n"
                                "strTestAdd=\r\n"
                                "giColorIndex=17\r\n"
                                "[Chart]\r\n"
                                "gRColor=192\r\n"
                                "gGColor=192\r\n"
                                "gBColor=192\r\n"
                                "gbInverted=0\r\n"
                                "[Communication]\r\n"
                                "giCommStyle=1\r\n"
                                "giCommPort=1\r\n"
                                "giBaudRate=7\r\n";

} // namespace

// Nothing has been written yet, so this is the no-file case. Every value read should equal the one
// `kDefaultFile` holds.
TEST_F(SettingsFile, MissingFileGivesTheDefaults) {
    const SystemSettings s = ReadSettingsFile(Path());
    EXPECT_EQ(s.params.iSwitchType, 0);
    EXPECT_EQ(s.params.iTestMode, 0);
    EXPECT_EQ(s.params.iTestStep, 0);
    EXPECT_EQ(s.params.iSampleLength, 2);
    EXPECT_EQ(s.params.iChargeTime, 2);
    EXPECT_EQ(s.params.iSeriesType, 0);
    EXPECT_EQ(s.params.iSampleBurst, 1);
    EXPECT_EQ(s.params.iSamplePoint, 0);
    EXPECT_TRUE(s.strTestUser.IsEmpty());
    EXPECT_TRUE(s.strTestAdd.IsEmpty());
    EXPECT_EQ(s.gRColor, 192);
    EXPECT_EQ(s.gGColor, 192);
    EXPECT_EQ(s.gBColor, 192);
    EXPECT_FALSE(s.gbInverted);
    EXPECT_EQ(s.giCommStyle, 1);
    EXPECT_EQ(s.giCommPort, 1);
    EXPECT_EQ(s.giBaudRate, 7);
    EXPECT_EQ(s.giColorIndex, 17);
}

TEST_F(SettingsFile, ReadsValuesAsWindowsWouldWithTheirRules) {
    using Check = std::function<void(const SystemSettings&)>;
    // Each case is a whole file plus a check of one field. Out-of-range numbers wrap to a byte:
    // 300 becomes 300 − 256 = 44, and -1 becomes 255. Empty, non-numeric, trailing-junk or
    // overflowing values keep the default, and one leading '+' is accepted. Names match regardless
    // of case and surrounding spaces, and ';' lines are skipped. The first occurrence of a key
    // wins, even across a repeated section. Texts are cut to 20 bytes: ten two-byte GBK characters
    // of the twelve given.
    const std::pair<QByteArray, Check> cases[] = {
        {"[SetParam]\niSampleBurst=25\n", [](auto& s) { EXPECT_EQ(s.params.iSampleBurst, 25); }},
        {"[Chart]\r\ngRColor=300\r\n", [](auto& s) { EXPECT_EQ(s.gRColor, 44); }},
        {"[SetParam]\niTestStep=-1\n", [](auto& s) { EXPECT_EQ(s.params.iTestStep, 255); }},
        {"[SetParam]\niChargeTime=abc\n", [](auto& s) { EXPECT_EQ(s.params.iChargeTime, 2); }},
        {"[SetParam]\niChargeTime=5x\n", [](auto& s) { EXPECT_EQ(s.params.iChargeTime, 2); }},
        {"[SetParam]\niChargeTime=\n", [](auto& s) { EXPECT_EQ(s.params.iChargeTime, 2); }},
        {"[SetParam]\niSampleBurst=99999999999\n",
         [](auto& s) { EXPECT_EQ(s.params.iSampleBurst, 1); }},
        {"[SetParam]\niSampleBurst=+-3\n", [](auto& s) { EXPECT_EQ(s.params.iSampleBurst, 1); }},
        {"[SetParam]\niSampleBurst=+30\n", [](auto& s) { EXPECT_EQ(s.params.iSampleBurst, 30); }},
        {"[SetParam]\niSamplePoint=-7\n", [](auto& s) { EXPECT_EQ(s.params.iSamplePoint, -7); }},
        {"  [ setparam ]  \n  ISWITCHTYPE   =   1  \n",
         [](auto& s) { EXPECT_EQ(s.params.iSwitchType, 1); }},
        {"; a comment\n[SetParam]\n;iTestStep=9\niTestStep=17\n",
         [](auto& s) { EXPECT_EQ(s.params.iTestStep, 17); }},
        {"[SetParam]\niTestStep=3\niTestStep=4\n[SetParam]\niTestStep=5\n",
         [](auto& s) { EXPECT_EQ(s.params.iTestStep, 3); }},
        {"[Communication]\ngiBaudRate=9\n[SetParam]\niTestMode=1\n",
         [](auto& s) {
             // Sections are found independently of their order in the file.
             EXPECT_EQ(s.giBaudRate, 9);
             EXPECT_EQ(s.params.iTestMode, 1);
         }},
        {"[Chart]\ngbInverted=1\n", [](auto& s) { EXPECT_TRUE(s.gbInverted); }},
        {"[Chart]\ngbInverted=7\n", [](auto& s) { EXPECT_TRUE(s.gbInverted); }},
        {"[Chart]\ngbInverted=yes\n", [](auto& s) { EXPECT_FALSE(s.gbInverted); }},
        // Written under RestParam, read only from Communication.
        {"[RestParam]\ngiColorIndex=5\n", [](auto& s) { EXPECT_EQ(s.giColorIndex, 17); }},
        {"[Communication]\ngiColorIndex=5\n", [](auto& s) { EXPECT_EQ(s.giColorIndex, 5); }},
        {"[RestParam]\nstrTestUser=\"Li Ming\"\n",
         [](auto& s) { EXPECT_EQ(s.strTestUser.Bytes(), "Li Ming"); }},
        {"[RestParam]\nstrTestUser=" + QByteArray(30, 'n') + "\n",
         [](auto& s) { EXPECT_EQ(s.strTestUser.Bytes(), QByteArray(20, 'n')); }},
        {"[RestParam]\r\nstrTestAdd=" + ToGbk(QStringLiteral("一号主变压器室北侧开关站")) + "\r\n",
         [](auto& s) { EXPECT_EQ(s.strTestAdd.Text(), QStringLiteral("一号主变压器室北侧开")); }},
        {"iSwitchType=1\n", [](auto& s) { EXPECT_EQ(s.params.iSwitchType, 0); }},
    };
    // `SCOPED_TRACE` prints the file text with any failure, naming the case that broke.
    for (const auto& [content, check] : cases) {
        SCOPED_TRACE(content.constData());
        check(ReadBack(content));
    }
}

// After writing the defaults to a new file, reading them back must give an equal `SystemSettings`.
TEST_F(SettingsFile, NewFileHoldsEveryKeyInOrderWithCrLf) {
    ASSERT_TRUE(WriteSettingsFile(Path(), SystemSettings{}));
    EXPECT_EQ(Content(), kDefaultFile);
    EXPECT_EQ(ReadSettingsFile(Path()), SystemSettings{});
}

TEST_F(SettingsFile, WritingKeepsTheRestOfAnExistingFile) {
    Put("; written by hand\n"
        "[Other]\n"
        "keep=me\n"
        "[setparam]\n"
        "ISWITCHTYPE = 0\n"
        "\n"
        "[Communication]\n"
        "giColorIndex=5\n");
    SystemSettings s;
    s.params.iSwitchType = 1;
    ASSERT_TRUE(WriteSettingsFile(Path(), s));
    // Comments, unknown sections, blank lines and a header's own spelling are kept. An existing
    // key is rewritten in place under its canonical name. Missing keys of a present section follow
    // that section's existing keys. Absent sections are appended at the end. Every line break
    // becomes CRLF.
    const QByteArray expected = "; written by hand\r\n"
                                "[Other]\r\n"
                                "keep=me\r\n"
                                "[setparam]\r\n"
                                "iSwitchType=1\r\n"
                                "iTestMode=0\r\n"
                                "iTestStep=0\r\n"
                                "iSampleLength=2\r\n"
                                "iChargeTime=2\r\n"
                                "iSeriesType=0\r\n"
                                "iSampleBurst=1\r\n"
                                "iSamplePoint=0\r\n"
                                "\r\n"
                                "[Communication]\r\n"
                                "giColorIndex=5\r\n"
                                "giCommStyle=1\r\n"
                                "giCommPort=1\r\n"
                                "giBaudRate=7\r\n"
                                "[RestParam]\r\n"
                                "strTestUser=\r\n"
                                "strTestAdd=\r\n"
                                "giColorIndex=17\r\n"
                                "[Chart]\r\n"
                                "gRColor=192\r\n"
                                "gGColor=192\r\n"
                                "gBColor=192\r\n"
                                "gbInverted=0\r\n";
    EXPECT_EQ(Content(), expected);
}

// Every field is set away from its default, and the texts use non-ASCII characters.
TEST_F(SettingsFile, RoundTripKeepsEveryFieldAndGbkTexts) {
    SystemSettings s;
    s.params = {1, 1, 197, 3, 19, 1, 200, 255};
    s.strTestUser.SetText(QStringLiteral("王工程师"));
    s.strTestAdd.SetText(QStringLiteral("220kV 变电站"));
    s.gRColor = 1;
    s.gGColor = 2;
    s.gBColor = 255;
    s.gbInverted = true;
    s.giCommStyle = 0;
    s.giCommPort = 16;
    s.giBaudRate = 12;
    ASSERT_TRUE(WriteSettingsFile(Path(), s));
    // Texts are stored in the file as GBK bytes.
    EXPECT_TRUE(Content().contains("strTestUser=" + ToGbk(QStringLiteral("王工程师")) + "\r\n"));
    SystemSettings expected = s;
    expected.giColorIndex = 17; // read back from a section it was not written to
    EXPECT_EQ(ReadSettingsFile(Path()), expected);
}

// Each CR and LF in a text is written as a space, so "a\r\n[SetParam]" becomes "a  [SetParam]"
// with two spaces. Neither text can start a header or key line, so `iSwitchType` keeps its
// default.
TEST_F(SettingsFile, ALineBreakInATextCannotInjectAKey) {
    SystemSettings s;
    s.strTestUser.Set("a\r\n[SetParam]");
    s.strTestAdd.Set("b\niSwitchType=1");
    ASSERT_TRUE(WriteSettingsFile(Path(), s));
    const SystemSettings back = ReadSettingsFile(Path());
    EXPECT_EQ(back.params.iSwitchType, 0);
    EXPECT_EQ(back.strTestUser.Bytes(), "a  [SetParam]");
    EXPECT_EQ(back.strTestAdd.Bytes(), "b iSwitchType=1");
}

// The parent directories do not exist, so the write fails and fills `error` with a message.
TEST_F(SettingsFile, UnwritableLocationFailsWithAReason) {
    QString error;
    EXPECT_FALSE(WriteSettingsFile(dir.filePath("no/such/dir/SystemFile.ini"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// `LoadSettings` puts parameters and texts into `dc.record` and the other values into
// `dc.settings`. `SaveSettings` writes from both, so one change in each must show up in the bytes.
TEST_F(SettingsFile, ParametersAndTextsTravelThroughTheCurrentRecord) {
    Put("[SetParam]\r\niSwitchType=1\r\niSampleBurst=25\r\n[RestParam]\r\nstrTestUser=Li\r\n");
    LoadSettings(Path());
    DataCenter& dc = UDataCenter();
    EXPECT_EQ(dc.record.params.iSwitchType, 1);
    EXPECT_EQ(dc.record.params.iSampleBurst, 25);
    EXPECT_EQ(dc.record.strTestUser.Bytes(), "Li");

    // An opened test with switch type 1 and step 17 becomes the next run's default.
    dc.record.params.iTestStep = 17;
    dc.record.strTestAdd.Set("Site 4");
    dc.settings.gRColor = 10;
    ASSERT_TRUE(SaveSettings(Path()));
    const QByteArray written = Content();
    EXPECT_TRUE(written.contains("\r\niSwitchType=1\r\n"));
    EXPECT_TRUE(written.contains("\r\niTestStep=17\r\n"));
    EXPECT_TRUE(written.contains("\r\nstrTestAdd=Site 4\r\n"));
    EXPECT_TRUE(written.contains("\r\ngRColor=10\r\n"));
    // Resets the shared data centre so later tests start from defaults.
    dc = DataCenter{};
}

// A file grown large by other programs' keys is read whole and written
// back whole: nothing of it is lost.
TEST_F(SettingsFile, ALargeFileIsReadAndWrittenWhole) {
    // Numbered keys keep every line distinct. Lines are added until the filler reaches at least
    // the given size.
    QByteArray filler;
    for (int i = 0; filler.size() < 1170174; ++i)
        filler += "key" + QByteArray::number(i) + "=what another program keeps here\r\n";
    Put("[Other]\r\n" + filler +
        "[Communication]\r\ngiCommPort=5\r\n[RestParam]\r\nstrTestUser=Li\r\n"
        "[Language]\r\nLanguage=en\r\n");
    SystemSettings s = ReadSettingsFile(Path());
    EXPECT_EQ(s.giCommPort, 5);
    EXPECT_EQ(s.strTestUser.Bytes(), "Li");
    // Keys after the large filler, including the `[Language]` section, are still found.
    EXPECT_EQ(s.language, QStringLiteral("en"));
    s.gRColor = 10;
    ASSERT_TRUE(WriteSettingsFile(Path(), s));
    // The filler comes back byte for byte, still between `[Other]` and `[Communication]`.
    EXPECT_TRUE(Content().contains("[Other]\r\n" + filler + "[Communication]\r\n"));
    EXPECT_EQ(ReadSettingsFile(Path()), s);
}

// One that cannot be read whole is never written over, not even once it
// could be: what was read in its place were only the defaults.
TEST_F(SettingsFile, AFileNotReadWholeIsNeverWrittenOver) {
    const QByteArray small = "[Communication]\r\ngiCommPort=5\r\n";
    Put(small);
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file is now one byte over `kMaxSettingsFileSize`.
        ASSERT_TRUE(file.resize(kMaxSettingsFileSize + 1)); // sparse: no disk taken
    }
    const SystemSettings s = ReadSettingsFile(Path());
    // 1 is the default port, so the 5 at the start of the file was not used: the oversized file
    // was not parsed at all.
    EXPECT_EQ(s.giCommPort, 1);
    EXPECT_TRUE(s.unreadFile.contains("more than")) << s.unreadFile.toStdString();
    QString error;
    // Writing over it is refused with a reason, and its size stays as it was.
    EXPECT_FALSE(WriteSettingsFile(Path(), SystemSettings{}, &error));
    EXPECT_TRUE(error.contains("left as it is")) << error.toStdString();
    EXPECT_EQ(QFileInfo(Path()).size(), kMaxSettingsFileSize + 1);

    // The window's load and save, the file cut back to its settings between.
    LoadSettings(Path());
    Put(small);
    EXPECT_FALSE(SaveSettings(Path(), &error));
    EXPECT_EQ(Content(), small);
    // Clears the shared state, including that note, for the tests that follow.
    UDataCenter() = DataCenter{};
}
