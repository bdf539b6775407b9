#pragma once

#include "Analysis.h"

#include <QString>

// How the markers on display last moved.
enum class MarkerMove { Start, Hand, Auto, Kept };
// As the archive's marker revisions name it: "start", "hand", "auto", "kept".
QString MarkerMoveName(MarkerMove how);

// The four markers of each phase of the test on display, as a value that
// keeps its own rules whoever moves it: only a drawn phase holds markers,
// and no marker passes its neighbours (t1 <= t2 <= t3 <= t4 within the
// samples). A phase that is not drawn reads 0 for all four.
class SessionMarkers {
public:
    // The drawn phases' markers at their start positions, the others at 0.
    void Reset(const std::array<bool, 3>& drawn);
    // No phase drawn, every marker at 0.
    void Clear() { *this = SessionMarkers(); }

    // Marker j (0..3) of phase p (0..2) to `index`, when the phase is drawn
    // and the index lies within its neighbours (both included); otherwise
    // nothing moves and false.
    bool Move(int p, int j, int index);
    // A drawn phase's four markers at once, when they are in order; with
    // `anyPhase`, those of a phase not drawn too (asked for outright).
    bool Set(int p, const std::array<int, 4>& t, bool anyPhase = false);

    const TransitionMarkers& Value() const { return value_; }
    const std::array<bool, 3>& Drawn() const { return drawn_; }
    MarkerMove How() const { return how_; }
    void SetHow(MarkerMove how) { how_ = how; }

private:
    TransitionMarkers value_;
    std::array<bool, 3> drawn_{};
    MarkerMove how_ = MarkerMove::Start;
};
