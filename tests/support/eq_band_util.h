// MakeBand: an EQ band for tests, from the four values a user sets.
#pragma once

#include "eq/eq_band.h"

namespace fenno::test {

// Kind, frequency, gain and Q, in the order the filter maths takes them; the rest as defaulted.
inline EqBand MakeBand(int kind, float freq, float gain, float q = kDefaultPeqQ) {
    EqBand b;
    b.kind = kind;
    b.frequency = freq;
    b.gain = gain;
    b.q = q;
    return b;
}

} // namespace fenno::test
