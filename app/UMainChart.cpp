// The chart, the results and the cursor read-out of the main window.
#include "UMain.h"

#include "ChartMath.h"
#include "Helpers.h"
#include "ResultBoxes.h"
#include "TestSession.h"
#include "WaveChart.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

void TFrmMain::RedrawChart() {
    // The markers go back to their start (the session keeps a move not yet
    // kept first, for the test it was made on).
    session_->ResetMarkers();
    ChartA->RedrawChart(session_->Record(), session_->Markers().Value());
}

void TFrmMain::ClearTestDisplay() {
    session_->Clear(); // drawn by ShowSessionTest
}

void TFrmMain::ShowResults() {
    MemoTime->setPlainText(session_->Record().strTestTime.Text());
    const auto boxes = ResultBoxTexts(session_->Results());
    for (size_t i = 0; i < boxes.size(); ++i)
        ResultBoxes[i]->setText(boxes[i].text);
}

void TFrmMain::ShowSessionTest() {
    // Our status texts spoke of the test before.
    StatusPanels[1]->clear();
    StatusPanels[1]->setToolTip({});
    if (!session_->HasData()) {
        ChartA->ClearSeries();
        ChartA->SetMarkers(session_->Markers().Value());
        MemoTime->clear();
        for (QLineEdit* box : ResultBoxes)
            box->clear();
        return;
    }
    // A live test's parameters came from the panel, which stays as it is.
    if (session_->Source() != TestSource::Live) {
        LockParamPanel();
        FillParamPanel();
    }
    ChartA->RedrawChart(session_->Record(), session_->Markers().Value());
    ShowResults();
    if (session_->KeptNotShown()) {
        StatusPanels[1]->setText(
            QCoreApplication::translate("UMainChart", "档案有保存的标记：Ctrl+R 恢复"));
        StatusPanels[1]->setToolTip(QCoreApplication::translate(
            "UMainChart", "在“测试档案”（Ctrl+D）中勾选“打开时恢复标记”，打开时即恢复"));
    }
}

void TFrmMain::InvertedClick() {
    ChartA->SetInverted(cbInverted->isChecked());
    // Also without a test: the zoom is undone and the (flat) traces and the
    // markers at 10..40 ms are drawn, as for any redraw. The results follow
    // the markers, but only those of a test on display.
    RedrawChart();
}

void TFrmMain::PostKey(int key) {
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

void TFrmMain::ChartAMouseDown(Qt::MouseButton button) {
    if (button == Qt::LeftButton) {
        PostKey(Qt::Key_Return);
    } else if (button == Qt::RightButton) {
        panButtonDown_ = true;
        PostKey(Qt::Key_Escape);
    }
}

void TFrmMain::ChartAMouseUp(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        panButtonDown_ = false;
}

int TFrmMain::ChosenMarker() const {
    return RGT->checkedId();
}

void TFrmMain::ChartAMouseMove() {
    if (panButtonDown_)
        RelayRuler();
    if (!session_->HasData())
        return;
    // The pointer as the system has it now, not as the event saw it.
    const double x = ChartA->TimeAtPixel(ChartA->mapFromGlobal(QCursor::pos()).x());
    EdtMouseTime->setText(QString::asprintf("%.1f", x));
    const int a = IndexAtTime(x);
    QLineEdit* const values[3] = {EdtXA, EdtXB, EdtXC};
    for (int p = 0; p < 3; ++p)
        values[p]->setText(FixedText(session_->Record().SampleAt(kPhaseA + p, a), 2));
    if (!dragMode_)
        return;
    const int phase = SBat->isChecked()   ? kPhaseA
                      : sbbt->isChecked() ? kPhaseB
                      : sbct->isChecked() ? kPhaseC
                                          : 0;
    const int j = ChosenMarker();
    if (phase == 0 || j < 0)
        return;
    // Beyond its neighbours it is not clamped: the marker waits where it is.
    session_->MoveMarker(phase - 1, j, a);
}

void TFrmMain::KeyHook(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ChartA->setFocus();
        dragMode_ = false;
        session_->EndDrag(); // the marker is fixed: its next move is another change
        // No marker chosen: the exclusive group must let go for a moment.
        if (QAbstractButton* chosen = RGT->checkedButton()) {
            RGT->setExclusive(false);
            chosen->setChecked(false);
            RGT->setExclusive(true);
        }
        break;
    case Qt::Key_Escape:
        ChartA->setFocus();
        dragMode_ = true;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        ChartA->setFocus();
        QCursor::setPos(QCursor::pos() + QPoint(key == Qt::Key_Left ? -1 : 1, 0));
        break;
    default:
        break;
    }
}

void TFrmMain::PhaseButtonClick(QToolButton* button) {
    // At most one phase is down; clicking the one that is down releases it.
    if (button->isChecked())
        for (QToolButton* other : {SBat, sbbt, sbct})
            if (other != button)
                other->setChecked(false);
    PostKey(Qt::Key_Escape);
}
