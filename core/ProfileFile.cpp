/*
 * Reads and rewrites profile text as raw bytes. ProfileText first makes the bytes a UTF-8 or ANSI
 * text. ProfileFile keeps that text whole, ProfileLines cuts it into lines, and ProfileLine::Of
 * sorts each into section header, entry or other. Values and SetValues each make a single pass
 * over the lines, with the Sections helper mapping each requested key to a deduplicated section
 * and letting only the first header of each name count. SetValues rebuilds the text with CRLF
 * ends, which Serialize then returns unchanged.
 */
#include "ProfileFile.h"

#include "FileNames.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <algorithm>

namespace {

bool SameName(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether a line opens a section: the lines of other sections need no more.
bool OpensSection(QByteArrayView line) {
    // Spaces and tab through CR are skipped, and the line opens a section only when the first
    // other byte is '[': "  [A]" does, while an empty line does not.
    for (const char c : line)
        if (c != ' ' && (c < '\t' || c > '\r'))
            return c == '[';
    return false;
}

bool Blank(QByteArrayView line) {
    return line.trimmed().isEmpty();
}

std::optional<QByteArray> Refused(QString* why, const QString& reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

ProfileLine ProfileLine::Of(QByteArrayView line) {
    ProfileLine parts;
    const QByteArrayView text = line.trimmed();
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        parts.kind = Section;
        parts.closed = close >= 0;
        // An unclosed header "[abc" still gives the name "abc", with closed false; "[ Main ] x"
        // gives name "Main" and after "x".
        parts.name = text.sliced(1, (close < 0 ? text.size() : close) - 1).trimmed();
        if (close >= 0)
            parts.after = text.sliced(close + 1).trimmed();
    } else if (!text.startsWith(';')) {
        const qsizetype eq = text.indexOf('=');
        // A line starting with '=' has no name and stays Other.
        if (eq > 0) {
            parts.kind = Entry;
            parts.name = text.first(eq).trimmed();
            parts.value = text.sliced(eq + 1).trimmed();
        }
    }
    return parts;
}

QByteArrayView ProfileLine::Unquoted(QByteArrayView value) {
    if (value.size() >= 2) {
        const char first = value.front();
        // `"a"` becomes a, while `'x` and a lone `"` are kept as they are.
        if ((first == '"' || first == '\'') && value.back() == first)
            return value.sliced(1, value.size() - 2);
    }
    return value;
}

bool ProfileLines::Next(QByteArrayView& line) {
    if (at_ >= text_.size())
        return false;
    const qsizetype end = text_.indexOf('\n', at_);
    const qsizetype stop = end < 0 ? text_.size() : end;
    line = text_.sliced(at_, stop - at_);
    if (line.endsWith('\r'))
        line.chop(1);
    at_ = stop + 1;
    // Text ending in "\n" gives no empty last line, because at_ then equals the size; a lone
    // trailing "\r" is dropped here too. So "a\r\nb" gives "a" and "b", and "a\n" gives only "a".
    if (end < 0 && line.isEmpty())
        return false; // a lone CR after the last line end
    ++number_;
    return true;
}

std::optional<QByteArray> ProfileText(const QByteArray& bytes, QString* why) {
    const QByteArrayView view(bytes);
    // UTF-32 marks are tested first because the little-endian one begins with the same FF FE as
    // UTF-16LE.
    if (view.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) ||
        view.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return Refused(
            why, QCoreApplication::translate("ProfileFile",
                                             "以 UTF-32 保存，无法读取：请另存为 UTF-8 或 UTF-16"));
    QByteArray text;
    if (view.startsWith("\xEF\xBB\xBF")) {
        text = bytes.sliced(3);
    } else if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        if (view.size() % 2 != 0)
            return Refused(why, QCoreApplication::translate(
                                    "ProfileFile", "以 UTF-16 保存但不完整（字节数为奇数）"));
        QStringDecoder decode(view.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        // The two mark bytes are left out of the decoding.
        const QString decoded = decode(view.sliced(2));
        if (decode.hasError())
            return Refused(why, QCoreApplication::translate("ProfileFile",
                                                            "以 UTF-16 保存但不是有效的 UTF-16"));
        text = decoded.toUtf8();
    } else {
        text = bytes;
    }
    // The offset reported counts bytes of text, after a mark is dropped or UTF-16 converted, not
    // of the file's bytes.
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        return Refused(
            why, QCoreApplication::translate(
                     "ProfileFile", "第 %1 字节是 NUL：不是文本文件，或是没有字节序标记的 UTF-16")
                     .arg(nul));
    return text;
}

QString ShownLine(QByteArrayView line) {
    constexpr qsizetype kShown = 80;
    if (line.size() <= kShown)
        return VisibleText(FileNameFromNative(line));
    QByteArrayView cut = line.first(kShown);
    // A UTF-8 character the cut went through is left out whole.
    qsizetype lead = cut.size() - 1;
    // Steps back over at most three continuation bytes (10xxxxxx) to the byte that leads the last
    // character.
    while (lead > 0 && lead > cut.size() - 4 && (uchar(cut[lead]) & 0xC0) == 0x80)
        --lead;
    const uchar first = uchar(cut[lead]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // If a 3-byte character's first two bytes end the 80-byte cut, lead is 78 and 78 + 3 > 80, so
    // the cut shrinks to 78; a character that ends exactly at 80 is kept.
    if (lead + length > cut.size())
        cut.truncate(lead);
    return VisibleText(FileNameFromNative(cut)) + QStringLiteral("…");
}

ProfileFile ProfileFile::Parse(const QByteArray& content) {
    ProfileFile file;
    // crlf_ stays false, so Serialize re-ends the lines as they were read.
    file.text_ = content;
    return file;
}

namespace {

// The sections that keys are in, each once (names compared without case),
// and for each key the index of its section.
struct Sections {
    QList<QByteArrayView> names;
    // For key i, the index into names of its section.
    QList<qsizetype> of;

    explicit Sections(const QList<QByteArrayView>& sectionOfEach) {
        for (const QByteArrayView section : sectionOfEach) {
            qsizetype at = 0;
            while (at < names.size() && !SameName(names[at], section))
                ++at;
            if (at == names.size())
                names.append(section);
            of.append(at);
        }
    }

    // The index of the section a header opens when it is the first of its
    // name, else -1: only a section's first header counts.
    qsizetype Opened(QByteArrayView header, QList<bool>& seen) const {
        for (qsizetype s = 0; s < names.size(); ++s)
            if (!seen[s] && SameName(names[s], header)) {
                seen[s] = true;
                return s;
            }
        return -1;
    }
};

} // namespace

// current is -1 before any header and inside any section no key asks for. In those stretches only
// OpensSection looks at a line, so unrequested sections cost no parsing.
QList<std::optional<QByteArray>> ProfileFile::Values(const QList<ProfileKey>& keys) const {
    QList<QByteArrayView> sectionOfEach;
    for (const ProfileKey& k : keys)
        sectionOfEach.append(k.section);
    const Sections sections(sectionOfEach);
    QList<bool> seen(sections.names.size(), false);
    QList<std::optional<QByteArray>> values(keys.size());
    qsizetype current = -1;
    ProfileLines lines(text_);
    for (QByteArrayView raw; lines.Next(raw);) {
        if (current < 0 && !OpensSection(raw))
            continue;
        const ProfileLine line = ProfileLine::Of(raw);
        if (line.kind == ProfileLine::Section)
            current = sections.Opened(line.name, seen);
        else if (line.kind == ProfileLine::Entry && current >= 0)
            for (qsizetype i = 0; i < keys.size(); ++i)
                if (sections.of[i] == current && !values[i] && SameName(line.name, keys[i].key))
                    values[i] = ProfileLine::Unquoted(line.value).toByteArray();
    }
    return values;
}

std::optional<QByteArray> ProfileFile::Value(const QByteArray& section,
                                             const QByteArray& key) const {
    return Values({ProfileKey{section, key}}).front();
}

void ProfileFile::SetValues(const QList<std::pair<ProfileKey, QByteArray>>& values) {
    // A key set twice is set once, where it was first, as it was last.
    QList<std::pair<ProfileKey, QByteArray>> set;
    for (const auto& entry : values) {
        auto same = std::find_if(set.begin(), set.end(), [&entry](const auto& s) {
            return SameName(s.first.section, entry.first.section) &&
                   SameName(s.first.key, entry.first.key);
        });
        // Keys (S,k,1) then (s,K,2) become one entry with section S, key K and value 2, placed
        // where (S,k) stood.
        if (same == set.end())
            set.append(entry);
        else
            *same = {ProfileKey{same->first.section, entry.first.key}, entry.second};
    }
    QList<QByteArrayView> sectionOfEach;
    for (const auto& entry : set)
        sectionOfEach.append(entry.first.section);
    const Sections sections(sectionOfEach);
    QList<bool> seen(sections.names.size(), false), done(set.size(), false);

    QByteArray out;
    out.reserve(text_.size() + text_.size() / 16 + 64 * set.size() + 64);
    const auto put = [&out](QByteArrayView line) { out.append(line).append("\r\n"); };
    const auto putEntry = [&](qsizetype i) {
        // Written as key=value with no spaces or quotes, whatever the old line held.
        put(set[i].first.key + '=' + set[i].second);
        done[i] = true;
    };
    // Blank lines of a section are held back until a line with text follows:
    // keys added at its end go before the blanks that end it.
    QList<QByteArrayView> blanks;
    const auto flushBlanks = [&] {
        for (const QByteArrayView blank : blanks)
            put(blank);
        blanks.clear();
    };
    qsizetype current = -1;
    // Leaving a wanted section appends its keys that no line replaced, and only then the blank
    // lines held back. It runs at each header and once more at the end of the text.
    const auto endSection = [&] {
        if (current >= 0)
            for (qsizetype i = 0; i < set.size(); ++i)
                if (sections.of[i] == current && !done[i])
                    putEntry(i);
        flushBlanks();
    };
    ProfileLines lines(text_);
    for (QByteArrayView raw; lines.Next(raw);) {
        // Lines before the first header, or in sections no key asks for, are copied unparsed.
        if (current < 0 && !OpensSection(raw)) {
            put(raw);
            continue;
        }
        const ProfileLine line = ProfileLine::Of(raw);
        if (line.kind == ProfileLine::Section) {
            endSection();
            current = sections.Opened(line.name, seen);
            put(raw);
            continue;
        }
        // Blanks are held only inside wanted sections, since lines elsewhere never reach this
        // point.
        if (line.kind == ProfileLine::Other && Blank(raw)) {
            blanks.append(raw);
            continue;
        }
        flushBlanks();
        qsizetype match = -1;
        if (line.kind == ProfileLine::Entry)
            for (qsizetype i = 0; i < set.size() && match < 0; ++i)
                if (sections.of[i] == current && !done[i] && SameName(line.name, set[i].first.key))
                    match = i;
        if (match >= 0)
            putEntry(match);
        else
            put(raw);
    }
    endSection();
    // Sections not there yet, at the end, in the order first asked for.
    for (qsizetype s = 0; s < sections.names.size(); ++s) {
        if (seen[s])
            continue;
        put('[' + sections.names[s].toByteArray() + ']');
        for (qsizetype i = 0; i < set.size(); ++i)
            if (sections.of[i] == s)
                putEntry(i);
    }
    text_ = out;
    // Every line written by put ends in CRLF, so Serialize can return text_ unchanged.
    crlf_ = true;
}

void ProfileFile::SetValue(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value) {
    SetValues({{ProfileKey{section, key}, value}});
}

QByteArray ProfileFile::Serialize() const {
    if (crlf_)
        return text_;
    QByteArray out;
    out.reserve(text_.size() + text_.size() / 16);
    ProfileLines lines(text_);
    for (QByteArrayView line; lines.Next(line);)
        out.append(line).append("\r\n");
    return out;
}
