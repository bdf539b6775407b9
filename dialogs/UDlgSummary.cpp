/*
 * Judges a campaign with JudgeSummary on inputs_ (the tests, the baselines and the profile) and
 * shows the result. This comprises a heading with the verdict and campaign fields, a table of
 * per-phase values for each tap, plots and a list of findings. Any change of baselines or profile
 * updates inputs_ and its label text, then calls Rejudge. Rejudge recomputes pages_ and Fill
 * redraws every part from it, so what is shown and exported always matches the current inputs.
 * Exports write pages_ as PDF, JSON or CSV, or hand .xlsx to writeWorkbook. A double-clicked row
 * is passed to open_.
 */
#include "UDlgSummary.h"

#include "FileTarget.h"
#include "Helpers.h"
#include "Message.h"
#include "SummaryFiles.h"
#include "SummaryPlots.h"
#include "TestBody.h"
#include "TestFile.h"
#include "TestToJudge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Order of the six values in each phase. It sets the column headings, the values array in Fill,
// and the match against Finding::value. Phase p and value i sit in column 1 + p*6 + i; for
// example, phase B (p=1) R1 (i=4) is column 11.
const char* const kValues[] = {"T1", "T2", "T3", "T", "R1", "R2"};

} // namespace

TFrmSummary::TFrmSummary(SummaryInputs inputs, std::function<void(const QString&)> open,
                         QWidget* parent)
    : QDialog(parent), inputs_(std::move(inputs)), open_(std::move(open)) {
    setWindowTitle(QCoreApplication::translate("UDlgSummary", "汇总"));
    resize(1100, 680);
    baselineFrom_ =
        inputs_.baselines.isEmpty()
            ? QCoreApplication::translate("UDlgSummary", "无")
            : QCoreApplication::translate("UDlgSummary", "%1 次测试").arg(inputs_.baselines.size());
    profileFrom_ = QCoreApplication::translate("UDlgSummary", "默认");
    LblVerdict = new QLabel(this);
    LblChoices = new QLabel(this);
    BtnBaseline = new QPushButton(QCoreApplication::translate("UDlgSummary", "基准..."), this);
    BtnProfile = new QPushButton(QCoreApplication::translate("UDlgSummary", "判断标准..."), this);
    auto* baselineMenu = new QMenu(BtnBaseline);
    // The menu is rebuilt each time it opens, so the archive entry appears only while
    // archiveBaselines is set at that moment.
    connect(baselineMenu, &QMenu::aboutToShow, this, [this, baselineMenu] {
        baselineMenu->clear();
        if (archiveBaselines)
            baselineMenu->addAction(
                QCoreApplication::translate("UDlgSummary", "档案中标记的基准"), this, [this] {
                    SetBaselines(archiveBaselines(),
                                 QCoreApplication::translate("UDlgSummary", "档案中标记的基准"));
                });
        baselineMenu->addAction(
            QCoreApplication::translate("UDlgSummary", "选择测试文件..."), this, [this] {
                const QStringList files = QFileDialog::getOpenFileNames(
                    this, QCoreApplication::translate("UDlgSummary", "选择基准"), QString(),
                    QCoreApplication::translate("UDlgSummary", "数据文件(*.cty)"));
                if (!files.isEmpty())
                    LoadBaselines(files);
            });
        baselineMenu->addAction(
            QCoreApplication::translate("UDlgSummary", "选择文件夹..."), this, [this] {
                const QString folder = QFileDialog::getExistingDirectory(
                    this, QCoreApplication::translate("UDlgSummary", "选择基准"));
                if (!folder.isEmpty())
                    LoadBaselines({folder});
            });
        baselineMenu->addAction(
            QCoreApplication::translate("UDlgSummary", "不比较基准"), this,
            [this] { SetBaselines({}, QCoreApplication::translate("UDlgSummary", "无")); });
    });
    BtnBaseline->setMenu(baselineMenu);
    auto* profileMenu = new QMenu(BtnProfile);
    profileMenu->addAction(
        QCoreApplication::translate("UDlgSummary", "选择标准文件..."), this, [this] {
            const QString file = QFileDialog::getOpenFileName(
                this, QCoreApplication::translate("UDlgSummary", "选择判断标准"), QString(),
                QCoreApplication::translate("UDlgSummary", "标准文件(*.ini)"));
            if (!file.isEmpty())
                LoadProfile(file);
        });
    profileMenu->addAction(QCoreApplication::translate("UDlgSummary", "默认标准"), this,
                           [this] { UseDefaultProfile(); });
    BtnProfile->setMenu(profileMenu);

    // 20 columns: tap position at 0, three phases of six values each in 1 to 18, and the verdict
    // at 19.
    Grid = new QTableWidget(0, 2 + 18, this);
    QStringList header = {QCoreApplication::translate("UDlgSummary", "分接位置")};
    for (const char* phase : {"A", "B", "C"})
        for (const char* value : kValues)
            header << QStringLiteral("%1 %2").arg(QLatin1String(phase), QLatin1String(value));
    header << QCoreApplication::translate("UDlgSummary", "结论");
    Grid->setHorizontalHeaderLabels(header);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->horizontalHeader()->setDefaultSectionSize(52);
    Grid->setColumnWidth(0, 70);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        // Rows are built one per test in campaign order, so a row number indexes campaign.tests.
        // Nothing is opened when open_ is empty.
        if (open_ && row >= 0 && row < pages_.campaign.tests.size())
            open_(pages_.campaign.tests[row].id);
    });
    Plots = new SummaryPlots(this);
    Tabs = new QTabWidget(this);
    Tabs->addTab(Grid, QCoreApplication::translate("UDlgSummary", "数据"));
    Tabs->addTab(Plots, QCoreApplication::translate("UDlgSummary", "曲线"));

    MemoFindings = new QPlainTextEdit(this);
    MemoFindings->setReadOnly(true);

    BtnExport = new QPushButton(QCoreApplication::translate("UDlgSummary", "导出"), this);
    BtnClose = new QPushButton(QCoreApplication::translate("UDlgSummary", "关闭"), this);
    connect(BtnExport, &QPushButton::clicked, this, [this] { BtnExportClick(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
    auto* choices = new QHBoxLayout;
    choices->addWidget(LblChoices, 1);
    choices->addWidget(BtnBaseline);
    choices->addWidget(BtnProfile);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnExport);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblVerdict);
    layout->addLayout(choices);
    layout->addWidget(Tabs, 3);
    layout->addWidget(MemoFindings, 1);
    layout->addLayout(buttons);
    Rejudge();
}

