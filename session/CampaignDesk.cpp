/*
 * Runs a test campaign one tap at a time, on top of a TestSession and its archive. It holds the
 * open campaign work, the index of the tap being tested (negative when none is left), and a flag
 * set while a test that didn't pass waits for the user to repeat the tap or move on. Start or
 * Resume open the work and ask for a tap through a queued tapWanted. Each live test the session
 * shows for that tap's step is taken in and judged. Marker moves are judged again after a short
 * quiet time. Every failure is kept in said_ and sent as note.
 */
#include "CampaignDesk.h"

#include "Helpers.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// A drag moves markers many times a second: the campaign is judged again
// once they rest.
constexpr int kRejudgeQuietMs = 300;

} // namespace

CampaignDesk::CampaignDesk(TestSession& session, QObject* parent)
    : QObject(parent), session_(session), rejudge_(new QTimer(this)) {
    // Each marker move restarts the single shot, so Rejudge runs 300 ms after the last one.
    rejudge_->setSingleShot(true);
    rejudge_->setInterval(kRejudgeQuietMs);
    connect(rejudge_, &QTimer::timeout, this, &CampaignDesk::Rejudge);
    connect(&session_, &TestSession::testShown, this, &CampaignDesk::Arrived);
    connect(&session_, &TestSession::markersChanged, this, &CampaignDesk::MarkersMoved);
}

CampaignDesk::~CampaignDesk() = default;

// Returns false, so callers can return a failure in one statement.
bool CampaignDesk::Fail(const QString& why) {
    said_ = why;
    emit note(why);
    return false;
}

bool CampaignDesk::Start(const CampaignSetup& setup) {
    Archive* archive = session_.TestArchive();
    if (!archive)
        return Fail(
            QCoreApplication::translate("CampaignDesk", "测试档案不可用，无法建立测试任务"));
    const auto id = archive->AddCampaign(CampaignFieldsOf(setup));
    if (!id)
        return Fail(QCoreApplication::translate("CampaignDesk", "测试任务没有建立：") +
                    archive->Error());
    return Resume(*id);
}

bool CampaignDesk::Resume(const QString& id) {
    Archive* archive = session_.TestArchive();
    if (!archive)
        return Fail(
            QCoreApplication::translate("CampaignDesk", "测试档案不可用，无法打开测试任务"));
    QString why;
    auto work = CampaignWork::Open(*archive, id, &why);
    if (!work)
        return Fail(QCoreApplication::translate("CampaignDesk", "测试任务不能打开：") + why);
    // Any open work is replaced. Next picks the tap to test, and a negative index means none is
    // left.
    work_ = std::move(work);
    choosing_ = false;
    current_ = work_->Next();
    said_.clear();
    emit changed();
    if (current_ >= 0)
        WantTap();
    return true;
}

bool CampaignDesk::ResumeLatest() {
    // The first campaign in the archive's listing that isn't "done" is resumed. With none, nothing
    // opens.
    for (const ListedCampaign& c : Campaigns())
        if (c.state != u"done")
            return Resume(c.id);
    return false;
}

void CampaignDesk::Close() {
    rejudge_->stop();
    // The timer is stopped, and a pending marker move is judged now, while work_ still exists to
    // save it.
    Rejudge(); // a move of markers not yet judged
    work_.reset();
    current_ = -1;
    choosing_ = false;
    emit changed();
}

QList<ListedCampaign> CampaignDesk::Campaigns() {
    Archive* archive = session_.TestArchive();
    if (!archive)
        return {};
    const auto list = archive->Campaigns();
    if (!list)
        Fail(QCoreApplication::translate("CampaignDesk", "测试档案不能读取：") + archive->Error());
    return list.value_or(QList<ListedCampaign>());
}

CampaignSetup CampaignDesk::LastSetup() {
    Archive* archive = session_.TestArchive();
    const QList<ListedCampaign> list = Campaigns();
    // The setup of the first listed campaign is reused. Without one, a default ending at tap 10 is
    // given.
    if (archive && !list.isEmpty())
        if (const auto last = archive->Campaign(list.first().id))
            if (const auto setup = SetupOf(*last))
                return *setup;
    CampaignSetup setup;
    setup.to = 10;
    return setup;
}

std::optional<TestToJudge> CampaignDesk::ShownTest() const {
    if (!session_.HasData() || session_.ShownId().isEmpty())
        return std::nullopt;
    auto record = std::make_shared<TestRecord>(session_.Record());
    // The phases whose markers were found or moved hold a transition; the
    // finder speaks for the others.
    std::array<bool, 3> placed{};
    const TransitionMarkers start = StartMarkers(session_.Record().params);
    // A phase counts as placed when its markers differ from the starting markers for the record's
    // parameters.
    for (int p = 0; p < 3; ++p)
        placed[p] = session_.Markers().Value().phase[p] != start.phase[p];
    return PrepareTest(record, session_.ShownId(), QString(), session_.Markers().Value(), placed);
}

