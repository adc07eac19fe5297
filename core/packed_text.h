#pragma once
// Compact texts and text lists for the fields of a contact.  A contact holds
// a dozen texts and lists, and a data file holds up to a million contacts:
// a std::string takes 32 bytes plus a heap block with its own header and
// rounding, and a list of them adds a vector on top.  Here a field is one
// pointer (null when empty) to one immutable block: the length as a varint,
// the bytes and a NUL for a text; the count and then each item's length and
// bytes for a list.  Any change builds a new block.
//
// While a PackedArenaScope is alive on a thread, new blocks are cut from
// 64 KiB chunks shared by many fields, with no header per block; a chunk is
// freed when the last block cut from it is gone.  The data-file reader opens
// one on each thread that builds records, which is where nearly all blocks
// are made; a field assigned once wastes nothing there.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "core/strlist.h"

namespace kv {

namespace packed_detail {
// A block's address, tagged in bit 0 when it lies in an arena chunk.
using Block = std::uintptr_t;
Block Allocate(std::size_t size);
void Release(Block block) noexcept;
// The same contents in another owner: a shared reference for arena blocks,
// a copy otherwise (`size` bytes; not read for an arena block).
Block Share(Block block, std::size_t size);
// Cut from a chunk (tagged in bit 0).
inline bool InArena(Block block) { return (block & 1) != 0; }
inline const char* Bytes(Block block) { return reinterpret_cast<const char*>(block & ~Block(1)); }
inline char* MutableBytes(Block block) { return reinterpret_cast<char*>(block & ~Block(1)); }
// Varint of 7 bits per byte, low bits first.
std::size_t ReadSize(const char*& p);
char* WriteSize(char* p, std::size_t value);
std::size_t SizeOfSize(std::size_t value);

// One block and the duty to release it.
class OwnedBlock {
public:
    OwnedBlock() noexcept = default;
    explicit OwnedBlock(Block block) noexcept : block_(block) {}
    OwnedBlock(OwnedBlock&& other) noexcept : block_(other.block_) { other.block_ = 0; }
    OwnedBlock& operator=(OwnedBlock&& other) noexcept {
        if (this != &other) {
            Reset(other.block_);
            other.block_ = 0;
        }
        return *this;
    }
    ~OwnedBlock() { Release(block_); }
    // The new block is made before the old one goes: it may be made from it.
    void Reset(Block block = 0) noexcept {
        Release(block_);
        block_ = block;
    }
    Block get() const { return block_; }
    void swap(OwnedBlock& other) noexcept { std::swap(block_, other.block_); }

private:
    Block block_ = 0;
};
}  // namespace packed_detail

// Cuts blocks from shared chunks on this thread while alive (nestable).
class PackedArenaScope {
public:
    PackedArenaScope();
    ~PackedArenaScope();
    PackedArenaScope(const PackedArenaScope&) = delete;
    PackedArenaScope& operator=(const PackedArenaScope&) = delete;
};

class PackedText {
public:
    using size_type = std::size_t;
    static constexpr size_type npos = std::string_view::npos;

    PackedText() noexcept = default;
    explicit PackedText(std::string_view text) { Set(text); }
    PackedText(const PackedText& other) : block_(other.Copy()) {}
    PackedText(PackedText&& other) noexcept = default;

    PackedText& operator=(const PackedText& other) {
        if (this != &other) block_.Reset(other.Copy());
        return *this;
    }
    PackedText& operator=(PackedText&& other) noexcept = default;
    PackedText& operator=(std::string_view text) {
        Set(text);
        return *this;
    }
    PackedText& operator=(const std::string& text) { return *this = std::string_view(text); }
    PackedText& operator=(const char* text) { return *this = std::string_view(text); }
    PackedText& operator+=(std::string_view text);
    PackedText& operator+=(char ch) { return *this += std::string_view(&ch, 1); }

    std::string_view view() const;
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }

    bool empty() const { return block_.get() == 0; }
    size_type size() const { return view().size(); }
    size_type length() const { return size(); }
    const char* data() const { return view().data(); }
    const char* c_str() const { return empty() ? "" : view().data(); }
    const char* begin() const { return view().data(); }
    const char* end() const { auto v = view(); return v.data() + v.size(); }
    char operator[](size_type i) const { return view()[i]; }
    char front() const { return view().front(); }
    char back() const { return view().back(); }
    void clear() noexcept;
    void swap(PackedText& other) noexcept { block_.swap(other.block_); }

    size_type find(std::string_view s, size_type pos = 0) const { return view().find(s, pos); }
    size_type find(char c, size_type pos = 0) const { return view().find(c, pos); }
    size_type rfind(std::string_view s, size_type pos = npos) const { return view().rfind(s, pos); }
    size_type rfind(char c, size_type pos = npos) const { return view().rfind(c, pos); }
    size_type find_first_of(std::string_view s, size_type pos = 0) const { return view().find_first_of(s, pos); }
    size_type find_last_of(std::string_view s, size_type pos = npos) const { return view().find_last_of(s, pos); }
    size_type find_first_not_of(std::string_view s, size_type pos = 0) const {
        return view().find_first_not_of(s, pos);
    }
    std::string substr(size_type pos = 0, size_type n = npos) const { return std::string(view().substr(pos, n)); }
    int compare(std::string_view s) const { return view().compare(s); }
    bool starts_with(std::string_view s) const { return view().starts_with(s); }
    bool starts_with(char c) const { return view().starts_with(c); }
    bool ends_with(std::string_view s) const { return view().ends_with(s); }

