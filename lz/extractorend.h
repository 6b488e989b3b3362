// Random access into an LZ-End parse (the walk: lz/lzend_walk.h), keeping
// for each phrase only the number of the phrase at whose end its copy ends:
// the source position is recomputed from the delta-coded lengths when it is
// needed.
#ifndef LZ_EXTRACTOREND_H
#define LZ_EXTRACTOREND_H

#include "support/extractor/extractor.h"

class ExtractorEnd : public Extractor {
public:
    // Loads the parse of fileName (see Extractor; sampling is DC's sample
    // step), fills sourcePhrase, adds z * log(z - 1) bits for it and prints
    // the size lines on stderr.  Also throws ParseError when the copy of a
    // phrase does not end at the end of an earlier phrase.
    ExtractorEnd(const char* fileName, unsigned int sampling);
    ~ExtractorEnd() override;

    // T[a .. min(b, n - 1)] in exactly that many bytes from new[], with no
    // terminator; null when the range holds no character (a > b after
    // clipping, a >= n).
    unsigned char* extract(unsigned int a, unsigned int b) override;

    // Writes T[a .. b], a <= b < n, so that T[b] lands at buffer[pos] and
    // T[a] at buffer[pos - (b - a)] (= first, handed along unread).
    void charextract(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int first, unsigned int pos);
    // The same for a b that is a phrase end.
    void charextract2(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int first, unsigned int pos);

    // sourcePhrase[k]: the phrase at whose end the copy of phrase k ends
    // (0 for a phrase without a copy).
    unsigned int* sourcePhrase;

protected:
    void extractRange(unsigned char* buffer, unsigned int a, unsigned int b) override;

private:
    // The extraction walk over this parse (lz/lzend_walk.h).
    auto walk();
};

#endif
