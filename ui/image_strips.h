#pragma once
// Image lists and the strips that fill them.  A strip is one picture holding
// every frame side by side, frame i in the columns from i * frame width.  The
// built-in strips are vector drawings in the resources (":/pictures/<NAME>.svg",
// square frames), drawn at the image list's size; the user may replace any
// of them with a .bmp strip named in "User Interface Tuneup".
//
// The pictures are compiled into this library and registered on the first
// look-up (ui/program_resources.h), so any window can load them.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <vector>

class QAbstractButton;
class QLabel;

namespace kv {

class TImageList {
public:
    explicit TImageList(int width = 16, int height = 16, QString name = {})
        : width_(width), height_(height), name_(std::move(name)) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    const QString& Name() const { return name_; }
    int Count() const { return static_cast<int>(frames_.size()); }

    // A null pixmap or icon for an index outside the list.
    QPixmap Pixmap(int index) const;
    QIcon Icon(int index) const;

    void Clear() { frames_.clear(); }
    // The frame becomes transparent where it holds maskColor; an invalid
    // maskColor adds the frame as it is.
    void Add(const QImage& frame, QColor maskColor = {});

private:
    int width_;
    int height_;
    QString name_;
    std::vector<QPixmap> frames_;
};

// Settings section of the user's replacement strips, and its keys.
inline constexpr const char* kTuneupSection = "User Interface Tuneup";

// Splits a strip into frames of the list's size: as many whole frames as fit
// across (a remainder is dropped), each cut to the list's height from the
// top.  Replaces the list's frames; returns their count.
int FillImageListFromStrip(TImageList& list, const QImage& strip);

// From a strip file; false (list untouched) when the file cannot be read or
// holds less than one frame.
bool LoadImageStripFromFile(TImageList& list, const QString& fileName);
// From a built-in strip; an empty name means the list's name.  Raises
// kv::Exception for a name the program does not have.
void LoadImageStrip(TImageList& list, const QString& resourceName = {});
// The user's .bmp file (any case of the extension) when it exists and can be
// used, else the built-in strip.  Never shows a message.
void LoadImageStripFromFileOrResource(TImageList& list, const QString& resourceName,
                                      const QString& fileName);

// A single built-in picture (button glyphs, logos) at the given size, or at
// its drawn size when size is empty.  Raises kv::Exception for an unknown name.
QPixmap LoadBitmapResource(const QString& resourceName, QSize size = {});
// A button's glyph at the button's icon size.
void LoadGlyphFromResource(QAbstractButton* button, const QString& resourceName);
// A picture label's picture at its drawn size; an empty name means the
// label's object name.
void LoadImageFromResource(QLabel* image, const QString& resourceName = {});
// The application icon, drawn at the usual icon sizes.
QIcon ApplicationIcon();

// Whether a built-in picture of that name exists.
bool HasBitmapResource(const QString& resourceName);

// Tool tips often carry record texts (names, memo lines): they are shown as
// plain text so that a "<b>" typed into a record stays visible as typed.
// Their drop shadow is the desktop compositor's business.
QString PlainToolTip(const QString& text);

// Picture indices of the built-in strips that code refers to by number.
// Group tree ("TREEIMAGELIST").
enum TreeImage {
    kTreeContactsRoot = 0, kTreeContactGroup = 1, kTreeAlphabetRoot = 2, kTreeLetter = 3,
    kTreeSelected = 4, kTreeLetterSelected = 5, kTreeMemoGroup = 6, kTreeMemosRoot = 7, kTreeTaskGroup = 11,
    kTreeTasksRoot = 12, kTreeForbidden = 13
};
// Task list ("REMINDIMAGELIST"), as the task's state picks them.
enum RemindImage {
    kRemindMessageActive = 0, kRemindMessageInactive = 1, kRemindExecActive = 2,
    kRemindExecInactive = 3, kRemindMessageSnoozed = 6, kRemindMessagePaused = 7,
    kRemindExecPaused = 8
};
// Option lists ("OPTCHECKLIST"): a node's picture is its state.  Each
// picture from kOptCheckSectionCollapsed to kOptRadioOn has a greyed twin
// kOptDisabled places further on.
enum OptionStateImage {
    kOptCheckSectionCollapsed = 0, kOptCheckSectionExpanded = 1, kOptRadioSectionCollapsed = 2,
    kOptRadioSectionExpanded = 3, kOptCheckOff = 4, kOptCheckOn = 5, kOptRadioOff = 6, kOptRadioOn = 7,
    kOptDisabled = 8
};
// Main window actions ("ACTIONIMAGELIST", "ACTIONIMAGELIST24", and the pop-up
// menus' "POPUPMENUIMAGELIST", which holds the same pictures).
enum ActionImage {
    kActNewRecord, kActEditRecord, kActDeleteRecord, kActAddGroup, kActDeleteGroup,
    kActMoveRecord, kActMoveGroup, kActDial, kActMail, kActWeb, kActFilter, kActGlobalFilter,
    kActManualDial, kActCheckDates, kActPrint, kActCopy, kActDuplicate, kActParameters,
    kActCreateBackup, kActRestoreBackup, kActSynchronize, kActExport, kActImport,
    kActDialHistory, kActMailHistory, kActWebHistory, kActTasksHistory, kActClipboardHistory,
    kActHelp, kActAbout, kActExit, kActUpdateTree, kActRenameGroup, kActChangePicture,
    kActSendToExcel, kActCreateReminder, kActGoToAssociation, kActQuickFilter,
    kActDetailWindow, kActRunTask, kActCount
};

}  // namespace kv
