/*
 * Holds an element tree built through a cursor and turns it into text and back. TGmXmlNodeList
 * owns its elements through unique_ptr; its CurrentNode cursor decides where AddOpenTag puts the
 * next element, and AddCloseTag moves the cursor to the parent. TGmXML::SetText strips comments,
 * then walks the text tag by tag, driving the document list's cursor and storing the text between
 * tags in the current element. TGmXML::Text writes the tree back through WriteNode. Values stay
 * escaped inside the tree, and AsString and SetAsString convert them at the edges.
 */
#include "core/small_xml.h"

#include <charconv>
#include <vector>

#include "core/text1251.h"

namespace kv {

// --- node list -------------------------------------------------------------

TGmXmlNodeList::TGmXmlNodeList(TGmXmlNode* owner) : CurrentNode(owner), owner_(owner) {}

TGmXmlNodeList::~TGmXmlNodeList() { Clear(); }

void TGmXmlNodeList::Clear() {
    // Without recursion: a rule file nested a million elements deep must not
    // exhaust the stack when its tree is freed.
    std::vector<std::unique_ptr<TGmXmlNode>> pending;
    const auto take = [&pending](std::vector<std::unique_ptr<TGmXmlNode>>& from) {
        while (!from.empty()) {
            pending.push_back(std::move(from.back()));
            from.pop_back();
        }
    };
    take(nodes_);
    // Each popped node gives up its children before it is destroyed, so its destructor finds an
    // empty list and its own Clear does no deeper work.
    while (!pending.empty()) {
        std::unique_ptr<TGmXmlNode> node = std::move(pending.back());
        pending.pop_back();
        take(node->Children.nodes_);
    }
    // The cursor returns to the owning element, or to nullptr for a document's list.
    CurrentNode = owner_;
}

void TGmXmlNodeList::Append(std::unique_ptr<TGmXmlNode> node) { nodes_.push_back(std::move(node)); }

// The new element's parent is the cursor, and with no cursor it becomes a top-level element of
// this list. The cursor then moves into it, so the next open tags nest inside it.
TGmXmlNode* TGmXmlNodeList::AddOpenTag(std::string_view tag) {
    auto node = std::make_unique<TGmXmlNode>(CurrentNode);
    node->SetName(tag);
    TGmXmlNode* raw = node.get();
    if (CurrentNode)
        CurrentNode->Children.Append(std::move(node));
    else
        Append(std::move(node));
    CurrentNode = raw;
    return raw;
}

void TGmXmlNodeList::AddCloseTag() {
    // At top level this sets the cursor to nullptr, so the next open tag starts another top-level
    // element; a close with no cursor does nothing.
    if (CurrentNode) CurrentNode = CurrentNode->Parent;
}

TGmXmlNode* TGmXmlNodeList::AddLeaf(std::string_view tag) {
    TGmXmlNode* node = AddOpenTag(tag);
    AddCloseTag();
    return node;
}

// --- escapes ---------------------------------------------------------------

namespace {

struct Escape {
    char ch;
    std::string_view ref;
};
// The ampersand comes first so that the references written by later entries
// are not escaped again.
constexpr Escape kEscapes[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&pos;"}, {'"', "&quot;"},
};

}  // namespace

std::string XmlEscape(std::string_view text) {
    std::string out(text);
    for (const Escape& e : kEscapes) out = StringReplaceAll(out, std::string_view(&e.ch, 1), e.ref);
    return out;
}

std::string XmlUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    // One pass decodes nothing twice: "&amp;lt;" gives "&lt;", not "<". An '&' that starts no
    // known reference is copied as it stands.
    while (i < text.size()) {
        bool decoded = false;
        if (text[i] == '&') {
            for (const Escape& e : kEscapes) {
                if (text.substr(i, e.ref.size()) == e.ref) {
                    out += e.ch;
                    i += e.ref.size();
                    decoded = true;
                    break;
                }
            }
            // Standard XML spells the apostrophe this way; files edited by
            // hand or by other tools carry it.
            if (!decoded && text.substr(i, 6) == "&apos;") {
                out += '\'';
                i += 6;
                decoded = true;
            }
        }
        if (!decoded) out += text[i++];
    }
    return out;
}

// --- node ------------------------------------------------------------------

TGmXmlNode::TGmXmlNode(TGmXmlNode* parent) : Children(this), Parent(parent) {}

