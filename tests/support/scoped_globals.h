// Saves process-wide values for a scope and puts them back when it ends, also when an
// ASSERT leaves the test early, so that a test's settings never reach the next test run in
// the same process.
#pragma once

#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace quendo::test {

template <typename T>
class KeptGlobal {
  public:
    explicit KeptGlobal(T& global) : global_(global), saved_(global) {}
    ~KeptGlobal() { global_ = saved_; }
    KeptGlobal(const KeptGlobal&) = delete;
    KeptGlobal& operator=(const KeptGlobal&) = delete;

  private:
    T& global_;
    T saved_;
};

// The engine's tables are plain arrays (per ply, per square): kept byte for byte.
template <typename T, std::size_t N>
class KeptGlobal<T[N]> {
    static_assert(std::is_trivially_copyable_v<T>, "an array of plain values");

  public:
    explicit KeptGlobal(T (&global)[N]) : global_(global) {
        std::memcpy(saved_, global, sizeof saved_);
    }
    ~KeptGlobal() { std::memcpy(global_, saved_, sizeof saved_); }
    KeptGlobal(const KeptGlobal&) = delete;
    KeptGlobal& operator=(const KeptGlobal&) = delete;

  private:
    T (&global_)[N];
    T saved_[N];
};

// ScopedGlobals keep(search_level, killer_moves);  ... the test changes them freely ...
template <typename... T>
class ScopedGlobals {
  public:
    explicit ScopedGlobals(T&... globals) : kept_(globals...) {}
    ScopedGlobals(const ScopedGlobals&) = delete;
    ScopedGlobals& operator=(const ScopedGlobals&) = delete;

  private:
    std::tuple<KeptGlobal<T>...> kept_;
};

template <typename... T>
ScopedGlobals(T&...) -> ScopedGlobals<T...>;

}  // namespace quendo::test
