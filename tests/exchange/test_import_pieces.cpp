// Imports read in pieces on several cores: the pieces are cut only where
// entries end, and whatever the number of pieces the contacts are the ones a
// reading in one piece gives, in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <thread>

#include "exchange/import_chunks.h"
#include "exchange/ldif_import.h"
#include "exchange/vcard_import.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

// Each item is followed by '|', so an empty list gives "" and a list of one empty item gives "|".
// Two lists therefore compare equal only when they hold the same items in the same order.
std::string Join(const StringList& list) {
    std::string out;
    for (const std::string& item : list) out += item + '|';
    return out;
}

// Every field an import fills (the times are those of the reading).
std::string Describe(const TAddressRecord& c) {
    // Joins the fields with '#' so that two records compare as one string, and a mismatch prints
    // the whole record. Icon and display style are written as decimal numbers.
    return c.fio + "#" + c.address + "#" + Join(c.phones) + "#" + Join(c.emails) + "#" + Join(c.webs) + "#" +
           c.comment + "#" + Join(c.additions) + "#" + Join(c.dates) + "#" + c.default_dial + "#" + c.default_mail +
           "#" + c.default_web + "#" + c.group + "#" + std::to_string(c.icon) + "#" +
           std::to_string(c.display_style);
}

using PiecewiseImport = int (*)(std::string_view, std::string_view, TAddressList&, std::size_t);

// The contacts of every piece count against those of one piece.
void ExpectSameInEveryCut(PiecewiseImport import, const std::string& text) {
    // The one-piece reading is the reference. The count it returns must agree with what it
    // appended before any cut reading is compared against it.
    TAddressList whole;
    const int count = import(text, "G", whole, 1);
    ASSERT_EQ(static_cast<std::size_t>(count), whole.Count());
    // Counts of 40 and 200 often exceed the entries a random text holds, so splitting must cope
    // with more pieces asked for than boundaries exist.
    for (std::size_t pieces : {2, 3, 5, 8, 13, 40, 200}) {
        SCOPED_TRACE("pieces " + std::to_string(pieces));
        TAddressList cut;
        EXPECT_EQ(import(text, "G", cut, pieces), count);
        ASSERT_EQ(cut.Count(), whole.Count());
        // Records are compared at the same index, so a cut reading passes only if it keeps the
        // order of the whole reading, not just the same set.
        for (std::size_t i = 0; i < whole.Count(); ++i) EXPECT_EQ(Describe(*cut[i]), Describe(*whole[i])) << i;
    }
}

// Seeded std::mt19937, so a seed always rebuilds the same text and a failing seed in a trace can
// be reproduced. Int includes both ends of its range.
class TextMaker {
public:
    explicit TextMaker(unsigned seed) : rng_(seed) {}
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Draws 1..100 and succeeds when the draw is at most percent; for example, Chance(85) holds
    // for 85 of the 100 values.
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    template <std::size_t N>
    const char* Pick(const char* const (&items)[N]) {
        // N is deduced from the array, so every item is equally likely and the index stays within
        // 0..N-1.
        return items[Int(0, static_cast<int>(N) - 1)];
    }

    // One text's line end, or now and then another one.
    std::string Break() {
        static const char* const kOthers[] = {"\r\n", "\n", "\r"};
        // In 15% of calls any of the three ends is drawn, which may still be the chosen one. This
        // mixes CR, LF and CR LF inside one text.
        return Chance(85) ? break_ : Pick(kOthers);
    }
    // Must run before Break() to give a text its own line end; until then break_ stays CR LF.
    void ChooseBreak() {
        static const char* const kBreaks[] = {"\r\n", "\n", "\r"};
        break_ = Pick(kBreaks);
    }

private:
    std::mt19937 rng_;
    std::string break_ = "\r\n";
};

