// What the presenter tests share: windows that leave their client area to the video, YUV
// pictures of known colours, and window pictures read back from saved PNGs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/image.h"
#include "video_presenter.h"
#include "win_display.h"
#include "winuser.h"

namespace px::media::test {

// Expected RGB of a YUV colour (BT.601, limited range), as libswscale converts it.
inline COLORREF RgbOf(int y, int u, int v) {
    auto clamp = [](double c) { return static_cast<BYTE>(std::lround(std::min(255.0, std::max(0.0, c)))); };
    const double l = 1.164 * (y - 16);
    return RGB(clamp(l + 1.596 * (v - 128)), clamp(l - 0.392 * (u - 128) - 0.813 * (v - 128)),
               clamp(l + 2.017 * (u - 128)));
}

inline bool Near(COLORREF a, COLORREF b, int tolerance = 4) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

struct Yuv {
    int y, u, v;
};
constexpr Yuv kRed{81, 90, 240};
constexpr Yuv kBlue{41, 240, 110};
constexpr Yuv kGreen{145, 54, 34};

// A picture with padded rows: the left `split` columns of the top half in `topLeft`, the rest of
// the top half in `topRight`, the bottom half in `bottom`.
class TestPicture {
public:
    TestPicture(int width, int height, Yuv topLeft, Yuv topRight, Yuv bottom, int split = -1)
        : m_width(width), m_height(height), m_lumaStride(width + 13), m_chromaStride((width + 1) / 2 + 5) {
        const int chromaHeight = (height + 1) / 2;
        m_y.resize(static_cast<size_t>(m_lumaStride) * height, 0xEE);
        m_u.resize(static_cast<size_t>(m_chromaStride) * chromaHeight, 0xEE);
        m_v.resize(m_u.size(), 0xEE);
        if (split < 0) split = width;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const Yuv& c = row >= height / 2 ? bottom : column < split ? topLeft : topRight;
                m_y[static_cast<size_t>(row) * m_lumaStride + column] = static_cast<uint8_t>(c.y);
                if (row % 2 == 0 && column % 2 == 0) {
                    const size_t at = static_cast<size_t>(row / 2) * m_chromaStride + column / 2;
                    m_u[at] = static_cast<uint8_t>(c.u);
                    m_v[at] = static_cast<uint8_t>(c.v);
                }
            }
    }
    explicit TestPicture(int width, int height, Yuv colour)
        : TestPicture(width, height, colour, colour, colour) {}

    YuvPicture Planes() const {
        YuvPicture planes;
        planes.y = m_y.data();
        planes.u = m_u.data();
        planes.v = m_v.data();
        planes.lumaStride = m_lumaStride;
        planes.chromaStride = m_chromaStride;
        planes.width = m_width;
        planes.height = m_height;
        return planes;
    }
    // The planes of a copy of this picture that only the returned owner keeps alive, as a
    // decoder's reference-counted frame.
    YuvPicture Owned() const {
        const auto copy = std::make_shared<const TestPicture>(*this);
        YuvPicture planes = copy->Planes();
        planes.owner = copy;
        return planes;
    }

private:
    int m_width, m_height, m_lumaStride, m_chromaStride;
    std::vector<uint8_t> m_y, m_u, m_v;
};

class PresenterTest : public ::testing::Test {
protected:
    static constexpr COLORREF kBackground = RGB(0, 128, 128);  // the parent's
    static constexpr COLORREF kCover = RGB(255, 0, 255);       // the overlapping window's

    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend(BackendName()));
        static const bool registered = [] {
            WNDCLASS plain;
            plain.lpfnWndProc = DefWindowProc;
            plain.lpszClassName = L"PxBackground";
            plain.hbrBackground = CreateSolidBrush(kBackground);
            RegisterClass(&plain);
            plain.lpszClassName = L"PxCover";
            plain.hbrBackground = CreateSolidBrush(kCover);
            RegisterClass(&plain);
            return true;
        }();
        (void)registered;
    }

    void TearDown() override {
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        Pump();
    }

    virtual std::string BackendName() const { return "headless"; }

    HWND Make(LPCWSTR windowClass, DWORD style, int x, int y, int width, int height, HWND parent = 0) {
        const HWND hwnd =
            CreateWindowEx(0, windowClass, L"", style, x, y, width, height, parent, 0, 0, nullptr);
        EXPECT_NE(hwnd, 0u);
        m_windows.push_back(hwnd);
        return hwnd;
    }
    HWND Tile(HWND parent, int x, int y, int width, int height) {
        return Make(px::media::VideoWindowClass(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width,
                    height, parent);
    }

    // A shown popup filled by one video tile: {popup, tile}.
    std::pair<HWND, HWND> ShownTile(int width, int height) {
        const HWND parent = Make(L"PxBackground", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height);
        const HWND video = Tile(parent, 0, 0, width, height);
        ShowWindow(parent, SW_SHOW);
        Pump();
        return {parent, video};
    }

    // Dispatches what is queued (paints included).
    static void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }

    // The window as drawn, from the PNG the window layer saves.
    static px::win::Image Picture(HWND hwnd) {
        const auto path =
            std::filesystem::temp_directory_path() /
            ("px_media_presenter_" + std::to_string(getpid()) + "_" + std::to_string(hwnd) + ".png");
        px::win::Image image;
        std::vector<uint8_t> bytes;
        if (px::win::SaveWindowPng(hwnd, path.string()) && px::win::ReadWholeFile(path.string(), bytes)) {
            auto decoded = px::win::DecodePng(bytes);
            if (decoded.image) image = std::move(*decoded.image);
        }
        std::filesystem::remove(path);
        return image;
    }

    static COLORREF At(const px::win::Image& image, int x, int y) {
        const uint32_t p = image.At(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    std::vector<HWND> m_windows;
};

}  // namespace px::media::test
