// The tray icon, the hot key and the clipboard hook over recording fakes and
// the in-process clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtTest>

#include "core/clipboard_history.h"
#include "platform/clipboard_hook.h"
#include "platform/hot_key.h"
#include "platform/tray_icon.h"
#include "support/cp1251.h"

using namespace kv;

namespace {
// Logs Hide into a list owned by the caller, so the calls can still be read after the icon and its
// backend are destroyed.
struct HideLoggingBackend : FakeTrayBackend {
    explicit HideLoggingBackend(QStringList& out) : out(out) {}
    void Hide() override { out << "hide"; }
    // A reference to the caller's list; the list must outlive this backend.
    QStringList& out;
};
}  // namespace

class TrayAdaptersTest : public QObject {
    Q_OBJECT
private slots:
    void tipIsCutTo62Characters() {
        auto backend = std::make_unique<FakeTrayBackend>();
        // The icon takes ownership of the backend, and this raw pointer stays valid only while the
        // icon lives.
        FakeTrayBackend* fake = backend.get();
        TTrayIcon icon(std::move(backend));
        icon.SetToolTip(QString(100, 'x'));
        // The tooltip is cut on storing: 100 characters become 62.
        QCOMPARE(icon.ToolTip(), QString(62, 'x'));
        icon.SetActive(true);
        QVERIFY(fake->calls.contains("tip " + QString(62, 'x')));
    }

