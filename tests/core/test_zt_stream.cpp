/*
 * Checks a stream format in which integers, bytes, doubles, and the lengths and counts of strings
 * and string lists are each written twice, while raw blocks are written once. A read succeeds only
 * when both copies agree and enough bytes follow. Every bad input (mismatched copies, a cut-off
 * stream, or a negative or huge length) must throw EReadError carrying the RecStreamReadError text
 * rather than crash. TMemoryStream's rules are checked too: writes overwrite and then extend, and
 * positions past the end are refused. A borrowing stream reads the caller's buffer in place and
 * copies it only on its first write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/zt_stream.h"
#include "kv_strings.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

// The four bytes of v in the machine's own order. The check of the first eight written bytes shows
// the writer puts each integer copy down in this same form.
std::string Int32Bytes(std::int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// Fails the test when read returns normally. Only EReadError is caught, so any other exception
// fails it as well, and the message must equal the loaded RecStreamReadError string exactly.
void ExpectReadError(const std::string& bytes, void (*read)(TMemoryStream&)) {
    TMemoryStream s(bytes);
    try {
        read(s);
        FAIL() << "no EReadError";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()), LoadStr(Str::RecStreamReadError));
    }
}

}  // namespace

TEST(ZtStream, ValuesRoundTripInTheDoubledLayout) {
    TMemoryStream s;
    StreamWriteInteger(-7, s);
    StreamWriteByte(200, s);
    StreamWriteDouble(s, 45000.75);
    StreamWriteString(W("Иванов"), s);
    StreamWriteStrings(StringList{W("один"), "", "x"}, s);
    StreamWriteRaw(s, std::string("\x01\x00\x01", 3));

    // Integer 8, byte 2, double 16, string 8+6, strings 8 + (8+4) + 8 + (8+1), raw 3.
    EXPECT_EQ(s.Size(), 8u + 2 + 16 + 14 + 8 + 12 + 8 + 9 + 3);
    EXPECT_EQ(s.Bytes().substr(0, 8), Int32Bytes(-7) + Int32Bytes(-7));
    // Offset 26 is 8 for the doubled integer, plus 2 for the doubled byte, plus 16 for the doubled
    // double. The string follows as its length 6 written twice, then its 6 bytes.
    EXPECT_EQ(s.Bytes().substr(26, 14), Int32Bytes(6) + Int32Bytes(6) + W("Иванов"));

    s.SetPosition(0);
    EXPECT_EQ(StreamReadInteger(s), -7);
    EXPECT_EQ(StreamReadByte(s), 200);
    EXPECT_EQ(StreamReadDouble(s), 45000.75);
    EXPECT_EQ(StreamReadString(s), W("Иванов"));
    // The list starts with a stale entry, so the comparison below shows that the read replaces the
    // contents rather than appending to them.
    StringList list{"stale"};
    StreamReadStrings(list, s);
    EXPECT_EQ(list, (StringList{W("один"), "", "x"}));
    EXPECT_EQ(StreamReadRaw(s, 3), std::string("\x01\x00\x01", 3));
    EXPECT_EQ(s.Remaining(), 0u);
}

TEST(ZtStream, MismatchedCopiesAreReadErrors) {
    ExpectReadError(Int32Bytes(5) + Int32Bytes(6), [](TMemoryStream& s) { StreamReadInteger(s); });
    // One byte followed by a different one, so the two copies of a byte differ.
    ExpectReadError("\x01\x02", [](TMemoryStream& s) { StreamReadByte(s); });
    // A string whose length copies differ, though the bytes would be there.
    ExpectReadError(Int32Bytes(1) + Int32Bytes(2) + "ab",
                    [](TMemoryStream& s) { StreamReadString(s); });
    ExpectReadError(Int32Bytes(0) + Int32Bytes(1), [](TMemoryStream& s) {
        StringList l;
        StreamReadStrings(l, s);
    });
    double a = 1.0, b = 1.5;
    std::string d(16, '\0');
    std::memcpy(d.data(), &a, 8);
    std::memcpy(d.data() + 8, &b, 8);
    ExpectReadError(d, [](TMemoryStream& s) { StreamReadDouble(s); });
}

TEST(ZtStream, DoubleCopiesCompareAsNumbers) {
    double pz = 0.0, nz = -0.0;
    std::string d(16, '\0');
    std::memcpy(d.data(), &pz, 8);
    std::memcpy(d.data() + 8, &nz, 8);
    TMemoryStream s(d);
    // Positive and negative zero differ in their bits but compare equal as numbers, so this pair
    // is accepted and reads as zero.
    EXPECT_EQ(StreamReadDouble(s), 0.0);

    // A NaN written by us must read back rather than lock the user out of the file.
    TMemoryStream n;
    StreamWriteDouble(n, std::numeric_limits<double>::quiet_NaN());
    n.SetPosition(0);
    EXPECT_TRUE(std::isnan(StreamReadDouble(n)));
}

TEST(ZtStream, TruncationAndHugeSizesAreReadErrorsNotCrashes) {
    // Just below the largest 32-bit value, and far more than the bytes that follow. The read must
    // end in EReadError rather than try to take that much.
    const std::int32_t huge = 0x7FFFFFF0;
    struct Case {
        const char* what;
        std::string bytes;
        void (*read)(TMemoryStream&);
    };
    auto str = [](TMemoryStream& s) { StreamReadString(s); };
    auto strs = [](TMemoryStream& s) {
        StringList l;
        StreamReadStrings(l, s);
    };
    const Case cases[] = {
        {"integer cut short", Int32Bytes(3) + "\x03\x00", [](TMemoryStream& s) { StreamReadInteger(s); }},
        {"empty stream", "", [](TMemoryStream& s) { StreamReadByte(s); }},
        {"string longer than the rest", Int32Bytes(10) + Int32Bytes(10) + "abc", str},
        {"huge string length", Int32Bytes(huge) + Int32Bytes(huge) + "abc", str},
        {"negative string length", Int32Bytes(-1) + Int32Bytes(-1), str},
        {"huge list count", Int32Bytes(huge) + Int32Bytes(huge) + std::string(64, '\0'), strs},
        {"list count beyond its items", Int32Bytes(3) + Int32Bytes(3) + Int32Bytes(0) + Int32Bytes(0), strs},
        {"raw block cut short", "\x01\x01", [](TMemoryStream& s) { StreamReadRaw(s, 7); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectReadError(c.bytes, c.read);
    }
}

TEST(ZtStream, WritingInsideTheStreamOverwritesAndExtends) {
    TMemoryStream s(std::string("abcdef"));
    s.SetPosition(4);
    s.Write("XYZ");
    EXPECT_EQ(s.Bytes(), "abcdXYZ");
    EXPECT_EQ(s.Position(), 7u);
    s.SetPosition(100);
    // A position past the end is not taken: the position stays at the end, 7.
    EXPECT_EQ(s.Position(), 7u);
    EXPECT_EQ(s.TakeBytes(), "abcdXYZ");
    EXPECT_EQ(s.Size(), 0u);
}

// A borrowing stream reads the caller's bytes where they are; the first change
// works on a copy, so the borrowed bytes are never written.
TEST(ZtStream, BorrowingReadsInPlaceAndCopiesOnChange) {
    TMemoryStream source;
    StreamWriteInteger(42, source);
    StreamWriteString(W("Иванов"), source);
    const std::string bytes = source.Bytes();

    TMemoryStream s = TMemoryStream::Borrowing(bytes);
    EXPECT_EQ(s.Size(), bytes.size());
    EXPECT_EQ(StreamReadInteger(s), 42);
    // The integer's 8 bytes have been read; skipping the string's two 4-byte length copies gives
    // textAt, where its text begins.
    const std::size_t textAt = s.Position() + 8;
    EXPECT_EQ(StreamReadString(s), W("Иванов"));
    EXPECT_THROW(StreamReadInteger(s), EReadError);
    s.SetPosition(textAt);
    EXPECT_EQ(s.ReadView(2).data(), bytes.data() + textAt);  // no copy

    s.SetPosition(0);
    s.Write("XY");
    EXPECT_EQ(bytes, source.Bytes());
    EXPECT_EQ(s.Bytes(), "XY" + bytes.substr(2));
    EXPECT_EQ(s.Position(), 2u);
}
