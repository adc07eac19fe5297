#include "ui/print_file.h"

#include <QFile>
#include <QPrinter>

#include "core/durable_file.h"

namespace kv {

TPrintFile::TPrintFile(QPagedPaintDevice* device) : printer_(dynamic_cast<QPrinter*>(device)) {
    if (!printer_ || printer_->outputFileName().isEmpty()) {
        printer_ = nullptr;
        return;
    }
    target_ = printer_->outputFileName();
    writer_ = std::make_unique<DurableFileWriter>(QFile::encodeName(target_).toStdString(), kUserChosenPlace);
    // Qt opens the file by its name and truncates it: the mode and owner the
    // temporary file was made with stay.
    printer_->setOutputFileName(QFile::decodeName(writer_->NamedTempFile().c_str()));
}

TPrintFile::~TPrintFile() {
    if (printer_) printer_->setOutputFileName(target_);
}

void TPrintFile::Commit() {
    if (writer_) writer_->Commit();
}

}  // namespace kv
