#include "core/dial_string.h"

#include <gtest/gtest.h>

#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

// Phone texts as people write them: the number alone is dialed, never a word
// or what follows it.
TEST(DialString, NumberEndsWhereItsFirstWordBegins) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"+7 (495) 123-45-67", "+74951234567"},
        {"187-83-69 доб. 806", "1878369"},
        {"+7 (495) 123-45-67 ext 12", "+74951234567"},
        {"8 800 100-00-00 office", "88001000000"},
        {"123-45-67 (дом.)", "1234567"},
        {"123-45-67, доб. 806", "1234567"},  // the pause before the word goes with it
        {"555-1234 x12", "5551234"},
        {"555-1234x12", "5551234"},
        {"*100#", "*100#"},
        {"тел.: 8 (812) 555-12-34", "88125551234"},  // a label before the number
        {"8\u00A0800\u2013100\u201300\u201300", "88001000000"},  // no-break space and dashes
        {"187-83-69,,806", "1878369,,806"},  // an extension after pauses is dialed
        {"w9,p123*#!@", "W9,P123*#!@"},
        {"9W 555 T 12", "9W555T12"},
        {"555\r\nAT&F&W;1", "555"},
        {"-12", "12"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterDialNumber(W(c.in)), c.out) << c.in;
}

TEST(DialString, PrefixAndSuffixLoseOnlyControlCharacters) {
    EXPECT_EQ(MakeDialString("9,\r", "(812) 555", " ;x\x7f"), "9,812555 ;x");
    EXPECT_TRUE(HasDialDigit("tel 5"));
    EXPECT_FALSE(HasDialDigit("P,W#"));
}
