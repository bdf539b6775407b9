/*
 * Parses a judge profile from its text, writes a profile back as text, and reads one from a path
 * that must be a regular file. One table built by KeysOf ties each section and key name to its
 * accepted range, its scale and the field it fills. Parsing, the list of names in error messages
 * and the text writer all walk that same table. ParseJudgeProfile stops at the first bad line and
 * names it by number. ReadJudgeProfile checks the file's kind and size before handing its bytes to
 * the parser.
 */
#include "JudgeProfile.h"

#include "NativeFile.h"
#include "ProfileFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <cmath>
#include <vector>

namespace {

// kSections counts the sections and sizes kSectionNames; the parser holds -1 while no section has
// been seen.
enum Section { kTolerances, kMaker, kSections };
const char* const kSectionNames[kSections] = {"Tolerances", "Maker"};

// low and high bound the number as written in the file, before scaling, and exactly one of value
// and maybe is set; scale turns the written number into the stored one, so Time=20 is stored as
// 0.20.
struct Key {
    Section section;
    const char* name;
    double low, high;
    double* value = nullptr;                // a tolerance, always set
    std::optional<double>* maybe = nullptr; // a maker's value, set when given
    double scale = 1;
};

// The keys point into p and campaignMinimum, so they are valid only while both live;
// campaignMinimum is a double because every Key writes a double, and callers convert it back to
// the profile's int.
std::vector<Key> KeysOf(JudgeProfile& p, double& campaignMinimum) {
    std::vector<Key> keys = {
        {kTolerances, "Time", 0, 1000, &p.timeTolerance, nullptr, 0.01},
        {kTolerances, "TimeFloor", 0, 1000, &p.timeFloorMs},
        {kTolerances, "Resistance", 0, 1000, &p.resistanceTolerance, nullptr, 0.01},
        {kTolerances, "SyncFactor", 0, 1000, &p.syncFactor},
        {kTolerances, "SyncFloor", 0, 1000, &p.syncFloorMs},
        {kTolerances, "CampaignMinimum", 2, 1000, &campaignMinimum},
    };
    // Each maker time has a Min and a Max key, both limited to 0 through 268.8 ms.
    const char* const times[4][2] = {
        {"T1Min", "T1Max"}, {"T2Min", "T2Max"}, {"T3Min", "T3Max"}, {"TMin", "TMax"}};
    for (int i = 0; i < 4; ++i) {
        keys.push_back({kMaker, times[i][0], 0, 268.8, nullptr, &p.timeMin[i]});
        keys.push_back({kMaker, times[i][1], 0, 268.8, nullptr, &p.timeMax[i]});
    }
    keys.push_back({kMaker, "R1", 0, 655.35, nullptr, &p.nameplate[0]});
    keys.push_back({kMaker, "R2", 0, 655.35, nullptr, &p.nameplate[1]});
    keys.push_back({kMaker, "Sync", 0, 268.8, nullptr, &p.syncLimitMs});
    return keys;
}

// Case is ignored, so "[tolerances]" and "time=" match.
bool Same(QByteArrayView a, const char* b) {
    return a.compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

// A value's text without the comment after it and without quotes.
QByteArrayView ValueText(QByteArrayView value) {
    // Everything from the first ';' on is dropped and the rest trimmed, so "20 ; percent" gives
    // "20".
    if (const qsizetype comment = value.indexOf(';'); comment >= 0)
        value = value.first(comment).trimmed();
    return ProfileLine::Unquoted(value);
}

// Lists one section's keys in table order, for the message about an unknown key.
QString Names(const std::vector<Key>& keys, Section section) {
    QStringList names;
    for (const Key& key : keys)
        if (key.section == section)
            names << QLatin1String(key.name);
    return names.join(QStringLiteral(", "));
}

} // namespace

std::optional<JudgeProfile> ParseJudgeProfile(const QByteArray& content, QString* why) {
    // Every error returns through here, and `why` is filled only when it is not null.
    const auto fail = [why](const QString& reason) -> std::optional<JudgeProfile> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QString reason;
    const std::optional<QByteArray> text = ProfileText(content, &reason);
    if (!text)
        return fail(reason);
    JudgeProfile profile;
    // Starts at the profile's default, so a profile without CampaignMinimum keeps it.
    double campaignMinimum = profile.campaignMinimum;
    std::vector<Key> keys = KeysOf(profile, campaignMinimum);
    // Remembers the first line of each key so a repeat can name both lines; the pointers stay
    // valid because keys is never resized after this.
    QHash<const Key*, qsizetype> given; // the line each key was on
    int section = -1;
    ProfileLines lines(*text);
    for (QByteArrayView raw; lines.Next(raw);) {
        const QString at =
            QCoreApplication::translate("JudgeProfile", "第 %1 行：").arg(lines.Number());
        const ProfileLine line = ProfileLine::Of(raw);
        if (line.kind == ProfileLine::Other) {
            const QByteArrayView trimmed = raw.trimmed();
            // Blank lines and lines starting with ';' are skipped; any other line that is neither
            // a section nor a key fails.
            if (trimmed.isEmpty() || trimmed.startsWith(';'))
                continue;
            return fail(at + QCoreApplication::translate("JudgeProfile",
                                                         "“%1”既不是 [节]，也不是 键=值 或 ; 注释")
                                 .arg(ShownLine(trimmed)));
        }
        if (line.kind == ProfileLine::Section) {
            // A section line must close its bracket and have nothing after it but a comment.
            if (!line.closed || !(line.after.isEmpty() || line.after.startsWith(';')))
                return fail(at + QCoreApplication::translate("JudgeProfile", "“%1”不是 [节] 行")
                                     .arg(ShownLine(raw.trimmed())));
            // Reset before matching, so an unknown name leaves -1 and fails below.
            section = -1;
            for (int s = 0; s < kSections; ++s)
                if (Same(line.name, kSectionNames[s]))
                    section = s;
            if (section < 0)
                return fail(
                    at + QCoreApplication::translate(
                             "JudgeProfile", "未知的节 [%1]；判定方案只有 [Tolerances] 和 [Maker]")
                             .arg(ShownLine(line.name)));
            continue;
        }
        if (section < 0)
            return fail(at + QCoreApplication::translate("JudgeProfile", "%1 出现在所有节之前")
                                 .arg(ShownLine(raw.trimmed())));
        const char* const sectionName = kSectionNames[section];
        Key* key = nullptr;
        // A key matches only within the current section, so Time under [Maker] is unknown.
        for (Key& k : keys)
            if (k.section == section && Same(line.name, k.name))
                key = &k;
        if (!key)
            return fail(at +
                        QCoreApplication::translate("JudgeProfile", "[%2] 中没有 %1；可用的有 %3")
                            .arg(ShownLine(line.name), QLatin1String(sectionName),
                                 Names(keys, Section(section))));
        if (const auto first = given.constFind(key); first != given.cend())
            return fail(
                at + QCoreApplication::translate("JudgeProfile", "%1 重复给出（第一次在第 %2 行）")
                         .arg(QLatin1String(key->name))
                         .arg(first.value()));
        // Recorded before the empty-value check, so a key given empty still counts: giving it
        // again later fails.
        given.insert(key, lines.Number());
        const QByteArrayView value = ValueText(line.value);
        // An empty maker value leaves its optional unset; an empty tolerance keeps the default.
        if (value.isEmpty())
            continue; // left to the default
        bool ok = false;
        const double v = value.toByteArray().toDouble(&ok);
        // The range applies to the written number: Time=150 passes (0 to 1000) and is stored as
        // 1.5.
        if (!ok || !std::isfinite(v) || v < key->low || v > key->high)
            return fail(
                at +
                QCoreApplication::translate("JudgeProfile", "[%1] %2=%3：应为 %4 到 %5 之间的数")
                    .arg(QLatin1String(sectionName), QLatin1String(key->name), ShownLine(value))
                    .arg(key->low)
                    .arg(key->high));
        if (key->value)
            *key->value = v * key->scale;
        else
            *key->maybe = v;
    }
    // int() truncates, so CampaignMinimum=5.9 gives 5; the range check already kept it at 2 or
    // more.
    profile.campaignMinimum = int(campaignMinimum);
    const char* const times[] = {"T1", "T2", "T3", "T"};
    // Checked only after every line is read and only when both bounds are given, so this message
    // carries no line number.
    for (int i = 0; i < 4; ++i)
        if (profile.timeMin[i] && profile.timeMax[i] && *profile.timeMin[i] > *profile.timeMax[i])
            return fail(
                QCoreApplication::translate("JudgeProfile", "[Maker] %1Min=%2 大于 %1Max=%3")
                    .arg(QLatin1String(times[i]))
                    .arg(*profile.timeMin[i])
                    .arg(*profile.timeMax[i]));
    return profile;
}

std::optional<JudgeProfile> ReadJudgeProfile(const QString& path, QString* why) {
    const auto fail = [why](const QString& reason) -> std::optional<JudgeProfile> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The kind is known before anything is opened: opening a FIFO would
    // wait for a writer.
    QFile file;
    QString error;
    // OpenToRead reports the kind before opening; only a regular file goes on to be read.
    switch (OpenToRead(path, file, &error)) {
    case FileKind::Missing:
        return fail(QCoreApplication::translate("JudgeProfile", "没有这个文件"));
    case FileKind::Folder:
        return fail(QCoreApplication::translate("JudgeProfile", "是文件夹，不是判定方案文件"));
    case FileKind::Other: {
        const QString kind = SpecialKindName(path);
        return fail(
            (kind.isEmpty()
                 ? QCoreApplication::translate("JudgeProfile", "不是普通文件")
                 : QCoreApplication::translate("JudgeProfile", "是%1，不是普通文件").arg(kind)) +
            QCoreApplication::translate("JudgeProfile", "；判定方案只从普通文件读取"));
    }
    case FileKind::Regular:
        break;
    }
    // A regular file that could not be opened fails with the error OpenToRead gave.
    if (!file.isOpen())
        return fail(QCoreApplication::translate("JudgeProfile", "无法读取：%1").arg(error));
    // A profile is a few lines; a huge file is not one.
    constexpr qint64 kMaxProfileSize = 1 << 20;
    // Reads at most 1 MiB; a file of exactly 1 MiB passes because atEnd is then true, while one
    // byte more fails.
    const QByteArray content = file.read(kMaxProfileSize);
    if (content.size() == kMaxProfileSize && !file.atEnd())
        return fail(QCoreApplication::translate("JudgeProfile", "超过判定方案的上限（1 MiB）"));
    if (file.error() != QFileDevice::NoError)
        return fail(
            QCoreApplication::translate("JudgeProfile", "无法读取：%1").arg(file.errorString()));
    return ParseJudgeProfile(content, why);
}

QString JudgeProfileText(const JudgeProfile& profile) {
    // Works on a copy because KeysOf needs references it could write through.
    JudgeProfile p = profile;
    double campaignMinimum = p.campaignMinimum;
    const std::vector<Key> keys = KeysOf(p, campaignMinimum);
    QString text;
    for (const Section section : {kTolerances, kMaker}) {
        text +=
            section == kTolerances ? QStringLiteral("[Tolerances]\n") : QStringLiteral("[Maker]\n");
        for (const Key& key : keys) {
            // Unset maker values are left out, so parsing the text leaves them unset again.
            if (key.section != section || (key.maybe && !*key.maybe))
                continue;
            // Tolerances are divided by their scale and written with 15 significant digits:
            // timeTolerance 0.2 is written as Time=20.
            const double value = key.value ? *key.value / key.scale : **key.maybe;
            text += QStringLiteral("%1=%2\n").arg(QLatin1String(key.name),
                                                  QString::number(value, 'g', 15));
        }
    }
    return text;
}
