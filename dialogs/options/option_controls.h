#pragma once
// The small controls of the options pages: a list of check boxes, a group
// of radio buttons chosen by index, and the hot key box.
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QKeyEvent;
class QRadioButton;

namespace kv {

// The hot key box: shows and takes a key with its modifiers, stored as
// modifier flags above a key code (core/options_rules.h).  A key pressed
// with no modifier or with one alone gets Ctrl+Alt.
class THotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget* parent = nullptr);
    int HotKey() const { return hotKey_; }
    void SetHotKey(int hotKey);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int hotKey_ = 0;
};
// The key code of a Qt key, 0 for a key the hot key cannot take.
int HotKeyCodeOfQtKey(int qtKey);
QString HotKeyText(int hotKey);

// A list of check boxes.  Checked() and SetChecked() by row; SetChecked
// does not fire Toggled, which follows the user's clicks only.
class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);
    void SetItems(const QStringList& items);
    bool Checked(int row) const;
    void SetChecked(int row, bool on);
    bool ItemEnabled(int row) const;
    void SetItemEnabled(int row, bool on);
    // The sample's colour, and rows a line of the font tall plus 2.
    void TakeLook(const QColor& color);

signals:
    void Toggled(int row);
};

// A set of radio buttons with one chosen, read by index.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    void SetItems(const QStringList& items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;
    QRadioButton* Button(int index) const;

private:
    QButtonGroup* group_;
};

}  // namespace kv
