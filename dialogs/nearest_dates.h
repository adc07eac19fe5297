#pragma once
// The nearest-dates window: the contacts' dated events near a base date, by
// day, week or month.  The automatic check shows it only when there is
// something to remind of; the user's command shows it always, with the date
// navigator.  Choosing an event goes to its contact.
#include <string>
#include <vector>

#include "core/nearest_dates.h"
#include "dialogs/list_window_commands.h"
#include "ui/zt_form.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QPushButton;

namespace kv {

class ColumnFitter;
class DateField;
class TAddressList;
class TImageList;

class TNearestDatesForm : public TZTDialog {
    Q_OBJECT
public:
    TNearestDatesForm(IListWindowHost& host, QWidget* owner, bool interactive);
    ~TNearestDatesForm() override;
    void ApplyLanguage() override;

    // Not owned; the main window's lists.
    const TAddressList* ContactsList = nullptr;
    const TImageList* ContactImages = nullptr;
    TDateTime BaseDate = 0;
    DatesView ViewMode = DatesView::Day;

    void ApplyLook(const ListLook& look);
    void FillEvents();
    int GetEventsCount() const;
    void LoadViewMode();
    void SaveViewMode() const;
    // The record key of the selected row's contact; empty without one.
    std::string SelectedContactKey() const;

    // A view button's click (0 day, 1 week, 2 month).
    void SetViewMode(DatesView view);
    // The previous (-1) or next (+1) interval.
    void StepInterval(int direction);
    void SetBaseDate(TDateTime date);
    // A header click; `full_dates` is Ctrl held (the date column only).
    void SortByColumn(int column, bool full_dates);

    QWidget* ChangeDatePanel;
    QAbstractButton* Day_SpeedButton;
    QAbstractButton* Week_SpeedButton;
    QAbstractButton* Month_SpeedButton;
    QAbstractButton* PSpeedButton;
    QAbstractButton* NSpeedButton;
    QLabel* DtPickerLabel;
    DateField* DateTimePicker;
    QLabel* InfoLabel;
    QLabel* NoDataLabel;
    TRecordsListView* EventsListView;
    QPushButton* CloseBtn;
    QMenu* ListPopupMenu;
    QAction* GotoRecItem;
    QAction* PrintListItem;
    QAction* SendToExcelItem;

    void PrintListItemClick();
    void SendToExcelItemClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void UpdateInfo();
    // Widens the closed window so the list has `columns` pixels for its
    // columns.
    void WidenToColumns(int columns);
    void UpdateCommands();
    void ShowPopup(const QPoint& at);
    int CompareRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column) const;

    IListWindowHost& host_;
    std::vector<NearestDateRow> rows_;
    QButtonGroup* viewButtons_;
    ColumnFitter* columnFitter_ = nullptr;
    bool fullDateSort_ = false;
    bool columnSort_ = false;
};

// The dates check (manual: the user's command, with the navigator and the
// stored view mode).  Shows the window modally when it has rows or when
// manual, beeping first when not manual; on OK with a selected row the host
// goes to that contact.  False, with nothing done, while a window is open
// already (the check waits then).
bool ShowNearestDates(QWidget* owner, IListWindowHost& host, const TAddressList& contacts, bool manual,
                      const ListLook& look, const TImageList* contactImages = nullptr);
// The window now, nullptr when none is open.
TNearestDatesForm* NearestDatesWindow();

}  // namespace kv
