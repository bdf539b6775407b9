/*
 * Keeps a fixed table of eight path slots that a signal handler can walk without allocating.
 * NoteUnfinished copies a path into a free slot and publishes it with a release store.
 * ForgetUnfinished clears the flag. RemoveNoted, installed by RemoveUnfinishedOnSignals, unlinks
 * each path still marked used.
 */
#include "UnfinishedFiles.h"

#include "platform/System.h"

#include <atomic>
#include <cstring>

namespace {

// Linux's longest path; Windows' are shorter.
constexpr int kPathBytes = 4096;

// A few writes are open at once (a claimed name, its staged file).
struct Slot {
    std::atomic<bool> used{false};
    char path[kPathBytes]{};
};
Slot noted[8];

void RemoveNoted() {
    for (Slot& slot : noted)
        if (slot.used.load(std::memory_order_acquire))
            platform::RemoveFile(slot.path);
}

} // namespace

int NoteUnfinished(const QByteArray& native) {
    if (native.isEmpty() || native.size() >= kPathBytes)
        return -1;
    for (int i = 0; i < int(std::size(noted)); ++i) {
        Slot& slot = noted[i];
        if (slot.used.load(std::memory_order_relaxed))
            continue;
        // The copy takes the terminating NUL that QByteArray keeps after its data, and the size
        // check leaves room for it.
        std::memcpy(slot.path, native.constData(), size_t(native.size()) + 1);
        slot.used.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void ForgetUnfinished(int slot) {
    if (slot >= 0 && slot < int(std::size(noted)))
        noted[slot].used.store(false, std::memory_order_release);
}

void RemoveUnfinishedOnSignals() {
    platform::OnTermination(RemoveNoted);
}