void CampaignDesk::Arrived() {
    // Only live tests count, and only while a campaign is open with a tap still to test.
    if (!work_ || current_ < 0 || session_.Source() != TestSource::Live || !session_.HasData())
        return;
    if (session_.Record().params.iTestStep != work_->Taps()[current_].planned.step)
        return; // a test of another step: not this tap's
    // These run before ShownTest, which then reads the session's markers and shown id.
    session_.PlaceFound();
    session_.KeepAllNow();
    const auto test = ShownTest();
    if (!test) {
        Fail(QCoreApplication::translate("CampaignDesk",
                                         "这次测试没有进入测试档案，没有放入测试任务：") +
             session_.Trouble());
        return;
    }
    QString why;
    // current_ names the tap. A negative result means the test was refused.
    const int tap = work_->Take(*session_.TestArchive(), *test, current_, &why);
    if (tap < 0) {
        Fail(QCoreApplication::translate("CampaignDesk", "这次测试没有放入测试任务：") + why);
        return;
    }
    const CampaignTap& done = work_->Taps()[tap];
    // A pass moves on at once. Anything else waits for RepeatTap or NextTap.
    choosing_ = done.verdict != Verdict::Pass;
    emit note(QStringLiteral("%1：%2").arg(done.planned.text, VerdictText(done.verdict)));
    emit changed();
    if (!choosing_)
        Advance();
}

void CampaignDesk::Advance() {
    choosing_ = false;
    current_ = work_->Next();
    emit changed();
    if (current_ >= 0)
        WantTap();
    else
        emit note(QCoreApplication::translate("CampaignDesk", "全部分接已测完：按“完成”出汇总"));
}

void CampaignDesk::WantTap() {
    // After whatever showed the last test has finished with it.
    const int step = work_->Taps()[current_].planned.step;
    QMetaObject::invokeMethod(
        this, [this, step] { emit tapWanted(step); }, Qt::QueuedConnection);
}

void CampaignDesk::RepeatTap() {
    if (!work_ || current_ < 0)
        return;
    choosing_ = false;
    emit changed();
    WantTap();
}

void CampaignDesk::NextTap() {
    if (work_)
        Advance();
}

bool CampaignDesk::PlaceShown() {
    if (!work_)
        return Fail(QCoreApplication::translate("CampaignDesk", "没有打开的测试任务"));
    const auto test = ShownTest();
    if (!test)
        return Fail(
            QCoreApplication::translate("CampaignDesk", "没有显示的测试，或它不在测试档案中"));
    QString why;
    // With −1 the work picks the tap for the test. The current tap only changes if the test landed
    // on it, or if no tap was current.
    const int tap = work_->Take(*session_.TestArchive(), *test, -1, &why);
    if (tap < 0)
        return Fail(QCoreApplication::translate("CampaignDesk", "这次测试没有放入测试任务：") +
                    why);
    if (tap == current_ || current_ < 0) {
        choosing_ = work_->Taps()[tap].verdict != Verdict::Pass;
        if (!choosing_)
            current_ = work_->Next();
    }
    emit changed();
    return true;
}

bool CampaignDesk::Finish() {
    if (!work_)
        return Fail(QCoreApplication::translate("CampaignDesk", "没有打开的测试任务"));
    QString why;
    // The work stays open. The "done" state makes ResumeLatest pass this campaign over.
    if (!work_->SetState(*session_.TestArchive(), QStringLiteral("done"), &why))
        return Fail(QCoreApplication::translate("CampaignDesk", "测试任务没有保存：") + why);
    emit changed();
    return true;
}

void CampaignDesk::MarkersMoved() {
    // Only an open campaign and a shown, archived test start the timer.
    if (work_ && session_.HasData() && !session_.ShownId().isEmpty())
        rejudge_->start();
}

void CampaignDesk::Rejudge() {
    if (!work_)
        return;
    const auto test = ShownTest();
    if (!test)
        return;
    bool ours = false;
    // Only a test that is the latest of some tap is judged again. With a tap's tests [a, b],
    // moving a's markers changes nothing.
    for (const CampaignTap& tap : work_->Taps())
        ours = ours || (!tap.tests.isEmpty() && tap.tests.last() == test->id);
    if (!ours)
        return;
    QString why;
    if (!work_->Rejudge(*session_.TestArchive(), *test, &why))
        Fail(QCoreApplication::translate("CampaignDesk", "测试任务没有保存：") + why);
    emit changed();
}
