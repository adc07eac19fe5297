#pragma once
// The data password prompt.  The dialog itself judges the typed text: a wrong
// one costs 700 ms, shakes the window, beeps and empties the field, and the
// dialog stays until the right password, Cancel/Escape or the 30-second
// auto-close (used when unlocking from the tray).
#include <QDialog>
#include <QString>
#include <functional>

#include "ui/zt_form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv {

using PasswordCheck = std::function<bool(const QString&)>;

class TPasswordDlg : public TZTDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(PasswordCheck check, QWidget* parent = nullptr);
    void ApplyLanguage() override;
    // A password from the command line, typed in and confirmed on show,
    // only when the auto-close timer is off (that is, at start).
    void SetCmdLinePassword(const QString& value) { cmdLinePassword_ = value; }
    void EnableAutoClose(bool on);
    QString Entered() const;
    // Pause of every check, shortened only by tests that drive many attempts.
    void SetCheckDelayMs(int ms) { checkDelayMs_ = ms; }

    QLabel* Label1;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QTimer* AutoCloseTimer;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OKBtnClick();
    void Shake();
    PasswordCheck check_;
    QString cmdLinePassword_;
    int checkDelayMs_ = 700;
};

// Shows the prompt modally; true with the accepted text in entered, false
// (entered empty) when cancelled or timed out.
bool AskPassword(const PasswordCheck& check, bool autoClose, const QString& cmdLinePassword,
                 QString& entered);

}  // namespace kv
