/*
 * Cuts a text's glyphs out of a frame and compares them with a dictionary file. Whatever can fail
 * before storing fails in prepare, so a lesson exists only with a finished cut and a file that was
 * read.
 */
#include "vision/text_lesson.h"

#include <algorithm>

std::variant<TextLesson, std::string> TextLesson::prepare(const Image& frame, const Rect& area,
                                                          const ColorFormat& format,
                                                          std::string_view text,
                                                          const std::string& dictionaryPath,
                                                          Form form) {
    const Rect clipped = area.clippedTo(frame.width, frame.height);
    // Without this check the mask would come out zero by zero and the cutter would have no pixels
    // to work on.
    if (clipped.empty()) return std::string("the region lies outside the picture");
    TextMask mask(frame, clipped, format);
    auto cut = form == Form::WholeWord ? cutWord(mask, text) : cutGlyphs(mask, text);
    if (auto* error = std::get_if<std::string>(&cut)) return *error;
    DictionaryFile file(dictionaryPath);
    if (auto error = file.read()) return *error;
    return TextLesson(std::move(mask), std::move(std::get<CutGlyphs>(cut)), std::move(file));
}

TextLesson::TextLesson(TextMask mask, CutGlyphs cut, DictionaryFile file)
    : mask_(std::move(mask)), cut_(std::move(cut)), file_(std::move(file)) {
    // Reads the members, since the parameters of the same content have been moved from. The list
    // is made once and store does not refresh it.
    changes_ = file_.changesFrom(cut_.glyphs);
}

bool TextLesson::replaces() const {
    // False for an empty list of changes.
    return std::any_of(changes_.begin(), changes_.end(),
                       [](const GlyphChange& c) { return c.kind == GlyphChange::Kind::Replaced; });
}

std::optional<std::string> TextLesson::store() {
    if (auto error = file_.store(cut_.glyphs, cut_.widestGap)) return error;
    return std::nullopt;
}
