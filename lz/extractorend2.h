// Random access into an LZ-End parse (the walk: lz/lzend_walk.h), reading
// each phrase's source position from the packed sources: fewer delta-code
// walks per step than ExtractorEnd, at log(n - 1) instead of log(z - 1) bits
// per phrase.
// Results are zero-terminated buffers from malloc().
#ifndef LZ_EXTRACTOREND2_H
#define LZ_EXTRACTOREND2_H

#include "support/extractor/extractor.h"

class ExtractorEnd2 : public Extractor {
public:
    // Loads the parse of fileName (see Extractor; sampling is DC's sample
    // step), adds z * log(n - 1) bits for the sources and prints the size
    // lines on stderr.  Also throws ParseError when the copy of a phrase does
    // not end at the end of an earlier phrase.
    ExtractorEnd2(const char* fileName, unsigned int sampling);
    ~ExtractorEnd2() override;

    // T[a .. min(b, n - 1)] followed by a zero byte, in b - a + 2 bytes from
    // malloc(); an empty range (a > b after clipping, a >= n) gives the
    // empty string, one zero byte.  Release with free().
    unsigned char* extract(unsigned int a, unsigned int b) override;

    // Writes T[a .. b], a <= b < n, so that T[b] lands at buffer[pos] and
    // T[a] at buffer[pos - (b - a)] (= first, handed along unread).
    void charextract(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int first, unsigned int pos);
    // The same for a b that is a phrase end.
    void charextract2(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int first, unsigned int pos);

    DeltaCodes* get_DC() { return DC; }
    unsigned int get_sourcesbits_numbytes() { return 4 * unsigned(sourcesbits_nints); }
    unsigned int get_sourcesbitsperValue() { return sourcesbitsperValue; }

protected:
    void extractRange(unsigned char* buffer, unsigned int a, unsigned int b) override;

private:
    // The extraction walk over this parse (lz/lzend_walk.h).
    auto walk();
};

#endif
