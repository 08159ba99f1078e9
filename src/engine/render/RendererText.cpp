/*
 * Turns a string into lines and then into one coverage texture. measure and render both go through
 * prepare, which chooses the fonts, strips tags, breaks lines and sizes the block; render then
 * walks the lines again and copies the ink of each run. Fonts decides which font draws each
 * character, and measuring and drawing share its rules, so positions agree with widths. Bold and
 * italic are set on the TTF_Font handles themselves and last beyond the call, so once prepare has
 * succeeded, resetStyles must follow when the measuring and drawing are done.
 */
#include "engine/render/RendererText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/asset/Font.h"
#include "engine/asset/Texture2D.h"

namespace hearth::engine {

namespace {

// The byte length of the UTF-8 character starting at s[i].
std::size_t charLen(const std::string& s, std::size_t i) {
    // The lead byte tells the length; a stray continuation byte counts as one. The limit to the
    // remaining bytes stops a character cut off at the end from reaching past the string. The
    // result is at least 1 for a valid i, so loops that step by it move on.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
}

// The code point of the `len` bytes at s[i] (a broken sequence reads as U+FFFD).
std::uint32_t codePoint(const std::string& s, std::size_t i, std::size_t len) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (len == 1) return c < 0x80 ? c : 0xFFFD;
    // The mask keeps the lead byte's payload bits, four of them for len = 3. The bytes E0 B8 81
    // give 0, then 0x38, then 0xE01.
    std::uint32_t cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (t & 0x3F);
    }
    return cp;
}

// Marks drawn on the character before them: the combining diacritics and Thai's vowel and tone marks.
bool isMark(std::uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) ||
           (cp >= 0x0E47 && cp <= 0x0E4E);
}

// The byte length of the character at s[i] with the marks drawn on it: where a line may break.
std::size_t clusterLen(const std::string& s, std::size_t i) {
    // The first character is taken whatever it is, even a mark. An "e" followed by U+0301 gives 1
    // + 2 = 3 bytes.
    std::size_t n = charLen(s, i);
    while (i + n < s.size()) {
        const std::size_t m = charLen(s, i + n);
        if (!isMark(codePoint(s, i + n, m))) break;
        n += m;
    }
    return n;
}

// The fonts a text draws with: its own, and the fallback, opened on the first character its own lacks.
struct Fonts {
    struct Run {
        TTF_Font* font;
        std::string text;
    };

    // The mutable members change inside const methods, because the fallback is opened only when a
    // character first asks for it.
    TTF_Font* primary = nullptr;
    mutable Font* fallbackAsset = nullptr; // null: none wanted, none installed, or the text's own font is it
    int size = 14;
    int style = TTF_STYLE_NORMAL;
    mutable TTF_Font* fallback = nullptr;
    // Set by runs(), so it is meaningful only after the lines have been measured.
    mutable bool fallbackUsed = false;

    // A failed opening clears fallbackAsset, so it is not tried again and pick() goes straight to
    // the primary font. The style is set here because prepare() styles only the primary.
    TTF_Font* fallbackFont() const {
        if (!fallback && fallbackAsset) {
            fallback = fallbackAsset->at(size);
            if (fallback) TTF_SetFontStyle(fallback, style);
            else fallbackAsset = nullptr;
        }
        return fallback;
    }
    TTF_Font* pick(std::uint32_t cp, TTF_Font* before) const {
        if (!fallbackAsset && !fallback) return primary;
        // Keeps a mark in the same run as its base character, even if the primary font has the
        // mark too; in a run of its own it would be drawn apart from its base.
        if (before && isMark(cp) && TTF_GlyphIsProvided32(before, cp)) return before;
        if (TTF_GlyphIsProvided32(primary, cp)) return primary;
        TTF_Font* f = fallbackFont();
        return f && TTF_GlyphIsProvided32(f, cp) ? f : primary;
    }
    // Joins neighbouring characters of the same font: a Latin letter, a Thai one only the fallback
    // has, and another Latin letter make three runs. The last run's font is that of the character
    // before, which pick() needs for marks.
    std::vector<Run> runs(const std::string& s) const {
        std::vector<Run> out;
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t n = charLen(s, i);
            TTF_Font* f = pick(codePoint(s, i, n), out.empty() ? nullptr : out.back().font);
            if (out.empty() || out.back().font != f) out.push_back({f, {}});
            out.back().text.append(s, i, n);
            if (f != primary) fallbackUsed = true;
            i += n;
        }
        return out;
    }
    static int widthIn(TTF_Font* f, const std::string& s) {
        int w = 0, h = 0;
        if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
        return w;
    }
    // Runs are measured one by one and added up, just as render() moves x from run to run.
    int width(const std::string& s) const {
        if (!fallbackAsset && !fallback) return widthIn(primary, s);
        int w = 0;
        for (const Run& r : runs(s)) w += widthIn(r.font, r.text);
        return w;
    }
    void resetStyles() const {
        TTF_SetFontStyle(primary, TTF_STYLE_NORMAL);
        if (fallback) TTF_SetFontStyle(fallback, TTF_STYLE_NORMAL);
    }
};