// An empty list is labelled "无" whatever from says; otherwise the label is from followed by the
// test count.
void TFrmSummary::SetBaselines(QList<TestToJudge> baselines, const QString& from) {
    inputs_.baselines = std::move(baselines);
    baselineFrom_ = inputs_.baselines.isEmpty()
                        ? QCoreApplication::translate("UDlgSummary", "无")
                        : QCoreApplication::translate("UDlgSummary", "%1（%2 次测试）")
                              .arg(from)
                              .arg(inputs_.baselines.size());
    Rejudge();
}

bool TFrmSummary::LoadBaselines(const QStringList& paths) {
    QStringList refused;
    // Files that cannot be used are named in refused. When nothing usable is read, those names are
    // shown and the current baselines stay unchanged.
    const QList<TestToPrepare> read = ReadTestsOf(paths, keptMarkers, &refused);
    if (read.isEmpty()) {
        ShowMessage(QCoreApplication::translate("UDlgSummary", "没有可用作基准的测试数据！") +
                        refused.join(QCoreApplication::translate("UDlgSummary", "、")),
                    MsgIcon::Information);
        return false;
    }
    // A single path, file or folder, is labelled by its name; several paths get a generic label.
    SetBaselines(PrepareTests(read), paths.size() == 1
                                         ? QFileInfo(paths[0]).fileName()
                                         : QCoreApplication::translate("UDlgSummary", "所选文件"));
    return true;
}

bool TFrmSummary::LoadProfile(const QString& path) {
    QString why;
    const auto profile = ReadJudgeProfile(path, &why);
    // On a read failure the current profile and its label stay in place.
    if (!profile) {
        ShowMessage(QCoreApplication::translate("UDlgSummary", "读取判断标准失败！") + why,
                    MsgIcon::Information);
        return false;
    }
    inputs_.profile = *profile;
    profileFrom_ = QFileInfo(path).fileName();
    Rejudge();
    return true;
}

void TFrmSummary::UseDefaultProfile() {
    inputs_.profile = JudgeProfile{};
    profileFrom_ = QCoreApplication::translate("UDlgSummary", "默认");
    Rejudge();
}

// Every change of inputs goes through here: pages_ is replaced as a whole, then everything is
// redrawn.
void TFrmSummary::Rejudge() {
    pages_ = JudgeSummary(inputs_);
    Fill();
}

