#pragma once

#include <QDialog>
#include <optional>

#include "vision/image.h"

// Asks before a picture of the Plugin folder is replaced: the picture there
// and the one about to be saved side by side, each enlarged so that small
// buttons can be told apart, with their sizes. Cancel is the default.
class ReplacePictureDialog : public QDialog {
    Q_OBJECT
public:
    // old: the picture the file holds now, nullopt when it cannot be read.
    ReplacePictureDialog(const QString& fileName, const std::optional<Image>& old,
                         const Image& fresh, QWidget* parent = nullptr);

    // Shows the dialog and returns whether the user chose to replace.
    static bool ask(const QString& fileName, const std::optional<Image>& old, const Image& fresh,
                    QWidget* parent);
};
