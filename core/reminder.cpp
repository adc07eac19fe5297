/*
 * Implements the task record: its day sets as text and as flag arrays, its binary stream layout,
 * its schedule, its firing and its display texts. DayTest decodes a task's day set once, so the
 * searches in NextOccurrence and WasDueBetween can test many dates cheaply. The timer calls
 * CheckDueNow with one clock reading for every task. The not-stored flag `fired` keeps a task from
 * firing twice within its due minute. RunMissed shares that flag, so a manual run and the timer
 * never both fire in the same minute. All side effects (log, sound, popup, program start) go
 * through ITaskEffects.
 */
#include "core/reminder.h"

#include <algorithm>
#include <cmath>

#include "core/event_date.h"
#include "core/format.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "kv_strings.h"

namespace kv {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Times of day are compared in whole milliseconds so that 09:00 stored as a
// double equals 09:00 taken from the clock.
std::int64_t MsOfDay(TDateTime t) { return std::llround((t - std::floor(t)) * kMsPerDay); }
// Whole minutes since midnight, e.g. 09:00 is 32400000 ms, which gives 540.
std::int64_t MinuteOfDay(TDateTime t) { return MsOfDay(t) / 60000; }

// Kinds form the contiguous range 0..11. Unknown kinds are never scheduled by NextOccurrence, yet
// WasDueBetween counts them as due.
bool IsKnownKind(std::int32_t kind) { return kind >= kDaily && kind <= kYearDays; }

// The day sets decoded once for a run of day tests.
class DayTest {
public:
    // Only the set belonging to the task's kind is decoded; the other sets stay all false. The
    // object keeps a reference to the task, so it must not outlive it.
    explicit DayTest(const TReminderRecord& task) : task_(task) {
        if (task.recurring == kWeekDays) week_ = task.WeekDays();
        if (task.recurring == kMonthDays) month_ = DecodeMonthDays(task.mdays);
        if (task.recurring == kYearDays) year_ = DecodeYearDays(task.ydays);
    }

    // Lets NextOccurrence skip its multi-year day walk when a set kind has no day chosen; kinds
    // without a set are never empty.
    bool SetIsEmpty() const {
        switch (task_.recurring) {
            case kWeekDays: return WeekDaysCount(week_) == 0;
            case kMonthDays: return MonthDaysCount(month_) == 0;
            case kYearDays: return YearDaysCount(year_) == 0;
            default: return false;
        }
    }

    // DayOfWeek is taken as 1 for Sunday, matching kinds 1..7 and the Sunday-first week flags.
    bool operator()(TDateTime date) const {
        const std::int32_t kind = task_.recurring;
        if (kind == kDaily) return true;
        if (kind >= kWeeklySunday && kind <= kWeeklySaturday) return DayOfWeek(date) == kind;
        if (kind == kOnce) return DateOf(task_.modification) == DateOf(date);
        if (kind == kWeekDays) return week_[DayOfWeek(date) - 1];
        int y, m, d;
        DecodeDate(date, y, m, d);
        if (kind == kMonthDays) return month_[d - 1];
        // Day numbers follow 2004, so 1 March is always 61; in a non-leap year day 60 (29
        // February) can never match.
        if (kind == kYearDays) return year_[MonthDayToDayOfYear(m, d) - 1];
        return false;
    }

private:
    const TReminderRecord& task_;
    WeekDayFlags week_{};
    MonthDayFlags month_{};
    YearDayFlags year_{};
};

// Every chosen day recurs within this many days (29 February within four years).
constexpr int kLongestGap = 4 * 366 + 1;

// One byte per flag, 0 or 1, as the day sets are stored on disk.
template <std::size_t N>
std::string RawFlags(const std::array<bool, N>& flags) {
    std::string raw(N, '\0');
    for (std::size_t i = 0; i < N; ++i) raw[i] = flags[i] ? 1 : 0;
    return raw;
}

// Any nonzero byte counts as set; `raw` must hold at least N bytes.
template <std::size_t N>
std::array<bool, N> FlagsFromRaw(const std::string& raw) {
    std::array<bool, N> flags{};
    for (std::size_t i = 0; i < N; ++i) flags[i] = raw[i] != 0;
    return flags;
}

const std::string& Text(Str id) { return LoadStr(id); }

// Breaks a line after a blank or comma so that no line passes max_col
// columns, inserting brk at each break.
std::string WrapLine(std::string_view line, std::string_view brk, int max_col) {
    // Example with max_col 10 and "aaaa bbbb cccc": at i 10 the line is 11 long, so "aaaa bbbb "
    // (up to the last blank) is emitted, then brk, then "cccc". The break character stays at the
    // end of its line. A run with no blank or comma stays whole even past max_col. Blanks after a
    // break are skipped, and no brk is added when only blanks remain.
    std::string out;
    std::size_t start = 0, last_break = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ' || line[i] == ',') last_break = i;
        const bool too_long = static_cast<int>(i - start + 1) > max_col;
        if (too_long && last_break != std::string_view::npos && last_break >= start &&
            last_break < i) {
            out.append(line.substr(start, last_break - start + 1));
            start = last_break + 1;
            while (start < line.size() && line[start] == ' ') ++start;
            if (start < line.size()) out.append(brk);
            last_break = std::string_view::npos;
        }
    }
    out.append(line.substr(start < line.size() ? start : line.size()));
    return out;
}

}  // namespace

