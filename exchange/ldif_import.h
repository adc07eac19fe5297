#pragma once
// Contacts from an LDIF file (RFC 2849, the part address books write).
//
// An entry is a run of lines ended by a line that holds nothing but blanks
// (an empty one, or one of spaces, TABs or a stray CR: editors and mail
// programs leave those, and a reader that took them for a continuation would
// merge two persons into one).  "name: value", or "name:: base64"; a line
// that starts with one blank or TAB and holds more than blanks continues the
// line before it (that one character is dropped, nothing else).  Attribute
// names compare without regard to case, and options after ';' (";lang-ru")
// are dropped.  Only entries of the object classes "top" and "person" become
// contacts.
//
// Values are UTF-8 when they are valid UTF-8, else Windows-1251; files of our
// own export (they carry "xVEZProducerInfo") are Windows-1251 throughout.
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "exchange/import_chunks.h"
#include "exchange/import_input.h"

namespace kv {

// Whether the line ends an entry: it trims to nothing.
bool IsLdifSeparator(std::string_view line);
// The lines of the next entry (views into the reader's text).  Separator
// lines before it are passed over; true when no entry is left.
bool ReadLdifEntry(TLineReader& lines, std::vector<std::string_view>& entry);

// The value of an attribute line, still in the file's bytes: the text after
// the first ':' trimmed, Base64-decoded after "::" ("(error)" when it does
// not decode).
std::string LdifDecodeValue(std::string_view line);
// The attribute name of a line: before the first ':', without options.
std::string_view LdifAttributeName(std::string_view line);
bool IsLdifAttribute(std::string_view name, std::string_view line);

// Fills the contact from one entry; false (the contact half filled) for an
// entry that is not a person or whose first line is a continuation.
bool ParseLdifEntry(TAddressRecord& contact, const std::vector<std::string_view>& entry, bool ownExport);
// Repeated phones, e-mails, webs and address lines go (letter case ignored,
// the first kept); the defaults become the first item of each list.
void FinishLdifContact(TAddressRecord& contact);
void RemoveDuplicateStrings(StringList& list);
void RemoveDuplicateStrings(PackedList& list);

// Whether the file was written by our own export.
bool IsOwnLdifExport(std::string_view bytes);
// Whether the file holds any LDIF entry at all (a line naming an object
// class), so that a file of another kind is told apart from one whose
// entries are no persons.
bool HoldsLdifEntry(std::string_view bytes);

// Every person of the file as a new contact in the group (and a subgroup of
// it that an entry names); returns how many were appended.  A large file is
// read on several cores, with the same result.
int ImportLdif(std::string_view bytes, std::string_view group, TAddressList& contacts);
// The same, read in at most `pieces` pieces at once.
int ImportLdifInPieces(std::string_view bytes, std::string_view group, TAddressList& contacts, std::size_t pieces);
// The persons read without touching a list, so this may run off the thread
// the list belongs to; AppendInOrder adds them.  The bytes of the text are
// counted into `progress` as they are passed.  `pieces` 0: one per core.
TImportBatches ReadLdifBatches(std::string_view bytes, std::string_view group, TImportProgress* progress = nullptr,
                                std::size_t pieces = 0);

}  // namespace kv
