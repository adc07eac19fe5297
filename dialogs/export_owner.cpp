/*
 * Answers the export framework's questions with modal windows over owner_. These are the option
 * tree for a format's sections and the spreadsheet wizard with the known additional-field names. A
 * written file is opened through the desktop, with a notice of the file's location if the desktop
 * refuses it later.
 */
#include "dialogs/export_owner.h"

#include <QPointer>

#include "dialogs/excel_list_export.h"
#include "dialogs/export_wizard.h"
#include "dialogs/options_list.h"
#include "platform/shell_open.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

bool TExportOwnerWindow::EditOptions(const std::string& caption, std::vector<TOptionSection>& sections) {
    TOptionsTreeDialogForm dialog(owner_);
    dialog.setWindowTitle(ToQ(caption));
    // Holds the dialog's id for each section in section order, so the states read back later go to
    // the same section.
    std::vector<int> added;
    for (const TOptionSection& section : sections)
        added.push_back(section.radio ? dialog.AddRadioSection(section.caption, section.items, section.states)
                                      : dialog.AddCheckSection(section.caption, section.items, section.states));
    // On cancel the sections keep their states.
    if (dialog.exec() != QDialog::Accepted) return false;
    for (std::size_t s = 0; s < sections.size(); ++s) sections[s].states = dialog.List->GetSectionStates(added[s]);
    return true;
}

bool TExportOwnerWindow::ChooseExcelExport(TExcelChoice& choice) {
    TExportWizardForm wizard(owner_, additionNames_);
    if (wizard.exec() != QDialog::Accepted) return false;
    choice = wizard.Choice().Result();
    return true;
}

bool TExportOwnerWindow::OpenDocument(const std::filesystem::path& file) {
    // Turned down later, the workbook stays where it was written, and the
    // user learns where.
    return desktop_.OpenFile(QString::fromStdString(file.string()), [owner = QPointer<QWidget>(owner_), file] {
        ReportExcelHandOff(owner, file, {});
    });
}

}  // namespace kv
