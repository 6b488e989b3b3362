// Random access into an LZ77 parse: decodes T[a .. b] from the phrases
// alone, following each copied piece to its source until it reaches
// trailing characters.  `steps` counts the phrase lookups, one per
// rank_select; when the phrase is known to be the one before the phrase
// just decoded, select finds its start without a search.
#ifndef LZ_EXTRACTOR77_H
#define LZ_EXTRACTOR77_H

#include "support/extractor/extractor.h"

class Extractor77 : public Extractor {
public:
    // Loads the parse of fileName (see Extractor; sampling is DC's sample
    // step), adds z * log(n - 1) bits for the sources and prints the size
    // lines on stderr.  Also throws ParseError when a phrase with a copy has
    // its source at or past its own start.  A source overlapping its phrase
    // (an LZ77 self-reference) is accepted.
    Extractor77(const char* fileName, unsigned int sampling);
    ~Extractor77() override;

    // T[a .. min(b, n - 1)] in exactly that many bytes from new[], with no
    // terminator; null when the range holds no character (a > b after
    // clipping, a >= n).
    unsigned char* extract(unsigned int a, unsigned int b) override;

    // Writes T[a .. b], a <= b < n, so that T[b] lands at buffer[pos] and
    // T[a] at buffer[pos - (b - a)] (= first, which is handed along unread).
    void charextract(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int first, unsigned int pos);

protected:
    void extractRange(unsigned char* buffer, unsigned int a, unsigned int b) override;
};

#endif
