#include "tools/cilt/progress.h"

#include <unistd.h>

#include <cstdio>

#include "tools/cilt/trace_log.h"

namespace cilt {

Step::Step(std::string label) : label_(std::move(label)), start_(std::chrono::steady_clock::now()) {
    ticker_ = std::thread([this] { tick(); });
}

Step::~Step() { finish(); }

double Step::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// On a terminal the line counts the seconds in place; elsewhere one line
// tells that a long step is under way, and the end says how long it took.
void Step::tick() {
    const bool terminal = isatty(fileno(err()));
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) return;
    shown_ = true;
    if (!terminal) {
        std::fprintf(err(), "  %s ...\n", label_.c_str());
        wake_.wait(lock, [this] { return done_; });
        return;
    }
    do {
        std::fprintf(err(), "\r  %s ... %.0f s", label_.c_str(), seconds());
    } while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; }));
    std::fprintf(err(), "\r\033[K");
}

double Step::finish() {
    if (elapsed_ >= 0) return elapsed_;
    elapsed_ = seconds();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    ticker_.join();
    if (shown_ && !isatty(fileno(err()))) std::fprintf(err(), "  %s: %.1f s\n", label_.c_str(), elapsed_);
    return elapsed_;
}

}  // namespace cilt
