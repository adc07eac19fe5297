#pragma once
// The tagged text of the backup file: a reduced tag language with elements,
// quoted attributes and character data, no comments, no declarations and no
// references other than the escape table below.  The end tag's name is never
// checked against the open element.
//
// Escapes: every entity is exactly six bytes, a blank, '&', three characters
// and a blank (" &amp ", " &060 ").  Control bytes below 32 are escaped by
// their decimal code, except CR and LF, which stay literal so that the text
// keeps its lines; so are ! " # $ % ' / < > and the backslash.  The blanks
// around an entity are part of it, which is why the reader pads a text with a
// blank on each side before unescaping and trims it afterwards.
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/errors.h"
#include "core/strlist.h"

namespace kv {

// Shared conversions of the reader and the writer.
std::string SgmlEscape(std::string_view text);
std::string SgmlUnescape(std::string_view text);
std::string SgmlDateToStr(TDateTime dt);  // "yyyy-mm-dd hh:nn:ss"
TDateTime SgmlStrToDate(std::string_view text, TDateTime defaultValue);
std::string SgmlBoolToStr(bool value);
bool SgmlStrToBool(std::string_view text, bool defaultValue);
int SgmlStrToInt(std::string_view text, int defaultValue);
std::string SgmlUnquote(std::string_view value);
std::string SgmlIndent(int level);

// Raised by the reader for a stream change during a parse (an English text of
// the code, never shown to users as a message of the program).
class ESGMLError : public Exception {
public:
    using Exception::Exception;
};

// Syntax error codes of the reader's OnSyntaxError event.
enum : uint8_t {
    kSgmlErrTextOutsideElement = 0,
    kSgmlErrEndTag = 1,         // unexpected character in an end tag, or no open element
    kSgmlErrStartTagName = 2,   // bad character in a start tag's name, or data ended there
    kSgmlErrAttributeName = 3,  // bad character between attributes, or data ended there
    kSgmlErrAttributeValue = 4, // misplaced '"', '>' after an empty value, or data ended in a value
};

// Event-driven reader.  Parse() reads the whole stream from its start and
// fires the events in document order; a handler's exception ends the parse
// and reaches Parse()'s caller.  Syntax errors never stop the parse.
class TSGMLParser {
public:
    using TTagEvent = std::function<void(TSGMLParser& sender, const std::string& tag)>;
    using TAttributeEvent = std::function<void(TSGMLParser& sender, const std::string& tag,
                                               const std::string& name, const std::string& value)>;
    using TTextEvent =
        std::function<void(TSGMLParser& sender, const std::string& tag, const std::string& text)>;
    using TNotifyEvent = std::function<void(TSGMLParser& sender)>;
    using TSyntaxErrorEvent = std::function<void(TSGMLParser& sender, uint8_t code)>;

    TSGMLParser();

    // The stream is not owned.  Refused while a parse runs.
    void SetStream(std::istream* stream);
    void Parse();

    bool Parsing() const { return parsing_; }
    int Depth() const { return depth_; }

    TAttributeEvent OnAttribute;  // value unquoted, not unescaped
    TTextEvent OnText;            // unescaped and trimmed
    TTagEvent OnStartTag;
    TTagEvent OnEndTag;
    TNotifyEvent OnEndOfData;     // fires once, when the data is exhausted
    TSyntaxErrorEvent OnSyntaxError;

private:
    static constexpr int kBufferSize = 4096;
    static constexpr int kEnd = -1;  // end of data: never a character of the text

    // The common case inline: a buffered byte and no push-back.
    int ReadChar() {
        if (!havePushBack_ && bufferPos_ < bufferCount_)
            return static_cast<unsigned char>(buffer_[bufferPos_++]);
        return ReadCharSlow();
    }
    int ReadCharSlow();
    void PushBack(int c);
    // Appends the buffered bytes up to the first one that keep() refuses;
    // nothing while a character is pushed back.
    template <class Keep>
    void TakeRun(std::string& to, Keep keep);
    void SyntaxError(uint8_t code);
    void ReadStartTag();
    void ReadEndTag();
    void ReadText();
    void CompleteStartTag();
    void CompleteAttribute();

    char buffer_[kBufferSize];
    int bufferPos_ = kBufferSize;
    int bufferCount_ = kBufferSize;
    bool havePushBack_ = false;
    int pushBack_ = 0;
    bool endOfData_ = false;
    int depth_ = 0;
    StringList tagStack_;
    std::istream* stream_ = nullptr;
    bool parsing_ = false;
    // Work buffers kept between tags, so a large file does not allocate for
    // every name, value and text.
    std::string name_, attrName_, value_, text_, unescaped_;
};

// Line-oriented writer into a memory buffer.  A start tag is held back until
// its attributes are complete, so it is written by the next OpenTag, WriteText
// or CloseTag.  The root starts at column 0, each level two blanks further in;
// text stands right after the start line, and the end tag's indent follows it
// on the same line.  Attribute values are written as given: callers escape
// what needs it.  Destroying the writer closes every open element.
class TSGMLWriter {
public:
    explicit TSGMLWriter(std::string& target);
    ~TSGMLWriter();
    TSGMLWriter(const TSGMLWriter&) = delete;
    TSGMLWriter& operator=(const TSGMLWriter&) = delete;

    void OpenTag(std::string_view name);
    void AddAttribute(std::string_view name, std::string_view text);
    void AddIntAttribute(std::string_view name, int64_t value);
    void AddBoolAttribute(std::string_view name, bool value);
    void AddDateAttribute(std::string_view name, TDateTime value);
    void WriteText(std::string_view text);
    void CloseTag();
    void CloseAll();

private:
    void WritePendingTag();

    std::string& out_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::string pendingTag_;
    StringList tagStack_;
};

}  // namespace kv
