// The parameter panel of the main window.
#include "UMain.h"

#include "GbkText.h"
#include "Helpers.h"
#include "Message.h"
#include "ParamLists.h"
#include "ParamRules.h"
#include "TestSession.h"
#include "WaveChart.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// An index outside the box's items clears the selection to -1 rather than picking some other
// entry.
void Select(QComboBox* box, int index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// Clearing and refilling change the current index, so callers block the box's signals around this.
void Refill(QComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
}

// The mask keeps the low byte: no selection (-1) is stored as 255, and an index of 300 would be
// stored as 44.
quint8 IndexByte(const QComboBox* box) {
    return quint8(box->currentIndex() & 0xFF);
}

} // namespace

void TFrmMain::FillParamPanel() {
    // paramsReady_ stays false until the last box is filled. The signals raised while filling,
    // directly or through SwitchTypeChanged, then neither clear the display nor send anything.
    paramsReady_ = false;
    const TestRecord& record = session_->Record();
    const TestParams& tp = record.params;
    {
        // Blocked so that refilling does not call SwitchTypeChanged halfway through; it is called
        // once below, after the stored type is selected.
        const QSignalBlocker block(cbSwitchType);
        Refill(cbSwitchType, SwitchTypeItems());
        Select(cbSwitchType, tp.iSwitchType);
    }
    // Rebuilds the mode list for this type. Its ParamChanged call returns at once, because
    // paramsReady_ is still false.
    SwitchTypeChanged();
    const auto fill = [](QComboBox* box, const QStringList& items, int index) {
        const QSignalBlocker block(box);
        Refill(box, items);
        Select(box, index);
    };
    fill(cbTestStep, TestStepItems(), tp.iTestStep);
    fill(cbSampleLength, SampleLengthItems(), tp.iSampleLength);
    fill(cbChargeTime, ChargeTimeItems(), tp.iChargeTime);
    fill(cbSeriesType, SeriesTypeItems(), tp.iSeriesType);
    EdtSampleBurst->setText(FixedText(tp.iSampleBurst, 1));
    EdtSamplePoint->setText(QString::number(tp.iSamplePoint));
    // The time box is filled from the point count. SamplePointChanged and SampleTimeChanged keep
    // the two boxes in step after this.
    EdtSampleTime->setText(FixedText(tp.iSamplePoint, 1));
    EdtUser->setText(record.strTestUser.Text());
    EdtAddr->setText(record.strTestAdd.Text());
    MemoTime->setPlainText(record.strTestTime.Text());
    paramsReady_ = true;
}

void TFrmMain::SwitchTypeChanged() {
    {
        const QSignalBlocker block(cbTestMode);
        // Type 0 gets list 0 and its first entry; any other type gets list 1, with the mode the
        // record holds.
        const bool neutralOut = cbSwitchType->currentIndex() == 0;
        Refill(cbTestMode, TestModeItems(neutralOut ? 0 : 1));
        Select(cbTestMode, neutralOut ? 0 : session_->Record().params.iTestMode);
    }
    // The mode can be chosen only for type 1, and never while the locked panel has the type box
    // disabled.
    cbTestMode->setEnabled(cbSwitchType->currentIndex() == 1 && cbSwitchType->isEnabled());
    ParamChanged();
}

void TFrmMain::ParamChanged() {
    if (!paramsReady_)
        return;
    // A displayed test no longer matches the parameters.
    ClearTestDisplay();
    // Nothing is sent unless every box reads correctly; a refused box has already shown its
    // message and taken the focus.
    if (ReadParamPanel())
        SendParams();
}

bool TFrmMain::ReadParamPanel() {
    // Each part goes into the record as it is read: a text refused below
    // leaves what was read above it in place.
    TestParams tp = session_->Record().params;
    // The combo indices always go in; a box with no selection is stored as 255 (see IndexByte).
    tp.iSwitchType = IndexByte(cbSwitchType);
    tp.iTestMode = IndexByte(cbTestMode);
    tp.iTestStep = IndexByte(cbTestStep);
    tp.iSampleLength = IndexByte(cbSampleLength);
    tp.iChargeTime = IndexByte(cbChargeTime);
    tp.iSeriesType = IndexByte(cbSeriesType);
    session_->SetParams(tp);

    // Shows the error, puts the cursor in the box at fault, and makes ReadParamPanel return false.
    const auto fail = [](QWidget* box, const QString& text) {
        ShowMessage(text, MsgIcon::Error);
        box->setFocus();
        return false;
    };
    const std::optional<int> burst = ThresholdTenths(EdtSampleBurst->text());
    if (!burst)
        return fail(EdtSampleBurst, QCoreApplication::translate(
                                        "UMainParams", "采样触发范围为：0.1--20Ω，请重新输入！"));
    tp.iSampleBurst = *burst;
    session_->SetParams(tp);

    const std::optional<int> points = PreSamplePoints(EdtSamplePoint->text());
    if (!points)
        return fail(EdtSamplePoint, QCoreApplication::translate(
                                        "UMainParams", "预采样点范围为：0--255，请重新输入！"));
    tp.iSamplePoint = *points;
    session_->SetParams(tp);

    // The limit is in GBK bytes, not characters: a Chinese character takes two bytes, an ASCII
    // letter one.
    const QByteArray user = ToGbk(TrimmedText(EdtUser->text()));
    if (user.size() > kMaxNameBytes)
        return fail(EdtUser,
                    QCoreApplication::translate("UMainParams", "测试人员不得超过20个字符串！"));
    session_->SetUser(user);

    const QByteArray place = ToGbk(TrimmedText(EdtAddr->text()));
    if (place.size() > kMaxNameBytes)
        return fail(EdtAddr,
                    QCoreApplication::translate("UMainParams", "测试地点不得超过20个字符串！"));
    session_->SetPlace(place);
    return true;
}

