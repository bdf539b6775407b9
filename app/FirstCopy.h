#pragma once

#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

class QLocalServer;

// One copy of the program per program folder: two would talk to the tester
// at once and write the same settings file. The first copy holds the folder's
// lock and listens; a later one hands it its file to open and goes.
class FirstCopy : public QObject {
    Q_OBJECT
public:
    explicit FirstCopy(const QString& programFolder, QObject* parent = nullptr);
    ~FirstCopy() override;

    // True when this is the first copy (it now holds the lock); false when
    // another copy runs: that one was asked to come forward and open `file`
    // (when given), as far as it answered within a second.
    bool Claim(const QString& file = {});
    // Called in the first copy when a later one starts, with its file or empty.
    void OnCalled(std::function<void(const QString& file)> called) { called_ = std::move(called); }

private:
    void Listen();

    QString name_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const QString&)> called_;
};
