/*
 * Checks how record identifiers are made and kept in order: 26 characters in three 8-character
 * base-36 parts joined by dashes, where the first part is the stamp at creation and the third the
 * latest stamp. The key of an identifier is the middle part, a dash, then the first part; it
 * survives TouchRecordID, while the third part only ever grows. Tests that depend on time hold a
 * FrozenClock, which pins the clock through SetClockOverride for their lifetime. Stamps compare as
 * plain strings because every part has the same width and ASCII digits sort below upper-case
 * letters.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/datetime.h"
#include "core/record_id.h"

using namespace kv;

namespace {

// Fixes the clock for one test and gives back the real one afterwards.
struct FrozenClock {
    explicit FrozenClock(TDateTime at) {
        // The stamp state is reset after the clock is pinned, so the exact stamps a test expects
        // are counted from its own frozen moment.
        SetClockOverride(at);
        ResetRecordStamps();
    }
    ~FrozenClock() { SetClockOverride(kNoDate); }
};

}  // namespace

TEST(RecordId, Base36PadsButNeverCuts) {
    // Digits run 0-9 then A-Z, and the width is only a minimum: 36^8 - 1 = 2821109907455 fills
    // eight Z, and 36^8 needs a ninth digit.
    EXPECT_EQ(IntToBase36(8, 0), "00000000");
    EXPECT_EQ(IntToBase36(8, 35), "0000000Z");
    EXPECT_EQ(IntToBase36(8, 36), "00000010");
    EXPECT_EQ(IntToBase36(8, 2821109907455ull), "ZZZZZZZZ");
    EXPECT_EQ(IntToBase36(8, 2821109907456ull), "100000000");
}

TEST(RecordId, Validity) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"00000000-00000000-00000000", true},
        {"ZZZZZZZZ-09AZ09AZ-ABCDEFGH", true},
        {"00000000-0000000a-00000000", false},   // lower case
        {"00000000-00000000-0000000", false},    // 25
        {"00000000-00000000-000000000", false},  // 27
        {"000000000-0000000-00000000", false},   // dash moved
        {"00000000_00000000_00000000", false},
        {"", false},
    };
    // A valid identifier is exactly 26 characters with dashes at offsets 8 and 17 and only digits
    // or upper-case letters elsewhere.
    for (const auto& c : cases) EXPECT_EQ(IsValidRecordID(c.text), c.valid) << c.text;
}

TEST(RecordId, KeyAndStampParts) {
    // For P1-P2-P3 the key is P2-P1 and the stamp is P3.
    EXPECT_EQ(RecordKeyOfID("AAAAAAAA-BBBBBBBB-CCCCCCCC"), "BBBBBBBB-AAAAAAAA");
    EXPECT_EQ(RecordStampOfID("AAAAAAAA-BBBBBBBB-CCCCCCCC"), "CCCCCCCC");
    // Malformed texts give whatever the cuts give.
    EXPECT_EQ(RecordKeyOfID("abc"), "-abc");
    EXPECT_EQ(RecordStampOfID("a-b"), "");
}

TEST(RecordId, StampIsMillisecondsSince2000LocalTime) {
    // One day after the epoch plus 1.5 seconds gives 86400000 + 1500 = 86401500 milliseconds as
    // the first part.
    FrozenClock clock(EncodeDate(2000, 1, 2) + EncodeTime(0, 0, 1, 500));
    const TRecordID id = NewRecordID();
    EXPECT_EQ(id.substr(0, 8), IntToBase36(8, 86400000 + 1500));
    // The second stamp of the same frozen moment is one millisecond on.
    EXPECT_EQ(RecordStampOfID(id), IntToBase36(8, 86400000 + 1501));
}

TEST(RecordId, StampsStrictlyIncreaseWithAFrozenClock) {
    FrozenClock clock(EncodeDate(2026, 12, 12) + EncodeTime(12, 0, 0, 0));
    std::set<std::string> keys;
    std::string previous;
    for (int i = 0; i < 1000; ++i) {
        const TRecordID id = NewRecordID();
        ASSERT_TRUE(IsValidRecordID(id)) << id;
        // Each identifier's latest stamp is above its own first part, and each first part is above
        // the previous identifier's latest stamp, so all 1000 first parts, and with them the keys,
        // differ.
        EXPECT_GT(RecordStampOfID(id), id.substr(0, 8));
        EXPECT_GT(id.substr(0, 8), previous);
        previous = RecordStampOfID(id);
        keys.insert(RecordKeyOfID(id));
    }
    EXPECT_EQ(keys.size(), 1000u);
}

TEST(RecordId, ClockSetBackStillGivesNewerRevisions) {
    FrozenClock clock(EncodeDate(2026, 10, 25) + EncodeTime(2, 30, 0, 0));
    TRecordID id = NewRecordID();
    const std::string before = RecordStampOfID(id);
    // The clock goes back half an hour; the touched stamp must still exceed the one taken before.
    SetClockOverride(EncodeDate(2026, 10, 25) + EncodeTime(2, 0, 0, 0));
    TouchRecordID(id);
    EXPECT_GT(RecordStampOfID(id), before);
}

TEST(RecordId, TouchKeepsTheKeyAndRepairsBadIds) {
    FrozenClock clock(EncodeDate(2026, 1, 1));
    TRecordID id = "00000001-00000002-00000003";
    TouchRecordID(id);
    EXPECT_EQ(RecordKeyOfID(id), "00000002-00000001");
    EXPECT_GT(RecordStampOfID(id), "00000003");

    // An empty or malformed identifier is replaced by a valid one rather than kept.
    for (std::string bad : {"", "00000001-00000002-0000000x"}) {
        TouchRecordID(bad);
        EXPECT_TRUE(IsValidRecordID(bad));
        EXPECT_GT(RecordStampOfID(bad), bad.substr(0, 8));
    }
}

// A copy saved by a run whose stamps ran ahead of the clock (bulk work) or
// by another machine: a later change here must still come out newer.
TEST(RecordId, TouchIsAlwaysAboveThePreviousStamp) {
    FrozenClock clock(EncodeDate(2026, 1, 1));
    TRecordID ahead = "00000001-00000002-ZZZZZZZX";
    TouchRecordID(ahead);
    EXPECT_EQ(RecordStampOfID(ahead), "ZZZZZZZY");
    EXPECT_EQ(RecordKeyOfID(ahead), "00000002-00000001");
}

TEST(RecordId, StampsStartAboveTheLoadedOnes) {
    FrozenClock clock(EncodeDate(2026, 1, 1));
    const std::string future = IntToBase36(8, 2'000'000'000'000);  // about 2063
    // The noted stamp raises the floor for later stamps; a text that is not an identifier is
    // accepted without effect on the tests below.
    NoteRecordStamps("00000001-00000002-" + future);
    NoteRecordStamps("not an id");
    EXPECT_GT(NewRecordStamp(), future);
    TRecordID other = "00000005-00000006-00000007";
    TouchRecordID(other);
    EXPECT_GT(RecordStampOfID(other), future);
}
