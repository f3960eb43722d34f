/*
 * Moves text, file lists, HTML and pictures between the program and Qt's clipboard, converting
 * between standard strings or byte vectors and Qt's types. The methods reach the clipboard through
 * two small helpers and turn a null from them into false, zero or an empty result. The class holds
 * no data of its own: the clipboard is the only state its calls share, and each setter replaces
 * the whole content.
 */
#include "web/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {

// qGuiApp is null while no QGuiApplication exists, and the clipboard can only be asked for through
// a living one.
QClipboard* board() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

// What the clipboard holds; null when it cannot be reached.
const QMimeData* contents() {
    // The returned data stays owned by the clipboard and may become invalid once events run, so
    // callers read it at once and never keep or delete it.
    QClipboard* c = board();
    return c ? c->mimeData() : nullptr;
}

constexpr const char* kCopiedFilesFormat = "x-special/gnome-copied-files";

// Writes the low byte first whatever the machine's own byte order, as BMP requires: 0x1234 is
// stored as 34 12. The caller must have sized out to cover at + 1.
void putLe16(std::vector<unsigned char>& out, std::size_t at, unsigned v) {
    out[at] = static_cast<unsigned char>(v & 0xff);
    out[at + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
}

void putLe32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

// A 24-bit bottom-up BMP file: 14-byte file header, 40-byte info header, no
// colour table, so the bits start at offset 54.
std::vector<unsigned char> toBmp24(const QImage& source) {
    // The fixed format guarantees three bytes per pixel in the order red, green, blue, which the
    // copy loop depends on.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int w = image.width();
    const int h = image.height();
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16, a
    // width of 4 needs 12 and stays at 12.
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    const std::size_t imageSize = stride * static_cast<std::size_t>(h);
    // The zero fill also supplies the header fields not written below, such as compression 0 for
    // plain pixels, and the padding at the end of each row.
    std::vector<unsigned char> out(54 + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    putLe32(out, 2, static_cast<std::uint32_t>(out.size()));
    putLe32(out, 10, 54);
    putLe32(out, 14, 40);
    putLe32(out, 18, static_cast<std::uint32_t>(w));
    putLe32(out, 22, static_cast<std::uint32_t>(h));
    putLe16(out, 26, 1);
    putLe16(out, 28, 24);
    putLe32(out, 34, static_cast<std::uint32_t>(imageSize));
    putLe32(out, 38, 2835);  // 72 dpi
    putLe32(out, 42, 2835);
    for (int y = 0; y < h; ++y) {
        // The file's first row is the picture's lowest: with h = 3, y = 0 reads row 2. Red and
        // blue are swapped below because BMP stores blue first.
        const uchar* src = image.constScanLine(h - 1 - y);
        unsigned char* dst = out.data() + 54 + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return out;
}

}  // namespace

bool 剪辑板类::clear() {
    QClipboard* c = board();
    if (!c) return false;
    c->clear();
    return true;
}

bool 剪辑板类::setText(const std::string& text) {
    QClipboard* c = board();
    if (!c) return false;
    // setMimeData takes ownership of this object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(text));
    c->setMimeData(data);
    return true;
}

std::string 剪辑板类::getText() {
    const QMimeData* data = contents();
    if (!data || !data->hasText()) return {};
    return data->text().toStdString();
}

bool 剪辑板类::setFileList(const std::vector<std::string>& paths, bool cut) {
    QClipboard* c = board();
    if (!c) return false;
    QList<QUrl> urls;
    QByteArray copied = cut ? "cut" : "copy";
    for (const auto& p : paths) {
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(p));
        urls.append(url);
        copied += '\n' + url.toEncoded();
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setData(kCopiedFilesFormat, copied);
    c->setMimeData(data);
    return true;
}

int 剪辑板类::getFileList(std::vector<std::string>& paths, bool* cut) {
    paths.clear();
    // Set before the early return, so the caller's flag is defined even when there are no files.
    if (cut) *cut = false;
    const QMimeData* data = contents();
    if (!data || !data->hasUrls()) return 0;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    }
    if (cut && data->hasFormat(kCopiedFilesFormat)) {
        *cut = data->data(kCopiedFilesFormat).split('\n').value(0).trimmed() == "cut";
    }
    return static_cast<int>(paths.size());
}

std::string 剪辑板类::getHtml() {
    const QMimeData* data = contents();
    if (!data || !data->hasHtml()) return {};
    return data->html().toStdString();
}

std::vector<unsigned char> 剪辑板类::getBitmap() {
    const QMimeData* data = contents();
    if (!data || !data->hasImage()) return {};
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return {};
    return toBmp24(image);
}

bool 剪辑板类::setPicture(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return false;
    QImage image;
    // Decoding comes before the clipboard is touched, so unreadable bytes leave its content as it
    // was.
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return false;
    QClipboard* c = board();
    if (!c) return false;
    c->setImage(image);
    return true;
}
