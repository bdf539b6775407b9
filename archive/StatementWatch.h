#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// A bound on every exchange with a database server: when an armed watch
// runs out, the connection's socket is shut, so a read that waits on a
// server that accepted and never answers returns with an error instead of
// waiting for ever. One thread per watched connection, asleep until a
// deadline.
class StatementWatch {
public:
    explicit StatementWatch(int socket);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // Nested arms count once: the outermost sets the deadline.
    void Arm(int milliseconds);
    void Disarm();
    // Whether a deadline passed and the connection was cut.
    bool Fired() const;

private:
    void Run();

    const int socket_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::steady_clock::time_point deadline_;
    int depth_ = 0;
    bool fired_ = false;
    bool stop_ = false;
    std::thread thread_;
};
