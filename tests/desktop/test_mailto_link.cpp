// On an X desktop: a single message without the mail client goes to the
// desktop's opener as one "mailto:" argument, with the name and address
// percent-encoded so nothing in them adds a field to the link.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "core/action_history.h"
#include "platform/mail.h"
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

        ActionHistories histories;
        SetActionHistories(&histories);
        SetMailOptions({false, 0, true});
        SendMailTo("x@y?attach=/etc/passwd", W("Иванов, Иван"));
        SetActionHistories(nullptr);

        QFile args(script + ".args");
        QTRY_VERIFY_WITH_TIMEOUT(args.exists(), 20000);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QList<QByteArray> parts = args.readAll().split('\0');
        QCOMPARE(parts.size(), 2);  // one argument and what follows its NUL
        const QUrl link = QUrl::fromEncoded(parts[0], QUrl::StrictMode);
        QCOMPARE(link.scheme(), QString("mailto"));
        QVERIFY(!link.hasQuery());
        QCOMPARE(link.path(), QString::fromUtf8("\"Иванов, Иван\" <x@y?attach=/etc/passwd>"));
    }
};

QTEST_MAIN(TestMailtoLink)
#include "test_mailto_link.moc"