// ------------------------------------------------------------------ day sets

void DayOfYearToMonthDay(int day_of_year, int& month, int& day) {
    int y;
    // Counting from 1 January of leap year 2004 maps 60 to 29 February and 366 to 31 December; the
    // year is discarded.
    DecodeDate(EncodeDate(2004, 1, 1) + (day_of_year - 1), y, month, day);
}

int MonthDayToDayOfYear(int month, int day) {
    // Inverse of the above, e.g. month 3, day 1 gives 61.
    return static_cast<int>(EncodeDate(2004, month, day) - EncodeDate(2004, 1, 1)) + 1;
}

std::string EncodeMonthDays(const MonthDayFlags& flags) {
    // Two digits per chosen day in ascending order, e.g. days 1 and 15 give "0115".
    std::string out;
    for (int d = 1; d <= 31; ++d)
        if (flags[d - 1]) out += Format("%.2d", {d});
    return out;
}

namespace {

template <std::size_t N>
std::array<bool, N> DecodeDays(std::string_view text, std::size_t width) {
    std::array<bool, N> flags{};
    for (std::size_t i = 0; i + width <= text.size(); i += width) {
        int n;
        if (TryStrToInt(text.substr(i, width), n) && n >= 1 && n <= static_cast<int>(N))
            flags[n - 1] = true;
    }
    return flags;
}

}  // namespace

MonthDayFlags DecodeMonthDays(std::string_view text) { return DecodeDays<31>(text, 2); }

std::string EncodeYearDays(const YearDayFlags& flags) {
    std::string out;
    for (int d = 1; d <= 366; ++d)
        if (flags[d - 1]) out += Format("%.3d", {d});
    return out;
}

YearDayFlags DecodeYearDays(std::string_view text) { return DecodeDays<366>(text, 3); }

int WeekDaysCount(const WeekDayFlags& f) { return static_cast<int>(std::count(f.begin(), f.end(), true)); }
int MonthDaysCount(const MonthDayFlags& f) { return static_cast<int>(std::count(f.begin(), f.end(), true)); }
int YearDaysCount(const YearDayFlags& f) { return static_cast<int>(std::count(f.begin(), f.end(), true)); }

// Names are appended in Sunday-first order. A comma left at the very end is turned into a blank
// and then trimmed away.
std::string WeekDaysToText(const WeekDayFlags& flags) {
    static constexpr Str kNames[7] = {Str::TaskListSun, Str::TaskListMon, Str::TaskListTue,
                                      Str::TaskListWed, Str::TaskListThu, Str::TaskListFri,
                                      Str::TaskListSat};
    std::string out;
    for (int i = 0; i < 7; ++i)
        if (flags[i]) out += Text(kNames[i]);
    if (!out.empty() && out.back() == ',') out.back() = ' ';
    return Trim(out);
}

std::string MonthDaysToText(const MonthDayFlags& flags) {
    // Runs of consecutive days become "first-last".
    std::string out;
    for (int d = 1; d <= 31; ++d) {
        if (!flags[d - 1]) continue;
        int last = d;
        while (last < 31 && flags[last]) ++last;
        if (!out.empty()) out += ',';
        out += last == d ? Format("%d", {d}) : Format("%d-%d", {d, last});
        // Resuming after the run's last day means flags 1,2,3,5 give "1-3,5".
        d = last;
    }
    return out;
}

