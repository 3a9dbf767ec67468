// Date and time stamps of the record and the automatic file names made from the date:
// "26Dec14a.kif", "26Dec14b.kif", ... in the record folder.
#pragma once

#include <string>

namespace quendo {

// As last stamped: "2026/12/14(月)" and "19:31:34".
extern std::string date_stamp_text;
extern std::string time_stamp_text;
// Two year digits, the month's English abbreviation and two day digits: "26Dec14".
extern std::string file_name_base;

void stamp_date_today();
void stamp_time_now();
void stamp_date_time();

// The first of base + "a" .. "z", "aa" .. "az", "ba" .. "bz" for which folder + name + "." +
// extension does not exist. When all 78 are taken: the warning beep and base + "bz".
std::string make_unique_record_name(const std::string& folder, const std::string& extension);

// 1 when the date written in the text ("2030/01/01", "02/11/12", "11/12/99", "2030年1月")
// lies after today, else 0.
int is_future_date(const std::string& text);

}  // namespace quendo
