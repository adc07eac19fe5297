#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/rc5.h"

using namespace kv;

namespace {

std::string Hex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

const std::string kKeyText = "a key text of some length";

// A context keyed exactly as the stream routines key theirs.
RC5Context StreamContext(const std::string& keyText) {
    uint8_t key[kRC5KeyBufferSize];
    RC5KeyBuffer(keyText, key);
    RC5Context ctx;
    RC5Init(ctx, key, sizeof key);
    return ctx;
}

std::string Encrypt(const RC5Context& ctx, std::string block) {
    RC5EncryptBlock(ctx, reinterpret_cast<uint8_t*>(block.data()));
    return block;
}

std::string Decrypt(const RC5Context& ctx, std::string block) {
    RC5DecryptBlock(ctx, reinterpret_cast<uint8_t*>(block.data()));
    return block;
}

std::string Xor(std::string a, const std::string& b) {
    for (size_t i = 0; i < a.size(); ++i) a[i] = char(a[i] ^ b[i]);
    return a;
}

std::string Patterned(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(i * 37 + (i >> 8) * 11 + 5);
    return s;
}

}  // namespace

TEST(RC5, PublishedVectors) {
    struct Vector { const char* key; const char* plain; const char* cipher; };
    const Vector vectors[] = {
        {"00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D"},
        {"915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"},
        {"783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"},
        {"DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"},
        {"5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key);
        const std::string key = Hex(v.key);
        RC5Context ctx;
        RC5Init(ctx, U8(key), key.size());
        EXPECT_EQ(Encrypt(ctx, Hex(v.plain)), Hex(v.cipher));
        EXPECT_EQ(Decrypt(ctx, Hex(v.cipher)), Hex(v.plain));
    }
}

TEST(RC5, KeyLengthOutsideOneTo256IsRejected) {
    uint8_t key[257] = {};
    RC5Context ctx;
    for (size_t len : {size_t(0), size_t(257)}) {
        try {
            RC5Init(ctx, key, len);
            ADD_FAILURE() << "length " << len << " accepted";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "RC5: Key length must be between 1 and 256 bytes");
        }
    }
    EXPECT_NO_THROW(RC5Init(ctx, key, 1));
    EXPECT_NO_THROW(RC5Init(ctx, key, 256));
}

TEST(RC5, KeyBufferIsTheTextZeroFilledTo256Bytes) {
    uint8_t key[kRC5KeyBufferSize];
    RC5KeyBuffer("abc", key);
    EXPECT_EQ(std::memcmp(key, "abc", 3), 0);
    for (size_t i = 3; i < sizeof key; ++i) ASSERT_EQ(key[i], 0) << i;

    // A text of 256 bytes or more keeps only 255 of them.
    RC5KeyBuffer(std::string(300, 'x'), key);
    EXPECT_EQ(key[254], 'x');
    EXPECT_EQ(key[255], 0);

    // The whole buffer is the key: a text and the same text with a trailing NUL
    // key alike, while a one-byte difference late in the buffer does not.
    std::string a, b, c;
    RC5EncryptStream(Patterned(16), a, "key");
    RC5EncryptStream(Patterned(16), b, std::string("key\0", 4));
    RC5EncryptStream(Patterned(16), c, std::string(254, 'k'));
    std::string d;
    RC5EncryptStream(Patterned(16), d, std::string(253, 'k') + "j");
    EXPECT_EQ(a, b);
    EXPECT_NE(c, d);
}

