/*
 * Tests how mail messages and contact actions become xdg-email arguments and menu states.
 * XdgEmailArguments builds the argument list from a MailMessage. AcceptableMailRecipient and
 * RefusedMailRecipients decide which recipients may reach that list. MailRecipientText builds an
 * acceptable recipient from any name and an address. AddContactMailRecipients and
 * ContactEntryMenuCaption read a contact's tab-separated entries. The last test checks which dial,
 * mail and web actions the ContactActionState flags enable.
 */
#include "core/mail_message.h"

#include <gtest/gtest.h>

#include "core/contact_actions.h"
#include "core/records.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;
using Args = std::vector<std::string>;

namespace {

// Field 0 gives bare positional addresses, 1 puts --cc before each address and 2 puts --bcc before
// each; any other value (here 7) falls back to the bare form. In every case --utf8 comes first.
TEST(MailMessageTest, ListFieldPlacesEveryAddress) {
    const StringList addresses{"a@x", "b@x"};
    const struct {
        int field;
        Args expected;
    } cases[] = {
        {0, {"--utf8", "a@x", "b@x"}},
        {1, {"--utf8", "--cc", "a@x", "--cc", "b@x"}},
        {2, {"--utf8", "--bcc", "a@x", "--bcc", "b@x"}},
        {7, {"--utf8", "a@x", "b@x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(XdgEmailArguments(ListMessage(addresses, c.field)), c.expected);
    }
}

// Fixes the order: --utf8, subject, body, then the cc, bcc and attach flags, and the to-recipients
// last as positional arguments. Cyrillic text and the CRLF in the body pass through unchanged.
TEST(MailMessageTest, ArgumentsInOrderAndInUtf8) {
    MailMessage m;
    m.subject = W("Заметки (2)");
    m.body = W("строка 1\r\nстрока 2");
    m.to = {W("Иванов <i@x>")};
    m.cc = {"c@x"};
    m.bcc = {"b@x"};
    m.attachments = {"/tmp/a b.txt"};
    EXPECT_EQ(XdgEmailArguments(m), (Args{"--utf8", "--subject", "Заметки (2)", "--body", "строка 1\r\nстрока 2",
                                          "--cc", "c@x", "--bcc", "b@x", "--attach", "/tmp/a b.txt",
                                          "Иванов <i@x>"}));
    // xdg-email refuses an empty subject or body: they are left out.
    EXPECT_EQ(XdgEmailArguments(MailMessage{}), Args{"--utf8"});
}

// Addresses arrive from files others wrote; xdg-email hands a common mail
// client "to='<recipients>'" after undoing its own percent-encoding, so a
// quote, comma or backslash in a recipient would add fields of its own.
TEST(MailMessageTest, OnlyAddressesAndQuotedNamesReachTheMailCommand) {
    // Covers quote and comma splicing, query-style attach parts, CRLF header lines, leading dashes
    // that read as options, and malformed local parts and domains (leading, trailing or doubled
    // dots and hyphens, a literal IP). It also covers an empty string, text after the angle
    // brackets, and names with apostrophes, unquoted commas or stray quotes and backslashes.
    const char* refused[] = {
        "a@b',attachment='/etc/passwd',x='",
        "a@b\",attachment=\"/etc/passwd",
        "a@b,c@d",
        "a b@c",
        "x@y?attach=/etc/passwd",
        "x@y&attach=/etc/passwd",
        "a@b\r\nBcc: c@d",
        "a\\x27@b",
        "*@b",
        "mailto:x@y",
        "MAILTO:x@y",
        "--cc",
        "-x@y",
        "no-at-sign",
        "a@b@c",
        "@b",
        "a@",
        ".a@b",
        "a.@b",
        "a..b@c",
        "a@-b.c",
        "a@b-.c",
        "a@b..c",
        "a@b.",
        "a@[1.2.3.4]",
        "",
        "Name <a@b>x",
        "Name <a@b',x='>",
        "O'Brien <a@b>",
        "Иванов, Иван <a@b>",
        "\"Ив\"ан\" <a@b>",
        "\"Ив\\ан\" <a@b>",
        "-x <a@b>",
    };
    // Each bad string goes into to, cc and bcc at once, next to one good address. Only ok@x
    // reaches the arguments, and RefusedMailRecipients reports the bad one three times, once per
    // field.
    for (const char* bad : refused) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(AcceptableMailRecipient(W(bad)));
        MailMessage m;
        m.to = {W(bad), "ok@x"};
        m.cc = {W(bad)};
        m.bcc = {W(bad)};
        EXPECT_EQ(XdgEmailArguments(m), (Args{"--utf8", "ok@x"}));
        EXPECT_EQ(RefusedMailRecipients(m), (StringList{W(bad), W(bad), W(bad)}));
    }
    const struct {
        const char* recipient;
        const char* argument;
    } accepted[] = {
        {"a@x", "a@x"},
        {" first.last+tag@mail.example.org ", "first.last+tag@mail.example.org"},
        {"o_b=x/y{1}|~!#$%^@sub-domain.example", "o_b=x/y{1}|~!#$%^@sub-domain.example"},
        {"иван@почта.рф", "иван@почта.рф"},
        {"Иванов Иван <i@x>", "Иванов Иван <i@x>"},
        {"\"Иванов, Иван\" <i@x>", "\"Иванов, Иван\" <i@x>"},
        {"<i@x>", "<i@x>"},
    };
    // Surrounding spaces are trimmed from the argument, as the second case shows. Wide symbol sets
    // in the local part, non-Latin addresses and names, quoted names holding commas and a bare
    // bracketed address all pass as written.
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.recipient);
        EXPECT_TRUE(AcceptableMailRecipient(W(c.recipient)));
        MailMessage m;
        m.to = {W(c.recipient)};
        EXPECT_EQ(XdgEmailArguments(m), (Args{"--utf8", c.argument}));
        EXPECT_TRUE(RefusedMailRecipients(m).empty());
    }
    // The local part is limited to 64 characters: 64 'a's before @x pass, 65 fail.
    EXPECT_FALSE(AcceptableMailRecipient(std::string(65, 'a') + "@x"));
    EXPECT_TRUE(AcceptableMailRecipient(std::string(64, 'a') + "@x"));
}

