// Writing mail: the mail history, the "mailto:" link of a single message,
// the mail client's command line, and a client that does not start.
#include <QtTest>

#include "core/action_history.h"
#include "core/mail_message.h"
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
        shell_ = FakeShellOpen{};
        composer_ = FakeMailComposer{};
    }

    void withoutTheClientOneMailtoLinkOrNone();
    void withTheClientOneMessageToTheRecipient();
    void listsGoWhereTheOptionSaysAndReportAFailedStart();
    void refusedRecipientsAreNamedAndNeverHandedOver();
    void xdgEmailGetsTheArgumentsAsTheyAre();
    void theRealXdgEmailHandsTheClientNoInjectedField();

private:
    ActionHistories histories_;
    FakeShellOpen shell_;
    FakeMailComposer composer_;
    TMailer mailer_{composer_, shell_, histories_};
};

void MailTest::withoutTheClientOneMailtoLinkOrNone() {
    mailer_.SetOptions({false, 0, false});
    QCOMPARE(mailer_.SendMailTo("", W("Иванов")).result, MailOutcome::NothingSent);
    QVERIFY(shell_.calls.empty());
    QCOMPARE(histories_.mails.size(), size_t(1));

    QCOMPARE(mailer_.SendMailTo("a@x", W("Иванов, Иван")).result, MailOutcome::Handed);
    QCOMPARE(shell_.calls.size(), size_t(1));
    const QUrl sent(shell_.calls[0].target);
    QCOMPARE(sent.scheme(), QString("mailto"));
    QVERIFY(!sent.hasQuery());
    QCOMPARE(sent.path(), QString::fromUtf8("\"Иванов, Иван\" <a@x>"));
    QCOMPARE(SplitHistoryEntry(histories_.mails.front()).value, std::string("a@x"));
    QCOMPARE(SplitHistoryEntry(histories_.mails.front()).note, W("Иванов, Иван"));
    QVERIFY(composer_.messages.empty());

    // No program takes the link: the caller learns it.
    shell_.result = false;
    QCOMPARE(mailer_.SendMailTo("a@x", "").result, MailOutcome::NoProgram);
}

void MailTest::withTheClientOneMessageToTheRecipient() {
    mailer_.SetOptions({true, 2, false});
    mailer_.SendMailTo("a@x", W("Иванов Иван"));
    mailer_.SendMailTo("b@x", "");
    mailer_.SendMailTo("", "");  // the client opens with no recipient
    QCOMPARE(composer_.messages.size(), size_t(3));
    QCOMPARE(composer_.messages[0].to, StringList{W("Иванов Иван <a@x>")});
    QVERIFY(composer_.messages[0].bcc.empty());
    QCOMPARE(composer_.messages[1].to, StringList{"b@x"});
    QVERIFY(composer_.messages[2].to.empty());
    QCOMPARE(histories_.mails.size(), size_t(3));
    QVERIFY(shell_.calls.empty());
}

void MailTest::listsGoWhereTheOptionSaysAndReportAFailedStart() {
    const StringList list{"a@x", "b@x"};
    mailer_.SetOptions({false, 1, false});
    QCOMPARE(mailer_.SendMailToList(list).result, MailOutcome::Handed);
    QCOMPARE(composer_.messages.back().cc, list);
    QVERIFY(composer_.messages.back().to.empty());
    composer_.result = false;
    QCOMPARE(mailer_.SendMailToList(list).result, MailOutcome::NoProgram);
    QCOMPARE(mailer_.SendMapiMail("s", "b", "", "", {}, {}, {}, {}).result, MailOutcome::NoProgram);
    QCOMPARE(composer_.messages.size(), size_t(3));
    QCOMPARE(composer_.messages.back().subject, std::string("s"));
}

