#include "ui/print_file.h"

#include <QFile>
#include <QPrinter>

#include <cerrno>
#include <string>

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
    pages_ = ::memfd_create("kvarnel-print", MFD_CLOEXEC);
    if (pages_ < 0) throw EFileError("Cannot create", writer_->Target(), errno);
    // Only this process can open its own descriptors by these names.
    printer_->setOutputFileName(QString("/proc/self/fd/%1").arg(pages_));
}

TPrintFile::~TPrintFile() {
    if (printer_) printer_->setOutputFileName(target_);
    if (pages_ >= 0) ::close(pages_);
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
