/*
 * Tests the transportable backup file from both ends. A hand-built golden text is compared byte
 * for byte with what WriteTransportableFile makes from the Fixture records, then read back through
 * TImportObject and compared with those records through the Dump texts. Further tests cover a
 * round trip of every escaped character, writing only some sections, progress reports, cut and
 * damaged input, misplaced elements and defaults for bad values. The BackupFile fixture pins the
 * clock so the root timestamp and any value filled from the current time are fixed. The disk tests
 * cover SaveTransportableFile and the daily file name.
 */
#include "exchange/backup_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <sys/stat.h>

#include "core/durable_file.h"
#include "core/event_date.h"
#include "core/format.h"
#include "core/version_info.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "support/date_at.h"

using namespace kv;
using kvtest::At;
using kvtest::W;

namespace {

// Every stored field of a record on one line each, for comparing records.
std::string Dump(const TAddressRecord& c) {
    // Lists are joined with GetCommaText and times go through SgmlDateToStr, so two contacts
    // compare equal exactly when these texts match. A stored field left out here would go
    // unchecked by every round-trip test below.
    return Format("id=%s style=%d flag=%d icon=%d\nfio=%s\ngroup=%s\ndial=%s\nmail=%s\nweb=%s\n"
                  "dates=%s|%s|%s\naddress=%s\nphones=%s\nemails=%s\nwebs=%s\nadditions=%s\n"
                  "events=%s\ncomment=%s\n",
                  {c.id, c.display_style, c.flag, c.icon, c.fio, c.group, c.default_dial,
                   c.default_mail, c.default_web, SgmlDateToStr(c.creation),
                   SgmlDateToStr(c.modification), SgmlDateToStr(c.spec), c.address,
                   GetCommaText(c.phones), GetCommaText(c.emails), GetCommaText(c.webs),
                   GetCommaText(c.additions), GetCommaText(c.dates), c.comment});
}

std::string Dump(const TMemosRecord& m) {
    // Flattens a memo the same way: identifier, style, group, name, modification time and text.
    return Format("id=%s style=%d\ngroup=%s\nname=%s\nmodified=%s\ntext=%s\n",
                  {m.id, m.display_style, m.group, m.name, SgmlDateToStr(m.modification), m.text});
}

std::string Dump(const TReminderRecord& t) {
    return Format("id=%s style=%d\ngroup=%s\nwhen=%s action=%d sound=%d file=%s kind=%d paused=%d "
                  "autodelete=%d days=%d%d%d%d%d%d%d m=%s y=%s\ntext=%s\n",
                  {t.id, t.display_style, t.group, SgmlDateToStr(t.modification), t.action,
                   int(t.playsound), t.soundfile, t.recurring, int(t.paused), int(t.autodelete),
                   int(t.sun), int(t.mon), int(t.tue), int(t.wed), int(t.thu), int(t.fri),
                   int(t.sat), t.mdays, t.ydays, t.actiontext});
}

template <class List>
std::string DumpAll(const List& list) {
    std::string s;
    // Each record is followed by "--", so a missing or extra record changes the text and not only
    // its content. This works for any list offering Count() and an indexed element that can be
    // dereferenced.
    for (size_t i = 0; i < list.Count(); ++i) s += Dump(*list[i]) + "--\n";
    return s;
}

// The records of the hand-built file below.
struct Fixture {
    // The records below are laid out field by field in GoldenFile; a change to any of them must be
    // made in both places.
    TAddressList contacts;
    TMemosList memos;
    TReminderList tasks;
    // The second name holds a comma and a space, so in the metadata attribute it is quoted with
    // &034, as in "Должность, &034 Дом, квартира &034 ".
    StringList fieldNames{W("Должность"), W("Дом, квартира")};

