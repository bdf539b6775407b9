// "测试任务": the campaign panel beside the window, and the panel set for
// each tap the campaign wants next.
#include "UMain.h"

#include "CampaignDesk.h"
#include "CampaignInputs.h"
#include "GbkText.h"
#include "Helpers.h"
#include "Message.h"
#include "TestSession.h"
#include "UDlgCampaign.h"
#include "UDlgSummary.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// A header text as the panel takes it: at most 20 bytes, cut between letters.
QString HeaderText(const QString& text) {
    QString cut = TrimmedText(text);
    while (ToGbk(cut).size() > 20)
        cut.chop(1);
    return cut;
}

} // namespace

TFrmCampaign* TFrmMain::BtnCampaignClick() {
    if (!campaignWindow_) {
        campaignWindow_ = new TFrmCampaign(*campaign_, this);
        campaignWindow_->open = [this](const QString& id) { OpenArchivedTest(id, true); };
        campaignWindow_->summarise = [this](const CampaignWork& work) { SummariseCampaign(work); };
        // Beside the window where the screen has room, else over its right part.
        campaignWindow_->move(geometry().right() - campaignWindow_->width() / 2, geometry().top());
    }
    // A campaign left open (the window closed, the program ended) goes on.
    if (!campaign_->Active())
        campaign_->ResumeLatest();
    campaignWindow_->show();
    campaignWindow_->raise();
    campaignWindow_->activateWindow();
    return campaignWindow_;
}

void TFrmMain::CampaignTapWanted(int step) {
    const CampaignWork* work = campaign_->Work();
    if (!work || step < 0 || step >= cbTestStep->count())
        return;
    // A new test, as "新建测试" makes one, with the campaign's header texts.
    session_->KeepAllNow();
    ClearTestDisplay();
    if (Link().State().Connected)
        UnlockParamPanel();
    EdtUser->setText(HeaderText(work->Setup().user));
    EdtAddr->setText(HeaderText(work->Setup().place));
    // The step as the engineer would choose it: a changed selection sends
    // the parameters; without a link they go with "开始充电".
    if (cbTestStep->currentIndex() != step && Link().State().Connected) {
        cbTestStep->setCurrentIndex(step);
    } else {
        const QSignalBlocker quiet(cbTestStep);
        cbTestStep->setCurrentIndex(step);
        ReadParamPanel();
    }
    Note(QCoreApplication::translate(
             "UMainCampaign", "测试任务：下一档 %1，按“开始充电”，测试仪等待触发时操作分接开关")
             .arg(StepText(step)));
}

TFrmSummary* TFrmMain::SummariseCampaign(const CampaignWork& work) {
    Archive* archive = session_->TestArchive();
    if (!archive)
        return nullptr;
    ArchiveFilter which;
    for (const CampaignTap& tap : work.Taps())
        if (!tap.tests.isEmpty())
            which.ids << tap.tests.last();
    if (which.ids.isEmpty()) {
        ShowMessage(QCoreApplication::translate("UMainCampaign", "测试任务中还没有测试"),
                    MsgIcon::Information);
        return nullptr;
    }
    QList<TestToPrepare> tests;
    const auto collect = [&tests](TestToPrepare t) { return tests << std::move(t), true; };
    if (!ReadArchivedTests(*archive, which, collect, nullptr, nullptr,
                           [this](const QString& id) { return session_->KeptMarkersOf(id); })) {
        ShowMessage(QCoreApplication::translate("UMainCampaign", "测试档案不能读取：") +
                        archive->Error(),
                    MsgIcon::Warning);
        return nullptr;
    }
    const CampaignSetup& s = work.Setup();
    SummaryInputs inputs;
    inputs.tests = PrepareTests(tests);
    inputs.profile = work.Profile();
    inputs.device = s.device;
    inputs.baselines = session_->ArchivedBaselines(s.device, s.place);
    SummaryHeading heading;
    heading.place = s.place;
    heading.device = s.device;
    heading.user = s.user;
    heading.serial = s.serial;
    heading.report = s.report;
    inputs.campaign = heading;
    return ShowSummary(std::move(inputs),
                       [this](const QString& id) { OpenArchivedTest(id, true); });
}
