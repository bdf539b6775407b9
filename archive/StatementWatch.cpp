/*
 * Runs one thread per connection that sleeps until armed, then waits for the deadline. It shuts
 * the socket once, and only if the outermost arm still holds and its deadline was not replaced.
 */
#include "StatementWatch.h"

#include "platform/System.h"

StatementWatch::StatementWatch(int socket) : socket_(socket), thread_([this] { Run(); }) {}

StatementWatch::~StatementWatch() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StatementWatch::Arm(int milliseconds) {
    std::lock_guard lock(mutex_);
    // Arm, Arm, Disarm leaves depth 1 and the first deadline in force.
    if (depth_++ == 0) {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        wake_.notify_one();
    }
}

void StatementWatch::Disarm() {
    std::lock_guard lock(mutex_);
    if (depth_ > 0)
        --depth_;
}

bool StatementWatch::Fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

void StatementWatch::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (depth_ == 0 || fired_) {
            wake_.wait(lock);
            continue;
        }
        const auto deadline = deadline_;
        // A disarm and re-arm during the wait sets a new deadline, and this comparison keeps the
        // wait from firing on the old one.
        if (wake_.wait_until(lock, deadline) == std::cv_status::timeout && depth_ > 0 &&
            deadline_ == deadline && !stop_) {
            fired_ = true;
            // The blocked read sees the end of the connection and fails.
            platform::ShutdownSocket(socket_);
        }
    }
}
