/*
 * Builds and reads the immutable blocks behind PackedText and PackedList, and hands out their
 * memory. Allocate serves small blocks from a thread-local 64 KiB chunk while a PackedArenaScope
 * is open on the thread, tagging them in bit 0; other blocks come from malloc. Release and Share
 * test that tag to either change the count in the chunk's head or free or copy a heap block.
 * Lengths and counts are stored as varints, so readers walk a block from its start, and every
 * change builds a whole new block that OwnedBlock then takes in place of the old one.
 */
#include "core/packed_text.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace kv {
namespace packed_detail {
namespace {

// A power of two, and each chunk is aligned to it, so HeadOf finds a chunk's head by masking any
// block address inside it.
constexpr std::size_t kChunkSize = 64 * 1024;
// Larger blocks are not worth sharing a chunk with: they go to the heap.
constexpr std::size_t kLargestArenaBlock = 4096;
// The head of a chunk: how many blocks still use it.  While a thread cuts
// blocks from it the count carries a bias, so blocks released meanwhile
// never bring it to zero; the blocks cut are added when the thread is done.
struct ChunkHead {
    std::atomic<std::int64_t> refs;
};
// The first 16 bytes of a chunk hold the head, so the first block starts at an even offset and
// every later one stays even.
constexpr std::size_t kHeadSize = 16;
// Example: 5 blocks cut and 2 released while open leave refs at kBias - 2; CloseChunk subtracts
// kBias - 5, leaving 3, one per live block.
constexpr std::int64_t kBias = std::int64_t(1) << 40;

// Per thread: the chunk being cut, the offset of its next free byte, the blocks cut from it so
// far, and how many scopes are open.
struct ArenaState {
    char* chunk = nullptr;
    std::size_t used = 0;
    std::int64_t cut = 0;
    int depth = 0;
};
thread_local ArenaState t_arena;

// Example: a block at chunk + 0x1234, tagged, masks down to the chunk start; this holds because
// blocks never run past their chunk and the tag bit lies below the mask.
ChunkHead* HeadOf(Block block) { return reinterpret_cast<ChunkHead*>(block & ~Block(kChunkSize - 1)); }

void DropRefs(ChunkHead* head, std::int64_t n) {
    // fetch_sub returns the old count, so equality with n means the count just reached zero and
    // this caller frees the chunk; acq_rel orders other threads' use of its blocks before the
    // free.
    if (head->refs.fetch_sub(n, std::memory_order_acq_rel) == n) std::free(head);
}

void CloseChunk() {
    if (!t_arena.chunk) return;
    DropRefs(reinterpret_cast<ChunkHead*>(t_arena.chunk), kBias - t_arena.cut);
    // The depth is kept, so a chunk closed because it is full does not end the scope.
    t_arena = ArenaState{nullptr, 0, 0, t_arena.depth};
}

void OpenChunk() {
    CloseChunk();
    // Aligned to its own size so HeadOf can mask; DropRefs later returns this memory with
    // std::free.
    void* memory = std::aligned_alloc(kChunkSize, kChunkSize);
    if (!memory) throw std::bad_alloc();
    auto* head = new (memory) ChunkHead;
    head->refs.store(kBias, std::memory_order_relaxed);
    t_arena.chunk = static_cast<char*>(memory);
    t_arena.used = kHeadSize;
}

}  // namespace

Block Allocate(std::size_t size) {
    // Outside any scope, or above 4096 bytes, the block comes from malloc and is untagged, since
    // malloc's alignment leaves bit 0 clear.
    if (t_arena.depth > 0 && size <= kLargestArenaBlock) {
        const std::size_t room = (size + 1) & ~std::size_t(1);  // keeps bit 0 free for the tag
        // A block never straddles a chunk end: with used at 65530 and room 10 a new chunk is
        // opened and the last bytes of the old one stay unused.
        if (!t_arena.chunk || t_arena.used + room > kChunkSize) OpenChunk();
        char* p = t_arena.chunk + t_arena.used;
        t_arena.used += room;
        // Only the thread-local count grows here, with no atomic operation per block; the head is
        // settled once in CloseChunk.
        ++t_arena.cut;
        return reinterpret_cast<Block>(p) | 1;
    }
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return reinterpret_cast<Block>(p);
}

void Release(Block block) noexcept {
    if (!block) return;
    if (block & 1)
        DropRefs(HeadOf(block), 1);
    else
        std::free(reinterpret_cast<void*>(block));
}

Block Share(Block block, std::size_t size) {
    if (!block) return 0;
    if (block & 1) {
        // Relaxed is enough because the caller already holds a reference that keeps the chunk
        // alive.
        HeadOf(block)->refs.fetch_add(1, std::memory_order_relaxed);
        return block;
    }
    // A heap block is copied into a fresh allocation, which lands in a chunk if a scope is open on
    // this thread.
    const Block copy = Allocate(size);
    std::memcpy(MutableBytes(copy), Bytes(block), size);
    return copy;
}

// Example: bytes 0xAC 0x02 give 0x2C | (2 << 7) = 300, and p ends just past the 0x02.
std::size_t ReadSize(const char*& p) {
    std::size_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        value |= std::size_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return value;
    }
}

char* WriteSize(char* p, std::size_t value) {
    while (value >= 0x80) {
        *p++ = static_cast<char>(value | 0x80);
        value >>= 7;
    }
    *p++ = static_cast<char>(value);
    return p;
}

std::size_t SizeOfSize(std::size_t value) {
    std::size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

}  // namespace packed_detail

using namespace packed_detail;

PackedArenaScope::PackedArenaScope() { ++t_arena.depth; }

PackedArenaScope::~PackedArenaScope() {
    if (--t_arena.depth == 0) CloseChunk();
}

// ---- PackedText: [size][bytes]['\0']

