// Plans along slider lines: discoveries, skewers and drops on a line.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_slider_lines = {nullptr, 0};

}  // namespace quendo
