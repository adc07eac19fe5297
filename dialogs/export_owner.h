#pragma once
// The window side of an export: a format's options asked in a modal window
// over the window that runs the export.
#include <string>
#include <vector>

#include "exchange/export_framework.h"

class QWidget;

namespace kv {

class IShellOpen;

class TExportOwnerWindow : public TExportOwner {
public:
    // additionNames: the additional-field names the program knows, offered
    // by the spreadsheet wizard.
    // The written file opens through `desktop`.
    TExportOwnerWindow(QWidget* owner, IShellOpen& desktop, StringList additionNames = {})
        : owner_(owner), desktop_(desktop), additionNames_(std::move(additionNames)) {}
    // The option tree: one node of check boxes or radio buttons per section.
    bool EditOptions(const std::string& caption, std::vector<TOptionSection>& sections) override;
    bool ChooseExcelExport(TExcelChoice& choice) override;
    // Through the desktop's handler for the file's type.
    bool OpenDocument(const std::filesystem::path& file) override;

private:
    QWidget* owner_;
    IShellOpen& desktop_;
    StringList additionNames_;
};

}  // namespace kv
