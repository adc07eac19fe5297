/*
 * Tests the small XML writer and reader as a pair. A tree is built by adding open tags, leaves and
 * close tags to Nodes, rendered by Text() and parsed back by SetText(). Each node carries Name,
 * Value, an Attribute, Children and a Parent. Text() writes CRLF lines with an optional
 * declaration, comment and indentation. SetText() tolerates stray text, extra closing tags and
 * cut-off input. Other cases cover tag-name parsing, integer conversion, escaping, and a very deep
 * chain of nodes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/small_xml.h"

namespace kv {
namespace {

// A document built the way the rule file does it: one container with leaves.
void BuildSample(TGmXML& xml, std::string_view name_text) {
    // Leaves go into the most recently opened tag until AddCloseTag. After the first close, "tail"
    // lands in "list" as a sibling of "item".
    xml.Nodes.AddOpenTag("list");
    xml.Nodes.AddOpenTag("item");
    xml.Nodes.AddLeaf("name")->SetAsString(name_text);
    xml.Nodes.AddLeaf("count")->SetAsInteger(-42);
    xml.Nodes.AddLeaf("empty");
    xml.Nodes.AddCloseTag();
    xml.Nodes.AddLeaf("tail")->SetAsString("t");
    xml.Nodes.AddCloseTag();
}

TEST(SmallXml, WritesIndentedLinesWithHeaderAndComment) {
    TGmXML xml;
    BuildSample(xml, "a&b");
    xml.Comment = "made today";
    // The declaration names windows-1251, the comment is wrapped in <!-- -->, each level indents
    // two spaces, an empty leaf is written as an open and close pair, and "&" becomes "&amp;".
    EXPECT_EQ(xml.Text(),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "<!-- made today -->\r\n"
              "<list>\r\n"
              "  <item>\r\n"
              "    <name>a&amp;b</name>\r\n"
              "    <count>-42</count>\r\n"
              "    <empty></empty>\r\n"
              "  </item>\r\n"
              "  <tail>t</tail>\r\n"
              "</list>\r\n");
}

TEST(SmallXml, OutputOptions) {
    TGmXML xml;
    EXPECT_EQ(xml.Text(), "") << "no element, not even a declaration";
    xml.Nodes.AddOpenTag("a");
    xml.Nodes.AddLeaf("b");
    xml.Nodes.AddCloseTag();

    xml.Encoding = "";
    // With Encoding empty, the declaration keeps only its version.
    xml.Comment = "   ";  // blank: no comment line
    EXPECT_EQ(xml.Text(), "<?xml version=\"1.0\"?>\r\n<a>\r\n  <b></b>\r\n</a>\r\n");
    // Turning both off drops the declaration line and every leading space, but the CRLF line
    // breaks stay.
    xml.IncludeHeader = false;
    xml.AutoIndent = false;
    EXPECT_EQ(xml.Text(), "<a>\r\n<b></b>\r\n</a>\r\n");
}

TEST(SmallXml, RoundTripKeepsNamesNestingAndTexts) {
    // The text already contains "&lt;", so a correct round trip must escape its ampersand on the
    // way out and decode only once on the way in.
    const std::string tricky = "& < > ' \" and a literal &lt; here";
    TGmXML out;
    BuildSample(out, tricky);
    TGmXML in;
    in.SetText(out.Text());

    ASSERT_EQ(in.Nodes.Count(), 1);
    TGmXmlNode* list = in.Nodes.Node(0);
    EXPECT_EQ(list->Name, "list");
    ASSERT_EQ(list->Children.Count(), 2);
    TGmXmlNode* item = list->Children.Node(0);
    ASSERT_EQ(item->Children.Count(), 3);
    EXPECT_EQ(item->Children.Node(0)->AsString(), tricky);
    EXPECT_EQ(item->Children.Node(1)->AsInteger(), -42);
    EXPECT_EQ(item->Children.Node(2)->Value, "");
    EXPECT_EQ(item->Children.Node(2)->Parent, item);
    EXPECT_EQ(list->Children.Node(1)->AsString(), "t");
    // Levels count from 0 at the top: "list" is 0, "item" is 1 and "name" is 2.
    EXPECT_EQ(item->Children.Node(0)->Level(), 2);
    EXPECT_EQ(in.Text(), out.Text());
}

TEST(SmallXml, EscapesDecodeInOnePass) {
    EXPECT_EQ(XmlEscape("&lt;'"), "&amp;lt;&pos;");
    // "&amp;lt;" is an ampersand followed by "lt;", never a second decode.
    EXPECT_EQ(XmlUnescape("&amp;lt;&pos;&apos;&quot;&gt;&unknown;"), "&lt;''\">&unknown;");
}

TEST(SmallXml, LenientReading) {
    struct Case {
        const char* doc;
        const char* expect;  // name/value of the first element and its children
    };
    auto describe = [](const TGmXmlNodeList& nodes) {
        std::string s;
        std::function<void(const TGmXmlNode&)> walk = [&](const TGmXmlNode& n) {
            s += n.Name + "=" + n.Value;
            if (!n.IsLeafNode()) {
                s += "(";
                for (int i = 0; i < n.Children.Count(); ++i) walk(*n.Children.Node(i));
                s += ")";
            }
            s += ";";
        };
        for (int i = 0; i < nodes.Count(); ++i) walk(*nodes.Node(i));
        return s;
    };
    // A rule for each case: in the fourth, the text after the unclosed "<!--" stays in the value
    // and only the marker itself goes.
    const Case cases[] = {
        {"<a><b>x</b></a>", "a=(b=x;);"},                               // no final line break
        {"<a>1</a></a></a><c>2</c>", "a=1;c=2;"},                        // extra closing tags ignored
        {"<a><!-- <b>hidden</b> --><c>v</c></a>", "a=(c=v;);"},          // comment dropped
        {"<a>x<!-- never closed <b>y</b></a>", "a=x never closed (b=y;);"},           // only the marker is dropped
        {"<a><b>y</b", "a=(b=y;);"},                                     // unterminated tag ends the scan
        {"text before<?xml version=\"1.0\"?><a>v</a>after", "a=v;"},     // runs outside elements dropped
    };
    for (const Case& c : cases) {
        TGmXML xml;
        xml.SetText(c.doc);
        EXPECT_EQ(describe(xml.Nodes), c.expect) << c.doc;
    }
}

TEST(SmallXml, TagNameAndAttribute) {
    struct Case {
        const char* tag;
        const char* name;
        const char* attr;
        const char* value;
    };
    // The first word is the name and the word before "=" is the attribute. Quotes are stripped
    // from the rest, so in the last case 'k = "v" extra="w"' yields attribute k with the value "v
    // extra=w".
    const Case cases[] = {
        {"<item kind=\"a b\">", "item", "kind", "a b"},
        {"< plain >", "plain", "", ""},
        {"<a=b>", "a=b", "", ""},  // '=' with no blank: all name
        {"<x  k = \"v\" extra=\"w\">", "x", "k", "v extra=w"},
    };
    for (const Case& c : cases) {
        TGmXmlNode node(nullptr);
        node.SetName(c.tag);
        EXPECT_EQ(node.Name, c.name) << c.tag;
        EXPECT_EQ(node.Attribute.Name, c.attr) << c.tag;
        EXPECT_EQ(node.Attribute.Value, c.value) << c.tag;
    }
    TGmXmlNode node(nullptr);
    node.SetName("<item kind=\"a b\">");
    // OpenTag rebuilds the quoted attribute, while CloseTag carries the name alone.
    EXPECT_EQ(node.OpenTag(), "<item kind=\"a b\">");
    EXPECT_EQ(node.CloseTag(), "</item>");
}

TEST(SmallXml, AsIntegerRejectsNonNumbers) {
    TGmXmlNode node(nullptr);
    // An empty value, letters, and digits followed by letters all throw instead of yielding a
    // partial number.
    for (const char* bad : {"", "x", "12a"}) {
        node.Value = bad;
        EXPECT_THROW(node.AsInteger(), EXmlConvertError) << bad;
    }
}

TEST(SmallXml, DeeplyNestedDocumentIsReadAndFreed) {
    // A file of nothing but open tags builds one chain of elements; freeing
    // it must not recurse once per level.
    std::string doc;
    // With no closing tags, each "<a>" becomes the only child of the one before it, a chain a
    // million deep.
    for (int i = 0; i < 1'000'000; ++i) doc += "<a>";
    auto xml = std::make_unique<TGmXML>();
    xml->SetText(doc);
    ASSERT_EQ(xml->Nodes.Count(), 1);
    const TGmXmlNode* deepest = xml->Nodes.Node(0);
    int depth = 1;
    while (!deepest->IsLeafNode()) {
        deepest = deepest->Children.Node(0);
        ++depth;
    }
    EXPECT_EQ(depth, 1'000'000);
    // The chain is destroyed here, inside the test, so a destructor that recursed once per level
    // would overflow the stack while this test runs.
    xml.reset();
}

}  // namespace
}  // namespace kv
