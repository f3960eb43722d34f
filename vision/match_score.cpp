/*
 * Slides a picture or a glyph over every place where it fits and counts the pixels that disagree,
 * keeping the place with the fewest. Pictures are compared with the frame's colours directly,
 * texts with a mask built once from the area and the format. Both counts give up on a place that
 * has more misses than the best one so far, so a good early match makes the rest cheap. Text
 * places stay in mask coordinates until the final result is moved into the frame's.
 */
#include "vision/match_score.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "vision/text_finder.h"
#include "vision/text_mask.h"

namespace {

// Compares blue, green and red in turn, each against its own byte of delta; the top byte is never
// looked at. With 0x10 in a channel of delta, 0x80 and 0x90 agree there but 0x80 and 0x91 do not.
bool within(std::uint32_t a, std::uint32_t b, std::uint32_t delta) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xff),
                  cb = static_cast<int>((b >> shift) & 0xff);
        const int d = static_cast<int>((delta >> shift) & 0xff);
        if (std::abs(ca - cb) > d) return false;
    }
    return true;
}

// The glyph's best place in the mask: the share of its box's pixels that
// agree with the mask, and the box's top-left corner (mask coordinates).
MatchScore bestGlyphScore(const TextMask& mask, const Glyph& glyph) {
    MatchScore best;
    const int pixels = glyph.width * glyph.height;
    if (pixels <= 0) return best;
    for (int y = 0; y + glyph.height <= mask.height(); ++y)
        for (int x = 0; x + glyph.width <= mask.width(); ++x) {
            // Stop counting once this place cannot beat the best.
            const int allowed = static_cast<int>((1.0 - best.score) * pixels);
            int wrong = 0;
            for (int j = 0; j < glyph.height && wrong <= allowed; ++j)
                for (int i = 0; i < glyph.width; ++i)
                    wrong += glyph.pixel(i, j) != mask.at(x + i, y + j);
            // A tie gets past this test but not the strict comparison below, so the topmost, then
            // leftmost, of equal places is kept.
            if (wrong > allowed && best.at != kNotFound) continue;
            const double score = 1.0 - static_cast<double>(wrong) / pixels;
            if (best.at == kNotFound || score > best.score) best = {score, {x, y}};
        }
    return best;
}

// The first entry wins when several have the same text. The pointer leads into the dictionary's
// own glyphs, so it holds only while those stay unchanged.
const Glyph* glyphOf(const Dictionary& dictionary, std::string_view text) {
    for (const Glyph& g : dictionary.glyphs)
        if (g.text == text) return &g;
    return nullptr;
}

}  // namespace

MatchScore bestPictureScore(const Image& frame, const Rect& area, const Image& picture,
                            std::uint32_t delta, Point hint) {
    MatchScore best;
    const Rect a = area.clippedTo(frame.width, frame.height);
    if (picture.empty() || a.width() < picture.width || a.height() < picture.height) return best;
    const int pixels = picture.width * picture.height;
    const auto measure = [&](int x, int y) {
        // With 100 pixels and a best score of 0.75, 25 misses are allowed; the 26th ends the count
        // after its row. Before any place is measured the score is 0, so the first one is counted
        // in full.
        const int allowed = static_cast<int>((1.0 - best.score) * pixels);
        int wrong = 0;
        for (int j = 0; j < picture.height && wrong <= allowed; ++j)
            for (int i = 0; i < picture.width; ++i)
                wrong += !within(picture.at(i, j), frame.at(x + i, y + j), delta);
        if (wrong > allowed && best.at != kNotFound) return;
        const double score = 1.0 - static_cast<double>(wrong) / pixels;
        if (best.at == kNotFound || score > best.score) best = {score, {x, y}};
    };
    // A hint that would put the picture partly outside the area is skipped. The loops below
    // measure the hint's place again, which changes nothing, as an equal score never replaces the
    // best.
    if (hint.x >= a.x1 && hint.y >= a.y1 && hint.x + picture.width - 1 <= a.x2 &&
        hint.y + picture.height - 1 <= a.y2)
        measure(hint.x, hint.y);
    for (int y = a.y1; y + picture.height - 1 <= a.y2; ++y)
        for (int x = a.x1; x + picture.width - 1 <= a.x2; ++x) measure(x, y);
    return best;
}

MatchScore bestTextScore(const Image& frame, const Rect& area, const ColorFormat& format,
                         const Dictionary& dictionary, std::string_view text) {
    const TextMask mask(frame, area, format);
    const auto toFrame = [&](MatchScore s) {
        // kNotFound is a marker, not a place, and must not be shifted, or callers could no longer
        // recognise it.
        if (s.at != kNotFound) s.at = {s.at.x + mask.origin().x, s.at.y + mask.origin().y};
        return s;
    };
    if (const Glyph* word = glyphOf(dictionary, text)) return toFrame(bestGlyphScore(mask, *word));
    MatchScore worst;
    bool first = true;
    for (const std::string& c : splitUtf8(text)) {
        const Glyph* glyph = glyphOf(dictionary, c);
        const MatchScore s = glyph ? bestGlyphScore(mask, *glyph) : MatchScore{};
        // The score starts at 0, which nothing can fall below, so the first character has to set
        // it unconditionally.
        if (first || s.score < worst.score) worst.score = s.score;
        // The text's place is its first character's.
        if (first) worst.at = s.at;
        first = false;
    }
    return toFrame(worst);
}

ColorFormat widenedFormat(const ColorFormat& format, int shades) {
    std::string text;
    for (const ColorRange& r : format.ranges()) {
        const auto grow = [&](std::uint8_t d) { return std::min(255, d + shades); };
        // Two groups of six hex digits, the dash and the terminating null take 14 bytes.
        char part[16];
        std::snprintf(part, sizeof part, "%02x%02x%02x-%02x%02x%02x", r.r, r.g, r.b, grow(r.dr),
                      grow(r.dg), grow(r.db));
        if (!text.empty()) text += '|';
        text += part;
    }
    if (auto widened = ColorFormat::parse(text)) return *widened;
    return format;
}
