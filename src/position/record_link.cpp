#include "position/record_link.h"

namespace quendo {

record_link_hooks record_link;

}  // namespace quendo
