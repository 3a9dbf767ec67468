/*
 * Picks the reader or writer for a record file from the extension of its path and turns reading
 * results into messages for the user. The extension alone decides; the content is not looked at
 * here.
 */
#include "record/record_files.h"

#include <cctype>

#include "record/csa_reader.h"
#include "record/kif_reader.h"
#include "record/kif_writer.h"

namespace quendo {

std::string file_extension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/game" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    // The cast to unsigned char matters, since tolower is undefined for negative values other than
    // EOF.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

int kifu_read_any(const std::string& path) {
    std::string ext = file_extension(path);
    if (ext == "csa") return kifu_read_csa(path);
    // The empty string stands for a name without extension.
    static const char* const kKifLike[] = {"kif", "ki2", "bod", "txt", "rsk", "mal", "ma2", ""};
    for (const char* k : kKifLike)
        if (ext == k) return kifu_read_file(path);
    return -3;
}

std::string kifu_read_message(int result, const std::string& path) {
    switch (result) {
        case -1:
            return "ファイルがありません。(" + path + ")";
        case -2:
            return "棋譜読込みエラー(" + path +
                   ")\n棋譜サイズオーバ：設定の棋譜最大を大きくして下さい。";
        case -3:
            return "ファイル(" + path + ")は、読めません。";
        // Both results take their detail from kifu_read_error as it is at the time of this call.
        // Results not listed, 0 among them, give an empty message.
        case 1:
        case -4:
            return "棋譜読込みエラー(" + path + ")\n" + kifu_read_error;
        default:
            return "";
    }
}

int kifu_write_any(const std::string& path) {
    std::string ext = file_extension(path);
    if (ext == "kif") return kifu_write_kif(path);
    if (ext == "ki2") return kifu_write_ki2(path);
    return -3;
}

}  // namespace quendo
