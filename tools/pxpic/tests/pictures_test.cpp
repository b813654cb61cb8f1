// The picture generator: drawing commands land on the pixels they name, pictures encode in
// their file formats, and descriptions it cannot draw are refused with file and line.
#include <gtest/gtest.h>

#include "pictures.h"

namespace {

// Does no range check, so tests must ask for pixels inside the canvas.
uint32_t At(const pxpic::Canvas& c, int x, int y) { return c.pixels[static_cast<size_t>(y) * c.width + x]; }

// Draws one small bitmap with several commands and samples pixels inside and just outside each
// shape.
TEST(Pictures, CommandsDrawWhereTheyAreTold) {
    auto pictures = pxpic::Draw("t.pxpic",
                                "// a test bitmap\n"
                                "bitmap t.bmp 9 7\n"
                                "    fill #FF00FF\n"
                                "    rect 1 1 2 2 #000080\n"
                                "    line 4 0 8 4 #00FF00\n"
                                "    frame 0 4 4 3 #123456\n"
                                "    colour x #FFFFFF\n"
                                "    pixels 5 5\n"
                                "        x.x\n"
                                "    end\n");
    ASSERT_EQ(pictures.size(), 1u);
    const pxpic::Canvas& c = pictures[0].images[0];
    EXPECT_EQ(At(c, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(At(c, 1, 1), 0xFF000080u);
    // The rectangle starts at 1,1 and is 2 wide and high, so 2,2 is its last pixel and 3,3 still
    // shows the fill.
    EXPECT_EQ(At(c, 2, 2), 0xFF000080u);
    EXPECT_EQ(At(c, 3, 3), 0xFFFF00FFu);
    // The line runs from 4,0 to 8,4, so its five pixels include both ends.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(At(c, 4 + i, i), 0xFF00FF00u) << i;
    // The frame's box covers columns 0 to 3 and rows 4 to 6; this is its lower left corner, and
    // the next check is on its right side.
    EXPECT_EQ(At(c, 0, 6), 0xFF123456u);
    EXPECT_EQ(At(c, 3, 5), 0xFF123456u);
    EXPECT_EQ(At(c, 1, 5), 0xFFFF00FFu);  // inside the frame
    // The row "x.x" starts at 5,5 and so covers columns 5 to 7.
    EXPECT_EQ(At(c, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(At(c, 6, 5), 0xFFFF00FFu);  // '.' leaves the pixel
    EXPECT_EQ(At(c, 7, 5), 0xFFFFFFFFu);
}

TEST(Pictures, IconsKeepTheirSizesAndTransparency) {
    auto pictures = pxpic::Draw("t.pxpic",
                                "icon app.ico\n"
                                "image 32 32\n"
                                "    ellipse 0 0 32 32 #1E5AA8\n"
                                "image 16 16\n"
                                "    fill #80FF0000\n");
    const pxpic::Picture& icon = pictures.at(0);
    ASSERT_EQ(icon.images.size(), 2u);
    EXPECT_EQ(At(icon.images[0], 0, 0), 0u);  // outside the ellipse: transparent
    // The centre of this pixel is half a pixel from the ellipse's middle, so it must carry the
    // colour with full alpha.
    EXPECT_EQ(At(icon.images[0], 16, 16), 0xFF1E5AA8u);
    std::vector<uint8_t> bytes = pxpic::Encode(icon, "t.pxpic");
    // 38 bytes are the 6-byte header and two 16-byte entries, enough for the indexes read below.
    ASSERT_GE(bytes.size(), 38u);
    EXPECT_EQ(bytes[2], 1);   // icon
    EXPECT_EQ(bytes[4], 2);   // two images
    EXPECT_EQ(bytes[6], 32);  // first entry 32 x 32
    // The second entry starts at 6 + 16 = 22, and its first byte is the width.
    EXPECT_EQ(bytes[22], 16);
}

// Each case holds a description, the place the error must name and a part of its message. Errors
// found only at the end are included: a missing image points to the header line, missing "end" to
// the last line.
TEST(Pictures, RefusalsNameFileAndLine) {
    const struct {
        std::string text;
        std::string where;
        std::string message;
    } cases[] = {
        {"rect 0 0 1 1 #000000\n", "d:1", "drawing before any picture"},
        {"bitmap a.bmp 2 2\n fill #000000\n bogus 1\n", "d:3", "unknown command 'bogus'"},
        {"bitmap a.bmp 2 2\n fill #00000\n", "d:2", "not a colour"},
        {"png a.bmp 2 2\n", "d:1", "not a plain .png file name"},
        {"bitmap a.bmp 2 2\n fill #000000\nbitmap a.bmp 1 1\n", "d:3", "drawn twice"},
        {"icon a.ico\n fill #000000\n", "d:2", "drawing before 'image'"},
        {"icon a.ico\n", "d:1", "has no image"},
        {"cursor c.cur 0 0\nimage 8 8\nimage 8 8\n", "d:3", "a cursor holds one image"},
        {"bitmap a.bmp 2 2\n pixels 0 0\n  y\n end\n", "d:3", "no colour named 'y'"},
        {"bitmap a.bmp 2 2\n pixels 0 0\n", "d:2", "pixel rows without 'end'"},
        {"bitmap a.bmp 2 2\n rect 0 0 1\n", "d:2", "line ends too early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            pxpic::Draw("d", c.text);
            // Reached only if Draw accepts the text.
            ADD_FAILURE() << "accepted";
        } catch (const pxpic::DescriptionError& e) {
            std::string what = e.what();
            // Searching for the place together with ": error: " keeps "d:1" from matching a line
            // such as 10.
            EXPECT_NE(what.find(c.where + ": error: "), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    // A bitmap with pixels left transparent cannot be written as one.
    auto pictures = pxpic::Draw("d", "bitmap a.bmp 2 2\n rect 0 0 1 2 #000000\n");
    // The rectangle paints only the left column. Draw accepts that; the refusal comes from Encode,
    // which looks at the alpha of each pixel.
    EXPECT_THROW(pxpic::Encode(pictures[0], "d"), pxpic::DescriptionError);
}

TEST(Pictures, AProgramsDescriptionsDrawEachNameOnce) {
    const pxpic::Description shell{"shell.pxpic", "icon about.ico\nimage 16 16\n fill #000000\n"};
    const pxpic::Description toolkit{"ui.pxpic", "bitmap layer.bmp 2 2\n fill #FFFFFF\n"};
    const auto drawn = pxpic::DrawAll({shell, toolkit});
    // The results follow the order of the descriptions, and each keeps the name of its own file.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].file, "shell.pxpic");
    EXPECT_EQ(drawn[1].picture.name, "layer.bmp");

    const pxpic::Description again{"app.pxpic",
                                   "bitmap x.bmp 1 1\n fill #000000\nicon about.ico\nimage 8 8\n"};
    try {
        pxpic::DrawAll({shell, toolkit, again});
        ADD_FAILURE() << "accepted";
    } catch (const pxpic::DescriptionError& e) {
        // Comparing the whole text checks that the later description is blamed, at its header
        // line, and the earlier one named.
        EXPECT_STREQ(e.what(), "app.pxpic:3: error: 'about.ico' is drawn by shell.pxpic too");
    }
}

}  // namespace
