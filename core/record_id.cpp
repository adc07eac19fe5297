#include "core/record_id.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

#include "core/datetime.h"

namespace kv {

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct StampState {
    std::mutex mutex;
    std::int64_t last = -1;  // -1: nothing handed out yet
    std::mt19937 random{std::random_device{}()};
};

StampState& State() {
    static StampState state;
    return state;
}

std::int64_t ClockMilliseconds() {
    static const TDateTime epoch = EncodeDate(2000, 1, 1);
    // The tiny bias keeps a moment stored as 0.1234999999 days from losing a
    // whole millisecond to the truncation.
    const double ms = (Now() - epoch) * 86400000.0 + 1e-4;
    return ms < 0 ? 0 : static_cast<std::int64_t>(std::floor(ms));
}

bool IsBase36Digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// Cuts the text before the first '-' off s (the delimiter goes too).
std::string_view CutAtDash(std::string_view& s) {
    const auto p = s.find('-');
    std::string_view token = s.substr(0, p);
    s = p == std::string_view::npos ? std::string_view{} : s.substr(p + 1);
    return token;
}

}  // namespace

std::string IntToBase36(int width, std::uint64_t value) {
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value % 36]);
        value /= 36;
    } while (value);
    if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), '0');
    return out;
}

namespace {

// The value of an 8-digit stamp; -1 when it is not one.
std::int64_t StampValue(std::string_view stamp) {
    if (stamp.size() != 8) return -1;
    std::int64_t v = 0;
    for (char c : stamp) {
        if (!IsBase36Digit(c)) return -1;
        v = v * 36 + (c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return v;
}

// A stamp above both the last one handed out and `floor`.
std::string StampAbove(std::int64_t floor) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    // Never earlier than the last stamp: a clock set back (or the repeated
    // hour at the end of summer time) cannot make a later change look older.
    st.last = std::max({ClockMilliseconds(), st.last + 1, floor + 1});
    return IntToBase36(8, static_cast<std::uint64_t>(st.last));
}

}  // namespace

std::string NewRecordStamp() { return StampAbove(-1); }

void NoteRecordStamps(std::string_view id) {
    if (!IsValidRecordID(id)) return;
    const std::int64_t highest = std::max(StampValue(id.substr(0, 8)), StampValue(id.substr(18, 8)));
    auto& st = State();
    std::lock_guard lock(st.mutex);
    st.last = std::max(st.last, highest);
}

TRecordID NewRecordID() {
    const std::string created = NewRecordStamp();
    std::uint32_t random;
    {
        auto& st = State();
        std::lock_guard lock(st.mutex);
        random = std::uniform_int_distribution<std::uint32_t>(0, 0x7FFFFFFE)(st.random);
    }
    const std::string revised = NewRecordStamp();
    return created + "-" + IntToBase36(8, random) + "-" + revised;
}

bool IsValidRecordID(std::string_view text) {
    if (text.size() != kRecordIdLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 17) {
            if (text[i] != '-') return false;
        } else if (!IsBase36Digit(text[i])) {
            return false;
        }
    }
    return true;
}

std::string RecordKeyOfID(std::string_view id) {
    const std::string_view created = CutAtDash(id);
    const std::string_view random = CutAtDash(id);
    std::string key(random);
    key += '-';
    key += created;
    return key;
}

std::string RecordStampOfID(std::string_view id) {
    CutAtDash(id);
    CutAtDash(id);
    return std::string(id);
}

void TouchRecordID(TRecordID& id) {
    if (!IsValidRecordID(id)) id = NewRecordID();
    // A copy stamped by a clock running ahead (or by another machine) must
    // still be older than this change.
    id.replace(18, 8, StampAbove(StampValue(std::string_view(id).substr(18, 8))));
}

void ResetRecordStamps() {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    st.last = -1;
}

}  // namespace kv
