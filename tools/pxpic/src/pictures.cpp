/*
 * Turns description text into pixel canvases, and those into the bytes of BMP, PNG, ICO and CUR
 * files. Draw goes through the text line by line, gives each line to a Reader that splits it into
 * words, and lets the first word decide whether to start a picture, add an image, name a colour or
 * paint on the current canvas. The painting helpers set pixels through Put, which drops what falls
 * outside. DrawAll runs Draw over several descriptions and compares their names; Encode then
 * chooses the format by the picture's kind. Refusals leave as DescriptionError with file and line.
 */
#include "pictures.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace pxpic {
namespace {

// Hands out the words of one line in order, so a command is parsed by the sequence of its calls.
// It carries file and line so that Fail can name the place.
class Reader {
public:
    // Splitting at white space makes indentation meaningless; an empty line gives no words and is
    // Done at once.
    Reader(const std::string& file, int line, const std::string& text) : file_(file), line_(line) {
        std::istringstream in(text);
        for (std::string word; in >> word;) words_.push_back(word);
    }

    // Since it never returns, callers may use a checked value right after it without another
    // branch.
    [[noreturn]] void Fail(const std::string& message) const {
        throw DescriptionError(file_, line_, message);
    }
    bool Done() const { return next_ >= words_.size(); }
    size_t Left() const { return words_.size() - next_; }
    // The reference points into words_, which does not change after construction, so it holds as
    // long as the Reader does.
    const std::string& Word() {
        if (Done()) Fail("line ends too early");
        return words_[next_++];
    }
    // The whole word must be a number: "12px" stops strtol at 'p' and is refused. A value too
    // large for long comes back as the largest long, which the range check refuses. The default
    // limits also keep sums such as x + w well inside int.
    int Int(int low = -100000, int high = 100000) {
        const std::string& w = Word();
        char* end = nullptr;
        long v = std::strtol(w.c_str(), &end, 10);
        if (w.empty() || *end || v < low || v > high)
            Fail("'" + w + "' is not a number in " + std::to_string(low) + ".." + std::to_string(high));
        return static_cast<int>(v);
    }
    // Six digits get full alpha, so #1E5AA8 becomes 0xFF1E5AA8; eight digits bring their own.
    // "none" is 0, and since painting replaces pixels it erases them to transparent.
    uint32_t Colour() {
        const std::string& w = Word();
        if (w == "none") return 0;
        // Checking each digit first means stoul below cannot throw, and the length check keeps the
        // value within 32 bits.
        bool hex = w.size() > 1 && w[0] == '#' && std::all_of(w.begin() + 1, w.end(), [](char c) {
                       return std::isxdigit(static_cast<unsigned char>(c));
                   });
        if (!hex || (w.size() != 7 && w.size() != 9))
            Fail("'" + w + "' is not a colour (#RRGGBB, #AARRGGBB, none)");
        uint32_t v = static_cast<uint32_t>(std::stoul(w.substr(1), nullptr, 16));
        return w.size() == 7 ? 0xFF000000u | v : v;
    }
    // Called once a line has been parsed, so that surplus words are refused and not silently
    // ignored.
    void End() const {
        if (!Done()) Fail("unexpected '" + words_[next_] + "'");
    }

private:
    std::string file_;
    int line_;
    std::vector<std::string> words_;
    size_t next_ = 0;
};

// The one place that clips: shapes may hang over an edge or lie wholly outside. The colour
// replaces the old pixel, alpha included.
void Put(Canvas& c, int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < c.width && y < c.height)
        c.pixels[static_cast<size_t>(y) * c.width + x] = colour;
}

void Rect(Canvas& c, int x, int y, int w, int h, uint32_t colour) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Put(c, i, j, colour);
}

