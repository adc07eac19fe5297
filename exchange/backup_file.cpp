/*
 * Writes and reads the transportable SGML file of contacts, memos and tasks. Writing opens the
 * root tag with a timestamp, the program version and a synchronization flag, then an optional
 * metadata element, then one section per supplied list, with one element per record and progress
 * reported after each record. Reading wires a TImportObject's handlers to an SGML parser. StartTag
 * creates records and notes the open section, Attribute and Text fill the current record, EndTag
 * clears it, and EndOfData decides whether the file was complete. LoadTransportableFile resets
 * this shared state, parses the file and throws when the file was cut short.
 */
#include "exchange/backup_file.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/durable_file.h"
#include "core/format.h"
#include "core/text1251.h"
#include "core/version_info.h"
#include "kv_strings.h"

namespace kv {

namespace {

using namespace std::string_view_literals;

// Names are compared as views: a view compares the lengths first, which
// settles most of the comparisons of a large file at once.
constexpr std::string_view kRootTag = "ZT_TRANSPORTABLE_FILE";

// Gives the section name that is appended to the damaged-file message. The return after the switch
// covers a value outside the three enumerated sections.
const std::string& SectionText(TBackupSection section) {
    switch (section) {
    case TBackupSection::Contacts: return LoadStr(Str::BakSectionContacts);
    case TBackupSection::Memos: return LoadStr(Str::BakSectionMemos);
    case TBackupSection::Tasks: return LoadStr(Str::BakSectionTasks);
    }
    return LoadStr(Str::BakSectionContacts);
}

std::string VersionString() {
    return Format("%d.%d.%d.%d", {kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild});
}

// A text child, left out when empty.
void WriteTextElement(TSGMLWriter& w, const char* tag, const std::string& text) {
    if (text.empty()) return;
    w.OpenTag(tag);
    w.WriteText(text);
    w.CloseTag();
}

// Scalar fields become attributes, and text fields are passed through SgmlEscape. List fields
// become text children, and each child is left out when it is empty.
void WriteContact(TSGMLWriter& w, const TAddressRecord& c) {
    w.OpenTag("contact_record");
    w.AddAttribute("id", c.GetId());
    w.AddIntAttribute("display_style", c.display_style);
    w.AddIntAttribute("flag", c.flag);
    w.AddAttribute("fio", SgmlEscape(c.fio));
    w.AddAttribute("group", SgmlEscape(c.group));
    w.AddIntAttribute("icon", c.icon);
    w.AddAttribute("default_dial", SgmlEscape(c.default_dial));
    w.AddAttribute("default_mail", SgmlEscape(c.default_mail));
    w.AddAttribute("default_web", SgmlEscape(c.default_web));
    w.AddDateAttribute("creation", c.creation);
    w.AddDateAttribute("modification", c.modification);
    w.AddDateAttribute("spec", c.spec);
    // The address is held as comma text. It is turned into a list and then into multi-line text
    // here, and Text reverses this with GetCommaText(SetText(...)).
    WriteTextElement(w, "address", GetText(SetCommaText(c.address)));
    WriteTextElement(w, "phones", GetText(c.phones));
    WriteTextElement(w, "emails", GetText(c.emails));
    WriteTextElement(w, "webs", GetText(c.webs));
    WriteTextElement(w, "additions", GetText(c.additions));
    WriteTextElement(w, "dates", GetText(c.dates));
    WriteTextElement(w, "comment", c.comment);
    w.CloseTag();
}

void WriteMemo(TSGMLWriter& w, const TMemosRecord& m) {
    w.OpenTag("memo_record");
    w.AddAttribute("id", m.GetId());
    w.AddIntAttribute("display_style", m.display_style);
    w.AddAttribute("group", SgmlEscape(m.group));
    w.AddAttribute("name", SgmlEscape(m.name));
    w.AddDateAttribute("modification", m.modification);
    w.OpenTag("text");  // always written, so an empty memo is an empty element
    w.WriteText(m.text);
    w.CloseTag();
    w.CloseTag();
}

// The day fields are written only for the recurrence kind that uses them. The reader accepts any
// of them under any kind, and fields it does not receive keep the new record's defaults.
void WriteTask(TSGMLWriter& w, const TReminderRecord& t) {
    w.OpenTag("reminder_record");
    w.AddAttribute("id", t.GetId());
    w.AddIntAttribute("display_style", t.display_style);
    w.AddAttribute("group", SgmlEscape(t.group));
    w.AddDateAttribute("modification", t.modification);
    w.AddIntAttribute("action", t.action);
    w.AddBoolAttribute("playsound", t.playsound);
    w.AddAttribute("soundfile", SgmlEscape(t.soundfile));
    w.AddIntAttribute("recurring", t.recurring);
    w.AddBoolAttribute("paused", t.paused);
    w.AddBoolAttribute("autodelete", t.autodelete);
    if (t.recurring == kWeekDays) {
        w.AddBoolAttribute("sun", t.sun);
        w.AddBoolAttribute("mon", t.mon);
        w.AddBoolAttribute("tue", t.tue);
        w.AddBoolAttribute("wed", t.wed);
        w.AddBoolAttribute("thu", t.thu);
        w.AddBoolAttribute("fri", t.fri);
        w.AddBoolAttribute("sat", t.sat);
    } else if (t.recurring == kMonthDays) {
        w.AddAttribute("mdays", t.mdays);
    } else if (t.recurring == kYearDays) {
        w.AddAttribute("ydays", t.ydays);
    }
    // The action text is always written, even when empty, the same way as a memo's text.
    w.OpenTag("actiontext");
    w.WriteText(t.actiontext);
    w.CloseTag();
    w.CloseTag();
}

// Each section carries count and fileversion attributes ahead of its records. With a progress
// object, the caption is shown first and then i+1 of n after each record; for example, 3 records
// report 1/3, 2/3 and 3/3. A null progress object skips all reporting.
template <class List, class WriteRecord>
void WriteSection(TSGMLWriter& w, const char* tag, const List& list, TBackupProgress* progress,
                  Str caption, WriteRecord writeRecord) {
    const int n = static_cast<int>(list.Count());
    if (progress) progress->ShowProgress(LoadStr(caption));
    w.OpenTag(tag);
    w.AddIntAttribute("count", n);
    w.AddIntAttribute("fileversion", kDataFormatVersion);
    for (int i = 0; i < n; ++i) {
        writeRecord(w, *list[static_cast<size_t>(i)]);
        if (progress) progress->SetProgress(i + 1, n);
    }
    w.CloseTag();
}

// A date-time attribute, or now when it cannot be read (the clock is asked
// only then: a large file holds hundreds of thousands of dates).
TDateTime DateOrNow(const std::string& value) {
    // NaN marks an unread date because no parsed date is NaN. The test uses isnan because NaN
    // compares unequal even to itself.
    const TDateTime unread = std::numeric_limits<double>::quiet_NaN();
    const TDateTime dt = SgmlStrToDate(value, unread);
    return std::isnan(dt) ? Now() : dt;
}

}  // namespace

// --- errors -------------------------------------------------------------------

EZTImportDataBaseError::EZTImportDataBaseError(TBackupSection section)
    : Exception(LoadStr(Str::BakDamaged) + SectionText(section)) {}

// This is the form with no section. The message is trimmed on the right because no section name
// follows it, unlike the form that appends SectionText.
EZTImportDataBaseError::EZTImportDataBaseError()
    : Exception(TrimRight(LoadStr(Str::BakDamaged))) {}

EZTImportDataBaseError::EZTImportDataBaseError(const std::string& message) : Exception(message) {}

// --- writing --------------------------------------------------------------------

void WriteTransportableFile(const TAddressList* contacts, const TMemosList* memos,
                            const TReminderList* tasks, TBackupProgress* progress, std::string& out,
                            const StringList* additionFieldNames) {
    // Everything is written into `out`; saving it to disk is the job of SaveTransportableFile.
    TSGMLWriter w(out);
    w.OpenTag(kRootTag);
    // The timestamp is the time of writing, not the time of any record.
    w.AddDateAttribute("timestamp", Now());
    w.AddAttribute("program", Format(LoadStr(Str::BakProgram), {VersionString()}));
    w.AddBoolAttribute("synchronization_enabled", true);
    // The metadata element appears only when field names are given; the names are joined as comma
    // text and escaped.
    if (additionFieldNames) {
        w.OpenTag("metadata");
        w.AddAttribute("addition_fields", SgmlEscape(GetCommaText(*additionFieldNames)));
        w.CloseTag();
    }
    // Sections are written in a fixed order: contacts, memos, then reminders. A null list leaves
    // its whole section out, so a file may hold any subset of the three.
    if (contacts) WriteSection(w, "contacts", *contacts, progress, Str::BakSavingContacts, WriteContact);
    if (memos) WriteSection(w, "memos", *memos, progress, Str::BakSavingMemos, WriteMemo);
    if (tasks) WriteSection(w, "reminders", *tasks, progress, Str::BakSavingTasks, WriteTask);
    w.CloseAll();
}

void SaveTransportableFile(const std::filesystem::path& file, std::string_view bytes) {
    WriteUserFile(file, bytes);
}

// The name comes from a date-format string in the string table, so each day gets its own file
// name.
std::string DailyBackupFileName(TDateTime day) {
    return FormatDateTime(LoadStr(Str::BakFileNameFormat), day);
}

std::filesystem::path BackupFileName(std::string_view autoBkpFolder,
                                     const std::filesystem::path& dataFolder, TDateTime today) {
    // The name and the folder text are converted from CP1251 to UTF-8 before they are turned into
    // paths.
    const std::string name = Cp1251ToUtf8(DailyBackupFileName(today));
    const std::string folderText = Trim(autoBkpFolder);
    // A blank folder falls back to the data folder, and so does a folder that is not an existing
    // directory. Errors from is_directory go into ec instead of being thrown, so they also fall
    // back.
    if (!folderText.empty()) {
        const std::filesystem::path folder(Cp1251ToUtf8(folderText));
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec)) return folder / name;
    }
    return dataFolder / name;
}

