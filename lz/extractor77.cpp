#include "lz/extractor77.h"

Extractor77::Extractor77(const char* fileName, unsigned int sampling) : Extractor(fileName, sampling) {
    requireSourcesBeforeStarts();
    sizeBits += uint64_t(len) * log(textLength - 1);
    printSize();
}

Extractor77::~Extractor77() = default;

unsigned char* Extractor77::extract(unsigned int a, unsigned int b) {
    return extractToArray(a, b);
}

void Extractor77::extractRange(unsigned char* buffer, unsigned int a, unsigned int b) {
    charextract(buffer, a, b, 0, b - a);
}

void Extractor77::charextract(unsigned char* buffer, unsigned int a, unsigned int b, unsigned int first,
                              unsigned int pos) {
    // After a phrase end has been decoded, the position before it lies in
    // the phrase before: its start comes from select, without a search.
    const unsigned int kUnknown = 0xFFFFFFFFu;
    unsigned int known = kUnknown;
    for (;;) {
        unsigned int e;  // the last phrase end at or before b
        unsigned int r;
        if (known != kUnknown) {
            r = known;
            e = DC->select(r);
        } else {
            r = DC->rank_select(b, &e);
        }
        steps++;
        known = kUnknown;
        if (e == b) {  // b is the trailing character of phrase r - 1
            buffer[pos] = chars[r - 1];
            if (a >= b) return;
            b--;
            pos--;
            known = r - 1;
            continue;
        }
        // b lies in the copy of phrase r, which starts at e + 1 and reads
        // from sources[r] on: position p there is p - shift in the source.
        const unsigned int shift = e + 1 - sources[r];
        if (e < a) {
            // A copy that overlaps its own phrase (a self-reference) repeats
            // its first `shift` characters: step back at once by as many
            // periods as keep a inside the copy, then by one more, instead
            // of one period per lookup (a run of a billion characters).
            const unsigned int periods = a - e - 1 >= shift ? (a - e - 1) / shift : 1;
            a -= periods * shift;
            b -= periods * shift;
            continue;
        }
        // The range crosses the start of phrase r: its part after e comes
        // from the source, the character at e ends phrase r - 1.
        charextract(buffer, sources[r], b - shift, first, pos);
        pos -= b - e;
        buffer[pos] = chars[r - 1];
        if (a >= e) return;
        pos--;
        b = e - 1;
        known = r - 1;
    }
}
