#pragma once
// Contacts from a .vcf file: each card is read into a TVEZVCard and its parts
// copied into a new contact.
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "exchange/import_chunks.h"
#include "exchange/import_input.h"
#include "exchange/vcard.h"

namespace kv {

// The lines of the next card, up to and including the first line that trims
// to "END:VCARD" (letter case ignored), or to the end of the text.  True when
// no line is left.  Lines before a card's BEGIN come with it and are passed
// over by ParseVCardEntry.
bool ReadVCardEntry(TLineReader& lines, std::vector<std::string_view>& entry);

// Copies the card of the entry into the contact; false when the entry holds
// no card (lines outside BEGIN:VCARD/END:VCARD) or reading it failed.
bool ParseVCardEntry(TAddressRecord& contact, const std::vector<std::string_view>& entry);
// The copy itself.
void CopyVCardToContact(const TVEZVCard& card, TAddressRecord& contact);

// Whether the file holds any card at all (a line "BEGIN:VCARD"), so that a
// file of another kind is told apart from one whose cards could not be read.
bool HoldsVCard(std::string_view bytes);

// A web address of a card is a link whole when it is one (a scheme followed
// by "//", or a scheme that takes no "//" such as mailto:); otherwise the
// text before its first ':' describes the link after it, as our own and older
// exports wrote "description:link".
void SplitCardWebAddress(const std::string& url, std::string& link, std::string& description);

// Every card of the file as a new contact in the group; returns how many.
// A large file is read on several cores, with the same result.
int ImportVCard(std::string_view bytes, std::string_view group, TAddressList& contacts);
// The same, read in at most `pieces` pieces at once.
int ImportVCardInPieces(std::string_view bytes, std::string_view group, TAddressList& contacts, std::size_t pieces);
// The cards read without touching a list, so this may run off the thread
// the list belongs to; AppendInOrder adds them.  The bytes of the text are
// counted into `progress` as they are passed.  `pieces` 0: one per core.
TImportBatches ReadVCardBatches(std::string_view bytes, std::string_view group, TImportProgress* progress = nullptr,
                                std::size_t pieces = 0);

}  // namespace kv
