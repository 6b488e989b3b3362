#include "support/lz/timer.h"

#include <chrono>
#include <cstdio>

namespace {
std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
}

void startTime() { started = std::chrono::steady_clock::now(); }

long long endTime2() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
        .count();
}

void endTime() { std::fprintf(stderr, "Time: %.6f s\n", endTime2() / 1e9); }
