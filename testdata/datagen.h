/*
 * Every random choice draws from one mt19937 seeded in the constructor, so the data depends on the
 * seed and on the exact order of calls: adding, removing or reordering a draw anywhere shifts
 * every value after it. Fill clears the contents, then calls Contact, Memo and Task in turn. Each
 * builds one record from the shared word tables, which Words builds once on first use and stores
 * through W. Task also counts the tasks it has made, so its schedule kind depends on how many came
 * before.
 */
#pragma once
// Realistic data sets for tests and benchmarks: contacts with Cyrillic or Latin names,
// 2-4 phones, e-mails, postal addresses, event dates and additional fields;
// memos of a few hundred bytes; tasks of every schedule kind.  Deterministic
// for a given seed, so runs compare.
//
//   kvtestdata::DataGenerator gen;
//   kv::DataFileContents data;
//   gen.Fill(data, 100000);   // 100,000 contacts, 10,000 memos, 10,000 tasks
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/datafile.h"
#include "core/datetime.h"
#include "core/format.h"
#include "core/record_id.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/strlist.h"
#include "core/text1251.h"

namespace kvtestdata {

class DataGenerator {
public:
    explicit DataGenerator(std::uint32_t seed = 20240501) : rng_(seed) {}

    std::unique_ptr<kv::TAddressRecord> Contact() {
        auto c = std::make_unique<kv::TAddressRecord>();
        const bool cyrillic = Chance(70);
        if (cyrillic) {
            const bool female = Chance(50);
            std::string surname = Pick(Words().surnames);
            // Female forms take the surname and patronymic stems plus a feminine ending; male
            // forms use the bare surname and the masculine patronymic ending.
            if (female) surname += W("а");
            c->fio = surname + " " + Pick(female ? Words().femaleNames : Words().maleNames) + " " +
                     Pick(Words().patronymics) + (female ? W("на") : W("ич"));
        } else {
            c->fio = Pick(Words().latinFirst) + " " + Pick(Words().latinLast);
        }
        c->icon = Int(0, 20);

        kv::StringList addresses;
        for (int i = 0, n = Int(1, 2); i < n; ++i)
            addresses.push_back(W("г. ") + Pick(Words().cities) + W(", ул. ") + Pick(Words().streets) +
                                W(", д. ") + std::to_string(Int(1, 150)) + W(", кв. ") +
                                std::to_string(Int(1, 400)) + "\t" + Pick(Words().kinds));
        // Each address is built as value, tab, kind before the list is joined with GetCommaText.
        c->address = kv::GetCommaText(addresses);

        for (int i = 0, n = Int(2, 4); i < n; ++i) c->phones.push_back(Phone() + "\t" + Pick(Words().phoneKinds));
        // The login is computed once, so all e-mails and the web address share it; the second
        // e-mail adds a number from 1 to 99.
        const std::string login = Login(c->fio);
        for (int i = 0, n = Int(1, 2); i < n; ++i)
            c->emails.push_back(login + (i ? std::to_string(Int(1, 99)) : "") + "@" + Pick(Words().domains) +
                                "\t" + Pick(Words().kinds));
        if (Chance(30)) c->webs.push_back("http://www." + login + ".ru\t" + W("сайт"));
        if (Chance(40)) c->comment = Sentence(Int(5, 25));

        // Whole days from 0 to 9000 are added to a fixed base, plus a second of the day as a
        // fraction: Int(0, 86399) = 43200 adds 0.5, which is noon.
        const kv::TDateTime created = 36526.0 + Int(0, 9000) + Int(0, 86399) / 86400.0;
        c->spec = c->creation = created;
        c->modification = created + Int(0, 400);
        for (int i = 0, n = Int(0, 3); i < n; ++i)
            c->additions.push_back(Pick(Words().fieldNames) + "\t" + Sentence(Int(1, 3)));
        for (int i = 0, n = Int(0, 2); i < n; ++i)
            c->dates.push_back(kv::Format("%d\t%d\t%d\t%d\t%d\t%s",
                                          {Int(1940, 2010), Int(1, 12), Int(1, 28), Int(0, 2), Int(0, 7),
                                           Pick(Words().events)}));
        // front() is only reached with content: phones get 2 to 4 entries and e-mails 1 to 2,
        // while webs may be empty and are checked first.
        c->default_dial = kv::ItemValue(c->phones.front());
        c->default_mail = kv::ItemValue(c->emails.front());
        if (!c->webs.empty()) c->default_web = kv::ItemValue(c->webs.front());
        c->group = Group();
        c->id = kv::NewRecordID();
        c->display_style = static_cast<std::uint16_t>(Chance(10) ? Int(1, 3) : 0);
        return c;
    }

