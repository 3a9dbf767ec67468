/*
 * Turns the local clock into text stamps and file names, and compares written dates with today.
 * Each operation takes its own clock reading through one helper, whose result carries a flag
 * telling whether the conversion worked. The stamping functions leave their results in shared
 * strings that the next stamping overwrites. Name making restamps the date first, so it also
 * replaces the date text.
 */
#include "record/file_commands_stamps.h"

#include <cstdio>
#include <ctime>

#include "platform/clocks.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace quendo {

std::string date_stamp_text;
std::string time_stamp_text;
std::string file_name_base;

namespace {

struct LocalDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    int weekday = 4;
    int hour = 0, minute = 0, second = 0;
    bool valid = false;
};

LocalDate today() {
    LocalDate d;
    std::tm tm{};
    // On failure the defaults stand: the date stamp becomes "1970/01/01" with no weekday, and the
    // name base "70Jan01".
    if (!platform::local_time(platform::wall_clock(), tm)) return d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.weekday = tm.tm_wday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.valid = true;
    return d;
}

// The stamps were made with a two-digit year and a 32-bit clock: a year past 2037 is taken
// as a clock that cannot be trusted for the weekday and the time.
bool trusted(const LocalDate& d) {
    return d.valid && d.year < 2038;
}

std::string format(const char* form, int a, int b, int c) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, form, a, b, c);
    return buffer;
}

}  // namespace

void stamp_date_today() {
    static const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    LocalDate d = today();
    date_stamp_text = format("%4d/%02d/%02d", d.year, d.month, d.day);
    if (trusted(d)) date_stamp_text += std::string("(") + kWeekdays[d.weekday % 7] + ")";
    // Adding 11 modulo 12 turns month 1 into index 0 and month 12 into index 11, and keeps the
    // index inside the table.
    file_name_base = format("%02d", d.year % 100, 0, 0) + kMonths[(d.month + 11) % 12] +
                     format("%02d", d.day, 0, 0);
}

void stamp_time_now() {
    LocalDate d = today();
    time_stamp_text =
        trusted(d) ? format("%02d:%02d:%02d", d.hour, d.minute, d.second) : "00:00:00";
}

void stamp_date_time() {
    stamp_date_today();
    stamp_time_now();
}

std::string make_unique_record_name(const std::string& folder, const std::string& extension) {
    stamp_date_today();
    std::string name;
    // Prefix -1 adds no extra letter, 0 adds "a" and 1 adds "b", so the single-letter names are
    // used up first.
    for (int prefix = -1; prefix <= 1; ++prefix) {
        for (char c = 'a'; c <= 'z'; ++c) {
            name = file_name_base;
            if (prefix >= 0) name += static_cast<char>('a' + prefix);
            name += c;
            if (!files::exists(folder + name + "." + extension)) return name;
        }
    }
    platform::play_warning_beep();
    return name;
}

int is_future_date(const std::string& text) {
    int d1 = 0, d2 = 0, d3 = 0;
    int n = std::sscanf(text.c_str(), "%d/%d/%d", &d1, &d2, &d3);
    // The slash form stops after the year in "2030年1月"; this second scan then yields 2030 and 1,
    // so n becomes 2.
    if (n == 1) {
        d2 = d3 = 0;
        n = std::sscanf(text.c_str(), "%d年%d月%d", &d1, &d2, &d3);
    }
    int year = 0, month = 0, day = 0;
    if (n >= 3) {
        if (d1 >= 80 && d1 < 100) {
            year = 1900 + d1, month = d2, day = d3;
        } else if (d3 > 90 && d3 < 100) {
            // Month/day/year order: "11/12/99" becomes 1999, month 11, day 12. Tested before the
            // one-digit year, so "1/2/99" is also read this way.
            year = 1900 + d3, month = d1, day = d2;
        } else if (d1 < 10) {
            year = 2000 + d1, month = d2, day = d3;
        } else {
            year = d1, month = d2, day = d3;
        }
    } else if (n == 2) {
        year = d1, month = d2;
    } else if (n == 1) {
        year = d1;
    }
    LocalDate now = today();
    // Parts not written stay 0, so a bare current year or month does not count as future, nor does
    // text without a number.
    if (year != now.year) return year > now.year ? 1 : 0;
    if (month != now.month) return month > now.month ? 1 : 0;
    return day > now.day ? 1 : 0;
}

}  // namespace quendo
