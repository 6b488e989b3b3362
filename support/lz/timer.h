// Wall-clock timers of the LZ parsers.  One measurement is open at a time.
#ifndef SUPPORT_LZ_TIMER_H
#define SUPPORT_LZ_TIMER_H

// Starts a measurement.
void startTime();
// Closes it and prints "Time: <seconds> s" on standard error.
void endTime();
// Nanoseconds since the last startTime(): fine enough to sum the times of
// single calls that take well under a microsecond.
long long endTime2();
// endTime2() and startTime() at one reading of the clock: times calls that
// follow one another with one reading between them instead of two.
long long restartTime();

#endif
