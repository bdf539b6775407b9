#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// One line of a profile file as it reads. Views into the line given.
struct ProfileLine {
    enum Kind { Other, Section, Entry } kind = Other;
    QByteArrayView name;  // the section or key name, trimmed
    QByteArrayView value; // an entry's text after '=', trimmed, quotes kept
    bool closed = false;  // a section name's ']' was there
    QByteArrayView after; // what follows a section's ']', trimmed

    // Blanks around names, '=' and values are dropped; a line starting with
    // ';' is a comment.
    static ProfileLine Of(QByteArrayView line);
    // A value in matching quotes without them.
    static QByteArrayView Unquoted(QByteArrayView value);
};

// The lines of a text one by one: CRLF or LF ends, the end of the last
// line is no line of its own.
class ProfileLines {
public:
    explicit ProfileLines(QByteArrayView text) : text_(text) {}
    // The next line without its end; false after the last.
    bool Next(QByteArrayView& line);
    qsizetype Number() const { return number_; } // of the last line given, from 1

private:
    QByteArrayView text_;
    qsizetype at_ = 0;
    qsizetype number_ = 0;
};

// The text of a profile file the parser reads: a UTF-8 byte-order mark is
// dropped, UTF-16 with its mark becomes UTF-8, anything else (ANSI, UTF-8)
// stays as it is. Nothing, and the reason in `why`, for bytes that cannot
// be such a text: UTF-32, broken UTF-16, or a NUL byte anywhere.
std::optional<QByteArray> ProfileText(const QByteArray& bytes, QString* why = nullptr);

// At most the first 80 bytes of a line of a file, shown: for a message that
// names a bad line without repeating all of a long one.
QString ShownLine(QByteArrayView line);

// A key of a profile file: the section it is in and its name.
struct ProfileKey {
    QByteArray section, key;
};

// A Windows profile (.ini) file held as its text, so that writing a key
// keeps everything else of the file as it was. Section and key names match
// without regard to ASCII letter case; the first match wins, as on Windows.
// Each lookup or change is one pass over the text and nothing is held per
// line, so a file of any size costs about its size, twice while it is
// changed: many keys are best looked up or set together.
class ProfileFile {
public:
    ProfileFile() = default;
    // CRLF or LF line ends; see ProfileLine for the rest; a value in
    // matching quotes loses them. Anything else a line holds is kept and
    // passed over.
    static ProfileFile Parse(const QByteArray& content);

    std::optional<QByteArray> Value(const QByteArray& section, const QByteArray& key) const;
    // Value of each key, in the order given.
    QList<std::optional<QByteArray>> Values(const QList<ProfileKey>& keys) const;

    // Replaces the key's line, or adds it at the end of its section (after
    // its last line that is not blank); a missing section is added at the
    // end of the file.
    void SetValue(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    // As SetValue for each, in the order given.
    void SetValues(const QList<std::pair<ProfileKey, QByteArray>>& values);

    // The lines joined with CRLF, the last one ended too.
    QByteArray Serialize() const;

private:
    QByteArray text_;
    bool crlf_ = false; // every line of text_ ends in CRLF: as Serialize gives it
};