// Tag text "<name attr="value">": brackets and blanks around are dropped.  A
// tag with '=' holds one attribute: the name ends at the first blank, the
// attribute name runs from there to the first '=', the value is everything
// from the first double quote on with the quotes removed.  A tag with '=' but
// no blank is all name.
void TGmXmlNode::SetName(std::string_view tag) {
    // For <item key="a b"> the trimmed text is item key="a b". The blank is at 4 and the '=' at 8,
    // so Name is item, the attribute name is the three bytes after the blank (key), and the value
    // taken from the quote at 9 is a b once the quotes are erased. A blank after the '=' also
    // leaves the whole text as the name.
    std::string_view s = tag;
    if (!s.empty() && s.front() == '<') s.remove_prefix(1);
    if (!s.empty() && s.back() == '>') s.remove_suffix(1);
    const std::string text = Trim(s);
    Attribute = {};
    const size_t eq = text.find('=');
    const size_t blank = text.find(' ');
    if (eq == std::string::npos || blank == std::string::npos || blank > eq) {
        Name = text;
        return;
    }
    Name = text.substr(0, blank);
    Attribute.Name = Trim(std::string_view(text).substr(blank + 1, eq - blank - 1));
    const size_t quote = text.find('"');
    std::string value = quote == std::string::npos ? text.substr(eq + 1) : text.substr(quote);
    std::erase(value, '"');
    Attribute.Value = Trim(value);
}

std::string TGmXmlNode::AsString() const { return XmlUnescape(Value); }

void TGmXmlNode::SetAsString(std::string_view text) { Value = XmlEscape(text); }

int TGmXmlNode::AsInteger() const {
    // Decimal only, an optional sign, nothing around it.
    int v = 0;
    std::string_view digits = Value;
    // from_chars accepts '-' but not '+', hence the strip; blanks, an empty value, trailing text
    // or a number outside int raise EXmlConvertError.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) throw EXmlConvertError("'" + Value + "' is not a valid integer value");
    return v;
}

void TGmXmlNode::SetAsInteger(int value) { Value = std::to_string(value); }

// Counts ancestors, so a top-level element is 0; WriteNode indents two spaces per level.
int TGmXmlNode::Level() const {
    int level = 0;
    for (const TGmXmlNode* p = Parent; p; p = p->Parent) ++level;
    return level;
}

std::string TGmXmlNode::OpenTag() const {
    if (Attribute.Name.empty()) return "<" + Name + ">";
    return "<" + Name + " " + Attribute.Name + "=\"" + Attribute.Value + "\">";
}

std::string TGmXmlNode::CloseTag() const { return "</" + Name + ">"; }

// --- document --------------------------------------------------------------

namespace {

// A leaf writes its Value between its tags on one line; an element with children puts its tags on
// lines of their own and does not write its Value.
void WriteNode(const TGmXmlNode& node, bool indent, std::string& out) {
    const std::string pad = indent ? std::string(static_cast<size_t>(node.Level()) * 2, ' ') : "";
    if (node.IsLeafNode()) {
        out += pad + node.OpenTag() + node.Value + node.CloseTag() + "\r\n";
        return;
    }
    out += pad + node.OpenTag() + "\r\n";
    for (int i = 0; i < node.Children.Count(); ++i) WriteNode(*node.Children.Node(i), indent, out);
    out += pad + node.CloseTag() + "\r\n";
}

std::string RemoveComments(std::string_view text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find("<!--", pos);
        if (open == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        // The search starts after the opening marker, so "<!-->" does not close itself;
        // "a<!--x-->b" gives "ab".
        const size_t close = text.find("-->", open + 4);
        // An unterminated comment loses only its opening marker.
        pos = close == std::string_view::npos ? open + 4 : close + 3;
    }
    return out;
}

}  // namespace

std::string TGmXML::Text() const {
    std::string out;
    if (Nodes.Count() == 0) return out;
    if (IncludeHeader) {
        const std::string enc = Encoding.empty() ? "" : " encoding=\"" + Encoding + "\"";
        out += "<?xml version=\"1.0\"" + enc + "?>\r\n";
    }
    if (!Trim(Comment).empty()) out += "<!-- " + Comment + " -->\r\n";
    for (int i = 0; i < Nodes.Count(); ++i) WriteNode(*Nodes.Node(i), AutoIndent, out);
    return out;
}

void TGmXML::SetText(std::string_view source) {
    Nodes.Clear();
    const std::string text = RemoveComments(source);
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '<') {
            const size_t end = text.find('>', pos);
            // A '<' without a later '>' ends reading, and the elements built so far remain.
            if (end == std::string::npos) break;
            const std::string_view tag = std::string_view(text).substr(pos, end - pos + 1);
            // A close tag moves the cursor up without checking its name, "<?" tags such as the
            // header are skipped, and any other tag opens an element.
            if (tag.size() > 1 && tag[1] == '/')
                Nodes.AddCloseTag();
            else if (tag.size() <= 1 || tag[1] != '?')
                Nodes.AddOpenTag(tag);
            pos = end + 1;
        } else {
            size_t end = text.find('<', pos);
            if (end == std::string::npos) end = text.size();
            // Each run of text replaces the cursor element's Value, still escaped. The break and
            // indent after a child's close land in its parent, whose Value is not written while it
            // has children. Text with no cursor is dropped.
            if (Nodes.CurrentNode) Nodes.CurrentNode->Value = text.substr(pos, end - pos);
            pos = end;
        }
    }
}

}  // namespace kv
