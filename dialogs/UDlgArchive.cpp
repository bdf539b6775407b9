/*
 * Builds the archive window. The filter widgets feed Filter(), and Refresh() turns that into one
 * archive query whose rows replace those of the ArchiveModel behind the grid. Most filter changes
 * call Refresh at once, but the three text fields restart a single-shot timer, so a burst of
 * typing yields a single query. Sorting is left to the archive: a header click only changes
 * sortColumn_ and descending_ and lists again. Refresh carries the selection and current row
 * across a reload by test id, and each button acts through the Archive on the current or selected
 * rows and then lists again so the grid shows what was written.
 */
#include "UDlgArchive.h"

#include "ArchiveModel.h"
#include "CampaignInputs.h"
#include "Helpers.h"
#include "JudgeProfile.h"
#include "Message.h"
#include "ParamLists.h"
#include "TestToJudge.h"
#include "UDlgConflicts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// Every widget is built before the final Refresh, because Refresh reads all the filter widgets and
// the grid's selection model. The model and the timer have the dialog as parent and go with it.
TFrmArchive::TFrmArchive(Archive& archive, std::function<void(const QString&, bool)> open,
                         QWidget* parent)
    : QDialog(parent), archive_(archive), open_(std::move(open)), model_(new ArchiveModel(this)),
      typing_(new QTimer(this)) {
    setWindowTitle(QCoreApplication::translate("UDlgArchive", "测试档案"));
    resize(900, 560);

    EdtPlace = new QLineEdit(this);
    EdtDevice = new QLineEdit(this);
    EdtUser = new QLineEdit(this);
    for (QLineEdit* edit : {EdtPlace, EdtDevice, EdtUser}) {
        edit->setClearButtonEnabled(true);
        // Each keystroke restarts the timer, so Refresh runs once, 150 ms after the last change.
        // qOverload picks the start() that takes no interval.
        connect(edit, &QLineEdit::textChanged, typing_, qOverload<>(&QTimer::start));
    }
    cbDates = new QCheckBox(QCoreApplication::translate("UDlgArchive", "测试日期"), this);
    // The range defaults to the last year up to today. Both edits stay disabled until the date box
    // is ticked, and Filter ignores them while it is not.
    EdtFrom = new QDateEdit(QDate::currentDate().addYears(-1), this);
    EdtTo = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* edit : {EdtFrom, EdtTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setEnabled(false);
        connect(edit, &QDateEdit::dateChanged, this, &TFrmArchive::Refresh);
    }
    // Toggling lists again at once, even though the dates themselves did not change.
    connect(cbDates, &QCheckBox::toggled, this, [this](bool on) {
        EdtFrom->setEnabled(on);
        EdtTo->setEnabled(on);
        Refresh();
    });
    cbStep = new QComboBox(this);
    // Index 0 means all steps, so Filter maps index n to step n-1. The items must therefore keep
    // the order TestStepItems gives them.
    cbStep->addItem(QCoreApplication::translate("UDlgArchive", "全部"));
    cbStep->addItems(TestStepItems());
    cbDirection = new QComboBox(this);
    // Filter reads index 1 as up, index 2 as down and index 0 as no direction.
    cbDirection->addItems({QCoreApplication::translate("UDlgArchive", "全部"), QStringLiteral("->"),
                           QStringLiteral("<-")});
    for (QComboBox* box : {cbStep, cbDirection})
        connect(box, &QComboBox::currentIndexChanged, this, &TFrmArchive::Refresh);
    cbConflicts = new QCheckBox(QCoreApplication::translate("UDlgArchive", "只看有冲突的"), this);
    cbConflicts->setToolTip(QCoreApplication::translate(
        "UDlgArchive", "只列出在不同的测试档案中改成了不同的值、尚未解决的测试"));
    connect(cbConflicts, &QCheckBox::toggled, this, &TFrmArchive::Refresh);
    typing_->setSingleShot(true);
    typing_->setInterval(150); // one query after a burst of typing
    connect(typing_, &QTimer::timeout, this, &TFrmArchive::Refresh);

    auto* filters = new QFormLayout;
    auto* line1 = new QHBoxLayout;
    line1->addWidget(EdtPlace);
    line1->addWidget(new QLabel(QCoreApplication::translate("UDlgArchive", "被试设备"), this));
    line1->addWidget(EdtDevice);
    line1->addWidget(new QLabel(QCoreApplication::translate("UDlgArchive", "测试人员"), this));
    line1->addWidget(EdtUser);
    filters->addRow(QCoreApplication::translate("UDlgArchive", "测试地点"), line1);
    auto* line2 = new QHBoxLayout;
    line2->addWidget(EdtFrom);
    line2->addWidget(new QLabel(QCoreApplication::translate("UDlgArchive", "至"), this));
    line2->addWidget(EdtTo);
    line2->addSpacing(16);
    line2->addWidget(new QLabel(QCoreApplication::translate("UDlgArchive", "分接位置"), this));
    line2->addWidget(cbStep);
    line2->addWidget(new QLabel(QCoreApplication::translate("UDlgArchive", "方向"), this));
    line2->addWidget(cbDirection);
    line2->addSpacing(16);
    line2->addWidget(cbConflicts);
    line2->addStretch();
    filters->addRow(cbDates, line2);

    Grid = new QTableView(this);
    Grid->setModel(model_);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->horizontalHeader()->setSortIndicatorShown(true);
    // Matches the initial sortColumn_ of 0 and descending_ of true, so the arrow agrees with the
    // first listing.
    Grid->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    Grid->horizontalHeader()->setSectionsClickable(true);
    // Every column in sight at the window's size, the conflicts last.
    for (const auto& [column, width] : {std::pair{ArchiveModel::Time, 150},
                                        {ArchiveModel::Place, 130},
                                        {ArchiveModel::Device, 170},
                                        {ArchiveModel::User, 90},
                                        {ArchiveModel::Step, 80},
                                        {ArchiveModel::Source, 80},
                                        {ArchiveModel::Markers, 50},
                                        {ArchiveModel::Baseline, 50}})
        Grid->setColumnWidth(column, width);
    // The archive sorts: a hundred thousand rows are never sorted here.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // For a column SortOf rejects, the indicator is set back to sortColumn_ and descending_,
        // and nothing is queried.
        if (!ArchiveModel::SortOf(column)) {
            // The archive has no order for it: the order stays.
            Grid->horizontalHeader()->setSortIndicator(
                sortColumn_, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
            return;
        }
        // A new column starts ascending, and a second click on the same column flips it. E.g. Time
        // descending, click Time gives ascending; then click Place gives Place ascending.
        descending_ = column == sortColumn_ ? !descending_ : false;
        sortColumn_ = column;
        Grid->horizontalHeader()->setSortIndicator(column, descending_ ? Qt::DescendingOrder
                                                                       : Qt::AscendingOrder);
        Refresh();
    });
    // A double click opens the test like the plain open button, without restoring markers.
    connect(Grid, &QTableView::doubleClicked, this, [this] { BtnOpenClick(false); });
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFrmArchive::CurrentChanged);
    // SetTests resets the model, which can leave the current index on another test or on none. The
    // settle button is therefore checked again after a reset as well as on each move of the
    // current row.
    connect(model_, &QAbstractItemModel::modelReset, this, &TFrmArchive::CurrentChanged);

    LblCount = new QLabel(this);
    cbRestore = new QCheckBox(QCoreApplication::translate("UDlgArchive", "打开时恢复标记"), this);
    cbRestore->setToolTip(
        QCoreApplication::translate("UDlgArchive", "打开测试时自动恢复测试档案中保存的光标"));
    BtnOpen = new QPushButton(QCoreApplication::translate("UDlgArchive", "打开"), this);
    BtnOpenMarkers =
        new QPushButton(QCoreApplication::translate("UDlgArchive", "打开并恢复标记"), this);
    BtnAnnotate = new QPushButton(QCoreApplication::translate("UDlgArchive", "编辑注释"), this);
    BtnExport = new QPushButton(QCoreApplication::translate("UDlgArchive", "导出数据文件"), this);
    BtnBaseline = new QPushButton(QCoreApplication::translate("UDlgArchive", "设为基准"), this);
    BtnBaseline->setToolTip(QCoreApplication::translate(
        "UDlgArchive", "把选中的测试作为其分接位置的基准（再按一次取消）"));
    BtnSettle = new QPushButton(QCoreApplication::translate("UDlgArchive", "解决冲突..."), this);
    BtnSettle->setToolTip(
        QCoreApplication::translate("UDlgArchive", "为选中测试中有冲突的每项内容选定保留的值"));
    // Only CurrentChanged enables it, and only when the current test has open conflicts.
    BtnSettle->setEnabled(false);
    BtnSummary = new QPushButton(QCoreApplication::translate("UDlgArchive", "汇总"), this);
    BtnSummary->setToolTip(QCoreApplication::translate(
        "UDlgArchive", "按分接比较选中的测试（未选时为列出的全部测试）"));
    // Both summary buttons stay disabled until their setters receive a callback.
    BtnSummary->setEnabled(false);
    BtnSummaryFolder =
        new QPushButton(QCoreApplication::translate("UDlgArchive", "汇总文件夹..."), this);
    BtnSummaryFolder->setToolTip(
        QCoreApplication::translate("UDlgArchive", "按分接比较一个文件夹中的全部测试"));
    BtnSummaryFolder->setEnabled(false);
    BtnClose = new QPushButton(QCoreApplication::translate("UDlgArchive", "关闭"), this);
    connect(BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(false); });
    connect(BtnOpenMarkers, &QPushButton::clicked, this, [this] { BtnOpenClick(true); });
    connect(BtnAnnotate, &QPushButton::clicked, this, &TFrmArchive::BtnAnnotateClick);
    connect(BtnExport, &QPushButton::clicked, this, [this] { BtnExportClick(); });
    connect(BtnBaseline, &QPushButton::clicked, this, &TFrmArchive::BtnBaselineClick);
    connect(BtnSettle, &QPushButton::clicked, this, &TFrmArchive::BtnSettleClick);
    connect(BtnSummary, &QPushButton::clicked, this, &TFrmArchive::BtnSummaryClick);
    connect(BtnSummaryFolder, &QPushButton::clicked, this, [this] { BtnSummaryFolderClick(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LblCount);
    buttons->addStretch();
    buttons->addWidget(cbRestore);
    for (QPushButton* b : {BtnOpen, BtnOpenMarkers, BtnAnnotate, BtnExport, BtnBaseline, BtnSettle,
                           BtnSummary, BtnSummaryFolder, BtnClose})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    // The first listing uses the default filters: no dates, all steps and directions, newest
    // first.
    Refresh();
}

void TFrmArchive::SetSummarise(std::function<void(const QStringList&)> summarise) {
    summarise_ = std::move(summarise);
    // Passing an empty function disables the button again.
    BtnSummary->setEnabled(bool(summarise_));
}

void TFrmArchive::BtnSummaryClick() {
    if (!summarise_)
        return;
    QStringList ids = SelectedIds();
    // One selected row counts as none. The summary then takes every listed row, in the grid's
    // order, and so at most the rows Refresh kept.
    if (ids.size() < 2) {
        ids.clear();
        for (int row = 0; row < model_->rowCount(); ++row)
            ids << model_->TestAt(row).id;
    }
    // With nothing listed there is nothing to summarise, and the callback is not called.
    if (!ids.isEmpty())
        summarise_(ids);
}

void TFrmArchive::SetSummariseFolder(std::function<void(const QString&)> summarise) {
    summariseFolder_ = std::move(summarise);
    BtnSummaryFolder->setEnabled(bool(summariseFolder_));
}

void TFrmArchive::BtnSummaryFolderClick(const QString& folder) {
    if (!summariseFolder_)
        return;
    // A non-empty folder argument is used as given, without a dialog. A cancelled dialog returns
    // an empty path, and nothing happens.
    const QString chosen =
        !folder.isEmpty() ? folder
                          : QFileDialog::getExistingDirectory(
                                this, QCoreApplication::translate("UDlgArchive", "汇总文件夹"));
    if (!chosen.isEmpty())
        summariseFolder_(chosen);
}

bool TFrmArchive::BaselinesAgreed(const QList<ArchivedTest>& chosen) {
    // A baseline is what later tests are held to: one that fails by itself,
    // or cannot be judged, is marked only when the user says so.
    ArchiveFilter which;
    // Only the chosen ids are read from the archive.
    for (const ArchivedTest& t : chosen)
        which.ids << t.id;
    QStringList doubtful;
    ReadArchivedTests(
        archive_, which,
        [&](TestToPrepare t) {
            // Each test is prepared from its record and judged with a default-constructed
            // JudgeProfile. Any verdict other than Pass adds one line with its time, step and
            // verdict.
            const JudgedTest judged = JudgeTest(
                PrepareTest(t.record, t.id, t.file, t.kept, t.keptPhases), JudgeProfile{});
            if (judged.verdict != Verdict::Pass)
                doubtful << QStringLiteral("%1  %2  %3")
                                .arg(judged.time, StepText(judged.step),
                                     VerdictText(judged.verdict));
            return true;
        },
        nullptr, nullptr, [this](const QString& id) { return archive_.LatestMarkers(id); });
    // With no doubtful test nothing is asked. Otherwise the user sees one line per such test and
    // may still accept them all.
    return doubtful.isEmpty() ||
           AskYesNo(QCoreApplication::translate(
                        "UDlgArchive", "下列测试本身不合格或无法判断，仍然设为基准吗？\n") +
                    doubtful.join(u'\n'));
}

bool TFrmArchive::BtnBaselineClick() {
    QList<ArchivedTest> chosen;
    for (const QModelIndex& index : Grid->selectionModel()->selectedRows())
        chosen << model_->TestAt(index.row());
    if (chosen.isEmpty())
        return false;
    // When every chosen test is already a baseline, all are cleared; if even one is not, all are
    // set. E.g. two chosen with one baseline gives both set.
    const bool all =
        std::all_of(chosen.begin(), chosen.end(), [](const ArchivedTest& t) { return t.baseline; });
    // Clearing never asks; only setting checks the verdicts.
    if (!all && !BaselinesAgreed(chosen))
        return false;
    // The tests are written one by one. On the first failure the rest are left untouched, while
    // earlier ones stay written, and Refresh then shows that partial result.
    for (const ArchivedTest& t : chosen)
        if (!archive_.SetBaseline(t.id, !all)) {
            ShowMessage(QCoreApplication::translate("UDlgArchive", "测试档案不能写入：") +
                            archive_.Error(),
                        MsgIcon::Warning);
            Refresh();
            return false;
        }
    Refresh();
    return true;
}

void TFrmArchive::SetRestoreChoice(bool restore, std::function<void(bool)> changed) {
    cbRestore->setChecked(restore);
    // The connection is made after setChecked, so the initial value is not reported back. Each
    // call adds another connection.
    connect(cbRestore, &QCheckBox::toggled, this, std::move(changed));
}

ArchiveFilter TFrmArchive::Filter() const {
    ArchiveFilter filter;
    // The texts are trimmed before they reach the query.
    filter.place = EdtPlace->text().trimmed();
    filter.device = EdtDevice->text().trimmed();
    filter.user = EdtUser->text().trimmed();
    if (cbDates->isChecked()) {
        filter.from = EdtFrom->date();
        filter.to = EdtTo->date();
    }
    // Index 0 leaves step unset; e.g. index 1 gives step 0.
    if (cbStep->currentIndex() > 0)
        filter.step = cbStep->currentIndex() - 1;
    if (cbDirection->currentIndex() > 0)
        filter.up = cbDirection->currentIndex() == 1;
    filter.conflicts = cbConflicts->isChecked();
    // Falls back to Time when SortOf has no order for sortColumn_.
    filter.sort = ArchiveModel::SortOf(sortColumn_).value_or(ArchiveFilter::Sort::Time);
    filter.descending = descending_;
    return filter;
}

void TFrmArchive::Refresh() {
    // Stops a pending typing timer, since this call already reads the texts and the timer would
    // only repeat the same query.
    typing_->stop();
    // The selection and current row are captured as ids before the model is reset, because rows
    // may move or vanish.
    const QStringList selected = SelectedIds();
    const QModelIndex current = Grid->currentIndex();
    const QString currentId = current.isValid() ? model_->TestAt(current.row()).id : QString();
    // A fleet's archive holds far more than a list can show at once: the
    // first rows in the chosen order, and a word to narrow the choice.
    constexpr int kShown = 20000;
    ArchiveFilter filter = Filter();
    // Asking for one row more than is shown tells whether more exist. E.g. 20001 rows back sets
    // more and cuts the list to 20000; 20000 back shows the exact count.
    filter.limit = kShown + 1;
    QList<ArchivedTest> tests = archive_.List(filter);
    const bool more = tests.size() > kShown;
    if (more)
        tests.resize(kShown);
    model_->SetTests(std::move(tests));
    // On a read failure the label shows the archive's reason instead of a count, while the model
    // still gets whatever List returned.
    const bool failed = archive_.LastFailure() != Archive::Failure::None;
    LblCount->setText(
        failed ? QCoreApplication::translate("UDlgArchive", "测试档案不能读取：") + archive_.Error()
        : more
            ? QCoreApplication::translate("UDlgArchive", "显示前 %1 次测试，请用条件缩小范围")
                  .arg(kShown)
            : QCoreApplication::translate("UDlgArchive", "共 %1 次测试").arg(model_->rowCount()));
    // Rows are selected again by id, and tests no longer listed simply drop out. NoUpdate moves
    // the current row without disturbing the selection just restored.
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (selected.contains(model_->TestAt(row).id))
            Grid->selectionModel()->select(model_->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (model_->TestAt(row).id == currentId)
            Grid->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                                    QItemSelectionModel::NoUpdate);
    }
}

