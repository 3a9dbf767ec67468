// Shared fixture of the settings tests: the recording backend installed, every setting at
// its default before and after each test.
#pragma once

#include <string>
#include <string_view>

#include "platform/codec.h"
#include "settings/env_file.h"
#include "support/paths.h"

namespace quendo::test {

class SettingsTest : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        backend.set_os_name("TestOS 1.0");
        backend.set_installed_memory(std::uint64_t{2048} << 20);
        settings::restore_default_settings();
    }
    void TearDown() override {
        settings::restore_default_settings();
        BackendFixture::TearDown();
    }
    // Reads UTF-8 text with LF line ends as the file's CP932 bytes with CR LF.
    static void read_text(std::string_view utf8) {
        settings::read_env_bytes(codec::lf_to_crlf(codec::to_cp932(utf8)));
    }
};

}  // namespace quendo::test
