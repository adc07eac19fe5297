// What an import reads: regular files only, within the memory the system
// has, UTF-16 files by their mark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exchange/import_input.h"
#include "exchange/vcard_import.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::TempDir;
using kvtest::U;
using kvtest::W;

namespace {

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// The message ReadImportFile refuses the file with ("" when it reads it).
std::string Refusal(const std::filesystem::path& file, std::uint64_t memory = 0) {
    try {
        ReadImportFile(file, memory);
        return {};
    } catch (const Exception& e) {
        return U(e.what());
    }
}

}  // namespace

// A device or a FIFO has no end to read to (and a FIFO would hold the open):
// each is refused by name before anything is read.
TEST(ImportInput, OnlyRegularFilesAreRead) {
    TempDir dir;
    const auto fifo = dir / "pipe.vcf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& file : {std::filesystem::path("/dev/zero"), fifo, dir.path()}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Refusal(file), "\"" + file.string() +
                                     "\" не обычный файл (устройство, канал или папка). "
                                     "Импортировать можно только из обычного файла.");
    }
    EXPECT_NE(Refusal(dir / "missing.vcf").find("Не удалось прочитать файл \"" + (dir / "missing.vcf").string()),
              std::string::npos);
}

// An import holds about three times the file in memory: a file larger than
// a third of what is available is refused before it is read.
TEST(ImportInput, AFileTheMemoryCannotHoldIsRefusedFirst) {
    TempDir dir;
    const auto file = dir / "big.ldif";
    WriteBytes(file, std::string(3 << 20, 'x'));  // 3 MiB
    EXPECT_EQ(Refusal(file, 8u << 20),
              "Файл \"" + file.string() + "\" слишком велик для импорта: 3 МБ. Для него нужно около 9 МБ памяти, "
                                          "а свободно 8 МБ.");
    EXPECT_EQ(Refusal(file, 9u << 20), "");
    EXPECT_EQ(ReadImportFile(file, 0).size(), 3u << 20);  // 0: the system did not tell
}

// When the system promised more than it gives, the allocation fails: the
// user reads why in Russian, not "std::bad_alloc".
TEST(ImportInput, RunningOutOfMemorySaysSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    TempDir dir;
    const auto file = dir / "big.vcf";
    WriteBytes(file, std::string(256u << 20, 'x'));
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit limit{192u << 20, 192u << 20};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
        try {
            ReadImportFile(file, 0);  // 0: the system told nothing, so nothing is refused first
            ::_exit(3);
        } catch (const Exception& e) {
            ::_exit(std::string(e.what()) == ImportOutOfMemoryText() ? 0 : 4);
        } catch (...) {
            ::_exit(5);
        }
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no limit, 3: read whole, 4: another message, 5: another exception";
    EXPECT_EQ(U(ImportOutOfMemoryText()),
              "Для импорта не хватило памяти. Закройте другие программы или разделите файл на части.");
#endif
}

TEST(ImportInput, AvailableMemoryIsWhatTheSystemReports) {
    const struct {
        const char* meminfo;
        std::uint64_t bytes;
    } cases[] = {
        {"MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8000000 kB\nBuffers: 1 kB\n", 8000000ull * 1024},
        {"MemAvailable: 1 kB", 1024},
        {"MemTotal: 5 kB\nMemFree: 4 kB\n", 0},         // an old kernel
        {"XMemAvailable: 5 kB\n", 0},
        {"MemAvailable: lots\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseMemAvailable(c.meminfo), c.bytes) << c.meminfo;
    EXPECT_GT(AvailableMemory(), 0u);
}

TEST(ImportInput, Utf16ByItsMark) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {std::string("\xFF\xFE" "A\0\x16\x04", 6), "A\xD0\x96"},           // LE: "AЖ"
        {std::string("\xFE\xFF\0A\x04\x16", 6), "A\xD0\x96"},              // BE
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},  // a pair: U+1F600
        {std::string("\xFF\xFE\x3D\xD8" "A\0", 6), "\xEF\xBF\xBD" "A"},   // a lone high surrogate
        {std::string("\xFF\xFE" "A", 3), ""},                              // an odd last byte is dropped
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.in), c.out);
    EXPECT_FALSE(HasUtf16Bom("\xEF\xBB\xBF"));
}

// Some programs save address books as UTF-16 with a mark: such a file reads
// like its UTF-8 form, in either byte order.
TEST(ImportInput, Utf16VCardsWrittenByPythonAreImported) {
    TempDir dir;
    const auto script = dir / "write.py";
    std::ofstream(script) << "import vobject, sys\n"
                             "c = vobject.vCard()\n"
                             "c.add('n').value = vobject.vcard.Name(family='Жукова', given='Анна')\n"
                             "c.add('fn').value = 'Жукова Анна'\n"
                             "c.add('tel').value = '+7 812 555'\n"
                             "c.add('url').value = 'https://пример.рф/?a=1,2'\n"
                             "text = c.serialize()\n"
                             "open(sys.argv[1], 'wb').write(text.encode('utf-16'))\n"
                             "open(sys.argv[2], 'wb').write('\\ufeff'.encode('utf-16-be') + text.encode('utf-16-be'))\n";
    const auto le = dir / "le.vcf", be = dir / "be.vcf";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script.string() + " " + le.string() + " " + be.string()).c_str()), 0);
    for (const auto& file : {le, be}) {
        SCOPED_TRACE(file);
        const std::string bytes = ReadImportFile(file);
        TAddressList contacts;
        ASSERT_EQ(ImportVCard(bytes, "G", contacts), 1);
        EXPECT_EQ(contacts[0]->fio, W("Жукова Анна"));
        EXPECT_EQ(contacts[0]->phones, StringList{"+7 812 555\t"});
        EXPECT_EQ(contacts[0]->webs, StringList{W("https://пример.рф/?a=1,2\t")});
    }
}
