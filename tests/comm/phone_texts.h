#pragma once
// Phone texts as people write them in records (UTF-8 here), and the number
// each one dials: never a word, nor the extension written after one.
namespace kvtest {

struct PhoneText {
    const char* written;
    const char* dialed;
};

inline constexpr PhoneText kPhoneTexts[] = {
    {"187-83-69 доб. 806", "1878369"},
    {"+7 (495) 123-45-67 ext 12", "+74951234567"},
    {"8 800 100-00-00 office", "88001000000"},
    {"123-45-67 (дом.)", "1234567"},
    {"*100#", "*100#"},
    {"8 (812) 555-12-34", "88125551234"},
};

}  // namespace kvtest
