#pragma once
// RC5-32/12 (32-bit words, 12 rounds) as the data file uses it: full 8-byte
// blocks chained in CBC mode, a last partial block of 1..7 bytes in a
// byte-wise counter mode, ciphertext exactly as long as the plaintext.
//
// Stored-format invariants (a file written by one build must be read by any
// other, so none of this may change):
//  - the key is always a 256-byte buffer: the key text copied from byte 0
//    (cut at 255 bytes), the rest zero; never just the text's length;
//  - the initial vector is eight zero bytes;
//  - a block is two little-endian words, A = bytes 0-3, B = bytes 4-7;
//  - tail byte k is XORed with byte 0 of E(chain), then chain is incremented
//    as a big-endian 8-byte counter; chain is the last full ciphertext block,
//    or the initial vector for a stream shorter than 8 bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kv {

inline constexpr int kRC5Rounds = 12;
inline constexpr int kRC5TableWords = 2 * kRC5Rounds + 2;  // 26
inline constexpr size_t kRC5BlockSize = 8;
inline constexpr size_t kRC5KeyBufferSize = 256;

struct RC5Context {
    uint8_t iv[kRC5BlockSize];
    uint8_t chain[kRC5BlockSize];
    uint32_t S[kRC5TableWords];
};

// Standard RC5 key expansion.  keyLength must be 1..256, else kv::Exception
// "RC5: Key length must be between 1 and 256 bytes".  iv may be null (zero).
void RC5Init(RC5Context& ctx, const uint8_t* key, size_t keyLength, const uint8_t* iv = nullptr);
// Wipes the context so no key material stays in memory.
void RC5Burn(RC5Context& ctx);

// One block in place.
void RC5EncryptBlock(const RC5Context& ctx, uint8_t block[kRC5BlockSize]);
void RC5DecryptBlock(const RC5Context& ctx, uint8_t block[kRC5BlockSize]);

// The 256-byte key buffer built from a key text.
void RC5KeyBuffer(std::string_view keyText, uint8_t out[kRC5KeyBufferSize]);

// Whole buffers in place, under the key text (256-byte buffer, zero IV).
// Decryption spreads the blocks over `threads` workers (0 = all cores): in
// CBC every block deciphers from its own and the previous ciphertext block.
void RC5EncryptBuffer(std::string& data, std::string_view keyText);
void RC5DecryptBuffer(std::string& data, std::string_view keyText, unsigned threads = 0);
void RC5DecryptBytes(std::uint8_t* data, std::size_t size, std::string_view keyText, unsigned threads = 0);

// Deciphers a stream piece by piece, in any order and on any thread, to the
// bytes RC5DecryptBuffer gives for the whole.  A piece starts on a block
// boundary of the stream; `before` is the ciphertext block just before it
// (null for the piece at the start).  Every piece but the last is whole
// blocks; the last one holds the 1..7 tail bytes, if any.
class RC5PieceDecryptor {
public:
    explicit RC5PieceDecryptor(std::string_view keyText);
    ~RC5PieceDecryptor();
    RC5PieceDecryptor(const RC5PieceDecryptor&) = delete;
    RC5PieceDecryptor& operator=(const RC5PieceDecryptor&) = delete;

    void Decrypt(std::uint8_t* piece, std::size_t size, const std::uint8_t* before) const;

private:
    RC5Context ctx_;
};

// Enciphers a stream handed over in pieces exactly as RC5EncryptBuffer enciphers
// the pieces joined: each Update gives back the whole blocks that are ready
// (up to 7 bytes wait for the next piece), Finish the last 0..7 bytes.
class RC5StreamEncryptor {
public:
    explicit RC5StreamEncryptor(std::string_view keyText);
    ~RC5StreamEncryptor();
    RC5StreamEncryptor(const RC5StreamEncryptor&) = delete;
    RC5StreamEncryptor& operator=(const RC5StreamEncryptor&) = delete;

    std::string Update(std::string piece);
    std::string Finish();

private:
    RC5Context ctx_;
    std::uint32_t chainA_, chainB_;
    std::string held_;
};

// The stream routines: Dest becomes the enciphered / deciphered Source.
// progress, when set, is called after every block with (position, size).
using RC5Progress = std::function<void(size_t position, size_t size)>;
bool RC5EncryptStream(std::string_view source, std::string& dest, std::string_view keyText,
                      const RC5Progress& progress = {});
bool RC5DecryptStream(std::string_view source, std::string& dest, std::string_view keyText,
                      const RC5Progress& progress = {});

}  // namespace kv