void TFrmArchive::CurrentChanged() {
    const QModelIndex current = Grid->currentIndex();
    // Settling follows the current row, not the selection, and needs the conflict count the list
    // last read to be above zero.
    BtnSettle->setEnabled(current.isValid() && model_->TestAt(current.row()).conflicts > 0);
}

TFrmConflicts* TFrmArchive::BtnSettleClick() {
    const QModelIndex current = Grid->currentIndex();
    if (!current.isValid())
        return nullptr;
    const ArchivedTest test = model_->TestAt(current.row());
    ConflictPicks picks;
    // The conflicts are read anew rather than taken from the row's count, which may be stale.
    if (!picks.Load(archive_, test.id)) {
        ShowMessage(QCoreApplication::translate("UDlgArchive", "测试档案不能读取：") +
                        picks.Error(),
                    MsgIcon::Warning);
        return nullptr;
    }
    if (picks.Fields().isEmpty()) {
        Refresh(); // settled elsewhere meanwhile
        return nullptr;
    }
    // Joins time and place with one space, leaving out any that is empty or blank. E.g. a blank
    // place gives just the time, with no trailing space.
    const QString name = QStringList{test.time, test.place}
                             .filter(QRegularExpression(QStringLiteral("\\S")))
                             .join(u' ');
    // The picks move into the dialog. open() shows it window-modal, it deletes itself on close,
    // and the list is refreshed whenever it finishes, whatever the outcome.
    auto* dialog = new TFrmConflicts(archive_, std::move(picks), name, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, &TFrmArchive::Refresh);
    dialog->open();
    // The returned pointer is valid only until the dialog closes.
    return dialog;
}

