#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "testdata/datagen.h"
#include "core/datafile.h"
#include "core/durable_file.h"
#include "core/lock_file.h"
#include "core/rc5.h"
#include "core/record_id.h"
#include "core/settings_pool.h"
#include "kv_strings.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::ReadFileBytes;
using kvtest::TempDir;
using kvtest::W;

namespace {

// The plain stream spelled out byte by byte, without the program's writer:
// every scalar twice, little-endian; strings once after their doubled length.
struct Plain {
    std::string b;

    template <class T>
    Plain& Twice(T v) {
        char buf[sizeof v];
        std::memcpy(buf, &v, sizeof v);
        b.append(buf, sizeof v).append(buf, sizeof v);
        return *this;
    }
    Plain& I(std::int32_t v) { return Twice(v); }
    Plain& B(std::uint8_t v) { return Twice(v); }
    Plain& D(double v) { return Twice(v); }
    Plain& S(const std::string& s) {
        I(std::int32_t(s.size()));
        b += s;
        return *this;
    }
    Plain& L(const std::vector<std::string>& items) {
        I(std::int32_t(items.size()));
        for (const auto& s : items) S(s);
        return *this;
    }
    Plain& Raw(const std::string& bytes) {
        b += bytes;
        return *this;
    }
};

const std::string kId1 = "00000001-00000002-00000003";
const std::string kId2 = "00000004-00000005-00000006";
const std::string kId3 = "00000007-00000008-00000009";

// Contact fields in stored order; dates from version 10, style from 11.
void Contact(Plain& p, int version, const std::string& fio, const std::string& id) {
    p.I(3).S(fio).S(W("\"Москва\tдом\"")).L({W("+7 495 1\tрабочий"), "2"}).L({"a@b.ru\t"}).L({})
        .S(W("примечание\r\nвторая строка")).D(40000.5).D(40001.25).D(40002.75).L({W("ИНН\t77")})
        .S("a@b.ru").S("2").S("").S(W("Друзья\\Школа")).S(id);
    if (version > 9) p.L({W("2000\t5\t9\t0\t0\tДень")});
    if (version > 10) p.I(0x0102);
}

void Memo(Plain& p, int version, const std::string& id) {
    p.D(41000.5).S(W("текст заметки")).S(W("Работа")).S(W("Заметка")).S(id);
    if (version > 10) p.I(3);
}

// A message task of the daily kind with the given flags integer.
void DailyTask(Plain& p, int version, std::int32_t flags, const std::string& id) {
    p.S(W("Позвонить") + std::string(1, '\0') + "ASSOC").I(flags).B(1).S("ring.wav").I(kDaily);
    p.D(42000.375).S(id);
    if (version > 10) p.I(2);
    if (version >= 15) p.S(W("Дом"));
}

std::string Flags(size_t n, std::initializer_list<size_t> chosen) {
    std::string s(n, '\0');
    for (size_t i : chosen) s[i] = 1;
    return s;
}

void DayTask(Plain& p, std::int32_t kind, const std::string& raw, const std::string& id) {
    p.S("x" + std::string(1, '\0')).I(0).B(0).I(kind).Raw(raw).D(42000.5).S(id).I(0).S("");
}

void WriteEnciphered(const std::filesystem::path& folder, const std::string& plain,
                     const std::string& key = kDefaultDataFileKey) {
    std::string cipher;
    RC5EncryptStream(plain, cipher, key);
    std::ofstream(folder / kDataFileName, std::ios::binary) << cipher;
}

std::string Deciphered(const std::filesystem::path& file) {
    std::string plain;
    RC5DecryptStream(ReadFileBytes(file), plain, kDefaultDataFileKey);
    return plain;
}

std::string LoadError(const std::filesystem::path& folder, DataFileContents& out,
                      const std::string& key = kDefaultDataFileKey) {
    try {
        LoadDataFile(folder, key, out);
    } catch (const EReadError& e) {
        return e.what();
    }
    return "(loaded)";
}

std::string HexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

mode_t ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

}  // namespace

