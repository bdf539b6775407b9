#pragma once

// A campaign at work beside the test on display: each live capture that
// arrives is marked, kept on the tap under test and judged at once; a tap
// that passes moves the campaign on, one that does not waits for the
// engineer to repeat it or go on. The window shows it and binds the buttons.
#include "CampaignWork.h"
#include "TestSession.h"

#include <QObject>
#include <memory>

class QTimer;

class CampaignDesk : public QObject {
    Q_OBJECT
public:
    explicit CampaignDesk(TestSession& session, QObject* parent = nullptr);
    ~CampaignDesk() override;

    // A new campaign in the session's archive, or one it holds; false, with
    // the reason in Said().
    bool Start(const CampaignSetup& setup);
    bool Resume(const QString& id);
    // The newest campaign not done, where it stood (after a close or a
    // crash); false when there is none.
    bool ResumeLatest();
    void Close();
    bool Active() const { return bool(work_); }
    const CampaignWork* Work() const { return work_.get(); }
    // The campaigns of the archive, newest first, and the setup the last
    // one was made with (the defaults of the next).
    QList<ListedCampaign> Campaigns();
    CampaignSetup LastSetup();

    // The tap the next capture goes on: the first without a test, or the
    // one to repeat; -1 when every tap has one.
    int Current() const { return current_; }
    // The last capture did not pass: the engineer chooses.
    bool Choosing() const { return choosing_; }
    void RepeatTap();
    void NextTap();
    // The test on display (an upload from the tester's memory) put on the
    // tap of its step; false, and why, when it cannot be.
    bool PlaceShown();
    // Done: what stays open is said, the campaign marked done.
    bool Finish();
    const QString& Said() const { return said_; }

signals:
    void changed();              // the taps, their verdicts, the current one
    void tapWanted(int step);    // set the panel for this tap (a new test)
    void note(const QString& s); // a line for the status bar

private:
    void Arrived();
    void MarkersMoved();
    void Rejudge();
    void Advance();
    void WantTap();
    std::optional<TestToJudge> ShownTest() const;
    bool Fail(const QString& why);

    TestSession& session_;
    std::unique_ptr<CampaignWork> work_;
    int current_ = -1;
    bool choosing_ = false;
    QString said_;
    QTimer* rejudge_ = nullptr;
};
