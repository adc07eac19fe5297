// On a real X desktop: text selected with the mouse in the detail pane and
// Ctrl+C pressed on the keyboard puts that text on the clipboard, not the
// whole card the window's copy command makes of the contact.
#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QtTest>

#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/datafile.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "support/active_window.h"
#include "support/cp1251.h"
#include "support/desktop_input.h"
#include "support/temp_dir.h"

using namespace kv;

namespace {

// The screen point of a place in the pane's text, halfway up its line.
QPoint At(DetailPane& pane, int position) {
    QTextCursor cursor(pane.document());
    cursor.setPosition(position);
    const QRect r = pane.cursorRect(cursor);
    return pane.viewport()->mapToGlobal(QPoint(r.x(), r.center().y()));
}

}  // namespace

class DetailCopyTest : public QObject {
    Q_OBJECT
private slots:
    void copyKeyCopiesWhatTheMouseSelected() {
        kvtest::TempDir dir;
        DataFileContents c;
        auto contact = std::make_unique<TAddressRecord>();
        contact->fio = kvtest::W("Иванов Иван");
        contact->AddPhone("+7 495 123-45-67", kvtest::W("рабочий"));
        contact->comment = "Meeting on Friday";
        c.contacts.Add(std::move(contact));
        bool backup = false;
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
        auto w = kvtest::StartedAndActive(dir.path(), {}, QSize(1000, 640));
        QVERIFY(w);
        w->Tree().SelectNode(w->Tree().ContactsRoot());
        w->Lists().SelectRecord(lpContacts, w->Data().Contents()->contacts[0]);
        DetailPane& pane = w->Detail();
        QTRY_VERIFY(pane.toPlainText().contains("Meeting on Friday"));

        // A drag over "Meeting on" with the left button.
        const QTextCursor found = pane.document()->find("Meeting on");
        QVERIFY(!found.isNull());
        pane.ensureCursorVisible();
        const QPoint from = At(pane, found.selectionStart()), to = At(pane, found.selectionEnd());
        QVERIFY(kvtest::XDoTool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                                 "mousedown", "1", "mousemove", "--sync", QString::number(to.x() - 4),
                                 QString::number(to.y()), "mousemove", "--sync", QString::number(to.x()),
                                 QString::number(to.y()), "mouseup", "1"}));
        QTRY_COMPARE(pane.textCursor().selectedText(), QString("Meeting on"));
        QTRY_VERIFY(pane.hasFocus());
        kvtest::SaveShot("detail-selection");

        QGuiApplication::clipboard()->setText("before");
        QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "ctrl+c"}));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("Meeting on"));
        w->FormDestroy();
        IniPool().Clear();
    }
};

QTEST_MAIN(DetailCopyTest)
#include "test_detail_copy.moc"
