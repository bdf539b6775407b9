/*
 * Shows a list of archived tests as a flat Qt table and lets the user settle the archive's
 * conflicting field values for one test. ArchiveModel holds the rows given to SetTests and maps
 * each column to a sort key. ConflictPicks reads one test's conflicts from an Archive with Load,
 * then records a chosen revision per field with Pick. Settle reads the conflicts again and writes
 * the picks only if the picked fields still have the same competing revisions. The static text
 * helpers turn field names, values, times and origins into display text.
 */
#include "ArchiveModel.h"

#include "Helpers.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <algorithm>
#include <tuple>

// The reset brackets the swap so attached views drop every old row and index before the new list
// is read.
void ArchiveModel::SetTests(QList<ArchivedTest> tests) {
    beginResetModel();
    tests_ = std::move(tests);
    endResetModel();
}

// Maps a column to its sort key by position in the array. A column past the eight keys, or a
// negative one, gets nullopt and so no sort.
std::optional<ArchiveFilter::Sort> ArchiveModel::SortOf(int column) {
    using S = ArchiveFilter::Sort;
    static const S sorts[] = {S::Time, S::Place,  S::Device,  S::User,
                              S::Step, S::Source, S::Markers, S::Baseline};
    if (column >= 0 && column < int(std::size(sorts)))
        return sorts[column];
    return std::nullopt;
}

// A valid parent means a child of a row, and rows have none, so the table stays flat.
int ArchiveModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(tests_.size());
}

int ArchiveModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant ArchiveModel::data(const QModelIndex& index, int role) const {
    // Guards against an index left from before a reset that points past the current list.
    if (!index.isValid() || index.row() >= tests_.size())
        return {};
    const ArchivedTest& t = tests_[index.row()];
    // The conflict styling is checked before the display role is filtered, so colour, bold font
    // and tooltip reach the view only for this column.
    if (index.column() == Conflicts && t.conflicts > 0) {
        // Marked so that it is seen among many rows.
        if (role == Qt::ForegroundRole)
            return QColor(Qt::red);
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::ToolTipRole)
            return QCoreApplication::translate(
                       "ArchiveModel",
                       "%1 项内容在不同的测试档案中改成了不同的值，按“解决冲突...”选定保留的值")
                .arg(t.conflicts);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time:
        return t.time;
    case Place:
        return t.place;
    case Device:
        return t.device;
    case User:
        return t.user;
    case Step:
        return StepText(t.step);
    case Source: {
        // Translated here, not once: the language may be another by now.
        const QHash<QString, QString> names = {
            {QStringLiteral("live"), QCoreApplication::translate("ArchiveModel", "现场测试")},
            {QStringLiteral("history"), QCoreApplication::translate("ArchiveModel", "历史数据")},
            {QStringLiteral("fetch"), QCoreApplication::translate("ArchiveModel", "命令行上传")},
            {QStringLiteral("file"), QCoreApplication::translate("ArchiveModel", "数据文件")},
            {QStringLiteral("import"), QCoreApplication::translate("ArchiveModel", "导入")}};
        // A source with no known name is shown as its raw text.
        return names.value(t.source, t.source);
    }
    case Markers:
        return t.markers ? QCoreApplication::translate("ArchiveModel", "有") : QString();
    case Baseline:
        return t.baseline ? QCoreApplication::translate("ArchiveModel", "基准") : QString();
    case Conflicts:
        return t.conflicts > 0
                   ? QCoreApplication::translate("ArchiveModel", "冲突 %1 项").arg(t.conflicts)
                   : QString();
    }
    return {};
}

QVariant ArchiveModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // QT_TRANSLATE_NOOP only marks the titles for extraction. The translate call below looks them
    // up each time, so a language change shows without rebuilding the array.
    static const char* const titles[] = {QT_TRANSLATE_NOOP("ArchiveModel", "测试时间"),
                                         QT_TRANSLATE_NOOP("ArchiveModel", "测试地点"),
                                         QT_TRANSLATE_NOOP("ArchiveModel", "被试设备"),
                                         QT_TRANSLATE_NOOP("ArchiveModel", "测试人员"),
                                         QT_TRANSLATE_NOOP("ArchiveModel", "分接位置"),
                                         QT_TRANSLATE_NOOP("ArchiveModel", "来源"),
                                         QT_TRANSLATE_NOOP("ArchiveModel", "标记"),
                                         QT_TRANSLATE_NOOP("ArchiveModel", "基准"),
                                         QT_TRANSLATE_NOOP("ArchiveModel", "冲突")};
    return section >= 0 && section < Columns
               ? QCoreApplication::translate("ArchiveModel", titles[section])
               : QVariant();
}

// Clears the id, fields and error first, so a failed load leaves no picks from an earlier test.
// The read fails if the optional is empty or the archive reports any failure.
bool ConflictPicks::Load(Archive& archive, const QString& id) {
    id_ = id;
    fields_.clear();
    error_.clear();
    const auto conflicts = archive.Conflicts(id);
    if (!conflicts || archive.LastFailure() != Archive::Failure::None) {
        error_ = archive.Error();
        return false;
    }
    for (const Conflict& c : *conflicts) {
        Field f{c.field, c.heads};
        // Orders heads by time set, then id, so a pick's index points at the same revision each
        // time the same heads load.
        std::sort(f.heads.begin(), f.heads.end(), [](const Revision& a, const Revision& b) {
            return std::tie(a.setAt, a.id) < std::tie(b.setAt, b.id);
        });
        fields_ << f;
    }
    // The markers first, by phase, then what the test is of.
    std::sort(fields_.begin(), fields_.end(),
              [](const Field& a, const Field& b) { return a.field < b.field; });
    // The sort by name comes first, and the stable partition keeps that order inside both groups.
    // For example, remark, markers.b, device, markers.a becomes markers.a, markers.b, device,
    // remark.
    std::stable_partition(fields_.begin(), fields_.end(),
                          [](const Field& f) { return f.field.startsWith(u"markers."); });
    return true;
}

