// Extraction speed of the phrase extractors, for the text report.
#ifndef BENCH_REPORT_EXTRACTION_H
#define BENCH_REPORT_EXTRACTION_H

#include <cstdio>
#include <string>

// Random substrings of lengths 10 to 10000 from the parse that parser
// `kind` wrote beside `parseName`, checked against `text`; speeds are
// reported as ratios to xz decompressing the whole text in
// `xzWholeTextSeconds`.
void measureExtraction(const std::string& textName, const std::string& kind, const std::string& parseName,
                       const std::string& text, double xzWholeTextSeconds, int runs, FILE* out);

#endif