// Bresenham's line: err tracks the distance from the ideal line, with dy kept negative. Both tests
// use the same e2, so one round may step in x and y together. From 4,0 to 8,4, dx is 4, dy is -4
// and err starts at 0, so each round moves diagonally. Equal ends paint one pixel.
void Line(Canvas& c, int x0, int y0, int x1, int y1, uint32_t colour) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Put(c, x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

bool InsideEllipse(double px, double py, double cx, double cy, double rx, double ry) {
    // A ring at most two pixels wide or high has an inner radius of zero or less. Answering false
    // here avoids dividing by zero and leaves that ring filled.
    if (rx <= 0 || ry <= 0) return false;
    double u = (px - cx) / rx, v = (py - cy) / ry;
    return u * u + v * v <= 1.0;
}

void Ellipse(Canvas& c, int x, int y, int w, int h, uint32_t colour, bool outline) {
    double cx = x + w / 2.0, cy = y + h / 2.0, rx = w / 2.0, ry = h / 2.0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            // Pixels are judged by their centres. In a 32 x 32 box the corner centre 0.5,0.5 is
            // 15.5 of 16 radii away on both axes, giving about 1.88, so it stays unpainted.
            double px = i + 0.5, py = j + 0.5;
            if (!InsideEllipse(px, py, cx, cy, rx, ry)) continue;
            // The ring is what lies in the ellipse but not in one whose radii are one pixel
            // smaller.
            if (outline && InsideEllipse(px, py, cx, cy, rx - 1, ry - 1)) continue;
            Put(c, i, j, colour);
        }
}

// Fills row by row: it gathers where the edges cross the row's centre line, sorts those places and
// paints between each pair. Areas that the outline encloses twice stay unpainted under this
// even-odd rule.
void Polygon(Canvas& c, const std::vector<std::pair<double, double>>& points, uint32_t colour) {
    for (int j = 0; j < c.height; ++j) {
        double py = j + 0.5;
        std::vector<double> crossings;
        for (size_t k = 0; k < points.size(); ++k) {
            auto [x0, y0] = points[k];
            // The modulo joins the last point to the first, so a description need not repeat its
            // starting point.
            auto [x1, y1] = points[(k + 1) % points.size()];
            // Including one end of an edge and not the other counts a shared corner consistently
            // and keeps the crossings even in number. A horizontal edge passes neither test, so y1
            // - y0 below is never zero.
            if ((y0 <= py && y1 > py) || (y1 <= py && y0 > py))
                crossings.push_back(x0 + (py - y0) / (y1 - y0) * (x1 - x0));
        }
        std::sort(crossings.begin(), crossings.end());
        // For crossings at 1 and 5, pixels 1 to 4 are painted, as their centres 1.5 to 4.5 lie
        // between.
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
            for (int i = 0; i < c.width; ++i)
                if (i + 0.5 >= crossings[k] && i + 0.5 < crossings[k + 1]) Put(c, i, j, colour);
    }
}

// Blends each of the four bytes on its own, alpha included. t must lie in 0..1, or a result could
// leave its byte and spill into the next one. Halfway from 0 to 255 is 127.5, which rounds to 128.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

void Gradient(Canvas& c, int x, int y, int w, int h, bool horizontal, uint32_t from, uint32_t to) {
    // One less than the extent, so the last column or row gets exactly the second colour: a width
    // of 3 gives t = 0, 0.5 and 1. An extent of 1 has no steps and takes the first colour.
    int steps = (horizontal ? w : h) - 1;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int k = horizontal ? i : j;
            Put(c, x + i, y + j, Mix(from, to, steps > 0 ? static_cast<double>(k) / steps : 0.0));
        }
}

// Zero is transparent, which is how Encode later recognises bitmap pixels that were never painted.
Canvas Blank(int width, int height) {
    return Canvas{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0)};
}

// Something must stand before the extension, which is compared with case. Neither slash nor
// backslash passes, so a name cannot lead into another folder.
bool ValidName(const std::string& name, const std::string& extension) {
    if (name.size() <= extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.';
    });
}

// ---- encoders ------------------------------------------------------------------------------

