#pragma once
// A pop-up grid of pictures to choose one from.  A click outside the
// pop-up cancels it.
#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QSize>

#include "ui/zt_form.h"

class QListWidget;

namespace kv {

class TImageList;

class TSelectImageForm : public TZTDialog {
    Q_OBJECT
public:
    TSelectImageForm(const TImageList& images, int first, int last, QColor color);
    void ApplyLanguage() override;

    // Selects the picture numbered index, or nothing when it is not shown.
    void SetIndex(int index);
    // The selected picture's number, -1 when none.
    int SelectedIndex() const;
    // Bottom-right corner at pos, less the frame; (0, y) or (x, 0) keeps the
    // window where it is.
    void PlaceAt(QPoint pos);

    QListWidget* IconsListView;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose();
};

// Shows pictures first..last of images; true with index set to the chosen
// one, false (index unchanged) when cancelled.
bool SelectImage(int& index, const TImageList& images, int last, QPoint pos, QColor color, int first = 0);

}  // namespace kv