std::string RandomVCardText(unsigned seed) {
    TextMaker m(seed);
    m.ChooseBreak();
    static const char* const kVersions[] = {"2.1", "3.0", "4.0"};
    static const char* const kNames[] = {"Ann Lee", "=CF=E5=F2=F0 =C8=E2=E0=ED=EE=E2", "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80",
                                         "Bob \\, Jr."};
    // In 30% of texts a UTF-8 byte-order mark comes first, so the first piece must skip it and no
    // later piece may see it.
    std::string text = m.Chance(30) ? "\xEF\xBB\xBF" : "";
    for (int card = 0, cards = m.Int(1, 40); card < cards; ++card) {
        if (m.Chance(10)) text += "junk between cards" + m.Break();
        if (m.Chance(10)) text += m.Break();  // an empty line
        // The lower-case marker with a trailing blank checks that the card start is found
        // regardless of case and trailing whitespace.
        text += (m.Chance(80) ? "BEGIN:VCARD" : "begin:vcard ") + m.Break();
        const std::string version = m.Pick(kVersions);
        text += "VERSION:" + version + m.Break();
        text += "FN;CHARSET=WINDOWS-1251;QUOTED-PRINTABLE:" + std::string(m.Pick(kNames)) + m.Break();
        for (int i = 0, n = m.Int(0, 3); i < n; ++i)
            text += "item" + std::to_string(i) + ".TEL;TYPE=WORK,FAX:+7 " + std::to_string(m.Int(100, 999)) + m.Break();
        // Each line ends in '=', so the next line continues the quoted-printable value. The
        // "END:VCARD=3D" inside it is value text and must not be taken as a card end or a cut
        // point.
        if (m.Chance(50))  // a soft break, perhaps right where a piece is aimed
            text += "NOTE;QUOTED-PRINTABLE:first line=0D=0A=" + m.Break() + "second=" + m.Break() + "END:VCARD=3D" +
                    m.Break();
        // The continuation lines begin with a blank and with a TAB, so a cut falling before them
        // would split one property.
        if (m.Chance(50))  // a folded line
            text += "ADR;TYPE=home:;;Main St\\; " + std::to_string(card) + m.Break() + " ;Town;;123;" + m.Break() +
                    "\tLand" + m.Break();
        if (m.Chance(30)) text += "EMAIL;TYPE=INTERNET:\xD0\xB0@x.org" + m.Break();
        if (m.Chance(20)) text += "URL:http://www.x" + std::to_string(card) + ".ru" + m.Break();
        // Days run to 40, so some dates are impossible. These must still read the same in every
        // cut as in one piece.
        if (m.Chance(20)) text += "BDAY:1995-04-" + std::to_string(m.Int(10, 40)) + m.Break();
        // Every card but the last always gets an end line, because the short-circuit skips
        // Chance(70). The last card lacks one in about 30% of texts, and 20% of end lines carry
        // blanks or a TAB around lower-case text.
        if (card + 1 < cards || m.Chance(70)) text += (m.Chance(80) ? "END:VCARD" : "  end:VCARD\t") + m.Break();
    }
    return text;
}

std::string RandomLdifText(unsigned seed, bool ownExport) {
    TextMaker m(seed);
    m.ChooseBreak();
    std::string text = m.Chance(30) ? "\xEF\xBB\xBF" : "";
    for (int entry = 0, entries = m.Int(1, 40); entry < entries; ++entry) {
        static const char* const kBlanks[] = {"", "", " ", "\t", "  "};
        // The first entry gets 0..3 separator lines and each later entry at least one, so
        // consecutive entries are always parted. The "" items make truly empty lines, the others
        // lines of blanks or TABs.
        for (int i = 0, n = m.Int(entry ? 1 : 0, 3); i < n; ++i) text += m.Pick(kBlanks) + m.Break();
        text += "dn: cn=" + std::to_string(entry) + m.Break();
        // The mark stands only in the first entry, so pieces after the first must learn of it from
        // outside their own text.
        if (ownExport && entry == 0) text += "xVEZProducerInfo: ZT 1.0" + m.Break();
        // Valid UTF-8 that our own export means as Windows-1251 bytes.
        text += "cn: \xD0\xB0\xD0\xB1 " + std::to_string(entry) + m.Break();
        for (int i = 0, n = m.Int(0, 3); i < n; ++i)
            text += "telephoneNumber;lang-ru: +7 " + std::to_string(m.Int(100, 999)) + m.Break();
        // The mail value continues on the next line, so a cut must not fall before " .ru".
        if (m.Chance(50)) text += "mail: a" + std::to_string(entry) + "@x.org" + m.Break() + " .ru" + m.Break();
        if (m.Chance(40)) text += "comment:: " + std::string("0YLQtdC60YHRgg==") + m.Break();
        // The description continues over two lines, one starting with a TAB and one with two
        // blanks.
        if (m.Chance(40)) text += "description: long" + m.Break() + "\t remark" + m.Break() + "  and more" + m.Break();
        if (m.Chance(20)) text += " a continuation left alone" + m.Break();
        text += "objectclass: top" + m.Break();
        // About one entry in ten lacks the person class, so it is read but yields no contact. The
        // counts of cut and whole readings must still agree.
        if (m.Chance(90)) text += "objectclass: person" + m.Break();
    }
    return text;
}

}  // namespace

