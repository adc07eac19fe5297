#pragma once
// Reports every text put on the desktop's clipboard (not the mouse
// selection).  On X11 that includes other programs' copies; on Wayland only
// those made while a window of the program has the focus.
#include <QObject>
#include <functional>
#include <string>

class QClipboard;

namespace kv {

struct TClipboardHistoryItem;

class TClipHookWinControl : public QObject {
    Q_OBJECT
public:
    // The application's clipboard unless another is given.
    explicit TClipHookWinControl(QClipboard* clipboard = nullptr, QObject* parent = nullptr);

    // A text of 4 to 65535 characters, as Windows-1251 bytes.  Texts a
    // password manager marks as secret are never reported.
    std::function<void(const std::string& text)> OnChange;

private:
    void ClipboardChanged();
    QClipboard* clipboard_;
};

// Puts the entry's text on the clipboard.
void CopyToClipboard(const TClipboardHistoryItem& item);

}  // namespace kv
