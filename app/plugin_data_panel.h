#pragma once

#include <QWidget>
#include <optional>

#include "vision/color_format.h"
#include "vision/text_lesson.h"

class FrozenPageView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class ScreenCheck;
struct Search;

// The screen check's tools for making the Plugin data from the frozen page:
// the dragged area saved as a picture, and the glyphs of a text in a picked
// colour learnt into the dictionary the settings select. Every file is
// written by the same code as the dictionary maker's. A cut in doubt, and a
// glyph that would replace an entry, are shown and stored only once the user
// has ticked that they agree; a picture that would replace another is shown
// beside it and saved only once the user agrees. Whatever a save replaces is
// kept in the Plugin folder's history, and 撤销 puts it back, the last save
// first; the list says which files the next undo restores.
class PluginDataPanel : public QWidget {
    Q_OBJECT
public:
    PluginDataPanel(ScreenCheck& check, FrozenPageView& view, QWidget* parent = nullptr);

    // Takes the picture name, or the text and its colour, from the entry.
    void setEntry(const Search* entry);
    // Shows which dictionary the glyphs go into.
    void setDictionaryName(const QString& name);
    // Lists the saves that undo can take back, the next one first.
    void showHistory();

signals:
    // A picture was saved, glyphs stored or a save undone: the entries are to
    // be searched again.
    void dataChanged();
    void message(const QString& text, bool error);

private:
    QWidget* buildPictureTools();
    QWidget* buildTextTools();
    QWidget* buildHistoryTools();

    void savePicture();
    std::optional<ColorFormat> format() const;
    void showFormat();
    void showTextPixels();
    void forgetCut();
    // Prepares the lesson of the selection's text and shows its cut; nullopt
    // (with a message) when it cannot be made.
    std::optional<TextLesson> showCut();
    void storeText();
    void undo();

    ScreenCheck& check_;
    FrozenPageView& view_;
    QLineEdit* pictureName_ = nullptr;
    QPushButton* savePicture_ = nullptr;
    QLineEdit* colour_ = nullptr;
    QLineEdit* deviation_ = nullptr;
    QPushButton* pick_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QLineEdit* text_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QPushButton* cut_ = nullptr;
    QPlainTextEdit* cutReport_ = nullptr;
    QCheckBox* confirmCut_ = nullptr;
    QCheckBox* allowReplace_ = nullptr;
    QPushButton* storeText_ = nullptr;
    QLabel* dictionaryLabel_ = nullptr;
    QListWidget* undoList_ = nullptr;
    QPushButton* undo_ = nullptr;
};
