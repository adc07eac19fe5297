#pragma once
// Records for the export tests, and a way to read an export back with a
// third-party reader (Debian's python3 and its modules, tidy).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/event_date.h"
#include "core/records.h"
#include "core/reminder.h"
#include "exchange/export_framework.h"
#include "support/cp1251.h"
#include "support/event_dates.h"
#include "support/temp_dir.h"
#include "support/date_at.h"

namespace kvtest {

inline std::string EventItem(int y, int mo, int d, int mode, const std::string& description) {
    return StoredEventDate(y, mo, d, mode, 0, description);
}

// The contact every reader check uses: Cyrillic, a comma, a semicolon, a
// quote, "&" and markup in the name; a remark of two lines, 110 bytes in
// all; three phones; a yearly birthday; two additional fields.
inline std::unique_ptr<kv::TAddressRecord> RichContact() {
    auto c = std::make_unique<kv::TAddressRecord>();
    c->fio = W("Иванов, Пётр; \"Петя\" & <script>alert(1)</script>");
    c->group = W("Друзья\\Школа");
    c->AddPhone("+7 495 123-45-67", W("дом"));
    c->AddPhone("8 (916) 000-00-01", W("мобильный"));
    c->AddPhone("112", "");
    c->AddEmail("petr@example.ru", W("личный"));
    c->AddWeb("www.example.ru/?a=1&b=2", "");
    c->AddAddress(W("Москва, ул. Тверская, 1"), W("дом"));
    c->comment = W("Первая строка примечания: встреча в пятницу, 19:00.") + "\r\n" +
                 W("Вторая строка: не забыть книгу & зонт, а ещё очки, ручку!");
    c->dates.push_back(EventItem(1980, 5, 12, kv::TEventDate::kRemindYearly, W("День рождения")));
    c->AddAdditionalField(W("Должность"), W("инженер"));
    c->AddAdditionalField("ICQ", "12345");
    c->creation = At(2020, 1, 2, 3, 4, 5);
    c->modification = At(2024, 12, 31, 23, 59, 0);
    c->default_mail = "petr@example.ru";
    c->default_dial = "+7 495 123-45-67";
    return c;
}

inline std::unique_ptr<kv::TAddressRecord> PlainContact(const std::string& fio) {
    auto c = std::make_unique<kv::TAddressRecord>();
    c->fio = fio;
    c->group = W("Работа");
    c->creation = At(2021, 3, 4, 10, 0, 0);
    c->modification = At(2021, 3, 5, 0, 0, 0);
    return c;
}

inline std::unique_ptr<kv::TMemosRecord> Memo(const std::string& name, const std::string& text) {
    auto m = std::make_unique<kv::TMemosRecord>();
    m->name = name;
    m->group = W("Заметки");
    m->text = text;
    m->modification = At(2024, 3, 8, 9, 5, 7);
    return m;
}

// Answers the option tree: keeps the offered states, or sets them, or cancels.
class FakeOwner : public kv::TExportOwner {
public:
    bool answer = true;
    std::vector<std::string> states;  // one per section; empty keeps the offer
    std::string caption;
    std::vector<kv::TOptionSection> offered;
    int asked = 0;
    bool EditOptions(const std::string& c, std::vector<kv::TOptionSection>& sections) override {
        ++asked;
        caption = c;
        offered = sections;
        if (!answer) return false;
        for (std::size_t i = 0; i < states.size() && i < sections.size(); ++i)
            if (!states[i].empty()) sections[i].states = states[i];
        return true;
    }
};

struct ProgramResult {
    int status = -1;
    std::string output;
};

// Runs a command (its output and errors together) and returns both.
inline ProgramResult RunCommand(const std::string& command) {
    ProgramResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Runs a python3 script (written to the folder) over a file; its output is
// UTF-8 text.
inline ProgramResult Python(const TempDir& dir, const std::string& script, const std::filesystem::path& file) {
    const auto path = dir / "check.py";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
    }
    return RunCommand("/usr/bin/python3 '" + path.string() + "' '" + file.string() + "'");
}

// Runs the whole export sequence of a format over the records.
inline bool Export(kv::TAbstractExportClass& format, const std::vector<const kv::TAbstractRecord*>& records,
                   const std::filesystem::path& file, kv::TExportOwner* owner = nullptr) {
    FakeOwner keep;
    kv::TExportRequest request;
    request.records = records;
    request.fileName = file;
    return kv::RunExportSequence(format, request, owner ? *owner : keep, nullptr);
}

}  // namespace kvtest
