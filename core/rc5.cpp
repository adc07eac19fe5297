/*
 * Implements the RC5 block cipher on 32-bit words and 8-byte blocks, and a mode that keeps output
 * as long as input: CBC over every whole block, then a byte-wise counter keystream for the last
 * 1..7 bytes, started from the last ciphertext block or from the IV. RC5Init expands a key into
 * the table S and sets the IV and chain; the buffer, stream and piece routines build their context
 * from key text through KeyedContext, which zeroes the key material afterwards. Encryption runs
 * serially since each block needs the previous ciphertext, while decryption needs only ciphertext,
 * so RC5DecryptBytes splits it across threads and DecryptFour overlaps four blocks.
 */
#include "core/rc5.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string.h>  // explicit_bzero
#include <system_error>
#include <thread>
#include <vector>

#include "core/errors.h"

namespace kv {
namespace {

// The start and step of the fill of S before the key is mixed in.
constexpr uint32_t kP32 = 0xB7E15163u;
constexpr uint32_t kQ32 = 0x9E3779B9u;

// Below this many blocks a thread costs more than it saves.
constexpr size_t kMinBlocksPerThread = 8192;

// The count is masked to 0..31, so only the low 5 bits of the other word choose the data-dependent
// rotation.
inline uint32_t Rotl(uint32_t x, uint32_t n) { return std::rotl(x, int(n & 31)); }
inline uint32_t Rotr(uint32_t x, uint32_t n) { return std::rotr(x, int(n & 31)); }

// The words are little-endian in the stream, as they are in memory here.
static_assert(std::endian::native == std::endian::little, "blocks are copied as little-endian words");
inline uint32_t LoadLE(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void StoreLE(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

inline void EncryptWords(const uint32_t* S, uint32_t& a, uint32_t& b) {
    // S[0] and S[1] are added first and round i reads S[2i] and S[2i+1], so S holds 2 * kRC5Rounds
    // + 2 words.
    uint32_t A = a + S[0], B = b + S[1];
#pragma GCC unroll 12
    for (int i = 1; i <= kRC5Rounds; ++i) {
        A = Rotl(A ^ B, B) + S[2 * i];
        B = Rotl(B ^ A, A) + S[2 * i + 1];
    }
    a = A;
    b = B;
}

inline void DecryptWords(const uint32_t* S, uint32_t& a, uint32_t& b) {
    // Rounds are undone in reverse, each subtracting the table word before rotating right and
    // XORing.
    uint32_t A = a, B = b;
    for (int i = kRC5Rounds; i >= 1; --i) {
        B = Rotr(B - S[2 * i + 1], A) ^ A;
        A = Rotr(A - S[2 * i], B) ^ B;
    }
    a = A - S[0];
    b = B - S[1];
}

// Byte-wise counter mode over the last 1..7 bytes; chain is consumed.
void CounterTail(const RC5Context& ctx, uint8_t chain[kRC5BlockSize], uint8_t* data, size_t n) {
    // Each byte costs one block encryption and uses only its first keystream byte; the counter
    // then rises as a big-endian number, so a last byte of 0xFF wraps to 0x00 and carries into the
    // byte before.
    for (size_t k = 0; k < n; ++k) {
        uint8_t key[kRC5BlockSize];
        std::memcpy(key, chain, kRC5BlockSize);
        RC5EncryptBlock(ctx, key);
        data[k] ^= key[0];
        for (int i = kRC5BlockSize - 1; i >= 0; --i)
            if (++chain[i] != 0) break;
    }
}

// Four blocks at once: in CBC decryption the blocks do not depend on each
// other, so their rounds can overlap in the processor.
inline void DecryptFour(const uint32_t* S, uint32_t* a, uint32_t* b) {
#pragma GCC unroll 12
    for (int i = kRC5Rounds; i >= 1; --i) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) b[k] = Rotr(b[k] - S[2 * i + 1], a[k]) ^ a[k];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) a[k] = Rotr(a[k] - S[2 * i], b[k]) ^ b[k];
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        a[k] -= S[0];
        b[k] -= S[1];
    }
}

// CBC decryption of blocks [first, last) given the ciphertext block before `first`.
void DecryptRange(const RC5Context& ctx, uint8_t* data, size_t first, size_t last,
                  uint32_t prevA, uint32_t prevB) {
    size_t i = first;
    // Block k is XORed with the ciphertext of block k-1 and block 0 with prev, so ca and cb keep
    // the ciphertext before it is overwritten in place.
    for (; i + 4 <= last; i += 4) {
        uint8_t* p = data + i * kRC5BlockSize;
        uint32_t ca[4], cb[4], a[4], b[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            a[k] = ca[k] = LoadLE(p + 8 * k);
            b[k] = cb[k] = LoadLE(p + 8 * k + 4);
        }
        DecryptFour(ctx.S, a, b);
        StoreLE(p, a[0] ^ prevA);
        StoreLE(p + 4, b[0] ^ prevB);
#pragma GCC unroll 3
        for (int k = 1; k < 4; ++k) {
            StoreLE(p + 8 * k, a[k] ^ ca[k - 1]);
            StoreLE(p + 8 * k + 4, b[k] ^ cb[k - 1]);
        }
        prevA = ca[3];
        prevB = cb[3];
    }
    // Up to three blocks left over from the groups of four.
    for (; i < last; ++i) {
        uint8_t* p = data + i * kRC5BlockSize;
        const uint32_t ca = LoadLE(p), cb = LoadLE(p + 4);
        uint32_t a = ca, b = cb;
        DecryptWords(ctx.S, a, b);
        StoreLE(p, a ^ prevA);
        StoreLE(p + 4, b ^ prevB);
        prevA = ca;
        prevB = cb;
    }
}

struct KeyedContext {
    RC5Context ctx;
    explicit KeyedContext(std::string_view keyText) {
        uint8_t key[kRC5KeyBufferSize];
        RC5KeyBuffer(keyText, key);
        RC5Init(ctx, key, sizeof key);
        explicit_bzero(key, sizeof key);
    }
    ~KeyedContext() { RC5Burn(ctx); }
};

}  // namespace

