#pragma once
// The base of every window.  It gives all windows one font (the setting
// "Global Settings"/"Font", first written from the tool tip font), the
// button-text colour, and their texts from the string table through
// ApplyLanguage, and it counts the windows alive.
//
// C++ cannot reach a derived class's ApplyLanguage from a base constructor,
// so a window is finished by Loaded() once it is complete: create windows
// with CreateForm<T>(...), or call Loaded() as the last line of the
// constructor of the most derived class.  A window shown without either is
// finished when it is first shown.  Loaded() does its work once.
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QMainWindow>
#include <QString>
#include <QWidget>
#include <string>
#include <utility>

#include "core/utils.h"

namespace kv {

// Windows alive now: 0 when the program starts.
int OpenFormsCount();

// Font <-> the stored font's parts.  The character set is not a property of
// a Qt font; FontSpecFromQFont puts in the one given, and the stored text
// keeps it.
FontSpec FontSpecFromQFont(const QFont& font, int charset);
void ApplyFontSpec(const FontSpec& spec, QFont& font);

// The character set number of the string table ("204", Cyrillic).
int FormCharset();

class TZTFormCore {
public:
    virtual ~TZTFormCore();
    TZTFormCore(const TZTFormCore&) = delete;
    TZTFormCore& operator=(const TZTFormCore&) = delete;

    // Sets the window's captions, hints and other texts from the string table.
    virtual void ApplyLanguage() = 0;

    bool IsLoaded() const { return loaded_; }

protected:
    TZTFormCore();
    // Font, colour, then ApplyLanguage; only the first call does anything.
    void FinishWindow(QWidget* window);

private:
    bool loaded_ = false;
};

template <class Base>
class TAbstractZTForm : public Base, public TZTFormCore {
public:
    explicit TAbstractZTForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
        : Base(parent, flags) {}

    void Loaded() { FinishWindow(this); }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Show) Loaded();
        return Base::event(e);
    }
};

using TZTForm = TAbstractZTForm<QWidget>;
using TZTDialog = TAbstractZTForm<QDialog>;
using TZTMainWindow = TAbstractZTForm<QMainWindow>;

// new Form(args...), finished with Loaded().
template <class Form, class... Args>
Form* CreateForm(Args&&... args) {
    auto* form = new Form(std::forward<Args>(args)...);
    form->Loaded();
    return form;
}

}  // namespace kv
