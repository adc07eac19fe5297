#pragma once
// Records shown in their editors with nothing to change.  The task editor
// opens the record of a task this way for the record commands and the task
// commands alike, so the viewer is made before both and neither calls the
// other for it.
#include <QColor>
#include <string>

#include "core/strlist.h"

#include "dialogs/contact_editor.h"
#include "dialogs/task_editor.h"

namespace kv {

class FeatureContext;
class TAbstractRecord;

class RecordViewer {
public:
    RecordViewer(FeatureContext& context, IContactEditorDialer& dialer) : w_(context), dialer_(dialer) {}
    RecordViewer(const RecordViewer&) = delete;
    RecordViewer& operator=(const RecordViewer&) = delete;

    void ViewRecordReadOnly(const TAbstractRecord& record);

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
