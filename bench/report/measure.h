// Timing and output helpers shared by the report programs: every figure is
// the median of several runs with its spread, taken alternately with the
// baseline it is compared to, and written as one JSON object per line.
// Times are the process's CPU time: on a machine shared with other jobs the
// time the process waits for a core is not the method's.
#ifndef BENCH_REPORT_MEASURE_H
#define BENCH_REPORT_MEASURE_H

#include <algorithm>
#include <sys/resource.h>

#include <ctime>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace report {

struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread spreadOf(std::vector<double> runs) {
    Spread s;
    if (runs.empty()) return s;
    std::sort(runs.begin(), runs.end());
    size_t n = runs.size();
    s.median = n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
    s.min = runs.front();
    s.max = runs.back();
    return s;
}

inline double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// CPU seconds of the child processes waited for so far.
inline double childrenCpuNow() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

template <class F>
double secondsOf(F&& f) {
    double start = cpuNow();
    f();
    return cpuNow() - start;
}

// The same, adding the CPU time of the processes f starts and waits for.
template <class F>
double secondsWithChildrenOf(F&& f) {
    double start = cpuNow() + childrenCpuNow();
    f();
    return cpuNow() + childrenCpuNow() - start;
}

template <class F>
Spread timed(int runs, F&& f) {
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) t.push_back(secondsOf(f));
    return spreadOf(t);
}

// One untimed warm-up of each, then `runs` alternating timed runs, so that
// a method and its baseline see the same state of a shared machine.
template <class M, class B>
std::pair<Spread, Spread> timedBeside(int runs, M&& method, B&& baseline) {
    method();
    baseline();
    std::vector<double> m, b;
    for (int r = 0; r < runs; ++r) {
        m.push_back(secondsOf(method));
        b.push_back(secondsOf(baseline));
    }
    return {spreadOf(m), spreadOf(b)};
}

// Builds one JSON object and writes it as a line when done.
class JsonLine {
public:
    JsonLine(FILE* out, const std::string& kind) : out_(out) { text_ = "{\"kind\":\"" + kind + "\""; }
    JsonLine& put(const std::string& key, const std::string& value) {
        text_ += ",\"" + key + "\":\"";
        for (char c : value) {
            if (c == '"' || c == '\\') text_ += '\\';
            text_ += c;
        }
        text_ += "\"";
        return *this;
    }
    JsonLine& put(const std::string& key, const char* value) { return put(key, std::string(value)); }
    JsonLine& put(const std::string& key, double value) {
        char number[64];
        std::snprintf(number, sizeof number, "%.6g", value);
        text_ += ",\"" + key + "\":" + number;
        return *this;
    }
    // Scaled median, min and max under key, key_min, key_max.
    JsonLine& put(const std::string& key, const Spread& s, double scale = 1) {
        return put(key, s.median * scale).put(key + "_min", s.min * scale).put(key + "_max", s.max * scale);
    }
    ~JsonLine() {
        std::fprintf(out_, "%s}\n", text_.c_str());
        std::fflush(out_);
    }

private:
    FILE* out_;
    std::string text_;
};

}  // namespace report

#endif