std::string YearDayToText(int day_of_year, bool genitive) {
    int m, d;
    DayOfYearToMonthDay(day_of_year, m, d);
    return Format("%.2d-%s", {d, genitive ? GenitiveMonthName(m) : LongMonthName(m)});
}

std::string YearDaysToText(const YearDayFlags& flags, int max_count, bool genitive) {
    std::string out;
    int count = 0;
    for (int n = 1; n <= 366; ++n) {
        if (!flags[n - 1]) continue;
        // A max_count of 0 or less means no limit; otherwise output stops after that many days
        // with no mark that some were dropped.
        if (max_count > 0 && count == max_count) break;
        if (count++) out += ',';
        out += YearDayToText(n, genitive);
    }
    return out;
}

// SplitCommandLine separates the program. The rest is split by hand: double quotes toggle quoting
// and are dropped, and blanks or control bytes end an argument outside quotes. Example: a "b c" ""
// yields a, b c, and an empty argument, since a quote alone starts an argument.
void SplitTaskCommand(std::string_view command, std::string& program, std::vector<std::string>& args) {
    std::string params;
    SplitCommandLine(command, program, params);
    const std::string_view rest = params;
    args.clear();
    std::string arg;
    bool in_arg = false, quoted = false;
    for (char c : rest) {
        if (c == '"') {
            quoted = !quoted;
            in_arg = true;
        } else if (!quoted && static_cast<unsigned char>(c) <= ' ') {
            if (in_arg) args.push_back(std::move(arg));
            arg.clear();
            in_arg = false;
        } else {
            arg += c;
            in_arg = true;
        }
    }
    if (in_arg) args.push_back(std::move(arg));
}

// -------------------------------------------------------------------- record

WeekDayFlags TReminderRecord::WeekDays() const { return {sun, mon, tue, wed, thu, fri, sat}; }

void TReminderRecord::SetWeekDays(const WeekDayFlags& f) {
    sun = f[0], mon = f[1], tue = f[2], wed = f[3], thu = f[4], fri = f[5], sat = f[6];
}

// The all_fields flag is ignored; the text, sound file and action description are always searched.
bool TReminderRecord::Matches(std::string_view term, bool, SearchMatcherFn match) const {
    return match(actiontext, term) || match(soundfile, term) || match(ActionDescription(), term);
}

// A task in the data file:
//   String   actiontext NUL association
//   Integer  flags: bit 0 action, bit 2 paused, bit 3 autodelete (message
//            tasks); before version 12 the whole value is the action
//   Byte     playsound, then String soundfile only when playsound is set
//   Integer  recurring, then the day set as raw bytes written once:
//            kind 9: 7 (Sunday..Saturday), 10: 31, 11: 366 (2004's days)
//   Double   modification;  String id
//   [version > 10] Integer display_style;  [version >= 15] String group
void TReminderRecord::LoadFromStream(TMemoryStream& s, int version) {
    // These are not stored, so a loaded task starts neither fired nor snoozed.
    fired = false;
    snooze_time = 0;
    const std::string text = StreamReadString(s);
    // Text and association share one stored string, split at the first NUL; without a NUL the
    // association is empty.
    const auto nul = text.find('\0');
    actiontext = text.substr(0, nul);
    association = nul == std::string::npos ? std::string{} : text.substr(nul + 1);

    const std::int32_t flags = StreamReadInteger(s);
    if (version >= 12) {
        // Only bit 0 is the action, so from version 12 on it is always 0 or 1.
        action = flags & 1;
        paused = (flags & 4) != 0;
        if (action == kShowMessage) autodelete = (flags & 8) != 0;
    } else {
        action = flags;
        paused = false;
    }
    playsound = StreamReadByte(s) != 0;
    if (playsound) StreamReadString(s, soundfile);
    recurring = StreamReadInteger(s);

    // Raw day bytes exist in the stream only for the matching kind, so a read for any other kind
    // would take bytes of the next field. Month and year sets are kept as their text encodings.
    SetWeekDays(recurring == kWeekDays ? FlagsFromRaw<7>(StreamReadRaw(s, 7)) : WeekDayFlags{});
    mdays = recurring == kMonthDays ? EncodeMonthDays(FlagsFromRaw<31>(StreamReadRaw(s, 31))) : "";
    ydays = recurring == kYearDays ? EncodeYearDays(FlagsFromRaw<366>(StreamReadRaw(s, 366))) : "";

    modification = StreamReadDouble(s);
    StreamReadString(s, id);
    if (version > 10) display_style = static_cast<std::uint16_t>(StreamReadInteger(s));
    // Files before version 15 have no group, so the default group's text is used.
    if (version >= 15)
        StreamReadString(s, group);
    else
        group = Text(Str::TaskDefaultGroup);
}

