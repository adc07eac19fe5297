/*
 * Builds the about dialog and keeps its texts current: the constructor creates and lays out the
 * widgets without texts, ApplyLanguage fills the translated texts and may hide the translator's
 * credit, and showEvent refreshes the version, build date and logo each time the box appears. The
 * dialog filters mouse events of the logo, mail and web labels itself, and the two links open
 * through the IShellOpen given at construction.
 */
#include "dialogs/about_box.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "core/format.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "kv_strings.h"
#include "platform/shell_open.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Only the look of a link: a pointing-hand cursor, underlined font and dark blue text; clicks are
// handled by the event filter the callers install.
QLabel* LinkLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setCursor(Qt::PointingHandCursor);
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    label->setPalette(p);
    return label;
}

}  // namespace

// The subject goes in as a query item; e.g. version "1.2" gives subject "VARNO (1.2) USER
// REPLY...".
QUrl MakerMailUrl(const std::string& version) {
    QUrl url;
    url.setScheme("mailto");
    url.setPath(QString::fromLatin1(kMakerMailAddress));
    QUrlQuery query;
    query.addQueryItem("subject", QString("VARNO (%1) USER REPLY...").arg(QString::fromStdString(version)));
    url.setQuery(query);
    return url;
}

// Installing this dialog as the filter of the logo, mail and web labels lets eventFilter see their
// clicks.
TAboutBox::TAboutBox(IShellOpen& desktop, QWidget* parent) : TZTDialog(parent), desktop_(desktop) {
    setObjectName("TAboutBox");
    LogoImage = new QLabel(this);
    LogoImage->setObjectName("LogoImage");
    LogoImage->installEventFilter(this);
    ProductName = new QLabel(this);
    ProductName->setObjectName("ProductName");
    QFont big = ProductName->font();
    big.setBold(true);
    // Four points above the label's default size.
    big.setPointSize(big.pointSize() + 4);
    ProductName->setFont(big);
    VersionLabel = new QLabel(this);
    VersionLabel->setObjectName("VersionLabel");
    // The same bold font serves the build date label too.
    QFont bold = VersionLabel->font();
    bold.setBold(true);
    VersionLabel->setFont(bold);
    BuildDateLabel = new QLabel(this);
    BuildDateLabel->setObjectName("BuildDateLabel");
    BuildDateLabel->setFont(bold);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    Label3->setWordWrap(true);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    MailLabel = LinkLabel(this, "MailLabel");
    MailLabel->installEventFilter(this);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    WWWLinkLabel = LinkLabel(this, "WWWLinkLabel");
    WWWLinkLabel->installEventFilter(this);
    LocalizationAutorInfo = new QLabel(this);
    LocalizationAutorInfo->setObjectName("LocalizationAutorInfo");
    LocalizationAutorInfo->setWordWrap(true);
    OKButton = new QPushButton(this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The logo sits top-left, and the column of product, version and build date takes all extra
    // width (stretch 1).
    auto* head = new QHBoxLayout;
    head->addWidget(LogoImage, 0, Qt::AlignTop);
    auto* facts = new QVBoxLayout;
    facts->addWidget(ProductName);
    facts->addWidget(VersionLabel);
    facts->addWidget(BuildDateLabel);
    head->addLayout(facts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(bevel);
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label1), static_cast<QWidget*>(MailLabel),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(WWWLinkLabel),
                       static_cast<QWidget*>(LocalizationAutorInfo)})
        layout->addWidget(w);
    // The stretch pushes the OK button to the bottom, centred.
    layout->addStretch();
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // The starting size; ApplyLanguage may take height off it.
    resize(364, 285);
}

void TAboutBox::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::AboutCaption)));
    ProductName->setText(ToQ(LoadStr(Str::AboutProductName)));
    Label3->setText(ToQ(LoadStr(Str::AboutCredit)));
    Label1->setText(ToQ(LoadStr(Str::AboutMailPrompt)));
    // The addresses are constants and stay the same in every language.
    MailLabel->setText(QString::fromLatin1(kMakerMailAddress));
    Label2->setText(ToQ(LoadStr(Str::AboutWebPrompt)));
    WWWLinkLabel->setText(QString::fromLatin1(kMakerWebAddress));
    OKButton->setText(ToQ(LoadStr(Str::EdOk)));
    // The translator's credit shows only where a translation names one; the
    // box is as much shorter as the hidden label was tall.
    const std::string credit = Trim(LoadStr(Str::AboutTranslatorCredit));
    LocalizationAutorInfo->setText(ToQ(credit));
    // The isHidden test lets the box shrink only once, however often the language is applied.
    if (credit.empty() && !LocalizationAutorInfo->isHidden()) {
        const int h = LocalizationAutorInfo->sizeHint().height();
        LocalizationAutorInfo->hide();
        resize(width(), height() - h);
    }
}

// Only the hints carry the folder; the label's text is set on each show.
void TAboutBox::SetDataFolder(const QString& folder) {
    VersionLabel->setToolTip(folder);
    VersionLabel->setStatusTip(folder);
}

void TAboutBox::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    // Filled on every show rather than once, from the string table's template with the version as
    // its argument.
    VersionLabel->setText(ToQ(Format(LoadStr(Str::AboutVersion), {GetVersionString()})));
    BuildDateLabel->setText(ToQ(Format(LoadStr(Str::AboutBuildDate), {GetBuildDateString()})));
    // The application's window icon, drawn at 32 by 32.
    LogoImage->setPixmap(QApplication::windowIcon().pixmap(32, 32));
}

// Only presses and double clicks are examined; every other event goes to the base filter.
bool TAboutBox::eventFilter(QObject* watched, QEvent* e) {
    const bool press = e->type() == QEvent::MouseButtonPress;
    const bool dbl = e->type() == QEvent::MouseButtonDblClick;
    if (!press && !dbl) return TZTDialog::eventFilter(watched, e);
    // Both event types carry a QMouseEvent, so the cast holds.
    const auto* me = static_cast<QMouseEvent*>(e);
    // The mail link answers a left press and a left double click alike.
    if (watched == MailLabel && me->button() == Qt::LeftButton) {
        OpenMail();
        return true;
    }
    // The web link answers only a left press.
    if (watched == WWWLinkLabel && press && me->button() == Qt::LeftButton) {
        OpenWeb();
        return true;
    }
    // A hidden way out: Ctrl and a double click on the logo.
    if (watched == LogoImage && dbl && me->button() == Qt::LeftButton && (me->modifiers() & Qt::ControlModifier)) {
        accept();
        return true;
    }
    // Right or middle clicks, and any click on an unhandled label, reach the base filter.
    return TZTDialog::eventFilter(watched, e);
}

// The subject names the version at the moment of the click.
void TAboutBox::OpenMail() { desktop_.OpenUrl(MakerMailUrl(GetVersionString())); }

// The URL is the label's text, which ApplyLanguage sets to the web address constant.
void TAboutBox::OpenWeb() { desktop_.OpenUrl(QUrl(WWWLinkLabel->text())); }

}  // namespace kv