// --- reading --------------------------------------------------------------------

TImportObject::TImportObject(std::istream& stream) : stream_(stream) {
    // The handlers capture `this`, so every parser event lands in this object's members.
    parser_.SetStream(&stream_);
    parser_.OnStartTag = [this](TSGMLParser&, const std::string& tag) { StartTag(tag); };
    parser_.OnEndTag = [this](TSGMLParser&, const std::string& tag) { EndTag(tag); };
    parser_.OnAttribute = [this](TSGMLParser&, const std::string& tag, const std::string& name,
                                 const std::string& value) { Attribute(tag, name, value); };
    parser_.OnText = [this](TSGMLParser&, const std::string& tag, const std::string& text) {
        Text(tag, text);
    };
    parser_.OnEndOfData = [this](TSGMLParser&) { EndOfData(); };
    parser_.OnSyntaxError = [](TSGMLParser&, uint8_t) {};  // skipped: the file may be hand-made
    Reset();
}

// The three lists are emptied here. The timestamp and program fall back to the "unknown" text when
// the file does not supply them.
void TImportObject::Reset() {
    contact_ = nullptr;
    memo_ = nullptr;
    task_ = nullptr;
    contacts_.Clear();
    memos_.Clear();
    tasks_.Clear();
    inRoot_ = rootClosed_ = endOfData_ = complete_ = false;
    openSection_ = -1;
    timestamp_ = program_ = LoadStr(Str::BakUnknown);
    additionFields_.clear();
    synchronizationEnabled_ = false;
}