void TFrmMain::SampleBurstChanged() {
    // An incomplete or out-of-range entry raises nothing while it is typed.
    if (paramsReady_ && ThresholdTenths(EdtSampleBurst->text()))
        ParamChanged();
}

void TFrmMain::SamplePointChanged() {
    // Only typing in the point box itself acts. The point box's setText from SampleTimeChanged
    // then does not echo back into the time box, and neither does the fill.
    if (!pointFocused_)
        return;
    bool ok = false;
    const int n = EdtSamplePoint->text().trimmed().toInt(&ok);
    // An unreadable count leaves the time box as it is, but still goes to ParamChanged, whose read
    // shows the range message if PreSamplePoints refuses it.
    if (ok)
        EdtSampleTime->setText(FixedText(n, 1));
    ParamChanged();
}

void TFrmMain::SampleTimeChanged() {
    if (!timeFocused_)
        return;
    // The time text is turned into tenths and written as the point count, the inverse of what
    // SamplePointChanged does.
    if (const std::optional<qint64> tenths = TenthsOf(EdtSampleTime->text()))
        EdtSamplePoint->setText(QString::number(*tenths));
    ParamChanged();
}

void TFrmMain::LockParamPanel() {
    // BtnTest is locked with the parameters, so a test cannot start with boxes that can no longer
    // change.
    for (QWidget* w : std::initializer_list<QWidget*>{
             cbSwitchType, cbTestMode, cbTestStep, cbSampleLength, cbChargeTime, cbSeriesType,
             EdtSampleBurst, EdtSamplePoint, EdtSampleTime, BtnTest})
        w->setEnabled(false);
}

void TFrmMain::UnlockParamPanel() {
    for (QWidget* w : std::initializer_list<QWidget*>{cbSwitchType, cbTestStep, cbSampleLength,
                                                      cbChargeTime, cbSeriesType, EdtSampleBurst,
                                                      EdtSamplePoint, EdtSampleTime, BtnTest})
        w->setEnabled(true);
    // The mode box follows the switch type instead of unlocking with the rest, as in
    // SwitchTypeChanged.
    cbTestMode->setEnabled(cbSwitchType->currentIndex() == 1);
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    const bool point = watched == EdtSamplePoint;
    const bool time = watched == EdtSampleTime;
    // The focus flags make the point and time handlers react only to the box being edited.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        if (point)
            pointFocused_ = in;
        if (time)
            timeFocused_ = in;
    } else if (event->type() == QEvent::KeyPress && (point || time || watched == EdtSampleBurst)) {
        // Only digits, the point and backspace may be typed into the number boxes.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Empty and non-printable key texts (backspace, arrows, Delete) pass. Returning true drops
        // the key before the box sees it.
        if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit() && text != u".")
            return true;
    }
    // Every other event goes on to the base class.
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::ConnectHandlers() {
    // Digits and the point however the text comes (typed, pasted, dropped,
    // from an input method): anything else is refused whole. The key filter
    // drops a typed character alone.
    static const QRegularExpression kNumberText(QStringLiteral("[0-9.]*"));
    // One shared pattern for all three boxes. Each validator is a child of its box and is freed
    // with it.
    for (QLineEdit* box : {EdtSampleBurst, EdtSamplePoint, EdtSampleTime})
        box->setValidator(new QRegularExpressionValidator(kNumberText, box));
    // A switch type change goes through SwitchTypeChanged, so the mode list is rebuilt before the
    // parameters are read.
    connect(cbSwitchType, &QComboBox::currentIndexChanged, this, [this] { SwitchTypeChanged(); });
    for (QComboBox* box : {cbTestStep, cbTestMode, cbSampleLength, cbChargeTime, cbSeriesType})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { ParamChanged(); });
    connect(EdtSampleBurst, &QLineEdit::textChanged, this, [this] { SampleBurstChanged(); });
    connect(EdtSamplePoint, &QLineEdit::textChanged, this, [this] { SamplePointChanged(); });
    connect(EdtSampleTime, &QLineEdit::textChanged, this, [this] { SampleTimeChanged(); });

    connect(btnUpdateList, &QPushButton::clicked, this, [this] { btnUpdateListClick(); });
    connect(BtnTest, &QPushButton::clicked, this, [this] { BtnTestClick(); });
    connect(BtnSampleData, &QPushButton::clicked, this, [this] { BtnSampleDataClick(); });
    connect(BtnSetComm, &QPushButton::clicked, this, [this] { BtnSetCommClick(); });
    connect(BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(BtnColor, &QPushButton::clicked, this, [this] { BtnColorClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(BtnExport, &QPushButton::clicked, this, [this] { BtnExportClick(); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(cbInverted, &QCheckBox::clicked, this, [this] { InvertedClick(); });

    connect(ChartA, &TWaveChart::ChartMouseDown, this, &TFrmMain::ChartAMouseDown);
    connect(ChartA, &TWaveChart::ChartMouseUp, this, &TFrmMain::ChartAMouseUp);
    connect(ChartA, &TWaveChart::ChartMouseMove, this, &TFrmMain::ChartAMouseMove);
    // Zooming in and zooming out both relay the ruler.
    connect(ChartA, &TWaveChart::Zoomed, this, &TFrmMain::RelayRuler);
    connect(ChartA, &TWaveChart::Unzoomed, this, &TFrmMain::RelayRuler);
    for (QToolButton* button : {SBat, sbbt, sbct})
        connect(button, &QToolButton::clicked, this, [this, button] { PhaseButtonClick(button); });
    connect(RGT, &QButtonGroup::idClicked, this, [this] { PostKey(Qt::Key_Escape); });
}
