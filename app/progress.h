#pragma once
// The one progress window of long operations.
#include <QDialog>
#include <QString>

#include "ui/zt_form.h"

class QLabel;
class QProgressBar;

namespace kv {

class TztProgressfrm : public TZTDialog {
    Q_OBJECT
public:
    explicit TztProgressfrm(QWidget* owner);
    void ApplyLanguage() override;
    QLabel* MessageLabel;
    QProgressBar* ProgressBar;

protected:
    void showEvent(QShowEvent* e) override;
};

void ShowProgress(const QString& caption);
// With both values non-zero the bar shows position * 100 div total percent;
// otherwise it is hidden.  Without a window nothing happens.
void SetProgress(int position, int total);
void HideProgress();
// The window while it exists (for the exception handler and tests).
TztProgressfrm* ProgressWindow();

}  // namespace kv
