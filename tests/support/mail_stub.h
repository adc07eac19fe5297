#pragma once
// A recording xdg-email first on PATH: each run writes its arguments, each
// ended by a NUL byte, into <folder>/xdg-email.args.  $MAILER is set, as a
// desktop with a mail program would, so the program hands messages over.
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace kvtest {

class MailStub {
public:
    explicit MailStub(const std::filesystem::path& folder)
        : folder_(folder), oldPath_(qgetenv("PATH")), oldMailer_(qgetenv("MAILER")) {
        qputenv("MAILER", "true");
        const auto script = folder / "xdg-email";
        std::ofstream(script, std::ios::trunc)
            << "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n";
        ::chmod(script.c_str(), 0700);
        qputenv("PATH", QByteArray::fromStdString(folder.string()) + ":" + oldPath_);
    }
    ~MailStub() {
        qputenv("PATH", oldPath_);
        qputenv("MAILER", oldMailer_);
    }

    std::filesystem::path ArgsFile() const { return folder_ / "xdg-email.args"; }
    bool Ran() const { return std::filesystem::exists(ArgsFile()); }
    // The arguments of the last run, as UTF-8.
    QStringList Arguments() const {
        std::ifstream in(ArgsFile(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        QStringList out;
        for (const QByteArray& a : QByteArray::fromStdString(bytes).split('\0')) out << QString::fromUtf8(a);
        if (!out.isEmpty()) out.removeLast();  // after the last NUL
        return out;
    }
    void Clear() const { std::filesystem::remove(ArgsFile()); }

private:
    std::filesystem::path folder_;
    QByteArray oldPath_, oldMailer_;
};

}  // namespace kvtest
