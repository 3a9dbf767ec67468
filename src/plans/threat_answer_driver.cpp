// The threat-answer driver. Not written yet: it answers nothing until it is.
#include "plans/threat_answers.h"

namespace quendo {

answer_context_t answer_context;
bool answer_trace_on = false;
std::vector<std::string> answer_trace;

void answer_threats(int, int) {}

}  // namespace quendo
