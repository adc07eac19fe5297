/*
 * Keeps dates as TDateTime, a double whose whole part counts days from 1899-12-30 and whose
 * fraction is the time of day. Every conversion goes through a whole-day count from 0001-01-01 and
 * a single rounding to milliseconds, so date and time parts always agree. The current moment comes
 * from the local system clock unless SetClockOverride has fixed it; that fixed moment also feeds
 * Date and the year ScanDate assumes for a typed date without one. Output goes through
 * DateTimeFormatter, which walks a Delphi-style pattern and spells Russian month and day names
 * through Utf8ToCp1251. Input goes through Scanner, which reads a date, a time or both and rejects
 * any trailing text.
 */
#include "core/datetime.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "core/text1251.h"

namespace kv {

namespace {

// TDateTime counts days, so multiplying by this turns it into milliseconds.
constexpr int64_t kMSecsPerDay = 86400000;
// Days from 0001-01-01 to 1899-12-30, the epoch of TDateTime.
constexpr int64_t kDateDelta = 693593;

// While the flag is set, Now returns this fixed moment; SetClockOverride(kNoDate) clears it.
TDateTime g_clockOverride = kNoDate;
bool g_clockOverridden = false;

// Rounds toward minus infinity, unlike C++ division: FloorDiv(-1, 86400000) is -1, so a moment
// just before the epoch falls on 1899-12-29.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Whole milliseconds since the epoch: one rounding for both the date and the
// time of day, so 23:59:59.9996 becomes midnight of the next day, not 24:00.
int64_t ToMSecs(TDateTime dt) {
    return static_cast<int64_t>(std::llround(dt * static_cast<double>(kMSecsPerDay)));
}

// Days since 0001-01-01 (day 0) to a proleptic Gregorian date.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    // Shift to 0000-03-01 so that the leap day ends each 400-year era.
    int64_t z = days + 306;  // 0001-01-01 is 306 days after 0000-03-01
    // Eras of 146097 days, 400 years; doe is the day within its era, 0 to 146096.
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The subtractions remove the 4-, 100- and 400-year leap days so dividing by 365 gives the
    // year of the era; doe 146096, the era's last leap day, gives 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index from March (0) to February (11); each five-month run from March is 153 days, so
    // doy 306 gives 10, January.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year. Day 0: z 306, doy 306, mp 10, so day 1,
    // month 1, year 1.
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int64_t DaysFromCivil(int year, int month, int day) {
    static constexpr std::array<int, 12> kBefore = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int64_t y = year - 1;
    // Days up to the end of year-1. For 1899-12-30: 692770 + 474 - 18 + 4 = 693230, plus 334 and
    // 29 gives 693593, kDateDelta.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kBefore[month - 1] + day - 1;
    // The leap day counts only once February is past.
    if (month > 2 && IsLeapYear(year)) ++days;
    return days;
}

TDateTime FromTm(const std::tm& tm, int msec) {
    TDateTime d = 0, t = 0;
    // tm_year counts from 1900 and tm_mon from 0; a date outside years 1 to 9999 gives kNoDate.
    if (!TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d)) return kNoDate;
    // A leap second (tm_sec 60) folds into the last second of the minute.
    TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, msec, t);
    return d + t;
}

// One-based lookup; an index outside 1..count returns the shared empty string. count lets the
// seven day names use the twelve-slot array.
const std::string& Name(const std::array<std::string, 12>& names, int index, int count) {
    static const std::string kEmpty;
    if (index < 1 || index > count) return kEmpty;
    return names[static_cast<size_t>(index - 1)];
}

// Converts the UTF-8 name literals through Utf8ToCp1251; slots past N stay empty.
template <size_t N>
std::array<std::string, 12> ToCp1251(const std::array<const char*, N>& utf8) {
    std::array<std::string, 12> out;
    for (size_t i = 0; i < N; ++i) out[i] = Utf8ToCp1251(utf8[i]);
    return out;
}

}  // namespace

