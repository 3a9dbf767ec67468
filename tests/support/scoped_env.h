// Sets an environment variable for a scope and puts back its old value, or its absence, when
// the scope ends, also when an ASSERT leaves the test early, so that a test's TMPDIR or TZ
// never reaches the next test run in the same process.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

namespace quendo::test {

// ScopedEnv tmp("TMPDIR", folder);  ... tmp.set(other_folder) ...
class ScopedEnv {
  public:
    explicit ScopedEnv(std::string name) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    }
    ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name)) {
        set(value);
    }
    ~ScopedEnv() {
        if (saved_)
            ::setenv(name_.c_str(), saved_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
        applied();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& value) {
        ::setenv(name_.c_str(), value.c_str(), 1);
        applied();
    }

  private:
    // The C library reads TZ once and keeps it: a change takes effect only through tzset.
    void applied() const {
        if (name_ == "TZ") ::tzset();
    }

    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace quendo::test