void RC5Init(RC5Context& ctx, const uint8_t* key, size_t keyLength, const uint8_t* iv) {
    if (keyLength < 1 || keyLength > 256)
        throw Exception("RC5: Key length must be between 1 and 256 bytes");
    if (iv) {
        std::memcpy(ctx.iv, iv, kRC5BlockSize);
    } else {
        std::memset(ctx.iv, 0, kRC5BlockSize);
    }
    std::memcpy(ctx.chain, ctx.iv, kRC5BlockSize);

    // c is the key length in words, rounded up; L holds 64 words, enough for 256 bytes, and bytes
    // go in little-endian, so key byte 5 lands in bits 8 to 15 of L[1].
    const size_t c = (keyLength + 3) / 4;
    uint32_t L[64] = {};
    for (size_t i = 0; i < keyLength; ++i) L[i / 4] |= uint32_t(key[i]) << (8 * (i % 4));

    ctx.S[0] = kP32;
    for (int i = 1; i < kRC5TableWords; ++i) ctx.S[i] = ctx.S[i - 1] + kQ32;

    uint32_t A = 0, B = 0;
    size_t i = 0, j = 0;
    // Mixing runs three passes over whichever is longer, S or L, so every word of each is touched
    // at least three times.
    const size_t steps = 3 * std::max<size_t>(c, kRC5TableWords);
    for (size_t k = 0; k < steps; ++k) {
        A = ctx.S[i] = Rotl(ctx.S[i] + A + B, 3);
        B = L[j] = Rotl(L[j] + A + B, A + B);
        i = (i + 1) % kRC5TableWords;
        j = (j + 1) % c;
    }
    explicit_bzero(L, sizeof L);
}

void RC5Burn(RC5Context& ctx) { explicit_bzero(&ctx, sizeof ctx); }

void RC5EncryptBlock(const RC5Context& ctx, uint8_t block[kRC5BlockSize]) {
    uint32_t a = LoadLE(block), b = LoadLE(block + 4);
    EncryptWords(ctx.S, a, b);
    StoreLE(block, a);
    StoreLE(block + 4, b);
}

void RC5DecryptBlock(const RC5Context& ctx, uint8_t block[kRC5BlockSize]) {
    uint32_t a = LoadLE(block), b = LoadLE(block + 4);
    DecryptWords(ctx.S, a, b);
    StoreLE(block, a);
    StoreLE(block + 4, b);
}

void RC5KeyBuffer(std::string_view keyText, uint8_t out[kRC5KeyBufferSize]) {
    std::memset(out, 0, kRC5KeyBufferSize);
    // At most the buffer size minus one is copied, so the last byte stays zero and longer key text
    // is cut off; the whole fixed-size buffer becomes the key.
    std::memcpy(out, keyText.data(), std::min(keyText.size(), kRC5KeyBufferSize - 1));
}