QStringList TFrmArchive::SelectedIds() const {
    QStringList ids;
    // Ids come in the selection model's order, which need not be the grid's order.
    for (const QModelIndex& index : Grid->selectionModel()->selectedRows())
        ids << model_->TestAt(index.row()).id;
    return ids;
}

void TFrmArchive::SelectRow(int row) {
    // ClearAndSelect drops any earlier selection, so exactly this row is selected.
    Grid->selectionModel()->select(model_->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Whatever keys are down: the row stays selected.
    Grid->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

void TFrmArchive::BtnOpenClick(bool withMarkers) {
    const QModelIndex current = Grid->currentIndex();
    // Without an open callback nothing happens.
    if (!current.isValid() || !open_)
        return;
    open_(model_->TestAt(current.row()).id, withMarkers);
}

// Writes to the current row, which need not be among the selected rows.
bool TFrmArchive::AnnotateSelected(const AnnotationChange& change) {
    const QModelIndex current = Grid->currentIndex();
    if (!current.isValid())
        return false;
    if (!archive_.Annotate(model_->TestAt(current.row()).id, change)) {
        ShowMessage(QCoreApplication::translate("UDlgArchive", "测试档案不能写入：") +
                        archive_.Error(),
                    MsgIcon::Warning);
        return false;
    }
    // Listing again shows the new annotation and keeps the selection by id.
    Refresh();
    return true;
}

void TFrmArchive::BtnAnnotateClick() {
    const QModelIndex current = Grid->currentIndex();
    if (!current.isValid())
        return;
    const ArchivedTest& test = model_->TestAt(current.row());
    // The prompt is a stack dialog, and the edits are its children, freed when it goes out of
    // scope.
    QDialog ask(this);
    ask.setWindowTitle(QCoreApplication::translate("UDlgArchive", "编辑注释"));
    auto* form = new QFormLayout(&ask);
    auto* device = new QLineEdit(test.device, &ask);
    auto* report = new QLineEdit(test.report, &ask);
    auto* remark = new QLineEdit(test.remark, &ask);
    device->setMinimumWidth(320);
    form->addRow(QCoreApplication::translate("UDlgArchive", "被试设备"), device);
    form->addRow(QCoreApplication::translate("UDlgArchive", "报告编号"), report);
    form->addRow(QCoreApplication::translate("UDlgArchive", "备注"), remark);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(QCoreApplication::translate("UDlgArchive", "确定"));
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(QCoreApplication::translate("UDlgArchive", "取消"));
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    form->addRow(buttons);
    if (ask.exec() != QDialog::Accepted)
        return;
    // Only the fields the user altered are filled in; when none is, the archive is not called at
    // all.
    AnnotationChange change;
    if (device->text() != test.device)
        change.device = device->text();
    if (report->text() != test.report)
        change.report = report->text();
    if (remark->text() != test.remark)
        change.remark = remark->text();
    if (change.device || change.report || change.remark)
        AnnotateSelected(change);
}

void TFrmArchive::BtnExportClick(const QString& folder) {
    // Export works on the selection, not the current row. With nothing selected, not even the
    // folder is asked for.
    const QStringList ids = SelectedIds();
    if (ids.isEmpty())
        return;
    const QString target =
        folder.isEmpty() ? QFileDialog::getExistingDirectory(
                               this, QCoreApplication::translate("UDlgArchive", "导出数据文件"))
                         : folder;
    if (target.isEmpty())
        return;
    QStringList failures;
    // Failures are collected per test and shown together. The label counts the files actually
    // written, which may be fewer than the ids.
    const QStringList written = WriteTestsTo(archive_, ids, target, &failures);
    if (!failures.isEmpty())
        ShowMessage(QCoreApplication::translate("UDlgArchive", "导出数据文件失败！\n") +
                        failures.join(u'\n'),
                    MsgIcon::Warning);
    LblCount->setText(
        QCoreApplication::translate("UDlgArchive", "已导出 %1 个数据文件").arg(written.size()));
}