TEST(DataFile, EmptyDataSetIsTheGoldenFile) {
    TempDir dir;
    DataFileContents empty;
    bool backup = true;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, empty, backup));

    const std::string golden = Plain().I(15).I(0).I(0).I(0).I(0).b;
    std::string expected;
    RC5EncryptStream(golden, expected, "ZQ for Unix8, Sampletext (x) by Qwer T. Yuiopas (QTY)");
    EXPECT_EQ(ReadFileBytes(dir / kDataFileName), expected);
    EXPECT_EQ(ModeOf(dir / kDataFileName), 0600u);
    // The same file worked out apart from this program's cipher: RC5-32/12
    // keyed with the whole 256-byte buffer, five CBC blocks from a zero vector.
    EXPECT_EQ(HexOf(ReadFileBytes(dir / kDataFileName)),
              "B5DD15D5C2526AFE061BFBAC9928CE608EE75126F70BBC03502CEAAE2930838C5B26E4C7B9B5D28F");

    TMemoryStream enciphered, deciphered;
    ASSERT_TRUE(EncryptDataStream(TMemoryStream(golden), enciphered, kDefaultDataFileKey));
    EXPECT_EQ(enciphered.Bytes(), expected);
    EXPECT_EQ(enciphered.Position(), 0u);
    ASSERT_TRUE(DecryptDataStream(enciphered, deciphered, kDefaultDataFileKey));
    EXPECT_EQ(deciphered.Bytes(), golden);
    EXPECT_FALSE(backup);
    EXPECT_FALSE(std::filesystem::exists(dir / "Zt.zt.tmp"));
}

// Files of several versions, each laid out by hand from the format table.
TEST(DataFile, ReadsEveryVersionLayout) {
    for (int version : {9, 10, 11, 12, 15, 16}) {
        SCOPED_TRACE(version);
        TempDir dir;
        Plain p;
        p.I(version).L({"onGuard=0", "Unknown=kept"});
        p.I(1);
        Contact(p, version, W("Иванов Иван"), kId1);
        p.I(1);
        Memo(p, version, kId2);
        // Flags 1|4|8: a program task, paused from version 12 on; before that
        // the whole integer is the action.
        p.I(1);
        DailyTask(p, version, 1 | 4 | 8, kId3);
        WriteEnciphered(dir.path(), p.b);

        DataFileContents c;
        ASSERT_EQ(LoadError(dir.path(), c), "(loaded)");
        EXPECT_EQ(c.version, version);
        EXPECT_EQ(c.IsNewerFormat(), version > 15);
        EXPECT_EQ(c.settings, (StringList{"onGuard=0", "Unknown=kept"}));

        ASSERT_EQ(c.contacts.Count(), 1u);
        const TAddressRecord& a = *c.contacts[0];
        EXPECT_EQ(a.icon, 3);
        EXPECT_EQ(a.fio, W("Иванов Иван"));
        EXPECT_EQ(a.address, W("\"Москва\tдом\""));
        EXPECT_EQ(a.phones, (StringList{W("+7 495 1\tрабочий"), "2"}));
        EXPECT_EQ(a.emails, StringList{"a@b.ru\t"});
        EXPECT_TRUE(a.webs.empty());
        EXPECT_EQ(a.comment, W("примечание\r\nвторая строка"));
        EXPECT_EQ(a.spec, 40000.5);
        EXPECT_EQ(a.creation, 40001.25);
        EXPECT_EQ(a.modification, 40002.75);
        EXPECT_EQ(a.additions, StringList{W("ИНН\t77")});
        EXPECT_EQ(a.default_mail, "a@b.ru");
        EXPECT_EQ(a.default_dial, "2");
        EXPECT_EQ(a.group, W("Друзья\\Школа"));
        EXPECT_EQ(a.id, kId1);
        EXPECT_EQ(a.dates, version > 9 ? StringList{W("2000\t5\t9\t0\t0\tДень")} : StringList{});
        EXPECT_EQ(a.display_style, version > 10 ? 0x0102 : 0);

        ASSERT_EQ(c.memos.Count(), 1u);
        const TMemosRecord& m = *c.memos[0];
        EXPECT_EQ(m.modification, 41000.5);
        EXPECT_EQ(m.text, W("текст заметки"));
        EXPECT_EQ(m.group, W("Работа"));
        EXPECT_EQ(m.name, W("Заметка"));
        EXPECT_EQ(m.id, kId2);
        EXPECT_EQ(m.display_style, version > 10 ? 3 : 0);

        ASSERT_EQ(c.tasks.Count(), 1u);
        const TReminderRecord& t = *c.tasks[0];
        EXPECT_EQ(t.actiontext, W("Позвонить"));
        EXPECT_EQ(t.association, "ASSOC");
        EXPECT_EQ(t.action, version >= 12 ? 1 : 13);
        EXPECT_EQ(t.paused, version >= 12);
        EXPECT_FALSE(t.autodelete);  // bit 3 counts for message tasks only
        EXPECT_TRUE(t.playsound);
        EXPECT_EQ(t.soundfile, "ring.wav");
        EXPECT_EQ(t.recurring, kDaily);
        EXPECT_EQ(t.modification, 42000.375);
        EXPECT_EQ(t.id, kId3);
        EXPECT_EQ(t.display_style, version > 10 ? 2 : 0);
        EXPECT_EQ(t.group, version >= 15 ? W("Дом") : LoadStr(Str::TaskDefaultGroup));
        EXPECT_EQ(LoadStr(Str::TaskDefaultGroup), W("(группа по умолчанию)"));
    }
}

