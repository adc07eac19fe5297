#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/packed_text.h"
#include "core/zt_stream.h"

using namespace kv;

namespace {

// Lengths around the varint steps, an embedded NUL and a text too large for
// an arena chunk's small blocks.
std::vector<std::string> SampleTexts() {
    return {"", "a", std::string("a\0b", 3), std::string(127, 'x'), std::string(128, 'y'),
            std::string(16383, 'z'), std::string(16384, 'w'), std::string(70000, 'v'), "\xC0\xFF\t\r\n"};
}

// Every text and list kept in one place, checked against plain strings.
void ExpectSameTexts(bool inArena) {
    const auto texts = SampleTexts();
    std::unique_ptr<PackedArenaScope> scope;
    if (inArena) scope = std::make_unique<PackedArenaScope>();
    std::vector<PackedText> packed;
    for (const auto& t : texts) packed.emplace_back(t);
    PackedList list(texts);
    scope.reset();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packed[i].view(), texts[i]);
        EXPECT_EQ(packed[i].size(), texts[i].size());
        EXPECT_EQ(packed[i].empty(), texts[i].empty());
        EXPECT_EQ(std::string(packed[i].c_str()), std::string(texts[i].c_str()));
        EXPECT_EQ(list[i], texts[i]);
    }
    EXPECT_EQ(list.size(), texts.size());
    EXPECT_EQ(list.ToList(), texts);
    EXPECT_TRUE(list == texts);
}

}  // namespace

TEST(PackedText, KeepsEveryTextExactlyOnTheHeapAndInAnArena) {
    ExpectSameTexts(false);
    ExpectSameTexts(true);
}

TEST(PackedText, ChangesMakeNewTextsAndLeaveCopiesAlone) {
    PackedText a("first");
    PackedText copy = a;
    a += " and more";
    EXPECT_EQ(a, "first and more");
    EXPECT_EQ(copy, "first");
    a = a.view().substr(6);  // from its own bytes
    EXPECT_EQ(a, "and more");
    a = "";
    EXPECT_TRUE(a.empty());
    EXPECT_STREQ(a.c_str(), "");
    EXPECT_EQ("x" + copy + 'y', "xfirsty");

    PackedList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    for (const std::string& item : StringList{"1", std::string(200, 'p'), "", "4"}) list.push_back(item);
    const PackedList before = list;
    list.push_back("5");
    EXPECT_EQ(before.size(), 4u);
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(list.back(), "5");
    EXPECT_EQ(list[1].size(), 200u);
    EXPECT_EQ(list[2], "");
    EXPECT_FALSE(list == before);
    EXPECT_THROW(list.at(5), std::out_of_range);
    list = StringList{};
    EXPECT_TRUE(list.empty());
}

// Texts cut from one thread's arena chunk are copied, moved and freed on other
// threads while the chunk is still in use; the sanitizer build reports a
// chunk freed too early or never.
TEST(PackedText, ArenaChunksLiveUntilTheirLastTextIsGone) {
    constexpr int kThreads = 4, kTexts = 20000;
    std::vector<std::vector<PackedText>> made(kThreads);
    std::vector<PackedList> lists(kThreads);
    std::vector<PackedText> handedOver;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const PackedArenaScope outer;
            const PackedArenaScope inner;  // scopes nest
            for (int i = 0; i < kTexts; ++i) {
                made[t].emplace_back("text " + std::to_string(t) + "/" + std::to_string(i));
                if (i % 100 == 0) {
                    std::lock_guard lock(mutex);
                    handedOver.push_back(made[t].back());  // shares the block
                    if (handedOver.size() > 5) handedOver.erase(handedOver.begin());
                }
            }
            lists[t] = PackedList{"a", "b", "c"};
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(made[t].size(), std::size_t(kTexts));
        EXPECT_EQ(made[t][kTexts - 1], "text " + std::to_string(t) + "/" + std::to_string(kTexts - 1));
        // Freed in an order unlike the order made.
        for (int i = 0; i < kTexts; i += 2) made[t][i].clear();
    }
    std::vector<PackedText> survivors;
    for (auto& texts : made)
        for (auto& text : texts)
            if (!text.empty()) survivors.push_back(std::move(text));
    made.clear();
    EXPECT_EQ(survivors.size(), std::size_t(kThreads * kTexts / 2));
    EXPECT_EQ(lists[2].ToList(), (StringList{"a", "b", "c"}));
    for (const auto& text : handedOver) EXPECT_TRUE(text.view().starts_with("text "));
}

TEST(PackedText, StreamsAsThePlainFormsDo) {
    const StringList items = {"", "one", std::string(300, 'q')};
    TMemoryStream plain, packed;
    StreamWriteString("name", plain);
    StreamWriteStrings(items, plain);
    StreamWriteString(PackedText("name"), packed);
    StreamWriteStrings(PackedList(items), packed);
    EXPECT_EQ(packed.Bytes(), plain.Bytes());

    packed.SetPosition(0);
    PackedText text("old");
    PackedList list{"old"};
    StreamReadString(packed, text);
    StreamReadStrings(list, packed);
    EXPECT_EQ(text, "name");
    EXPECT_EQ(list.ToList(), items);

    // A list cut short is an error, and leaves the list empty as the plain
    // reader does.
    TMemoryStream cut(plain.Bytes().substr(0, plain.Size() - 10));
    StreamReadString(cut, text);
    EXPECT_THROW(StreamReadStrings(list, cut), EReadError);
    EXPECT_TRUE(list.empty());
}
