#include "search/pattern_recognisers.h"

// Placeholders: these recognisers are being built; none fires yet.

namespace quendo {

bool pattern_recognise_8() {
    return false;
}

bool pattern_recognise_9() {
    return false;
}

bool pattern_recognise_10() {
    return false;
}

bool pattern_recognise_11() {
    return false;
}

bool pattern_recognise_12() {
    return false;
}

bool pattern_recognise_13() {
    return false;
}

bool pattern_recognise_14() {
    return false;
}

}  // namespace quendo
