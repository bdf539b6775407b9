#pragma once

#include <QString>

class Tester;

// Where the tester is looked for: "COM1, 19200 bit/s", or "USB".
QString LinkPlace(const Tester& tester);

// Why the last exchange with the tester failed, where, and what to check, in
// one line for a status bar or a diagnostic: "COM1, 19200 bit/s: no answer,
// check the cable and that the tester is on".
QString LinkTrouble(const Tester& tester);
