/*
 * Tests the contact column descriptions: ten built-in kinds and one additional kind that carries a
 * trimmed name. The ordered field set saves to a Base64 string and loads from it. Any stored form
 * the reader cannot parse gives the default set instead of keeping old contents. The fixture
 * record then checks the text each field shows for a contact and how each field orders two
 * contacts.
 */
#include "core/contact_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base64.h"
#include "core/datetime.h"
#include "core/event_date.h"
#include "core/records.h"
#include "support/cp1251.h"

using kv::TContactField;
using kv::TContactFieldsSet;
using kvtest::W;

namespace {

// A yearly event, so that it has a next occurrence.
void AddBirthday(kv::TAddressRecord& c, int year, int month, int day) {
    kv::TEventDate event;
    event.date = kv::EncodeDate(year, month, day);
    event.SetRemindMode(kv::TEventDate::kRemindYearly);
    // Dates are kept in the record as their saved string form.
    c.dates.push_back(event.SaveToString());
}

// Reduces a set to its kinds in order, for short comparisons.
std::vector<int> Kinds(const TContactFieldsSet& set) {
    std::vector<int> kinds;
    for (const auto& f : set.Fields()) kinds.push_back(f.Kind());
    return kinds;
}
// By the captions tested below, these are name, phone, mail and web.
const std::vector<int> kDefaultKinds{0, 7, 5, 8};

// SetDefault drops the group field added first, and the exact stored form is pinned so it can be
// loaded back.
TEST(ContactFieldsSet, DefaultSetStoredForm) {
    TContactFieldsSet set;
    set.Add(TContactField(TContactField::kGroup));
    set.SetDefault();  // empties first
    EXPECT_EQ(Kinds(set), kDefaultKinds);
    EXPECT_EQ(set.SaveToString(), "AQIAAgcCBQIIAA==");

    TContactFieldsSet loaded;
    loaded.LoadFromString("AQIAAgcCBQIIAA==");
    EXPECT_EQ(Kinds(loaded), kDefaultKinds);
}

// The assertion confirms that the converted Cyrillic prefix plus 252 letters makes a 256-byte
// name. Names are trimmed when the field is created.
TEST(ContactFieldsSet, RoundTripWithAdditionalFieldNames) {
    const std::string name255(255, 'n');
    const std::string name256 = W("Поле") + std::string(252, 'x');
    ASSERT_EQ(name256.size(), 256u);

    TContactFieldsSet set;
    set.Add(TContactField(TContactField::kAdditional, name255));
    set.Add(TContactField(TContactField::kComment));
    set.Add(TContactField(TContactField::kAdditional, name256));
    set.Add(TContactField(TContactField::kAdditional, W("  Кличка ")));  // kept trimmed
    const std::string stored = set.SaveToString();

    // The names take the short and the long string form.
    const std::string bytes = kv::Base64Decode(stored);
    ASSERT_EQ(bytes.substr(0, 5), std::string("\x01\x02\x0A\x06\xFF", 5));
    // The first field's opening bytes take 5 and its name 255, so the next field starts at 260.
    const size_t second = 5 + 255;
    EXPECT_EQ(bytes.substr(second, 4), std::string("\x02\x03\x02\x0A", 4));
    EXPECT_EQ(bytes.substr(second + 4, 5), std::string("\x0C\x00\x01\x00\x00", 5));
    EXPECT_EQ(bytes.back(), '\0');

    TContactFieldsSet loaded;
    // Loading replaces what the set held before.
    loaded.Add(TContactField(TContactField::kWeb));  // replaced by the loaded list
    loaded.LoadFromString(stored);
    ASSERT_EQ(loaded.Count(), 4u);
    EXPECT_EQ(loaded[0].Name(), name255);
    EXPECT_EQ(loaded[1].Kind(), TContactField::kComment);
    EXPECT_EQ(loaded[2].Name(), name256);
    EXPECT_EQ(loaded[3].Name(), W("Кличка"));
    EXPECT_EQ(loaded.SaveToString(), stored);
}

TEST(ContactFieldsSet, ReaderAcceptsEveryIntegerAndStringForm) {
    const std::string bytes("\x01\x03\x09\x00\x04\x01\x00\x00\x00\x02\x0A\x0C\x02\x00\x00\x00" "ab\x00", 19);
    TContactFieldsSet set;
    set.LoadFromString(kv::Base64Encode(bytes));
    ASSERT_EQ(Kinds(set), (std::vector<int>{9, 1, 10}));
    EXPECT_EQ(set[2].Name(), "ab");
}

// A group field is added before each load, so a pass shows that every damaged form replaced it
// with the default set.
TEST(ContactFieldsSet, UnreadableStoredFormsGiveTheDefaultSet) {
    const std::vector<std::string> damaged{
        "",
        "!!!",
        "AQIAAgcCBQIIAA",  // Base64 cut short
        kv::Base64Encode(std::string("\x01\x00", 2)),                 // no fields
        kv::Base64Encode(std::string("\x02\x00\x00", 3)),             // no list start
        kv::Base64Encode(std::string("\x01\x02\x00", 3)),             // no list end
        kv::Base64Encode(std::string("\x01\x02\x0B\x00", 4)),         // kind 11
        kv::Base64Encode(std::string("\x01\x02\xFF\x00", 4)),         // kind -1
        kv::Base64Encode(std::string("\x01\x02\x0A\x00", 4)),         // additional field without a name
        kv::Base64Encode(std::string("\x01\x02\x0A\x06\x05" "ab\x00", 8)),    // name longer than the data
        kv::Base64Encode(std::string("\x01\x02\x0A\x0C\xFF\xFF\xFF\xFF\x00", 9)),
        kv::Base64Encode(std::string("\x01\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00", 11)),  // 64-bit value
        kv::Base64Encode(std::string("\x01\x04\x00\x00", 4)),        // integer cut short
    };
    for (const std::string& stored : damaged) {
        TContactFieldsSet set;
        set.Add(TContactField(TContactField::kGroup));
        set.LoadFromString(stored);
        EXPECT_EQ(Kinds(set), kDefaultKinds) << stored;
    }
}

// Additional fields match by exact name, so case counts. Built-in kinds ignore any name. Moving
// mail from 2 to 0 turns 10, 7, 5 into 5, 10, 7, and deleting past the end throws.
TEST(ContactFieldsSet, EqualityAndEditing) {
    TContactFieldsSet set;
    set.Add(TContactField(TContactField::kAdditional, W("Кличка")));
    set.Add(TContactField(TContactField::kPhone, "ignored"));
    EXPECT_TRUE(set.Contains(TContactField(TContactField::kAdditional, W("Кличка"))));
    EXPECT_FALSE(set.Contains(TContactField(TContactField::kAdditional, W("КЛИЧКА"))));
    EXPECT_TRUE(set.Contains(TContactField(TContactField::kPhone)));
    EXPECT_FALSE(set.Contains(TContactField(TContactField::kMail)));
    EXPECT_TRUE(TContactField(TContactField::kPhone, "x") == TContactField(TContactField::kPhone, "y"));

    set.Add(TContactField(TContactField::kMail));
    set.Move(2, 0);
    EXPECT_EQ(Kinds(set), (std::vector<int>{5, 10, 7}));
    set.Delete(1);
    EXPECT_EQ(Kinds(set), (std::vector<int>{5, 7}));
    EXPECT_THROW(set.Delete(2), std::out_of_range);
}

TEST(ContactField, Captions) {
    const char* captions[] = {"Имя", "Дата создания", "Дата изменения", "Примечание", "Дата",
                              "Почта", "Адрес", "Телефон", "Web", "Группа"};
    // Kinds 0 to 9 are all built-in, and their captions follow this order.
    for (uint8_t kind = 0; kind < 10; ++kind) {
        TContactField f(kind);
        EXPECT_TRUE(f.IsBuiltIn());
        EXPECT_EQ(f.GetCaption(), W(captions[kind]));
    }
    TContactField extra(TContactField::kAdditional, W(" Кличка "));
    EXPECT_FALSE(extra.IsBuiltIn());
    EXPECT_EQ(extra.GetCaption(), W("Кличка"));
}

class ContactFieldValues : public ::testing::Test {
protected:
    // The record has a negative modification date, a comment with a line break and tabs, an
    // address list of quoted items with tabs, and an addition stored as name, tab, value.
    void SetUp() override {
        c.fio = W("Иванов Иван");
        c.creation = kv::EncodeDate(2020, 1, 2) + kv::EncodeTime(3, 4, 5, 0);
        c.modification = -1.0;
        c.comment = W("Первая\r\nвторая\t \tстрока");
        c.default_mail = "ivan@example.ru";
        c.address = W("\"Москва, Тверская 1\tдом\",\"Тула\tдача\"");
        c.default_dial = "+7 495 1234567";
        c.default_web = "www.example.ru";
        c.group = W("Друзья\\Школа");
        c.additions = {W("Кличка\tВанёк")};
    }
    kv::TAddressRecord c;
};

TEST_F(ContactFieldValues, CellTexts) {
    struct {
        TContactField field;
        std::string text;
    } cases[] = {
        {TContactField(0), W("Иванов Иван")},
        {TContactField(1), "02.01.2020 3:04:05"},
        {TContactField(2), ""},  // a negative date shows nothing
        {TContactField(3), W("Первая вторая строка")},
        {TContactField(4), ""},  // no event date
        {TContactField(5), "ivan@example.ru"},
        {TContactField(6), W("Москва, Тверская 1")},
        {TContactField(7), "+7 495 1234567"},
        {TContactField(8), "www.example.ru"},
        {TContactField(9), W("Друзья\\Школа")},
        {TContactField(10, W("Кличка")), W("Ванёк")},
        {TContactField(10, W("Прозвище")), ""},
    };
    // The comment's line break and tab-space-tab each become one space. The address shows its
    // first item up to the tab. An addition is found by name, and a missing name gives empty text.
    for (const auto& t : cases) EXPECT_EQ(t.field.GetValueText(c), t.text) << int(t.field.Kind());

    // With today pinned to 1 March 2026, a yearly birthday on 3 May next falls on 03.05.2026. The
    // override is cleared afterwards so later tests see the real clock.
    kv::SetClockOverride(kv::EncodeDate(2026, 3, 1));
    AddBirthday(c, 1980, 5, 3);
    EXPECT_EQ(TContactField(4).GetValueText(c), "03.05.2026");
    kv::SetClockOverride(kv::kNoDate);
}

// Up to 255 characters are kept whole, and longer text is cut to 255 plus "...". Text after a line
// break is dropped, leaving a space and dots. Runs of blanks and control characters become one
// space.
TEST(ContactField, OneLineNote) {
    EXPECT_EQ(kv::OneLineNote(std::string(255, 'a')), std::string(255, 'a'));
    EXPECT_EQ(kv::OneLineNote(std::string(256, 'a')), std::string(255, 'a') + "...");
    EXPECT_EQ(kv::OneLineNote(std::string(254, 'a') + "\r\nbbb"), std::string(254, 'a') + " ...");
    EXPECT_EQ(kv::OneLineNote("  a\x01\x1f b  "), " a b ");
    EXPECT_EQ(kv::OneLineNote(""), "");
}

// The name and addition compare without case, Cyrillic too. A negative date sorts before a real
// one, and an empty group and a missing event date sort first.
TEST_F(ContactFieldValues, Comparison) {
    kv::TAddressRecord d;
    d.fio = W("иванов иван");
    d.creation = c.creation;
    d.modification = 5.0;
    d.default_mail = "A@example.ru";
    d.additions = {W("Кличка\tвАНЁК")};

    EXPECT_EQ(TContactField(0).CompareRecords(c, d), 0);   // case-insensitive, Cyrillic too
    EXPECT_EQ(TContactField(10, W("Кличка")).CompareRecords(c, d), 0);
    EXPECT_EQ(TContactField(1).CompareRecords(c, d), 0);   // equal dates
    EXPECT_LT(TContactField(2).CompareRecords(c, d), 0);   // -1.0 before a date
    EXPECT_GT(TContactField(5).CompareRecords(c, d), 0);   // "ivan" after "a"
    EXPECT_LT(TContactField(9).CompareRecords(d, c), 0);   // empty group first

    d.fio = W("Ёжиков");
    c.fio = W("Жуков");
    EXPECT_LT(TContactField(0).CompareRecords(d, c), 0);   // Ё sorts right after Е, before Ж

    AddBirthday(d, 1990, 1, 1);
    EXPECT_LT(TContactField(4).CompareRecords(c, d), 0);   // no date sorts first
    EXPECT_GT(TContactField(4).CompareRecords(d, c), 0);
}

}  // namespace
