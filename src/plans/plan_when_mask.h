// The row conditions of the plan orders read all at once, for the detector's walk over a table.
#pragma once

#include "plans/plan_registry.h"

namespace quendo {

// plan_row_runs for every condition at once: bit w set when condition w holds. The detector
// reads it once per order, since no rule leaves the node state it reads changed.
unsigned plan_when_mask(const plan_rule_call& call);

}  // namespace quendo
