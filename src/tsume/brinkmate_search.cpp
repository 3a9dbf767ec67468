#include "tsume/brinkmate_search.h"

// Placeholders: the brinkmate search is being built; it finds nothing yet.

namespace quendo {

int hissi_search(int, int, int) {
    return 0;
}
int hissi_filter(int, int) {
    return 0;
}
int hissi_threat_test(int, int, int, int) {
    return 0;
}

}  // namespace quendo