// An address kept verbatim by an import must not reach the client; the
// user is told which ones were left out.
void MailTest::refusedRecipientsAreNamedAndNeverHandedOver() {
    const std::string hostile = "a@b',attachment='/etc/passwd',x='";
    for (bool useClient : {false, true}) {
        mailer_.SetOptions({useClient, 0, false});
        const MailOutcome one = mailer_.SendMailTo(hostile, W("Иванов"));
        QCOMPARE(one.result, MailOutcome::NothingSent);
        QCOMPARE(one.refused, StringList{hostile});
        QCOMPARE(mailer_.SendMailTo("x@y?attach=/etc/passwd", "").refused, StringList{"x@y?attach=/etc/passwd"});
    }
    QVERIFY(shell_.calls.empty());
    QVERIFY(composer_.messages.empty());
    QVERIFY(histories_.mails.empty());

    const MailOutcome list = mailer_.SendMailToList({hostile, "ok@x", "c@d,e@f"});
    QCOMPARE(list.result, MailOutcome::Handed);
    QCOMPARE(list.refused, (StringList{hostile, "c@d,e@f"}));
    QCOMPARE(composer_.messages.back().to, StringList{"ok@x"});
    const MailOutcome none = mailer_.SendMailToList({hostile});
    QCOMPARE(none.result, MailOutcome::NothingSent);
    QCOMPARE(composer_.messages.size(), size_t(1));
}

void MailTest::xdgEmailGetsTheArgumentsAsTheyAre() {
    TempDir dir;
    MailStub stub(dir.path());
    XdgMailComposer xdg;
    TMailer mailer(xdg, shell_, histories_);
    mailer.SetOptions({true, 2, true});
    QCOMPARE(mailer.SendMailToList({W("\"Ив; ан\" <a@x>"), "--cc", "b@x"}).refused, StringList{"--cc"});
    QTRY_VERIFY(stub.Ran());
    QCOMPARE(stub.Arguments(),
             (QStringList{"--utf8", "--bcc", QString::fromUtf8("\"Ив; ан\" <a@x>"), "--bcc", "b@x"}));
    // Nothing to start with: the list reports it.
    qputenv("PATH", QByteArray::fromStdString(dir.path().string() + "/none"));
    QCOMPARE(mailer.SendMailToList({"a@x"}).result, MailOutcome::NoProgram);
}

// The real xdg-email on a plain desktop whose mail program is a stand-in
// that records its command line.  xdg-email turns the recipients into
// "to='...'" for such a client after undoing its own encoding, so a quote
// in an address or name would add an attachment field of its own.
void MailTest::theRealXdgEmailHandsTheClientNoInjectedField() {
    TempDir dir;
    const QString root = QString::fromStdString(dir.path().string());
    QDir().mkpath(root + "/bin");
    QDir().mkpath(root + "/data/applications");
    QDir().mkpath(root + "/config");
    const QString client = root + "/bin/thunderbird";  // the name xdg-email looks for
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(client, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
    QFile(client).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    write(root + "/data/applications/standin-mail.desktop",
          "[Desktop Entry]\nType=Application\nName=Mail\nExec=" + client.toUtf8() +
              " %u\nMimeType=x-scheme-handler/mailto;\n");
    write(root + "/config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=standin-mail.desktop\n");
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_DATA_DIRS", (root + "/data").toUtf8());
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DISPLAY", "WAYLAND_DISPLAY", "MAILER", "KDE_FULL_SESSION"})
        qunsetenv(name);

    XdgMailComposer xdg;
    TMailer mailer(xdg, shell_, histories_);
    mailer.SetOptions({true, 0, true});
    const StringList recipients{"a@b',attachment='/etc/passwd',x='",
                                MailRecipientText("x',attachment='/etc/passwd',y='", "ok@x"), "c@d"};
    QCOMPARE(mailer.SendMailToList(recipients).refused, StringList{recipients[0]});
    QFile args(client + ".args");
    QTRY_VERIFY_WITH_TIMEOUT(args.exists(), 20000);
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QList<QByteArray> parts = args.readAll().split('\0');
    QCOMPARE(parts.size(), 3);  // "-compose", the fields, and what follows the last NUL
    QCOMPARE(parts[0], QByteArray("-compose"));
    QCOMPARE(QString::fromUtf8(parts[1]), QString::fromUtf8("to='\"x’,attachment=’/etc/passwd’,y=’\" <ok@x>,c@d,'"));
}

QTEST_GUILESS_MAIN(MailTest)
#include "test_mail.moc"
