// The solver's last solution as text for the driver's outputs.
#pragma once

#include <string>

namespace quendo::cli {

// tsume_solution as CSA moves joined by ",", the side of each move alternating from the
// attacker (side code).
std::string solution_csa(int attacker);

}  // namespace quendo::cli
