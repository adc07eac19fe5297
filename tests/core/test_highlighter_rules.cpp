#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/base64.h"
#include "core/errors.h"
#include "core/highlighter_rules.h"
#include "support/cp1251.h"
#include "support/shared_folder.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using kvtest::W;

TDetailHighlighter FullRule() {
    TDetailHighlighter r(W("Правило <&>"), "\\d+'\"");
    r.Color = 5;
    r.Size = 12;
    r.Action = "x";
    r.Targets = 7;
    r.Bold = 1;
    r.Italic = 2;
    r.Strikeout = 1;
    r.Underline = 2;
    return r;
}

TEST(HighlighterRules, StreamFormRoundTrips) {
    TDetailHighlightersList list;
    EXPECT_EQ(list.SaveToString(), "AQA=");
    list.Add(FullRule());
    TDetailHighlighter longExpr("long", std::string(300, 'a'));
    longExpr.Color = 200;  // above int8: written as int16
    list.Add(longExpr);

    const std::string text = list.SaveToString();
    const std::string bytes = Base64DecodeStr(text);
    // The long expression carries the 4-byte length: kind 12, then 300 LE.
    EXPECT_NE(bytes.find(std::string("\x0c\x2c\x01\x00\x00", 5) + std::string(300, 'a')), std::string::npos);

    TDetailHighlightersList back;
    back.Add(TDetailHighlighter("stale", "x"));
    back.LoadFromString(text);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0), FullRule());
    EXPECT_EQ(back.Items(1), longExpr);
}

TEST(HighlighterRules, StreamFieldOrderAndIntegerKinds) {
    // One rule, written by hand: the integers in stream order Color, Bold,
    // Italic, Strikeout, Underline, Size, Targets, with mixed integer kinds
    // and a targets value carrying bits that do not count.
    std::string b = "\x01";
    b += std::string("\x04\x00\x00\x00\x00", 5);                  // ignored int32 0
    b += std::string("\x06\x02", 2) + "ab";                       // Expr
    b += std::string("\x0c\x01\x00\x00\x00", 5) + "N";            // Name, long form
    b += std::string("\x06\x00", 2);                              // Action
    b += std::string("\x02\x03", 2);                              // Color 3
    b += std::string("\x03\x01\x00", 3);                          // Bold 1 as int16
    b += std::string("\x02\x02", 2);                              // Italic 2
    b += std::string("\x02\x01", 2);                              // Strikeout 1
    b += std::string("\x02\x00", 2);                              // Underline 0
    b += std::string("\x02\x09", 2);                              // Size 9
    b += std::string("\x02\x0b", 2);                              // Targets 8|2|1
    b += '\0';
    TDetailHighlightersList list;
    list.LoadFromString(Base64EncodeStr(b));
    ASSERT_EQ(list.Count(), 1);
    const auto& r = list.Items(0);
    EXPECT_EQ(r.Expr, "ab");
    EXPECT_EQ(r.Name, "N");
    EXPECT_EQ(r.Color, 3);
    EXPECT_EQ(r.Bold, 1);
    EXPECT_EQ(r.Italic, 2);
    EXPECT_EQ(r.Strikeout, 1);
    EXPECT_EQ(r.Underline, 0);
    EXPECT_EQ(r.Size, 9);
    EXPECT_EQ(r.Targets, 3);
}

TEST(HighlighterRules, DamagedStreamGivesEmptyList) {
    TDetailHighlightersList good;
    good.Add(FullRule());
    const std::string bytes = Base64DecodeStr(good.SaveToString());
    ASSERT_FALSE(bytes.empty());

    std::vector<std::string> damaged = {
        "",                                                 // empty settings value
        "not base64!",                                      // nothing decodes
        Base64EncodeStr(bytes.substr(1)),                    // no list start
        Base64EncodeStr(bytes.substr(0, bytes.size() - 1)),  // no list end
        Base64EncodeStr(bytes.substr(0, 9)),                 // ends inside a string
        // A string length far beyond the stream.
        Base64EncodeStr(std::string("\x01\x02\x00\x0c\xff\xff\xff\x7f" "abc", 11)),
        // A string where an integer belongs.
        Base64EncodeStr(std::string("\x01\x06\x00", 3)),
    };
    for (const std::string& text : damaged) {
        TDetailHighlightersList list;
        list.Add(FullRule());
        list.LoadFromString(text);
        EXPECT_EQ(list.Count(), 0) << text;
    }
}

