/*
 * Shows the campaign a CampaignDesk holds: its setup, what to test next, and one row per planned
 * tap with each phase's T, R1 and R2 and the tap's verdict. Buttons only call the desk, and the
 * window redraws from the desk's changed signal through Fill, which rebuilds every cell from the
 * desk's state. A desk call that fails returns false, and its Said() text is shown as a warning.
 * The summarise and open callbacks are optional: without them, Finish still reaches the desk and a
 * double click does nothing.
 */
#include "UDlgCampaign.h"

#include "Helpers.h"
#include "Message.h"
#include "UDlgCampaignSetup.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("UDlgCampaign", text);
}

// Pass is green, Fail red, and any other verdict amber.
QColor VerdictColor(Verdict verdict) {
    return verdict == Verdict::Pass   ? QColor(210, 240, 210)
           : verdict == Verdict::Fail ? QColor(255, 200, 200)
                                      : QColor(255, 230, 180);
}

// Two decimals, e.g. 3.14159 gives "3.14".
QString Number(double value) {
    return QString::number(value, 'f', 2);
}

} // namespace

TFrmCampaign::TFrmCampaign(CampaignDesk& desk, QWidget* parent) : QDialog(parent), desk_(desk) {
    setWindowTitle(QCoreApplication::translate("UDlgCampaign", "测试任务"));
    auto* layout = new QVBoxLayout(this);
    LblCampaign = new QLabel(this);
    LblCampaign->setObjectName(QStringLiteral("LblCampaign"));
    LblCampaign->setWordWrap(true);
    layout->addWidget(LblCampaign);

    auto* buttons = new QHBoxLayout;
    // Each button gets a translated text and tip, an object name, and autoDefault off so Enter in
    // the dialog does not press it.
    const auto button = [&](QPushButton** b, const char* name, const char* text, const char* tip) {
        *b = new QPushButton(Tr(text), this);
        (*b)->setObjectName(QString::fromLatin1(name));
        (*b)->setToolTip(Tr(tip));
        (*b)->setAutoDefault(false);
        buttons->addWidget(*b);
    };
    button(&BtnNew, "BtnNew", QT_TRANSLATE_NOOP("UDlgCampaign", "新建任务"),
           QT_TRANSLATE_NOOP("UDlgCampaign", "为一台分接开关建立测试任务"));
    button(&BtnOpen, "BtnOpen", QT_TRANSLATE_NOOP("UDlgCampaign", "打开任务"),
           QT_TRANSLATE_NOOP("UDlgCampaign", "继续测试档案中的一个测试任务"));
    button(&BtnRepeat, "BtnRepeat", QT_TRANSLATE_NOOP("UDlgCampaign", "重测本档"),
           QT_TRANSLATE_NOOP("UDlgCampaign", "再测一次这个分接，前一次测试保留"));
    button(&BtnNext, "BtnNext", QT_TRANSLATE_NOOP("UDlgCampaign", "下一档"),
           QT_TRANSLATE_NOOP("UDlgCampaign", "转到下一个没有测试的分接"));
    button(
        &BtnPlace, "BtnPlace", QT_TRANSLATE_NOOP("UDlgCampaign", "放入本任务"),
        QT_TRANSLATE_NOOP("UDlgCampaign", "把主窗口显示的测试（如从测试仪上传的）放到它的分接上"));
    button(&BtnFinish, "BtnFinish", QT_TRANSLATE_NOOP("UDlgCampaign", "完成"),
           QT_TRANSLATE_NOOP("UDlgCampaign", "结束测试任务并打开汇总"));
    layout->addLayout(buttons);

    LblNext = new QLabel(this);
    LblNext->setObjectName(QStringLiteral("LblNext"));
    LblNext->setWordWrap(true);
    layout->addWidget(LblNext);

    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    QStringList heads{QCoreApplication::translate("UDlgCampaign", "分接")};
    // Three columns for each of phases A, B and C after the tap column, then verdict and notes: 12
    // columns, in the order Fill appends its cells.
    for (const char* phase : {"A", "B", "C"})
        heads << QCoreApplication::translate("UDlgCampaign", "%1 T/ms").arg(QLatin1String(phase))
              << QCoreApplication::translate("UDlgCampaign", "%1 R1/Ω").arg(QLatin1String(phase))
              << QCoreApplication::translate("UDlgCampaign", "%1 R2/Ω").arg(QLatin1String(phase));
    heads << QCoreApplication::translate("UDlgCampaign", "结论")
          << QCoreApplication::translate("UDlgCampaign", "说明");
    Grid->setColumnCount(int(heads.size()));
    Grid->setHorizontalHeaderLabels(heads);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->setVisible(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid);

    connect(BtnNew, &QPushButton::clicked, this, [this] { BtnNewClick(); });
    connect(BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(); });
    connect(BtnRepeat, &QPushButton::clicked, this, [this] { desk_.RepeatTap(); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { desk_.NextTap(); });
    connect(BtnPlace, &QPushButton::clicked, this, [this] {
        if (!desk_.PlaceShown())
            ShowMessage(desk_.Said(), MsgIcon::Warning);
    });
    // The summary opens only after Finish succeeds and the desk still has work.
    connect(BtnFinish, &QPushButton::clicked, this, [this] {
        if (!desk_.Finish()) {
            ShowMessage(desk_.Said(), MsgIcon::Warning);
            return;
        }
        if (summarise && desk_.Work())
            summarise(*desk_.Work());
    });
    // Grid rows match the desk's taps by index, and rows beyond them are ignored. The tap's latest
    // test is the one opened.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (!desk_.Work() || !open || row >= desk_.Work()->Taps().size())
            return;
        const QStringList& tests = desk_.Work()->Taps()[row].tests;
        if (!tests.isEmpty())
            open(tests.last());
    });
    connect(&desk_, &CampaignDesk::changed, this, [this] { Fill(); });
    resize(900, 520);
    Fill();
}

