// The overlay on pixels, and the display thread end to end: encoded frames in a client's conduit become pictures in a
// headless window, snapshots decode to the picture shown, stopping the view stops drawing, an
// oversize frame does not block, and every start applies the host's latency.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "Pallox.h"
#include "api/client_session.h"
#include "media/display/av_display.h"
#include "media/display/display_overlay.h"
#include "media/display/key_frame.h"
#include "test_stream.h"
#include "win_display.h"
#include "wingdi.h"
#include "winuser.h"

namespace pallox {
namespace {

using namespace std::chrono_literals;

// Passes pictures on to the window presenter and tells the test about each one.
class WatchingPresenter final : public DisplayPresenter {
public:
    WatchingPresenter(ClientSession& client, std::unique_ptr<DisplayPresenter> inner)
        : client_(client), inner_(std::move(inner)) {}

    bool Draw(HWND window, const Picture& picture, bool flip) override {
        if (client_.view.viewOn.load() != 1) drawnWhileOff = true;
        const bool shown = inner_->Draw(window, picture, flip);
        std::lock_guard<std::mutex> guard(lock_);
        lastY.clear();
        for (int row = 0; row < picture.height; ++row)
            lastY.insert(lastY.end(), picture.y + size_t(row) * picture.lumaStride,
                         picture.y + size_t(row) * picture.lumaStride + picture.width);
        lastWidth = picture.width;
        lastHeight = picture.height;
        ++draws;
        shownAll = shownAll && shown;
        changed_.notify_all();
        return shown;
    }
    bool Redraw() override { return inner_->Redraw(); }
    void SetWindow(HWND window) override { inner_->SetWindow(window); }

    bool WaitForDraws(int count) {
        std::unique_lock<std::mutex> guard(lock_);
        const bool reached = changed_.wait_for(guard, 20s, [&] { return draws >= count; });
        if (!reached) ADD_FAILURE() << "drawn " << draws << " of " << count;
        return reached;
    }
    int drawCount() {
        std::lock_guard<std::mutex> guard(lock_);
        return draws;
    }

    std::atomic<bool> drawnWhileOff{false};
    bool shownAll = true;
    std::vector<uint8_t> lastY;
    int lastWidth = 0, lastHeight = 0;

private:
    ClientSession& client_;
    std::unique_ptr<DisplayPresenter> inner_;
    std::mutex lock_;
    std::condition_variable changed_;
    int draws = 0;
};

TEST(Overlay, ZoomFrameAndRecordingMarksOnPixels) {
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 320, 240);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 320, 240};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    DisplaySettings settings;
    settings.zoomX = 20;
    settings.zoomY = 30;
    settings.zoomWidth = 100;
    settings.zoomHeight = 50;
    DrawOverlay(dc, 320, settings, OverlayMarks{true, true});

