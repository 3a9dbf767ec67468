#include "search/pattern_recognisers.h"

// Placeholders: these recognisers are being built; none fires yet.

namespace quendo {

bool pattern_recognise_15() {
    return false;
}

bool pattern_recognise_16() {
    return false;
}

bool pattern_recognise_17() {
    return false;
}

bool pattern_recognise_18() {
    return false;
}

bool pattern_recognise_19() {
    return false;
}

bool pattern_recognise_20_21() {
    return false;
}

}  // namespace quendo