void TFrmCampaign::BtnNewClick() {
    TFrmCampaignSetup setup(desk_.LastSetup(), this);
    CampaignSetup chosen;
    if (setup.exec() != QDialog::Accepted || !setup.Take(chosen))
        return;
    if (!desk_.Start(chosen))
        ShowMessage(desk_.Said(), MsgIcon::Warning);
}

void TFrmCampaign::BtnOpenClick() {
    const QList<ListedCampaign> campaigns = desk_.Campaigns();
    // An empty list is shown as no campaigns yet unless Said() holds a reason, which is shown
    // instead.
    if (campaigns.isEmpty()) {
        ShowMessage(desk_.Said().isEmpty()
                        ? QCoreApplication::translate("UDlgCampaign", "测试档案中还没有测试任务")
                        : desk_.Said(),
                    MsgIcon::Information);
        return;
    }
    QStringList names;
    for (const ListedCampaign& c : campaigns)
        names << QCoreApplication::translate("UDlgCampaign", "%1  %2  %3  分接 %4（已测 %5）")
                     .arg(c.created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")), c.device,
                          c.place, c.taps)
                     .arg(c.tested);
    bool ok = false;
    // The list is not editable, so picked is one of names. Two identical lines map to the first
    // such campaign through indexOf.
    const QString picked = QInputDialog::getItem(
        this, QCoreApplication::translate("UDlgCampaign", "打开任务"),
        QCoreApplication::translate("UDlgCampaign", "测试任务："), names, 0, false, &ok);
    if (!ok)
        return;
    if (!desk_.Resume(campaigns[names.indexOf(picked)].id))
        ShowMessage(desk_.Said(), MsgIcon::Warning);
}

void TFrmCampaign::Fill() {
    const CampaignWork* work = desk_.Work();
    const bool active = work != nullptr;
    // Repeat needs a current tap that already has a test; Current() below zero means every tap is
    // done.
    BtnRepeat->setEnabled(active && desk_.Current() >= 0 &&
                          !work->Taps()[desk_.Current()].tests.isEmpty());
    BtnNext->setEnabled(active && desk_.Choosing());
    BtnPlace->setEnabled(active);
    BtnFinish->setEnabled(active);
    // The row count follows the taps, and without work it is zero, which empties the grid.
    Grid->setRowCount(active ? int(work->Taps().size()) : 0);
    if (!active) {
        LblCampaign->setText(QCoreApplication::translate(
            "UDlgCampaign", "没有打开的测试任务：按“新建任务”或“打开任务”"));
        LblNext->clear();
        return;
    }
    const CampaignSetup& s = work->Setup();
    LblCampaign->setText(
        QCoreApplication::translate(
            "UDlgCampaign",
            "被试设备：%1    测试地点：%2    出厂编号：%3    报告编号：%4    测试人员：%5")
            .arg(s.device, s.place, s.serial, s.report, s.user));
    const int current = desk_.Current();
    if (current < 0)
        LblNext->setText(
            QCoreApplication::translate("UDlgCampaign", "全部分接已测完：按“完成”出汇总"));
    else if (desk_.Choosing())
        LblNext->setText(
            QCoreApplication::translate("UDlgCampaign", "%1 没有通过：按“重测本档”再测，或“下一档”")
                .arg(work->Taps()[current].planned.text));
    else
        LblNext->setText(
            QCoreApplication::translate("UDlgCampaign",
                                        "下一档 %1：按“开始充电”，测试仪等待触发时操作分接开关")
                .arg(work->Taps()[current].planned.text));
    QFont bold = Grid->font();
    bold.setBold(true);
    for (int row = 0; row < work->Taps().size(); ++row) {
        const CampaignTap& tap = work->Taps()[row];
        const JudgedTest* judged = work->Judged(row);
        QStringList cells{tap.planned.text};
        for (int p = 0; p < 3; ++p) {
            // An unjudged tap uses an empty PhaseValues. Values are shown only when the phase was
            // drawn and found, and are blank otherwise.
            const PhaseValues& v = judged ? judged->phases[p] : PhaseValues();
            const bool shown = judged && v.drawn && v.found;
            cells << (shown ? Number(v.T) : QString()) << (shown ? Number(v.R1) : QString())
                  << (shown ? Number(v.R2) : QString());
        }
        QStringList findings;
        if (judged)
            for (const Finding& f : judged->findings)
                findings << f.text;
        // The verdict appears only once the tap has a test. A repeated tap prefixes the number of
        // tests, e.g. 3, to its findings.
        cells << (tap.tests.isEmpty() ? QString() : VerdictText(tap.verdict))
              << (tap.State() == TapState::Repeated
                      ? QCoreApplication::translate("UDlgCampaign", "（测了 %1 次）")
                                .arg(tap.tests.size()) +
                            findings.join(u"；")
                      : findings.join(u"；"));
        // The last cell also carries its text as a tooltip. The current row is bold on pale
        // yellow, and the verdict cell's colour, set after that, replaces the yellow.
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == cells.size() - 1)
                item->setToolTip(cells[column]);
            if (row == current) {
                item->setFont(bold);
                item->setBackground(QColor(255, 250, 205));
            }
            if (column == cells.size() - 2 && !tap.tests.isEmpty())
                item->setBackground(VerdictColor(tap.verdict));
            Grid->setItem(row, column, item);
        }
    }
    // Columns are resized after every refill, since cell texts change with each test.
    Grid->resizeColumnsToContents();
    // Keeps the tap to test next in view.
    if (current >= 0)
        Grid->scrollToItem(Grid->item(current, 0));
}
