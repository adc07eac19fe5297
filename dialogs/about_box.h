#pragma once
// The about box: the product, its version and build date, and the maker's
// mail and web links, opened through the desktop.
#include <QUrl>

#include "ui/zt_form.h"

class QLabel;
class QPushButton;

namespace kv {

class IShellOpen;

// The maker's addresses.
inline constexpr const char* kMakerMailAddress = "kvarnel@example.org";
inline constexpr const char* kMakerWebAddress = "https://www.example.org/kvarnel/";

// mailto: the maker, with a subject naming the version.
QUrl MakerMailUrl(const std::string& version);

class TAboutBox : public TZTDialog {
    Q_OBJECT
public:
    // The maker's mail and web links open through `desktop`.
    explicit TAboutBox(IShellOpen& desktop, QWidget* parent = nullptr);
    void ApplyLanguage() override;
    // The data folder as the hint of the version label: where this copy of
    // the program keeps its data, for the user who asks.
    void SetDataFolder(const QString& folder);

    QLabel* LogoImage;
    QLabel* ProductName;
    QLabel* VersionLabel;
    QLabel* BuildDateLabel;
    QLabel* Label3;
    QLabel* Label1;
    QLabel* MailLabel;
    QLabel* Label2;
    QLabel* WWWLinkLabel;
    QLabel* LocalizationAutorInfo;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OpenMail();
    void OpenWeb();

    IShellOpen& desktop_;
};

}  // namespace kv
