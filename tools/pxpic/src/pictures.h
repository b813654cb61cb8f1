// pxpic draws the programs' pictures (icons, cursors, bitmaps, PNG strips) at build time from
// small declarative descriptions, so no picture is kept in the tree as a binary.
//
// A description file holds pictures, each a header line followed by drawing lines:
//   bitmap NAME.bmp W H              24-bit bitmap; every pixel must end up opaque
//   png NAME.png W H                 PNG with alpha
//   icon NAME.ico                    then one "image W H" per size the icon holds
//   cursor NAME.cur HOTX HOTY        then one "image W H"
// Drawing lines (coordinates in pixels from the top left; a colour is #RRGGBB, #AARRGGBB or
// none; drawing replaces pixels, it does not blend):
//   fill COLOUR                      the whole picture
//   rect X Y W H COLOUR              filled rectangle
//   frame X Y W H COLOUR             one-pixel outline
//   line X1 Y1 X2 Y2 COLOUR          both ends included
//   ellipse X Y W H COLOUR           filled, inside the box
//   ring X Y W H COLOUR              one-pixel outline of that ellipse
//   polygon COLOUR X1 Y1 X2 Y2 ...   filled (even-odd rule at pixel centres)
//   gradient X Y W H horizontal|vertical COLOUR COLOUR
//   colour KEY COLOUR                names a colour by one character for pixel rows
//   pixels X Y                       then rows of keys ('.' leaves a pixel as it is) up to "end"
// "//" starts a comment. Pictures start transparent.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pxpic {

class DescriptionError : public std::runtime_error {
public:
    DescriptionError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + message) {}
};

// Pixels as 0xAARRGGBB (straight alpha), top row first.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct Picture {
    enum class Kind { kBitmap, kPng, kIcon, kCursor };
    Kind kind = Kind::kBitmap;
    std::string name;
    int line = 0;  // of its header
    int hotX = 0, hotY = 0;
    std::vector<Canvas> images;  // one, except for icons
};

// Reads and draws every picture of a description; throws DescriptionError.
std::vector<Picture> Draw(const std::string& file, const std::string& text);

// The pictures of one program, whose libraries each bring descriptions: all are drawn into one
// folder, so a name that two descriptions draw is refused (the second would replace the first
// unnoticed); throws DescriptionError.
struct Description {
    std::string file;
    std::string text;
};
struct DrawnPicture {
    std::string file;  // of its description
    Picture picture;
};
std::vector<DrawnPicture> DrawAll(const std::vector<Description>& descriptions);

// The file bytes of a drawn picture; throws DescriptionError (naming the picture) when it
// cannot be written in its format.
std::vector<uint8_t> Encode(const Picture& picture, const std::string& file);

}  // namespace pxpic
