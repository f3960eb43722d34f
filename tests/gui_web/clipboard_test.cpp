// The clipboard class checked from outside the program with xclip, as another
// application of the desktop would see it. Needs an X display (Xvfb).
#include "web/qt/clipboard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Runs xclip while this process keeps serving its own clipboard.
QByteArray xclip(const QStringList& args, const QByteArray& input = {}) {
    // The owner of an X selection has to answer each request for its contents. A blocking wait
    // would leave xclip without an answer when this process owns the clipboard, so an event loop
    // runs until xclip ends, reports an error or five seconds pass.
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    process.start("xclip", QStringList{"-selection", "clipboard"} + args);
    // xclip -i reads to the end of its input, so the channel is closed even when there is nothing
    // to write.
    if (!input.isEmpty() || args.contains("-i")) {
        process.write(input);
        process.closeWriteChannel();
    }
    loop.exec();
    return process.readAllStandardOutput();
}

// Lets the X server hand the clipboard over before the next step.
void settle() {
    // A plain sleep would not handle the events that announce the new owner; the loop does.
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every pixel has its own colour, so swapped channels or flipped rows show up: (0, 0) is (0, 0, 7)
// and (4, 2) is (160, 160, 13).
QImage testImage() {
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(40 * x, 80 * y, 7 + x + y));
    return image;
}

// PNG is lossless, which lets the tests compare pixels exactly.
QByteArray testPng() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    testImage().save(&buffer, "PNG");
    return png;
}

// Reads four bytes, lowest first: 2, 1, 0, 0 gives 2 + 256 = 258. The top byte is cast before the
// shift because a value of 128 or more would run into the sign bit of int. The caller makes sure
// that at + 3 is inside b.
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The text looks like markup on purpose: it has to arrive unchanged as plain text, on both the
// xclip and the getText side.
TEST(Clipboard, TextIsReadByOtherApplicationsAsUtf8) {
    剪辑板类 clipboard;
    ASSERT_TRUE(clipboard.setText("<html>源文件 ✓</html>"));
    EXPECT_EQ(xclip({"-o", "-t", "UTF8_STRING"}), QByteArray("<html>源文件 ✓</html>"));
    EXPECT_EQ(clipboard.getText(), "<html>源文件 ✓</html>");
    ASSERT_TRUE(clipboard.setText(""));
    EXPECT_EQ(clipboard.getText(), "");
    EXPECT_EQ(xclip({"-o", "-t", "UTF8_STRING"}), QByteArray());
}

TEST(Clipboard, TextFromAnotherApplicationIsRead) {
    剪辑板类 clipboard;
    xclip({"-i", "-t", "UTF8_STRING"}, QByteArray("外部文本"));
    settle();
    EXPECT_EQ(clipboard.getText(), "外部文本");
}

TEST(Clipboard, FileListWithAndWithoutCut) {
    剪辑板类 clipboard;
    const std::vector<std::string> files{"/tmp/a b.txt", "/tmp/地图.bmp"};
    ASSERT_TRUE(clipboard.setFileList(files, true));
    // The first line is the verb, then one percent-encoded URI per line, with no newline after the
    // last.
    EXPECT_EQ(xclip({"-o", "-t", "x-special/gnome-copied-files"}),
              QByteArray("cut\nfile:///tmp/a%20b.txt\nfile:///tmp/%E5%9C%B0%E5%9B%BE.bmp"));
    EXPECT_TRUE(xclip({"-o", "-t", "text/uri-list"}).contains("file:///tmp/a%20b.txt"));
    // The stale entry shows that getFileList replaces the list instead of appending to it.
    std::vector<std::string> back{"stale"};
    bool cut = false;
    EXPECT_EQ(clipboard.getFileList(back, &cut), 2);
    EXPECT_EQ(back, files);
    EXPECT_TRUE(cut);

    ASSERT_TRUE(clipboard.setFileList(files, false));
    EXPECT_TRUE(xclip({"-o", "-t", "x-special/gnome-copied-files"}).startsWith("copy\n"));
    // cut is still true from the first round, so the false below proves that the call writes it.
    EXPECT_EQ(clipboard.getFileList(back, &cut), 2);
    EXPECT_FALSE(cut);

    // back still holds two paths here; a clipboard without files has to empty it as well as return
    // 0.
    clipboard.setText("no files");
    EXPECT_EQ(clipboard.getFileList(back, &cut), 0);
    EXPECT_TRUE(back.empty());
}

TEST(Clipboard, HtmlFromAnotherApplication) {
    剪辑板类 clipboard;
    xclip({"-i", "-t", "text/html"}, QByteArray("<b>粗体</b>"));
    settle();
    EXPECT_EQ(clipboard.getHtml(), "<b>粗体</b>");
    // New text replaces the whole clipboard, so the HTML offered before must be gone.
    clipboard.setText("plain");
    EXPECT_EQ(clipboard.getHtml(), "");
}

TEST(Clipboard, ImageFromAnotherApplicationComesBackAsA24BitBmp) {
    剪辑板类 clipboard;
    const QByteArray png = testPng();
    xclip({"-i", "-t", "image/png"}, png);
    settle();
    const auto bmp = clipboard.getBitmap();
    // Stops the test before the header bytes below are read from too short a buffer.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Five pixels of 3 bytes make 15, padded to 16 per row, so an uncompressed file has 54 + 3 *
    // 16 = 102 bytes.
    EXPECT_EQ(le32(bmp, 2), bmp.size());
    EXPECT_EQ(le32(bmp, 10), 54u);  // bits right after the two headers
    EXPECT_EQ(le32(bmp, 14), 40u);
    EXPECT_EQ(bmp[28], 24);
    QImage back;
    ASSERT_TRUE(back.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP"));
    const QImage want = testImage();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(back.pixel(x, y), want.pixel(x, y)) << x << "," << y;

    clipboard.setText("no image");
    EXPECT_TRUE(clipboard.getBitmap().empty());
}

TEST(Clipboard, PictureBytesBecomeAnImageOthersCanRead) {
    剪辑板类 clipboard;
    const QByteArray png = testPng();
    ASSERT_TRUE(clipboard.setPicture(std::vector<unsigned char>(png.begin(), png.end())));
    QImage seen;
    ASSERT_TRUE(seen.loadFromData(xclip({"-o", "-t", "image/png"}), "PNG"));
    EXPECT_EQ(seen.size(), QSize(5, 3));
    EXPECT_EQ(seen.pixel(4, 2), testImage().pixel(4, 2));

    // Empty input and bytes that are no picture are both refused with false.
    EXPECT_FALSE(clipboard.setPicture({}));
    EXPECT_FALSE(clipboard.setPicture({'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // The clipboard and the event loops need the application object, so it is created before the
    // tests run.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