// The stream layout spelled out with the block function alone.
TEST(RC5, StreamOfShortLengthsFollowsCbcAndCounterTail) {
    const RC5Context ctx = StreamContext(kKeyText);
    const std::string zero(8, '\0');

    auto counter = [](std::string base, int k) {
        for (int step = 0; step < k; ++step)
            for (int i = 7; i >= 0; --i)
                if (++base[i] != 0) break;
        return base;
    };

    std::string out;
    ASSERT_TRUE(RC5EncryptStream("", out, kKeyText));
    EXPECT_EQ(out, "");

    // 5 bytes: all counter mode from the zero vector.
    const std::string five = Patterned(5);
    ASSERT_TRUE(RC5EncryptStream(five, out, kKeyText));
    ASSERT_EQ(out.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(uint8_t(out[k]), uint8_t(five[k] ^ Encrypt(ctx, counter(zero, k))[0])) << k;

    // 8 and 16 bytes: CBC.
    const std::string p = Patterned(17);
    const std::string c1 = Encrypt(ctx, p.substr(0, 8));
    const std::string c2 = Encrypt(ctx, Xor(p.substr(8, 8), c1));
    ASSERT_TRUE(RC5EncryptStream(p.substr(0, 8), out, kKeyText));
    EXPECT_EQ(out, c1);
    ASSERT_TRUE(RC5EncryptStream(p.substr(0, 16), out, kKeyText));
    EXPECT_EQ(out, c1 + c2);

    // 17 bytes: the same two blocks and one byte off the last ciphertext block.
    ASSERT_TRUE(RC5EncryptStream(p, out, kKeyText));
    ASSERT_EQ(out.size(), 17u);
    EXPECT_EQ(out.substr(0, 16), c1 + c2);
    EXPECT_EQ(uint8_t(out[16]), uint8_t(p[16] ^ Encrypt(ctx, c2)[0]));

    std::string back;
    ASSERT_TRUE(RC5DecryptStream(out, back, kKeyText));
    EXPECT_EQ(back, p);
}

TEST(RC5, CounterCarriesAcrossBytes) {
    const RC5Context ctx = StreamContext(kKeyText);
    // Choose the first ciphertext block so that the counter wraps in byte 7.
    const std::string c1 = Hex("A0B1C2D3E4F501FF");
    const std::string p = Decrypt(ctx, c1) + "xyz";
    std::string out;
    ASSERT_TRUE(RC5EncryptStream(p, out, kKeyText));
    ASSERT_EQ(out.substr(0, 8), c1);
    const std::string counters[] = {c1, Hex("A0B1C2D3E4F50200"), Hex("A0B1C2D3E4F50201")};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(uint8_t(out[8 + k]), uint8_t(p[8 + k] ^ Encrypt(ctx, counters[k])[0])) << k;
}

// The parallel decryption must agree with a strictly sequential pass, whatever
// the split; lengths around the thread threshold and odd tails included.
TEST(RC5, RoundTripsAndParallelDecryptionAgreeWithSequential) {
    for (size_t len : {size_t(1), size_t(7), size_t(9), size_t(64), size_t(8192 * 8 * 2 + 3),
                       size_t(8192 * 8 * 8 + 8), size_t(1 << 20) + 5}) {
        SCOPED_TRACE(len);
        const std::string plain = Patterned(len);
        std::string cipher;
        ASSERT_TRUE(RC5EncryptStream(plain, cipher, kKeyText));
        ASSERT_EQ(cipher.size(), len);
        EXPECT_NE(cipher, plain);

        // The callback path steps one block at a time and reports each one.
        std::string sequential;
        size_t calls = 0, lastPos = 0;
        ASSERT_TRUE(RC5DecryptStream(cipher, sequential, kKeyText, [&](size_t pos, size_t size) {
            ++calls;
            EXPECT_EQ(size, len);
            EXPECT_GT(pos, lastPos);
            lastPos = pos;
        }));
        EXPECT_EQ(sequential, plain);
        EXPECT_EQ(calls, (len + 7) / 8);
        EXPECT_EQ(lastPos, len);

        for (unsigned threads : {1u, 3u, 8u}) {
            std::string buf = cipher;
            RC5DecryptBuffer(buf, kKeyText, threads);
            EXPECT_EQ(buf, plain) << threads << " threads";
        }

        std::string encryptedWithProgress;
        ASSERT_TRUE(RC5EncryptStream(plain, encryptedWithProgress, kKeyText, [](size_t, size_t) {}));
        EXPECT_EQ(encryptedWithProgress, cipher);
    }
}

TEST(RC5, AnotherKeyTextGivesGarbageNotAnError) {
    const std::string plain = Patterned(100);
    std::string cipher, back;
    RC5EncryptStream(plain, cipher, kKeyText);
    ASSERT_TRUE(RC5DecryptStream(cipher, back, "another key"));
    EXPECT_EQ(back.size(), plain.size());
    EXPECT_NE(back, plain);
}

// Pieces of every awkward length (empty, shorter than a block, ending inside a
// block) give the same bytes as the whole buffer enciphered at once.
TEST(RC5, StreamEncryptorInPiecesMatchesTheWholeBuffer) {
    const std::vector<std::vector<size_t>> cuts = {
        {}, {0}, {5}, {3, 0, 4}, {8, 8, 8}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {13, 7, 2, 65, 0, 9, 100},
        {4096 * 8 + 3, 4096 * 8 + 5, 11},
    };
    for (const auto& sizes : cuts) {
        std::string whole;
        std::vector<std::string> pieces;
        for (size_t n : sizes) {
            pieces.push_back(Patterned(n + whole.size()).substr(whole.size()));
            whole += pieces.back();
        }
        std::string expected = whole;
        RC5EncryptBuffer(expected, kKeyText);

        RC5StreamEncryptor enc(kKeyText);
        std::string got;
        for (auto& piece : pieces) {
            const std::string out = enc.Update(std::move(piece));
            EXPECT_EQ(out.size() % kRC5BlockSize, 0u);
            got += out;
        }
        got += enc.Finish();
        EXPECT_EQ(got, expected) << sizes.size() << " pieces, " << whole.size() << " bytes";
    }
}

// Pieces deciphered out of order, each from its own bytes and the ciphertext
// block before it, give the whole buffer's plain text: cuts at block
// boundaries, a last piece that is only the tail, and a stream with no whole
// block at all.
TEST(RC5, PieceDecryptorInAnyOrderMatchesTheWholeBuffer) {
    struct Case {
        size_t size;
        std::vector<size_t> cuts;  // piece starts after the first, multiples of 8
    };
    const Case cases[] = {
        {5, {}},
        {8, {}},
        {61, {8, 24, 56}},         // the last piece is the 5-byte tail alone
        {64, {8, 16, 40}},         // no tail
        {4096 * 8 + 3, {8 * 1001, 8 * 2048, 8 * 4095}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string plain = Patterned(c.size);
        std::string cipher;
        ASSERT_TRUE(RC5EncryptStream(plain, cipher, kKeyText));

        std::vector<size_t> starts{0};
        starts.insert(starts.end(), c.cuts.begin(), c.cuts.end());
        std::string buf = cipher;
        const RC5PieceDecryptor decryptor(kKeyText);
        for (size_t i = starts.size(); i-- > 0;) {  // last piece first
            const size_t from = starts[i], to = i + 1 < starts.size() ? starts[i + 1] : c.size;
            const uint8_t* before = from ? U8(cipher) + from - kRC5BlockSize : nullptr;
            decryptor.Decrypt(reinterpret_cast<uint8_t*>(buf.data()) + from, to - from, before);
        }
        EXPECT_EQ(buf, plain);
    }
}