void TFrmSummary::Fill() {
    const JudgedCampaign& campaign = pages_.campaign;
    // Only Fail verdicts are counted; the overall verdict comes from campaign.overall.
    int failing = 0;
    for (const JudgedTest& t : campaign.tests)
        failing += t.verdict == Verdict::Fail;
    LblVerdict->setText(
        QCoreApplication::translate("UDlgSummary",
                                    "测试地点：%1    被试设备：%2    结论：%3（共 %4 次测试，"
                                    "不合格 %5 次）")
            .arg(pages_.heading.place, pages_.heading.device, VerdictText(campaign.overall))
            .arg(campaign.tests.size())
            .arg(failing));
    const SummaryHeading& h = pages_.heading;
    // The second heading line appears only when a serial or a report number is set; the tester is
    // shown only on that line.
    if (!h.serial.isEmpty() || !h.report.isEmpty())
        LblVerdict->setText(LblVerdict->text() + u'\n' +
                            QCoreApplication::translate(
                                "UDlgSummary", "出厂编号：%1    报告编号：%2    测试人员：%3")
                                .arg(h.serial, h.report, h.user));
    LblChoices->setText(QCoreApplication::translate("UDlgSummary", "基准：%1    判断标准：%2")
                            .arg(baselineFrom_, profileFrom_));

    // Old items are dropped and new ones created on each fill; the table owns them.
    Grid->clearContents();
    Grid->setRowCount(int(campaign.tests.size()));
    for (int row = 0; row < campaign.tests.size(); ++row) {
        const JudgedTest& t = campaign.tests[row];
        Grid->setItem(row, 0, new QTableWidgetItem(StepText(t.step)));
        for (int p = 0; p < 3; ++p) {
            const PhaseValues& v = t.phases[p];
            const double values[] = {v.T1, v.T2, v.T3, v.T, v.R1, v.R2};
            for (int i = 0; i < 6; ++i) {
                // A phase that was not drawn shows empty, and one drawn but not found shows a
                // dash. Otherwise T values show one decimal and R values two; for example, R1
                // 0.1234 gives "0.12" and T 45.06 gives "45.1".
                auto* item = new QTableWidgetItem(
                    !v.drawn   ? QString()
                    : !v.found ? QStringLiteral("—")
                               : QString::number(values[i], 'f', i < 4 ? 1 : 2));
                item->setTextAlignment(Qt::AlignCenter);
                QStringList why;
                // A finding marks a cell when its phase and value name match that cell. The cell
                // turns bold on pink, and its tool tip lists every such finding.
                for (const Finding& f : t.findings)
                    if (f.phase == p && f.value == QLatin1String(kValues[i]))
                        why << f.text;
                if (!why.isEmpty()) {
                    QFont bold = item->font();
                    bold.setBold(true);
                    item->setFont(bold);
                    item->setBackground(QColor(255, 210, 210));
                    item->setToolTip(why.join(u'\n'));
                }
                Grid->setItem(row, 1 + p * 6 + i, item);
            }
        }
        auto* verdict = new QTableWidgetItem(VerdictText(t.verdict));
        verdict->setTextAlignment(Qt::AlignCenter);
        QStringList texts;
        for (const Finding& f : t.findings)
            texts << f.text;
        verdict->setToolTip(texts.join(u'\n'));
        // Any verdict other than Pass is coloured, not only Fail.
        if (t.verdict != Verdict::Pass)
            verdict->setBackground(QColor(255, 210, 210));
        Grid->setItem(row, 19, verdict);
    }
    Plots->SetPages(&pages_);

    // Campaign notes come first, then each finding prefixed by its tap. The "all within limits"
    // text appears only when both are empty.
    QStringList lines = campaign.notes;
    for (const JudgedTest& t : campaign.tests)
        for (const Finding& f : t.findings)
            lines << QStringLiteral("%1  %2").arg(StepText(t.step), f.text);
    MemoFindings->setPlainText(
        lines.isEmpty() ? QCoreApplication::translate("UDlgSummary", "所有测试均在允许范围之内。")
                        : lines.join(u'\n'));
}

// A non-empty path skips the file dialog. filter seeds the selected entry, and the dialog writes
// back the entry actually chosen.
bool TFrmSummary::BtnExportClick(const QString& path, const QString& filter) {
    QString chosen = filter;
    QString target =
        !path.isEmpty()
            ? path
            : QFileDialog::getSaveFileName(
                  this, QCoreApplication::translate("UDlgSummary", "导出汇总"), QString(),
                  QStringLiteral("PDF(*.pdf);;Excel(*.xlsx);;JSON(*.json);;CSV(*.csv)"), &chosen);
    if (target.isEmpty())
        return false;
    // Not every platform's dialog adds the extension of the entry chosen.
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[a-z]+)\\)"));
    // Captures the extension of the chosen entry and adds it only when the target has no suffix.
    // For example, "Excel(*.xlsx)" turns "report" into "report.xlsx", while "report.pdf" is left
    // as it is.
    if (const QRegularExpressionMatch m = pattern.match(chosen);
        m.hasMatch() && QFileInfo(target).suffix().isEmpty())
        target += m.captured(1);
    // The format follows the lowercased suffix, not the chosen entry. When writeWorkbook is not
    // set, .xlsx falls through to the same refusal as an unknown extension.
    const QString extension = QFileInfo(target).suffix().toLower();
    QString why;
    bool written = false;
    if (extension == u"pdf")
        written = WriteSummaryPdf(target, pages_, &why);
    else if (extension == u"xlsx" && writeWorkbook)
        written = writeWorkbook(target, &why);
    else if (extension == u"json")
        written = WriteWholeFile(target, SummaryJson(pages_.campaign, pages_.heading), &why);
    else if (extension == u"csv")
        written = WriteWholeFile(target, SummaryCsv(pages_.campaign), &why);
    else
        why = QCoreApplication::translate("UDlgSummary", "只能导出 .pdf、.xlsx、.json 或 .csv");
    // Every failure, including an unsupported extension, is reported with its reason. A cancelled
    // dialog returned false earlier without a message.
    if (!written)
        ShowMessage(QCoreApplication::translate("UDlgSummary", "导出汇总失败！") + why,
                    MsgIcon::Warning);
    return written;
}
