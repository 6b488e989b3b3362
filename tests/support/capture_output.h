// Captures what a piece of code writes on stdout and stderr (C stdio and
// raw file descriptors alike), so tests can assert the fixed texts.
#ifndef TESTS_SUPPORT_CAPTURE_OUTPUT_H
#define TESTS_SUPPORT_CAPTURE_OUTPUT_H

#include <functional>
#include <string>

struct CapturedOutput {
    std::string out;
    std::string err;
};

// Runs `body` with stdout and stderr redirected to temporary files and
// returns what was written to each.
CapturedOutput capture_output(const std::function<void()>& body);

#endif
