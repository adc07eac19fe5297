#include "core/dial_string.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(DialString, NumberKeepsOnlyDialCharacters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"+7 (495) 123-45-67", "+74951234567"},
        {"555\r\nAT&F&W;1", "555ATW1"},
        {"w9,p123*#abcd!@", "W9,P123*#ABCD!@"},
        {"ext. 12; x", "T12"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterDialNumber(c.in), c.out) << c.in;
}

TEST(DialString, PrefixAndSuffixLoseOnlyControlCharacters) {
    EXPECT_EQ(MakeDialString("9,\r", "(812) 555", " ;x\x7f"), "9,812555 ;x");
    EXPECT_TRUE(HasDialDigit("tel 5"));
    EXPECT_FALSE(HasDialDigit("P,W#"));
}
