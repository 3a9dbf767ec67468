/*
 * Wraps localtime_r and std::clock, refusing negative times and scaling clock ticks to
 * nanoseconds.
 */
#include "platform/clocks.h"

namespace quendo::platform {

bool local_time(std::time_t t, std::tm& out) {
    out = std::tm{};
    return t >= 0 && localtime_r(&t, &out) != nullptr;
}

std::int64_t process_cpu_ns() {
    return static_cast<std::int64_t>(std::clock()) * (1'000'000'000 / CLOCKS_PER_SEC);
}

}  // namespace quendo::platform