    Fixture() {
        auto c = std::make_unique<TAddressRecord>();
        c->id = "0A1B2C3D-00ABCDEF-0A1B2C3E";
        // 0x0102 is 258, the value the golden file carries as display_style="258".
        c->display_style = 0x0102;
        c->flag = 1;
        c->fio = W("Иванов \"Ваня\" <Иван>");
        c->group = W("Друзья\\Школа");
        c->icon = 5;
        c->default_dial = "+7 (495) 123-45-67";
        c->default_mail = "ivan@example.ru";
        c->default_web = "http://example.ru/~ivan";
        c->creation = c->spec = At(2020, 1, 2, 3, 4, 5);
        // The omitted minutes and seconds are zero, written as "2024-03-08 12:00:00".
        c->modification = At(2024, 3, 8, 12);
        c->AddAddress(W("Москва, Тверская 1"), W("дом"));
        c->AddAddress(W("Тула"), W("дача"));
        c->AddPhone("+7 (495) 123-45-67", W("работа"));
        c->AddPhone("8-900-000-00-00", "");
        c->AddEmail("ivan@example.ru", "");
        c->AddWeb("http://example.ru/~ivan", W("сайт"));
        c->AddAdditionalField(W("Должность"), W("инженер & мастер"));
        // A stored date line with tab-separated fields; each tab is written as " &009 " in the
        // golden file.
        c->dates.push_back(W("1980\t2\t29\t2\t3\tдень рождения"));
        // The CRLF stays a real line break in the file, while the quote and the percent sign
        // become " &034 " and " &037 ".
        c->comment = W("Первая строка\r\nЦитата: \"100%\"");
        contacts.Add(std::move(c));

        // A contact with no lists and empty strings still gets every attribute, with empty values
        // and zeros, and no child elements at all.
        auto bare = std::make_unique<TAddressRecord>();
        bare->id = "0A1B2C3F-00000001-0A1B2C40";
        bare->fio = "Petrov";
        bare->creation = bare->modification = bare->spec = At(2021, 6, 7, 8, 9, 10);
        contacts.Add(std::move(bare));

        auto m = std::make_unique<TMemosRecord>();
        m->id = "0B000000-00000002-0B000001";
        m->display_style = 1;
        m->group = W("Заметки\\Работа");
        m->name = W("План <2024>");
        m->modification = At(2024, 1, 15, 18, 30);
        m->text = W("Купить: хлеб & молоко\r\n\tпотом чай");
        memos.Add(std::move(m));

        // Empty text still gets a <text> element, with its start and end tags on their own lines.
        auto empty = std::make_unique<TMemosRecord>();
        empty->id = "0B000002-00000003-0B000003";
        empty->name = W("Пустая");
        empty->modification = At(2024, 2, 1);
        memos.Add(std::move(empty));

        auto weekly = std::make_unique<TReminderRecord>();
        weekly->id = "0C000000-00000004-0C000001";
        weekly->group = W("Дом");
        // A time alone has a zero date part, which the file writes as "1899-12-30 09:30:00".
        weekly->modification = EncodeTime(9, 30, 0, 0);
        weekly->playsound = true;
        weekly->soundfile = "/usr/share/sounds/bell.wav";
        // In the golden file this kind is written as recurring="9", and only this kind carries the
        // seven day attributes. The monthly and yearly kinds instead carry mdays (10) and ydays
        // (11).
        weekly->recurring = kWeekDays;
        weekly->autodelete = true;
        weekly->mon = weekly->wed = weekly->fri = true;
        weekly->actiontext = W("Позвонить маме");
        tasks.Add(std::move(weekly));

        auto monthly = std::make_unique<TReminderRecord>();
        monthly->id = "0C000002-00000005-0C000003";
        monthly->modification = EncodeTime(20, 0, 0, 0);
        monthly->action = kRunProgram;
        monthly->recurring = kMonthDays;
        monthly->mdays = "010215";
        monthly->paused = true;
        monthly->actiontext = W("\"/usr/bin/xmessage\" привет");
        tasks.Add(std::move(monthly));

        auto yearly = std::make_unique<TReminderRecord>();
        yearly->id = "0C000004-00000006-0C000005";
        yearly->modification = EncodeTime(7, 0, 0, 0);
        yearly->recurring = kYearDays;
        yearly->ydays = "060366";
        yearly->association = "00000006-0C000004";  // not part of the file
        yearly->actiontext = W("Високосный день");
        tasks.Add(std::move(yearly));
    }
};

std::string Lines(std::initializer_list<std::string_view> lines) {
    // Every line, the last one included, gets "\r\n", so the file ends with CRLF. The joined text
    // then passes through W like the other expected strings.
    std::string s;
    for (std::string_view l : lines) s += std::string(l) + "\r\n";
    return W(s);
}

// SetUp pins the clock here; it appears as timestamp="2024-03-09 10:20:30" on the root element.
const TDateTime kWriteTime = At(2024, 3, 9, 10, 20, 30);

// Built by hand from the file layout: attribute order, escapes, indents, and
// the end tag's indent standing right after a text.
std::string GoldenFile() {
    // The program attribute carries the build version, so GoldenFile builds it here and puts it in
    // place of @V@.
    const std::string version =
        Format("%d.%d.%d.%d", {kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild});
    std::string file = Lines({
        "<ZT_TRANSPORTABLE_FILE timestamp=\"2024-03-09 10:20:30\" program=\"Кварнель (@V@)\" "
        "synchronization_enabled=\"1\">",
        "  <metadata addition_fields=\"Должность, &034 Дом, квартира &034 \">",
        "  </metadata>",
        "  <contacts count=\"2\" fileversion=\"15\">",
        "    <contact_record id=\"0A1B2C3D-00ABCDEF-0A1B2C3E\" display_style=\"258\" flag=\"1\" "
        "fio=\"Иванов  &034 Ваня &034   &060 Иван &062 \" group=\"Друзья &092 Школа\" icon=\"5\" "
        "default_dial=\"+7 (495) 123-45-67\" default_mail=\"ivan@example.ru\" "
        "default_web=\"http: &047  &047 example.ru &047 ~ivan\" creation=\"2020-01-02 03:04:05\" "
        "modification=\"2024-03-08 12:00:00\" spec=\"2020-01-02 03:04:05\">",
        "      <address>",
        "Москва, Тверская 1 &009 дом",
        "Тула &009 дача",
        "      </address>",
        "      <phones>",
        "+7 (495) 123-45-67 &009 работа",
        "8-900-000-00-00 &009 ",
        "      </phones>",
        "      <emails>",
        "ivan@example.ru &009 ",
        "      </emails>",
        "      <webs>",
        "http: &047  &047 example.ru &047 ~ivan &009 сайт",
        "      </webs>",
        "      <additions>",
        "Должность &009 инженер  &amp  мастер",
        "      </additions>",
        "      <dates>",
        "1980 &009 2 &009 29 &009 2 &009 3 &009 день рождения",
        "      </dates>",
        "      <comment>",
        "Первая строка",
        "Цитата:  &034 100 &037  &034       </comment>",
        "    </contact_record>",
        "    <contact_record id=\"0A1B2C3F-00000001-0A1B2C40\" display_style=\"0\" flag=\"0\" "
        "fio=\"Petrov\" group=\"\" icon=\"0\" default_dial=\"\" default_mail=\"\" default_web=\"\" "
        "creation=\"2021-06-07 08:09:10\" modification=\"2021-06-07 08:09:10\" "
        "spec=\"2021-06-07 08:09:10\">",
        "    </contact_record>",
        "  </contacts>",
        "  <memos count=\"2\" fileversion=\"15\">",
        "    <memo_record id=\"0B000000-00000002-0B000001\" display_style=\"1\" "
        "group=\"Заметки &092 Работа\" name=\"План  &060 2024 &062 \" "
        "modification=\"2024-01-15 18:30:00\">",
        "      <text>",
        "Купить: хлеб  &amp  молоко",
        " &009 потом чай      </text>",
        "    </memo_record>",
        "    <memo_record id=\"0B000002-00000003-0B000003\" display_style=\"0\" group=\"\" "
        "name=\"Пустая\" modification=\"2024-02-01 00:00:00\">",
        "      <text>",
        "      </text>",
        "    </memo_record>",
        "  </memos>",
        "  <reminders count=\"3\" fileversion=\"15\">",
        "    <reminder_record id=\"0C000000-00000004-0C000001\" display_style=\"0\" group=\"Дом\" "
        "modification=\"1899-12-30 09:30:00\" action=\"0\" playsound=\"1\" "
        "soundfile=\" &047 usr &047 share &047 sounds &047 bell.wav\" recurring=\"9\" paused=\"0\" "
        "autodelete=\"1\" sun=\"0\" mon=\"1\" tue=\"0\" wed=\"1\" thu=\"0\" fri=\"1\" sat=\"0\">",
        "      <actiontext>",
        "Позвонить маме      </actiontext>",
        "    </reminder_record>",
        "    <reminder_record id=\"0C000002-00000005-0C000003\" display_style=\"0\" group=\"\" "
        "modification=\"1899-12-30 20:00:00\" action=\"1\" playsound=\"0\" soundfile=\"\" "
        "recurring=\"10\" paused=\"1\" autodelete=\"0\" mdays=\"010215\">",
        "      <actiontext>",
        " &034  &047 usr &047 bin &047 xmessage &034  привет      </actiontext>",
        "    </reminder_record>",
        "    <reminder_record id=\"0C000004-00000006-0C000005\" display_style=\"0\" group=\"\" "
        "modification=\"1899-12-30 07:00:00\" action=\"0\" playsound=\"0\" soundfile=\"\" "
        "recurring=\"11\" paused=\"0\" autodelete=\"0\" ydays=\"060366\">",
        "      <actiontext>",
        "Високосный день      </actiontext>",
        "    </reminder_record>",
        "  </reminders>",
        "</ZT_TRANSPORTABLE_FILE>",
    });
    // The replacement happens after Lines, so the version digits are inserted as they are.
    return StringReplaceAll(file, "@V@", version);
}

class BackupFile : public ::testing::Test {
protected:
    // Pinning the clock makes the root timestamp and any value the reader fills from the current
    // time repeatable. TearDown clears it with kNoDate so later tests see the real clock again.
    void SetUp() override { SetClockOverride(kWriteTime); }
    void TearDown() override { SetClockOverride(kNoDate); }
};

std::string Write(const Fixture& f) {
    std::string out;
    // No progress object; the field names feed the metadata element.
    WriteTransportableFile(&f.contacts, &f.memos, &f.tasks, nullptr, out, &f.fieldNames);
    return out;
}

// Loads a file; the import object outlives the call for the caller to inspect.
std::unique_ptr<TImportObject> Load(std::istringstream& in) {
    // LoadTransportableFile throws EZTImportDataBaseError on a damaged file, and Load passes that
    // on. Tests that expect damage build TImportObject directly and catch it themselves.
    auto import = std::make_unique<TImportObject>(in);
    import->LoadTransportableFile();
    return import;
}

}  // namespace

