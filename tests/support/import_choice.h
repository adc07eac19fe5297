#pragma once
// Answers the import format chooser once it shows: checks one format and
// presses OK.  The chooser is modal, so `answer` looks for it from the event
// loop and stops once it has answered; it must outlive the import.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "dialogs/export_tuneup.h"

namespace kvtest {

inline void AnswerImportChoice(QTimer& answer, int format) {
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&answer, format] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<kv::TImportTumeupForm*>(top); form && form->isVisible()) {
                answer.stop();
                form->FormatCheckListBox->item(format)->setCheckState(Qt::Checked);
                form->OKButton->click();
                return;
            }
    });
    answer.start();
}

}  // namespace kvtest
