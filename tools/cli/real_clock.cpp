/*
 * Drives the recording backend's settable clock from steady_clock: use_real_clock notes a start
 * time and installs a hook that writes the milliseconds elapsed since then.
 */
#include "real_clock.h"

#include <chrono>

#include "platform/headless/recording_backend.h"
#include "platform/platform.h"

namespace quendo::cli {
namespace {

std::chrono::steady_clock::time_point clock_start;

void feed_real_clock(void* backend) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - clock_start)
                        .count();
    // The cast holds because the hook is registered with a RecordingBackend pointer.
    static_cast<platform::RecordingBackend*>(backend)->set_monotonic_ms(ms);
}

}  // namespace

void use_real_clock() {
    if (auto* recording = dynamic_cast<platform::RecordingBackend*>(&platform::backend())) {
        clock_start = std::chrono::steady_clock::now();
        recording->set_monotonic_ms(0);
        recording->set_pump_hook(feed_real_clock, recording);
    }
}

}  // namespace quendo::cli
