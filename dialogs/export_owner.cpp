#include "dialogs/export_owner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/export_wizard.h"
#include "kv_strings.h"
#include "platform/shell_open.h"
#include "ui/qstr.h"

namespace kv {

bool TExportOwnerWindow::EditOptions(const std::string& caption, std::vector<TOptionSection>& sections) {
    QDialog dialog(owner_);
    dialog.setObjectName("TOptionsTreeDialogForm");
    dialog.setWindowTitle(ToQ(caption));
    auto* layout = new QVBoxLayout(&dialog);
    std::vector<std::vector<QAbstractButton*>> boxes(sections.size());
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const TOptionSection& section = sections[s];
        auto* group = new QGroupBox(ToQ(section.caption), &dialog);
        QFont font = group->font();
        font.setBold(true);
        font.setUnderline(true);
        group->setFont(font);
        auto* column = new QVBoxLayout(group);
        auto* exclusive = section.radio ? new QButtonGroup(group) : nullptr;
        bool oneOn = false;
        for (std::size_t i = 0; i < section.items.size(); ++i) {
            QAbstractButton* box = section.radio ? static_cast<QAbstractButton*>(new QRadioButton(group))
                                                 : static_cast<QAbstractButton*>(new QCheckBox(group));
            box->setText(ToQ(section.items[i]));
            QFont plain = box->font();
            plain.setBold(false);
            plain.setUnderline(false);
            box->setFont(plain);
            // A radio section keeps only its first item that is on.
            const bool on = section.IsChecked(i) && !(section.radio && oneOn);
            oneOn = oneOn || on;
            box->setChecked(on);
            if (exclusive) exclusive->addButton(box);
            column->addWidget(box);
            boxes[s].push_back(box);
        }
        layout->addWidget(group);
    }
    auto* ok = new QPushButton(ToQ(LoadStr(Str::ExpOptionsOk)), &dialog);
    ok->setObjectName("OKBtn");
    ok->setDefault(true);
    auto* cancel = new QPushButton(ToQ(LoadStr(Str::ExpTuneupCancel)), &dialog);
    cancel->setObjectName("CancelBtn");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return false;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        std::string states;
        for (QAbstractButton* box : boxes[s]) states += box->isChecked() ? '1' : '0';
        sections[s].states = states;
    }
    return true;
}

bool TExportOwnerWindow::ChooseExcelExport(TExcelChoice& choice) {
    TExportWizardForm wizard(owner_, additionNames_);
    if (wizard.exec() != QDialog::Accepted) return false;
    choice = wizard.Choice().Result();
    return true;
}

bool TExportOwnerWindow::OpenDocument(const std::filesystem::path& file) {
    return ShellOpen().OpenFile(QString::fromStdString(file.string()));
}

}  // namespace kv
