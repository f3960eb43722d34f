#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/geometry.h"
#include "vision/color_format.h"
#include "vision/dictionary_file.h"
#include "vision/glyph_cutter.h"
#include "vision/image.h"
#include "vision/text_mask.h"

// Learning the glyphs of a text from a frame into a dictionary file. The cut,
// its doubts and the entries it would change are there to show the user
// before anything is stored; storing then writes exactly what was shown. The
// dictionary maker and the program's screen check both learn through it.
class TextLesson {
public:
    enum class Form {
        Glyphs,     // one glyph per character
        WholeWord,  // the whole text as one entry
    };

    // Cuts the text out of the area of the frame (clipped to it) in the
    // colour format and reads the dictionary file. An error message for a
    // cut that cannot be made or a dictionary that cannot be read.
    static std::variant<TextLesson, std::string> prepare(const Image& frame, const Rect& area,
                                                         const ColorFormat& format,
                                                         std::string_view text,
                                                         const std::string& dictionaryPath,
                                                         Form form = Form::Glyphs);

    const TextMask& mask() const { return mask_; }
    const CutGlyphs& cut() const { return cut_; }
    const std::vector<GlyphChange>& changes() const { return changes_; }
    const DictionaryFile& file() const { return file_; }

    bool inDoubt() const { return cut_.inDoubt(); }
    // Whether storing would change an entry the dictionary holds.
    bool replaces() const;

    // Writes the glyphs into the dictionary file, raising its gap to the
    // widest gap of the cut. An error message when it cannot be written.
    std::optional<std::string> store();

private:
    TextLesson(TextMask mask, CutGlyphs cut, DictionaryFile file);

    TextMask mask_;
    CutGlyphs cut_;
    DictionaryFile file_;
    std::vector<GlyphChange> changes_;
};
