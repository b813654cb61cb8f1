// Drawing pictures with alpha through the Gdiplus subset (a 26 x 26 button out of a 754 x 26
// strip, the whole strip, a 1024 x 768 map scaled to 800 x 600) into a memory DC, side by side
// with Cairo painting the same premultiplied picture with the nearest filter into an image
// surface, which is the floor the layer stands on. Prints time per draw of each and the ratio,
// in alternating rounds. Build with the release preset.

#include <cairo.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "gdiplus.h"
#include "image/image.h"

namespace {

// Odd, so Median returns a middle value that was really measured: v[7] of the 15 sorted ones.
constexpr int kRounds = 15;
// Wide enough that no draw reaches an edge: the widest is 800 pixels, shifted by at most 7, so it
// ends at column 807.
constexpr int kTargetWidth = 1024;
constexpr int kTargetHeight = 768;

// Counts CPU time of the calling thread alone, so time spent waiting or preempted stays out of the
// figures.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Takes a copy, so sorting leaves the caller's rounds in order. The vector must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A gradient with alpha ramps, so that every pixel blends.
px::win::Image Gradient(int width, int height) {
    px::win::Image image;
    image.width = width;
    image.height = height;
    image.hasAlpha = true;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Alpha runs from 64 to 254 at both widths used here (754: 64 + 753 * 191 / 754 =
            // 254), so it is never fully clear or opaque. The colours are straight, not multiplied
            // by alpha.
            const uint32_t a = 64 + (x * 191 / width), r = x * 255 / width, g = y * 255 / height;
            image.pixels[static_cast<size_t>(y) * width + x] = a << 24 | r << 16 | g << 8 | 0x80;
        }
    return image;
}

// The picture through a stream, as the programs load their PNG resources.
std::unique_ptr<Gdiplus::Image> Load(const px::win::Image& picture) {
    const std::vector<uint8_t> png = px::win::EncodePng(picture);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, png.size());
    std::copy(png.begin(), png.end(), static_cast<uint8_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release; that is why there is
    // no GlobalFree here.
    CreateStreamOnHGlobal(block, TRUE, &stream);
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
    stream->Release();
    return image;
}

// The caller owns the surface and must destroy it.
cairo_surface_t* PremultipliedSurface(const px::win::Image& picture) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < picture.height; ++y) {
        // The stride is in bytes and may exceed width * 4, so the row is found on the byte pointer
        // before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = picture.At(x, y), a = p >> 24;
            uint32_t out = a << 24;
            // Scales blue, green and red by alpha, rounding down, as Cairo's ARGB32 expects. The
            // top left pixel 0x40000080 becomes 0x40000020: 128 * 64 / 255 = 32.
            for (int shift = 0; shift <= 16; shift += 8) out |= (((p >> shift) & 0xFF) * a / 255) << shift;
            row[x] = out;
        }
    }
    // Cairo must be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(s);
    return s;
}

struct Case {
    const char* name;
    const px::win::Image* picture;
    // The source rectangle starts at row 0 and takes the picture's full height, so only its column
    // and width are given.
    int srcX, srcWidth, destWidth, destHeight;
    int draws;  // per round
};

void Run(const Case& c) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    auto image = Load(*c.picture);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(kTargetWidth, kTargetHeight, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Gdiplus::Graphics graphics(dc);

    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTargetWidth, kTargetHeight);
    cairo_surface_t* source = PremultipliedSurface(*c.picture);
    const int srcHeight = c.picture->height;

    std::vector<double> oursMs, cairoMs, ratios;
    for (int round = 0; round < kRounds; ++round) {
        double start = ThreadMs();
        for (int i = 0; i < c.draws; ++i)
            graphics.DrawImage(image.get(), Gdiplus::Rect(i % 8, 0, c.destWidth, c.destHeight), c.srcX, 0,
                               c.srcWidth, srcHeight, Gdiplus::UnitPixel);
        const double ours = (ThreadMs() - start) / c.draws;

        start = ThreadMs();
        for (int i = 0; i < c.draws; ++i) {
            // A fresh context per draw starts without clip or transform; its creation counts in
            // Cairo's time.
            cairo_t* cr = cairo_create(target);
            // Clipped before the translate and scale, so the rectangle is in target pixels.
            cairo_rectangle(cr, i % 8, 0, c.destWidth, c.destHeight);
            cairo_clip(cr);
            cairo_translate(cr, i % 8, 0);
            cairo_scale(cr, static_cast<double>(c.destWidth) / c.srcWidth,
                        static_cast<double>(c.destHeight) / srcHeight);
            // The offset is in source pixels, as the scale is already set: -364 brings the strip's
            // column 364 to the left edge. The filter belongs to the pattern made here, so it has
            // to be set afterwards.
            cairo_set_source_surface(cr, source, -c.srcX, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        const double direct = (ThreadMs() - start) / c.draws;
        oursMs.push_back(ours);
        cairoMs.push_back(direct);
        // Each ratio pairs two neighbouring measurements, so a slower spell of the machine tends
        // to affect both.
        ratios.push_back(ours / direct);
    }
    std::printf("%s: %d rounds of %d draws (CPU time of the drawing thread)\n", c.name, kRounds, c.draws);
    std::printf("  Gdiplus DrawImage:          %9.4f ms per draw (median)\n", Median(oursMs));
    std::printf("  Cairo directly:             %9.4f ms per draw (median)\n", Median(cairoMs));
    std::printf("  ratio Gdiplus / Cairo:      %9.2f (median of the rounds' ratios)\n", Median(ratios));

    cairo_surface_destroy(source);
    cairo_surface_destroy(target);
    // A bitmap has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    image.reset();
    Gdiplus::GdiplusShutdown(token);
}

}  // namespace

int main() {
    const px::win::Image strip = Gradient(754, 26);
    const px::win::Image map = Gradient(1024, 768);
    const Case cases[] = {
        {"26 x 26 button of a 754 x 26 strip", &strip, 26 * 14, 26, 26, 26, 2000},
        {"whole 754 x 26 strip", &strip, 0, 754, 754, 26, 500},
        {"1024 x 768 map scaled to 800 x 600", &map, 0, 1024, 800, 600, 20},
    };
    for (const Case& c : cases) Run(c);
    return 0;
}
