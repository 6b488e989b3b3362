#include "support/lz/timer.h"

#include <chrono>
#include <cstdio>

// The LZ-End parser times single calls of well under a microsecond millions of
// times, so a measurement must cost far less than the calls it measures.  On
// x86-64 the time-stamp counter is read directly (a few nanoseconds, against
// tens for the system clock) and converted with a rate measured once against
// the steady clock; elsewhere the steady clock is used.
#if defined(__x86_64__)
#include <x86intrin.h>

namespace {

using Steady = std::chrono::steady_clock;

double nanosecondsPerTick() {
    static const double rate = [] {
        Steady::time_point t0 = Steady::now();
        unsigned long long c0 = __rdtsc();
        Steady::time_point t1;
        do t1 = Steady::now();
        while (t1 - t0 < std::chrono::milliseconds(2));
        unsigned long long c1 = __rdtsc();
        return std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(c1 - c0);
    }();
    return rate;
}

unsigned long long started = __rdtsc();

}  // namespace

void startTime() {
    nanosecondsPerTick();  // calibrate before the first measurement, not inside it
    started = __rdtsc();
}

long long endTime2() { return static_cast<long long>((__rdtsc() - started) * nanosecondsPerTick()); }

long long restartTime() {
    unsigned long long now = __rdtsc();
    long long elapsed = static_cast<long long>((now - started) * nanosecondsPerTick());
    started = now;
    return elapsed;
}

#else

namespace {
std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
}

void startTime() { started = std::chrono::steady_clock::now(); }

long long endTime2() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
}

long long restartTime() {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    long long elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - started).count();
    started = now;
    return elapsed;
}

#endif

void endTime() { std::fprintf(stderr, "Time: %.6f s\n", endTime2() / 1e9); }
