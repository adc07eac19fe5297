#include "app/progress.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {
QPointer<TztProgressfrm> gProgress;
}

TztProgressfrm::TztProgressfrm(QWidget* owner)
    : TZTDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint) {
    setObjectName("TztProgressfrm");
    MessageLabel = new QLabel(this);
    MessageLabel->setAlignment(Qt::AlignCenter);
    MessageLabel->setWordWrap(true);
    MessageLabel->setFixedSize(280, 61);
    QFont bold = MessageLabel->font();
    bold.setBold(true);
    MessageLabel->setFont(bold);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setFixedWidth(265);
    ProgressBar->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MessageLabel);
    layout->addWidget(ProgressBar, 0, Qt::AlignHCenter);
    setFixedSize(280, 95);
    Loaded();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
}

void TztProgressfrm::ApplyLanguage() { setWindowTitle(ToQ(LoadStr(Str::MainProgressCaption))); }

void TztProgressfrm::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    ProgressBar->hide();
}

void ShowProgress(const QString& caption) {
    if (!gProgress) gProgress = new TztProgressfrm(QApplication::activeWindow());
    gProgress->show();
    if (gProgress->MessageLabel->text() != caption) gProgress->MessageLabel->setText(caption);
    gProgress->repaint();
    SetProgress(0, 0);
}

void SetProgress(int position, int total) {
    if (!gProgress) return;
    if (position != 0 && total != 0) {
        gProgress->ProgressBar->setValue(static_cast<int>(static_cast<long long>(position) * 100 / total));
        gProgress->ProgressBar->show();
    } else {
        gProgress->ProgressBar->hide();
    }
    gProgress->ProgressBar->repaint();
}

void HideProgress() {
    if (!gProgress) return;
    gProgress->hide();
    delete gProgress.data();
}

TztProgressfrm* ProgressWindow() { return gProgress.data(); }

}  // namespace kv