    friend bool operator==(const PackedText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const PackedText& a, const PackedText& b) { return a.view() == b.view(); }
    friend bool operator==(const PackedText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const PackedText& a, const char* b) { return a.view() == b; }
    friend std::strong_ordering operator<=>(const PackedText& a, std::string_view b) { return a.view() <=> b; }
    friend std::strong_ordering operator<=>(const PackedText& a, const PackedText& b) {
        return a.view() <=> b.view();
    }

    friend std::string operator+(const PackedText& a, std::string_view b) { return Join(a.view(), b); }
    friend std::string operator+(std::string_view a, const PackedText& b) { return Join(a, b.view()); }
    friend std::string operator+(const PackedText& a, const std::string& b) { return Join(a.view(), b); }
    friend std::string operator+(const std::string& a, const PackedText& b) { return Join(a, b.view()); }
    friend std::string operator+(const PackedText& a, const char* b) { return Join(a.view(), b); }
    friend std::string operator+(const char* a, const PackedText& b) { return Join(a, b.view()); }
    friend std::string operator+(const PackedText& a, const PackedText& b) { return Join(a.view(), b.view()); }
    friend std::string operator+(const PackedText& a, char b) { return Join(a.view(), std::string_view(&b, 1)); }
    friend std::string operator+(char a, const PackedText& b) { return Join(std::string_view(&a, 1), b.view()); }

private:
    static std::string Join(std::string_view a, std::string_view b);
    void Set(std::string_view text);
    packed_detail::Block Copy() const;

    packed_detail::OwnedBlock block_;
};

inline void swap(PackedText& a, PackedText& b) noexcept { a.swap(b); }

// An item of a PackedList: a view that also turns into a std::string where
// one is asked for.
class PackedItem : public std::string_view {
public:
    using std::string_view::string_view;
    PackedItem() = default;
    PackedItem(std::string_view view) : std::string_view(view) {}
    operator std::string() const { return std::string(data(), size()); }

    friend std::string operator+(PackedItem a, std::string_view b) { return Join(a, b); }
    friend std::string operator+(std::string_view a, PackedItem b) { return Join(a, b); }
    friend std::string operator+(PackedItem a, const std::string& b) { return Join(a, b); }
    friend std::string operator+(const std::string& a, PackedItem b) { return Join(a, b); }
    friend std::string operator+(PackedItem a, const char* b) { return Join(a, b); }
    friend std::string operator+(const char* a, PackedItem b) { return Join(a, b); }
    friend std::string operator+(PackedItem a, char b) { return Join(a, std::string_view(&b, 1)); }
    friend std::string operator+(char a, PackedItem b) { return Join(std::string_view(&a, 1), b); }

private:
    static std::string Join(std::string_view a, std::string_view b) {
        std::string joined;
        joined.reserve(a.size() + b.size());
        joined.append(a).append(b);
        return joined;
    }
};

class PackedList {
public:
    using value_type = PackedItem;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PackedItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const PackedItem*;
        using reference = PackedItem;

        const_iterator() = default;
        PackedItem operator*() const { return current_; }
        const PackedItem* operator->() const { return &current_; }
        const_iterator& operator++() {
            next_ = current_.data() + current_.size();
            --left_;
            Load();
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.left_ == b.left_; }

    private:
        friend class PackedList;
        const_iterator(const char* next, std::size_t left) : next_(next), left_(left) { Load(); }
        void Load() {
            if (left_ == 0) return;
            const char* p = next_;
            const std::size_t n = packed_detail::ReadSize(p);
            current_ = PackedItem(p, n);
        }
        const char* next_ = nullptr;
        std::size_t left_ = 0;
        PackedItem current_;
    };
    using iterator = const_iterator;

    PackedList() noexcept = default;
    explicit PackedList(const StringList& items) { Set(items); }
    PackedList(std::initializer_list<std::string_view> items) { Set(items.begin(), items.end()); }
    PackedList(const PackedList& other) : block_(other.Copy()) {}
    PackedList(PackedList&& other) noexcept = default;

    PackedList& operator=(const PackedList& other) {
        if (this != &other) block_.Reset(other.Copy());
        return *this;
    }
    PackedList& operator=(PackedList&& other) noexcept = default;
    PackedList& operator=(const StringList& items) {
        Set(items);
        return *this;
    }
    PackedList& operator=(std::initializer_list<std::string_view> items) {
        Set(items.begin(), items.end());
        return *this;
    }

    operator StringList() const { return ToList(); }
    StringList ToList() const;

    bool empty() const { return block_.get() == 0; }
    size_type size() const;
    const_iterator begin() const;
    const_iterator end() const { return const_iterator(); }
    PackedItem operator[](size_type index) const;
    PackedItem at(size_type index) const;
    PackedItem front() const { return *begin(); }
    PackedItem back() const { return (*this)[size() - 1]; }

    void clear() noexcept;
    void push_back(std::string_view item);
    void swap(PackedList& other) noexcept { block_.swap(other.block_); }

    friend bool operator==(const PackedList& a, const PackedList& b);
    friend bool operator==(const PackedList& a, const StringList& b);

    // For readers that hold the items as views for a moment.
    void Assign(const std::string_view* items, std::size_t count) { Set(items, items + count); }

private:
    template <class It>
    void Set(It first, It last);
    void Set(const StringList& items) { Set(items.begin(), items.end()); }
    // The bytes after the count, and the count.
    const char* Items(std::size_t& count) const;
    std::size_t EncodedSize() const;
    packed_detail::Block Copy() const;

    packed_detail::OwnedBlock block_;
};

inline void swap(PackedList& a, PackedList& b) noexcept { a.swap(b); }

}  // namespace kv
