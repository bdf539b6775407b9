#pragma once

#include "Archive.h"

#include <QAbstractTableModel>

// The rows of an archive list, as the archive window shows them.
class ArchiveModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Place, Device, User, Step, Source, Markers, Baseline, Conflicts, Columns };
    using QAbstractTableModel::QAbstractTableModel;

    void SetTests(QList<ArchivedTest> tests);
    const ArchivedTest& TestAt(int row) const { return tests_.at(row); }

    // The archive's order for a column; none for a column the archive
    // cannot sort by.
    static std::optional<ArchiveFilter::Sort> SortOf(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ArchivedTest> tests_;
};

// The open conflicts of one test and the value the engineer picks for each
// field. A pick is written only over the heads it was made among: when the
// archive has changed meanwhile, nothing is settled and the choice is shown again.
class ConflictPicks {
public:
    struct Field {
        QString field;
        QList<Revision> heads; // by their time, oldest first
        int picked = -1;       // index into heads
    };

    // Reads the conflicts of `id`; false, with the archive's reason in
    // Error(), when they cannot be read.
    bool Load(Archive& archive, const QString& id);
    const QString& TestId() const { return id_; }
    const QList<Field>& Fields() const { return fields_; }
    const QString& Error() const { return error_; }

    void Pick(int field, int head);
    bool AnyPicked() const;

    // Settles each picked field. False, with the reason in Error(), when the
    // archive could not be read or written, or when its heads changed since
    // Load: then the conflicts are read again and nothing is written.
    bool Settle(Archive& archive);
    enum class Failure { None, Read, Write, Changed };
    Failure LastFailure() const { return failure_; }

    // What a person reads of a field and of a revision.
    static QString FieldName(const QString& field);
    static QString ValueText(const QString& field, const QString& value);
    static QString HowText(const QString& how);
    static QString WhenText(const QDateTime& setAt); // local time
    static QString OriginText(const Archive& archive, const QString& origin);

private:
    QString id_, error_;
    QList<Field> fields_;
    Failure failure_ = Failure::None;
};
