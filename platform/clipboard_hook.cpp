/*
 * Reports each text that lands on the clipboard proper (not the mouse selection) to OnChange, and
 * CopyToClipboard writes a history entry back. The constructor connects dataChanged once, so
 * OnChange can be set or replaced at any time afterwards. A text is dropped when it is not text,
 * when no callback is set, when a password manager marked it, or when its length is refused.
 */
#include "platform/clipboard_hook.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/clipboard_history.h"
#include "core/debug_log.h"
#include "platform/qstr.h"

namespace kv {

namespace {
// Set by password managers on what they copy.
constexpr char kPasswordHint[] = "x-kde-passwordManagerHint";
}  // namespace

TClipHookWinControl::TClipHookWinControl(QClipboard* clipboard, QObject* parent)
    : QObject(parent), clipboard_(clipboard ? clipboard : QGuiApplication::clipboard()) {
    setObjectName("ZTClipboardHookWindow");
    connect(clipboard_, &QClipboard::dataChanged, this, &TClipHookWinControl::ClipboardChanged);
}

void TClipHookWinControl::ClipboardChanged() {
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText() || !OnChange) return;
    // Only the exact mark value "secret" suppresses the text; any other value lets it through.
    if (data->data(kPasswordHint) == "secret") return;
    const std::string text = FromQ(data->text());
    // The length test counts the bytes of the converted string, not Qt's characters.
    if (!ClipboardTextAccepted(text.size())) return;
    // What the history does with a text must not stop the next notice.
    try {
        OnChange(text);
    } catch (const std::exception& e) {
        LogDebugFmt("CLIPBOARD: %s", {e.what()});
    }
}

void CopyToClipboard(const TClipboardHistoryItem& item) {
    QGuiApplication::clipboard()->setText(ToQ(item.Text), QClipboard::Clipboard);
}

}  // namespace kv
