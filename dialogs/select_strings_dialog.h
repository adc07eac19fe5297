#pragma once
// Ticks some strings of a list.
#include <QDialog>
#include <QString>

#include "core/strlist.h"
#include "ui/zt_form.h"

class QAction;
class QListWidget;
class QPushButton;

namespace kv {

class TSelectMultipleStringsDialog : public TZTDialog {
    Q_OBJECT
public:
    explicit TSelectMultipleStringsDialog(QWidget* parent = nullptr);
    void ApplyLanguage() override;

    void SetStrings(const StringList& strings, bool initialCheck);
    StringList Ticked() const;
    void TickAll(bool on);

    QListWidget* ValuesList;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QAction* SelectAllItem;
    QAction* SelectNoneItem;
};

// The list shows strings in their order, all ticked when initialCheck.  On
// OK strings receives the ticked ones in list order and the result says
// whether there was any; on cancel strings stays and the result is false.
bool SelectMultipleStrings(QWidget* owner, const QString& caption, StringList& strings, bool initialCheck);

}  // namespace kv