// Day sets are stored raw, once; the save writes back the hand-made bytes.
TEST(DataFile, TaskDaySetsAndWriterMatchTheHandMadeLayout) {
    TempDir dir;
    Plain p;
    p.I(15).L({"Key=value"}).I(1);
    Contact(p, 15, "Smith", kId1);
    p.I(1);
    Memo(p, 15, kId2);
    p.I(4);
    DayTask(p, kWeekDays, Flags(7, {1, 6}), "00000001-00000000-00000001");
    DayTask(p, kMonthDays, Flags(31, {0, 30}), "00000001-00000000-00000002");
    DayTask(p, kYearDays, Flags(366, {0, 59, 365}), "00000001-00000000-00000003");
    DayTask(p, kMonthDays, Flags(31, {}), "00000001-00000000-00000004");
    WriteEnciphered(dir.path(), p.b);

    DataFileContents c;
    ASSERT_EQ(LoadError(dir.path(), c), "(loaded)");
    ASSERT_EQ(c.tasks.Count(), 4u);
    const auto& week = *c.tasks[0];
    EXPECT_TRUE(week.mon && week.sat);
    EXPECT_FALSE(week.sun || week.tue || week.wed || week.thu || week.fri);
    EXPECT_EQ(week.mdays, "");
    EXPECT_EQ(c.tasks[1]->mdays, "0131");
    EXPECT_FALSE(c.tasks[1]->mon);
    EXPECT_EQ(c.tasks[2]->ydays, "001060366");
    EXPECT_EQ(c.tasks[3]->mdays, "");

    bool backup = false;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup));
    EXPECT_EQ(Deciphered(dir / kDataFileName), p.b);
}

TEST(DataFile, CipherKeyComesFromTheSettingsFile) {
    TempDir dir;
    SetIniFolder(dir.path());
    EXPECT_EQ(DataFileKey(), kDefaultDataFileKey);
    FlushIniFiles();
    EXPECT_NE(ReadFileBytes(GetIniFileName()).find(std::string("DataFileKey=") + kDefaultDataFileKey),
              std::string::npos);
    IniWriteString(GetIniFileName(), "Global Settings", "DataFileKey", "another key");
    EXPECT_EQ(DataFileKey(), "another key");
    SetIniFolder({});
}

TEST(DataFile, SettingsKeysAndHistories) {
    StringList settings = {"PWD=$argon2id$x", "Custom=1", "PhoneHistory=old"};
    DataFileSaveKeys keys;
    keys.treeSettings = "1011";
    keys.histories.phone = {"+7 1", W("8 495 Иванов")};
    keys.histories.web = {"http://a.ru"};
    keys.additionFields = "QUJD";
    keys.groups = W("Друзья,\"Работа\\Отдел кадров\"");
    StoreSaveKeys(settings, keys, EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0));

    EXPECT_EQ(GetValue(settings, "PWD"), "$argon2id$x");
    EXPECT_EQ(GetValue(settings, "Custom"), "1");
    EXPECT_EQ(GetValue(settings, "LastSaveDateTime"), "05.03.2024 7:08:09");
    EXPECT_EQ(GetValue(settings, "PhoneHistory"), W("\"+7 1\",\"8 495 Иванов\""));
    EXPECT_EQ(IndexOfName(settings, "MailHistory"), -1);  // empty values drop the key
    EXPECT_EQ(GetValue(settings, "TreeSettings"), "1011");
    EXPECT_EQ(GetValue(settings, "AdditionFields"), "QUJD");
    EXPECT_EQ(GetValue(settings, "Groups_stg"), keys.groups);

    const DataFileHistories h = ReadHistories(settings);
    EXPECT_EQ(h.phone, keys.histories.phone);
    EXPECT_TRUE(h.mail.empty());
    EXPECT_EQ(h.web, keys.histories.web);
    EXPECT_TRUE(h.manualPhone.empty());
}

