// Laid-out text: characters the text's font lacks (Thai, for DejaVu Sans) draw with the fallback font, one
// glyph at a time, on the same baseline as the rest; without the fallback they are the font's boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/asset/Font.h"
#include "engine/asset/Texture.h"
#include "engine/render/RendererText.h"

using namespace hearth;
using namespace hearth::engine;

namespace {

const std::string kThai = "กำลังโหลด";

struct Block {
    std::shared_ptr<Texture> tex;
    core::Vector2 size;
    int alpha(int x, int y) const { return tex->pixels()[(static_cast<std::size_t>(y) * tex->width() + x) * 4 + 3]; }
    // The columns holding ink (alpha above a quarter).
    std::set<int> inkColumns() const {
        std::set<int> cols;
        for (int y = 0; y < tex->height(); ++y)
            for (int x = 0; x < tex->width(); ++x)
                if (alpha(x, y) > 64) cols.insert(x);
        return cols;
    }
};

Block draw(const std::string& text, Font* font, bool fallback) {
    RendererTextStyle st;
    st.font = font;
    st.size = 32;
    st.fallback = fallback;
    Block b;
    b.tex = RendererText::render(text, st, b.size);
    return b;
}

// Keeps the picture in the build folder for a reader to look at: black ink on white.
void keep(const Block& b, const std::string& name) {
    Texture ink(b.tex->width(), b.tex->height());
    for (std::size_t i = 0; i < ink.pixels().size(); i += 4) {
        const std::uint8_t paper = 255 - b.tex->pixels()[i + 3];
        ink.pixels()[i] = ink.pixels()[i + 1] = ink.pixels()[i + 2] = paper;
        ink.pixels()[i + 3] = 255;
    }
    const auto dir = std::filesystem::path(HEARTH_BINARY_DIR) / "test-artefacts";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".png"), std::ios::binary) << ink.encodePng();
}

class RendererTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        dejavu = Font::defaultFont().get();
        thai = Font::fallbackFont().get();
        ASSERT_NE(dejavu, nullptr);
        ASSERT_NE(thai, nullptr) << Font::fallbackPath() << " is installed with the fonts";
        // What the fallback is for: DejaVu Sans has no Thai letters, the Thai font has them.
        ASSERT_FALSE(dejavu->provides(0x0E01));
        ASSERT_TRUE(thai->provides(0x0E01));
        ASSERT_TRUE(dejavu->provides('L'));
    }
    Font* dejavu = nullptr;
    Font* thai = nullptr;
};

} // namespace

TEST_F(RendererTextTest, ThaiLettersDrawWithTheThaiFontNotAsBoxes) {
    const Block drawn = draw(kThai, nullptr, true);
    const Block boxes = draw(kThai, dejavu, false);
    const Block reference = draw(kThai, thai, false);
    ASSERT_TRUE(drawn.tex && boxes.tex && reference.tex);
    keep(drawn, "thai-text");
    keep(boxes, "thai-text-boxes");

    // Every letter comes from the Thai font: the same advance and the same inked columns as that font
    // draws the word with.
    EXPECT_EQ(drawn.size.x, reference.size.x);
    EXPECT_EQ(drawn.inkColumns(), reference.inkColumns());

    // And the picture is not the boxes: most of the ink of each lies where the other has none.
    int inkDrawn = 0, shared = 0;
    const int w = std::min(drawn.tex->width(), boxes.tex->width());
    const int h = std::min(drawn.tex->height(), boxes.tex->height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (drawn.alpha(x, y) > 64) {
                ++inkDrawn;
                if (boxes.alpha(x, y) > 64) ++shared;
            }
    ASSERT_GT(inkDrawn, 200);
    EXPECT_LT(shared * 2, inkDrawn) << "the Thai word is drawn as the missing-glyph boxes";
}

TEST_F(RendererTextTest, MixedTextSwitchesFontPerGlyphOnOneBaseline) {
    const Block mixed = draw("Load " + kThai, nullptr, true);
    const Block latin = draw("Load ", dejavu, false);
    const Block word = draw(kThai, thai, false);
    ASSERT_TRUE(mixed.tex && latin.tex && word.tex);
    keep(mixed, "thai-mixed-text");
    EXPECT_EQ(mixed.size.x, latin.size.x + word.size.x);
    // Measuring (what layouts and text widths use) agrees with drawing.
    RendererTextStyle st;
    st.size = 32;
    const core::Vector2 measured = RendererText::measure("Load " + kThai, st);
    EXPECT_EQ(measured.x, mixed.size.x);
    EXPECT_EQ(measured.y, mixed.size.y);

    // The Latin letters keep DejaVu's shapes; the Thai ones follow, shifted by the Latin advance.
    const int latinWidth = static_cast<int>(latin.size.x);
    std::set<int> left, right;
    for (int c : mixed.inkColumns()) (c < latinWidth ? left : right).insert(c - (c < latinWidth ? 0 : latinWidth));
    EXPECT_EQ(left, latin.inkColumns());
    EXPECT_EQ(right, word.inkColumns());

    // One baseline: the bottom of "L" sits on the same row as in DejaVu's own drawing, moved down by as
    // much as the Thai font reaches above DejaVu's ascent.
    auto lowestInk = [](const Block& b, int x0, int x1) {
        int lowest = -1;
        for (int y = 0; y < b.tex->height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (b.alpha(x, y) > 64) lowest = y;
        return lowest;
    };
    const int shift = static_cast<int>(mixed.size.y) - static_cast<int>(latin.size.y);
    EXPECT_GE(shift, 0);
    const int lBottomLatin = lowestInk(latin, 0, 4);
    const int lBottomMixed = lowestInk(mixed, 0, 4);
    ASSERT_GE(lBottomLatin, 0);
    EXPECT_GE(lBottomMixed, lBottomLatin);
    EXPECT_LE(lBottomMixed, lBottomLatin + shift);
}

TEST_F(RendererTextTest, TextsTheirFontCoversDrawAsBefore) {
    const Block plain = draw("Loading 100%", nullptr, true);
    const Block alone = draw("Loading 100%", dejavu, false);
    ASSERT_TRUE(plain.tex && alone.tex);
    EXPECT_EQ(plain.size.x, alone.size.x);
    EXPECT_EQ(plain.size.y, alone.size.y);
    EXPECT_EQ(plain.tex->pixels(), alone.tex->pixels());
}

TEST_F(RendererTextTest, WrappingNeverParksAThaiMarkAtTheStartOfALine) {
    RendererTextStyle st;
    st.size = 32;
    st.wrapWidth = 1; // narrower than any letter: every break that may happen does
    // A mark stays on its letter, so a text wraps into as many lines as the same text without its marks.
    const char* const pairs[][2] = {{"ลั", "ล"}, {"ลัง", "ลง"}, {"กำลังโหลด", "กำลงโหลด"}, {"ที่นี่", "ทน"}};
    for (const auto& p : pairs)
        EXPECT_FLOAT_EQ(RendererText::measure(p[0], st).y, RendererText::measure(p[1], st).y) << p[0];
}
