#include "ui/print_file.h"

#include <QFile>
#include <QPrinter>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/durable_file.h"

namespace kv {

namespace {
constexpr const char* kFolderPrefix = "kvarnel-print-";
constexpr const char* kPagesName = "print.pdf";
}  // namespace

TPrintFile::TPrintFile(QPagedPaintDevice* device) : printer_(dynamic_cast<QPrinter*>(device)) {
    if (!printer_ || printer_->outputFileName().isEmpty()) {
        printer_ = nullptr;
        return;
    }
    target_ = printer_->outputFileName();
    // Made first, so a refused link stops the printing before it starts.
    writer_ = std::make_unique<DurableFileWriter>(QFile::encodeName(target_).toStdString(), kUserChosenPlace);
    if (::access("/proc/self/fd", X_OK) == 0) {
        pages_ = ::memfd_create("kvarnel-print", MFD_CLOEXEC);
        if (pages_ < 0) throw EFileError("Cannot create", writer_->Target(), errno);
        // Only this process can open its own descriptors by these names.
        printer_->setOutputFileName(QString("/proc/self/fd/%1").arg(pages_));
        return;
    }
    // Without /proc (some containers and sandboxes): a folder of the user's
    // alone (0700), where no one else can put a link in the name's place.
    // It is held while the printing lasts; those of printings that were
    // killed are swept first.
    const std::filesystem::path temp = QFile::encodeName(QDir::tempPath()).toStdString();
    RemoveLeftoverFolders(temp, kFolderPrefix, {kPagesName});
    std::filesystem::path folder;
    FileHandle lock;
    if (const int err = MakeLockedFolder(temp, kFolderPrefix, folder, lock))
        throw EFileError("Cannot create", writer_->Target(), err);
    privateFolder_ = folder.string();
    folderLock_ = lock.Release();
    pages_ = ::openat(folderLock_, kPagesName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (pages_ < 0) {
        const int err = errno;
        ::rmdir(privateFolder_.c_str());
        ::close(folderLock_);
        throw EFileError("Cannot create", writer_->Target(), err);
    }
    printer_->setOutputFileName(QFile::decodeName((folder / kPagesName).c_str()));
}

TPrintFile::~TPrintFile() {
    if (printer_) printer_->setOutputFileName(target_);
    if (pages_ >= 0) ::close(pages_);
    if (!privateFolder_.empty()) {
        ::unlink((privateFolder_ + "/" + kPagesName).c_str());
        ::rmdir(privateFolder_.c_str());
    }
    if (folderLock_ >= 0) ::close(folderLock_);
}

void TPrintFile::Commit() {
    if (!writer_) return;
    std::string chunk(1 << 20, '\0');
    for (off_t done = 0;;) {
        const ssize_t n = ::pread(pages_, chunk.data(), chunk.size(), done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFileError("Cannot read", writer_->Target(), errno);
        if (n == 0) break;
        writer_->Write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        done += n;
    }
    writer_->Commit();
}

}  // namespace kv