    std::unique_ptr<kv::TMemosRecord> Memo() {
        auto m = std::make_unique<kv::TMemosRecord>();
        m->name = Sentence(Int(2, 5));
        m->group = Chance(50) ? W("Работа") : W("Личное\\Заметки");
        m->modification = 40000.0 + Int(0, 5000) + Int(0, 86399) / 86400.0;
        for (int lines = Int(2, 6); lines > 0; --lines) m->text += Sentence(Int(8, 20)) + ".\r\n";
        m->id = kv::NewRecordID();
        return m;
    }

    std::unique_ptr<kv::TReminderRecord> Task() {
        auto t = std::make_unique<kv::TReminderRecord>();
        // Cycles 0 to 11, so any 12 consecutive tasks cover each value once; Fill's 10,000 tasks
        // from 100,000 contacts give every value 833 or 834 times.
        t->recurring = static_cast<std::int32_t>(taskCount_++ % 12);  // every kind in turn
        t->action = Chance(15) ? kv::kRunProgram : kv::kShowMessage;
        t->actiontext = t->action == kv::kRunProgram ? std::string("/usr/bin/backup --quiet") : Sentence(Int(3, 12));
        t->paused = Chance(10);
        // Auto-delete is only set on message tasks, never on program runs.
        t->autodelete = t->action == kv::kShowMessage && Chance(20);
        t->playsound = Chance(30);
        if (t->playsound) t->soundfile = "/usr/share/sounds/alarm.wav";
        if (t->recurring == kv::kWeekDays) t->SetWeekDays({false, true, false, true, false, true, false});
        if (t->recurring == kv::kMonthDays) t->mdays = "0115";
        if (t->recurring == kv::kYearDays) t->ydays = "001060256";
        t->modification = 45000.0 + Int(0, 365) + Int(0, 1439) / 1440.0;
        t->group = Chance(50) ? W("Дом") : W("Работа");
        t->id = kv::NewRecordID();
        return t;
    }

    // contacts, and a tenth as many memos and tasks.
    void Fill(kv::DataFileContents& out, std::size_t contacts) {
        // Cleared first so a second Fill replaces rather than appends.
        out.Clear();
        // Phone() here draws from rng_ before any contact is made, so it shifts every contact
        // after it.
        out.settings = {"TreeSettings=1100", "PhoneHistory=" + Phone(), "onGuard=0", "Groups_stg=" + W("Друзья,Работа")};
        out.contacts.Reserve(contacts);
        for (std::size_t i = 0; i < contacts; ++i) out.contacts.Add(Contact());
        // Integer division: 15 contacts give 1 memo and 1 task, and 9 contacts give none.
        for (std::size_t i = 0; i < contacts / 10; ++i) out.memos.Add(Memo());
        for (std::size_t i = 0; i < contacts / 10; ++i) out.tasks.Add(Task());
    }

private:
    struct WordTables {
        std::vector<std::string> surnames, maleNames, femaleNames, patronymics, latinFirst, latinLast, cities,
            streets, kinds, phoneKinds, domains, fieldNames, events, words, groups;
    };

    static std::string W(std::string_view utf8) { return kv::Utf8ToCp1251(utf8); }

