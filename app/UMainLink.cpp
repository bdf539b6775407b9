// Connecting to the tester and sending it the parameters.
#include "UMain.h"

#include "Helpers.h"
#include "IdentifyTester.h"
#include "Identity.h"
#include "LinkTrouble.h"
#include "LiveTest.h"
#include "Message.h"
#include "TestSession.h"
#include "UDataCenter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {
// Read when used: the translation is installed after start-up.
QString kConnect() {
    return QCoreApplication::translate("UMainLink", "连接设备");
}
// Read when used: the translation is installed after start-up.
QString kNewTest() {
    return QCoreApplication::translate("UMainLink", "新建测试");
}
// Read when used: the translation is installed after start-up.
QString kDisconnected() {
    return QCoreApplication::translate("UMainLink", "设备已断开！");
}
// Read when used: the translation is installed after start-up.
QString Connected(const QString& identity) {
    if (identity.isEmpty())
        return QCoreApplication::translate("UMainLink", "已连接");
    return QCoreApplication::translate("UMainLink", "%1已连接").arg(identity);
}
} // namespace

void TFrmMain::btnUpdateListClick() {
    if (btnUpdateList->text().contains(kConnect())) {
        if (!Connect())
            return;
        btnUpdateList->setText(kNewTest());
        Delay(2000);
        UnlockParamPanel();
        BtnSampleData->setEnabled(true);
    }
    // A new test.
    ClearTestDisplay();
    UnlockParamPanel();
}

Tester& TFrmMain::Link() {
    if (tester_.Comm() != CommSettingsOf(dc_.settings))
        tester_ = Tester(CommSettingsOf(dc_.settings), tester_.State());
    return tester_;
}

bool TFrmMain::Connect() {
    const std::optional<TesterIdentity> identity = IdentifyTester(Link());
    if (!identity) {
        tester_.State().Connected = false;
        StatusPanels[0]->setText(kDisconnected());
        Note(LinkTrouble(tester_));
        ShowMessage(kDisconnected(), MsgIcon::Warning);
        return false;
    }
    // The brand is asked again before printing; connecting leaves it.
    StatusPanels[0]->setText(Connected(identity->text));
    Note({});
    tester_.State().Connected = true;
    return true;
}

void TFrmMain::QueryBrand() {
    LinkState& link = Link().State();
    link.Brand = 0;
    const std::optional<TesterIdentity> identity = IdentifyTester(tester_);
    if (!identity) {
        if (!tester_.OverUsb()) {
            link.Connected = false;
            StatusPanels[0]->setText(kDisconnected());
        }
        Note(LinkTrouble(tester_));
        return;
    }
    link.Brand = identity->brand;
    StatusPanels[0]->setText(Connected(identity->text));
}

bool TFrmMain::SendParams() {
    if (!Link().State().Connected) {
        Note(QCoreApplication::translate("UMainLink", "没有连接测试仪：请先按“连接设备”"));
        ShowMessage(QCoreApplication::translate("UMainLink", "通讯失败！请确保设备连接正确！"),
                    MsgIcon::Error);
        return false;
    }
    // The parameter step of a live test, alone.
    LiveTest params(tester_, session_->RecordToFill(), WindowPace(), WindowRules());
    return ParamsTaken(params.Step());
}

bool TFrmMain::ParamsTaken(const LiveResult& sent) {
    if (sent.failure == LiveFailure::NoAnswer) {
        LinkFailed();
        ShowMessage(QCoreApplication::translate("UMainLink", "通讯失败！"), MsgIcon::Error);
    } else if (sent.Failed()) {
        Note(QCoreApplication::translate("UMainLink", "%1：测试仪拒绝了这些参数")
                 .arg(LinkPlace(tester_)));
        ShowMessage(QCoreApplication::translate("UMainLink", "发送参数失败！"), MsgIcon::Error);
    }
    return !sent.Failed();
}

void TFrmMain::LinkFailed() {
    // The tester may still be there: the link state no longer claims it is.
    StatusPanels[0]->setText(QCoreApplication::translate("UMainLink", "通讯失败！"));
    Note(LinkTrouble(tester_));
}

void TFrmMain::Note(const QString& text, const QString& full) {
    // Wider than its 200 pixels while it has something to say, as far as the
    // window allows; the whole text is in the tool tip.
    StatusPanels[1]->setText(text);
    StatusPanels[1]->setToolTip(full.isEmpty() ? text : full);
}