bool IsLeapYear(int year) {
    // 1900 is not a leap year, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero for a month out of range makes IsValidDate reject every day of it.
    if (month < 1 || month > 12) return 0;
    return kDays[static_cast<size_t>(month - 1)] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    // Leaves out untouched for any day outside 0001-01-01..9999-12-31 or not in the calendar;
    // 1899-12-30 encodes to 0 and 1900-01-01 to 2.
    if (!IsValidDate(year, month, day)) return false;
    out = static_cast<TDateTime>(DaysFromCivil(year, month, day) - kDateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime out = 0;
    if (!TryEncodeDate(year, month, day, out)) throw EDateError("Invalid argument to date encode");
    return out;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out) {
    // Second 60 is refused; FromTm folds leap seconds before calling here.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    const int64_t ms = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    // A fraction of the day: 12:00:00.000 is 43200000 ms, giving 0.5.
    out = static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime out = 0;
    if (!TryEncodeTime(hour, minute, second, msec, out)) throw EDateError("Invalid argument to time encode");
    return out;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    // Uses the same rounding as DecodeTime. A negative value floors to the earlier day: -0.25
    // decodes to 1899-12-29, and DecodeTime gives it 18:00.
    const int64_t days = FloorDiv(ToMSecs(dt), kMSecsPerDay);
    CivilFromDays(days + kDateDelta, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
    const int64_t ms = ToMSecs(dt);
    // rest is always 0 to kMSecsPerDay-1, even for negative values.
    int64_t rest = ms - FloorDiv(ms, kMSecsPerDay) * kMSecsPerDay;
    msec = static_cast<int>(rest % 1000);
    rest /= 1000;
    second = static_cast<int>(rest % 60);
    rest /= 60;
    minute = static_cast<int>(rest % 60);
    hour = static_cast<int>(rest / 60);
}

int DayOfWeek(TDateTime dt) {
    // 1899-12-30 was a Saturday (7).
    const int64_t days = FloorDiv(ToMSecs(dt), kMSecsPerDay);
    // 1 is Sunday, the order of the day-name tables; the +6 puts day 0 on 7, and the inner +7
    // keeps the remainder non-negative before the epoch.
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

// A plain floor with no millisecond rounding, unlike DecodeDate.
TDateTime DateOf(TDateTime dt) { return std::floor(dt); }

TDateTime TimeOf(TDateTime dt) { return dt - std::floor(dt); }

TDateTime IncMonth(TDateTime dt, int months) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // Counting in months lets FloorDiv carry the year: January 2024 minus one month gives total
    // 24287, so year 2023 and month 12.
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    const int ny = static_cast<int>(FloorDiv(total, 12));
    const int nm = static_cast<int>(total - static_cast<int64_t>(ny) * 12) + 1;
    // The day is clamped to the new month, so 31 January 2024 plus one month is 29 February;
    // EncodeDate throws if the year leaves 1..9999.
    const int nd = d > DaysInMonth(ny, nm) ? DaysInMonth(ny, nm) : d;
    return EncodeDate(ny, nm, nd) + TimeOf(dt);
}

void SetClockOverride(TDateTime now) {
    g_clockOverride = now;
    g_clockOverridden = now != kNoDate;
}

TDateTime Now() {
    if (g_clockOverridden) return g_clockOverride;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Local time; nanoseconds are truncated to whole milliseconds.
    return UnixToDateTime(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Date() { return DateOf(Now()); }

TDateTime UnixToDateTime(long long seconds, int msec) {
    const time_t t = static_cast<time_t>(seconds);
    std::tm tm{};
    // kNoDate when localtime_r cannot convert the seconds.
    if (!localtime_r(&t, &tm)) return kNoDate;
    return FromTm(tm, msec);
}

long long DateTimeToUnix(TDateTime dt) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 leaves daylight saving to mktime; milliseconds are dropped.
    tm.tm_isdst = -1;
    return static_cast<long long>(mktime(&tm));
}

// --- Russian names ---------------------------------------------------------

const std::string& LongMonthName(int month) {
    // Standalone month names; each table is built once, on its first call.
    static const auto names = ToCp1251(std::array<const char*, 12>{
        "Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь",
        "Ноябрь", "Декабрь"});
    return Name(names, month, 12);
}

const std::string& GenitiveMonthName(int month) {
    // Used after a day number, as in "5 января".
    static const auto names = ToCp1251(std::array<const char*, 12>{
        "января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября",
        "ноября", "декабря"});
    return Name(names, month, 12);
}

const std::string& ShortMonthName(int month) {
    static const auto names = ToCp1251(std::array<const char*, 12>{
        "янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"});
    return Name(names, month, 12);
}

const std::string& LongDayName(int dow) {
    // Indexed by DayOfWeek, 1 being Sunday.
    static const auto names = ToCp1251(std::array<const char*, 7>{
        "воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"});
    return Name(names, dow, 7);
}

const std::string& ShortDayName(int dow) {
    static const auto names = ToCp1251(std::array<const char*, 7>{"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"});
    return Name(names, dow, 7);
}

// --- Formatting ------------------------------------------------------------

namespace {

// The long date that a "dddddd" token expands to.
const std::string& LongDateFormat() {
    static const std::string f = Utf8ToCp1251("d mmmm yyyy 'г.'");
    return f;
}

void AppendNumber(std::string& out, int value, int digits) {
    std::string s = std::to_string(value);
    // Zero-pads to `digits` but never truncates, so year 12345 keeps all five digits.
    if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    out += s;
}

bool StartsWithNoCase(std::string_view s, size_t pos, std::string_view what) {
    // `what` must be lower case; only ASCII capitals in s are folded to match it.
    if (s.size() - pos < what.size()) return false;
    for (size_t i = 0; i < what.size(); ++i) {
        char c = s[pos + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != what[i]) return false;
    }
    return true;
}

// Whether an hour token at `pos` is followed, before the next hour token and
// outside quotes, by an am/pm marker: then the hour is on the 12-hour clock.
bool UsesTwelveHourClock(std::string_view p, size_t pos) {
    bool quoted = false;
    for (size_t i = pos; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '\'' || c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == 'a' || c == 'A')
            return StartsWithNoCase(p, i, "am/pm") || StartsWithNoCase(p, i, "a/p") ||
                   StartsWithNoCase(p, i, "ampm");
        // A later hour token ends the search: in "hh hh am/pm" the first hour stays 24-hour and
        // the second becomes 12-hour.
        if (c == 'h' || c == 'H') return false;
    }
    return false;
}

// Decodes the moment once, then Append turns a pattern into text from those parts.
class DateTimeFormatter {
public:
    explicit DateTimeFormatter(TDateTime dt) : dt_(dt) {
        DecodeDate(dt, year_, month_, day_);
        DecodeTime(dt, hour_, minute_, second_, msec_);
    }

    // Each run of one repeated character is a token and its length is the count; letters match in
    // either case. depth stops nested expansions of c, t and ddddd after two levels.
    void Append(std::string& out, std::string_view p, int depth = 0) {
        char lastLetter = ' ';
        bool daySeen = false;
        size_t i = 0;
        while (i < p.size()) {
            const char starter = p[i];
            size_t count = 1;
            while (i + count < p.size() && p[i + count] == starter) ++count;
            char token = starter;
            if (token >= 'a' && token <= 'z') token = static_cast<char>(token - 32);
            if (token >= 'A' && token <= 'Z') {
                // m after an h means minutes, so "hh:mm" shows minutes and "mm" alone shows the
                // month.
                if (token == 'M' && lastLetter == 'H') token = 'N';
                lastLetter = token;
            }
            const int n = static_cast<int>(count);
            switch (token) {
                case 'Y':
                    if (n <= 2) AppendNumber(out, year_ % 100, 2);
                    else AppendNumber(out, year_, 4);
                    break;
                case 'M':
                    if (n <= 2) AppendNumber(out, month_, n);
                    else if (n == 3) out += ShortMonthName(month_);
                    else out += daySeen ? GenitiveMonthName(month_) : LongMonthName(month_);
                    break;
                case 'D':
                    if (n <= 2) {
                        AppendNumber(out, day_, n);
                        daySeen = true;
                    } else if (n == 3) {
                        out += ShortDayName(DayOfWeek(dt_));
                    } else if (n == 4) {
                        out += LongDayName(DayOfWeek(dt_));
                    } else if (depth < 2) {
                        // "ddddd" expands to the short date and six or more d's to the long date.
                        Append(out, n == 5 ? std::string_view(kShortDateFormat) : LongDateFormat(), depth + 1);
                    }
                    break;
                case 'H': {
                    int h = hour_;
                    // Midnight shows as 12, 13:00 as 1, noon stays 12.
                    if (UsesTwelveHourClock(p, i + count)) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
                    AppendNumber(out, h, n > 2 ? 2 : n);
                    break;
                }
                case 'N': AppendNumber(out, minute_, n > 2 ? 2 : n); break;
                case 'S': AppendNumber(out, second_, n > 2 ? 2 : n); break;
                // 7 ms under "zzz" shows "007".
                case 'Z': AppendNumber(out, msec_, n > 3 ? 3 : n); break;
                case 'T':
                    if (depth < 2) Append(out, n == 1 ? kShortTimeFormat : kLongTimeFormat, depth + 1);
                    break;
                case 'C':
                    // The time is appended only when the hour, minute or second is nonzero;
                    // milliseconds alone do not count.
                    if (depth < 2) {
                        Append(out, kShortDateFormat, depth + 1);
                        if (hour_ != 0 || minute_ != 0 || second_ != 0) {
                            out += ' ';
                            Append(out, kLongTimeFormat, depth + 1);
                        }
                    }
                    break;
                case 'A':
                    // Replaces the run length with what was actually consumed, so "aa" is handled
                    // one 'a' at a time.
                    count = AppendAmPm(out, p, i);
                    break;
                case '/':
                    out.append(count, kDateSeparator);
                    break;
                case ':':
                    out.append(count, kTimeSeparator);
                    break;
                case '\'':
                case '"': {
                    // A quoted literal runs to the matching quote; repeated quote
                    // characters are not a count here.
                    const size_t close = p.find(starter, i + 1);
                    const size_t end = close == std::string_view::npos ? p.size() : close;
                    out.append(p.substr(i + 1, end - i - 1));
                    // An unclosed quote takes the rest of the pattern as literal text.
                    count = (close == std::string_view::npos ? p.size() : close + 1) - i;
                    break;
                }
                default:
                    out.append(count, starter);
                    break;
            }
            i += count;
        }
    }

private:
    // am/pm, a/p and ampm; any other 'a' is a literal.  Returns the length used.
    size_t AppendAmPm(std::string& out, std::string_view p, size_t i) const {
        const bool pm = hour_ >= 12;
        if (StartsWithNoCase(p, i, "am/pm")) {
            // The text comes from the pattern itself, keeping its case: "AM/PM" gives "AM" or
            // "PM".
            out.append(p.substr(pm ? i + 3 : i, 2));
            return 5;
        }
        if (StartsWithNoCase(p, i, "a/p")) {
            out += p[pm ? i + 2 : i];
            return 3;
        }
        if (StartsWithNoCase(p, i, "ampm")) return 4;  // the Russian locale has no AM/PM texts
        out += p[i];
        return 1;
    }

    TDateTime dt_;
    int year_, month_, day_, hour_, minute_, second_, msec_;
};

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime dt) {
    std::string out;
    DateTimeFormatter f(dt);
    // An empty pattern formats like "c".
    f.Append(out, pattern.empty() ? std::string_view("c") : pattern);
    return out;
}

// The short date is built by hand: searches format every event date of every
// contact, and the general pattern walk costs several times more.
std::string DateToStr(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // Four fixed digits cannot hold these years, so the general formatter takes them.
    if (y < 0 || y > 9999) return FormatDateTime(kShortDateFormat, dt);
    char text[11] = {static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10), kDateSeparator,
                     static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), kDateSeparator,
                     static_cast<char>('0' + y / 1000), static_cast<char>('0' + y / 100 % 10),
                     static_cast<char>('0' + y / 10 % 10), static_cast<char>('0' + y % 10), 0};
    // The trailing 0 in the buffer is left out; the text is exactly "dd.mm.yyyy" with
    // kDateSeparator.
    return std::string(text, 10);
}
std::string TimeToStr(TDateTime dt) { return FormatDateTime(kLongTimeFormat, dt); }
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

