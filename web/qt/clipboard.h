#pragma once

#include <string>
#include <vector>

// The clipboard class: the desktop clipboard in the forms other Linux
// applications read. One instance lives for the whole run; call it on the UI
// thread only. Texts are UTF-8.
class 剪辑板类 {
public:
    剪辑板类() = default;

    // Empties the clipboard; false when it could not be reached.
    bool clear();
    // Puts plain text on the clipboard, replacing everything on it.
    bool setText(const std::string& text);
    // The clipboard's plain text; empty when it holds none.
    std::string getText();
    // Puts a list of files on the clipboard ("text/uri-list"), marked as cut
    // or copied for file managers ("x-special/gnome-copied-files").
    bool setFileList(const std::vector<std::string>& paths, bool cut);
    // The files on the clipboard into paths (emptied first); the number of
    // files. cut, when given, tells whether they were cut.
    int getFileList(std::vector<std::string>& paths, bool* cut = nullptr);
    // The clipboard's HTML ("text/html"); empty when it holds none.
    std::string getHtml();
    // The clipboard's image as the bytes of a 24-bit BMP file (bits at
    // offset 54); empty when it holds no image.
    std::vector<unsigned char> getBitmap();
    // Puts the picture given as the bytes of a BMP, PNG or JPEG file on the
    // clipboard as an image; false for empty or unreadable bytes.
    bool setPicture(const std::vector<unsigned char>& bytes);
};
