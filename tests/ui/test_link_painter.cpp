/*
 * Tests link detection and user highlighting on a QTextDocument. IsURL must accept only text that
 * is wholly an address. ApplyLinkHighlighting underlines and colours web, mail and file links and
 * refills their span lists; options switch kinds off, add network paths or require that files
 * exist. User regex rules are applied per view with tri-state bold, italic and underline and a
 * colour index. Rules that match empty text or backtrack heavily must still finish. Spans decodes
 * list entries into document start, end and text, and FormatAt reads the format of one character.
 */
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "core/highlighter_rules.h"
#include "support/cp1251.h"
#include "support/link_spans.h"
#include "support/temp_dir.h"
#include "ui/link_painter.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::Span;
using kvtest::Spans;
using kvtest::W;

namespace {

// For pos 0 the cursor goes to 1 and reads the first character; reading at pos itself would give
// the format of the character before it.
QTextCharFormat FormatAt(QTextDocument& doc, int pos) {
    QTextCursor c(&doc);
    c.setPosition(pos + 1);  // the format of the character before the cursor
    return c.charFormat();
}

}  // namespace

class TestLinkPainter : public QObject {
    Q_OBJECT

private slots:
    void isUrl_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("www host") << "www.example.com" << true;
        QTest::newRow("upper-case full") << "HTTP://Site.Example.ru:8080/a/b.html?x=1&y=2#top" << true;
        QTest::newRow("https") << "https://example.org/" << true;
        QTest::newRow("ftp") << "ftp://files.example.org/pub" << true;
        QTest::newRow("word before") << "see www.example.com" << false;
        QTest::newRow("word after") << "www.example.com now" << false;
        QTest::newRow("bare host") << "example.com" << false;
        QTest::newRow("one label") << "http://localhost" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isUrl() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsURL(FromQ(text)), expected);
    }

    void marksLinksWithSpans() {
        QTextDocument doc;
        // Each link kind, two on one line, and links after line breaks (a
        // block break is one position, like a character).
        doc.setPlainText(QString::fromUtf8("Сайт: www.a.ru и http://b.com/x\n"
                                           "Почта: ivan@mail.ru\n"
                                           "Файл: C:\\Документы\\отчёт.doc конец"));
        const QString plain = doc.toPlainText();
        // Every list starts with "stale", so the checks prove that an enabled kind replaces its
        // list rather than appending to it.
        StringList web{"stale"}, mail{"stale"}, file{"stale"};
        ApplyLinkHighlighting(doc, TLinkPainterOptions{}, web, mail, file);

        const QList<Span> w = Spans(web);
        QCOMPARE(w.size(), 2);
        QCOMPARE(w[0].text, QString("www.a.ru"));
        QCOMPARE(w[1].text, QString("http://b.com/x"));
        QVERIFY(w[0].start < w[1].start);
        // For every span of every kind, the document text in [start, end) must equal the span's
        // text, and both its first and last characters must be underlined.
        for (const Span& s : w + Spans(mail) + Spans(file)) {
            QCOMPARE(plain.mid(s.start, s.end - s.start), s.text);
            QVERIFY(FormatAt(doc, s.start).fontUnderline());
            QVERIFY(FormatAt(doc, s.end - 1).fontUnderline());
        }
        QCOMPARE(Spans(mail).size(), 1);
        QCOMPARE(Spans(mail)[0].text, QString("ivan@mail.ru"));
        QCOMPARE(Spans(file).size(), 1);
        QCOMPARE(Spans(file)[0].text, QString::fromUtf8("C:\\Документы\\отчёт.doc"));

        // $FF0000 is blue in the settings' colour order; files default to black.
        QCOMPARE(FormatAt(doc, w[0].start).foreground().color(), QColor(0, 0, 255));
        // File links keep the default black colour.
        QCOMPARE(FormatAt(doc, Spans(file)[0].start).foreground().color(), QColor(0, 0, 0));
        // Text between links is left alone.
        QVERIFY(!FormatAt(doc, 0).fontUnderline());
    }

    void charactersOutsideTheCodePageKeepPositions() {
        QTextDocument doc;
        doc.setPlainText(QString::fromUtf8("€ 😀 ✓ www.a.ru"));
        StringList web, mail, file;
        ApplyLinkHighlighting(doc, TLinkPainterOptions{}, web, mail, file);
        QCOMPARE(Spans(web).size(), 1);
        QCOMPARE(doc.toPlainText().mid(Spans(web)[0].start, 8), QString("www.a.ru"));
    }

    void optionsChooseKinds() {
        QTextDocument doc;
        // One web link, one network path and one mail address; each block below applies different
        // options to this same document.
        doc.setPlainText("www.a.ru \\\\server\\share\\f.txt x@y.ru");
        {
            StringList web, mail, file;
            ApplyLinkHighlighting(doc, TLinkPainterOptions{}, web, mail, file);
            QVERIFY(file.empty());  // network paths only with their option
        }
        {
            TLinkPainterOptions o;
            o.UseUNCFilesIdentification = true;
            StringList web, mail, file;
            ApplyLinkHighlighting(doc, o, web, mail, file);
            // With the network-path option on, the UNC path becomes the only file span.
            QCOMPARE(Spans(file).size(), 1);
            QCOMPARE(Spans(file)[0].text, QString("\\\\server\\share\\f.txt"));
        }
        {
            TLinkPainterOptions o;
            o.UseWWWLinksIdentification = false;
            StringList web{"keep"}, mail{"keep"}, file;
            ApplyLinkHighlighting(doc, o, web, mail, file);
            QCOMPARE(web, StringList{"keep"});  // a kind switched off is not touched
            // Switching only the web option off also leaves the mail list untouched.
            QCOMPARE(mail, StringList{"keep"});
        }
        {
            TLinkPainterOptions o;
            o.UseWWWLinksIdentification = false;
            o.UseLocalFilesIdentification = false;
            // A fresh document, so underlines from the earlier blocks cannot hide whether
            // MarkPatternLinks marked anything.
            QTextDocument fresh;
            fresh.setPlainText(doc.toPlainText());
            StringList spans{"old"};
            // With the web option off, marking by the web pattern empties the list and underlines
            // nothing.
            MarkPatternLinks(fresh, o, kWebAddressPattern, Qt::blue, false, spans);
            QVERIFY(spans.empty());
            QVERIFY(!FormatAt(fresh, 0).fontUnderline());
        }
    }

    void quotedPathAndExistenceCheck() {
        kvtest::TempDir dir;
        // Drive paths cannot exist here, so the check is tried on the span
        // routine directly with a real folder, and on the painter with a
        // drive path that is certain to be missing.
        QVERIFY(LinkTargetExists("\"" + FromQ(QString::fromStdString(dir.path().string())) + "\""));
        QVERIFY(!LinkTargetExists(FromQ(QString::fromStdString((dir / "none").string()))));
        QVERIFY(!LinkTargetExists(""));

        QTextDocument doc;
        doc.setPlainText("open \"C:\\My Files\\a b.txt\" now");
        TLinkPainterOptions o;
        StringList web, mail, file;
        ApplyLinkHighlighting(doc, o, web, mail, file);
        QCOMPARE(Spans(file).size(), 1);
        // A quoted drive path with blanks inside is a single span, quotes included.
        QCOMPARE(Spans(file)[0].text, QString("\"C:\\My Files\\a b.txt\""));

        o.CheckExistanceOnIdentification = true;
        QTextDocument doc2;
        doc2.setPlainText(doc.toPlainText());
        // The same lists are reused; the existence check drops the drive path, leaving file empty
        // and the 'C' at position 6 not underlined.
        ApplyLinkHighlighting(doc2, o, web, mail, file);
        QVERIFY(file.empty());
        QVERIFY(!FormatAt(doc2, 6).fontUnderline());
    }

    void systemPaths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        const auto row = [](const char* name, const char* text, QStringList links) {
            QTest::newRow(name) << QString::fromUtf8(text) << links;
        };
        // A path starts at the text start, after a blank, bracket or quote, or at a line start. It
        // ends at a blank or a closing bracket or quote, and a trailing full stop or comma is
        // dropped.
        row("text start", "/etc/hosts", {"/etc/hosts"});
        row("after blank, Russian names", "лежит в /srv/Документы/отчёт.odt сейчас", {"/srv/Документы/отчёт.odt"});
        row("home", "см. ~/notes.txt", {"~/notes.txt"});
        row("brackets and quotes end it", "(/tmp/a) '/tmp/b' «/tmp/c»", {"/tmp/a", "/tmp/b", "/tmp/c"});
        row("sentence end dropped", "Файл /tmp/x.doc. Ещё /tmp/y, /tmp/z", {"/tmp/x.doc", "/tmp/y", "/tmp/z"});
        row("quoted with blanks", "open \"/home/u/My Docs/a b.txt\" now", {"\"/home/u/My Docs/a b.txt\""});
        row("unclosed quote", "\"/tmp/a b", {"/tmp/a"});
        row("on the next line", "first\n/var/log", {"/var/log"});
        // A slash inside a word or inside a URL does not start a path.
        row("not after a word", "a/b 1/2 http://x.ru/p и/или", {});
        // A bare "/", "//", "~/" or "/." has no name and gives no span.
        row("no name", "/ // ~/ /.", {});
        row("beside a drive path", "C:\\a.txt /b.txt", {"C:\\a.txt", "/b.txt"});
    }
    void systemPaths() {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QTextDocument doc;
        doc.setPlainText(text);
        StringList web, mail, file;
        ApplyLinkHighlighting(doc, TLinkPainterOptions{}, web, mail, file);
        QStringList found;
        for (const Span& s : Spans(file)) {
            QCOMPARE(doc.toPlainText().mid(s.start, s.end - s.start), s.text);
            QVERIFY(FormatAt(doc, s.end - 1).fontUnderline());
            found << s.text;
        }
        // The expected paths must match in document order.
        QCOMPARE(found, links);
    }

    void systemPathsFollowTheFileOptions() {
        kvtest::TempDir dir;
        const QString there = QString::fromStdString((dir / "есть.txt").string());
        kvtest::WriteCp1251File(dir / "есть.txt", "x");
        QTextDocument doc;
        // With the existence check on, only the real file is kept; "/nonexistent/x" is missing and
        // "~/" has no name.
        doc.setPlainText(there + " /nonexistent/x ~/");
        TLinkPainterOptions o;
        o.CheckExistanceOnIdentification = true;
        StringList web, mail, file;
        ApplyLinkHighlighting(doc, o, web, mail, file);
        QCOMPARE(Spans(file).size(), 1);
        QCOMPARE(Spans(file)[0].text, there);

        o.UseLocalFilesIdentification = false;
        // Preset to "keep" to show that turning local files off leaves the file list untouched.
        file = {"keep"};
        ApplyLinkHighlighting(doc, o, web, mail, file);
        QCOMPARE(file, StringList{"keep"});

        // HOME is restored before any check runs, so a failing check cannot leave it changed for
        // later tests.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(dir.path().string()));
        // The quotes are stripped and "~" is expanded against HOME, giving the temporary folder's
        // "a b".
        const QString expanded = LinkLocalPath("\"~/a b\"");
        const bool homeFileFound = LinkTargetExists(FromQ("~/есть.txt"));
        qputenv("HOME", home);
        QCOMPARE(expanded, QString::fromStdString((dir / "a b").string()));
        QVERIFY(homeFileFound);
    }

    void userRules() {
        QTextDocument doc;
        // Bold comes from the HTML, so the unbold rule has something to turn off.
        doc.setHtml("<p>plain <b>bold</b> 12345 end</p>");
        const int boldPos = doc.toPlainText().indexOf("bold");
        const int digitsPos = doc.toPlainText().indexOf("12345");
        QVERIFY(FormatAt(doc, boldPos).fontWeight() == QFont::Bold);

        TDetailHighlightersList rules;
        TDetailHighlighter unbold("unbold", "bold");
        unbold.Bold = hsOff;
        // Targets is a bit mask with one bit per view; a rule applies only when the bit of the
        // view passed in is set.
        unbold.Targets = 1 << htContacts;
        // The unclosed group is an invalid pattern; the rules after it must still apply.
        TDetailHighlighter broken("broken", "(unclosed");
        broken.Color = 1;
        broken.Targets = 1 << htContacts;
        TDetailHighlighter digits("digits", "\\d+");
        digits.Color = 2;
        digits.Italic = hsOn;
        digits.Targets = 1 << htContacts;
        TDetailHighlighter memosOnly("memo", "plain");
        memosOnly.Underline = hsOn;
        memosOnly.Targets = 1 << htMemos;
        // A rule that sets nothing must leave the matched text's format exactly as it was.
        TDetailHighlighter nothing("nothing", "end");  // colour 0, all tri-states 0
        nothing.Targets = 1 << htContacts;
        for (const auto& r : {unbold, broken, digits, memosOnly, nothing}) rules.Add(r);

        const QTextCharFormat endBefore = FormatAt(doc, doc.toPlainText().indexOf("end"));
        ApplyUserHighlighters(doc, rules, htContacts);

        QCOMPARE(FormatAt(doc, boldPos).fontWeight(), int(QFont::Normal));
        QCOMPARE(FormatAt(doc, digitsPos).foreground().color(), QColor(0, 128, 0));
        QVERIFY(FormatAt(doc, digitsPos + 4).fontItalic());
        // Italic covers only the match: position digitsPos − 1 is the blank before the digits.
        QVERIFY(!FormatAt(doc, digitsPos - 1).fontItalic());
        // The underline rule targets memos only, so it is skipped for the contacts view.
        QVERIFY(!FormatAt(doc, 0).fontUnderline());  // rule of another view
        QCOMPARE(FormatAt(doc, doc.toPlainText().indexOf("end")), endBefore);
    }

    void rulesOverLinksAndRuleColours() {
        QTextDocument doc;
        doc.setPlainText("www.a.ru");
        StringList web, mail, file;
        ApplyLinkHighlighting(doc, TLinkPainterOptions{}, web, mail, file);
        TDetailHighlightersList rules;
        TDetailHighlighter r("r", "www");
        r.Underline = hsOff;
        r.Color = 5;
        r.Targets = 1 << htMemos;
        rules.Add(r);
        // The rule matches only "www" (positions 0–2), so it removes the underline and recolours
        // those characters, while position 4 keeps its link underline.
        ApplyUserHighlighters(doc, rules, htMemos);
        QVERIFY(!FormatAt(doc, 0).fontUnderline());
        QCOMPARE(FormatAt(doc, 0).foreground().color(), QColor(255, 255, 0));
        QVERIFY(FormatAt(doc, 4).fontUnderline());
        QCOMPARE(web.size(), size_t(1));  // the span stays

        // Colour indexes 1 to 5 map to red, green, blue, black and yellow; 0 and anything past 5
        // give an invalid colour.
        QVERIFY(!RuleColor(0).isValid());
        QVERIFY(!RuleColor(6).isValid());
        QCOMPARE(RuleColor(1), QColor(255, 0, 0));
        QCOMPARE(RuleColor(3), QColor(0, 0, 255));
        QCOMPARE(RuleColor(4), QColor(0, 0, 0));
    }

    void emptyMatchesAndPathologicalRulesEnd() {
        QTextDocument doc;
        // 3000 a's then "!". The rules either match empty text ("a*" at "!", "^", "x?") or force
        // heavy backtracking ("(a|aa)*b", "(a*)*c").
        doc.setPlainText(QString(3000, 'a') + "!");
        TDetailHighlightersList rules;
        for (const char* expr : {"a*", "^", "x?", "(a|aa)*b", "(a*)*c"}) {
            TDetailHighlighter r(expr, expr);
            r.Bold = hsOn;
            r.Targets = 1;
            rules.Add(r);
        }
        TDetailHighlighter last("last", "!");
        last.Color = 1;
        last.Targets = 1;
        rules.Add(last);
        ApplyUserHighlighters(doc, rules, htContacts);  // returns at all
        QCOMPARE(FormatAt(doc, 0).fontWeight(), int(QFont::Bold));
        // Position 3000 is the "!", coloured red by the last rule, which shows that the earlier
        // rules did not stop the list.
        QCOMPARE(FormatAt(doc, 3000).foreground().color(), QColor(255, 0, 0));

        std::vector<TTextMatch> m;
        QVERIFY(FindPatternMatches("x*", "axxb", m));
        // Empty matches are not reported; the only match is the pair of x's starting at 1, given
        // as {1, 2}.
        QCOMPARE(m, (std::vector<TTextMatch>{{1, 2}}));
    }
};

QTEST_MAIN(TestLinkPainter)
#include "test_link_painter.moc"
