/*
 * Measures how fast a phrase extractor rebuilds random substrings of a text from its stored parse.
 * open picks the extractor class from the parser kind. measureExtraction first checks each sampled
 * substring against the text, then times repeated extraction of the same starts. It writes one
 * JSON line per length with throughput, the ratio to xz's whole-text speed, and the extractor's
 * steps per character.
 */
#include "bench/report/extraction.h"

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "bench/report/measure.h"
#include "lz/extractor77.h"
#include "lz/extractorend.h"
#include "lz/extractorend2.h"

namespace {

// Characters extracted per run and length: enough for a stable time, few
// enough that the longest substrings stay a small part of the report.
const unsigned kCharsPerRun = 2000000;
const unsigned kLengths[] = {10, 100, 1000, 10000};

// Any kind other than "LZ77_2" or "LZend" opens an ExtractorEnd2.
std::unique_ptr<Extractor> open(const std::string& kind, const std::string& parseName) {
    const char* name = parseName.c_str();
    if (kind == "LZ77_2") return std::make_unique<Extractor77>(name, Extractor::DEFAULT_SAMPLING);
    if (kind == "LZend") return std::make_unique<ExtractorEnd>(name, Extractor::DEFAULT_SAMPLING);
    return std::make_unique<ExtractorEnd2>(name, Extractor::DEFAULT_SAMPLING);
}

}  // namespace

void measureExtraction(const std::string& textName, const std::string& kind, const std::string& parseName,
                       const std::string& text, double xzWholeTextSeconds, int runs, FILE* out) {
    std::unique_ptr<Extractor> extractor = open(kind, parseName);
    const double xzCharsPerSecond = text.size() / xzWholeTextSeconds;
    // Sized for the last and longest length, 10000, so every extraction fits.
    std::vector<unsigned char> buffer(kLengths[3]);
    // A fixed seed draws the same starts on every run of the program.
    std::mt19937 rng(7);
    for (unsigned length : kLengths) {
        // The highest start, text.size() - length, keeps the last extracted character inside the
        // text.
        std::uniform_int_distribution<unsigned> start(0, static_cast<unsigned>(text.size()) - length);
        // For example, length 1000 gives 2000 starts, so each length extracts about kCharsPerRun
        // characters.
        std::vector<unsigned> starts(kCharsPerRun / length);
        for (auto& a : starts) a = start(rng);
        for (unsigned a : starts) {
            unsigned got = extractor->extractInto(buffer.data(), a, a + length - 1);
            if (got != length || text.compare(a, length, reinterpret_cast<const char*>(buffer.data()), length) != 0)
                throw std::runtime_error(kind + " extraction differs from the text at " + std::to_string(a));
        }
        // Reset after the check pass, so the count divided by chars * runs below comes from the
        // timed passes.
        extractor->steps = 0;
        report::Spread s = report::timed(runs, [&] {
            for (unsigned a : starts) extractor->extractInto(buffer.data(), a, a + length - 1);
        });
        const double chars = static_cast<double>(starts.size()) * length;
        const double steps = static_cast<double>(extractor->steps) / (chars * runs);
        report::Spread speed{chars / s.median / 1e6, chars / s.max / 1e6, chars / s.min / 1e6};
        // The ratio turns the median back into characters per second before dividing by xz's rate.
        report::JsonLine(out, "lz_extract")
            .put("text", textName)
            .put("parser", kind)
            .put("length", static_cast<double>(length))
            .put("mchars_per_s", speed)
            .put("ratio", speed.median * 1e6 / xzCharsPerSecond)
            .put("steps_per_char", steps);
    }
}
