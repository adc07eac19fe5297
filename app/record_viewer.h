#pragma once
// Records shown in their editors with nothing to change.  The record
// commands, the task commands and the search window all show a record this
// way, with the same dialing, mail, links and pictures as the editors the
// main window opens, so the viewer is made before them and none calls
// another for it.
#include <QColor>
#include <string>

#include "core/strlist.h"

#include "dialogs/contact_editor.h"
#include "dialogs/task_editor.h"

class QWidget;

namespace kv {

class FeatureContext;
class TAbstractRecord;

class RecordViewer {
public:
    RecordViewer(FeatureContext& context, IContactEditorDialer& dialer) : w_(context), dialer_(dialer) {}
    RecordViewer(const RecordViewer&) = delete;
    RecordViewer& operator=(const RecordViewer&) = delete;

    // The editor is owned by `owner` (the main window when null), so it
    // comes up over the window it was asked from.
    void ViewRecordReadOnly(const TAbstractRecord& record, QWidget* owner = nullptr);

    // What the contact editor needs of the options and the window, for
    // viewing and editing alike.
    ContactEditorContext EditorContext();
    QColor ListColor();

private:
    // A task editor with the list's colour and the records' pictures.
    void PrepareTaskEditor(TAddEditRemindDialog& editor);

    FeatureContext& w_;
    IContactEditorDialer& dialer_;
};

// A group path list with `group` in it: a record whose group the tree does
// not hold (older data) is offered its own group and keeps it.
StringList WithGroup(StringList groups, const std::string& group);

}  // namespace kv