TEST(ImportLines, EndAtCrLfLfOrCrAlsoInLongLines) {
    // Lines long enough that their end lies beyond the reader's first look,
    // and CR LF pairs split across where one look ends and the next begins.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        std::vector<std::string> expected;
        for (int line = 0, lines = static_cast<int>(rng() % 6); line < lines; ++line) {
            // About a third of the lines are 250..549 bytes long, and the rest 1..40.
            const std::size_t length = rng() % 3 == 0 ? 250 + rng() % 300 : 1 + rng() % 40;
            expected.push_back(std::string(length, static_cast<char>('a' + line)));
            static const char* const kBreaks[] = {"\r\n", "\n", "\r"};
            text += expected.back() + kBreaks[rng() % 3];
        }
        // Half the rounds end with a line that has no break; the reader must still return it, and
        // no empty line follows a text whose last byte is a break.
        if (rng() % 2) {
            expected.push_back("last without an end");
            text += expected.back();
        }
        std::vector<std::string> got;
        TLineReader reader(text);
        while (!reader.AtEnd()) got.emplace_back(reader.Next());
        EXPECT_EQ(got, expected) << "round " << round;
    }
}

TEST(ImportPieces, LineStartsAreToldByTheBytesAround) {
    const struct {
        const char* text;
        std::size_t pos;
        bool start;
    } cases[] = {
        {"ab\r\ncd", 3, false},  // between CR and LF
        {"ab\r\ncd", 4, true},  {"ab\rcd", 3, true}, {"ab\ncd", 3, true},
        {"ab\ncd", 1, false},   {"ab\ncd", 0, true}, {"ab\r", 3, true},
    };
    // Position 0 and the position just past a final CR count as line starts. Position 3 in
    // "ab\r\ncd" lies between CR and LF and does not.
    for (const auto& c : cases) EXPECT_EQ(IsLineStart(c.text, c.pos), c.start) << c.text << " at " << c.pos;
    // From the CR (2) or the LF (3) the next start is after the whole pair (4). With no break at
    // all, the result is the text's size, here 3.
    EXPECT_EQ(LineStartAtOrAfter("ab\r\ncd", 2), 4u);
    EXPECT_EQ(LineStartAtOrAfter("ab\r\ncd", 3), 4u);
    EXPECT_EQ(LineStartAtOrAfter("abc", 1), 3u);
}

