// Repainting a wall of 36 video-tile look-alikes (frame, stretched picture, tool strip with a
// 256-band gradient, five buttons, Latin and Chinese captions) through the window layer:
// invalidation, WM_PAINT for 37 windows, visible-region clipping and GDI on Cairo and Pango.
// Side by side with the same picture drawn by Cairo and Pango directly into a surface (no
// windows, no GDI), which is the floor the layer stands on. Prints time per repaint of each
// and the ratio, in alternating rounds. Build with the release preset.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tile_wall.h"
#include "win_display.h"
#include "winuser.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kRounds = 21;
constexpr int kRepaintsPerRound = 20;

void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

class WindowLayerWall {
public:
    WindowLayerWall() : wall_(desktop_demo::CreateTileWall(0, 0, kWidth, kHeight)) { Pump(); }
    ~WindowLayerWall() { DestroyWindow(wall_); }
    void Repaint() {
        RedrawWindow(wall_, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

private:
    HWND wall_;
};

// The same tiles drawn straight with Cairo and Pango.
class CairoWall {
public:
    CairoWall() {
        target_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        picture_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 160, 90);
        {
            cairo_t* p = cairo_create(picture_);
            cairo_set_source_rgb(p, 0.4, 0.6, 0.9);
            cairo_paint(p);
            cairo_set_source_rgb(p, 0.2, 0.5, 0.2);
            cairo_rectangle(p, 0, 55, 160, 35);
            cairo_fill(p);
            cairo_destroy(p);
        }
        font_ = pango_font_description_from_string("DejaVu Sans,WenQuanYi Micro Hei 11px");
    }
    ~CairoWall() {
        pango_font_description_free(font_);
        cairo_surface_destroy(picture_);
        cairo_surface_destroy(target_);
    }

    void Repaint() {
        cairo_t* cr = cairo_create(target_);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font_);
        for (int i = 0; i < 36; ++i) {
            int l = kWidth * (i % 6) / 6, r = kWidth * (i % 6 + 1) / 6;
            int t = kHeight * (i / 6) / 6, b = kHeight * (i / 6 + 1) / 6;
            cairo_save(cr);
            cairo_rectangle(cr, l, t, r - l, b - t);
            cairo_clip(cr);
            cairo_set_source_rgb(cr, 64 / 255.0, 64 / 255.0, 96 / 255.0);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 221 / 255.0, 221 / 255.0, 240 / 255.0);
            cairo_rectangle(cr, l + 1, t + 1, r - l - 2, b - t - 2);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, l + 1, t + 1);
            cairo_scale(cr, (r - l - 2) / 160.0, (b - t - 24) / 90.0);
            cairo_set_source_surface(cr, picture_, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
            for (int band = 0; band < 256; ++band) {
                int y0 = b - 21 + band * 20 / 256, y1 = b - 21 + (band + 1) * 20 / 256;
                if (y0 == y1) continue;
                cairo_set_source_rgb(cr, (200 - band * 80 / 256) / 255.0, (200 - band * 80 / 256) / 255.0,
                                     0.9);
                cairo_rectangle(cr, l + 1, y0, r - l - 2, y1 - y0);
                cairo_fill(cr);
            }
            for (int k = 0; k < 5; ++k) {
                cairo_set_source_rgb(cr, 0.83, 0.82, 0.78);
                cairo_rectangle(cr, l + 4 + k * 20, b - 18, 15, 15);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
                cairo_rectangle(cr, l + 4.5 + k * 20, b - 17.5, 14, 14);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
            std::string caption =
                "NVR-" + std::to_string(i / 4 + 1) + " 通道 " + std::to_string(i % 4 + 1) + "   P";
            pango_layout_set_text(layout, caption.c_str(), -1);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, l + 101, b - 18);
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
        }
        g_object_unref(layout);
        cairo_destroy(cr);
    }

private:
    cairo_surface_t* target_;
    cairo_surface_t* picture_;
    PangoFontDescription* font_;
};

// Thread CPU time, so that other processes on the machine count less.
double CpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

template <typename Wall>
double MsPerRepaint(Wall& wall) {
    const double start = CpuMs();
    for (int i = 0; i < kRepaintsPerRound; ++i) wall.Repaint();
    return (CpuMs() - start) / kRepaintsPerRound;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    px::win::SelectDisplayBackend("headless");
    WindowLayerWall ours;
    CairoWall direct;
    ours.Repaint();
    direct.Repaint();
    // Rounds alternate between the two, so that what else runs on the machine weighs on both.
    std::vector<double> oursMs, directMs, ratios;
    for (int round = 0; round < kRounds; ++round) {
        oursMs.push_back(MsPerRepaint(ours));
        directMs.push_back(MsPerRepaint(direct));
        ratios.push_back(oursMs.back() / directMs.back());
    }
    std::printf("wall of 36 tiles, %dx%d, %d rounds of %d repaints (CPU time of the drawing thread)\n",
                kWidth, kHeight, kRounds, kRepaintsPerRound);
    std::printf("  window layer (invalidate, WM_PAINT, GDI): %8.3f ms per repaint (median)\n",
                Median(oursMs));
    std::printf("  Cairo and Pango directly:                 %8.3f ms per repaint (median)\n",
                Median(directMs));
    std::printf("  ratio window layer / direct:               %8.2f (median of the rounds' ratios)\n",
                Median(ratios));
    return 0;
}