TEST(HighlighterRules, XmlDocumentAsWritten) {
    TDetailHighlightersList list;
    TDetailHighlighter r(W("Телефон"), "\\d+");
    r.Bold = 1;
    r.Color = 1;
    r.Targets = 3;
    list.Add(r);
    const std::string expected = W(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
        "<!-- 06.12.2026 11:59:02 -->\r\n"
        "<highlighters>\r\n"
        "  <highlighter>\r\n"
        "    <name>Телефон</name>\r\n"
        "    <expr>\\d+</expr>\r\n"
        "    <action></action>\r\n"
        "    <bold>1</bold>\r\n"
        "    <italic>0</italic>\r\n"
        "    <strikeout>0</strikeout>\r\n"
        "    <underline>0</underline>\r\n"
        "    <color>1</color>\r\n"
        "    <size>0</size>\r\n"
        "    <targets>CM</targets>\r\n"
        "  </highlighter>\r\n"
        "</highlighters>\r\n");
    EXPECT_EQ(list.SaveToXml("06.12.2026 11:59:02"), expected);
}

TEST(HighlighterRules, XmlRoundTrip) {
    TDetailHighlightersList list;
    list.Add(FullRule());
    list.Add(TDetailHighlighter("", ""));
    TDetailHighlightersList back;
    back.LoadFromXml(list.SaveToXml("c"));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0), FullRule());
    EXPECT_EQ(back.Items(1), TDetailHighlighter("", ""));
    EXPECT_NE(list.SaveToXml("c").find("<targets>CMR</targets>"), std::string::npos);
}

std::string Doc(const std::string& rules, const char* top = "highlighters") {
    return std::string("<?xml version=\"1.0\"?><") + top + ">" + rules + "</" + top + ">";
}

TEST(HighlighterRules, XmlReadingRules) {
    struct Case {
        std::string doc;
        std::vector<std::string> names;  // rules expected after loading
    };
    const Case cases[] = {
        {Doc("<highlighter><name>a</name></highlighter>", "HighLighters"), {"a"}},
        {Doc("<Highlighter><NAME>a</NAME><name>b</name><junk>1</junk></Highlighter><other/>"), {"b"}},
        {Doc("<highlighter><name>a</name></highlighter>"
             "<highlighter><name>bad</name><bold>x</bold></highlighter>"
             "<highlighter><name>empty</name><size></size></highlighter>"
             "<highlighter><name>c</name></highlighter>"),
         {"a", "c"}},
        {Doc(""), {}},
    };
    for (const Case& c : cases) {
        TDetailHighlightersList list;
        list.Add(TDetailHighlighter("old", "x"));
        EXPECT_TRUE(list.LoadFromXml(c.doc));
        std::vector<std::string> names;
        for (const auto& r : list.Rules()) names.push_back(r.Name);
        EXPECT_EQ(names, c.names) << c.doc;
    }
}

TEST(HighlighterRules, ForeignDocumentLeavesListAlone) {
    for (const std::string& doc : {Doc("<highlighter/>", "rules"), std::string("no tags at all"), std::string()}) {
        TDetailHighlightersList list;
        list.Add(TDetailHighlighter("old", "x"));
        EXPECT_FALSE(list.LoadFromXml(doc));
        ASSERT_EQ(list.Count(), 1) << doc;
        EXPECT_EQ(list.Items(0).Name, "old");
    }
}

