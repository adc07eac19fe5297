#pragma once
// A minimal XML component: a tree of elements with text and at most one
// attribute each, written as indented lines and read back leniently.  It
// exists for the highlighter rule files and reads exactly what it writes; it
// is not a general XML parser (no entities beyond five, no CDATA, no checks
// that closing tags match).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace kv {

class TGmXmlNode;

struct TGmXmlNodeAttribute {
    std::string Name;
    std::string Value;
};

// An ordered list of elements that it owns.  CurrentNode is the element that
// receives new children; nullptr means new elements go into this list.
class TGmXmlNodeList {
public:
    explicit TGmXmlNodeList(TGmXmlNode* owner = nullptr);
    ~TGmXmlNodeList();
    TGmXmlNodeList(const TGmXmlNodeList&) = delete;
    TGmXmlNodeList& operator=(const TGmXmlNodeList&) = delete;

    // Tag text may carry the angle brackets and one attribute ("<a k=\"v\">").
    TGmXmlNode* AddOpenTag(std::string_view tag);
    void AddCloseTag();
    TGmXmlNode* AddLeaf(std::string_view tag);

    int Count() const { return static_cast<int>(nodes_.size()); }
    TGmXmlNode* Node(int index) const { return nodes_.at(static_cast<size_t>(index)).get(); }
    void Clear();

    TGmXmlNode* CurrentNode = nullptr;

private:
    friend class TGmXmlNode;
    void Append(std::unique_ptr<TGmXmlNode> node);
    TGmXmlNode* owner_;
    std::vector<std::unique_ptr<TGmXmlNode>> nodes_;
};

class TGmXmlNode {
public:
    explicit TGmXmlNode(TGmXmlNode* parent);

    // Name and attribute from tag text; see the reader's rules in the .cpp.
    void SetName(std::string_view tag);

    // Value holds the text escaped, exactly as it stands in a document.
    std::string AsString() const;
    void SetAsString(std::string_view text);
    // Raises EXmlConvertError when Value is not a decimal integer.
    int AsInteger() const;
    void SetAsInteger(int value);

    int Level() const;
    bool IsLeafNode() const { return Children.Count() == 0; }
    std::string OpenTag() const;
    std::string CloseTag() const;

    TGmXmlNodeList Children;
    TGmXmlNodeAttribute Attribute;
    std::string Name;
    TGmXmlNode* Parent;
    std::string Value;
};

class EXmlConvertError : public Exception {
public:
    using Exception::Exception;
};

// The five escapes: & < > ' " as &amp; &lt; &gt; &pos; &quot;.
std::string XmlEscape(std::string_view text);
// One left-to-right pass; &apos; is accepted beside the component's own &pos;.
std::string XmlUnescape(std::string_view text);

class TGmXML {
public:
    bool AutoIndent = true;
    std::string Encoding = "windows-1251";
    bool IncludeHeader = true;
    std::string Comment;

    TGmXmlNodeList Nodes;

    // The document: every line followed by CR LF.
    std::string Text() const;
    // Replaces the tree by the one the text's tags describe.
    void SetText(std::string_view text);
};

}  // namespace kv
