// Any bytes as a dictionary file: parsing keeps only well-formed entries,
// writing them out and parsing again gives the same dictionary, and reading
// and finding text with it in a frame never go out of bounds.
#include <cstdlib>
#include <string_view>

#include "vision/dictionary.h"
#include "vision/text_finder.h"
#include "vision/text_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Dictionary dict = Dictionary::parse(text);
    const Dictionary again = Dictionary::parse(dict.serialize());
    if (again.maxGap != dict.maxGap || again.glyphs.size() != dict.glyphs.size()) std::abort();
    for (std::size_t i = 0; i < dict.glyphs.size(); ++i) {
        const Glyph& a = dict.glyphs[i];
        const Glyph& b = again.glyphs[i];
        if (a.text != b.text || a.width != b.width || a.height != b.height || a.rows != b.rows)
            std::abort();
        if (a.width < 1 || a.width > 64 || a.height < 1 || a.height > 64 || a.inkCount() == 0)
            std::abort();
    }
    if (dict.glyphs.empty()) return 0;

    // Matching is slow next to parsing: a few entries show its faults as well.
    Dictionary few = dict;
    if (few.glyphs.size() > 6) few.glyphs.resize(6);

    // A frame drawn from the glyphs themselves, so that matches happen.
    Image frame(80, 70, 0xff000000u);
    int x = 1;
    for (const Glyph& g : few.glyphs) {
        if (x + g.width >= frame.width) break;
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.pixel(gx, gy)) frame.at(x + gx, 2 + gy) = 0xffffffffu;
        x += g.width + 1;
    }
    const ColorFormat white = *ColorFormat::parse("ffffff-000000");
    for (double sim : {1.0, 0.8}) {
        const TextMask mask(frame, Rect{0, 0, 79, 69}, white);
        (void)readTextIn(mask, few, sim);
        (void)findTextIn(mask, few, few.glyphs.front().text, sim);
        (void)findTextIn(mask, few, few.glyphs.front().text + few.glyphs.back().text, sim);
    }
    return 0;
}
