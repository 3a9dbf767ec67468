/*
 * Builds the name, header and body of an analysis report and keeps the file on disk in step with
 * the text in memory. A caller makes the name and the header first, passes both to open and then
 * adds lines; open and add_line both end in write, which converts the whole text and replaces the
 * file. When open fails, the same file name can be tried in the fallback folder with a second
 * open.
 */
#include "analysis/analysis_report.h"

#include <cstdio>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "position/types.h"

namespace quendo {

std::string analysis_report_name(const std::string& record_path, bool has_file,
                                 const std::string& record_folder) {
    if (!has_file || record_path.empty()) return record_folder + analysis_report_plain;
    // Only the file-name part can hold the extension: "a.b/game" keeps its whole name.
    const std::size_t slash = record_path.find_last_of('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = record_path.find_last_of('.');
    std::string stem = record_path;
    // "d/x.kif" has name_start 2 and its last dot at 3, so it is cut to "d/x".
    if (dot != std::string::npos && dot >= name_start) stem.erase(dot);
    return stem + analysis_report_suffix;
}

std::string analysis_report_fallback(const std::string& name, const std::string& folder) {
    const std::size_t slash = name.find_last_of('/');
    return folder + (slash == std::string::npos ? name : name.substr(slash + 1));
}

std::string analysis_fallback_folder() {
    return files::private_folder(platform::folders().settings);
}

std::string analysis_header_text(const analysis_header& h) {
    char buf[128];
    std::string out = "Quendo V7.00 棋譜解析結果\n";
    out += "日時：" + h.date_time + "\n";
    out += "棋譜：" + h.record_name + "\n";
    std::snprintf(buf, sizeof buf, "範囲：第%d手～第%d手\n", h.start_move, h.end_move);
    out += buf;
    out += "解析項目：";
    if (h.items & 1) out += "定跡 ";
    if (h.items & 2) out += "詰み ";
    if (h.items & 4) out += "思考 ";
    out += "\n";
    if (h.items & 2) {
        std::snprintf(buf, sizeof buf, "詰み検査時間：%d秒\n", h.mate_seconds);
        out += buf;
    }
    if (h.items & 4) {
        std::snprintf(buf, sizeof buf, "思考時間：%d秒／局面\n検出レベル：%d\n", h.engine_seconds,
                      h.detection_level);
        out += buf;
    }
    // Handicap games call the sides 下手 and 上手; a side other than 1 or 2 reads as both.
    const bool handicap = h.teai != teai_even;
    if (h.side == 1)
        out += handicap ? "手番：下手\n" : "手番：先手\n";
    else if (h.side == 2)
        out += handicap ? "手番：上手\n" : "手番：後手\n";
    else
        out += "手番：両方\n";
    out += "----------------------\n";
    return out;
}

bool analysis_report::open(const std::string& path, const std::string& header_text) {
    path_ = path;
    text_ = header_text;
    open_ = write();
    // error_ is kept here, so the caller can still show why the file could not be made.
    if (!open_) {
        path_.clear();
        text_.clear();
    }
    return open_;
}

bool analysis_report::add_line(std::string_view line) {
    if (!open_) return false;
    // The line stays in text_ even when this write fails, so the next good write carries it too.
    text_ += line;
    if (line.empty() || line.back() != '\n') text_ += '\n';
    return write();
}

bool analysis_report::write() {
    error_.clear();
    // Only the written copy is converted; text_ keeps its plain '\n' ends, ready for the next
    // line.
    return files::write_atomic(path_, codec::to_cp932(codec::lf_to_crlf(text_)), &error_);
}

}  // namespace quendo
