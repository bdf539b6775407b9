#pragma once

// What the archive's own files share of its SQL: not for its users.
#include "Archive.h"
#include "StatementWatch.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <algorithm>

namespace archive_sql {

// Each batch of a bulk add is one short transaction: a kill loses at most
// one batch, and another writer waits for no more than that.
inline constexpr int kBatch = 250;

inline QString Hex(const QString& text) {
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return {};
    return text;
}

// A LIKE pattern that finds `text` anywhere in a case-folded column, its own
// wildcards taken literally.
inline QString Containing(const QString& text) {
    QString escaped;
    for (QChar c : text.toCaseFolded()) {
        if (c == u'%' || c == u'_' || c == u'!')
            escaped += u'!';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// A text as a server takes it: PostgreSQL holds no NUL character, so each
// is shown as the symbol for one.
inline QString Storable(QString text) {
    return text.replace(QChar(0), QChar(0x2400));
}

// Empty texts are stored as empty, never as NULL.
inline QVariant Bound(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return value.toString().isNull() ? QString(QLatin1String("")) : Storable(value.toString());
    return value;
}

// Runs a prepared statement. A server prepares when asked to (and may wait
// for a lock then): a refused prepare keeps its own reason as the error.
inline bool Run(QSqlQuery& query) {
    return !query.lastError().isValid() && query.exec();
}

inline QString Placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(u", ");
}

inline const char* const kSortColumns[] = {"test_time", "place", "device", "user_name", "step",
                                           "source",    "added", "marks",  "id",        "baseline"};

inline const QString kTestColumns =
    QStringLiteral("id, test_time, user_name, place, step, switch_type, test_mode, sample_length, "
                   "charge_time, series_type, sample_burst, sample_point, source, added, file");

} // namespace archive_sql

// Arms the server's watch for one call of the archive, nested calls once.
class Watched {
public:
    explicit Watched(Archive& archive) : watch_(archive.watch_.get()) {
        if (watch_)
            watch_->Arm(StatementLimit(archive.options_.timeoutMs) +
                        Grace(archive.options_.timeoutMs));
    }
    ~Watched() {
        if (watch_)
            watch_->Disarm();
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    // The server's own time-outs speak first, with their reasons: a wait for
    // a lock, then a statement, then the watch for a server that cannot say.
    static int StatementLimit(int timeoutMs) { return timeoutMs + std::min(1000, timeoutMs / 4); }
    static int Grace(int timeoutMs) { return std::min(5000, timeoutMs / 2); }

private:
    StatementWatch* watch_;
};
