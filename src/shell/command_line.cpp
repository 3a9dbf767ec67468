/*
 * Turns the argument words into a CommandLine, then derives from it the ordered start-up steps and
 * a one-line summary. Scanner walks the words once from left to right; each is taken as an
 * existing path, a plus number, an option or a plain file name, in that order of preference.
 * Options whose value may stand in the next word move the shared index on, so that word is not
 * read again. A word that can't be understood is collected and does not stop the reading. describe
 * calls startup_actions itself, so the summary shows the steps that follow from the same line.
 */
#include "shell/command_line.h"

#include <cctype>
#include <charconv>

namespace quendo {

namespace {
// Accepts the whole text or nothing: "12a" and a number too large for int both give no value. A
// leading plus is removed first because from_chars does not accept one; a minus is accepted.
std::optional<int> parse_int(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// An empty text counts as not numeric. The cast to unsigned char is needed because isdigit is
// undefined for negative char values, which UTF-8 bytes can be.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Holds references to the arguments and the predicate, so it must not outlive them; it is built
// and used up within one expression.
class Scanner {
  public:
    Scanner(const std::vector<std::string>& args,
            const std::function<bool(const std::string&)>& exists)
        : args_(args), exists_(exists) {}

    CommandLine run() {
        // i_ is a member and not a local counter because value and number advance it when they
        // consume the following word.
        for (i_ = 0; i_ < args_.size(); ++i_) word(args_[i_]);
        return line_;
    }

  private:
    void word(const std::string& w) {
        if (w.empty()) return;
        // Tested before the option forms, so an existing file named like an option, or like a plus
        // number, is opened.
        if (exists_ && exists_(w)) return file(w);
        if (w[0] == '+') return plus(w);
        // A word that begins with a slash and holds another one is a path, never an
        // option: options are short letters and numbers.
        const bool option_like =
            (w[0] == '-' || w[0] == '/') && !(w[0] == '/' && w.find('/', 1) != std::string::npos);
        if (option_like) return option(w);
        file(w);
    }

    void file(const std::string& path) {
        // A later file replaces an earlier one: the last one named wins.
        line_.file = path;
        line_.action = true;
    }

    void plus(const std::string& w) {
        std::string_view digits = std::string_view(w).substr(1);
        if (digits.empty()) return;  // a plus sign alone gives no number
        // "+12" is a move number, while "+a.kif" is a file name that happens to begin with a plus.
        if (!all_digits(digits)) return file(w);
        // Move numbers end far below this; a longer number is a typing error, not a move.
        std::optional<int> n = digits.size() <= 6 ? parse_int(digits) : std::nullopt;
        // A number of seven or more digits leaves goto_move as it was. action is not set here,
        // since a move number alone opens nothing.
        if (n) line_.goto_move = *n;
    }

    // The value of /E, /X, /Y, /KX and /KY stands directly behind the letters; written as
    // a word of its own it is taken from the next argument.
    std::optional<std::string> value(const std::string& rest) {
        if (!rest.empty()) return rest;
        if (i_ + 1 < args_.size()) return args_[++i_];
        return std::nullopt;
    }

    std::optional<int> number(const std::string& rest) {
        if (!rest.empty()) return parse_int(rest);
        if (i_ + 1 < args_.size()) {
            // The next word is consumed only when it is a number. In "/X /B" the index stays put,
            // so /B is still read as an option and /X is listed as unknown.
            std::optional<int> n = parse_int(args_[i_ + 1]);
            if (n) ++i_;
            return n;
        }
        return std::nullopt;
    }

    void option(const std::string& w) {
        const std::string body = w.substr(1);
        if (body.empty()) return unknown(w);
        // The first dash or slash is already cut off, so "--help" arrives here as "-help".
        if (body == "-help" || body == "?" || body == "h" || body == "H") {
            line_.help = true;
            return;
        }
        if (body[0] == '-') return unknown(w);
        // Exactly "CD" or "cd" is CD mode; any other word beginning with C (also "Cd" and
        // "cD") asks for a paste.
        if (body == "CD" || body == "cd") {
            line_.cd_mode = true;
            return;
        }
        const char letter = upper(body[0]);
        const std::string rest = body.substr(1);
        // Must come before the switch, which knows no K. "/KX120" has rest "X120" and hands "120"
        // to number; "/KX 120" hands over an empty text and takes the next word.
        if (letter == 'K' && !rest.empty() && (upper(rest[0]) == 'X' || upper(rest[0]) == 'Y')) {
            std::optional<int> n = number(rest.substr(1));
            if (!n) return unknown(w);
            (upper(rest[0]) == 'X' ? line_.record_x : line_.record_y) = n;
            return;
        }
        switch (letter) {
            case 'C':
                line_.paste = true;
                line_.action = true;
                return;
            case 'E': {
                std::optional<std::string> name = value(rest);
                if (!name || name->empty()) return unknown(w);
                line_.env_name = *name;
                line_.env_named = true;
                return;
            }
            case 'X':
            case 'Y': {
                std::optional<int> n = number(rest);
                if (!n) return unknown(w);
                (letter == 'X' ? line_.main_x : line_.main_y) = n;
                return;
            }
            case 'B':
                line_.board_edit = true;
                line_.action = true;
                return;
            case 'G':
            case 'R':
            case 'P':
                (letter == 'G' ? line_.resume : letter == 'R' ? line_.replay : line_.print) = true;
                line_.action = true;
                // The file may stand directly behind the letter; otherwise it is the next
                // plain word.
                if (!rest.empty()) file(rest);
                return;
            default:
                return unknown(w);
        }
    }

    void unknown(const std::string& w) { line_.unknown.push_back(w); }

    const std::vector<std::string>& args_;
    const std::function<bool(const std::string&)>& exists_;
    std::size_t i_ = 0;
    CommandLine line_;
};
}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args,
                               const std::function<bool(const std::string&)>& exists) {
    return Scanner(args, exists).run();
}

// The file wins over a paste when both were given. At most one closing step is added, in the order
// replay, resume, board editing, print; those that need a file are passed over without one, so /R
// /B with no file ends in board editing.
std::vector<StartupAction> startup_actions(const CommandLine& line) {
    std::vector<StartupAction> out;
    const bool has_file = !line.file.empty();
    if (has_file)
        out.push_back(StartupAction::open_file);
    else if (line.paste)
        out.push_back(StartupAction::paste);
    // A move number has a meaning only when a record was opened or pasted before it.
    if (line.goto_move && (has_file || line.paste)) out.push_back(StartupAction::go_to_move);
    if (line.replay && has_file)
        out.push_back(StartupAction::replay);
    else if (line.resume && has_file)
        out.push_back(StartupAction::resume);
    else if (line.board_edit)
        out.push_back(StartupAction::board_edit);
    else if (line.print && has_file)
        out.push_back(StartupAction::print);
    return out;
}

// For example "a.kif +12 /R" gives "file=a.kif goto=12 do=open,goto,replay action". When nothing
// was read the result is "-", never an empty line.
std::string describe(const CommandLine& line) {
    std::string out;
    auto add = [&out](const std::string& part) {
        if (!out.empty()) out += ' ';
        out += part;
    };
    if (!line.file.empty()) add("file=" + line.file);
    if (line.goto_move) add("goto=" + std::to_string(*line.goto_move));
    // Indexed by the value of StartupAction, so the names must stay in the order of that enum.
    static const char* const names[] = {"open",   "paste", "goto", "replay",
                                        "resume", "edit",  "print"};
    std::string steps;
    for (StartupAction a : startup_actions(line)) {
        if (!steps.empty()) steps += ',';
        steps += names[static_cast<int>(a)];
    }
    if (!steps.empty()) add("do=" + steps);
    if (line.action) add("action");
    if (line.print) add("print_on_start");
    if (line.cd_mode) add("cd");
    if (line.env_named) add("env=" + line.env_name);
    if (line.main_x) add("x=" + std::to_string(*line.main_x));
    if (line.main_y) add("y=" + std::to_string(*line.main_y));
    if (line.record_x) add("kx=" + std::to_string(*line.record_x));
    if (line.record_y) add("ky=" + std::to_string(*line.record_y));
    if (line.help) add("help");
    for (const auto& u : line.unknown) add("unknown=" + u);
    return out.empty() ? "-" : out;
}

}  // namespace quendo