TEST(HighlighterRules, TargetsAndNumbersFromXml) {
    struct Case {
        const char* targets;
        uint8_t expect;
    };
    for (const Case c : {Case{"mc", 0}, Case{"MC", 3}, Case{"xRz", 4}, Case{"", 0}}) {
        TDetailHighlightersList list;
        list.LoadFromXml(Doc(std::string("<highlighter><targets>") + c.targets +
                             "</targets><color>258</color></highlighter>"));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Items(0).Targets, c.expect) << c.targets;
        EXPECT_EQ(list.Items(0).Color, 2) << "low eight bits of 258";
    }
}

TEST(HighlighterRules, Files) {
    kvtest::TempDir dir;
    TDetailHighlightersList list;
    list.Add(FullRule());
    const auto file = dir / "rules.xml";
    list.SaveToFile(file);
    list.SaveToFile(file);  // replaces
    TDetailHighlightersList back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Items(0), FullRule());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    EXPECT_THROW(back.LoadFromFile(dir / "missing.xml"), Exception);
    EXPECT_EQ(back.Count(), 1) << "a file that could not be read changes nothing";
    EXPECT_THROW(list.SaveToFile(dir / "no-such-folder" / "r.xml"), Exception);

    // Malformed files: another document, a text without tags, an empty file.
    for (const char* text : {"<notrules><highlighter><bold>1</bold></highlighter>", "just text", ""}) {
        kvtest::WriteCp1251File(dir / "bad.xml", text);
        try {
            back.LoadFromFile(dir / "bad.xml");
            ADD_FAILURE() << "loaded: " << text;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("bad.xml"), std::string::npos) << e.what();
        }
        EXPECT_EQ(back.Count(), 1) << text;
    }
}

// A rule file goes where the user says, which may be a folder the user
// shares with a group: a link another member planted there is not followed
// onto the user's private file, and a rule file of the user's that is
// replaced keeps its mode.
TEST(HighlighterRules, FileInASharedFolder) {
    if (!kvtest::CanChangeUser()) GTEST_SKIP() << "becoming another user needs root";
    const kvtest::TestUser user = kvtest::Owner();
    const kvtest::SharedFolder scene(user);
    const std::filesystem::path link = scene.shared / "rules.xml";
    ASSERT_EQ(scene.PlantLink(link), "");
    const std::filesystem::path mine = scene.shared / "mine.xml";
    kvtest::WriteCp1251File(mine, "old");
    ASSERT_EQ(::chown(mine.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(mine.c_str(), 0644), 0);

    const auto save = [&](const std::filesystem::path& file) {
        return kvtest::RunAs(user, [&] {
            TDetailHighlightersList list;
            list.Add(FullRule());
            try {
                list.SaveToFile(file);
                return std::string("saved");
            } catch (const Exception& e) {
                return kvtest::U(e.what());
            }
        });
    };
    const std::string planted = save(link);
    EXPECT_NE(planted.find("символическую ссылку"), std::string::npos) << planted;
    EXPECT_TRUE(scene.Kept());
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    EXPECT_EQ(save(mine), "saved");
    struct stat st {};
    ASSERT_EQ(::lstat(mine.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_uid, user.uid);
    TDetailHighlightersList back;
    back.LoadFromFile(mine);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Items(0), FullRule());
}

TEST(HighlighterRules, SlowMatchesStopTheWalk) {
    // Before every '!' the first branch backtracks through a run of a's
    // (each search stays inside its step budget), then "." matches one
    // byte: thousands of matches that each cost a near-full search.  The
    // walk gives up instead of holding the pane for many seconds.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += std::string(18, 'a') + "!";
    std::vector<TTextMatch> matches;
    EXPECT_FALSE(FindPatternMatches("(a|aa)*c|.", text, matches));
    ASSERT_FALSE(matches.empty());
    EXPECT_LT(matches.size(), text.size());
    EXPECT_EQ(matches.front(), (TTextMatch{0, 1}));

    // An ordinary pattern over the same text walks to the end.
    matches.clear();
    EXPECT_TRUE(FindPatternMatches("!", text, matches));
    EXPECT_EQ(matches.size(), 20000u);
}

}  // namespace
}  // namespace kv