TEST(DataFile, DamagedFilesRaiseTheReadError) {
    const std::string readError = LoadStr(Str::RecStreamReadError);
    auto withOneContact = [](int version) {
        Plain p;
        p.I(version).L({});
        p.I(1);
        Contact(p, 15, "A", kId1);
        return p;
    };
    std::string mismatchedCount = Plain().I(15).L({}).b;
    mismatchedCount += std::string("\x01\0\0\0\x02\0\0\0", 8);

    struct Case { const char* name; std::string plain; };
    const Case cases[] = {
        {"version copies differ", std::string("\x0f\0\0\0\x0e\0\0\0", 8) + Plain().I(0).I(0).I(0).I(0).b},
        {"count copies differ", mismatchedCount},
        {"double copies differ", [] {
             Plain p;
             p.I(15).L({}).I(0).I(1);
             p.Twice(1.0).b.back() ^= 1;
             return p.b;
         }()},
        {"huge string length", Plain().I(15).I(1).I(0x7fffffff).b + std::string(64, 'x')},
        {"negative count", Plain().I(15).L({}).I(-1).I(0).I(0).b},
        {"count beyond the data", Plain().I(15).L({}).I(0x7fffffff).b + std::string(100, '\0')},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteEnciphered(dir.path(), c.plain);
        DataFileContents out;
        EXPECT_EQ(LoadError(dir.path(), out), readError);
    }

    // Every cut of a whole file fails cleanly, wherever it falls.
    Plain whole = withOneContact(15);
    whole.I(1);
    Memo(whole, 15, kId2);
    whole.I(1);
    DailyTask(whole, 15, 0, kId3);
    for (size_t cut = 0; cut < whole.b.size(); ++cut) {
        TempDir dir;
        WriteEnciphered(dir.path(), whole.b.substr(0, cut));
        DataFileContents out;
        ASSERT_EQ(LoadError(dir.path(), out), readError) << "cut at " << cut;
    }

    // A file enciphered under another key reads as damage, not as success.
    TempDir dir;
    WriteEnciphered(dir.path(), whole.b, "another key");
    DataFileContents out;
    EXPECT_EQ(LoadError(dir.path(), out), readError);
    EXPECT_EQ(LoadError(dir.path(), out, "another key"), "(loaded)");

    // Records read before the failure stay for the caller to clear.
    Plain two = withOneContact(15);
    two.b.replace(two.b.find(std::string("\x01\0\0\0\x01\0\0\0", 8), 8), 8,
                  std::string("\x02\0\0\0\x02\0\0\0", 8));
    Contact(two, 15, "B", kId2);
    two.b.resize(two.b.size() - 4);
    WriteEnciphered(dir.path(), two.b);
    EXPECT_EQ(LoadError(dir.path(), out), readError);
    ASSERT_EQ(out.contacts.Count(), 1u);
    EXPECT_EQ(out.contacts[0]->fio, "A");
}

// A file of some megabytes is built on several threads; it must come out as
// the serial reader gives it, damage included.
TEST(DataFile, LargeFileLoadsExactlyAsTheSerialReader) {
    DataFileContents data;
    kvtestdata::DataGenerator().Fill(data, 3000);
    TMemoryStream original;
    WriteDataStream(original, data);
    ASSERT_GT(original.Size(), 3u * 512 * 1024);  // well past the size loaded on one thread

    TempDir dir;
    WriteEnciphered(dir.path(), original.Bytes());
    DataFileContents loaded;
    ASSERT_EQ(LoadError(dir.path(), loaded), "(loaded)");
    EXPECT_EQ(loaded.contacts.Count(), 3000u);
    EXPECT_EQ(loaded.memos.Count(), 300u);
    EXPECT_EQ(loaded.tasks.Count(), 300u);
    TMemoryStream again;
    WriteDataStream(again, loaded);
    EXPECT_TRUE(again.Bytes() == original.Bytes());

    // Where contact 2000 ends, its doubled display style gets two copies that
    // differ: only the record's own reader sees that.
    TMemoryStream prefix;
    DataFileContents first;
    first.settings = data.settings;
    StreamWriteInteger(kDataFormatVersion, prefix);
    StreamWriteStrings(data.settings, prefix);
    StreamWriteInteger(3000, prefix);
    for (size_t i = 0; i <= 2000; ++i) data.contacts[i]->SaveToStream(prefix);
    std::string damaged = original.Bytes();
    damaged[prefix.Size() - 1] ^= 0x40;
    WriteEnciphered(dir.path(), damaged);
    EXPECT_EQ(LoadError(dir.path(), loaded), LoadStr(Str::RecStreamReadError));
    ASSERT_EQ(loaded.contacts.Count(), 2000u);
    EXPECT_EQ(loaded.contacts[1999]->id, data.contacts[1999]->id);

    // A cut in the middle: the records wholly before it stay.
    WriteEnciphered(dir.path(), original.Bytes().substr(0, prefix.Size() + 100));
    EXPECT_EQ(LoadError(dir.path(), loaded), LoadStr(Str::RecStreamReadError));
    EXPECT_EQ(loaded.contacts.Count(), 2001u);
}

