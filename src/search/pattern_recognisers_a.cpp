#include "search/pattern_recognisers.h"

// Placeholders: these recognisers are being built; none fires yet.

namespace quendo {

bool pattern_recognise_1() {
    return false;
}

bool pattern_recognise_2() {
    return false;
}

bool pattern_recognise_3() {
    return false;
}

bool pattern_recognise_4() {
    return false;
}

bool pattern_recognise_5() {
    return false;
}

bool pattern_recognise_6() {
    return false;
}

bool pattern_recognise_7() {
    return false;
}

}  // namespace quendo