PackedText& PackedText::operator+=(std::string_view text) {
    // Join copies both parts into a string first, so the new block never reads from the block it
    // replaces.
    if (!text.empty()) Set(Join(view(), text));
    return *this;
}

std::string_view PackedText::view() const {
    if (!block_.get()) return {};
    const char* p = Bytes(block_.get());
    const std::size_t n = ReadSize(p);
    return {p, n};
}

void PackedText::clear() noexcept {
    block_.Reset();
}

std::string PackedText::Join(std::string_view a, std::string_view b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
}

void PackedText::Set(std::string_view text) {
    Block block = 0;
    if (!text.empty()) {
        // Example: "hello" needs 1 varint byte + 5 bytes + the NUL = 7 bytes; an empty text keeps
        // no block, which is what empty() tests.
        block = Allocate(SizeOfSize(text.size()) + text.size() + 1);
        char* p = WriteSize(MutableBytes(block), text.size());
        std::memcpy(p, text.data(), text.size());
        p[text.size()] = '\0';
    }
    // The old block is released only after the new one is written, so text may view the current
    // block.
    block_.Reset(block);
}

// A block cut from a chunk is shared by counting one more user of the
// chunk, so its size is worked out only for a block that is copied: reading
// the block would cost a trip to memory for every field of every record
// copied at once (the copy a background save takes).
Block PackedText::Copy() const {
    if (!block_.get() || InArena(block_.get())) return Share(block_.get(), 0);
    const std::size_t n = size();
    return Share(block_.get(), SizeOfSize(n) + n + 1);
}

// ---- PackedList: [count] then [size][bytes] per item

template <class It>
void PackedList::Set(It first, It last) {
    // The range is read twice, once to size the block and once to fill it, so It must allow a
    // second pass.
    std::size_t count = 0, bytes = 0;
    for (It it = first; it != last; ++it) {
        const std::string_view item(*it);
        ++count;
        bytes += SizeOfSize(item.size()) + item.size();
    }
    Block block = 0;
    if (count) {
        block = Allocate(SizeOfSize(count) + bytes);
        char* p = WriteSize(MutableBytes(block), count);
        for (It it = first; it != last; ++it) {
            const std::string_view item(*it);
            p = WriteSize(p, item.size());
            std::memcpy(p, item.data(), item.size());
            p += item.size();
        }
    }
    block_.Reset(block);
}
template void PackedList::Set(StringList::const_iterator, StringList::const_iterator);
template void PackedList::Set(const std::string_view*, const std::string_view*);

const char* PackedList::Items(std::size_t& count) const {
    if (!block_.get()) {
        count = 0;
        return nullptr;
    }
    const char* p = Bytes(block_.get());
    count = ReadSize(p);
    return p;
}

std::size_t PackedList::EncodedSize() const {
    std::size_t count = 0;
    const char* p = Items(count);
    // ReadSize moves p past each length and adding the length skips the bytes; example: {"ab",
    // "c"} encodes as 02 02 'a' 'b' 01 'c', 6 bytes.
    for (std::size_t i = 0; i < count; ++i) p += ReadSize(p);
    return block_.get() ? static_cast<std::size_t>(p - Bytes(block_.get())) : 0;
}

Block PackedList::Copy() const {
    if (!block_.get() || InArena(block_.get())) return Share(block_.get(), 0);
    return Share(block_.get(), EncodedSize());
}

StringList PackedList::ToList() const {
    StringList list;
    list.reserve(size());
    for (std::string_view item : *this) list.emplace_back(item);
    return list;
}

PackedList::size_type PackedList::size() const {
    std::size_t count = 0;
    Items(count);
    return count;
}

PackedList::const_iterator PackedList::begin() const {
    std::size_t count = 0;
    const char* p = Items(count);
    // An empty list yields the default iterator, which equals end() because iterators compare only
    // by items left.
    return count ? const_iterator(p, count) : const_iterator();
}

PackedItem PackedList::operator[](size_type index) const {
    auto it = begin();
    // Walks from the start, one item per step; index must be below size(), which at() checks and
    // this does not.
    for (; index; --index) ++it;
    return *it;
}

PackedItem PackedList::at(size_type index) const {
    if (index >= size()) throw std::out_of_range("PackedList::at");
    return (*this)[index];
}

void PackedList::clear() noexcept {
    block_.Reset();
}

void PackedList::push_back(std::string_view item) {
    std::size_t count = 0;
    const char* items = Items(count);
    // old_bytes is the items without the count; the count is rewritten because its varint can
    // grow, e.g. from 1 byte at 127 items to 2 at 128.
    const std::size_t old_bytes =
        block_.get() ? EncodedSize() - static_cast<std::size_t>(items - Bytes(block_.get())) : 0;
    const Block block = Allocate(SizeOfSize(count + 1) + old_bytes + SizeOfSize(item.size()) + item.size());
    char* p = WriteSize(MutableBytes(block), count + 1);
    if (old_bytes) std::memcpy(p, items, old_bytes);
    p = WriteSize(p + old_bytes, item.size());
    std::memcpy(p, item.data(), item.size());
    block_.Reset(block);
}

bool operator==(const PackedList& a, const PackedList& b) {
    const std::size_t n = a.EncodedSize();
    // WriteSize always writes the shortest varint, so equal lists have identical bytes; n of zero
    // means both blocks are null.
    return n == b.EncodedSize() && (n == 0 || std::memcmp(Bytes(a.block_.get()), Bytes(b.block_.get()), n) == 0);
}

bool operator==(const PackedList& a, const StringList& b) {
    if (a.size() != b.size()) return false;
    std::size_t i = 0;
    for (std::string_view item : a)
        if (item != b[i++]) return false;
    return true;
}

}  // namespace kv