// Gives at least one line, and a newline at the end adds an empty one: "a\n" becomes "a" and "".
std::vector<std::string> layoutLines(const Fonts& f, const std::string& text, float wrap) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (wrap <= 0 || f.width(para) <= wrap) {
            lines.push_back(para);
        } else {
            std::string line;
            std::size_t i = 0;
            while (i < para.size()) {
                // The next word with the spaces before it.
                std::size_t j = i;
                while (j < para.size() && para[j] == ' ') ++j;
                while (j < para.size() && para[j] != ' ') j += charLen(para, j);
                const std::string word = para.substr(i, j - i);
                // With characters 10 wide and a wrap of 50, "ab cd ef" grows to "ab cd" at exactly
                // 50; " ef" would make 80, so the line is closed and "ef" starts the next.
                if (f.width(line + word) <= wrap) {
                    line += word;
                } else if (!line.empty()) {
                    lines.push_back(line);
                    std::size_t k = 0;
                    while (k < word.size() && word[k] == ' ') ++k;
                    // The spaces at the break are dropped, or the new line would begin indented.
                    line = word.substr(k);
                } else {
                    line = word;
                }
                // A single word wider than the line breaks between characters.
                while (f.width(line) > wrap && line.size() > 1) {
                    // Finds the longest run of whole clusters that fits. With characters 10 wide
                    // and a wrap of 30, "abcdefg" gives "abc" and "def", and "g" stays open for
                    // the next word to join.
                    std::size_t cut = 0, next = 0;
                    while (next < line.size()) {
                        const std::size_t n = next + clusterLen(line, next);
                        if (f.width(line.substr(0, n)) > wrap) break;
                        cut = next = n;
                    }
                    // Even the first cluster is too wide: it is taken anyway, since cutting
                    // nothing would loop for ever.
                    if (cut == 0) cut = clusterLen(line, 0);
                    lines.push_back(line.substr(0, cut));
                    line = line.substr(cut);
                }
                i = j;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// `widths` runs parallel to `lines`; render() aligns each line by the width at the same index.
struct Prepared {
    Fonts fonts;
    std::vector<std::string> lines;
    std::vector<int> widths;
    int lineHeight = 0;
    int ascent = 0; // from the top of a line to its baseline: the most of the fonts the text uses
    int width = 0, height = 0;
};

bool prepare(const std::string& raw, const RendererTextStyle& st, Prepared& p) {
    Font* font = st.font ? st.font : Font::defaultFont().get();
    if (!font) return false;
    Fonts& fonts = p.fonts;
    fonts.primary = font->at(st.size);
    if (!fonts.primary) return false;
    fonts.size = st.size;
    fonts.style = (st.bold ? TTF_STYLE_BOLD : 0) | (st.italic ? TTF_STYLE_ITALIC : 0);
    // Has to precede layoutLines, as bold and italic change the widths that decide the breaks.
    TTF_SetFontStyle(fonts.primary, fonts.style);
    if (st.fallback) {
        Font* fb = Font::fallbackFont().get();
        fonts.fallbackAsset = fb && fb != font && fb->usable() ? fb : nullptr;
    }
    const std::string text = st.richText ? RendererText::stripRichText(raw) : raw;
    p.lines = layoutLines(fonts, text, st.wrapWidth);
    p.lineHeight = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(fonts.primary) * st.lineSpacing)));
    for (const auto& l : p.lines) {
        p.widths.push_back(fonts.width(l));
        p.width = std::max(p.width, p.widths.back());
    }
    // With wrapping, the block is at least as wide as the wrap width, so centred and right-aligned
    // lines refer to that and not to the longest line.
    if (st.wrapWidth > 0) p.width = std::max(p.width, static_cast<int>(std::ceil(st.wrapWidth)));
    // Lines keep the spacing of the text's own font; a fallback font that reaches higher or lower than
    // it grows the block, so that its glyphs are not cut.
    p.ascent = TTF_FontAscent(fonts.primary);
    int depth = TTF_FontHeight(fonts.primary) - p.ascent;
    if (fonts.fallbackUsed && fonts.fallback) {
        p.ascent = std::max(p.ascent, TTF_FontAscent(fonts.fallback));
        depth = std::max(depth, TTF_FontHeight(fonts.fallback) - TTF_FontAscent(fonts.fallback));
    }
    // The last line counts with its full ascent and depth instead of the line height: three lines
    // at 20 with ascent 15 and depth 5 make 40 + 20 = 60. There is at least one line, so the
    // subtraction cannot wrap round.
    p.height = p.lineHeight * static_cast<int>(p.lines.size() - 1) + p.ascent + depth;
    return true;
}

