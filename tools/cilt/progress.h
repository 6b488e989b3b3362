// Timing of one step, with a progress indication on cilt's own standard
// error once the step has run for more than a second.
#ifndef TOOLS_CILT_PROGRESS_H
#define TOOLS_CILT_PROGRESS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace cilt {

class Step {
public:
    explicit Step(std::string label);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    // Seconds since the step began.
    double seconds() const;
    // Ends the indication and returns the step's seconds.
    double finish();

private:
    void tick();

    std::string label_;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool shown_ = false;
    double elapsed_ = -1;
    std::thread ticker_;
};

}  // namespace cilt

#endif
