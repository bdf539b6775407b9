#include "QuitSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the handler, read in the event loop: a handler may do little
// more than write(2).
int wake[2] = {-1, -1};
struct sigaction before[2];
constexpr int kSignals[2] = {SIGTERM, SIGINT};

void Handler(int signal) {
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(wake[0], &byte, 1);
    // The next one is not waited for.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (wake[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wake) != 0)
        return; // one at a time; the default stays
    for (int fd : wake)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(wake[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Received);
    struct sigaction action = {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &action, &before[i]);
}

QuitSignals::~QuitSignals() {
    if (!notifier_)
        return;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &before[i], nullptr);
    delete notifier_;
    for (int& fd : wake) {
        ::close(fd);
        fd = -1;
    }
}

void QuitSignals::Received() {
    char bytes[16];
    while (::read(wake[1], bytes, sizeof bytes) > 0) {
    }
    received_ = true;
    if (quit_)
        quit_();
}

#else

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {}
QuitSignals::~QuitSignals() = default;
void QuitSignals::Received() {}

#endif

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
