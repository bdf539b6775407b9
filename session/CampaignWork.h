#pragma once

// A campaign open for work: its plan, the tests on its taps judged as they
// arrive, and what it keeps of them in the archive. The window, the command
// line and the server all go through it.
#include "Archive.h"
#include "CampaignPlan.h"
#include "Judge.h"
#include "TestToJudge.h"

#include <QMap>
#include <map>
#include <memory>

// What a campaign is made with.
struct CampaignSetup {
    QString device, place, serial, maker, note, user, report;
    int from = 0, to = 1; // the taps
    CampaignOrder order = CampaignOrder::UpDown;
    QString profile; // a profile file's text; empty: the defaults
};
QMap<QString, QString> CampaignFieldsOf(const CampaignSetup& setup);
// The setup a campaign was made with; nothing, and why, for fields no
// campaign of ours holds (a range or order unknown, a profile unreadable).
std::optional<CampaignSetup> SetupOf(const ArchivedCampaign& campaign, QString* why = nullptr);
std::optional<JudgeProfile> ProfileOf(const CampaignSetup& setup, QString* why = nullptr);

class CampaignWork {
public:
    // Reads the campaign and judges the tests standing on its taps (by their
    // kept markers, else the finder's) and against its tap changer's
    // baselines. Nothing, and why, when the archive cannot be read.
    static std::unique_ptr<CampaignWork> Open(Archive& archive, const QString& id,
                                              QString* why = nullptr);

    const QString& Id() const { return id_; }
    const CampaignSetup& Setup() const { return setup_; }
    const QString& State() const { return state_; }
    const JudgeProfile& Profile() const { return profile_; }
    const QList<CampaignTap>& Taps() const { return progress_.Taps(); }
    // The first tap without a test, -1 when every tap has one.
    int Next() const { return progress_.Next(); }
    int TapOfStep(int step) const;
    // The standing test of a tap as judged: values, verdict and findings.
    const JudgedTest* Judged(int tap) const;
    // Every standing test as the summary judges them.
    const JudgedCampaign& Judgement() const { return judgement_; }

    // A test kept in the archive put on a tap: on `tap` (a repeat when it
    // has a test), or with -1 on the tap of its step (the first of that step
    // without a test, else a repeat of it). It takes the campaign's device
    // and report number, the campaign is judged again and the verdicts that
    // changed are kept. The tap, or -1 and why.
    int Take(Archive& archive, const TestToJudge& test, int tap = -1, QString* why = nullptr);
    // A standing test whose markers changed: the campaign is judged again.
    bool Rejudge(Archive& archive, const TestToJudge& test, QString* why = nullptr);
    // The campaign is done (or open again).
    bool SetState(Archive& archive, const QString& state, QString* why = nullptr);

private:
    CampaignWork() : progress_({}) {}
    void JudgeAll();
    bool KeepVerdicts(Archive& archive, QString* why);

    QString id_, state_;
    CampaignSetup setup_;
    JudgeProfile profile_;
    CampaignProgress progress_;
    std::map<QString, JudgedTest> judged_; // the standing tests, judged alone, by id
    QList<JudgedTest> baselines_;
    JudgedCampaign judgement_;
    std::map<QString, int> inJudgement_; // index in judgement_.tests, by id
    QMap<int, QString> kept_;            // the verdicts the archive holds, by step
};
