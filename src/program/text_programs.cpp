/*
 * Hands a text file to the configured editor or to the desktop's program, falling back from one to
 * the other in the order the caller chose. An editor setting that is unset or foreign counts as no
 * editor, which leaves only the desktop. The failure hint repeats the file check made before
 * opening, so it can tell a missing file from a missing program.
 */
#include "program/text_programs.h"

#include <cctype>

#include "platform/files.h"
#include "platform/platform.h"
#include "program/shell_state.h"
#include "settings/settings.h"

namespace quendo {

namespace {
// The tail must be lower case, since only the text is folded: "A.EXE" matches ".exe".
bool ends_with_ignoring_case(const std::string& text, const char* tail) {
    const std::string t(tail);
    if (text.size() < t.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - t.size() + i])) != t[i])
            return false;
    return true;
}
}  // namespace

bool is_foreign_program_name(const std::string& program) {
    if (program.find('\\') != std::string::npos) return true;
    // Catches names such as "c:edit", which hold no backslash.
    if (program.size() >= 2 && program[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(program[0])))
        return true;
    for (const char* tail : {".exe", ".com", ".bat", ".cmd"})
        if (ends_with_ignoring_case(program, tail)) return true;
    return false;
}

std::string usable_editor() {
    if (editor_path.empty() || is_foreign_program_name(editor_path)) return "";
    if (editor_path.find('/') != std::string::npos) return editor_path;
    return platform::find_program(editor_path);
}

bool open_text_file(const std::string& path, text_open_order order) {
    if (path.empty() || !files::exists(path)) return false;
    const std::string editor = usable_editor();
    // A lambda, so the editor starts only when || reaches it and a file the desktop took is not
    // opened twice.
    const auto by_editor = [&] {
        return !editor.empty() && platform::start_program(editor, {path}, program_folder);
    };
    if (order == text_open_order::editor_first) return by_editor() || platform::open_document(path);
    return platform::open_document(path) || by_editor();
}

std::string text_open_failure_hint(const std::string& path) {
    if (path.empty() || !files::exists(path)) return "ファイルがありません。";
    return "テキストファイルを開くプログラムを、「各種設定」の「動作1」にある「エディタ」に"
           "指定してください。";
}

}  // namespace quendo
