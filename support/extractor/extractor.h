// Base of the phrase extractors: the parse of a text loaded from its three
// parse files (support/extractor/parse_files.h), checked, and the phrase
// lengths delta-coded, so that a derived class can decode any substring.
//
// Loading refuses parse files it cannot use by throwing ParseError
// (support/extractor/parse_error.h) whose message names the file; no object
// is made then.  Queries never throw and never read outside the arrays: a
// range that holds no character of the text gives an empty result.
#ifndef SUPPORT_EXTRACTOR_EXTRACTOR_H
#define SUPPORT_EXTRACTOR_EXTRACTOR_H

#include <cstdint>
#include <string>
#include <vector>

#include "succinct/packed_fields.h"
#include "support/extractor/cached_deltacodes.h"
#include "support/extractor/parse_error.h"

class Extractor {
public:
    // The sample step of DC when a caller has no reason to choose another:
    // one sampled sum per 16 phrases keeps the sums at a quarter of the
    // codes' size while a rank_select decodes 8 codes on average.
    static constexpr unsigned int DEFAULT_SAMPLING = 16;

    // Loads the parse of the text `fileName` (the files fileName + ".start",
    // ".len", ".char") and builds DC over the phrase lengths with `sampling`
    // as its sample step (at least 1; 0 throws std::invalid_argument).  DC
    // prints its progress lines.  Throws ParseError for files that are
    // missing, unreadable, of different record counts, with a phrase of
    // length 0, lengths adding up to 2^32 or more, or lengths that do not add
    // up to the size of the text file when it exists.  sizeBits starts as
    // the bits of DC's arrays and guide plus 8 per phrase for its trailing
    // character.
    Extractor(const char* fileName, unsigned int sampling);
    virtual ~Extractor();
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    // T[a .. b] with b clipped to n - 1, in a buffer the caller owns; each
    // derived class states how it is allocated and what an empty range gives.
    virtual unsigned char* extract(unsigned int a, unsigned int b) = 0;
    // The whole text, T[0 .. n - 1].
    virtual std::string extractAll();
    // T[position] as 0..255, or -1 when position >= n.
    virtual int getChar(unsigned int position);
    // ceil(sizeBits / 8): the bytes of the representation as sizeBits counts it.
    virtual uint64_t size();

    // Writes T[a .. min(b, n - 1)] to buffer[0 ..] and returns the number of
    // characters written, 0 (buffer untouched) when a > min(b, n - 1).
    unsigned int extractInto(unsigned char* buffer, unsigned int a, unsigned int b);

    unsigned int get_len() const { return len; }
    // Number of right shifts that bring value to 0.
    static unsigned int log(unsigned int value) { return value == 0 ? 0 : 32 - __builtin_clz(value); }

    // Bits of the representation; each extractor adds its own part.  64 bits:
    // a parse of a few hundred million phrases overflows 32.  What is
    // charged is DC, the characters and each extractor's own per-phrase part
    // (a source position or phrase number, in as many bits as the largest
    // needs), whichever view of the sources it reads; `lengths` is a working
    // copy.
    uint64_t sizeBits;
    unsigned int textLength;  // n
    unsigned int len;         // z, the number of phrases
    unsigned char* chars;     // z trailing characters
    unsigned int* sources;    // z source positions, plain
    // The same sources, sourcesbitsperValue = log(n - 1) bits each, packed
    // least significant bit first (succinct/packed_fields.h).
    unsigned int* sourcesbits;
    unsigned int sourcesbitsperValue;
    int sourcesbits_nints;
    unsigned int* lengths;  // z phrase lengths, trailing character included
    // rank_select calls made by extractions since construction (or since the
    // caller last reset it).  64 bits: a long benchmark passes 2^31.
    int64_t steps;
    // Over lengths[0 .. z - 1]; keeps recently decoded sample intervals for
    // the extractions (support/extractor/cached_deltacodes.h).
    CachedDeltaCodes* DC;

protected:
    // Writes T[a .. b], a <= b < n, to buffer[0 .. b - a].
    virtual void extractRange(unsigned char* buffer, unsigned int a, unsigned int b) = 0;

    // T[a .. min(b, n - 1)] in exactly that many bytes from new[], no
    // terminator; null when the range holds no character.
    unsigned char* extractToArray(unsigned int a, unsigned int b);

    // LZ77 rule: every phrase with a copy (length >= 2) has its source before
    // its start, so every copy reads earlier text.  ParseError otherwise.
    void requireSourcesBeforeStarts() const;
    // LZ-End rule: the copy of every phrase with length >= 2 ends exactly at
    // the end of an earlier phrase.  Returns, for each phrase, the number of
    // that earlier phrase (0 for phrases without a copy); ParseError when a
    // copy ends anywhere else.
    std::vector<unsigned int> copyEndPhrases() const;

    // Prints the two size lines on stderr; derived constructors call it once
    // their part is added to sizeBits.
    void printSize() const;

    std::string fileName;

private:
    // Ranges are decoded in pieces of at most this many characters: the
    // extraction recursion is never deeper than the piece is long.
    static constexpr unsigned int kPiece = 4096;
};

#endif
