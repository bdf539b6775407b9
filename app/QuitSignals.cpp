#include "QuitSignals.h"

#include "platform/System.h"

#include <QSocketNotifier>

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    const qintptr wake = platform::StartQuitWake();
    if (wake < 0)
        return; // one at a time; the default stays
    notifier_ = new QSocketNotifier(wake, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Received);
}

QuitSignals::~QuitSignals() {
    if (!notifier_)
        return;
    delete notifier_;
    platform::StopQuitWake();
}

void QuitSignals::Received() {
    platform::DrainQuitWake();
    received_ = true;
    if (quit_)
        quit_();
}

void QuitSignals::OnSignal(std::function<void()> quit) {
    quit_ = std::move(quit);
    // From the event loop, once what is being built is up.
    if (received_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (quit_)
                    quit_();
            },
            Qt::QueuedConnection);
}
