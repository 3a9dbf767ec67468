// The offence hub.
#include "movegen/offence.h"

namespace quendo {

offence_context_t offence_context;
bool offence_trace_on = false;
std::vector<std::string> offence_trace;

// Not written yet: the hub runs nothing.
void gen_offence(int) {}

}  // namespace quendo