// Reset runs first, so a second load starts from empty lists instead of appending to the first
// load's records.
void TImportObject::LoadTransportableFile() {
    Reset();
    parser_.Parse();
    // complete_ becomes true only in EndOfData, so a parse that never reaches the end of the data
    // also counts as incomplete.
    if (!complete_) {
        // Taking a cut file for a whole one would let a restore replace the
        // data with part of it.
        if (openSection_ >= 0) Fail(static_cast<TBackupSection>(openSection_));
        // When the data was cut inside a section, Fail has already thrown an error naming that
        // section. This generic error covers a cut outside every section and a file with no root
        // tag.
        throw EZTImportDataBaseError();
    }
}

// Fail always throws, so the CurrentX accessors never dereference a null pointer.
void TImportObject::Fail(TBackupSection section) {
    complete_ = false;
    throw EZTImportDataBaseError(section);
}

// A contact attribute or text with no open contact_record counts as damage in the contacts
// section.
TAddressRecord& TImportObject::CurrentContact() {
    if (!contact_) Fail(TBackupSection::Contacts);
    return *contact_;
}

TMemosRecord& TImportObject::CurrentMemo() {
    if (!memo_) Fail(TBackupSection::Memos);
    return *memo_;
}

TReminderRecord& TImportObject::CurrentTask() {
    if (!task_) Fail(TBackupSection::Tasks);
    return *task_;
}