TEST_F(BackupFile, WritesTheHandBuiltFileByteForByte) {
    Fixture f;
    const std::string written = Write(f);
    const std::string golden = GoldenFile();
    // With both ranges given, mismatch stops at the shorter end. If the written text is a prefix
    // of the golden one, diff.first is written.end().
    const auto diff = std::mismatch(written.begin(), written.end(), golden.begin(), golden.end());
    // The message shows at most 120 bytes before the first difference. The min keeps the window
    // from starting before the text, so a difference at offset 50 shows bytes 0 to 49.
    EXPECT_EQ(written, golden) << "first difference after: "
                               << kvtest::U(std::string(
                                      diff.first - std::min<ptrdiff_t>(120, diff.first - written.begin()),
                                      diff.first));
}

TEST_F(BackupFile, ReadsTheHandBuiltFileIntoItsRecords) {
    Fixture f;
    std::istringstream in(GoldenFile());
    // Moving the clock to 2030 means any field the reader filled from the current time, instead of
    // taking it from the file, would differ from the fixture and fail the dump comparison.
    SetClockOverride(At(2030, 1, 1));  // defaults would show as 2030
    auto import = Load(in);
    EXPECT_TRUE(import->Complete());
    EXPECT_EQ(import->Timestamp(), "2024-03-09 10:20:30");
    EXPECT_EQ(import->Program(),
              W("Кварнель (") + Format("%d.%d.%d.%d", {kVersionMajor, kVersionMinor, kVersionRelease,
                                                        kVersionBuild}) + ")");
    EXPECT_TRUE(import->SynchronizationEnabled());
    // SetCommaText parses the metadata list back; the quoting must bring "Дом, квартира" back as
    // one name and not two.
    EXPECT_EQ(SetCommaText(import->AdditionFields()), f.fieldNames);
    EXPECT_EQ(DumpAll(import->Contacts()), DumpAll(f.contacts));
    EXPECT_EQ(DumpAll(import->Memos()), DumpAll(f.memos));
    EXPECT_EQ(DumpAll(import->Tasks()), DumpAll(f.tasks));
    ASSERT_EQ(import->Tasks().Count(), 3u);
    // association is outside the Dump text, so it is checked here on the third task, the one that
    // had it set.
    EXPECT_EQ(import->Tasks()[2]->association, "");  // associations do not travel
}

