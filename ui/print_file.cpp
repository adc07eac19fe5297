#include "ui/print_file.h"

#include <QFile>
#include <QPrinter>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <QDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/durable_file.h"

namespace kv {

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
    std::string folder = QFile::encodeName(QDir::tempPath()).toStdString() + "/kvarnel-print-XXXXXX";
    if (!::mkdtemp(folder.data())) throw EFileError("Cannot create", writer_->Target(), errno);
    privateFolder_ = folder;
    const std::string pages = folder + "/print.pdf";
    pages_ = ::open(pages.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (pages_ < 0) {
        const int err = errno;
        ::rmdir(folder.c_str());
        throw EFileError("Cannot create", writer_->Target(), err);
    }
    printer_->setOutputFileName(QFile::decodeName(pages.c_str()));
}

TPrintFile::~TPrintFile() {
    if (printer_) printer_->setOutputFileName(target_);
    if (pages_ >= 0) ::close(pages_);
    if (!privateFolder_.empty()) {
        ::unlink((privateFolder_ + "/print.pdf").c_str());
        ::rmdir(privateFolder_.c_str());
    }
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
