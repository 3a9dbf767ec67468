// Batch conversion: every record file of one kind in a folder (and, when asked, in its
// subfolders) read and written again as KIF or KI2, with chosen header fields set or kept
// and optionally the place and the comments removed. A result file lists what was done.
#pragma once

#include <string>

namespace quendo {

enum BatchInputKind : int {
    batch_kif = 0,
    batch_ki2 = 1,
    batch_bod = 2,
    batch_csa = 3,
    batch_txt = 4
};
enum BatchOutputFormat : int { batch_out_kif = 0, batch_out_ki2 = 1 };

// The values of the last run (not kept in the environment file).
struct BatchSettings {
    std::string folder;
    int include_subfolders = 0;
    int input_kind = batch_kif;
    int output_format = batch_out_ki2;
    // Header texts: 開始日時, 棋戦, 持ち時間, 場所, user key 5.
    std::string start_date, event, time_control, place, user5;
    int rewrite_files = 0;   // write over targets that exist (and over the sources themselves)
    int rewrite_header = 0;  // the texts replace fields that are set, not only empty ones
    int delete_place = 0;
    int delete_comments = 0;
    std::string result_path;
    int count = 0;
};
extern BatchSettings batch_settings;

// The extension of an input kind ("kif" .. "txt").
const char* batch_input_extension(int kind);

// Converts a folder: files of the kind, and subfolders when asked. 0.
int batch_convert_folder(const std::string& folder, int kind, int include_subfolders);
// Converts one file of the folder: 0 converted or skipped; 1 the file cannot be read (the
// message was shown) or its target cannot be written; nothing is written for it then.
int batch_convert_file(const std::string& name, int kind, const std::string& folder);

// The command after the dialog stored its values into batch_settings: checks the formats,
// writes the result file's head, converts, reports and opens the result file. The number of
// converted files, or -1 when nothing was run (a message said why).
int batch_convert_records();

}  // namespace quendo
