#pragma once
// A printer that writes a file (print to PDF) writes it as the program
// writes every file of the user's: into a temporary file beside the target,
// readable by the owner only from the moment it exists, renamed over the
// target once the printing is done.  A new file is 0600, a replaced one
// keeps its mode, a link planted in a folder others may write to is not
// followed, and a printing that fails leaves the old file as it was.
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPrinter;

namespace kv {

class DurableFileWriter;

class TPrintFile {
public:
    // Points the printer at the temporary file when it prints into a file;
    // with any other device (a printer queue, a PDF writer of a test) it
    // does nothing.  Raises EFileError when the temporary file cannot be
    // made.
    explicit TPrintFile(QPagedPaintDevice* device);
    // Points the printer back at the target; the temporary file goes unless
    // committed.
    ~TPrintFile();
    TPrintFile(const TPrintFile&) = delete;
    TPrintFile& operator=(const TPrintFile&) = delete;

    // Puts the printed file in place (EFileError when it cannot); call it
    // after the painter has ended, and only when the printing went well.
    void Commit();

private:
    QPrinter* printer_ = nullptr;
    QString target_;
    std::unique_ptr<DurableFileWriter> writer_;
};

}  // namespace kv
