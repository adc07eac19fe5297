// On an X desktop: a single message without the mail client goes to the
// desktop's opener as one "mailto:" argument, with the name and address
// percent-encoded so nothing in them adds a field to the link; an address
// that is not one never reaches it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "core/action_history.h"
#include "platform/mail.h"
#include "platform/mail_composer.h"
#include "platform/shell_open.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

class TestMailtoLink : public QObject {
    Q_OBJECT

private slots:
    void theOpenerGetsOneEncodedLink() {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString script = bin.filePath("xdg-open");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
        }
        ::chmod(QFile::encodeName(script).constData(), 0700);
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + qgetenv("PATH"));
        qunsetenv("XDG_CURRENT_DESKTOP");
        // The desktop names a mail program for "mailto:" links.
        QDir().mkpath(bin.filePath("config"));
        QDir().mkpath(bin.filePath("data/applications"));
        QFile list(bin.filePath("config/mimeapps.list"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nx-scheme-handler/mailto=mail.desktop\n");
        list.close();
        QFile entry(bin.filePath("data/applications/mail.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Mail\nExec=/bin/true %u\n");
        entry.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(bin.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(bin.filePath("data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(bin.filePath("none")));

        ActionHistories histories;
        QtShellOpen shell;
        FakeMailComposer composer;
        TMailer mailer(composer, shell, histories);
        mailer.SetOptions({false, 0, true});
        QCOMPARE(mailer.SendMailTo("x@y?attach=/etc/passwd", "").result, MailOutcome::NothingSent);
        QCOMPARE(mailer.SendMailTo("x@y", W("Иванов, Иван <a@b>?attach=/etc/passwd")).result, MailOutcome::Handed);

        QFile args(script + ".args");
        QTRY_VERIFY_WITH_TIMEOUT(args.exists(), 20000);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QList<QByteArray> parts = args.readAll().split('\0');
        QCOMPARE(parts.size(), 2);  // one argument and what follows its NUL
        const QUrl link = QUrl::fromEncoded(parts[0], QUrl::StrictMode);
        QCOMPARE(link.scheme(), QString("mailto"));
        QVERIFY(!link.hasQuery());
        QCOMPARE(link.path(), QString::fromUtf8("\"Иванов, Иван a@b?attach=/etc/passwd\" <x@y>"));
    }
};

QTEST_MAIN(TestMailtoLink)
#include "test_mailto_link.moc"
