/*
 * Reads and writes the program's settings as a sectioned profile file. SettingsFileBytes loads the
 * raw bytes, refusing anything but a regular file and anything past kMaxSettingsFileSize.
 * ReadSettingsFile parses those bytes once, looks every key of kReadKeys up through Reader, and
 * falls back field by field to a default-built SystemSettings. SettingsFileContent gathers every
 * value and sets them all at once over the parsed existing content, so other sections and keys
 * pass through. WriteSettingsFile writes only when the file could be read whole both when the
 * settings were loaded and now.
 */
#include "Settings.h"

#include "FileTarget.h"
#include "NativeFile.h"
#include "ProfileFile.h"

#include <QFile>
#include <algorithm>
#include <charconv>

namespace {

// A decimal integer that fits 32 bits, else nothing.
std::optional<qint32> ParseInt(const QByteArray& text) {
    const char* first = text.constData();
    const char* last = first + text.size();
    // std::from_chars accepts '-' but not '+', so one leading '+' is skipped by hand. It is kept
    // when a '-' follows, so "+-5" fails instead of reading as -5. A lone "+" is left empty and is
    // rejected below.
    if (first != last && *first == '+' && (last - first < 2 || first[1] != '-'))
        ++first;
    qint32 value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be consumed: "12abc" stops at 'a' and gives nothing. Out-of-range text
    // such as "3000000000" sets ec and gives nothing. Empty text gives nothing.
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

// Every key the settings are read from.
const QList<ProfileKey> kReadKeys = {
    {"SetParam", "iSwitchType"},
    {"SetParam", "iTestMode"},
    {"SetParam", "iTestStep"},
    {"SetParam", "iSampleLength"},
    {"SetParam", "iChargeTime"},
    {"SetParam", "iSeriesType"},
    {"SetParam", "iSampleBurst"},
    {"SetParam", "iSamplePoint"},
    {"RestParam", "strTestUser"},
    {"RestParam", "strTestAdd"},
    {"Chart", "gRColor"},
    {"Chart", "gGColor"},
    {"Chart", "gBColor"},
    {"Chart", "gbInverted"},
    {"Communication", "giCommStyle"},
    {"Communication", "giCommPort"},
    {"Communication", "giBaudRate"},
    {"Communication", "giColorIndex"},
    {"Archive", "RestoreMarkers"},
    {"Language", "Language"},
};

// The values of kReadKeys, looked up in one pass over the file: a large
// file is read once, not once a key.
struct Reader {
    // Holds one entry per key of kReadKeys, in the same order, because Value indexes it with the
    // position it finds in kReadKeys.
    QList<std::optional<QByteArray>> values;

    // Searches linearly for the key's position in kReadKeys. A key that is not listed trips the
    // assertion in debug builds and otherwise reads as absent.
    std::optional<QByteArray> Value(const char* section, const char* key) const {
        for (qsizetype i = 0; i < kReadKeys.size(); ++i)
            if (kReadKeys[i].section == section && kReadKeys[i].key == key)
                return values[i];
        Q_ASSERT_X(false, "Reader", "a key not in kReadKeys");
        return std::nullopt;
    }
    qint32 Int(const char* section, const char* key, qint32 fallback) const {
        const auto text = Value(section, key);
        const auto value = text ? ParseInt(*text) : std::nullopt;
        // An absent key and unparsable text both give `fallback`.
        return value.value_or(fallback);
    }
    // 8-bit fields keep the low byte of whatever integer the file holds.
    quint8 Byte(const char* section, const char* key, quint8 fallback) const {
        // Example: "300" gives 300 & 0xFF = 44, and "-1" gives 255. A fallback that fits in a byte
        // comes back unchanged.
        return quint8(Int(section, key, fallback) & 0xFF);
    }
    QByteArray Text(const char* section, const char* key) const {
        return Value(section, key).value_or(QByteArray());
    }
};

// A line break inside a value would start a new key when the file is read.
QByteArray OneLine(QByteArray text) {
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return text;
}

} // namespace

QByteArray SettingsFileBytes(const QString& path, QString* unread) {
    const auto fail = [unread](const QString& why) {
        if (unread)
            *unread = why;
        return QByteArray();
    };
    // Only a regular file is opened: a FIFO would block the start, a device
    // could deliver without end.
    QFile file;
    QString error;
    switch (OpenToRead(path, file, &error)) {
    case FileKind::Missing:
        // No file is not a failure: `unread` stays empty, so a later write may create the file.
        return {};
    case FileKind::Folder:
    case FileKind::Other:
        // A folder or anything else that is not a regular file is reported with TargetRefusal's
        // text and is never read.
        return fail(TargetRefusal(path));
    case FileKind::Regular:
        break;
    }
    // The path is a regular file that OpenToRead still could not open; its error text is passed
    // on.
    if (!file.isOpen())
        return fail(QStringLiteral("cannot be read: %1").arg(error));
    const auto tooLarge = [&fail](qint64 size) {
        return fail(QStringLiteral("holds %1 bytes, more than the %2 a settings file is read up to")
                        .arg(size)
                        .arg(kMaxSettingsFileSize));
    };
    if (file.size() > kMaxSettingsFileSize)
        return tooLarge(file.size());
    // Read in pieces to the end, which may lie beyond the size seen: the
    // file may be growing.
    constexpr qint64 kPiece = 1 << 20;
    QByteArray bytes;
    bytes.reserve(file.size() + 1);
    for (;;) {
        const qsizetype had = bytes.size();
        // Each piece is at most 1 MiB and never takes the buffer past kMaxSettingsFileSize + 1
        // bytes. A file that grows past the limit therefore shows up as at most one byte over it,
        // and nothing more is read. Example: with had at 256 MiB, the room left is 1 byte.
        bytes.resize(had + qsizetype(std::min(kPiece, kMaxSettingsFileSize + 1 - had)));
        const qint64 got = file.read(bytes.data() + had, bytes.size() - had);
        if (got < 0)
            return fail(QStringLiteral("cannot be read: %1").arg(file.errorString()));
        // Shrinks back to what was actually read. A short read just loops for the next piece.
        bytes.resize(had + qsizetype(got));
        if (bytes.size() > kMaxSettingsFileSize)
            return tooLarge(bytes.size());
        // A zero read is the end. An empty file returns empty bytes with `unread` untouched.
        if (got == 0)
            return bytes;
    }
}

SystemSettings ReadSettingsFile(const QString& path) {
    SystemSettings s;
    // On failure SettingsFileBytes fills s.unreadFile and returns empty bytes, so every field
    // below takes its default.
    const Reader in{ProfileFile::Parse(SettingsFileBytes(path, &s.unreadFile)).Values(kReadKeys)};
    const SystemSettings d;
    s.params.iSwitchType = in.Byte("SetParam", "iSwitchType", d.params.iSwitchType);
    s.params.iTestMode = in.Byte("SetParam", "iTestMode", d.params.iTestMode);
    s.params.iTestStep = in.Byte("SetParam", "iTestStep", d.params.iTestStep);
    s.params.iSampleLength = in.Byte("SetParam", "iSampleLength", d.params.iSampleLength);
    s.params.iChargeTime = in.Byte("SetParam", "iChargeTime", d.params.iChargeTime);
    s.params.iSeriesType = in.Byte("SetParam", "iSeriesType", d.params.iSeriesType);
    // The two 32-bit parameters go through Int, not Byte, so they keep their full range.
    s.params.iSampleBurst = in.Int("SetParam", "iSampleBurst", d.params.iSampleBurst);
    s.params.iSamplePoint = in.Int("SetParam", "iSamplePoint", d.params.iSamplePoint);
    s.strTestUser.Set(in.Text("RestParam", "strTestUser"));
    s.strTestAdd.Set(in.Text("RestParam", "strTestAdd"));
    s.gRColor = in.Byte("Chart", "gRColor", d.gRColor);
    s.gGColor = in.Byte("Chart", "gGColor", d.gGColor);
    s.gBColor = in.Byte("Chart", "gBColor", d.gBColor);
    // Any nonzero integer reads as true; absent or unparsable text keeps the default.
    s.gbInverted = in.Int("Chart", "gbInverted", d.gbInverted) != 0;
    s.giCommStyle = in.Int("Communication", "giCommStyle", d.giCommStyle);
    s.giCommPort = in.Int("Communication", "giCommPort", d.giCommPort);
    s.giBaudRate = in.Int("Communication", "giBaudRate", d.giBaudRate);
    // Read from "Communication" but written to "RestParam": the file format
    // other installations already hold, kept as it is.
    s.giColorIndex = in.Int("Communication", "giColorIndex", d.giColorIndex);
    // An absent key leaves restoreMarkers unset, so it is not written back. A present but
    // unparsable value becomes false through the fallback of 0.
    if (in.Value("Archive", "RestoreMarkers"))
        s.restoreMarkers = in.Int("Archive", "RestoreMarkers", 0) != 0;
    // A present but blank key still sets language, to an empty string.
    if (const auto language = in.Value("Language", "Language"))
        s.language = QString::fromLatin1(*language).trimmed();
    return s;
}

QByteArray SettingsFileContent(const SystemSettings& s, const QByteArray& existing) {
    // Set together: one pass over a large file, not one a key.
    QList<std::pair<ProfileKey, QByteArray>> values;
    const auto text = [&values](const char* section, const char* key, const QByteArray& value) {
        values.append({ProfileKey{section, key}, value});
    };
    // Integers are written as plain decimal text, which ParseInt reads back.
    const auto put = [&text](const char* section, const char* key, qint64 value) {
        text(section, key, QByteArray::number(value));
    };
    put("SetParam", "iSwitchType", s.params.iSwitchType);
    put("SetParam", "iTestMode", s.params.iTestMode);
    put("SetParam", "iTestStep", s.params.iTestStep);
    put("SetParam", "iSampleLength", s.params.iSampleLength);
    put("SetParam", "iChargeTime", s.params.iChargeTime);
    put("SetParam", "iSeriesType", s.params.iSeriesType);
    put("SetParam", "iSampleBurst", s.params.iSampleBurst);
    put("SetParam", "iSamplePoint", s.params.iSamplePoint);
    text("RestParam", "strTestUser", OneLine(s.strTestUser.Bytes()));
    text("RestParam", "strTestAdd", OneLine(s.strTestAdd.Bytes()));
    put("RestParam", "giColorIndex", s.giColorIndex);
    put("Chart", "gRColor", s.gRColor);
    put("Chart", "gGColor", s.gGColor);
    put("Chart", "gBColor", s.gBColor);
    put("Chart", "gbInverted", s.gbInverted ? 1 : 0);
    put("Communication", "giCommStyle", s.giCommStyle);
    put("Communication", "giCommPort", s.giCommPort);
    put("Communication", "giBaudRate", s.giBaudRate);
    // Unset optionals add no key, so a file that never had these keys gains none.
    if (s.restoreMarkers)
        put("Archive", "RestoreMarkers", *s.restoreMarkers ? 1 : 0);
    if (s.language)
        text("Language", "Language", s.language->toLatin1());
    // Setting the values on the parsed existing content keeps every other section and key it
    // holds. Empty `existing` yields a file of these keys alone.
    ProfileFile out = ProfileFile::Parse(existing);
    out.SetValues(values);
    return out.Serialize();
}

bool WriteSettingsFile(const QString& path, const SystemSettings& settings, QString* error) {
    const auto keep = [error](const QString& why) {
        if (error)
            *error = QStringLiteral("left as it is: it could not be read whole (%1)").arg(why);
        return false;
    };
    // A file that failed to load is refused even if it reads now: the settings hold defaults in
    // place of its values.
    if (!settings.unreadFile.isEmpty())
        return keep(settings.unreadFile);
    QString unread;
    // Read again now, because the file may have changed since the settings were read. A missing
    // file gives empty bytes and no reason, so a new file is written.
    const QByteArray existing = SettingsFileBytes(path, &unread);
    if (!unread.isEmpty())
        return keep(unread);
    return WriteWholeFile(path, SettingsFileContent(settings, existing), error);
}