// The parallel load reads and deciphers a file in pieces of a mebibyte and
// builds its records in batches.  Files that end just past a piece boundary
// (the last piece only a tail shorter than a block, or a block and a tail)
// or exactly on one load as the serial reader reads them; a damaged last
// record is reported with every record before it kept, and the stamps of a
// record in the middle still count.
TEST(DataFile, ParallelLoadAtPieceBoundariesAndWithADamagedTail) {
    constexpr size_t kPiece = 1024 * 1024;
    DataFileContents data;
    kvtestdata::DataGenerator().Fill(data, 3000);
    const std::string ahead = "00000001-00000002-" + IntToBase36(8, 2'000'000'000'000);
    data.contacts[1500]->id = ahead;
    TMemoryStream unpadded;
    WriteDataStream(unpadded, data);
    const size_t pieces = unpadded.Size() / kPiece + 1;
    ASSERT_GE(pieces, 2u);

    for (size_t extra : {size_t(0), size_t(3), size_t(13)}) {
        SCOPED_TRACE(extra);
        // A setting "Pad=xx..x" (doubled length, then the text) brings the
        // stream to the size wanted; the records follow as they were.
        TMemoryStream header, paddedHeader;
        StreamWriteInteger(kDataFormatVersion, header);
        StreamWriteStrings(data.settings, header);
        StringList settings = data.settings;
        settings.push_back("Pad=" + std::string(pieces * kPiece + extra - unpadded.Size() - 8 - 4, 'x'));
        StreamWriteInteger(kDataFormatVersion, paddedHeader);
        StreamWriteStrings(settings, paddedHeader);
        const std::string whole = paddedHeader.Bytes() + unpadded.Bytes().substr(header.Size());
        const size_t target = pieces * kPiece + extra;
        ASSERT_EQ(whole.size(), target);

        TempDir dir;
        WriteEnciphered(dir.path(), whole);
        ResetRecordStamps();
        DataFileContents loaded;
        ASSERT_EQ(LoadError(dir.path(), loaded), "(loaded)");
        EXPECT_GT(RecordStampOfID(NewRecordID()), RecordStampOfID(ahead));
        TMemoryStream again;
        WriteDataStream(again, loaded);
        EXPECT_TRUE(again.Bytes() == whole);

        // The second copy of the last task's group length changed.
        std::string damaged = whole;
        damaged[damaged.size() - data.tasks[299]->group.size() - 4] ^= 0x01;
        WriteEnciphered(dir.path(), damaged);
        EXPECT_EQ(LoadError(dir.path(), loaded), LoadStr(Str::RecStreamReadError));
        EXPECT_EQ(loaded.contacts.Count(), 3000u);
        EXPECT_EQ(loaded.memos.Count(), 300u);
        EXPECT_EQ(loaded.tasks.Count(), 299u);
    }
}

TEST(DataFile, MissingFileNamesTheFile) {
    TempDir dir;
    DataFileContents out;
    const std::string file = (dir / kDataFileName).string();
    EXPECT_EQ(LoadError(dir.path(), out), W("Невозможно прочитать файл данных: \"") + file + "\".");
}

TEST(DataFile, FirstSaveOfTheRunKeepsTheStartingFileAsBackup) {
    TempDir dir;
    DataFileContents c;
    auto contact = std::make_unique<TAddressRecord>();
    contact->fio = "start";
    c.contacts.Add(std::move(contact));
    bool unused = false;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, unused));
    const std::string atStart = ReadFileBytes(dir / kDataFileName);
    ::chmod((dir / kDataFileName).c_str(), 0644);  // as a copy from elsewhere may be

    bool makeBackupCopy = true;
    c.contacts[0]->fio = "first";
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, makeBackupCopy));
    EXPECT_FALSE(makeBackupCopy);
    EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), atStart);
    EXPECT_EQ(ModeOf(dir / kBackupFileName), 0600u);

    c.contacts[0]->fio = "second";
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, makeBackupCopy));
    EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), atStart);

    DataFileContents back;
    LoadDataFile(dir.path(), kDefaultDataFileKey, back);
    ASSERT_EQ(back.contacts.Count(), 1u);
    EXPECT_EQ(back.contacts[0]->fio, "second");
    EXPECT_EQ(ModeOf(dir / kDataFileName), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir / "Zt.zt.tmp"));
}

// Without a data file to take its place, the backup copy of an earlier run
// is the only copy left: the first save leaves it.
TEST(DataFile, FirstSaveWithoutADataFileKeepsTheOldBackup) {
    TempDir dir;
    kvtest::WriteCp1251File(dir / kBackupFileName, "earlier run");
    DataFileContents c;
    bool makeBackupCopy = true;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, makeBackupCopy));
    EXPECT_FALSE(makeBackupCopy);
    EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), "earlier run");
    DataFileContents back;
    EXPECT_EQ(LoadError(dir.path(), back), "(loaded)");
}