// vCard cuts: 30 is right after the first END line (13+6+11 bytes) and 59 after the lower-case end
// line (30+12+5+12). The third card has no end, so nothing inside it is a cut point. LDIF cuts
// fall before each empty line: 18, 20 and 34.
TEST(ImportPieces, CutsFallOnlyAfterACardOrBeforeAnEmptyLine) {
    const std::string vcards = "BEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\nBEGIN:VCARD\nFN:b\n end:vcard \nBEGIN:VCARD\rFN:c\r";
    const std::string ldif = "dn: a\r\ncn: a\r\n b\r\n\r\n\r\ndn: b\ncn: b\n\ndn: c\r";
    const struct {
        const std::string* text;
        TEntryBoundaryFinder next;
        std::vector<std::size_t> cuts;  // every place a cut may fall
    } cases[] = {
        {&vcards, NextVCardBoundary, {30, 59}},
        {&ldif, NextLdifBoundary, {18, 20, 34}},
    };
    for (const auto& c : cases) {
        const std::string_view text = *c.text;
        // Going up to size+1 pieces asks for more pieces than there are bytes.
        for (std::size_t pieces = 1; pieces <= text.size() + 1; ++pieces) {
            SCOPED_TRACE(std::string(text.substr(0, 5)) + " in " + std::to_string(pieces));
            const auto parts = SplitAtEntryBoundaries(text, pieces, c.next);
            ASSERT_FALSE(parts.empty());
            // When boundaries run out, fewer parts than asked for come back.
            EXPECT_LE(parts.size(), pieces);
            std::size_t at = 0;
            for (std::string_view part : parts) {
                EXPECT_FALSE(part.empty());
                // Each part must begin exactly where the previous one ended, so the parts cover
                // the text with no gap or overlap.
                EXPECT_EQ(part.data(), text.data() + at);  // consecutive, nothing left out
                at += part.size();
                if (at < text.size()) {
                    EXPECT_NE(std::find(c.cuts.begin(), c.cuts.end(), at), c.cuts.end()) << at;
                }
            }
            EXPECT_EQ(at, text.size());
        }
        // With 100 pieces every boundary is used: three vCard parts and four LDIF parts.
        EXPECT_EQ(SplitAtEntryBoundaries(text, 100, c.next).size(), c.cuts.size() + 1);
    }
    // Empty text yields no parts at all, not one empty part.
    EXPECT_TRUE(SplitAtEntryBoundaries("", 4, NextVCardBoundary).empty());
}

TEST(ImportPieces, VCardPiecesGiveTheContactsOfOneReading) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectSameInEveryCut(ImportVCardInPieces, RandomVCardText(seed));
    }
}

TEST(ImportPieces, LdifPiecesGiveTheContactsOfOneReading) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Even seeds put the own-export mark in the first entry.
        ExpectSameInEveryCut(ImportLdifInPieces, RandomLdifText(seed, seed % 2 == 0));
    }
}

TEST(ImportPieces, LdifIsCutAtLinesOfBlanksAsOneReadingEndsEntriesThere) {
    // Entries parted by lines of blanks, TABs or a stray CR, as editors leave
    // them: each piece starts at such a line, and every count of pieces gives
    // each person once, whole and in order.
    static const char* const kSeparators[] = {" ", "\t", "  \r", " \t ", ""};
    static const char* const kBreaks[] = {"\n", "\r\n"};
    constexpr int kEntries = 400;
    std::string text;
    for (int i = 0; i < kEntries; ++i) {
        const std::string br = kBreaks[i % 2];
        // A separator line stands before every entry but the first; i % 5 == 4 gives a truly empty
        // line. Combined with the CR LF break, "  \r" leaves a stray CR before the pair.
        if (i) text += kSeparators[i % 5] + br;
        const std::string n = std::to_string(i);
        text += "dn: cn=p" + n + br + "objectclass: top" + br + "objectclass: person" + br + "cn: Person " + n + br +
                "mail: p" + n + "@x.org" + br;
    }
    for (std::size_t pieces : {1, 2, 3, 8, 40}) {
        SCOPED_TRACE("pieces " + std::to_string(pieces));
        const auto parts = SplitAtEntryBoundaries(text, pieces, NextLdifBoundary);
        // With 399 separator lines to choose from, every asked-for count of parts can be met
        // exactly.
        EXPECT_EQ(parts.size(), pieces);
        for (std::size_t k = 1; k < parts.size(); ++k) {
            TLineReader first(parts[k]);
            // Each part after the first must start at a separator line, which trims to nothing.
            EXPECT_TRUE(TrimView(first.Next()).empty()) << parts[k].substr(0, 40);
        }
        TAddressList contacts;
        ASSERT_EQ(ImportLdifInPieces(text, "G", contacts, pieces), kEntries);
        for (int i = 0; i < kEntries; ++i) {
            EXPECT_EQ(contacts[i]->fio, "Person " + std::to_string(i));
            EXPECT_EQ(contacts[i]->emails, StringList{"p" + std::to_string(i) + "@x.org"});
        }
    }
}