TEST_F(BackupFile, EveryRecordKindSurvivesWritingAndReading) {
    TAddressList contacts;
    TMemosList memos;
    TReminderList tasks;
    // Every escaped character, and the look-alikes of entities, in names and remarks.
    const std::string specials = "&amp &034 <>\"'!#$%/\\ \x01\x1f\x7f\t";
    for (int i = 0; i < 4; ++i) {
        auto c = std::make_unique<TAddressRecord>();
        c->id = NewRecordID();
        // This gives styles 0, 257, 514 and 771, while the negative flag checks that signed values
        // survive.
        c->display_style = static_cast<uint16_t>(i * 0x101);
        c->flag = -i;
        c->icon = i;
        c->fio = W("Щукин-Ёлкин ") + specials + std::to_string(i);
        c->group = W("Группа\\Подгруппа \"") + std::to_string(i) + "\"";
        c->default_dial = "<" + std::to_string(i) + ">";
        c->default_mail = "a&b@c.d";
        c->default_web = "https://x.ru/?a=1&b=\"2\"";
        c->creation = c->spec = At(2001 + i, 2, 28, 23, 59, 58);
        c->modification = At(2024, 12, 31, 0, 0, 1);
        // The first contact keeps empty lists and an empty comment, so empty and full records both
        // round-trip.
        if (i > 0) {
            c->AddAddress(W("ул. Ленина, 5 <кв. 7>"), W("\"старый\""));
            c->AddPhone("+7 900 000-00-0" + std::to_string(i), specials);
            c->AddEmail("x@y.z", "");
            c->AddWeb("ftp://files/", "\\\\server\\share");
            c->AddAdditionalField(W("Поле & «значение»"), specials + "\t" + specials);
            TEventDate e;
            e.date = EncodeDate(1990 + i, i, 10 + i);
            e.description = W("годовщина <") + std::to_string(i) + ">\tс табуляцией";
            // For i from 1 to 3 the remind mode cycles 1, 2, 0, and the days before match i.
            e.SetRemindMode(static_cast<uint8_t>(i % 3));
            e.SetDaysBefore(static_cast<uint8_t>(i));
            c->dates.push_back(e.SaveToString());
            c->comment = W("Строка 1\r\n") + specials + W("\r\n\tотступ\r\nконец") + specials;
        }
        contacts.Add(std::move(c));
    }
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_unique<TMemosRecord>();
        m->id = NewRecordID();
        m->display_style = 3;
        m->group = i ? W("Заметки\\") + specials : "";
        m->name = specials + W("заметка");
        m->modification = At(2010, 10, 10, 10, 10, i);
        m->text = i == 0 ? "" : W("Текст & ещё <b>\r\n\r\nабзац ") + specials;
        memos.Add(std::move(m));
    }
    // Twelve kinds times two actions make 24 reminders.
    for (int kind = 0; kind <= 11; ++kind) {
        for (int action : {0, 1}) {
            auto t = std::make_unique<TReminderRecord>();
            t->id = NewRecordID();
            t->display_style = static_cast<uint16_t>(kind);
            t->group = W("Задания\\") + std::to_string(kind);
            // Only the one-off kind gets a full date. The others get a time of day with the kind
            // as the hour and the action as the minute, so kind 9 with action 1 gives 09:01:00.
            t->modification = kind == kOnce ? At(2025, 5, 6, 7, 8) : EncodeTime(kind, action, 0, 0);
            t->action = action;
            t->playsound = action == 0;
            t->soundfile = action ? "" : "/snd/" + specials + ".wav";
            t->recurring = kind;
            t->paused = kind % 2;
            // True only for action 0 with kind 0, 3, 6 or 9.
            t->autodelete = action == 0 && kind % 3 == 0;
            if (kind == kWeekDays) t->sun = t->tue = t->sat = true;
            if (kind == kMonthDays) t->mdays = "0131";
            if (kind == kYearDays) t->ydays = "001060366";
            t->actiontext = action ? "\"/bin/prog\" --opt=<x> & echo" : W("Напомнить: ") + specials;
            tasks.Add(std::move(t));
        }
    }
    // These names hold an ampersand, guillemets, a comma and quotes, which checks the metadata
    // quoting in both directions.
    const StringList names{W("Поле & «значение»"), "a,b", "\"q\""};

    std::string file;
    WriteTransportableFile(&contacts, &memos, &tasks, nullptr, file, &names);
    std::istringstream in(file);
    auto import = Load(in);
    EXPECT_EQ(DumpAll(import->Contacts()), DumpAll(contacts));
    EXPECT_EQ(DumpAll(import->Memos()), DumpAll(memos));
    EXPECT_EQ(DumpAll(import->Tasks()), DumpAll(tasks));
    EXPECT_EQ(SetCommaText(import->AdditionFields()), names);
}