// A failed first save leaves both files exactly as they were, the final
// rename included, and the next good save still makes the backup copy.
TEST(DataFile, FailedSaveLeavesTheDataFileAndBackupAlone) {
    const FileFault faults[] = {
        {FileStep::Open, EACCES},
        {FileStep::Write, ENOSPC, "", 5},
        {FileStep::Sync, EIO},
        {FileStep::Rename, EACCES, kDataFileName},
    };
    for (const FileFault& fault : faults) {
        SCOPED_TRACE(int(fault.step));
        TempDir dir;
        DataFileContents c;
        c.settings = {"run=1"};
        bool unused = false;
        ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, unused));
        kvtest::WriteCp1251File(dir / kBackupFileName, "earlier backup");
        const std::string before = ReadFileBytes(dir / kDataFileName);

        c.settings = {"run=2"};
        bool makeBackupCopy = true;
        {
            ScopedFileFaults failing{fault};
            EXPECT_THROW(SaveDataFile(dir.path(), kDefaultDataFileKey, c, makeBackupCopy), EFileError);
        }
        EXPECT_EQ(ReadFileBytes(dir / kDataFileName), before);
        EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), "earlier backup");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
        EXPECT_TRUE(makeBackupCopy);

        ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, makeBackupCopy));
        EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), before);
        EXPECT_FALSE(makeBackupCopy);
    }
}

// Where no hard link can be made, the backup copy is a copy; a backup that
// cannot be made at all costs the backup, not the save, and is tried again.
TEST(DataFile, BackupCopyWithoutHardLinks) {
    TempDir dir;
    DataFileContents c;
    bool unused = false;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, unused));
    const std::string atStart = ReadFileBytes(dir / kDataFileName);
    c.settings = {"run=2"};
    bool makeBackupCopy = true;
    {
        ScopedFileFaults noLinks{{FileStep::Link, EXDEV}, {FileStep::Write, ENOSPC, "~zt"}};
        ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, makeBackupCopy));
    }
    EXPECT_TRUE(makeBackupCopy);
    EXPECT_FALSE(std::filesystem::exists(dir / kBackupFileName));
    const std::string second = ReadFileBytes(dir / kDataFileName);
    {
        ScopedFileFaults noLinks{{FileStep::Link, EXDEV}};
        ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, makeBackupCopy));
    }
    EXPECT_FALSE(makeBackupCopy);
    EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), second);
    EXPECT_EQ(ModeOf(dir / kBackupFileName), 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// "Zt.zt" as a link to a file elsewhere is saved into that file: the link
// stays a link, the backup copy is a file of its own in the data folder, and
// the file elsewhere keeps its place.
TEST(DataFile, ADataFileLinkIsSavedThrough) {
    TempDir dir, synced;
    DataFileContents c;
    c.settings = {"run=1"};
    bool unused = false;
    ASSERT_TRUE(SaveDataFile(synced.path(), kDefaultDataFileKey, c, unused));
    const std::string atStart = ReadFileBytes(synced / kDataFileName);
    std::filesystem::create_symlink(synced / kDataFileName, dir / kDataFileName);

    c.settings = {"run=2"};
    bool makeBackupCopy = true;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, makeBackupCopy));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / kDataFileName));
    EXPECT_FALSE(std::filesystem::is_symlink(dir / kBackupFileName));
    EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), atStart);
    DataFileContents back;
    LoadDataFile(synced.path(), kDefaultDataFileKey, back);
    EXPECT_EQ(back.settings, StringList{"run=2"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(synced.path()), {}), 1);
}

// The backup copy of the save that replaced a clear password by its hash
// holds the hash too, and nothing else of the old file changes.
TEST(DataFile, ClearPasswordDoesNotSurviveInTheBackupCopy) {
    TempDir dir;
    DataFileContents c;
    c.settings = {"onGuard=FLPSPV", "PWD=secret", "Other=kept"};
    auto memo = std::make_unique<TMemosRecord>();
    memo->text = "memo at start";
    c.memos.Add(std::move(memo));
    bool unused = false;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, unused));

    DataFileContents loaded;
    LoadDataFile(dir.path(), kDefaultDataFileKey, loaded);
    EXPECT_TRUE(loaded.clearPasswordOnDisk);
    SetValue(loaded.settings, "PWD", "$argon2id$v=19$hash");
    loaded.memos[0]->text = "memo edited";
    bool makeBackupCopy = true;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, loaded, makeBackupCopy));

    const std::string backup = Deciphered(dir / kBackupFileName);
    EXPECT_EQ(backup.find("secret"), std::string::npos);
    std::filesystem::rename(dir / kBackupFileName, dir / kDataFileName);
    DataFileContents old;
    LoadDataFile(dir.path(), kDefaultDataFileKey, old);
    EXPECT_EQ(old.settings, (StringList{"onGuard=FLPSPV", "PWD=$argon2id$v=19$hash", "Other=kept"}));
    ASSERT_EQ(old.memos.Count(), 1u);
    EXPECT_EQ(old.memos[0]->text, "memo at start");
}