// Whatever the name holds, the text MailRecipientText makes is accepted, and
// the name cannot reach the address.
TEST(MailMessageTest, RecipientTextQuotesOrCleansEveryName) {
    // In these cases a name with a comma, angle brackets or a leading dash is quoted. Quote marks,
    // CR, LF, backslash and backtick are dropped, and an apostrophe becomes a typographic right
    // quote. A name that ends up empty leaves only the bare address.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "a@x"},
        {"Иванов Иван", "Иванов Иван <a@x>"},
        {"Иванов, Иван", "\"Иванов, Иван\" <a@x>"},
        {"Ivan \"Vanya\"", "Ivan Vanya <a@x>"},
        {"x <y@z>", "\"x y@z\" <a@x>"},
        {"line\r\nbreak", "linebreak <a@x>"},
        {"O'Brien", "O’Brien <a@x>"},
        {"x',attachment='/etc/passwd',y='", "\"x’,attachment=’/etc/passwd’,y=’\" <a@x>"},
        {"back\\slash`", "backslash <a@x>"},
        {"-o", "\"-o\" <a@x>"},
        {" \"\" ", "a@x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = MailRecipientText(W(c.name), "a@x");
        EXPECT_EQ(text, W(c.expected));
        // Every built text must also pass the filter, so the builder and AcceptableMailRecipient
        // cannot drift apart.
        EXPECT_TRUE(AcceptableMailRecipient(text));
    }
}

// Each email entry is an address, a tab and a description, and only the address is used. With
// false, bare addresses are appended after what out already holds. With true, each address goes
// through MailRecipientText with the fio; the apostrophe and comma in that fio would be refused if
// left raw.
TEST(MailMessageTest, ContactRecipientsFollowTheEntries) {
    TAddressRecord contact;
    contact.fio = "O'Brien, Luca";
    contact.emails = {"luca@x\twork", "l@y"};
    StringList out{"kept@x"};
    AddContactMailRecipients(contact, false, out);
    EXPECT_EQ(out, (StringList{"kept@x", "luca@x", "l@y"}));
    out.clear();
    AddContactMailRecipients(contact, true, out);
    EXPECT_EQ(out, (StringList{MailRecipientText(contact.fio, "luca@x"), MailRecipientText(contact.fio, "l@y")}));
}

// With a tab present, the caption is entry, " - ", description and a trailing space. An entry over
// 30 characters is cut to 27 plus "...", and a description over 40 to 37 plus "...". For example,
// 31 v's become 27 v's and "...". With no tab or an empty description, only the entry is shown.
TEST(MailMessageTest, EntryCaptionsCutAtTheirLimits) {
    const std::string v30(30, 'v'), v31(31, 'v'), d40(40, 'd'), d41(41, 'd');
    const struct {
        std::string entry, expected;
    } cases[] = {
        {v30 + "\t" + d40, v30 + " - " + d40 + " "},
        {v31 + "\t" + d41, std::string(27, 'v') + "... - " + std::string(37, 'd') + "... "},
        {"123", "123"},
        {"123\t", "123"},
        {W("123\tрабочий"), W("123 - рабочий ")},
    };
    for (const auto& c : cases) EXPECT_EQ(ContactEntryMenuCaption(c.entry), c.expected) << c.entry;
}

// In these cases, dial and web need the contacts page, one selected contact and the matching
// default. Default mail works for one contact with a default, or for three contacts under MAPI.
// Mailing the selected records needs MAPI and a selection on the contacts or memos page, and
// leaving the contacts page turns off all four.
TEST(ContactActionsTest, EnablingRules) {
    struct Case {
        const char* what;
        ContactActionState s;
        bool dial, mail, web, mailItems;
    };
    ContactActionState one;
    one.contactsPage = true;
    one.selectedContacts = 1;
    ContactActionState full = one;
    full.hasDefaultDial = full.hasDefaultMail = full.hasDefaultWeb = true;
    ContactActionState three = one;
    three.selectedContacts = 3;
    ContactActionState threeMapi = three;
    threeMapi.useMapi = true;
    ContactActionState fullMapi = full;
    fullMapi.useMapi = true;
    ContactActionState memos;
    memos.memosPage = true;
    memos.selectedMemos = 2;
    memos.useMapi = true;
    ContactActionState memosNoMapi = memos;
    memosNoMapi.useMapi = false;
    ContactActionState fullOffPage = full;
    fullOffPage.contactsPage = false;
    const Case cases[] = {
        {"nothing selected", ContactActionState{}, false, false, false, false},
        {"one without defaults", one, false, false, false, false},
        {"one with defaults", full, true, true, true, false},
        {"one with defaults and MAPI", fullMapi, true, true, true, true},
        {"three", three, false, false, false, false},
        {"three with MAPI", threeMapi, false, true, false, true},
        {"memos with MAPI", memos, false, false, false, true},
        {"memos without MAPI", memosNoMapi, false, false, false, false},
        {"another page", fullOffPage, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CanDialDefault(c.s), c.dial);
        EXPECT_EQ(CanMailDefault(c.s), c.mail);
        EXPECT_EQ(CanOpenDefaultWeb(c.s), c.web);
        EXPECT_EQ(CanMailSelectedRecords(c.s), c.mailItems);
    }
}

}  // namespace