    EXPECT_EQ(GetPixel(dc, 20, 30), RGB(0, 0xFF, 0));
    EXPECT_EQ(GetPixel(dc, 119, 79), RGB(0, 0xFF, 0));
    EXPECT_EQ(GetPixel(dc, 60, 55), RGB(0, 0, 0));  // a frame, not a fill
    auto redIn = [&](int left, int right) {
        int red = 0;
        for (int x = left; x < right; ++x)
            for (int y = 0; y < 20; ++y) red += GetPixel(dc, x, y) == RGB(0xFF, 0, 0);
        return red;
    };
    EXPECT_GT(redIn(285, 320), 20);  // "REC"
    EXPECT_GT(redIn(225, 280), 20);  // "ALARM"

    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    settings.zoomWidth = 0;
    DrawOverlay(dc, 320, settings, OverlayMarks{});
    EXPECT_EQ(redIn(0, 320), 0);
    EXPECT_EQ(GetPixel(dc, 20, 30), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

constexpr test::Colour kRed{81, 90, 240};
constexpr test::Colour kBlue{41, 240, 110};
constexpr int kWidth = 160, kHeight = 120;

class DisplayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = L"DisplayWindowTest";
        RegisterClass(&wc);
        window_ = CreateWindowEx(0, L"DisplayWindowTest", L"", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, 0, 0, 0, nullptr);
        ASSERT_NE(window_, 0u);
        ClientStartParams params{};
        params.viewOn = 1;
        params.videoWnd = window_;
        client_ = std::make_unique<ClientSession>(params, px::clock());
        ASSERT_TRUE(client_->videoConduit.Open(0x400000));
        auto watcher = std::make_unique<WatchingPresenter>(
            *client_, CreateWindowPresenter([this](HDC dc, int width, int) {
                DrawOverlay(dc, width, client_->view, OverlayMarks{});
            }, client_->view));
        watcher_ = watcher.get();
        client_->display = std::make_unique<CAVDisplay>(*client_, std::move(watcher));
        folder_ = std::filesystem::temp_directory_path() / ("display_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        if (client_) client_->display.reset();
        client_.reset();
        if (window_) DestroyWindow(window_);
        std::filesystem::remove_all(folder_);
    }

    std::vector<std::vector<uint8_t>> Units(test::Colour colour, int count, int gop = 300) {
        return test::Encode("libx264", "yuv420p", kWidth, kHeight, std::vector<test::Colour>(count, colour), gop);
    }
    void Put(const std::vector<std::vector<uint8_t>>& units, size_t from = 0) {
        for (size_t i = from; i < units.size(); ++i)
            ASSERT_TRUE(client_->videoConduit.PutFrame(units[i].data(), uint32_t(units[i].size()), 40, 0));
    }
    // The jitter gate is off unless a test sets a latency: batches of frames pass at once.
    bool StartDisplay(bool gate = false) {
        if (!gate) client_->display->SetLatency(0);
        return client_->display->OpenDecoder(kCodecH264) && client_->display->Start();
    }
    COLORREF Centre() {
        HDC dc = GetDC(window_);
        COLORREF colour = GetPixel(dc, 160, 120);
        ReleaseDC(window_, dc);
        return colour;
    }
    // Lets the thread take what is queued and stops it, so nothing is in flight.
    void Settle() {
        for (int i = 0; i < 100000 && client_->videoConduit.FrameCount() > 0; ++i) std::this_thread::yield();
        client_->display->Stop();
    }

    HWND window_ = 0;
    std::unique_ptr<ClientSession> client_;
    WatchingPresenter* watcher_ = nullptr;
    std::filesystem::path folder_;
};

void ExpectColourNear(COLORREF actual, int r, int g, int b) {
    EXPECT_NEAR(GetRValue(actual), r, 40);
    EXPECT_NEAR(GetGValue(actual), g, 40);
    EXPECT_NEAR(GetBValue(actual), b, 40);
}

TEST_F(DisplayWindow, LivePicturesFillTheClientArea) {
    const auto red = Units(kRed, 6);
    if (red.empty()) GTEST_SKIP() << "no libx264 encoder";
    const auto blue = Units(kBlue, 6);
    ASSERT_TRUE(StartDisplay());
    Put(red);
    ASSERT_TRUE(watcher_->WaitForDraws(6));
    ExpectColourNear(Centre(), 255, 0, 0);
    Put(blue);
    ASSERT_TRUE(watcher_->WaitForDraws(12));
    ExpectColourNear(Centre(), 0, 0, 255);
    HDC dc = GetDC(window_);
    ExpectColourNear(GetPixel(dc, 1, 1), 0, 0, 255);  // stretched to the whole client area
    ExpectColourNear(GetPixel(dc, 318, 238), 0, 0, 255);
    ReleaseDC(window_, dc);
    EXPECT_TRUE(watcher_->shownAll);
    EXPECT_EQ(client_->view.pictureWidth.load(), uint32_t(kWidth));
    EXPECT_EQ(NET_ClientRefreshWnd(client_->handle()), 1);
    // A present that does not reach the window is a failure.
    ShowWindow(window_, SW_HIDE);
    EXPECT_EQ(NET_ClientRefreshWnd(client_->handle()), 0);
    ShowWindow(window_, SW_SHOW);
    // Resized: the repaint makes surfaces of the new client size and fills it.
    SetWindowPos(window_, 0, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(NET_ClientRefreshWnd(client_->handle()), 1);
    dc = GetDC(window_);
    ExpectColourNear(GetPixel(dc, 198, 98), 0, 0, 255);
    ReleaseDC(window_, dc);

    const std::string png = (folder_ / "window.png").string();
    EXPECT_TRUE(px::win::SaveWindowPng(window_, png));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

TEST_F(DisplayWindow, SnapshotDecodesToThePictureShown) {
    const auto units = Units(kRed, 8);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    ASSERT_TRUE(StartDisplay());
    Put({units[0], units[1]});
    ASSERT_TRUE(watcher_->WaitForDraws(2));
    const std::string path = (folder_ / "new" / "snap.jpg").string();
    ASSERT_EQ(NET_ClientCapturePicture(client_->handle(), path.c_str()), 1);
    Put({units[2], units[3]});
    ASSERT_TRUE(watcher_->WaitForDraws(4));
    Settle();

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(jpeg.size(), 100u);
    const AVCodec* mjpeg = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(mjpeg);
    ASSERT_EQ(avcodec_open2(context, mjpeg, nullptr), 0);
    jpeg.resize(jpeg.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    AVPacket* packet = av_packet_alloc();
    packet->data = jpeg.data();
    packet->size = int(jpeg.size() - AV_INPUT_BUFFER_PADDING_SIZE);
    AVFrame* frame = av_frame_alloc();
    ASSERT_EQ(avcodec_send_packet(context, packet), 0);
    ASSERT_EQ(avcodec_receive_frame(context, frame), 0);
    struct {
        const uint8_t* y;
        int lumaStride, width, height;
    } picture{frame->data[0], frame->linesize[0], frame->width, frame->height};
    double squared = 0;
    for (int row = 0; row < picture.height; ++row)
        for (int x = 0; x < picture.width; ++x) {
            const double d = double(picture.y[size_t(row) * picture.lumaStride + x]) -
                             watcher_->lastY[size_t(row) * picture.width + x];
            squared += d * d;
        }
    const double mse = squared / (picture.width * picture.height);
    EXPECT_GT(mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse), 38.0);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

TEST_F(DisplayWindow, SnapshotPathsThatCannotBeUsedAreRefused) {
    EXPECT_EQ(NET_ClientCapturePicture(client_->handle(), ""), 0);
    EXPECT_EQ(NET_ClientCapturePicture(nullptr, "/tmp/x.jpg"), 0);
    const std::string tooLong = (folder_ / std::string(600, 'a')).string();
    EXPECT_EQ(NET_ClientCapturePicture(client_->handle(), tooLong.c_str()), 0);
    std::ofstream(folder_ / "file") << "x";
    EXPECT_EQ(NET_ClientCapturePicture(client_->handle(), (folder_ / "file" / "snap.jpg").c_str()), 0);
}

TEST_F(DisplayWindow, StopViewStopsDrawingAndStartViewResumesAtAKeyUnit) {
    const auto red = Units(kRed, 4);
    if (red.empty()) GTEST_SKIP() << "no libx264 encoder";
    const auto blue = Units(kBlue, 6);
    ASSERT_TRUE(StartDisplay());
    Put(red);
    ASSERT_TRUE(watcher_->WaitForDraws(4));
    ASSERT_EQ(NET_ClientStopView(client_->handle()), 1);
    Put(blue);
    Settle();
    EXPECT_EQ(watcher_->drawCount(), 4);
    EXPECT_FALSE(watcher_->drawnWhileOff.load());
    ExpectColourNear(Centre(), 255, 0, 0);
    EXPECT_EQ(NET_ClientRefreshWnd(client_->handle()), 0);

    // Back on: frames inside a GOP are skipped until the next key unit.
    ASSERT_EQ(NET_ClientStartView(client_->handle()), 1);
    ASSERT_TRUE(StartDisplay());
    Put({blue[4], blue[5]});
    Put(blue);
    ASSERT_TRUE(watcher_->WaitForDraws(10));
    Settle();
    EXPECT_EQ(watcher_->drawCount(), 10);
    ExpectColourNear(Centre(), 0, 0, 255);
}

TEST_F(DisplayWindow, OversizeFrameIsDroppedAndTheNextOneShown) {
    const auto units = Units(kBlue, 2);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    ASSERT_TRUE(StartDisplay());
    std::vector<uint8_t> huge(VideoDecoder::MaxFrame(kCodecH264) + 1000, 0);
    ASSERT_TRUE(client_->videoConduit.PutFrame(huge.data(), uint32_t(huge.size()), 40, 0));
    Put(units);
    ASSERT_TRUE(watcher_->WaitForDraws(2));
}

TEST_F(DisplayWindow, EveryStartAppliesTheHostsLatency) {
    const auto units = Units(kRed, 20, 1);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    NET_CLIENT handle = client_->handle();
    // 13 frames of 40 ms pass the default 500 ms gate; then it holds the rest back.
    Put({units.begin(), units.begin() + 13});
    ASSERT_TRUE(StartDisplay(true));
    ASSERT_TRUE(watcher_->WaitForDraws(13));
    EXPECT_EQ(client_->view.restoreLevel.load(), kDefaultRestoreLevelMs);  // none set
    client_->display->Stop();

    NET_SetLiveViewPerformance(handle, 200);
    EXPECT_EQ(NET_GetLiveViewPerformance(handle, 0), 200);
    client_->view.restoreLevel = 7;
    Put({units.begin() + 13, units.begin() + 19});  // 240 ms: enough for 200
    ASSERT_TRUE(client_->display->Start());  // a reconnection
    ASSERT_TRUE(watcher_->WaitForDraws(19));
    EXPECT_EQ(client_->view.restoreLevel.load(), 200);

    NET_SetLiveViewPerformance(handle, -1);
    EXPECT_EQ(NET_GetLiveViewPerformance(handle, 0), 300);  // automatic for the default stream rate
    EXPECT_EQ(NET_GetLiveViewPerformance(handle, 1), 300);
    NET_SetLiveViewPerformance(handle, 0);
    EXPECT_EQ(client_->view.restoreLevel.load(), 0);
    EXPECT_EQ(NET_GetLiveViewPerformance(nullptr, 0), -1);
}

}  // namespace
}  // namespace pallox