// Stamps of a file saved while the clock ran ahead: an edit after loading it
// must still be newer than every saved copy.
TEST(DataFile, StampsAfterALoadAreAboveTheLoadedOnes) {
    TempDir dir;
    const std::string ahead = "00000001-00000002-" + IntToBase36(8, 2'000'000'000'000);
    DataFileContents c;
    auto memo = std::make_unique<TMemosRecord>();
    memo->SetId(ahead);
    c.memos.Add(std::move(memo));
    bool unused = false;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, unused));
    ResetRecordStamps();

    DataFileContents back;
    LoadDataFile(dir.path(), kDefaultDataFileKey, back);
    EXPECT_GT(RecordStampOfID(NewRecordID()), RecordStampOfID(ahead));
}

TEST(DataFile, NewerFormatIsNeverSavedOver) {
    TempDir dir;
    WriteEnciphered(dir.path(), Plain().I(16).L({"FutureKey=1"}).I(0).I(0).I(0).b);
    const std::string before = ReadFileBytes(dir / kDataFileName);

    DataFileContents c;
    LoadDataFile(dir.path(), kDefaultDataFileKey, c);
    EXPECT_TRUE(c.IsNewerFormat());
    bool makeBackupCopy = true;
    EXPECT_FALSE(SaveDataFile(dir.path(), kDefaultDataFileKey, c, makeBackupCopy));
    EXPECT_EQ(ReadFileBytes(dir / kDataFileName), before);
    EXPECT_FALSE(std::filesystem::exists(dir / kBackupFileName));
}

TEST(DataDirectoryLock, WritesItsLineAndRemovesTheFileAtUnlock) {
    TempDir dir;
    SetClockOverride(EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5, 0));
    // A stale file of a crashed run, readable by all.
    kvtest::WriteCp1251File(dir / kLockFileName, "old line that is rather long\r\n");
    ::chmod((dir / kLockFileName).c_str(), 0644);
    {
        DataDirectoryLock lock;
        ASSERT_TRUE(lock.LockDataDirectory(dir.path(), "/opt/kvarnel/kvarnel"));
        SetClockOverride(kNoDate);
        EXPECT_EQ(ReadFileBytes(dir / kLockFileName),
                  "Directory locked by \"/opt/kvarnel/kvarnel\" at 02.01.2024 3:04:05.\r\n");
        EXPECT_EQ(ModeOf(dir / kLockFileName), 0600u);
        lock.UnlockDataDirectory();
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_FALSE(std::filesystem::exists(dir / kLockFileName));
        ASSERT_TRUE(lock.LockDataDirectory(dir.path(), "p"));
    }
    // The destructor lets go.
    EXPECT_FALSE(std::filesystem::exists(dir / kLockFileName));
}

TEST(DataDirectoryLock, AnotherProcessHoldingTheLockIsReported) {
    TempDir dir;
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataDirectoryLock lock;
        const char ok = lock.LockDataDirectory(dir.path(), "child") ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);  // the kernel drops the lock with the process
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    DataDirectoryLock lock;
    EXPECT_FALSE(lock.LockDataDirectory(dir.path(), "parent"));
    EXPECT_FALSE(lock.IsLocked());
    // The holder's file is left as it was.
    EXPECT_NE(ReadFileBytes(dir / kLockFileName).find("\"child\""), std::string::npos);

    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(lock.LockDataDirectory(dir.path(), "parent"));
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// A link in place of the lock file is never opened through: the file it
// names stays as it was.
TEST(DataDirectoryLock, ALinkInPlaceOfTheLockFileIsRefused) {
    TempDir dir, elsewhere;
    kvtest::WriteCp1251File(elsewhere / "precious", "keep me");
    ::chmod((elsewhere / "precious").c_str(), 0644);
    std::filesystem::create_symlink(elsewhere / "precious", dir / kLockFileName);
    DataDirectoryLock lock;
    EXPECT_FALSE(lock.LockDataDirectory(dir.path(), "x"));
    EXPECT_FALSE(lock.HeldByAnother());
    EXPECT_EQ(lock.Error(), ELOOP);
    EXPECT_EQ(ReadFileBytes(elsewhere / "precious"), "keep me");
    EXPECT_EQ(ModeOf(elsewhere / "precious"), 0644u);
}