// A head of -1 takes a pick back. Out-of-range field or head indexes are ignored.
void ConflictPicks::Pick(int field, int head) {
    if (field >= 0 && field < fields_.size() && head >= -1 && head < fields_[field].heads.size())
        fields_[field].picked = head;
}

bool ConflictPicks::AnyPicked() const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [](const Field& f) { return f.picked >= 0; });
}

// Fails with Read if the conflicts cannot be read again, with Changed if a picked field no longer
// has the same heads, and with Write at the first pick the archive refuses. Picks written before
// that refusal stay written.
bool ConflictPicks::Settle(Archive& archive) {
    failure_ = Failure::None;
    error_.clear();
    const auto now = archive.Conflicts(id_);
    if (!now || archive.LastFailure() != Archive::Failure::None) {
        error_ = archive.Error();
        failure_ = Failure::Read;
        return false;
    }
    // Sorted ids make the comparison ignore order, so only the set of competing revisions matters.
    const auto headsOf = [](const QList<Revision>& heads) {
        QStringList ids;
        for (const Revision& r : heads)
            ids << r.id;
        ids.sort();
        return ids;
    };
    for (const Field& f : fields_) {
        const auto same = std::find_if(now->begin(), now->end(), [&](const Conflict& c) {
            return c.field == f.field && headsOf(c.heads) == headsOf(f.heads);
        });
        // A field with no pick can change without blocking the others.
        if (f.picked >= 0 && same == now->end())
            failure_ = Failure::Changed;
    }
    if (failure_ == Failure::Changed) {
        // Reloading drops every pick and clears the error, so the message is set after it.
        if (!Load(archive, id_))
            return failure_ = Failure::Read, false;
        failure_ = Failure::Changed;
        error_ = QCoreApplication::translate(
            "ArchiveModel", "冲突在此期间已有变化（例如同步了其他测试档案），请重新选择");
        return false;
    }
    // The pick indexes into the heads as sorted by Load.
    for (const Field& f : fields_)
        if (f.picked >= 0 && !archive.Settle(id_, f.field, f.heads[f.picked].id)) {
            error_ = archive.Error();
            failure_ = Failure::Write;
            return false;
        }
    return true;
}

// The first three marker fields name the phases by letter: index 1 gives "B相标记". A field not in
// either list is shown as its own name.
QString ConflictPicks::FieldName(const QString& field) {
    for (int p = 0; p < 3; ++p)
        if (field == QLatin1String(kMarkerFields[p]))
            return QCoreApplication::translate("ArchiveModel", "%1相标记").arg(QChar(u'A' + p));
    static const std::pair<const char*, const char*> names[] = {
        {kDeviceField, QT_TRANSLATE_NOOP("ArchiveModel", "被试设备")},
        {kReportField, QT_TRANSLATE_NOOP("ArchiveModel", "报告编号")},
        {kRemarkField, QT_TRANSLATE_NOOP("ArchiveModel", "备注")},
        {kBaselineField, QT_TRANSLATE_NOOP("ArchiveModel", "基准")}};
    for (const auto& [name, text] : names)
        if (field == QLatin1String(name))
            return QCoreApplication::translate("ArchiveModel", text);
    return field;
}

QString ConflictPicks::ValueText(const QString& field, const QString& value) {
    // A marker value that PhaseFromText cannot parse is shown as it stands. Otherwise its four
    // times are shown with one decimal each.
    if (field.startsWith(u"markers.")) {
        const auto t = PhaseFromText(value);
        if (!t)
            return value;
        return QCoreApplication::translate("ArchiveModel", "t1 %1  t2 %2  t3 %3  t4 %4 mS")
            .arg(FixedText((*t)[0], 1), FixedText((*t)[1], 1), FixedText((*t)[2], 1),
                 FixedText((*t)[3], 1));
    }
    // Only "1" reads as baseline; any other value, empty included, reads as not.
    if (field == QLatin1String(kBaselineField))
        return value == u"1" ? QCoreApplication::translate("ArchiveModel", "是基准")
                             : QCoreApplication::translate("ArchiveModel", "不是基准");
    return value.isEmpty() ? QCoreApplication::translate("ArchiveModel", "（空）") : value;
}

QString ConflictPicks::HowText(const QString& how) {
    if (how == u"hand")
        return QCoreApplication::translate("ArchiveModel", "手动");
    if (how == u"auto")
        return QCoreApplication::translate("ArchiveModel", "自动定位");
    return how;
}

// An invalid time gives empty text rather than a placeholder.
QString ConflictPicks::WhenText(const QDateTime& setAt) {
    return setAt.isValid() ? setAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           : QString();
}

// Another archive is named by the first eight characters of its origin.
QString ConflictPicks::OriginText(const Archive& archive, const QString& origin) {
    return origin == archive.Origin()
               ? QCoreApplication::translate("ArchiveModel", "本机测试档案")
               : QCoreApplication::translate("ArchiveModel", "测试档案 %1").arg(origin.left(8));
}
