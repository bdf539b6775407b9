// What the report and the exports copy from the window: its texts as shown.
#include "UMain.h"

#include "TestSession.h"
#include "UDataCenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

ShownTest TFrmMain::ShownNow() const {
    const SystemSettings& s = dc_.settings;
    ShownTest shown = session_->Shown({s.gRColor, s.gGColor, s.gBColor}, cbInverted->isChecked(),
                                      tester_.State().Brand);
    // The panel as it reads now: a text typed and not yet sent or saved is
    // what the page shows.
    PanelTexts& t = shown.panel;
    t.switchType = cbSwitchType->currentText();
    t.testMode = cbTestMode->currentText();
    t.testStep = cbTestStep->currentText();
    t.sampleBurst = EdtSampleBurst->text();
    t.samplePoint = EdtSamplePoint->text();
    t.sampleTime = EdtSampleTime->text();
    t.user = EdtUser->text();
    t.addr = EdtAddr->text();
    t.memoTime = MemoTime->toPlainText();
    for (size_t i = 0; i < shown.boxes.size(); ++i)
        shown.boxes[i] = ResultBoxes[i]->text();
    return shown;
}
