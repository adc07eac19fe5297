// The highlighter rule windows: the rule editor's OK rule and what it keeps
// of a rule, and the rule list's commands, selection rules and files.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "core/settings_pool.h"
#include "dialogs/highlighter_rule_dialogs.h"
#include "support/cp1251.h"
#include "support/shared_folder.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;

namespace {

// Runs `act` on the rule editor once it is open modally.
void WhenRuleEditorOpens(std::function<void(THightlightersItemForm*)> act) {
    // The zero-delay timer fires once the form's modal loop is running, so activeModalWidget is
    // the editor. act is copied into the lambda because the caller's function object may be gone
    // by then.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<THightlightersItemForm*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        act(dlg);
    });
}

// Every rule made here has the expression "x+". Only the name and the Targets bit mask vary.
TDetailHighlighter Rule(const std::string& name, uint8_t targets) {
    TDetailHighlighter r(name, "x+");
    r.Targets = targets;
    return r;
}

// Builds the same text that LoadHighlighters reads and SaveHighlighters writes, so results can be
// compared as strings.
std::string RulesText(std::initializer_list<TDetailHighlighter> rules) {
    TDetailHighlightersList list;
    for (const auto& r : rules) list.Add(r);
    return list.SaveToString();
}

// Reads one column across the top-level rows only.
QStringList Column(const QTreeWidget* view, int column) {
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) out << view->topLevelItem(i)->text(column);
    return out;
}

}  // namespace

class HighlighterRuleDialogsTest : public QObject {
    Q_OBJECT
    kvtest::TempDir dir_;

private slots:
    // Points the settings folder at a throwaway directory for every test in this class.
    void initTestCase() { SetIniFolder(dir_.path()); }

