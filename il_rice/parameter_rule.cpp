// The Rice parameter of a list, and the parameter of the WWW 2009 rule.
#include "il_rice/il_rice.h"
#include "il_rice/rice_code.h"

extern "C" {

unsigned int computeGolombRiceParameter_forList(unsigned int* values, unsigned int count) {
    uint64_t sum = 0;
    for (unsigned int i = 0; i < count; ++i) sum += values[i];
    return rice_parameter_of(sum, count);
}

unsigned int getWWW2009GolombRiceParameter_forList(unsigned int universe, unsigned int length) {
    // length + 1 wraps to 0 for the largest length: no gap to spread then.
    if (length + 1 == 0) return 0;
    unsigned int c = (universe - length) / (length + 1);
    unsigned int b = 0;
    while (c > 1) {
        c >>= 1;
        ++b;
    }
    return b;
}

}  // extern "C"