// Adds the ink of `text` drawn in `font` to the coverage texture, its top left at (x0, y0).
void drawRun(Texture& tex, TTF_Font* font, const std::string& text, int x0, int y0) {
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (!s) return;
    // This format has its bytes in the order R, G, B, A on any machine, so alpha is at offset 3
    // below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return;
    auto& px = tex.pixels();
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const int ty = y0 + y;
        if (ty < 0 || ty >= tex.height()) continue;
        // Rows are stepped by pitch, which may be more than four bytes times the width.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= tex.width()) continue;
            std::uint8_t& a = px[(static_cast<std::size_t>(ty) * tex.width() + tx) * 4 + 3];
            // The larger alpha wins, so the empty margin of one run does not erase ink of another
            // that it overlaps.
            a = std::max(a, row[x * 4 + 3]);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}

} // namespace

std::string RendererText::stripRichText(const std::string& text) {
    static const char* const tags[] = {"b", "i", "color", "size", "material", "quad"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string name = text.substr(i + 1, close - i - 1);
                if (!name.empty() && name[0] == '/') name.erase(0, 1);
                name = name.substr(0, name.find('='));
                // The name must match exactly, case included: "<color=red>" is cut to "color" and
                // dropped. For anything else only the "<" is copied and the scan goes on behind
                // it, so in "1 < 2 <b>x" the later tag is still found.
                if (std::any_of(std::begin(tags), std::end(tags), [&](const char* t) { return name == t; })) {
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

core::Vector2 RendererText::measure(const std::string& text, const RendererTextStyle& style) {
    Prepared p;
    if (text.empty() || !prepare(text, style, p)) return {};
    p.fonts.resetStyles();
    return {static_cast<float>(p.width), static_cast<float>(p.height)};
}

std::shared_ptr<Texture> RendererText::render(const std::string& text, const RendererTextStyle& style, core::Vector2& size) {
    size = {};
    Prepared p;
    if (text.empty() || !prepare(text, style, p) || p.width <= 0 || p.height <= 0) {
        p.fonts.resetStyles();
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(std::min(p.width, 16384), std::min(p.height, 16384));
    auto& px = tex->pixels();
    // White also where there is no ink, so that filtering between texels fades the alpha without
    // darkening the colour.
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    for (std::size_t li = 0; li < p.lines.size(); ++li) {
        if (p.lines[li].empty()) continue;
        // In a block 100 wide, a line of 40 starts at 30 when centred and at 60 when
        // right-aligned.
        int x = style.horizontalAlign == 1 ? (p.width - p.widths[li]) / 2
                : style.horizontalAlign == 2 ? p.width - p.widths[li] : 0;
        const int baseline = static_cast<int>(li) * p.lineHeight + p.ascent;
        for (const Fonts::Run& run : p.fonts.runs(p.lines[li])) {
            // Subtracting each font's own ascent puts the runs on one baseline: at baseline 20,
            // ascents of 15 and 18 start at 5 and 2.
            drawRun(*tex, run.font, run.text, x, baseline - TTF_FontAscent(run.font));
            x += Fonts::widthIn(run.font, run.text);
        }
    }
    p.fonts.resetStyles();
    // Taken from the texture, so it includes the limit of 16384 per side.
    size = {static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    return tex;
}

} // namespace hearth::engine
