#include "app/replace_picture_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The largest side a picture is enlarged to; small ones grow by whole
// pixels, so that each pixel of a button shows as a square.
constexpr int kShownSide = 200;

QImage toQImage(const Image& picture) {
    // Image pixels are 0xAARRGGBB, the layout of Format_RGB32.
    return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                  picture.height, picture.width * 4, QImage::Format_RGB32)
        .copy();
}

int zoomFor(const Image& picture) {
    const int side = std::max(picture.width, picture.height);
    return side <= 0 ? 1 : std::max(1, kShownSide / side);
}

// One side of the comparison: its title with the size over the enlarged
// picture. The label keeps the picture's own size for tests and tools.
QLabel* pictureLabel(const QString& name, const std::optional<Image>& picture, int zoom,
                     QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    if (!picture || picture->empty()) {
        label->setText("（无法读取）");
        label->setProperty("pictureSize", QSize());
        return label;
    }
    const QImage image = toQImage(*picture);
    label->setPixmap(QPixmap::fromImage(
        image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    label->setProperty("pictureSize", image.size());
    return label;
}

QString sizeText(const std::optional<Image>& picture) {
    return picture && !picture->empty() ? QString("%1x%2").arg(picture->width).arg(picture->height)
                                        : QString("?");
}

}  // namespace

ReplacePictureDialog::ReplacePictureDialog(const QString& fileName, const std::optional<Image>& old,
                                           const Image& fresh, QWidget* parent)
    : QDialog(parent) {
    setObjectName("替换图片");
    setWindowTitle("替换图片");
    auto* column = new QVBoxLayout(this);
    auto* question = new QLabel(QString("Plugin 里已有 %1。用新图替换它吗？\n"
                                        "原图会先存入历史，可以用“撤销”恢复。")
                                    .arg(fileName),
                                this);
    question->setObjectName("替换说明");
    column->addWidget(question);

    // Both at the same zoom, so that their sizes compare at a glance.
    const int zoom = std::min(old ? zoomFor(*old) : zoomFor(fresh), zoomFor(fresh));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("原图 " + sizeText(old), this), 0, 0, Qt::AlignCenter);
    grid->addWidget(new QLabel("新图 " + sizeText(fresh), this), 0, 1, Qt::AlignCenter);
    grid->addWidget(pictureLabel("原图", old, zoom, this), 1, 0);
    grid->addWidget(pictureLabel("新图", fresh, zoom, this), 1, 1);
    column->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto* replace = new QPushButton("替换", this);
    replace->setObjectName("替换");
    auto* cancel = new QPushButton("取消", this);
    cancel->setObjectName("取消");
    cancel->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(replace);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(replace, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool ReplacePictureDialog::ask(const QString& fileName, const std::optional<Image>& old,
                               const Image& fresh, QWidget* parent) {
    ReplacePictureDialog dialog(fileName, old, fresh, parent);
    return dialog.exec() == QDialog::Accepted;
}
