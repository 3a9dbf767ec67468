// The driver runs on the recording backend, whose clock stands still unless told: a search with
// a time limit needs the real one.
#pragma once

namespace quendo::cli {

// From now on the backend's monotonic clock reads the real time elapsed since this call, fed to
// it whenever a search dispatches a message. Does nothing on another backend.
void use_real_clock();

}  // namespace quendo::cli
