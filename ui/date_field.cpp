#include "ui/date_field.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/date_entry.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {
QDate ToQDate(TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return QDate(y, m, d);
}

// What the line may say is a date of ten characters, digits or blanks, in
// one of a few sentences: the widest of those.
int LongestProblemWidth(const QFontMetrics& metrics) {
    int widest = 0;
    for (const char* shown : {"00.00.0000", "__.__.___0", "__.__.____"})
        widest = std::max(widest, metrics.horizontalAdvance(ToQ(DateEntryProblem(shown, true))));
    return widest + metrics.averageCharWidth();
}
}  // namespace

DateField::DateField(QWidget* parent) : QWidget(parent) {
    setObjectName("DateField");
    edit_ = new QLineEdit(this);
    edit_->setObjectName("DateEdit");
    // Two, two and four digits, all required; the dots are stepped over.
    edit_->setInputMask(QStringLiteral("99.99.9999;") + QChar(kDateEntryBlank));
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
    pick_ = new QToolButton(this);
    pick_->setObjectName("DatePickBtn");
    pick_->setArrowType(Qt::DownArrow);
    pick_->setFocusPolicy(Qt::NoFocus);
    problem_ = new QLabel(this);
    problem_->setObjectName("DateProblemLabel");
    problem_->setTextFormat(Qt::PlainText);
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    problem_->setPalette(warning);
    // One line, its room kept while it is hidden.
    QSizePolicy line(QSizePolicy::Minimum, QSizePolicy::Fixed);
    line.setRetainSizeWhenHidden(true);
    problem_->setSizePolicy(line);
    problem_->setFixedHeight(problem_->fontMetrics().height());
    problem_->setMinimumWidth(LongestProblemWidth(problem_->fontMetrics()));
    problem_->hide();

    // Wide enough for the whole date in any font, not wider.
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) +
                           2 * edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(edit_);
    row->addWidget(pick_);
    row->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addLayout(row);
    column->addWidget(problem_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(edit_, &QLineEdit::textEdited, this, &DateField::TextEdited);
    connect(pick_, &QToolButton::clicked, this, &DateField::ShowCalendar);
    SetDate(kv::Date());
}

// The window hides as it goes, and the edit losing the focus then must not
// call back into what is no longer this field.
DateField::~DateField() {
    edit_->removeEventFilter(this);
    edit_->disconnect(this);
}

void DateField::SetDate(TDateTime date) {
    edit_->setText(ToQ(FormatDateTime(kShortDateFormat, date)));
    CheckText(false);
}

TDateTime DateField::Date() const { return ReadDateEntry(FromQ(ShownText())).date; }

QString DateField::ShownText() const { return edit_->displayText(); }

bool DateField::Confirm() {
    if (Date() != kNoDate) return true;
    CheckText(true);
    ShowWarning(this, DateEntryProblem(FromQ(ShownText()), true, true));
    edit_->setFocus();
    edit_->selectAll();
    return false;
}

void DateField::CheckText(bool leaving) {
    const std::string problem = DateEntryProblem(FromQ(ShownText()), leaving);
    problem_->setText(ToQ(problem));
    problem_->setVisible(!problem.empty());
}

void DateField::TextEdited() {
    CheckText(false);
    const TDateTime date = Date();
    if (date != kNoDate) emit dateEdited(date);
}

void DateField::ShowCalendar() {
    if (edit_->isReadOnly() || !isEnabled()) return;
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName("DateCalendar");
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        calendar_->setFirstDayOfWeek(Qt::Monday);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& d) {
            const TDateTime date = EncodeDate(d.year(), d.month(), d.day());
            SetDate(date);
            calendar_->hide();
            edit_->setFocus();
            emit dateEdited(date);
        });
        connect(calendar_, &QCalendarWidget::clicked, calendar_, &QCalendarWidget::activated);
    }
    calendar_->setSelectedDate(ToQDate(DateEntryAimedAt(FromQ(ShownText()), kv::Date())));
    calendar_->adjustSize();
    calendar_->move(edit_->mapToGlobal(QPoint(0, edit_->height())));
    calendar_->show();
    calendar_->setFocus();
}

void DateField::SelectPartAt(const QPoint& at) {
    if (edit_->hasSelectedText()) return;  // the user dragged over what to replace
    // Where the click fell, not where the mask moved the cursor: a click at
    // the end of the month, with the cursor before it, puts the cursor past
    // the dot, into the year.
    const DateEntryPart part = DateEntryPartAt(edit_->cursorPositionAt(at));
    edit_->setSelection(part.start, part.length);
}

bool DateField::eventFilter(QObject* watched, QEvent* e) {
    if (watched != edit_) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
        // Come to by keyboard or as the window opens, the whole date is
        // taken for retyping (a masked edit would put the cursor after a
        // full text, where typing does nothing).
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::MouseFocusReason)
                QMetaObject::invokeMethod(edit_, &QLineEdit::selectAll, Qt::QueuedConnection);
            break;
        // Left, the text is judged whole: a date begun but not finished is
        // said too.  (The edit tells nothing of leaving a text its mask
        // finds unfinished.)
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) CheckText(true);
            break;
        // A click takes the day, month or year it falls in, so what is typed
        // next replaces that part instead of running on over the next one.
        case QEvent::MouseButtonRelease:
            if (const auto* mouse = static_cast<QMouseEvent*>(e); mouse->button() == Qt::LeftButton) {
                const QPoint at = mouse->position().toPoint();
                edit_->event(e);
                SelectPartAt(at);
                return true;
            }
            break;
        // The picker's keys: Alt+Down and F4 open the calendar.
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
                ShowCalendar();
                return true;
            }
            break;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace kv
