// The clipboard history: every text copied on the desktop while the option
// is on, kept for the run, offered again in the tray menu.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <memory>

#include "app/history_look.h"
#include "app/settings_io.h"
#include "app/window_feature.h"
#include "comm/history_form.h"
#include "core/clipboard_history.h"
#include "kv_strings.h"
#include "platform/clipboard_hook.h"
#include "ui/qstr.h"

namespace kv {

namespace {

class ClipboardCommands : public QObject, public WindowFeature {
public:
    explicit ClipboardCommands(FeatureContext& window) : WindowFeature(window) {
        historyMenu_ = new QMenu(window.Window());
        historyMenu_->setObjectName("HistoryClpMenu");
        (*this)[Cmd::HistoryClpItem]->setMenu(historyMenu_);
        QObject::connect(historyMenu_, &QMenu::aboutToShow, this, [this] { FillTrayHistoryList(); });
        // Reached by the program rather than a menu, the item still opens its list.
        Commands().Bind(Feature::Clipboard, Cmd::HistoryClpItem, [this] { historyMenu_->popup(QCursor::pos()); });
        Commands().Bind(Feature::Clipboard, Cmd::ClipboardHistoryAction, [this] { ClipboardHistoryActionExecute(); });
    }

    ~ClipboardCommands() override { StopClipboardMonitor(); }

    void Update() override {
        // The item only carries the sub-menu; the history window comes with
        // the action histories.
        (*this)[Cmd::HistoryClpItem]->setEnabled(hook_ != nullptr);
        (*this)[Cmd::ClipboardHistoryAction]->setEnabled(!w_.Terminating() && w_.Options().MonitorClipboardChanges &&
                                                        history_ && !history_->Empty());
    }

    void ApplySettings(const MainSettings& s) override {
        if (s.MonitorClipboardChanges) StartClipboardMonitor();
        else StopClipboardMonitor();
        Update();
    }

private:
    void StartClipboardMonitor() {
        if (hook_) return;
        history_ = std::make_unique<ClipboardHistory>();
        hook_ = std::make_unique<TClipHookWinControl>();
        hook_->OnChange = [this](const std::string& text) { AddClipboardHistoryItem(text); };
    }

    void StopClipboardMonitor() {
        if (!hook_) return;
        hook_->OnChange = nullptr;
        hook_.reset();
        history_.reset();
    }

    void AddClipboardHistoryItem(const std::string& text) {
        if (w_.Terminating() || !w_.Options().MonitorClipboardChanges || !history_) return;
        const bool wasEmpty = history_->Empty();
        history_->Add(text, Now());
        // The first entry makes the history window worth opening.
        if (wasEmpty) Update();
    }

    void ClipboardHistoryActionExecute() {
        if (!history_) return;
        std::vector<ClipboardEntry> entries;
        entries.reserve(history_->Size());
        for (const TClipboardHistoryItem& item : history_->Items()) entries.push_back({item.Stamp, item.Text});
        // The window's answer 3 is the user's wish to forget them all.
        const int result =
            ShowClipboardHistory(w_.Desktop(), w_.Window(), HistoryWindowLook(w_, HistoryMode::Clipboard), entries);
        if (result == kHistoryClearResult && history_) history_->Clear();
        Update();
    }

    int LastTrayItem() const {
        const QScreen* screen = w_.Window()->screen();
        const int itemHeight = historyMenu_->style()->pixelMetric(QStyle::PM_SmallIconSize) +
                               2 * historyMenu_->style()->pixelMetric(QStyle::PM_MenuVMargin);
        return MaxTrayHistoryItems(screen ? screen->geometry().height() : 0,
                                   std::max(itemHeight, historyMenu_->fontMetrics().height()));
    }

    void FillTrayHistoryList() {
        historyMenu_->clear();
        if (!history_ || history_->Empty()) {
            historyMenu_->addAction(ToQ(LoadStr(Str::MainEmptyMenuItem)))->setEnabled(false);
            return;
        }
        const int last = LastTrayItem();
        for (int i = 0; i < static_cast<int>(history_->Size()) && i <= last; ++i) {
            // A menu reads "&" as the mark of a key: a copied one stays a character.
            QString caption = ToQ(TrayHistoryText(history_->At(i).Text));
            caption.replace('&', "&&");
            QAction* item = historyMenu_->addAction(caption);
            item->setData(i);
            QObject::connect(item, &QAction::triggered, this, [this, i] { TrayHistoryItemClick(i); });
        }
    }

    // The entry goes back on the clipboard and to the top of the history.
    void TrayHistoryItemClick(int index) {
        if (!history_ || index < 0 || index >= static_cast<int>(history_->Size())) return;
        const TClipboardHistoryItem item = history_->At(index);
        history_->Add(item.Text, Now());
        CopyToClipboard(item);
    }

    QMenu* historyMenu_ = nullptr;
    std::unique_ptr<ClipboardHistory> history_;
    std::unique_ptr<TClipHookWinControl> hook_;
};

}  // namespace

std::unique_ptr<WindowFeature> NewClipboardCommands(FeatureContext& window) {
    return std::make_unique<ClipboardCommands>(window);
}

}  // namespace kv
