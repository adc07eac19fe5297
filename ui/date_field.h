#pragma once
// The one field in which the user types a date: "dd.mm.yyyy" under a mask,
// a button (and F4 or Alt+Down) that drops a calendar down, and a red line
// under them that says why the text is no date.  What was typed is kept as
// it is, an impossible day included, for the user to correct; nothing is
// turned into a neighbouring date behind the user's back.  The reading of
// the text is core/date_entry.h.
//
// The field keeps the room of its line whether the line shows or not, and
// is wide enough for the longest thing the line says: the line coming and
// going moves nothing around the field and covers nothing.  A window lays
// the field out as one widget whose edit row is at its top, so neighbours
// on that row go to the top of their cell.
#include <QWidget>

#include "core/datetime.h"

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kv {

class DateField : public QWidget {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);
    ~DateField() override;

    void SetDate(TDateTime date);
    // The date typed or picked; kNoDate while the text is no date.
    TDateTime Date() const;
    // The text as the user sees it, blanks of the mask included.
    QString ShownText() const;
    // The check of a window's OK: true for a date.  Otherwise the line
    // under the field and a warning over the window say why, and the text
    // is selected for correcting.
    bool Confirm();

    QLineEdit* Edit() const { return edit_; }
    QToolButton* PickButton() const { return pick_; }
    // The red line under the edit.
    QLabel* ProblemLabel() const { return problem_; }

signals:
    // The user typed or picked a text that is a date.
    void dateEdited(TDateTime date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `leaving`: a text still being typed counts once the field is left.
    void CheckText(bool leaving);
    void TextEdited();
    void ShowCalendar();
    void SelectPartAt(const QPoint& at);

    QLineEdit* edit_;
    QToolButton* pick_;
    QLabel* problem_;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace kv