namespace {

// CBC over whole blocks in place; the chain words carry over between calls.
void EncryptBlocks(const RC5Context& ctx, uint8_t* p, size_t blocks, uint32_t& ca, uint32_t& cb) {
    // The chain starts from ca and cb: the IV on the first call and the last ciphertext block
    // after that.
    uint32_t a0 = ca, b0 = cb;
    for (size_t i = 0; i < blocks; ++i, p += kRC5BlockSize) {
        uint32_t a = LoadLE(p) ^ a0, b = LoadLE(p + 4) ^ b0;
        EncryptWords(ctx.S, a, b);
        StoreLE(p, a);
        StoreLE(p + 4, b);
        a0 = a;
        b0 = b;
    }
    ca = a0;
    cb = b0;
}

}  // namespace

RC5StreamEncryptor::RC5StreamEncryptor(std::string_view keyText) {
    KeyedContext k(keyText);
    ctx_ = k.ctx;
    chainA_ = LoadLE(ctx_.chain);
    chainB_ = LoadLE(ctx_.chain + 4);
}

RC5StreamEncryptor::~RC5StreamEncryptor() {
    RC5Burn(ctx_);
    explicit_bzero(held_.data(), held_.size());
}

std::string RC5StreamEncryptor::Update(std::string piece) {
    if (!held_.empty()) {
        piece.insert(0, held_);
        held_.clear();
    }
    // Example: 3 held bytes plus a 10-byte piece make 13; 8 are encrypted and returned, 5 are held
    // for the next call.
    const size_t ready = piece.size() / kRC5BlockSize * kRC5BlockSize;
    held_.assign(piece, ready);
    piece.resize(ready);
    EncryptBlocks(ctx_, reinterpret_cast<uint8_t*>(piece.data()), ready / kRC5BlockSize, chainA_, chainB_);
    return piece;
}

std::string RC5StreamEncryptor::Finish() {
    std::string tail = std::move(held_);
    // The moved-from string has an unspecified value, so it is cleared to leave held_ empty.
    held_.clear();
    uint8_t chain[kRC5BlockSize];
    StoreLE(chain, chainA_);
    StoreLE(chain + 4, chainB_);
    // The tail counter starts from the last ciphertext block, so Update calls followed by Finish
    // give the same bytes as RC5EncryptBuffer on the whole input.
    CounterTail(ctx_, chain, reinterpret_cast<uint8_t*>(tail.data()), tail.size());
    return tail;
}

void RC5EncryptBuffer(std::string& data, std::string_view keyText) {
    KeyedContext k(keyText);
    auto* p = reinterpret_cast<uint8_t*>(data.data());
    const size_t blocks = data.size() / kRC5BlockSize;
    uint32_t ca = LoadLE(k.ctx.chain), cb = LoadLE(k.ctx.chain + 4);
    EncryptBlocks(k.ctx, p, blocks, ca, cb);
    p += blocks * kRC5BlockSize;
    uint8_t chain[kRC5BlockSize];
    StoreLE(chain, ca);
    StoreLE(chain + 4, cb);
    CounterTail(k.ctx, chain, p, data.size() % kRC5BlockSize);
}

void RC5DecryptBuffer(std::string& data, std::string_view keyText, unsigned threads) {
    RC5DecryptBytes(reinterpret_cast<uint8_t*>(data.data()), data.size(), keyText, threads);
}

RC5PieceDecryptor::RC5PieceDecryptor(std::string_view keyText) {
    KeyedContext k(keyText);
    ctx_ = k.ctx;
}

RC5PieceDecryptor::~RC5PieceDecryptor() { RC5Burn(ctx_); }

void RC5PieceDecryptor::Decrypt(uint8_t* piece, size_t size, const uint8_t* before) const {
    const size_t blocks = size / kRC5BlockSize;
    // A null before means the piece starts the stream, so the IV takes the place of the previous
    // ciphertext.
    if (!before) before = ctx_.iv;
    // The tail runs off the last full ciphertext block: keep it before the
    // blocks are deciphered in place.
    uint8_t tailChain[kRC5BlockSize];
    // With no whole block, the counter starts from before, matching how encryption starts it from
    // the IV or the previous block.
    std::memcpy(tailChain, blocks ? piece + (blocks - 1) * kRC5BlockSize : before, kRC5BlockSize);
    DecryptRange(ctx_, piece, 0, blocks, LoadLE(before), LoadLE(before + 4));
    CounterTail(ctx_, tailChain, piece + blocks * kRC5BlockSize, size % kRC5BlockSize);
}