TEST(ImportPieces, OwnExportMarkCountsInEveryPiece) {
    // The mark stands in the first entry only; a later piece must still read
    // the values as Windows-1251 bytes, not as UTF-8.
    std::string text = "dn: x\r\nxVEZProducerInfo: ZT\r\ncn: first\r\nobjectclass: top\r\nobjectclass: person\r\n";
    // Fifty entries follow the marked one, so with 8 pieces most pieces contain no mark line.
    for (int i = 0; i < 50; ++i)
        text += "\r\ndn: y\r\ncn: \xD0\xB0\xD0\xB1\r\nobjectclass: top\r\nobjectclass: person\r\n";
    TAddressList contacts;
    ASSERT_EQ(ImportLdifInPieces(text, "G", contacts, 8), 51);
    // The name must come back as the same two bytes, not converted as UTF-8.
    EXPECT_EQ(contacts[50]->fio, "\xD0\xB0\xD0\xB1");
}

TEST(ImportPieces, LargeFilesAreReadOnEveryCoreAndSmallOnesInOnePiece) {
    EXPECT_EQ(ImportPieceCount(0), 1u);
    EXPECT_EQ(ImportPieceCount(100 * 1024), 1u);
    // 2^34 bytes (16 GiB) takes one piece per core. std::thread::hardware_concurrency may return
    // 0, hence the floor of 1.
    EXPECT_EQ(ImportPieceCount(std::size_t{1} << 34), std::max(1u, std::thread::hardware_concurrency()));
}

TEST(ImportPieces, AFailedPieceKeepsTheContactsBeforeItAndRaises) {
    const std::vector<std::string_view> pieces = {"a", "b", "boom", "d"};
    // Each piece appends one record named after itself; "boom" throws only after appending its
    // record.
    const TPieceReader read = [](std::string_view piece, TContactBatch& out) {
        out.push_back(std::make_unique<TAddressRecord>());
        out.back()->fio = std::string(piece);
        if (piece == "boom") throw std::runtime_error("unreadable");
    };
    TAddressList contacts;
    contacts.Add(std::make_unique<TAddressRecord>())->fio = "there before";
    EXPECT_THROW(ReadPiecesInOrder(pieces, read, contacts), std::runtime_error);
    // 4 = the record that was there before plus those of "a", "b" and "boom". "d" adds nothing
    // once a piece has thrown.
    ASSERT_EQ(contacts.Count(), 4u);
    EXPECT_EQ(contacts[1]->fio, "a");
    EXPECT_EQ(contacts[2]->fio, "b");
    EXPECT_EQ(contacts[3]->fio, "boom");  // what the failed piece read before failing
}

TEST(ImportPieces, ReadingAsideCountsEveryByteAndAppendsTheSameContacts) {
    using Reader = TImportBatches (*)(std::string_view, std::string_view, TImportProgress*, std::size_t);
    const struct {
        const char* name;
        Reader read;
        PiecewiseImport import;
        std::string text;
    } cases[] = {
        {"vcard", ReadVCardBatches, ImportVCardInPieces, "\xEF\xBB\xBF" + RandomVCardText(7)},
        {"ldif", ReadLdifBatches, ImportLdifInPieces, RandomLdifText(9, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAddressList whole;
        const int expected = c.import(c.text, "G", whole, 1);
        ASSERT_GT(expected, 0);
        for (std::size_t pieces : {1u, 3u, 8u}) {
            TImportProgress progress;
            TImportBatches read = c.read(c.text, "G", &progress, pieces);
            EXPECT_EQ(read.Count(), static_cast<std::size_t>(expected));
            // Every byte after the byte-order mark is counted once.
            const std::size_t bom = c.text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
            // Both total and done equal the size minus the mark's bytes, so progress ends exactly
            // at its total.
            EXPECT_EQ(progress.total.load(), c.text.size() - bom);
            EXPECT_EQ(progress.done.load(), c.text.size() - bom);
            TAddressList contacts;
            // Returns the number of contacts appended, which must equal the count of the one-piece
            // import.
            EXPECT_EQ(AppendInOrder(read, contacts), expected);
            ASSERT_EQ(contacts.Count(), whole.Count());
            for (std::size_t i = 0; i < whole.Count(); ++i) EXPECT_EQ(Describe(*contacts[i]), Describe(*whole[i]));
        }
    }
}
