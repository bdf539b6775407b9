#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM and SIGINT end the program as "退出" does: the action runs in the
// event loop, so what the window keeps when it closes (the markers just
// moved, the settings) is kept. A second signal ends the program at once.
// On Windows the console's Ctrl+C, Ctrl+Break and close come the same way.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // What a signal does; after a signal that came before it was given, it
    // runs as soon as the event loop does.
    void OnSignal(std::function<void()> quit);
    bool Installed() const { return notifier_ != nullptr; }

private:
    void Received();

    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
    bool received_ = false;
};
