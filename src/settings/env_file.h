// The environment file: the program's settings file, read once at start-up and written once
// at exit. CP932 text with CR LF line ends; lines "key : value", "#" comments in the first
// byte, ten sections. Every key, its written form, default and range is in settings_table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendo::settings {

// "<folder><name>.env": the one name the file is read from and written to.
std::string env_file_path(const std::string& folder, const std::string& name);

// Reads the file into the settings: 0 when read, -1 when it cannot be opened, -2 when it is
// larger than env_file_size_limit or not a regular file (a FIFO, a device, a folder: refused
// with show_error before it is read; the settings stay as they were). When the path ends in ".env"
// or ".ENV" and only the other case exists, that file is read. Values out of range are clamped; a
// mate memory that had to be corrected is reported with show_error.
int read_env_file(const std::string& path);
// The largest settings file read: twice the longest the writer can make, which leaves room
// for remark lines of the user's own.
std::size_t env_file_size_limit();
// The same on the file's bytes (CP932, CR LF or LF).
void read_env_bytes(std::string_view cp932);

// Writes every setting atomically: 0 when written, -1 on failure, which is reported with
// show_error and leaves the previous file whole. A file there too large to be read is first
// renamed to "<path>.bak", so it is not lost. The header names the operating system and
// the installed memory that the platform reports.
int write_env_file(const std::string& path);
// The file's text as written, in UTF-8 with LF line ends.
std::string env_file_text();

// The start-up's reading: the settings folder and name (default_env_name unless the command
// line named one). When the file cannot be opened and the name came from the command line,
// the warning of missing_env_file_message is shown; the defaults stay either way.
int load_env_file(const std::string& folder, const std::string& name, bool named);
// "環境ファイル(...)が存在しませんので、標準設定で起動します。" for the file path.
std::string missing_env_file_message(const std::string& path);

// Why a text setting cannot be written so that it reads back whole ("" when it can): a text
// with a quote is written unquoted, so it must not begin with a quote, have a blank at either
// end, or hold '#'. A sheet refuses such a value with this message where it is entered.
std::string setting_text_problem(std::string_view text);
// Puts every setting back to its default (the values of a file that was never read).
void restore_default_settings();

}  // namespace quendo::settings