TEST_F(BackupFile, WritesOnlyTheSectionsAskedFor) {
    std::string out;
    // With every section null, only the root start and end tags are written: no metadata and no
    // sections.
    WriteTransportableFile(nullptr, nullptr, nullptr, nullptr, out, nullptr);
    const std::string version =
        Format("%d.%d.%d.%d", {kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild});
    EXPECT_EQ(out, StringReplaceAll(Lines({"<ZT_TRANSPORTABLE_FILE timestamp=\"2024-03-09 10:20:30\" "
                                           "program=\"Кварнель (@V@)\" synchronization_enabled=\"1\">",
                                           "</ZT_TRANSPORTABLE_FILE>"}),
                                    "@V@", version));

    TMemosList noMemos;
    out.clear();
    // An empty but present list still gives a section with count 0. With no field names given, no
    // metadata element is written.
    WriteTransportableFile(nullptr, &noMemos, nullptr, nullptr, out, nullptr);
    EXPECT_NE(out.find("  <memos count=\"0\" fileversion=\"15\">\r\n  </memos>\r\n"),
              std::string::npos);
    EXPECT_EQ(out.find("metadata"), std::string::npos);
    EXPECT_EQ(out.find("contacts"), std::string::npos);
}

TEST_F(BackupFile, ReportsProgressPerSection) {
    struct Recorder : TBackupProgress {
        std::string log;
        // The caption is passed through U before logging so it can be compared with the literal
        // expected text.
        void ShowProgress(const std::string& caption) override { log += kvtest::U(caption) + "\n"; }
        void SetProgress(int position, int total) override {
            log += std::to_string(position) + "/" + std::to_string(total) + "\n";
        }
    } progress;
    Fixture f;
    std::string out;
    WriteTransportableFile(&f.contacts, &f.memos, &f.tasks, &progress, out, nullptr);
    // Sections are reported in the order contacts, memos, tasks. Each gets one caption, then
    // positions from 1 up to its record count.
    EXPECT_EQ(progress.log,
              "Сохранение (контакты)...\n1/2\n2/2\n"
              "Сохранение (заметки)...\n1/2\n2/2\n"
              "Сохранение (задания)...\n1/3\n2/3\n3/3\n");
}