// Tags seen before the root tag are ignored. Each record tag adds a record to its list with the
// default group, which a later group attribute replaces, and the current pointer points at that
// record inside the list. A section tag only records which section is open, for the error message.
void TImportObject::StartTag(const std::string& tag) {
    if (tag == kRootTag) {
        inRoot_ = true;
        return;
    }
    if (!inRoot_) return;
    if (tag == "contact_record"sv) {
        auto c = std::make_unique<TAddressRecord>();
        c->group = LoadStr(Str::BakDefaultGroup);
        contact_ = contacts_.Add(std::move(c));
    } else if (tag == "memo_record"sv) {
        auto m = std::make_unique<TMemosRecord>();
        m->group = LoadStr(Str::BakDefaultGroup);
        memo_ = memos_.Add(std::move(m));
    } else if (tag == "reminder_record"sv) {
        auto t = std::make_unique<TReminderRecord>();
        t->group = LoadStr(Str::BakDefaultGroup);
        task_ = tasks_.Add(std::move(t));
    } else if (tag == "contacts"sv) {
        openSection_ = static_cast<int>(TBackupSection::Contacts);
    } else if (tag == "memos"sv) {
        openSection_ = static_cast<int>(TBackupSection::Memos);
    } else if (tag == "reminders"sv) {
        openSection_ = static_cast<int>(TBackupSection::Tasks);
    }
}

void TImportObject::EndTag(const std::string& tag) {
    if (tag == kRootTag) {
        inRoot_ = false;
        // An end tag cut off by the end of the data does not close the file.
        if (!endOfData_) rootClosed_ = true;
        return;
    }
    // Tags after the root's end tag are ignored.
    if (!inRoot_) return;
    // Clearing the pointer turns any attribute or text of that kind that arrives after the
    // record's end tag into a section error via CurrentX.
    if (tag == "contact_record"sv)
        contact_ = nullptr;
    else if (tag == "memo_record"sv)
        memo_ = nullptr;
    else if (tag == "reminder_record"sv)
        task_ = nullptr;
    else if (tag == "contacts"sv || tag == "memos"sv || tag == "reminders"sv)
        openSection_ = -1;
}