// Always writes the newest layout, including display_style and group, so it reads back correctly
// only when LoadFromStream is given a version of 15 or more.
void TReminderRecord::SaveToStream(TMemoryStream& s) const {
    std::string text = actiontext;
    text += '\0';
    text += association;
    StreamWriteString(text, s);
    std::int32_t flags = action;
    if (paused) flags |= 4;
    if (autodelete && action == kShowMessage) flags |= 8;
    StreamWriteInteger(flags, s);
    StreamWriteByte(playsound ? 1 : 0, s);
    if (playsound) StreamWriteString(soundfile, s);
    StreamWriteInteger(recurring, s);
    if (recurring == kWeekDays) StreamWriteRaw(s, RawFlags(WeekDays()));
    if (recurring == kMonthDays) StreamWriteRaw(s, RawFlags(DecodeMonthDays(mdays)));
    if (recurring == kYearDays) StreamWriteRaw(s, RawFlags(DecodeYearDays(ydays)));
    StreamWriteDouble(s, modification);
    StreamWriteString(id, s);
    StreamWriteInteger(display_style, s);
    StreamWriteString(group, s);
}

void TReminderRecord::Assign(const TAbstractRecord& source) {
    const TReminderRecord& src = AssignCommon<TReminderRecord>(source);
    // Copying fired keeps a copy made inside its due minute from firing again in that minute.
    fired = src.fired;
    actiontext = src.actiontext;
    modification = src.modification;
    action = src.action;
    playsound = src.playsound;
    recurring = src.recurring;
    soundfile = src.soundfile;
    SetWeekDays(src.WeekDays());
    // The rest of the stored fields travel too: a copy without its day set
    // or association would silently be a different task.
    paused = src.paused;
    autodelete = src.autodelete;
    association = src.association;
    mdays = src.mdays;
    ydays = src.ydays;
    group = src.group;
    display_style = src.display_style;
    // A copy never carries a pending snooze.
    snooze_time = 0;
}

std::string TReminderRecord::GetHintText() const {
    return TruncateText(TabsToBlanks(GetSummaryLine()), 60, 20);
}

// ------------------------------------------------------------------ schedule

bool TReminderRecord::IsDueOnDay(TDateTime date) const { return DayTest(*this)(date); }

// A paused task never occurs. A kind-8 task occurs at its full date and time while that moment is
// ahead and it has not fired.
TDateTime TReminderRecord::NextOccurrence() const {
    if (paused) return kNoDate;
    const TDateTime now = Now();
    const TDateTime today = DateOf(now);
    const TDateTime time = TimeOf(modification);

    TDateTime result = kNoDate;
    if (recurring == kOnce) {
        result = (now > modification || fired) ? kNoDate : modification;
    } else if (IsKnownKind(recurring)) {
        const DayTest due(*this);
        if (!due.SetIsEmpty()) {
            // Today is kept only while today's time has not passed to the millisecond and the task
            // has not fired in it. Example: a task set for 09:00 and a clock at 10:30 start the
            // walk from tomorrow.
            TDateTime day = (MsOfDay(modification) >= MsOfDay(now) && !fired) ? today : today + 1;
            // kLongestGap + 1 days reach every chosen day, even a lone 29 February.
            for (int i = 0; i <= kLongestGap; ++i, day += 1)
                if (due(day)) {
                    result = day + time;
                    break;
                }
        }
    }

    // A snooze takes over when it is not past and no regular occurrence falls at or before it.
    // Example: regular 18:00, snooze 12:00, now 11:00 gives 12:00.
    if (snooze_time != 0 && action == kShowMessage) {
        const TDateTime snooze = today + snooze_time;
        if (now <= snooze && !(result != kNoDate && result <= snooze)) result = snooze;
    }
    return result;
}