TEST_F(BackupFile, ACutFileIsNeverTakenForAWholeOne) {
    const std::string golden = GoldenFile();
    // The index of the root end tag's '>'. Any length up to and including it cuts that '>' off.
    // Since the golden file ends with "FILE>\r\n", only the lengths rootEnd+1 and rootEnd+2, which
    // keep the '>', count as whole.
    const size_t rootEnd = golden.rfind('>');
    const std::string base = W("Файл резервной копии поврежден или имеет неверный формат.");
    for (size_t len = 0; len < golden.size(); ++len) {
        std::istringstream in(golden.substr(0, len));
        TImportObject import(in);
        if (len <= rootEnd) {
            try {
                import.LoadTransportableFile();
                ADD_FAILURE() << "cut at " << len << " taken as whole";
            } catch (const EZTImportDataBaseError& e) {
                // Only the prefix is compared, because a section name may follow the base message.
                EXPECT_EQ(std::string(e.what()).substr(0, base.size()), base) << len;
            }
            EXPECT_FALSE(import.Complete()) << len;
        } else {
            EXPECT_NO_THROW(import.LoadTransportableFile()) << len;
            EXPECT_TRUE(import.Complete()) << len;
        }
    }
    // The message names the section the data ended in.
    struct Cut {
        // Each cut ends the data just before the first occurrence of this text in the golden file.
        // All of these texts occur there, so find never returns npos.
        const char* before;
        const char* section;
    } cuts[] = {
        {"Тула", "\r\n(Раздел \"контакты\")"},
        {"Пустая", "\r\n(Раздел \"заметки\")"},
        {"mdays", "\r\n(Раздел \"задания\")"},
        {"  <memos", ""},
    };
    for (const auto& cut : cuts) {
        std::istringstream in(golden.substr(0, golden.find(W(cut.before))));
        TImportObject import(in);
        try {
            import.LoadTransportableFile();
            ADD_FAILURE() << cut.before;
        } catch (const EZTImportDataBaseError& e) {
            EXPECT_EQ(e.what(), base + W(cut.section)) << cut.before;
        }
    }
}

TEST_F(BackupFile, DamagedBytesAreReportedOrReadNeverFatal) {
    // Any byte may be overwritten with a markup character: the load either
    // succeeds or reports the file, with no other failure.
    const std::string golden = GoldenFile();
    // The array has exactly nine elements with no terminator added, so sizeof gives 9, and '\0' is
    // one of the choices.
    const char replacements[] = {'<', '>', '/', '"', '=', '&', ' ', 'x', '\0'};
    // A fixed seed makes the 3000 damaged files the same on every run. An exception of any other
    // type escapes the try and fails the test.
    std::mt19937 rng(2024);
    int reported = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string damaged = golden;
        damaged[rng() % damaged.size()] = replacements[rng() % sizeof replacements];
        std::istringstream in(damaged);
        TImportObject import(in);
        try {
            import.LoadTransportableFile();
            EXPECT_TRUE(import.Complete());
        } catch (const EZTImportDataBaseError&) {
            EXPECT_FALSE(import.Complete());
            ++reported;
        }
    }
    // At least one of the damaged files must be reported, so the reader cannot simply accept every
    // input.
    EXPECT_GT(reported, 0);
}