    // Splits on single spaces and drops the empty pieces left by doubled or trailing spaces.
    // Underscores are kept, so a name like День_рождения stays one entry.
    static std::vector<std::string> Split1251(std::string_view utf8) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < utf8.size()) {
            const std::size_t end = std::min(utf8.find(' ', start), utf8.size());
            if (end > start) out.push_back(W(utf8.substr(start, end - start)));
            start = end + 1;
        }
        return out;
    }

    static const WordTables& Words() {
        // Built once, on the first call, and shared by every generator.
        static const WordTables t = [] {
            WordTables w;
            w.surnames = Split1251("Иванов Петров Сидоров Смирнов Кузнецов Попов Васильев Соколов Михайлов Новиков "
                                   "Фёдоров Морозов Волков Алексеев Лебедев Семёнов Егоров Павлов Козлов Степанов "
                                   "Николаев Орлов Андреев Макаров Никитин Захаров Зайцев Соловьёв Борисов Яковлев");
            w.maleNames = Split1251("Иван Пётр Сергей Андрей Алексей Дмитрий Михаил Николай Владимир Юрий Олег Игорь");
            w.femaleNames = Split1251("Анна Мария Елена Ольга Татьяна Наталья Ирина Светлана Юлия Ксения Дарья Алёна");
            w.patronymics = Split1251("Иванов Петров Сергеев Андреев Алексеев Дмитриев Михайлов Николаев Юрьев");
            w.latinFirst = Split1251("John Mary Peter Anna Thomas Laura Michael Sophie David Emma Klaus Ingrid");
            w.latinLast = Split1251("Smith Johnson Brown Miller Davis Wilson Taylor Anderson Schmidt Weber Dubois");
            w.cities = Split1251("Москва Санкт-Петербург Новосибирск Екатеринбург Казань Самара Омск Тверь Псков");
            w.streets = Split1251("Ленина Гагарина Садовая Лесная Школьная Новая Мира Советская Пушкина Чехова");
            w.kinds = Split1251("домашний рабочий личный основной");
            w.phoneKinds = Split1251("рабочий мобильный домашний факс");
            w.domains = Split1251("mail.ru yandex.ru example.com gmail.com inbox.ru");
            w.fieldNames = Split1251("Должность Организация ИНН Отдел Кабинет Skype ICQ");
            w.events = Split1251("День_рождения Годовщина Именины Встреча");
            w.words = Split1251("встреча проект отчёт договор звонок письмо счёт поставка совещание обсудить "
                                "срочно завтра неделя клиент заказ оплата документы подписать отправить "
                                "meeting report invoice call project draft review");
            return w;
        }();
        return t;
    }

    // Both ends are included. The distribution is made afresh on each call. Its algorithm is left
    // to the standard library, so the same seed can give other data under another library.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Int(1, 100) <= percent: 0 is never true, 100 is always true, and Chance(30) holds for 30 of
    // the 100 equally likely outcomes.
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    // v must not be empty.
    const std::string& Pick(const std::vector<std::string>& v) { return v[std::size_t(Int(0, int(v.size()) - 1))]; }

    std::string Phone() {
        // The area code runs from 300 to 999, then three groups of digits are drawn separately.
        return kv::Format("+7 (%d) %.3d-%.2d-%.2d", {Int(300, 999), Int(0, 999), Int(0, 99), Int(0, 99)});
    }

    // Words are joined by single spaces with no trailing space; Sentence(0) gives an empty string.
    std::string Sentence(int words) {
        std::string s;
        for (int i = 0; i < words; ++i) {
            if (i) s += ' ';
            s += Pick(Words().words);
        }
        return s;
    }

    // A Latin login from the name's first bytes (Cyrillic bytes become letters).
    std::string Login(const std::string& fio) {
        std::string out;
        // Only the first 8 bytes are read: for John Smith that is "John Smi", giving johnsmi.
        // Latin letters are lowered by | 0x20, and any other byte becomes 'a' + byte % 26.
        for (unsigned char ch : fio.substr(0, 8)) {
            if (ch == ' ') continue;
            out += (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ? char(ch | 0x20) : char('a' + ch % 26);
        }
        return out;
    }

    std::string Group() {
        static const std::vector<std::string> groups = Split1251(
            "Друзья Друзья\\Школа Работа Работа\\Отдел_продаж Работа\\Поставщики Семья Врачи Сервис");
        // One contact in five, on average, gets no group; the rest get one of the table's groups,
        // some nested with a backslash.
        return Chance(20) ? std::string() : Pick(groups);
    }

    std::mt19937 rng_;
    // Counts the tasks made so far; only Task reads and advances it.
    unsigned taskCount_ = 0;
};

}  // namespace kvtestdata