bool TReminderRecord::DueInMinuteOf(TDateTime now) const {
    if (paused) return false;
    // Times are compared in whole minutes. Kind 8 is covered too, since IsDueOnDay compares its
    // date.
    if (IsKnownKind(recurring) && MinuteOfDay(now) == MinuteOfDay(modification) && IsDueOnDay(DateOf(now)))
        return true;
    // snooze_time is a time of day, so only its minute is compared, whatever the date.
    return snooze_time != 0 && action == kShowMessage && MinuteOfDay(now) == MinuteOfDay(snooze_time);
}

bool TReminderRecord::CheckDueNow(ITaskEffects& effects, TDateTime now) {
    if (paused) return false;
    // Leaving the due minute clears fired, so the next due minute fires again; a paused task keeps
    // its flag.
    if (!DueInMinuteOf(now)) {
        fired = false;
        return false;
    }
    if (!fired) {
        fired = true;
        FireReminder(effects, kTriggerTimer, now);
    }
    return true;
}

bool TReminderRecord::RunMissed(ITaskEffects& effects, TDateTime now) {
    // Outside a due minute the run neither reads nor sets fired.
    if (DueInMinuteOf(now)) {
        if (fired) return false;
        fired = true;
    }
    return FireReminder(effects, kTriggerUser, now);
}

bool TReminderRecord::WasDueBetween(TDateTime from, TDateTime to) const {
    if (paused) return false;
    // Spans at least as long as the kind's period count as due without a day walk.
    if (!IsKnownKind(recurring)) return true;
    const double span = to - from;
    switch (recurring) {
        case kDaily:
            if (span >= 1) return true;
            break;  // within a day, and over midnight, by the day walk below
        case kOnce:
            return from < modification && modification < to;
        case kMonthDays:
            if (span >= 31) return true;
            break;
        case kYearDays:
            if (span >= 366) return true;
            break;
        default:  // weekly kinds and the weekday set
            if (span >= 7) return true;
            break;
    }
    // Every calendar day the span touches, the last one included, so that an
    // occurrence early on the last day is not missed.
    const DayTest due(*this);
    const TDateTime time = TimeOf(modification);
    // Bounds are strict, so an occurrence exactly at from or to does not count. Example: a daily
    // 00:05 task, with from at 23:50 Monday and to at 00:20 Tuesday, is due through Tuesday's
    // 00:05.
    for (TDateTime day = DateOf(from); day <= DateOf(to); day += 1) {
        if (!due(day)) continue;
        const TDateTime moment = day + time;
        if (from < moment && moment < to) return true;
    }
    return false;
}