TEST_F(BackupFile, FieldsOutsideTheirRecordsAreRefused) {
    const std::string root = "<ZT_TRANSPORTABLE_FILE>\r\n";
    const std::string rootEnd = "</ZT_TRANSPORTABLE_FILE>\r\n";
    // Each case is a file with a record element before the root, or a field element with no record
    // around it. section is the name the message must give, and contacts is how many contacts stay
    // loaded.
    struct Case {
        std::string file;
        const char* section;
        size_t contacts;
    } cases[] = {
        {"<contact_record id=\"x\"></contact_record>" + root + rootEnd, "контакты", 0},
        {"<memo_record name=\"x\"></memo_record>" + root + rootEnd, "заметки", 0},
        {"<reminder_record action=\"1\"></reminder_record>" + root + rootEnd, "задания", 0},
        {root + "<contact_record fio=\"a\"></contact_record><comment>x</comment>" + rootEnd,
         "контакты", 1},
        {root + "<phones>1</phones>" + rootEnd, "контакты", 0},
        {root + "<text>x</text>" + rootEnd, "заметки", 0},
        {root + "<actiontext>x</actiontext>" + rootEnd, "задания", 0},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.file);
        TImportObject import(in);
        try {
            import.LoadTransportableFile();
            ADD_FAILURE() << c.file;
        } catch (const EZTImportDataBaseError& e) {
            EXPECT_EQ(e.what(), W("Файл резервной копии поврежден или имеет неверный формат.\r\n"
                                  "(Раздел \"") + W(c.section) + "\")")
                << c.file;
        }
        EXPECT_FALSE(import.Complete());
        // Records read before the error are not thrown away.
        EXPECT_EQ(import.Contacts().Count(), c.contacts) << c.file;  // loaded records stay
    }
    // Text of a record element outside the root is ignored; a file without a root loads nothing.
    std::istringstream noRoot("<comment>x</comment><contacts count=\"1\"></contacts>");
    TImportObject import(noRoot);
    EXPECT_THROW(import.LoadTransportableFile(), EZTImportDataBaseError);
    EXPECT_EQ(import.Contacts().Count(), 0u);
    EXPECT_EQ(import.Timestamp(), W("(неизвестно)"));
    EXPECT_EQ(import.Program(), W("(неизвестно)"));
}

TEST_F(BackupFile, DamagedValuesTakeTheirDefaults) {
    const TDateTime now = At(2031, 7, 8, 9, 10, 11);
    SetClockOverride(now);
    // Each value here is malformed or missing. The declared count of 99 is neither enforced nor
    // used as a limit, since only the two records present load. Unknown attributes and elements,
    // including the stray one, are skipped.
    std::istringstream in(
        "<ZT_TRANSPORTABLE_FILE synchronization_enabled=\"yes\" unknown=\"1\">\r\n"
        "<contacts count=\"99\" fileversion=\"1\">\r\n"
        "<contact_record id=\"0a1b2c3d-00abcdef-0a1b2c3e\" display_style=\"x\" flag=\"\" icon=\"7\" "
        "creation=\"2023-02-30 00:00:00\" spec=\"junk\" modification=\"2020-01-01 01:02\">\r\n"
        "<unknown>ignored</unknown>\r\n"
        "</contact_record>\r\n"
        "<contact_record fio=\"no id\"></contact_record>\r\n"
        "</contacts>\r\n"
        "<memos><memo_record id=\"0B000000-00000002-0B000001\" modification=\"\"></memo_record></memos>\r\n"
        "<reminders><reminder_record modification=\"bad\" recurring=\"z\" sun=\"2\" mon=\"1\">\r\n"
        "</reminder_record></reminders>\r\n"
        "<stray attr=\"1\">text</stray>\r\n"
        "</ZT_TRANSPORTABLE_FILE>");
    auto import = Load(in);
    // Only "1" turns synchronization on; "yes" leaves it off.
    EXPECT_FALSE(import->SynchronizationEnabled());
    EXPECT_EQ(import->Timestamp(), W("(неизвестно)"));
    ASSERT_EQ(import->Contacts().Count(), 2u);
    const TAddressRecord& c = *import->Contacts()[0];
    // A lowercase identifier is not accepted as valid and gets a new one.
    EXPECT_TRUE(IsValidRecordID(c.id));  // a malformed identifier is replaced
    EXPECT_NE(c.id, "0a1b2c3d-00abcdef-0a1b2c3e");
    EXPECT_EQ(c.display_style, 0);
    EXPECT_EQ(c.icon, 7);
    // An impossible date (30 February) and plain junk both take the pinned current time.
    EXPECT_DOUBLE_EQ(c.creation, now);
    EXPECT_DOUBLE_EQ(c.spec, now);
    // A time without seconds is still read, with the seconds set to zero.
    EXPECT_DOUBLE_EQ(c.modification, At(2020, 1, 1, 1, 2, 0));
    EXPECT_EQ(c.group, W("(группа по умолчанию)"));
    EXPECT_EQ(import->Contacts()[1]->id, "");  // a missing identifier stays missing
    ASSERT_EQ(import->Memos().Count(), 1u);
    EXPECT_DOUBLE_EQ(import->Memos()[0]->modification, now);
    ASSERT_EQ(import->Tasks().Count(), 1u);
    const TReminderRecord& t = *import->Tasks()[0];
    // Unlike contacts and memos, a bad reminder time falls back to zero and not to the current
    // time.
    EXPECT_DOUBLE_EQ(t.modification, 0.0);
    EXPECT_EQ(t.recurring, 0);
    // Only "1" sets a day flag; "2" leaves it false.
    EXPECT_FALSE(t.sun);
    EXPECT_TRUE(t.mon);
    EXPECT_EQ(t.group, W("(группа по умолчанию)"));

    // Loading again starts afresh.
    import->LoadTransportableFile();
    // The count stays at 2 and does not double, so a second load does not add to the records of
    // the first.
    EXPECT_EQ(import->Contacts().Count(), 2u);
}