void Le16(std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first, whatever the machine's own order: 0x1234 is written as 34 12.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

// The 40-byte DIB header shared by bitmaps and icon images. A positive height means the rows
// follow from the bottom up, which is why the callers loop over y downwards.
void InfoHeader(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t imageSize) {
    Le32(out, 40);
    Le32(out, static_cast<uint32_t>(width));
    Le32(out, static_cast<uint32_t>(height));
    Le16(out, 1);
    Le16(out, static_cast<uint32_t>(bits));
    Le32(out, 0);  // BI_RGB
    Le32(out, imageSize);
    Le32(out, 2835);  // 72 dpi
    Le32(out, 2835);
    Le32(out, 0);
    Le32(out, 0);
}

std::vector<uint8_t> EncodeBmp(const Canvas& c) {
    // BMP rows fill whole groups of four bytes: 9 pixels take 27 bytes, and (27 + 3) with the low
    // two bits cleared gives 28.
    const size_t stride = (static_cast<size_t>(c.width) * 3 + 3) & ~size_t{3};
    const auto imageSize = static_cast<uint32_t>(stride * c.height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and so also where the pixels
    // start.
    Le32(out, 54 + imageSize);
    Le32(out, 0);
    Le32(out, 54);
    InfoHeader(out, c.width, c.height, 24, imageSize);
    for (int y = c.height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < c.width; ++x) {
            uint32_t p = c.pixels[static_cast<size_t>(y) * c.width + x];
            // Blue, green, red is the order a 24-bit bitmap wants. Alpha is dropped; Encode has
            // already checked that it is full.
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
        }
        // Pads the row with zeros up to the stride.
        out.resize(start + stride, 0);
    }
    return out;
}

// One icon or cursor image: a 32-bit DIB (colour and alpha) followed by its AND mask.
std::vector<uint8_t> IconImage(const Canvas& c) {
    // The mask has one bit per pixel in rows of whole 32-bit units: 16 pixels take 4 bytes, 33
    // take 8.
    const size_t maskStride = ((static_cast<size_t>(c.width) + 31) / 32) * 4;
    std::vector<uint8_t> out;
    // The header's height counts the colour rows and the mask rows together, hence twice the
    // canvas height.
    InfoHeader(out, c.width, c.height * 2, 32,
               static_cast<uint32_t>(c.width * c.height * 4 + maskStride * c.height));
    for (int y = c.height - 1; y >= 0; --y)
        for (int x = 0; x < c.width; ++x) Le32(out, c.pixels[static_cast<size_t>(y) * c.width + x]);
    for (int y = c.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        // Only fully transparent pixels set a mask bit; partial alpha stays with the colour data.
        // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < c.width; ++x)
            if ((c.pixels[static_cast<size_t>(y) * c.width + x] >> 24) == 0)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> EncodeIconFile(const Picture& p) {
    const bool cursor = p.kind == Picture::Kind::kCursor;
    std::vector<std::vector<uint8_t>> images;
    // Encoded first, since the directory written before the images needs their sizes.
    for (const Canvas& c : p.images) images.push_back(IconImage(c));
    std::vector<uint8_t> out;
    Le16(out, 0);
    Le16(out, cursor ? 2 : 1);
    Le16(out, static_cast<uint32_t>(images.size()));
    // The images follow a 6-byte header and one 16-byte entry each, so with two images the first
    // starts at byte 38.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const Canvas& c = p.images[i];
        // The size field is a single byte, in which 0 stands for 256, the largest size the "image"
        // command accepts.
        out.push_back(static_cast<uint8_t>(c.width == 256 ? 0 : c.width));
        out.push_back(static_cast<uint8_t>(c.height == 256 ? 0 : c.height));
        out.push_back(0);  // colours
        out.push_back(0);
        Le16(out, cursor ? static_cast<uint32_t>(p.hotX) : 1);   // planes / hot spot x
        Le16(out, cursor ? static_cast<uint32_t>(p.hotY) : 32);  // bit count / hot spot y
        Le32(out, static_cast<uint32_t>(images[i].size()));
        Le32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

std::vector<uint8_t> EncodePng(const Canvas& c) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(c.width);
    image.height = static_cast<png_uint_32>(c.height);
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words in little-endian memory
    png_alloc_size_t size = 0;
    // Without a buffer libpng only reports the size needed; the second call writes. An empty
    // result tells Encode that it failed.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, c.pixels.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, c.pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace

std::vector<Picture> Draw(const std::string& file, const std::string& text) {
    std::vector<Picture> pictures;
    std::set<std::string> names;
    // Colour keys last for the whole description, across its pictures; naming a key again changes
    // it for later rows only.
    std::map<char, uint32_t> palette;
    // Points into the last picture's images. It is null until there is an image to paint on, and
    // is set anew after each push_back, which may move the canvases.
    Canvas* canvas = nullptr;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    int pixelsX = 0, pixelsY = 0;
    bool inPixels = false;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Comments are cut before anything is parsed, so "//" ends a pixel row too.
        if (size_t comment = raw.find("//"); comment != std::string::npos) raw.resize(comment);
        Reader r(file, lineNumber, raw);
        // Blank lines are skipped even among pixel rows, where they do not move pixelsY on.
        if (r.Done()) continue;
        if (inPixels) {
            std::string row = r.Word();
            // "end" is recognised before the keys are looked up, so a row cannot consist of
            // exactly these three.
            if (row == "end") {
                r.End();
                inPixels = false;
                continue;
            }
            r.End();
            for (size_t i = 0; i < row.size(); ++i) {
                if (row[i] == '.') continue;
                auto it = palette.find(row[i]);
                if (it == palette.end()) r.Fail(std::string("no colour named '") + row[i] + "'");
                Put(*canvas, pixelsX + static_cast<int>(i), pixelsY, it->second);
            }
            ++pixelsY;
            continue;
        }
        const std::string word = r.Word();
        // Starts a picture of either kind of header. Clearing canvas keeps drawing lines from
        // reaching the previous picture before the new one has an image. The returned pointer is
        // good only until the next picture is added.
        auto begin = [&](Picture::Kind kind, const std::string& extension) {
            Picture p;
            p.kind = kind;
            p.line = lineNumber;
            p.name = r.Word();
            if (!ValidName(p.name, extension))
                r.Fail("'" + p.name + "' is not a plain " + extension + " file name");
            if (!names.insert(p.name).second) r.Fail("'" + p.name + "' drawn twice");
            pictures.push_back(std::move(p));
            canvas = nullptr;
            return &pictures.back();
        };
        if (word == "bitmap" || word == "png") {
            Picture* p = begin(word == "bitmap" ? Picture::Kind::kBitmap : Picture::Kind::kPng,
                               word == "bitmap" ? ".bmp" : ".png");
            // Separate declarations are read from left to right, which the order of function
            // arguments would not guarantee.
            int w = r.Int(1, 16384), h = r.Int(1, 16384);
            p->images.push_back(Blank(w, h));
            canvas = &p->images.back();
        } else if (word == "icon") {
            begin(Picture::Kind::kIcon, ".ico");
        } else if (word == "cursor") {
            Picture* p = begin(Picture::Kind::kCursor, ".cur");
            p->hotX = r.Int(0, 255);
            p->hotY = r.Int(0, 255);
        } else if (word == "image") {
            Picture* p = pictures.empty() ? nullptr : &pictures.back();
            if (!p || (p->kind != Picture::Kind::kIcon && p->kind != Picture::Kind::kCursor))
                r.Fail("'image' belongs to an icon or a cursor");
            if (p->kind == Picture::Kind::kCursor && !p->images.empty()) r.Fail("a cursor holds one image");
            int w = r.Int(1, 256), h = r.Int(1, 256);
            p->images.push_back(Blank(w, h));
            canvas = &p->images.back();
        } else if (word == "colour") {
            std::string key = r.Word();
            if (key.size() != 1 || key == ".") r.Fail("a colour key is one character other than '.'");
            palette[key[0]] = r.Colour();
        } else {
            if (!canvas) r.Fail(pictures.empty() ? "drawing before any picture" : "drawing before 'image'");
            Canvas& c = *canvas;
            if (word == "fill") {
                Rect(c, 0, 0, c.width, c.height, r.Colour());
            } else if (word == "rect" || word == "frame" || word == "ellipse" || word == "ring") {
                int x = r.Int(), y = r.Int(), w = r.Int(0), h = r.Int(0);
                uint32_t colour = r.Colour();
                if (word == "rect") Rect(c, x, y, w, h, colour);
                // With a width of 0 the edges would run from x to x - 1 and paint pixels, so an
                // empty box is skipped.
                if (word == "frame" && w > 0 && h > 0) {
                    Line(c, x, y, x + w - 1, y, colour);
                    Line(c, x, y + h - 1, x + w - 1, y + h - 1, colour);
                    Line(c, x, y, x, y + h - 1, colour);
                    Line(c, x + w - 1, y, x + w - 1, y + h - 1, colour);
                }
                if (word == "ellipse" || word == "ring") Ellipse(c, x, y, w, h, colour, word == "ring");
            } else if (word == "line") {
                int x0 = r.Int(), y0 = r.Int(), x1 = r.Int(), y1 = r.Int();
                Line(c, x0, y0, x1, y1, r.Colour());
            } else if (word == "polygon") {
                uint32_t colour = r.Colour();
                std::vector<std::pair<double, double>> points;
                while (!r.Done()) {
                    // x is read in its own statement so that it surely comes before y. An odd
                    // count of numbers fails as a line that ends too early.
                    double x = r.Int();
                    points.emplace_back(x, r.Int());
                }
                if (points.size() < 3) r.Fail("a polygon needs three points");
                Polygon(c, points, colour);
            } else if (word == "gradient") {
                int x = r.Int(), y = r.Int(), w = r.Int(0), h = r.Int(0);
                std::string direction = r.Word();
                if (direction != "horizontal" && direction != "vertical")
                    r.Fail("gradient is horizontal or vertical");
                uint32_t from = r.Colour();
                Gradient(c, x, y, w, h, direction == "horizontal", from, r.Colour());
            } else if (word == "pixels") {
                // Only the place is noted here; the rows are painted by the inPixels branch as the
                // next lines arrive.
                pixelsX = r.Int();
                pixelsY = r.Int();
                inPixels = true;
            } else {
                r.Fail("unknown command '" + word + "'");
            }
        }
        r.End();
    }
    if (inPixels) throw DescriptionError(file, lineNumber, "pixel rows without 'end'");
    // Only icons and cursors can be caught here, as bitmaps and PNGs get their canvas with the
    // header.
    for (const Picture& p : pictures)
        if (p.images.empty()) throw DescriptionError(file, p.line, "'" + p.name + "' has no image");
    return pictures;
}

std::vector<DrawnPicture> DrawAll(const std::vector<Description>& descriptions) {
    std::vector<DrawnPicture> drawn;
    std::map<std::string, std::string> drawnBy;
    for (const Description& description : descriptions) {
        for (Picture& picture : Draw(description.file, description.text)) {
            // emplace keeps an existing entry, so "other" names the description that drew the name
            // first. The name is copied before the picture is moved away below.
            const auto [other, added] = drawnBy.emplace(picture.name, description.file);
            if (!added)
                throw DescriptionError(description.file, picture.line,
                                       "'" + picture.name + "' is drawn by " + other->second + " too");
            drawn.push_back(DrawnPicture{description.file, std::move(picture)});
        }
    }
    return drawn;
}

std::vector<uint8_t> Encode(const Picture& p, const std::string& file) {
    switch (p.kind) {
        case Picture::Kind::kBitmap:
            // A 24-bit bitmap cannot hold alpha, so one pixel short of full opacity refuses the
            // whole picture.
            for (uint32_t pixel : p.images[0].pixels)
                if ((pixel >> 24) != 0xFF)
                    throw DescriptionError(file, p.line,
                                           "'" + p.name + "' has pixels that are not opaque (fill it first)");
            return EncodeBmp(p.images[0]);
        case Picture::Kind::kPng: {
            std::vector<uint8_t> bytes = EncodePng(p.images[0]);
            if (bytes.empty())
                throw DescriptionError(file, p.line, "'" + p.name + "' cannot be written as PNG");
            return bytes;
        }
        default: return EncodeIconFile(p);
    }
}

}  // namespace pxpic