    // OK needs at least one non-blank character in both the name and the expression. Blanks and
    // tabs alone do not count, but blanks around text are fine, as in " w ".
    void okNeedsVisibleNameAndExpression_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("name of blanks") << "   " << "a+" << false;
        QTest::newRow("expression of blanks") << "web" << " \t " << false;
        QTest::newRow("both visible") << " w " << " a" << true;
    }
    void okNeedsVisibleNameAndExpression() {
        QFETCH(QString, name);
        QFETCH(QString, expr);
        QFETCH(bool, enabled);
        THightlightersItemForm dlg;
        dlg.show();
        // Both fields start empty, so OK starts off.
        QVERIFY(!dlg.OKBtn->isEnabled());
        QTest::keyClicks(dlg.NameEdit, name);
        QTest::keyClicks(dlg.RegExpEdit, expr);
        // The OK state is rechecked as keys are typed into the fields.
        QCOMPARE(dlg.OKBtn->isEnabled(), enabled);
    }

    void ruleEditorStartsBlankAndStoresWhatItShows() {
        THightlightersItemForm dlg;
        // A new editor has both target boxes checked.
        QVERIFY(dlg.CntCheckBox->isChecked() && dlg.MemCheckBox->isChecked());
        // The colour list has six entries, with index 5 as the last.
        QCOMPARE(dlg.ColorComboBox->count(), 6);
        QCOMPARE(dlg.ColorComboBox->itemText(5), QStringLiteral("Желтый"));
        QCOMPARE(dlg.BoldComboBox->itemText(2), QStringLiteral("Выключить"));
        // The name field is capped at 64 characters.
        QCOMPARE(dlg.NameEdit->maxLength(), 64);

        dlg.NameEdit->setText(QStringLiteral("  Номер  "));
        dlg.RegExpEdit->setText(QStringLiteral(" \\d+ "));
        dlg.CntCheckBox->setChecked(false);
        dlg.BoldComboBox->setCurrentIndex(1);
        dlg.UnderlineComboBox->setCurrentIndex(2);
        dlg.ItalicComboBox->setCurrentIndex(1);
        dlg.StrikeOutComboBox->setCurrentIndex(2);
        dlg.ColorComboBox->setCurrentIndex(3);
        TDetailHighlighter r;
        // GetRule trims the name, so "  Номер  " becomes "Номер", but keeps the expression exactly
        // as typed. With the contacts box cleared, only the memos bit is left in Targets. Each
        // combo index is stored as the style value: index 1 becomes 1, index 2 becomes 2, and
        // colour index 3 becomes 3.
        dlg.GetRule(r);
        QCOMPARE(r.Name, W("Номер"));
        QCOMPARE(r.Expr, std::string(" \\d+ "));  // as typed
        QCOMPARE(int(r.Targets), 1 << htMemos);
        QCOMPARE(int(r.Bold), 1);
        QCOMPARE(int(r.Underline), 2);
        QCOMPARE(int(r.Italic), 1);
        QCOMPARE(int(r.Strikeout), 2);
        QCOMPARE(int(r.Color), 3);
    }

    void editingKeepsSizeAndActionButDropsTasks() {
        // The stored rule has a tasks bit, a size and an action, none of which the editor has
        // controls for.
        TDetailHighlighter stored = Rule("old", (1 << htContacts) | (1 << htTasks));
        stored.Size = 12;
        stored.Action = "run";
        stored.Italic = hsOn;
        THightlightersListForm form;
        form.LoadHighlighters(RulesText({stored}));
        // Only the contacts letter shows, because the tasks bit has no letter in this column.
        QCOMPARE(Column(form.ListView, 1), QStringList{"C"});
        WhenRuleEditorOpens([](THightlightersItemForm* dlg) {
            // The stored hsOn is shown as combo index 1, and the memos box is clear because its
            // bit is not set.
            QCOMPARE(dlg->ItalicComboBox->currentIndex(), 1);
            QVERIFY(dlg->CntCheckBox->isChecked() && !dlg->MemCheckBox->isChecked());
            dlg->NameEdit->setText("new");
            dlg->MemCheckBox->setChecked(true);
            dlg->OKBtn->click();
        });
        // EditItemClick opens the editor modally on the selected row. Right after loading, that is
        // row 0.
        form.EditItemClick();
        const TDetailHighlighter& r = form.Rules().Items(0);
        QCOMPARE(r.Name, std::string("new"));
        QCOMPARE(int(r.Size), 12);
        QCOMPARE(r.Action, std::string("run"));
        // Size and Action survive the edit. The tasks bit is lost, because Targets is rebuilt from
        // the two boxes only.
        QCOMPARE(int(r.Targets), (1 << htContacts) | (1 << htMemos));
        QCOMPARE(Column(form.ListView, 0), QStringList{"new"});
        QCOMPARE(Column(form.ListView, 1), QStringList{"CM"});
    }

    // Style values outside the combo lists show as index 0, and GetRule then writes 0 back, so the
    // out-of-range values are not kept.
    void styleOutsideItsListShowsAndKeepsLeave() {
        TDetailHighlighter r = Rule("r", 1);
        r.Bold = 7;
        r.Color = 255;
        THightlightersItemForm dlg;
        dlg.SetRule(r);
        QCOMPARE(dlg.BoldComboBox->currentIndex(), 0);
        QCOMPARE(dlg.ColorComboBox->currentIndex(), 0);
        dlg.GetRule(r);
        QCOMPARE(int(r.Bold), 0);
        QCOMPARE(int(r.Color), 0);
    }

    void rowsShowTargetLetters() {
        THightlightersListForm form;
        // Targets 4 and 0 both show no letters. The save below still returns the same text, so the
        // display drops nothing from the stored rules.
        form.LoadHighlighters(RulesText({Rule("a", 1), Rule("b", 2), Rule("c", 3), Rule("d", 4), Rule("e", 0)}));
        QCOMPARE(Column(form.ListView, 1), (QStringList{"C", "M", "CM", "", ""}));
        // After loading, the first row is selected.
        QCOMPARE(form.SelectedRow(), 0);
        std::string back;
        form.SaveHighlighters(back);
        QCOMPARE(back, RulesText({Rule("a", 1), Rule("b", 2), Rule("c", 3), Rule("d", 4), Rule("e", 0)}));
    }

    // Cancel adds nothing. OK appends to the end and selects the new row.
    void addAppendsAndCancelAddsNothing() {
        THightlightersListForm form;
        form.LoadHighlighters(RulesText({Rule("a", 1)}));
        WhenRuleEditorOpens([](THightlightersItemForm* dlg) { dlg->CancelBtn->click(); });
        form.AddItemClick();
        QCOMPARE(form.Rules().Count(), 1);
        // The add editor starts blank with colour index 0 and both targets checked, which is why
        // the new row shows "CM".
        WhenRuleEditorOpens([](THightlightersItemForm* dlg) {
            QVERIFY(dlg->NameEdit->text().isEmpty());
            QCOMPARE(dlg->ColorComboBox->currentIndex(), 0);
            dlg->NameEdit->setText("b");
            dlg->RegExpEdit->setText("y");
            dlg->OKBtn->click();
        });
        form.AddItemClick();
        QCOMPARE(Column(form.ListView, 0), (QStringList{"a", "b"}));
        QCOMPARE(Column(form.ListView, 1), (QStringList{"C", "CM"}));
        QCOMPARE(form.SelectedRow(), 1);
    }

    // Copy opens the editor filled from the selected rule. OK appends the edited copy at the end
    // and leaves the source row as it was.
    void copyGoesToTheEndAndLeavesTheOriginal() {
        THightlightersListForm form;
        form.LoadHighlighters(RulesText({Rule("a", 1), Rule("b", 2), Rule("c", 3)}));
        form.ListView->setCurrentItem(form.ListView->topLevelItem(0));
        WhenRuleEditorOpens([](THightlightersItemForm* dlg) {
            QCOMPARE(dlg->NameEdit->text(), QStringLiteral("a"));
            dlg->NameEdit->setText("a2");
            dlg->OKBtn->click();
        });
        form.CreateCopyItemClick();
        QCOMPARE(Column(form.ListView, 0), (QStringList{"a", "b", "c", "a2"}));
        QCOMPARE(form.Rules().Items(0).Name, std::string("a"));
        // The copy keeps the source's expression, since only the name was changed.
        QCOMPARE(form.Rules().Items(3).Expr, std::string("x+"));
        QCOMPARE(form.SelectedRow(), 3);
    }

    void deleteAsksAndTheEmptyListDisablesRowCommands() {
        int beeps = 0;
        THightlightersListForm form;
        // Answers the form's questions from a queue and records each question asked.
        ScriptedPrompts prompts(form);
        // The beep hook is swapped for a counter, so no real beep is needed.
        form.beep = [&] { ++beeps; };
        form.LoadHighlighters(RulesText({Rule(W("Ссылки"), 1)}));
        // A "no" answer keeps the rule.
        prompts.QueueAnswer(false);
        form.DeleteItemClick();
        QCOMPARE(form.Rules().Count(), 1);
        QCOMPARE(prompts.asked().at(0).text, QStringLiteral("Правило \"Ссылки\" будет удалено. Продолжать?"));
        prompts.QueueAnswer(true);
        form.DeleteItemClick();
        QCOMPARE(form.Rules().Count(), 0);
        QCOMPARE(form.ListView->topLevelItemCount(), 0);
        // Opening the menu refreshes which items are enabled. With no rows, only the commands that
        // need no row stay on.
        form.PopupMenuPopup();
        QVERIFY(!form.EditItem->isEnabled());
        QVERIFY(!form.DeleteItem->isEnabled());
        QVERIFY(!form.CreateCopyItem->isEnabled());
        QVERIFY(form.AddItem->isEnabled() && form.SaveToFileItem->isEnabled() && form.LoadFromFileItem->isEnabled());
        // On an empty list each row command beeps instead of acting or asking. That gives three
        // beeps and still only the two questions from before.
        form.EditItemClick();
        form.CreateCopyItemClick();
        form.DeleteItemClick();
        QCOMPARE(beeps, 3);
        QCOMPARE(prompts.Unanswered(), 0);
        QCOMPARE(int(prompts.asked().size()), 2);
    }

    // The expression mixes Cyrillic with <, &, " and >, to check that these survive writing the
    // file and reading it back.
    void savedFileLoadsBackEqual() {
        TDetailHighlighter styled = Rule(W("Телефон"), 3);
        styled.Expr = W("\\d{3}-\\d{2} <ё & \">");
        styled.Bold = hsOn;
        styled.Color = 2;
        const std::string text = RulesText({styled, Rule("b", 2)});
        const QString file = QString::fromStdString((dir_.path() / "rules").string());
        QString filter;
        THightlightersListForm saver;
        saver.LoadHighlighters(text);
        // The save chooser is replaced, and the filter the form offers is captured for the check
        // below.
        saver.chooseSaveFile = [&](QWidget*, const QString&, const QString& f) {
            filter = f;
            return file + ".xml";
        };
        saver.SaveToFileItemClick();
        QCOMPARE(filter, QStringLiteral("Файлы XML (*.xml);;Все файлы (*)"));

        THightlightersListForm loader;
        // The load chooser returns the file just saved.
        loader.chooseOpenFile = [&](QWidget*, const QString&, const QString&) { return file + ".xml"; };
        loader.LoadFromFileItemClick();
        std::string back;
        loader.SaveHighlighters(back);
        // The reloaded rules give back the very text that was saved.
        QCOMPARE(back, text);
        QCOMPARE(Column(loader.ListView, 0), (QStringList{QStringLiteral("Телефон"), "b"}));
    }

    // A missing file and a file with an unexpected root element each give exactly one error. The
    // list and its text stay as they were. Saving into a folder that does not exist also gives one
    // error.
    void fileErrorsAreShownAndKeepTheList() {
        const std::string text = RulesText({Rule("keep", 1)});
        THightlightersListForm form;
        ScriptedPrompts prompts(form);
        form.LoadHighlighters(text);
        // A well-formed XML file whose root element is "other".
        kvtest::WriteCp1251File(dir_.path() / "other.xml", "<?xml version=\"1.0\"?>\r\n<other>\r\n</other>\r\n");
        for (const auto& name : {std::string("missing.xml"), std::string("other.xml")}) {
            prompts.Clear();
            // The chooser captures name by reference. This works because it is called within the
            // same pass of the loop.
            form.chooseOpenFile = [&](QWidget*, const QString&, const QString&) {
                return QString::fromStdString((dir_.path() / name).string());
            };
            form.LoadFromFileItemClick();
            QCOMPARE(int(prompts.asked().size()), 1);
            QCOMPARE(prompts.asked().at(0).kind, PromptKind::Error);
            std::string back;
            form.SaveHighlighters(back);
            QCOMPARE(back, text);
            QCOMPARE(Column(form.ListView, 0), QStringList{"keep"});
        }
        prompts.Clear();
        form.chooseSaveFile = [&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString((dir_.path() / "no-folder" / "r.xml").string());
        };
        form.SaveToFileItemClick();
        QCOMPARE(int(prompts.asked().size()), 1);
        QCOMPARE(prompts.asked().at(0).kind, PromptKind::Error);
    }

    // Saved into a folder shared with a group, where another member made
    // the chosen name a link to the user's private file: the user is told
    // why nothing was saved, and the private file is left alone.
    void anotherUsersLinkIsReportedNotFollowed() {
        // Setting up the scene needs root rights, so the test is skipped without them.
        if (!kvtest::CanChangeUser()) QSKIP("becoming another user needs root");
        const kvtest::SharedFolder scene(kvtest::ThisUser());
        const std::filesystem::path link = scene.shared / "rules.xml";
        // The test takes an empty message from PlantLink to mean the link was planted.
        QCOMPARE(scene.PlantLink(link), std::string());
        THightlightersListForm form;
        ScriptedPrompts prompts(form);
        form.LoadHighlighters(RulesText({Rule("a", 1)}));
        form.chooseSaveFile = [&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(link.string());
        };
        // Saving onto the planted name must not write through the link.
        form.SaveToFileItemClick();
        // Kept checks that the private file the link points to was not changed.
        QVERIFY(scene.Kept());
        QCOMPARE(int(prompts.asked().size()), 1);
        QCOMPARE(prompts.asked().at(0).kind, PromptKind::Error);
        // The error names the symbolic link, and its text is printed if the check fails.
        QVERIFY2(prompts.asked().at(0).text.contains("символическую ссылку"), qPrintable(prompts.asked().at(0).text));
    }

    // An empty string from a chooser is treated as a cancel: nothing is loaded or saved, and no
    // prompt is shown.
    void cancelledChoosersDoNothing() {
        THightlightersListForm form;
        ScriptedPrompts prompts(form);
        form.LoadHighlighters(RulesText({Rule("a", 1)}));
        form.chooseOpenFile = [](QWidget*, const QString&, const QString&) { return QString(); };
        // The same stub serves both choosers.
        form.chooseSaveFile = form.chooseOpenFile;
        form.LoadFromFileItemClick();
        form.SaveToFileItemClick();
        QCOMPARE(form.Rules().Count(), 1);
        QVERIFY(prompts.asked().empty());
    }
};

QTEST_MAIN(HighlighterRuleDialogsTest)
#include "test_highlighter_rule_dialogs.moc"
