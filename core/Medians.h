#pragma once

#include <QtGlobal>

// Medians for the marker finder, each exactly the element a selection
// (std::nth_element) would give, found with less work.

// Element count / 2 of v in ascending order; 0 when empty. Samples mostly
// span far fewer values than they number: then by counting.
qint64 MiddleOf(const qint32* v, int count);

// The same of values that are not negative (nor NaN), which it reorders:
// sorted first into bins `unit` wide (only the speed depends on it), so
// that only the bin that holds the middle needs a selection.
double MiddleOf(double* v, int count, double unit);

// The middle of the distances of the differences x[i] - x[i - 1] from
// their own middle (each, element n / 2 of n in order); 0 for fewer than
// two samples.
qint64 DifferenceSpread(const qint32* x, int count);

// Running medians of short windows: of nine by a network of comparisons
// eight windows at a time, otherwise by counting or a sorted window, each
// slid one sample on instead of selecting afresh.

// out[i]: element n / 2 of the sorted samples [i - half, i + half] that lie
// in [0, count), n of them (fewer at either end of the window).
void RunningMedians(const qint32* x, int count, int half, qint32* out);

// out[i - from]: element width / 2 of the sorted samples [i, i + width),
// for i in [from, to - width]. At most 32 wide.
void WindowMedians(const qint32* x, int from, int to, int width, qint32* out);