bool TReminderRecord::FireReminder(ITaskEffects& fx, int trigger, TDateTime when) {
    // Line breaks in the text become blanks, so each firing stays one log line.
    fx.WriteTaskLog(Format("%s (%s):\t%s",
                           {action == kShowMessage ? "SMSG" : "EXEC", trigger == kTriggerUser ? "MAN" : "TMR",
                            StringReplaceAll(actiontext, "\r\n", " ")}));
    if (playsound) {
        const std::string file = Trim(soundfile);
        if (!file.empty())
            fx.PlaySoundFile(file);
        else
            fx.Beep(2000, 777);
    }
    if (action == kShowMessage) {
        fx.ShowReminderPopup(actiontext, *this, trigger == kTriggerTimer, when);
    } else if (action == kRunProgram) {
        std::string program;
        std::vector<std::string> args;
        SplitTaskCommand(actiontext, program, args);
        // An empty program or a failed start silences any sound just begun, beeps and reports
        // false. Actions other than 0 and 1 only log and sound.
        if (program.empty() || !fx.StartProgram(program, args)) {
            fx.StopSound();
            fx.DefaultBeep();
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------- texts

std::string TReminderRecord::RecurrenceShortText() const {
    static constexpr Str kWeekly[7] = {Str::TaskShortSun, Str::TaskShortMon, Str::TaskShortTue,
                                       Str::TaskShortWed, Str::TaskShortThu, Str::TaskShortFri,
                                       Str::TaskShortSat};
    std::string out = FormatDateTime("hh:mm  ", modification);
    if (recurring == kDaily) {
        out += Text(Str::TaskShortDaily);
    } else if (recurring >= kWeeklySunday && recurring <= kWeeklySaturday) {
        // Weekly kinds 1..7 index the names Sunday first; unknown kinds show the time alone.
        out += Text(kWeekly[recurring - 1]);
    } else if (recurring == kOnce) {
        out += "(" + DateToStr(modification) + ")";
    } else if (recurring == kWeekDays) {
        out += "(" + WeekDaysToText(WeekDays()) + ")";
    } else if (recurring == kMonthDays) {
        out += "(" + MonthDaysToText(DecodeMonthDays(mdays)) + ")";
    } else if (recurring == kYearDays) {
        out += "(" + YearDaysToText(DecodeYearDays(ydays), 0, false) + ")";
    }
    return out;
}

std::string TReminderRecord::RecurrenceText() const {
    static constexpr Str kWeekly[7] = {Str::TaskEverySun, Str::TaskEveryMon, Str::TaskEveryTue,
                                       Str::TaskEveryWed, Str::TaskEveryThu, Str::TaskEveryFri,
                                       Str::TaskEverySat};
    const std::string time = FormatDateTime("hh:mm  ", modification);
    // The day part is built apart from the " в %s" pattern so that no '%'
    // in it is ever taken for a format.
    std::string days;
    // Daily and weekly kinds use their own pattern with no day part; the others prefix their day
    // text to the at-time pattern.
    std::string pattern = Text(Str::TaskAtTime);
    if (recurring == kDaily) {
        pattern = Text(Str::TaskEveryDay);
    } else if (recurring >= kWeeklySunday && recurring <= kWeeklySaturday) {
        pattern = Text(kWeekly[recurring - 1]);
    } else if (recurring == kOnce) {
        days = DateToStr(modification);
    } else if (recurring == kWeekDays) {
        days = Text(Str::TaskOnWeekDays) + WeekDaysToText(WeekDays());
    } else if (recurring == kMonthDays) {
        days = Text(Str::TaskOnMonthDays) + MonthDaysToText(DecodeMonthDays(mdays));
    } else if (recurring == kYearDays) {
        // Year-day lists can be long, so they are wrapped at 60 columns with tab-indented
        // continuation lines.
        days = WrapLine("\t" + YearDaysToText(DecodeYearDays(ydays), 0, true), "\r\n\t", 60);
    } else {
        return {};
    }
    return days + Format(pattern, {time});
}

std::string TReminderRecord::ActionDescription() const {
    // The text is passed as a format argument, so a '%' in a command is never read as a format.
    if (action == kShowMessage) return Text(Str::TaskRemind) + "\"" + actiontext + "\"";
    if (action == kRunProgram) return Format(Text(Str::TaskRun), {actiontext});
    return {};
}

std::string TReminderRecord::NextTimeText() const {
    const TDateTime next = NextOccurrence();
    if (next == kNoDate) return Text(paused ? Str::TaskInactive : Str::TaskNever);
    // Occurrences dated today use the shorter today format.
    if (DateOf(next) == Date()) return FormatDateTime(Text(Str::TaskNextToday), next);
    return FormatDateTime(Text(Str::TaskNextDate), next);
}

std::string TReminderRecord::GetSummaryLine() const {
    std::string line = RecurrenceShortText() + "\t" + ActionDescription();
    // Line breaks are flattened and doubled blanks reduced, so the summary stays one line ended by
    // CRLF.
    line = StringReplaceAll(line, "\r\n", " ");
    line = StringReplaceAll(line, "  ", " ");
    return line + "\r\n";
}

int TReminderRecord::GetStateImageIndex() const {
    // IsActive reads the clock through NextOccurrence on each call.
    const bool active = IsActive();
    if (action == kRunProgram) return paused ? 8 : (active ? 2 : 3);
    if (paused) return 7;
    if (!active) return 1;
    return snooze_time != 0 ? 6 : 0;
}

std::string TReminderRecord::GetSoundFileText() const {
    // A path with a blank is quoted so it reads as one argument.
    return soundfile.find(' ') != std::string::npos ? "\"" + soundfile + "\"" : soundfile;
}

}  // namespace kv