void RC5DecryptBytes(uint8_t* p, size_t size, std::string_view keyText, unsigned threads) {
    // Decrypt only reads the context, so every worker shares this one decryptor.
    const RC5PieceDecryptor decryptor(keyText);
    const size_t blocks = size / kRC5BlockSize;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // Each thread gets at least kMinBlocksPerThread blocks: with 20000 blocks, 20000 / 8192 = 2
    // allows at most 2 threads; under 8192 blocks one thread runs.
    threads = unsigned(std::min<size_t>(threads, std::max<size_t>(1, blocks / kMinBlocksPerThread)));

    // Each worker needs the ciphertext block just before its share; take them
    // all before any worker overwrites its own.  The last share has the tail.
    struct Share {
        uint8_t* begin;
        size_t size;
        uint8_t before[kRC5BlockSize];
        bool first;
    };
    std::vector<Share> shares(threads);
    for (unsigned t = 0; t < threads; ++t) {
        // Example: 10 blocks over 3 threads split as 0-3, 3-6 and 6-10.
        const size_t from = blocks * t / threads, to = blocks * (t + 1) / threads;
        Share& share = shares[t];
        share.begin = p + from * kRC5BlockSize;
        share.size = t + 1 < threads ? (to - from) * kRC5BlockSize : size - from * kRC5BlockSize;
        share.first = from == 0;
        // This block belongs to the previous share, whose worker overwrites it in place, so it is
        // copied before any worker starts.
        if (!share.first) std::memcpy(share.before, share.begin - kRC5BlockSize, kRC5BlockSize);
    }
    auto run = [&decryptor](const Share& share) {
        decryptor.Decrypt(share.begin, share.size, share.first ? nullptr : share.before);
    };
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(run, std::cref(shares[t]));
        } catch (const std::system_error&) {
            run(shares[t]);
        }
    }
    // The calling thread takes the first share, then waits for the rest.
    run(shares[0]);
    for (auto& w : workers) w.join();
}

namespace {

// Block by block with the progress callback after each one.
bool StreamWithProgress(std::string_view source, std::string& dest, std::string_view keyText,
                        const RC5Progress& progress, bool encrypt) {
    KeyedContext k(keyText);
    // Works in place on a copy of the source, one block per progress call, giving the same bytes
    // as the whole-buffer path.
    dest.assign(source.data(), source.size());
    auto* p = reinterpret_cast<uint8_t*>(dest.data());
    size_t pos = 0;
    while (pos < dest.size()) {
        const size_t n = std::min(kRC5BlockSize, dest.size() - pos);
        uint8_t* block = p + pos;
        if (n == kRC5BlockSize) {
            uint8_t cipher[kRC5BlockSize];
            if (encrypt) {
                for (size_t i = 0; i < n; ++i) block[i] ^= k.ctx.chain[i];
                RC5EncryptBlock(k.ctx, block);
                std::memcpy(k.ctx.chain, block, n);
            } else {
                std::memcpy(cipher, block, n);
                RC5DecryptBlock(k.ctx, block);
                for (size_t i = 0; i < n; ++i) block[i] ^= k.ctx.chain[i];
                std::memcpy(k.ctx.chain, cipher, n);
            }
        } else {
            // Only the final 1..7 bytes reach here; the chain now holds the last ciphertext block,
            // which seeds the counter.
            CounterTail(k.ctx, k.ctx.chain, block, n);
        }
        pos += n;
        progress(pos, dest.size());
    }
    return true;
}

}  // namespace

bool RC5EncryptStream(std::string_view source, std::string& dest, std::string_view keyText,
                      const RC5Progress& progress) {
    // With a progress callback the block-by-block path runs; otherwise the whole-buffer routine
    // does the work.
    if (progress) return StreamWithProgress(source, dest, keyText, progress, true);
    dest.assign(source.data(), source.size());
    RC5EncryptBuffer(dest, keyText);
    return true;
}

bool RC5DecryptStream(std::string_view source, std::string& dest, std::string_view keyText,
                      const RC5Progress& progress) {
    if (progress) return StreamWithProgress(source, dest, keyText, progress, false);
    dest.assign(source.data(), source.size());
    RC5DecryptBuffer(dest, keyText);
    return true;
}

}  // namespace kv