// A full or read-only folder is reported as that, not as another copy, and
// leaves no empty lock file behind.
TEST(DataDirectoryLock, FailuresOtherThanAnotherCopySayWhat) {
    TempDir dir;
    const std::string folder = dir.path().string();
    {
        ScopedFileFaults full{{FileStep::Write, ENOSPC, kLockFileName}};
        DataDirectoryLock lock;
        EXPECT_FALSE(lock.LockDataDirectory(dir.path(), "x"));
        EXPECT_FALSE(lock.HeldByAnother());
        EXPECT_FALSE(std::filesystem::exists(dir / kLockFileName));
        EXPECT_EQ(lock.FailureText(dir.path()),
                  W("Невозможно заблокировать каталог данных (файл \"") + folder + "/Zt.lck\"): " +
                      W("на диске нет свободного места.\r\nИзменения данных в этом сеансе сохраняться не будут."));
    }
    {
        ScopedFileFaults readOnly{{FileStep::Open, EROFS, kLockFileName}};
        DataDirectoryLock lock;
        EXPECT_FALSE(lock.LockDataDirectory(dir.path(), "x"));
        EXPECT_EQ(lock.Error(), EROFS);
    }
}

// The reasons a user meets when the folder cannot be locked are said in
// Russian; one without words of its own by its number.
TEST(DataDirectoryLock, SystemReasonsPeopleMeetAreSaidInRussian) {
    const struct {
        FileStep step;
        int error;
        const char* reason;  // UTF-8; null: the number
    } cases[] = {
        {FileStep::Open, EACCES, "нет прав доступа"},
        {FileStep::Open, EPERM, "нет прав доступа"},
        {FileStep::Open, EROFS, "файловая система доступна только для чтения"},
        {FileStep::Write, ENOSPC, "на диске нет свободного места"},
        {FileStep::Write, EDQUOT, "превышена дисковая квота пользователя"},
        {FileStep::Open, ENOENT, "файл или каталог не существует"},
        {FileStep::Write, EIO, "ошибка ввода-вывода (возможно, диск неисправен или отключен)"},
        {FileStep::Write, EPROTO, nullptr},
    };
    TempDir dir;
    for (const auto& c : cases) {
        ScopedFileFaults fault{{c.step, c.error, kLockFileName}};
        DataDirectoryLock lock;
        EXPECT_FALSE(lock.LockDataDirectory(dir.path(), "x"));
        const std::string reason = c.reason ? W(c.reason) : W("системная ошибка " + std::to_string(c.error));
        const std::string text = lock.FailureText(dir.path());
        EXPECT_NE(text.find("Zt.lck\"): " + reason + ".\r\n"), std::string::npos) << c.error << ": " << text;
        EXPECT_EQ(text.find(std::strerror(c.error)), std::string::npos) << text;
    }
}

// Temporary files a killed save left are removed once the folder is ours.
TEST(DataDirectoryLock, LeftoverTemporaryFilesGoAtTheNextStart) {
    TempDir dir;
    kvtest::WriteCp1251File(dir / ".kvarnel.ini.kvarnel-tmp.q1W2e3", "half written");
    kvtest::WriteCp1251File(dir / "kvarnel.ini", "kept");
    DataDirectoryLock lock;
    ASSERT_TRUE(lock.LockDataDirectory(dir.path(), "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / ".kvarnel.ini.kvarnel-tmp.q1W2e3"));
    EXPECT_TRUE(std::filesystem::exists(dir / "kvarnel.ini"));
}

// A save enciphers the stream in pieces beside the serialising: the bytes are
// those of the whole stream enciphered at once, and a write that fails after
// several pieces have gone to disk still leaves the old file as it was.
TEST(DataFile, SaveInPiecesWritesTheWholeStreamEnciphered) {
    DataFileContents data;
    kvtestdata::DataGenerator().Fill(data, 6000);
    TMemoryStream plain;
    WriteDataStream(plain, data);
    ASSERT_GT(plain.Size(), 3u * 1024 * 1024);  // several pieces
    std::string expected = plain.Bytes();
    RC5EncryptBuffer(expected, kDefaultDataFileKey);

    TempDir dir;
    bool makeBackupCopy = true;
    ASSERT_TRUE(SaveDataFile(dir.path(), kDefaultDataFileKey, data, makeBackupCopy));
    const std::string saved = ReadFileBytes(dir / kDataFileName);
    EXPECT_TRUE(saved == expected);

    data.settings.push_back("changed=1");
    {
        ScopedFileFaults failing{{FileStep::Write, ENOSPC, "", 2u * 1024 * 1024 + 3}};
        EXPECT_THROW(SaveDataFile(dir.path(), kDefaultDataFileKey, data, makeBackupCopy), EFileError);
    }
    EXPECT_TRUE(ReadFileBytes(dir / kDataFileName) == saved);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}