    void callsWhileInactiveReachNoDesktop() {
        auto backend = std::make_unique<FakeTrayBackend>();
        FakeTrayBackend* fake = backend.get();
        {
            TTrayIcon icon(std::move(backend));
            QPixmap red(16, 16);
            red.fill(Qt::red);
            // While inactive, each setter returns true but forwards nothing to the backend.
            QVERIFY(icon.SetIcon(QIcon(red)));
            QVERIFY(icon.SetToolTip("tip"));
            QVERIFY(icon.Refresh());
            QVERIFY(icon.ShowBalloonHint("title", "text", 59, BalloonIcon::Warning));
            QVERIFY(fake->calls.isEmpty());
            // Activation shows what was set meanwhile.
            icon.SetActive(true);
            // Activation replays the icon, then the tip, then show. The balloon shown while
            // inactive is not replayed.
            QCOMPARE(fake->calls, (QStringList{"icon", "tip tip", "show"}));
            QCOMPARE(fake->lastIcon.pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::red));
            fake->calls.clear();
            icon.SetActive(false);
            QCOMPARE(fake->calls, QStringList{"hide"});
        }
        // Destroying an icon takes it away only when it is shown.
        for (bool active : {false, true}) {
            QStringList hides;
            auto logging = std::make_unique<HideLoggingBackend>(hides);
            {
                TTrayIcon icon(std::move(logging));
                icon.SetActive(active);
            }
            // Destroying an inactive icon calls Hide zero times; destroying an active one calls it
            // once.
            QCOMPARE(hides.size(), active ? 1 : 0);
        }
    }

    void balloonKindsAndSeconds() {
        auto backend = std::make_unique<FakeTrayBackend>();
        FakeTrayBackend* fake = backend.get();
        TTrayIcon icon(std::move(backend));
        icon.SetActive(true);
        fake->calls.clear();
        QVERIFY(icon.ShowBalloonHint(QString::fromUtf8("Внимание!"), "a\r\nb", 59, BalloonIcon::Warning));
        QVERIFY(icon.ShowBalloonHint("t", "x", 1, BalloonIcon::Error));
        // The expected strings have the form message title|text|kind|milliseconds. Warning maps to
        // 2 and Error to 3, seconds are multiplied by 1000 (59 gives 59000), and CR LF in the text
        // passes unchanged.
        QCOMPARE(fake->calls, (QStringList{QString::fromUtf8("message Внимание!|a\r\nb|2|59000"), "message t|x|3|1000"}));
    }

    void clicksReachTheHandlers() {
        auto backend = std::make_unique<FakeTrayBackend>();
        FakeTrayBackend* fake = backend.get();
        TTrayIcon icon(std::move(backend));
        QStringList seen;
        icon.OnClick = [&] { seen << "click"; };
        icon.OnDblClick = [&] { seen << "double"; };
        // Callbacks raised by the backend reach the icon's OnClick and OnDblClick.
        fake->onClick();
        fake->onDoubleClick();
        QCOMPARE(seen, (QStringList{"click", "double"}));
    }

    void shortcutsBecomeKeyGrabs() {
        // Ctrl+Alt+A, the program's default.
        QCOMPARE(ShortCutToKeyGrab(49217), (std::optional<KeyGrab>(KeyGrab{'a', 4 | 8})));
        QCOMPARE(ShortCutToKeyGrab(0x2000 | 0x70), (std::optional<KeyGrab>(KeyGrab{0xffbe, 1})));  // Shift+F1
        QCOMPARE(ShortCutToKeyGrab(0x4000 | '7'), (std::optional<KeyGrab>(KeyGrab{'7', 4})));
        // A shortcut of 0 gives no grab.
        QVERIFY(!ShortCutToKeyGrab(0));
        QVERIFY(!ShortCutToKeyGrab(0x4000 | 0xE5));  // a code with no key
    }

    void hotKeyRegistersOnlyOnAChange() {
        auto backend = std::make_unique<FakeHotKeyBackend>();
        FakeHotKeyBackend* fake = backend.get();
        TfisHotKey key(std::move(backend));
        QVERIFY(!key.Registered());
        key.SetKey(49217);
        QVERIFY(key.Registered());
        // The expected call is "grab 97 12": 'a' is 97, with Ctrl and Alt making 12.
        QCOMPARE(fake->calls, std::vector<std::string>{"grab 97 12"});
        key.SetKey(49217);
        // Setting the same key again, or enabling an already enabled key, sends nothing to the
        // backend.
        QCOMPARE(fake->calls.size(), size_t(1));
        key.SetEnabled(true);
        QCOMPARE(fake->calls.size(), size_t(1));

        // Disabled, a new key only drops the old one.
        key.SetEnabled(false);
        key.SetKey(0x4000 | 'B');
        // While disabled, a new key only releases the old grab and does not grab the new one;
        // enabling grabs it.
        QCOMPARE(fake->calls, (std::vector<std::string>{"grab 97 12", "ungrab"}));
        QVERIFY(!key.Registered());
        key.SetEnabled(true);
        QVERIFY(key.Registered());

        int pressed = 0;
        key.OnHotKey = [&] { ++pressed; };
        fake->onPressed();
        QCOMPARE(pressed, 1);
    }

    void aRefusedGrabLeavesTheKeyUnregisteredUntilTheNextChange() {
        auto backend = std::make_unique<FakeHotKeyBackend>();
        FakeHotKeyBackend* fake = backend.get();
        // The fake refuses to grab 'a' with mask 12, as if another program held that key.
        fake->taken.push_back(KeyGrab{'a', 12});
        TfisHotKey key(std::move(backend));
        key.SetKey(49217);
        QVERIFY(!key.Registered());
        fake->taken.clear();
        // The refused key is tried again on the next change, here enabling, and now succeeds.
        key.SetEnabled(true);
        QVERIFY(key.Registered());
    }

    void clipboardHookReportsTextsOf4To65535() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        TClipHookWinControl hook(clipboard);
        std::vector<size_t> seen;
        hook.OnChange = [&](const std::string& text) { seen.push_back(text.size()); };
        // Lengths 3 and 65536 lie just outside the reported range of 4 to 65535; events are
        // processed after each set so every change is delivered.
        for (int length : {3, 4, 65535, 65536}) {
            clipboard->setText(QString(length, 'z'));
            QCoreApplication::processEvents();
        }
        QCOMPARE(seen, (std::vector<size_t>{4, 65535}));
    }

    void clipboardHookSkipsPicturesSelectionAndSecrets() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        TClipHookWinControl hook(clipboard);
        QStringList seen;
        hook.OnChange = [&](const std::string& text) { seen << QString::fromStdString(kvtest::U(text)); };
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        clipboard->setImage(picture);
        if (clipboard->supportsSelection()) clipboard->setText("selected text", QClipboard::Selection);
        auto* secret = new QMimeData;
        secret->setText("hunter2-password");
        secret->setData("x-kde-passwordManagerHint", "secret");
        // The clipboard takes ownership of the mime data. The password-manager hint marks its text
        // as one the hook must skip.
        clipboard->setMimeData(secret);
        clipboard->setText(QString::fromUtf8("Привет, мир"));
        QCoreApplication::processEvents();
        // Of the picture, the selection, the marked text and the plain text, only the plain text
        // is reported.
        QCOMPARE(seen, QStringList{QString::fromUtf8("Привет, мир")});
    }

    void entryGoesBackOnTheClipboard() {
        TClipboardHistoryItem item{0, kvtest::W("Строка для возврата")};
        // Puts the entry's text back on the clipboard; the expected text is the same string
        // written in UTF-8.
        CopyToClipboard(item);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("Строка для возврата"));
    }
};

QTEST_MAIN(TrayAdaptersTest)
#include "test_tray_adapters.moc"
