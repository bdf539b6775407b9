#pragma once

#include "LiveOptions.h"
#include "LiveTest.h"

#include <cstdio>

// Runs live with the settings file of the program folder. Needs a QCoreApplication.
int RunLive(const LiveOptions& options, std::FILE* out, std::FILE* err);

// The same with the settings already in UDataCenter.
int RunLiveTest(const LiveOptions& options, const LiveTiming& timing, std::FILE* out,
                std::FILE* err);

// From the parameters to the capture in `record`: the exit status, and
// whether a whole capture came (it may, though the stop went unanswered).
struct LiveOutcome {
    int status = 0;
    bool captured = false;
};
LiveOutcome CaptureLive(const LiveOptions& options, const LiveTiming& timing, TestRecord& record,
                        std::FILE* err);

// An interrupt (Ctrl+C, a kill) ends a live test with the tester stopped;
// the signal that came, 0 while none did.
void CatchInterrupts();
int Interrupted();
