// The date field's red line in every window that has the field: it comes
// and goes in the field's own room, so nothing around the field moves and
// nothing covers the line.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

#include "core/reminder.h"
#include "dialogs/add_edit_date_dialog.h"
#include "dialogs/nearest_dates.h"
#include "dialogs/task_editor.h"
#include "list_window_support.h"
#include "platform/shell_open.h"
#include "ui/date_field.h"

using namespace kv;
using namespace kvtest;

namespace {

// Where every shown widget of the window lies, the date field's own parts
// aside.
std::map<QString, QRect> Places(QWidget& window, const DateField& field) {
    std::map<QString, QRect> places;
    int unnamed = 0;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || w == &field || field.isAncestorOf(w) || w->isWindow()) continue;
        const QString name = w->objectName().isEmpty()
                                 ? QString("%1#%2").arg(w->metaObject()->className()).arg(unnamed++)
                                 : w->objectName();
        places[name] = QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
    }
    return places;
}

void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

// The windows with a date field, shown as the user meets them.
using MakeWindow = std::function<std::unique_ptr<QWidget>()>;
Q_DECLARE_METATYPE(MakeWindow)

class DateFieldRoomTest : public QObject {
    Q_OBJECT
private slots:
    void lineShowsWithoutMovingOrHidingAnything_data();
    void lineShowsWithoutMovingOrHidingAnything();

private:
    QtShellOpen desktop_;
    RecordingHost host_;
    TAddressList contacts_;
};

void DateFieldRoomTest::lineShowsWithoutMovingOrHidingAnything_data() {
    QTest::addColumn<MakeWindow>("make");
    QTest::newRow("event date") << MakeWindow([] { return std::make_unique<TAddEditDateDialog>(nullptr); });
    QTest::newRow("task") << MakeWindow([this] {
        auto d = std::make_unique<TAddEditRemindDialog>(desktop_);
        d->SetKind(kOnce);
        return d;
    });
    QTest::newRow("nearest dates") << MakeWindow([this] {
        auto form = std::make_unique<TNearestDatesForm>(host_, nullptr, true);
        form->ContactsList = &contacts_;
        return form;
    });
}

void DateFieldRoomTest::lineShowsWithoutMovingOrHidingAnything() {
    QFETCH(MakeWindow, make);
    std::unique_ptr<QWidget> window = make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* field = window->findChild<DateField*>();
    QVERIFY(field && field->isVisible());
    QLabel* line = field->ProblemLabel();
    Settle();
    QVERIFY(!line->isVisible());
    const std::map<QString, QRect> without = Places(*window, *field);
    const QRect fieldWithout(field->mapTo(window.get(), QPoint(0, 0)), field->size());

    field->Edit()->selectAll();
    QTest::keyClicks(field->Edit(), "31022024");
    Settle();
    QVERIFY(line->isVisible() && !line->text().isEmpty());
    QVERIFY(line->height() >= line->fontMetrics().height());
    // The whole sentence is in sight.
    QVERIFY(line->width() >= line->fontMetrics().horizontalAdvance(line->text()));
    QCOMPARE(QRect(field->mapTo(window.get(), QPoint(0, 0)), field->size()), fieldWithout);
    for (const auto& [name, place] : Places(*window, *field)) {
        QVERIFY2(without.count(name), qPrintable(name));
        QVERIFY2(without.at(name) == place, qPrintable(name));
    }
    // Nothing lies over the line: a click on its words reaches it.
    const int textEnd = line->fontMetrics().horizontalAdvance(line->text());
    for (const QPoint at : {QPoint(2, line->height() / 2), QPoint(textEnd / 2, line->height() / 2),
                            QPoint(textEnd - 2, line->height() / 2)})
        QCOMPARE(window->childAt(line->mapTo(window.get(), at)), static_cast<QWidget*>(line));

    // And a date puts things back as they were.  It may bring other rows
    // into the dates window's list: what is shown both times stands where
    // it stood.
    field->Edit()->selectAll();
    QTest::keyClicks(field->Edit(), "28022024");
    Settle();
    QVERIFY(!line->isVisible());
    int below = 0;
    for (const auto& [name, place] : Places(*window, *field)) {
        if (!without.count(name)) continue;
        QVERIFY2(without.at(name) == place, qPrintable(name));
        if (place.top() >= fieldWithout.bottom()) ++below;
    }
    QVERIFY(below > 0);
}

QTEST_MAIN(DateFieldRoomTest)
#include "test_date_field_room.moc"
