#pragma once
// The splash shown while the main window is built (only when the program is
// started without arguments).  The password prompt finds it by its title.
#include <QWidget>
#include <string>

#include "ui/zt_form.h"

class QLabel;

namespace kv {

class TSplashFormDialog : public TZTForm {
    Q_OBJECT
public:
    TSplashFormDialog();
    void ApplyLanguage() override;
    QLabel* VersionLabel;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Where the product's name stands on the picture.
    QRect NameArea() const;
    QFont NameFont() const;
};

// "1.0.0.1": the version facts of the build.
std::string VersionText();

}  // namespace kv