// --- Parsing ---------------------------------------------------------------

namespace {

// Cursor over the text being parsed; SkipBlanks treats every byte up to the space, control
// characters included, as a blank.
class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}

    void SkipBlanks() {
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') ++pos_;
    }
    // Up to 4 digits; the digit count goes to `len`.
    bool Number(int& value, int& len) {
        value = 0;
        len = 0;
        // Reading up to five digits makes a run of five fail instead of splitting it into four and
        // one.
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9' && len < 5) {
            value = value * 10 + (s_[pos_] - '0');
            ++pos_;
            ++len;
        }
        return len > 0 && len <= 4;
    }
    bool Char(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // A date separator: one of ". / -" with blanks around it, or blanks alone.
    bool DateSeparator() {
        const size_t start = pos_;
        SkipBlanks();
        if (pos_ < s_.size() && (s_[pos_] == '.' || s_[pos_] == '/' || s_[pos_] == '-')) {
            ++pos_;
            SkipBlanks();
        }
        // True if anything was consumed, so a single space separates too: "12 05 2024" reads as a
        // date.
        return pos_ > start;
    }
    bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
    bool AtEnd() const { return pos_ >= s_.size(); }
    size_t Pos() const { return pos_; }
    void SetPos(size_t p) { pos_ = p; }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

bool ScanDate(Scanner& sc, TDateTime& out) {
    int day, month, year, len, ylen = 0;
    sc.SkipBlanks();
    // Day and month take one or two digits; the year takes one to four.
    if (!sc.Number(day, len) || len > 2) return false;
    if (!sc.DateSeparator() || !sc.Number(month, len) || len > 2) return false;
    int current, cm, cd;
    DecodeDate(Now(), current, cm, cd);
    const size_t afterMonth = sc.Pos();
    // "12.12 10:00" is a date without a year and a time, not year 10.
    if (sc.DateSeparator() && sc.Number(year, ylen) && !sc.Peek(kTimeSeparator)) {
        if (ylen <= 2) {
            // A two-digit year lands in the 100 years that start 50 years ago.
            const int base = current - 50;
            year += base / 100 * 100;
            // With 2024 the base is 1974: "30" gives 1930, below the base, so 2030; "80" gives
            // 1980.
            if (year < base) year += 100;
        }
    } else {
        // Rewinds so the blanks and a time after the month are left for the caller.
        sc.SetPos(afterMonth);
        year = current;
    }
    // The calendar check happens here, so "31.02" fails.
    return TryEncodeDate(year, month, day, out);
}

bool ScanTime(Scanner& sc, TDateTime& out) {
    int hour, minute, second = 0, msec = 0, len;
    sc.SkipBlanks();
    // Hours and minutes are required; seconds, and milliseconds after a dot, are optional.
    if (!sc.Number(hour, len) || len > 2 || !sc.Char(kTimeSeparator)) return false;
    if (!sc.Number(minute, len) || len > 2) return false;
    if (sc.Char(kTimeSeparator)) {
        if (!sc.Number(second, len) || len > 2) return false;
        if (sc.Char('.') && (!sc.Number(msec, len) || len > 3)) return false;
    }
    return TryEncodeTime(hour, minute, second, msec, out);
}

// The whole text is one value read by `scan`, blanks after it allowed; `out`
// is left alone otherwise.
bool ScanWhole(std::string_view text, bool (*scan)(Scanner&, TDateTime&), TDateTime& out) {
    Scanner sc(text);
    TDateTime v;
    if (!scan(sc, v)) return false;
    sc.SkipBlanks();
    if (!sc.AtEnd()) return false;
    out = v;
    return true;
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& out) { return ScanWhole(text, ScanDate, out); }

bool TryStrToTime(std::string_view text, TDateTime& out) { return ScanWhole(text, ScanTime, out); }

// The date is required and the time optional; out changes only on success.
bool TryStrToDateTime(std::string_view text, TDateTime& out) {
    Scanner sc(text);
    TDateTime d, t = 0;
    if (!ScanDate(sc, d)) return false;
    sc.SkipBlanks();
    // Anything after the date must read as a whole time.
    if (!sc.AtEnd() && !ScanTime(sc, t)) return false;
    sc.SkipBlanks();
    if (!sc.AtEnd()) return false;
    out = d + t;
    return true;
}

}  // namespace kv
