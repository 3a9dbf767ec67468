// The clock readings that need no backend: the calendar time of a moment in the local time
// zone and the processor time the process has used. The moment itself comes from
// platform::wall_clock(), which tests set by hand.
#pragma once

#include <cstdint>
#include <ctime>

namespace quendo::platform {

// The calendar date and time of t in the local time zone; false (out zeroed) when it cannot
// be told.
bool local_time(std::time_t t, std::tm& out);
// The processor time the process has used, in nanoseconds: a measurement for statistics,
// read from the system under every backend.
std::int64_t process_cpu_ns();

}  // namespace quendo::platform
