#include "engine/render/RendererText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/asset/Font.h"
#include "engine/asset/Texture2D.h"

namespace hearth::engine {

namespace {

int widthOf(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// The byte length of the UTF-8 character starting at s[i].
std::size_t charLen(const std::string& s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
}

std::vector<std::string> layoutLines(TTF_Font* f, const std::string& text, float wrap) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (wrap <= 0 || widthOf(f, para) <= wrap) {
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
                if (widthOf(f, line + word) <= wrap) {
                    line += word;
                } else if (!line.empty()) {
                    lines.push_back(line);
                    std::size_t k = 0;
                    while (k < word.size() && word[k] == ' ') ++k;
                    line = word.substr(k);
                } else {
                    line = word;
                }
                // A single word wider than the line breaks between characters.
                while (widthOf(f, line) > wrap && line.size() > 1) {
                    std::size_t cut = 0, next = 0;
                    while (next < line.size()) {
                        const std::size_t n = next + charLen(line, next);
                        if (widthOf(f, line.substr(0, n)) > wrap) break;
                        cut = next = n;
                    }
                    if (cut == 0) cut = charLen(line, 0);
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

struct Prepared {
    TTF_Font* font = nullptr;
    std::vector<std::string> lines;
    std::vector<int> widths;
    int lineHeight = 0;
    int width = 0, height = 0;
};

bool prepare(const std::string& raw, const RendererTextStyle& st, Prepared& p) {
    Font* font = st.font ? st.font : Font::defaultFont().get();
    if (!font) return false;
    p.font = font->at(st.size);
    if (!p.font) return false;
    TTF_SetFontStyle(p.font, (st.bold ? TTF_STYLE_BOLD : 0) | (st.italic ? TTF_STYLE_ITALIC : 0));
    const std::string text = st.richText ? RendererText::stripRichText(raw) : raw;
    p.lines = layoutLines(p.font, text, st.wrapWidth);
    p.lineHeight = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(p.font) * st.lineSpacing)));
    for (const auto& l : p.lines) {
        p.widths.push_back(widthOf(p.font, l));
        p.width = std::max(p.width, p.widths.back());
    }
    if (st.wrapWidth > 0) p.width = std::max(p.width, static_cast<int>(std::ceil(st.wrapWidth)));
    p.height = p.lineHeight * static_cast<int>(p.lines.size() - 1) + TTF_FontHeight(p.font);
    return true;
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
    TTF_SetFontStyle(p.font, TTF_STYLE_NORMAL);
    return {static_cast<float>(p.width), static_cast<float>(p.height)};
}

std::shared_ptr<Texture> RendererText::render(const std::string& text, const RendererTextStyle& style, core::Vector2& size) {
    size = {};
    Prepared p;
    if (text.empty() || !prepare(text, style, p) || p.width <= 0 || p.height <= 0) return nullptr;
    auto tex = std::make_shared<Texture2D>(std::min(p.width, 16384), std::min(p.height, 16384));
    auto& px = tex->pixels();
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t li = 0; li < p.lines.size(); ++li) {
        if (p.lines[li].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(p.font, p.lines[li].c_str(), white);
        if (!s) continue;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) continue;
        const int x0 = style.horizontalAlign == 1 ? (p.width - p.widths[li]) / 2
                       : style.horizontalAlign == 2 ? p.width - p.widths[li] : 0;
        const int y0 = static_cast<int>(li) * p.lineHeight;
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
            const int ty = y0 + y;
            if (ty < 0 || ty >= tex->height()) continue;
            const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= tex->width()) continue;
                std::uint8_t& a = px[(static_cast<std::size_t>(ty) * tex->width() + tx) * 4 + 3];
                a = std::max(a, row[x * 4 + 3]);
            }
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }
    TTF_SetFontStyle(p.font, TTF_STYLE_NORMAL);
    size = {static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    return tex;
}

} // namespace hearth::engine
