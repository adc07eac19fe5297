#pragma once
// One page of the options window.  A page owns its controls (private, each
// with the object name the window always gave it), sets its own texts, shows
// a set of option values and takes them back.  The window runs the rules
// between pages: every page describes the part of the state it holds, and
// every page follows the whole state.
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/main_settings.h"
#include "core/options_rules.h"
#include "kv_strings.h"

class QAction;
class QLineEdit;
class QListWidgetItem;

namespace kv {

class TAddressList;

// What the options window shows and changes: the main window's settings and
// the few values that live elsewhere.
struct OptionValues {
    MainSettings settings;
    bool showPicturesInTabs = true;  // "PropWindow"/"ShowPicturesInTabs"
    bool autoAddFields = false;      // "EditForm"/"AutoAddFields"
    bool regExpSearch = false;
    bool clearHistories = false;     // a request, never shown set
    // The data password guard.  A password in force is never shown: with
    // the guard kept on, empty entries keep it.
    bool guardOn = false;
    bool autoLock = false;
    bool passwordStored = false;
    std::string newPassword;  // what was typed; empty keeps the one in force
    std::string visibleFields;  // the contact-list columns, stored form
    QFont listFont;
    std::string toolbarLayout;
    QList<QAction*> toolbarActions;  // not owned; property "tag" > 0 may go on the tool bar
    const TAddressList* contacts = nullptr;  // for the field import
};

// The look the sample on the first page shows, which the lists of every
// page take on.
struct OptionsLook {
    QColor color;
    QFont font;
};

// What the pages ask the user through other windows; tests replace them.
struct TOptionsAsk {
    std::function<std::optional<QColor>(QWidget* owner, const QColor& initial)> chooseColor;
    std::function<std::optional<QFont>(QWidget* owner, const QFont& initial)> chooseFont;
    std::function<QString(QWidget* owner, const QString& title, const QString& filter)> chooseProgram;
    std::function<bool(QWidget* owner, const QString& title, std::string& folder)> chooseFolder;
    // Runs the rule list window on the text; true with the edited text on OK.
    std::function<bool(QWidget* owner, std::string& rulesText)> editHighlighters;
    // Fills the import choice; true when names holds the chosen ones.
    std::function<bool(QWidget* owner, const QString& caption, StringList& names)> selectStrings;
    // Asks a field name; true with the accepted name.
    std::function<bool(QWidget* owner, const QString& caption, const QString& prompt, const StringList& excluded,
                       std::string& value)>
        inputValue;
};

class TOptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsPage(Str name, QWidget* parent = nullptr);
    // The page's name in the category list and above the page.
    Str NameId() const { return name_; }

    virtual void ApplyLanguage() = 0;
    virtual void Load(const OptionValues& values) = 0;
    virtual void Store(OptionValues& values) const = 0;

    // The page's part of the state the rules read, and its controls set
    // from the whole state.
    virtual void Describe(OptionsState&) const {}
    virtual void Follow(const OptionsState&) {}
    virtual void ApplyLook(const OptionsLook&) {}
    // The window is shown; the page is brought to the front.
    virtual void Showing() {}
    virtual void Entered() {}
    // OK: false keeps the window open on this page.
    virtual bool Accept(const OptionsState&) { return true; }
    // Every page accepted: what the page keeps itself is written now.
    virtual void Confirmed() {}

signals:
    // A click that a rule follows.
    void changed();
    // The page has something to show the user: the window brings it up.
    void bringToFront();

private:
    Str name_;
};

// Helpers the pages share.
QString OptionText(Str id);
QStringList OptionTexts(std::initializer_list<Str> ids);
// Items with a picture: as tall as the larger of a line and the picture, plus 4.
int PictureItemHeight(const QWidget* list, int imageHeight);
// A row of the given height that keeps the width its text and picture need.
void SetItemHeight(QListWidgetItem* item, int height);
// Paints a control's background with the sample's colour (and its text in
// the button-text colour when asked).
void PaintWithLook(QWidget* w, const QColor& color, bool buttonText = false);
// A field that holds one line turns a pasted line break into a blank at once.
void KeepOneLine(QLineEdit* edit);

}  // namespace kv
