#pragma once
// A printer that writes a file (print to PDF) writes it as the program
// writes every file to a place the user chose (core/durable_file.h): a new
// file is 0600, a replaced one of the user's keeps its mode, a link another
// user could have planted is not followed, and a printing that fails leaves
// the old file as it was.
//
// The printing library opens its output by name.  The name it is given
// leads into memory of this process alone, never into a folder: a name
// there, even of a private temporary file, could be swapped for a link by
// anyone who may write the folder, between its making and its opening.  The
// printed bytes reach the chosen file only through the one writer.
#include <QString>
#include <memory>
#include <string>

class QPagedPaintDevice;
class QPrinter;

namespace kv {

class DurableFileWriter;

class TPrintFile {
public:
    // Points the printer into memory when it prints into a file; with any
    // other device (a printer queue, a PDF writer of a test) it does
    // nothing.  Raises EFileError when the chosen file may not be written
    // (another user's link on the way) or the memory cannot be had.
    explicit TPrintFile(QPagedPaintDevice* device);
    // Points the printer back at the chosen file; nothing is written there
    // unless committed.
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
    int pages_ = -1;  // the printed bytes, in memory
    std::string privateFolder_;  // where they are kept instead, without /proc
    int folderLock_ = -1;        // holds that folder, so no sweep takes it
};

}  // namespace kv
