// Writing mail: the mail history, the "mailto:" link of a single message,
// the mail client's command line, and a client that does not start.
#include <QtTest>

#include "core/action_history.h"
#include "platform/mail.h"
#include "platform/mail_composer.h"
#include "platform/shell_open.h"
#include "support/cp1251.h"
#include "support/mail_stub.h"
#include "support/temp_dir.h"

using namespace kv;
using namespace kvtest;

class MailTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        histories_ = ActionHistories{};
        SetActionHistories(&histories_);
        shell_ = FakeShellOpen{};
        SetShellOpen(&shell_);
        composer_ = FakeMailComposer{};
        SetMailComposer(&composer_);
    }
    void cleanup() {
        SetActionHistories(nullptr);
        SetShellOpen(nullptr);
        SetMailComposer(nullptr);
        SetMailOptions({});
    }

    void withoutTheClientOneMailtoLinkOrNone();
    void withTheClientOneMessageToTheRecipient();
    void listsGoWhereTheOptionSaysAndReportAFailedStart();
    void xdgEmailGetsTheArgumentsAsTheyAre();

private:
    ActionHistories histories_;
    FakeShellOpen shell_;
    FakeMailComposer composer_;
};

void MailTest::withoutTheClientOneMailtoLinkOrNone() {
    SetMailOptions({false, 0, false});
    SendMailTo("", W("Иванов"));
    QVERIFY(shell_.calls.empty());
    QCOMPARE(histories_.mails.size(), size_t(1));

    // "?" and "&" of the address cannot add fields to the link.
    SendMailTo("x@y?attach=/etc/passwd", "");
    QCOMPARE(shell_.calls.size(), size_t(1));
    const QUrl sent(shell_.calls[0].target);
    QCOMPARE(sent.scheme(), QString("mailto"));
    QVERIFY(!sent.hasQuery());
    QCOMPARE(sent.path(), QString("x@y?attach=/etc/passwd"));

    SendMailTo("a@x", W("Иванов, Иван"));
    QCOMPARE(QUrl(shell_.calls[1].target).path(), QString::fromUtf8("\"Иванов, Иван\" <a@x>"));
    QCOMPARE(SplitHistoryEntry(histories_.mails.front()).value, std::string("a@x"));
    QCOMPARE(SplitHistoryEntry(histories_.mails.front()).note, W("Иванов, Иван"));
    QVERIFY(composer_.messages.empty());
}

void MailTest::withTheClientOneMessageToTheRecipient() {
    SetMailOptions({true, 2, false});
    SendMailTo("a@x", W("Иванов Иван"));
    SendMailTo("b@x", "");
    SendMailTo("", "");  // the client opens with no recipient
    QCOMPARE(composer_.messages.size(), size_t(3));
    QCOMPARE(composer_.messages[0].to, StringList{W("Иванов Иван <a@x>")});
    QVERIFY(composer_.messages[0].bcc.empty());
    QCOMPARE(composer_.messages[1].to, StringList{"b@x"});
    QCOMPARE(histories_.mails.size(), size_t(3));
    QVERIFY(shell_.calls.empty());
}

void MailTest::listsGoWhereTheOptionSaysAndReportAFailedStart() {
    const StringList list{"a@x", "b@x"};
    SetMailOptions({false, 1, false});
    QVERIFY(SendMailToList(list));
    QCOMPARE(composer_.messages.back().cc, list);
    QVERIFY(composer_.messages.back().to.empty());
    composer_.result = false;
    QVERIFY(!SendMailToList(list));
    // The single message stays silent and returns at once.
    QCOMPARE(SendMapiMail("s", "b", "", "", {}, {}, {}, {}), 0);
    QCOMPARE(composer_.messages.size(), size_t(3));
    QCOMPARE(composer_.messages.back().subject, std::string("s"));
}

void MailTest::xdgEmailGetsTheArgumentsAsTheyAre() {
    TempDir dir;
    MailStub stub(dir.path());
    SetMailComposer(nullptr);
    SetMailOptions({true, 2, true});
    QVERIFY(SendMailToList({W("\"Ив; ан\" <a@x>"), "--cc", "b@x"}));
    QTRY_VERIFY(stub.Ran());
    QCOMPARE(stub.Arguments(),
             (QStringList{"--utf8", "--bcc", QString::fromUtf8("\"Ив; ан\" <a@x>"), "--bcc", "b@x"}));
    // Nothing to start with: the list reports it.
    qputenv("PATH", QByteArray::fromStdString(dir.path().string() + "/none"));
    QVERIFY(!SendMailToList({"a@x"}));
}

QTEST_GUILESS_MAIN(MailTest)
#include "test_mail.moc"
