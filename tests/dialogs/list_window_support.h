#pragma once
// Shared by the tests of the windows that list records: a recording host,
// a way to act inside a modal window, and printing into a PDF.
#include <QApplication>
#include <QDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/reminder.h"
#include "dialogs/list_window_commands.h"
#include "platform/shell_open.h"

namespace kvtest {

class RecordingHost : public kv::IListWindowHost {
public:
    kv::TReminderList tasks;
    std::vector<int> posts;
    std::vector<std::string> gotos;
    int beeps = 0;
    kv::FakeShellOpen desktop;

    void Post(kv::ListWindowMsg message) override { posts.push_back(static_cast<int>(message)); }
    void GoToContact(const std::string& key) override { gotos.push_back(key); }
    kv::TReminderRecord* FindTask(const std::string& key) override { return kv::FindRecordById(key, tasks); }
    void DefaultBeep() override { ++beeps; }
    // What tasks run from the window do; nothing when unset.
    kv::ITaskEffects* effects = nullptr;
    kv::ITaskEffects& TaskEffects() override { return effects ? *effects : none_; }
    kv::IShellOpen& Desktop() override { return desktop; }
    // Every print dialog "prints" into this PDF file; none when empty.
    QString printInto;
    bool ChoosePrinter(QPrinter& printer, QWidget*) override {
        if (printInto.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printInto);
        return true;
    }

private:
    kv::NoTaskEffects none_;
};

// Runs `act` on the modal dialog once its event loop runs; false in `shown`
// when no modal dialog came up.
inline void WhenModal(std::function<void(QDialog&)> act, bool* shown = nullptr) {
    if (shown) *shown = false;
    QTimer::singleShot(0, [act, shown] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (shown) *shown = true;
        act(*dialog);
        // A failed check inside act leaves the window open: close it so
        // the test reports the failure instead of hanging.
        if (dialog->isVisible()) dialog->reject();
    });
}

inline QString PdfText(const QString& file) {
    QProcess p;
    p.start("pdftotext", {file, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace kvtest