// Attributes are dispatched on the tag that carries them, and unknown names are ignored. There is
// no root check here: a record tag outside the root creates no record, so its attributes reach a
// null pointer and fail as damage.
void TImportObject::Attribute(const std::string& tag, const std::string& name,
                              const std::string& value) {
    if (tag == kRootTag) {
        // The timestamp and program name are kept as raw text, not parsed.
        if (name == "timestamp"sv)
            timestamp_ = value;
        else if (name == "program"sv)
            program_ = value;
        else if (name == "synchronization_enabled"sv)
            synchronizationEnabled_ = SgmlStrToBool(value, false);
    } else if (tag == "metadata"sv) {
        // The addition fields are kept as unescaped comma text; the caller does any splitting.
        if (name == "addition_fields"sv) additionFields_ = SgmlUnescape(value);
    } else if (tag == "contact_record"sv) {
        // Integer fields use a fallback of 0 when unreadable. display_style is then narrowed to 16
        // bits.
        TAddressRecord& c = CurrentContact();
        if (name == "id"sv)
            c.SetId(SgmlUnescape(value));
        else if (name == "display_style"sv)
            c.display_style = static_cast<uint16_t>(SgmlStrToInt(value, 0));
        else if (name == "flag"sv)
            c.flag = SgmlStrToInt(value, 0);
        else if (name == "icon"sv)
            c.icon = SgmlStrToInt(value, 0);
        else if (name == "fio"sv)
            c.fio = SgmlUnescape(value);
        else if (name == "group"sv)
            c.group = SgmlUnescape(value);
        else if (name == "default_dial"sv)
            c.default_dial = SgmlUnescape(value);
        else if (name == "default_mail"sv)
            c.default_mail = SgmlUnescape(value);
        else if (name == "default_web"sv)
            c.default_web = SgmlUnescape(value);
        else if (name == "creation"sv)
            c.creation = DateOrNow(value);
        else if (name == "modification"sv)
            c.modification = DateOrNow(value);
        else if (name == "spec"sv)
            c.spec = DateOrNow(value);
    } else if (tag == "memo_record"sv) {
        TMemosRecord& m = CurrentMemo();
        if (name == "id"sv)
            m.SetId(SgmlUnescape(value));
        else if (name == "display_style"sv)
            m.display_style = static_cast<uint16_t>(SgmlStrToInt(value, 0));
        else if (name == "group"sv)
            m.group = SgmlUnescape(value);
        else if (name == "name"sv)
            m.name = SgmlUnescape(value);
        else if (name == "modification"sv)
            m.modification = DateOrNow(value);
    } else if (tag == "reminder_record"sv) {
        TReminderRecord& t = CurrentTask();
        // Flag attributes are matched against this table of member pointers first. A match returns
        // at once, so the names below are tried only for the remaining attributes. Each flag is
        // false when its value cannot be read.
        static constexpr std::pair<std::string_view, bool TReminderRecord::*> kFlags[] = {
            {"playsound", &TReminderRecord::playsound}, {"paused", &TReminderRecord::paused},
            {"autodelete", &TReminderRecord::autodelete}, {"sun", &TReminderRecord::sun},
            {"mon", &TReminderRecord::mon}, {"tue", &TReminderRecord::tue},
            {"wed", &TReminderRecord::wed}, {"thu", &TReminderRecord::thu},
            {"fri", &TReminderRecord::fri}, {"sat", &TReminderRecord::sat},
        };
        for (const auto& [flagName, member] : kFlags) {
            if (name == flagName) {
                t.*member = SgmlStrToBool(value, false);
                return;
            }
        }
        // Unlike contact and memo dates, a task's modification date uses a fallback of 0, so an
        // unreadable value becomes TDateTime zero instead of the load time.
        if (name == "id"sv)
            t.SetId(SgmlUnescape(value));
        else if (name == "display_style"sv)
            t.display_style = static_cast<uint16_t>(SgmlStrToInt(value, 0));
        else if (name == "group"sv)
            t.group = SgmlUnescape(value);
        else if (name == "modification"sv)
            t.modification = SgmlStrToDate(value, 0);
        else if (name == "action"sv)
            t.action = SgmlStrToInt(value, 0);
        else if (name == "recurring"sv)
            t.recurring = SgmlStrToInt(value, 0);
        else if (name == "soundfile"sv)
            t.soundfile = SgmlUnescape(value);
        else if (name == "mdays"sv)
            t.mdays = SgmlUnescape(value);
        else if (name == "ydays"sv)
            t.ydays = SgmlUnescape(value);
    }
}

// Text outside the root is ignored. The five contact list tags are filled from the text through
// SetText, and the address is turned back from list form into comma text. The comment, memo text
// and action text are stored as they come.
void TImportObject::Text(const std::string& tag, const std::string& text) {
    if (!inRoot_) return;
    static constexpr std::pair<std::string_view, PackedList TAddressRecord::*> kContactLists[] = {
        {"phones", &TAddressRecord::phones},       {"emails", &TAddressRecord::emails},
        {"webs", &TAddressRecord::webs},           {"additions", &TAddressRecord::additions},
        {"dates", &TAddressRecord::dates},
    };
    for (const auto& [listTag, member] : kContactLists) {
        if (tag == listTag) {
            CurrentContact().*member = SetText(text);
            return;
        }
    }
    // Text in one of these tags with no matching open record fails, through CurrentX, as damage in
    // that record's section.
    if (tag == "address"sv)
        CurrentContact().address = GetCommaText(SetText(text));
    else if (tag == "comment"sv)
        CurrentContact().comment = text;
    else if (tag == "text"sv)
        CurrentMemo().text = text;
    else if (tag == "actiontext"sv)
        CurrentTask().actiontext = text;
}

// The file counts as complete only if the root's end tag was seen before the data ended and no
// root is open at the end. For example, data cut mid-record ends with inRoot_ still true, and a
// root reopened after closing also leaves inRoot_ true, so both are refused.
void TImportObject::EndOfData() {
    endOfData_ = true;
    complete_ = rootClosed_ && !inRoot_;
}

}  // namespace kv
