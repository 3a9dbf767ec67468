// The report of a game analysis: where it goes, its header, and the text file itself. The
// text is kept in memory and written whole, in Shift-JIS with CR LF line ends, through the
// atomic write after the header and after every finding, so the file on disk is always a
// complete report of what was found so far and a failed write never leaves half a file.
#pragma once

#include <string>
#include <string_view>

namespace quendo {

inline constexpr const char* analysis_report_suffix = "-解析結果.txt";
inline constexpr const char* analysis_report_plain = "解析結果.txt";
inline constexpr const char* analysis_stopped_text = "中断されました。";

// The report's name for a record. With a file: the path without the extension of its file
// name (a dot in a folder name is not an extension) and "-解析結果.txt". Without one (the
// record has no file, or it is the book's line): "解析結果.txt" in the record folder.
// record_folder ends with a separator or is empty.
std::string analysis_report_name(const std::string& record_path, bool has_file,
                                 const std::string& record_folder);
// The same file name in another folder, for when the first cannot be created.
std::string analysis_report_fallback(const std::string& name, const std::string& folder);
// The folder of that fallback: one only the user can write (the settings folder when it is
// private, else a private folder in the temporary folder), so that nobody else can plant a
// file or a link under the report's fixed name. Empty when there is none.
std::string analysis_fallback_folder();

// What the header tells.
struct analysis_header {
    std::string date_time;    // "2026/12/14(月) 19:31:34"
    std::string record_name;  // the record's name as the title shows it
    int start_move = 1;
    int end_move = 1;
    int items = 7;  // bit 0 book, bit 1 mate, bit 2 engine
    int mate_seconds = 2;
    int engine_seconds = 20;
    int detection_level = 30;
    int side = 0;  // 0 both, 1 sente (下手), 2 gote (上手)
    int teai = 0;
};
// The header lines, each ending in '\n', up to the ruler line.
std::string analysis_header_text(const analysis_header& header);

class analysis_report {
  public:
    // Creates the file at path with the header; false (and nothing held) when it cannot.
    bool open(const std::string& path, const std::string& header_text);
    // Adds a line (a '\n' is added when the text has none) and writes the file again.
    bool add_line(std::string_view text);
    const std::string& path() const { return path_; }
    const std::string& text() const { return text_; }
    bool is_open() const { return open_; }
    // Why the last write failed, in the file layer's words ("" after a good write).
    const std::string& error() const { return error_; }

  private:
    bool write();
    std::string path_;
    std::string text_;
    std::string error_;
    bool open_ = false;
};

}  // namespace quendo