TEST(BackupFileOnDisk, IsWrittenWholeWithOwnerOnlyAccess) {
    kvtest::TempDir dir;
    const auto file = dir / "bkp2024-03-09.ztb";
    // The second save replaces the first completely, and the file ends up readable and writable by
    // its owner only.
    SaveTransportableFile(file, "old");
    SaveTransportableFile(file, W("новое\r\n"));
    EXPECT_EQ(kvtest::ReadFileBytes(file), W("новое\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A target that cannot be replaced leaves everything as it was, with no temporary file.
    const auto busy = dir / "busy.ztb";
    // A directory with content stands where the file would go, so it cannot be replaced; its
    // content must survive the failed save.
    std::filesystem::create_directory(busy);
    std::filesystem::create_directory(busy / "keep");
    EXPECT_THROW(SaveTransportableFile(busy, "data"), Exception);
    EXPECT_TRUE(std::filesystem::is_directory(busy / "keep"));
    EXPECT_THROW(SaveTransportableFile(dir / "missing" / "x.ztb", "data"), Exception);
    {
        ScopedFileFaults full{{FileStep::Write, ENOSPC, ".ztb", 3}};
        EXPECT_THROW(SaveTransportableFile(file, std::string(1000, 'x')), EFileError);
    }
    EXPECT_EQ(kvtest::ReadFileBytes(file), W("новое\r\n"));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    // Exactly two entries means no temporary file is left behind by any of the failed saves.
    EXPECT_EQ(entries, 2);  // the backup file and the folder in the way
}

TEST(BackupFileOnDisk, DailyNameInTheChosenOrTheDataFolder) {
    kvtest::TempDir dir;
    const auto data = dir / "data";
    const auto chosen = dir / "копии";
    std::filesystem::create_directories(chosen);
    const TDateTime day = At(2024, 3, 9, 23, 59, 59);
    // The name uses only the date, so 23:59:59 still gives the 9 March file.
    EXPECT_EQ(DailyBackupFileName(day), "bkp2024-03-09.ztb");
    // The padding checks that the chosen folder is trimmed before use.
    const std::string chosenText = W("  " + chosen.string() + " ");
    EXPECT_EQ(BackupFileName(chosenText, data, day), chosen / "bkp2024-03-09.ztb");
    // An empty or blank choice, or a folder that does not exist, falls back to the data folder.
    // The data folder is used even though it is never created here.
    EXPECT_EQ(BackupFileName("", data, day), data / "bkp2024-03-09.ztb");
    EXPECT_EQ(BackupFileName("   ", data, day), data / "bkp2024-03-09.ztb");
    EXPECT_EQ(BackupFileName((dir / "absent").string(), data, day), data / "bkp2024-03-09.ztb");
}
