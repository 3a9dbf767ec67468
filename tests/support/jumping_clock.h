// The headless clock of the deadline tests: one millisecond per reading, so a step of a think
// that runs on past its share shows as readings past the deadline; and, at the first reading
// inside a chosen step of a think, a jump to a chosen distance before that think's deadline.
#pragma once

#include <cstdint>

#include "platform/headless/recording_backend.h"
#include "search/node_leaf.h"
#include "search/run_time.h"
#include "search/think_deadline.h"

namespace quendo::test {

class jumping_clock : public platform::RecordingBackend {
  public:
    think_step target = think_step::none;
    std::int64_t before_deadline_ms = 0;
    bool jumped = false;
    // The deadline of the think that jumped: its start plus its limit.
    std::int64_t deadline = 0;

    jumping_clock() { set_auto_advance_ms(1); }

    // The next think jumps in `step`, to `before` milliseconds before its deadline.
    void jump_in(think_step step, std::int64_t before) {
        target = step;
        before_deadline_ms = before;
        jumped = false;
        deadline = 0;
    }

    std::int64_t monotonic_ms() override {
        if (!jumped && target != think_step::none && current_think_step == target) {
            jumped = true;
            deadline = static_cast<std::int64_t>(think_ticks_base.load()) +
                       static_cast<std::int64_t>(think_time_limit) * 1000;
            set_monotonic_ms(deadline - before_deadline_ms);
        }
        return RecordingBackend::monotonic_ms();
    }
};

}  // namespace quendo::test
