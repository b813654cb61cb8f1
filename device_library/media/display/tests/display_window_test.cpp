// The overlay on pixels, and the display thread end to end: encoded frames in a client's conduit
// become pictures in a headless window (popup and framed), live pictures are paced on virtual time
// by the frame clock, the jitter gate and the host's latency, a device's recording at 2^speed
// (paused, stepped, fast) with its position from the pictures shown, the recording marks and the
// zoom reach the client area, snapshots decode to the picture shown (also when no new picture
// comes), stopping the view stops drawing, an oversize frame does not block; and a camsim
// camera's live stream reaches a client's window.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "Pallox.h"
#include "av_display.h"
#include "camsim/camera.h"
#include "camsim/overlay.h"
#include "camsim_transport.h"
#include "client_session.h"
#include "display_overlay.h"
#include "key_frame.h"
#include "test_stream.h"
#include "video_presenter.h"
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
        lastFullRange = picture.fullRange;
        ++draws_;
        shownAll = shownAll && shown;
        changed_.notify_all();
        return shown;
    }
    bool Redraw() override {
        if (client_.view.viewOn.load() != 1) drawnWhileOff = true;
        ++redraws;
        return inner_->Redraw();
    }
    void SetWindow(HWND window) override { inner_->SetWindow(window); }

    bool WaitForDraws(int count) {
        std::unique_lock<std::mutex> guard(lock_);
        const bool reached = changed_.wait_for(guard, 20s, [&] { return draws_ >= count; });
        if (!reached) ADD_FAILURE() << "drawn " << draws_ << " of " << count;
        return reached;
    }
    int DrawCount() {
        std::lock_guard<std::mutex> guard(lock_);
        return draws_;
    }

    std::atomic<bool> drawnWhileOff{false};
    std::atomic<int> redraws{0};
    bool shownAll = true;
    std::vector<uint8_t> lastY;
    int lastWidth = 0, lastHeight = 0;
    bool lastFullRange = false;

private:
    ClientSession& client_;
    std::unique_ptr<DisplayPresenter> inner_;
    std::mutex lock_;
    std::condition_variable changed_;
    int draws_ = 0;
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

struct DecodedJpeg {
    int width = 0, height = 0;
    std::vector<uint8_t> y;  // width x height
};

// Decodes a snapshot with FFmpeg's own MJPEG decoder. The file holds full range; for a picture of
// video range the luma is brought back to it, as a player showing the two side by side does.
std::optional<DecodedJpeg> DecodeJpeg(const std::string& path, bool fullRange) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (jpeg.size() < 100) return std::nullopt;
    const size_t size = jpeg.size();
    jpeg.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    const AVCodec* mjpeg = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(mjpeg);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* video = av_frame_alloc();
    std::optional<DecodedJpeg> decoded;
    packet->data = jpeg.data();
    packet->size = int(size);
    if (avcodec_open2(context, mjpeg, nullptr) == 0 && avcodec_send_packet(context, packet) == 0 &&
        avcodec_receive_frame(context, frame) == 0) {
        const AVFrame* shown = frame;
        if (!fullRange) {
            video->format = AV_PIX_FMT_YUV420P;
            video->width = frame->width;
            video->height = frame->height;
            SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                                frame->width, frame->height, AV_PIX_FMT_YUV420P,
                                                SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
            if (!scaler || av_frame_get_buffer(video, 0) < 0 ||
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, video->data,
                          video->linesize) <= 0)
                ADD_FAILURE() << "cannot bring the snapshot to video range";
            sws_freeContext(scaler);
            shown = video;
        }
        decoded.emplace();
        decoded->width = shown->width;
        decoded->height = shown->height;
        for (int row = 0; row < shown->height; ++row)
            decoded->y.insert(decoded->y.end(), shown->data[0] + size_t(row) * shown->linesize[0],
                              shown->data[0] + size_t(row) * shown->linesize[0] + shown->width);
    }
    av_frame_free(&video);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoded;
}

// Waits (bounded, real time) until the display thread has written a whole JPEG file: the file is
// written in one go once the picture is encoded, and only a complete one ends with EOI.
bool WaitForJpeg(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
        if (size >= 4) {
            char end[2];
            in.seekg(size - 2);
            in.read(end, 2);
            if (uint8_t(end[0]) == 0xFF && uint8_t(end[1]) == 0xD9) return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    ADD_FAILURE() << "no snapshot at " << path;
    return false;
}

double LumaPsnr(const DecodedJpeg& jpeg, const std::vector<uint8_t>& shown) {
    if (jpeg.y.size() != shown.size()) return 0;
    double squared = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const double d = double(jpeg.y[i]) - shown[i];
        squared += d * d;
    }
    const double mse = squared / double(shown.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A top-level window of the headless display backend.
HWND MakeWindow(DWORD style, int width, int height) {
    if (!px::win::SelectDisplayBackend("headless")) return 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = L"DisplayWindowTest";
    RegisterClass(&wc);
    return CreateWindowEx(0, L"DisplayWindowTest", L"", style, 0, 0, width, height, 0, 0, 0, nullptr);
}

class DisplayWindow : public ::testing::Test {
protected:
    virtual px::Clock& SessionClock() { return px::CurrentClock(); }
    virtual ClientKind Kind() const { return ClientKind::kLive; }
    virtual DWORD WindowStyle() const { return WS_POPUP | WS_VISIBLE; }

    void SetUp() override {
        window_ = MakeWindow(WindowStyle(), 320, 240);
        ASSERT_NE(window_, 0u);
        ClientStartParams params{};
        params.viewOn = 1;
        params.videoWnd = window_;
        client_ = std::make_unique<ClientSession>(Kind(), params, SessionClock());
        ASSERT_TRUE(client_->videoConduit.Open(0x400000));
        // The display's own presenter and overlay, watched.
        client_->display = std::make_unique<CAVDisplay>(
            client_->ForDisplay(), [this](std::unique_ptr<DisplayPresenter> inner) {
                auto watcher = std::make_unique<WatchingPresenter>(*client_, std::move(inner));
                watcher_ = watcher.get();
                return watcher;
            });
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
        return test::Encode("libx264", "yuv420p", kWidth, kHeight, std::vector<test::Colour>(count, colour),
                            gop);
    }
    // Frames `intervalMs` apart, as the receiver queues them (flag 1: a new rate estimate).
    void Put(const std::vector<std::vector<uint8_t>>& units, uint32_t intervalMs = 40, uint32_t flag = 0) {
        for (const auto& unit : units)
            ASSERT_TRUE(client_->videoConduit.PutFrame(unit.data(), uint32_t(unit.size()), intervalMs, flag));
    }
    // The jitter gate is off unless a test sets a latency: batches of frames pass at once.
    bool StartDisplay(bool gate = false) {
        if (!gate) client_->display->SetLatency(0);
        return client_->display->OpenDecoder(kCodecH264) && client_->display->Start();
    }
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(window_);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(window_, dc);
        return colour;
    }
    COLORREF Centre() { return Pixel(160, 120); }
    // Pixels of exactly this colour in a part of the client area.
    int Count(RECT part, COLORREF colour) {
        HDC dc = GetDC(window_);
        int count = 0;
        for (int y = part.top; y < part.bottom; ++y)
            for (int x = part.left; x < part.right; ++x) count += GetPixel(dc, x, y) == colour;
        ReleaseDC(window_, dc);
        return count;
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
    ExpectColourNear(Pixel(1, 1), 0, 0, 255);  // stretched to the whole client area
    ExpectColourNear(Pixel(318, 238), 0, 0, 255);
    EXPECT_TRUE(watcher_->shownAll);
    EXPECT_EQ(client_->view.pictureWidth.load(), uint32_t(kWidth));
    EXPECT_EQ(NET_ClientRefreshWnd(client_->Handle()), 1);
    // A present that does not reach the window is a failure.
    ShowWindow(window_, SW_HIDE);
    EXPECT_EQ(NET_ClientRefreshWnd(client_->Handle()), 0);
    ShowWindow(window_, SW_SHOW);
    // Resized: the repaint makes surfaces of the new client size and fills it.
    SetWindowPos(window_, 0, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(NET_ClientRefreshWnd(client_->Handle()), 1);
    ExpectColourNear(Pixel(198, 98), 0, 0, 255);

    const std::string png = (folder_ / "window.png").string();
    EXPECT_TRUE(px::win::SaveWindowPng(window_, png));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

// MJPEG (record files of version 4) is decoded and shown like H.264; its 4:2:2 pictures are
// converted, not shown as garbage.
TEST_F(DisplayWindow, MjpegPicturesAreShown) {
    const auto units =
        test::Encode("mjpeg", "yuvj422p", kWidth, kHeight, std::vector<test::Colour>(3, kBlue), 1);
    if (units.empty()) GTEST_SKIP() << "no MJPEG encoder";
    client_->display->SetLatency(0);
    ASSERT_TRUE(client_->display->OpenDecoder(kCodecMjpeg));
    ASSERT_TRUE(client_->display->Start());
    Put(units);
    ASSERT_TRUE(watcher_->WaitForDraws(3));
    ExpectColourNear(Centre(), 0, 0, 255);
    EXPECT_TRUE(watcher_->shownAll);
}

// JPEG pictures are full range: a grey keeps its level on screen, whether the 4:2:0 picture is
// shown as decoded or a 4:2:2 one is converted first.
TEST_F(DisplayWindow, FullRangeGreysReachTheWindowAtTheirLevel) {
    client_->display->SetLatency(0);
    int draws = 0;
    for (const char* pixelFormat : {"yuvj420p", "yuvj422p"}) {
        SCOPED_TRACE(pixelFormat);
        const std::vector<test::Colour> greys{{20, 128, 128}, {128, 128, 128}, {235, 128, 128}};
        const auto units = test::Encode("mjpeg", pixelFormat, kWidth, kHeight, greys, 1);
        if (units.empty()) GTEST_SKIP() << "no MJPEG encoder";
        ASSERT_TRUE(client_->display->OpenDecoder(kCodecMjpeg));
        ASSERT_TRUE(client_->display->Start());
        for (size_t i = 0; i < greys.size(); ++i) {
            Put({units[i]});
            ASSERT_TRUE(watcher_->WaitForDraws(++draws));
            const COLORREF centre = Centre();
            const int level = greys[i].y;
            EXPECT_NEAR(GetRValue(centre), level, 3) << level;
            EXPECT_NEAR(GetGValue(centre), level, 3) << level;
            EXPECT_NEAR(GetBValue(centre), level, 3) << level;
        }
        Settle();
    }
}

// Another window takes the next pictures; no window (NULL) shows none until one is set again.
TEST_F(DisplayWindow, SetWndMovesThePicturesToAnotherWindow) {
    const auto red = Units(kRed, 2);
    if (red.empty()) GTEST_SKIP() << "no libx264 encoder";
    const auto blue = Units(kBlue, 4);
    const HWND other = MakeWindow(WS_POPUP | WS_VISIBLE, 320, 240);
    ASSERT_NE(other, 0u);
    NET_CLIENT h = client_->Handle();
    ASSERT_TRUE(StartDisplay());
    Put(red);
    ASSERT_TRUE(watcher_->WaitForDraws(2));

    EXPECT_EQ(NET_ClientSetWnd(h, other), 1);
    Put({blue[0], blue[1]});
    ASSERT_TRUE(watcher_->WaitForDraws(4));
    HDC dc = GetDC(other);
    ExpectColourNear(GetPixel(dc, 160, 120), 0, 0, 255);
    ReleaseDC(other, dc);
    ExpectColourNear(Centre(), 255, 0, 0);  // the first window keeps its last picture

    EXPECT_EQ(NET_ClientSetWnd(h, 0), 1);
    Put({blue[2], blue[3]});
    Settle();
    EXPECT_EQ(watcher_->DrawCount(), 4);
    EXPECT_EQ(client_->view.videoWnd.load(), 0u);

    EXPECT_EQ(NET_ClientSetWnd(h, window_), 1);
    ASSERT_TRUE(client_->display->Start());  // a restart begins at a key unit
    Put(Units(kBlue, 2));
    ASSERT_TRUE(watcher_->WaitForDraws(6));
    ExpectColourNear(Centre(), 0, 0, 255);
    DestroyWindow(other);
}

// The window changes under the display thread while it draws: resized, zoomed and unzoomed,
// marked as recording, destroyed while a picture is on its way, replaced. Each change races the
// draw of one picture; every picture is still decoded and drawn, and once the changes are over
// the pictures fill the window as it is then.
TEST_F(DisplayWindow, WindowChangesWhilePicturesAreDrawn) {
    const auto blue = Units(kBlue, 28);
    if (blue.empty()) GTEST_SKIP() << "no libx264 encoder";
    NET_CLIENT h = client_->Handle();
    const std::string record = (folder_ / "marks.h265").string();
    bool small = false;
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"destroy", [&] { DestroyWindow(window_); }},
        {"new window",
         [&] {
             window_ = MakeWindow(WS_POPUP | WS_VISIBLE, 320, 240);
             small = false;
             EXPECT_EQ(NET_ClientSetWnd(h, window_), 1);
         }},
        {"zoom",
         [&] {
             NET_SetLocalRect(h, 10, 10, 80, 60);
             NET_ShowLocalRect(h, 1);
         }},
        {"recording mark", [&] { EXPECT_EQ(NET_ClientStartRecord(h, record.c_str(), 0), 1); }},
        {"unzoom", [&] { NET_ShowLocalRect(h, 0); }},
        {"no mark", [&] { NET_ClientStopRecord(h); }},
        {"resize",
         [&] {
             small = !small;
             SetWindowPos(window_, 0, 0, 0, small ? 200 : 320, small ? 150 : 240, SWP_NOMOVE | SWP_NOZORDER);
         }},
    };
    ASSERT_TRUE(StartDisplay());
    const size_t rounds = 4 * std::size(changes);
    ASSERT_LE(rounds, blue.size());
    for (size_t i = 0; i < rounds; ++i) {
        const Change& change = changes[i % std::size(changes)];
        SCOPED_TRACE(change.what);
        Put({blue[i]});
        change.make();
        ASSERT_TRUE(watcher_->WaitForDraws(int(i) + 1));
    }
    // The last change left the window resized: the next pictures (another colour, so that
    // nothing stale passes for them) fill its new client area, with no mark left.
    Put(Units(kRed, 3));
    Settle();
    EXPECT_EQ(watcher_->DrawCount(), int(rounds) + 3);
    RECT client{};
    GetClientRect(window_, &client);
    ASSERT_EQ(client.right, 200);
    for (const POINT at : {POINT{client.right / 2, client.bottom / 2},
                           POINT{client.right - 1, client.bottom - 1}, POINT{client.right - 20, 10}})
        ExpectColourNear(Pixel(at.x, at.y), 255, 0, 0);
}

// Two requests before the next picture (an operator's double click) both get their file.
TEST_F(DisplayWindow, SnapshotDecodesToThePictureShown) {
    const auto units = Units(kRed, 8);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    ASSERT_TRUE(StartDisplay());
    Put({units[0], units[1]});
    ASSERT_TRUE(watcher_->WaitForDraws(2));
    const std::string paths[] = {(folder_ / "new" / "snap.jpg").string(),
                                 (folder_ / "new" / "snap (2).jpg").string()};
    for (const std::string& path : paths)
        ASSERT_EQ(NET_ClientCapturePicture(client_->Handle(), path.c_str()), 1);
    Put({units[2], units[3]});
    ASSERT_TRUE(watcher_->WaitForDraws(4));
    Settle();

    for (const std::string& path : paths) {
        const std::optional<DecodedJpeg> jpeg = DecodeJpeg(path, watcher_->lastFullRange);
        ASSERT_TRUE(jpeg) << path;
        EXPECT_EQ(jpeg->width, kWidth);
        EXPECT_EQ(jpeg->height, kHeight);
        EXPECT_GT(LumaPsnr(*jpeg, watcher_->lastY), 38.0);
    }
}

// A paused file or a stalled stream brings no new picture: the snapshot is the one on show.
TEST_F(DisplayWindow, SnapshotWithoutANewPictureIsTheOneOnShow) {
    const auto units = Units(kBlue, 3);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    ASSERT_TRUE(StartDisplay());
    Put(units);
    ASSERT_TRUE(watcher_->WaitForDraws(3));
    const std::string path = (folder_ / "held.jpg").string();
    ASSERT_EQ(NET_ClientCapturePicture(client_->Handle(), path.c_str()), 1);
    ASSERT_TRUE(WaitForJpeg(path));
    const std::optional<DecodedJpeg> jpeg = DecodeJpeg(path, watcher_->lastFullRange);
    ASSERT_TRUE(jpeg);
    EXPECT_GT(LumaPsnr(*jpeg, watcher_->lastY), 38.0);
    EXPECT_EQ(watcher_->DrawCount(), 3);
}

// A snapshot file is full range: each kind of picture is stretched from the range it has. H.264
// is video range; MJPEG is full range, kept as it is in 4:2:0 and brought to video range when the
// decoder converts it from 4:2:2.
TEST_F(DisplayWindow, SnapshotsStretchVideoRangePicturesOnly) {
    const struct {
        const char* encoder;
        const char* pixelFormat;
        uint8_t codec;
        bool fullRange;
    } cases[] = {
        {"libx264", "yuv420p", kCodecH264, false},
        {"mjpeg", "yuvj420p", kCodecMjpeg, true},
        {"mjpeg", "yuvj422p", kCodecMjpeg, false},
    };
    client_->display->SetLatency(0);
    int draws = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelFormat);
        const auto units = test::Encode(c.encoder, c.pixelFormat, kWidth, kHeight, {kBlue, kBlue}, 1);
        if (units.empty()) GTEST_SKIP() << "no " << c.encoder << " encoder";
        ASSERT_TRUE(client_->display->OpenDecoder(c.codec));
        ASSERT_TRUE(client_->display->Start());
        Put({units[0]});
        ASSERT_TRUE(watcher_->WaitForDraws(++draws));
        const std::string path = (folder_ / (std::string(c.pixelFormat) + ".jpg")).string();
        ASSERT_EQ(NET_ClientCapturePicture(client_->Handle(), path.c_str()), 1);
        Put({units[1]});
        ASSERT_TRUE(watcher_->WaitForDraws(++draws));
        Settle();
        EXPECT_EQ(watcher_->lastFullRange, c.fullRange);
        const std::optional<DecodedJpeg> jpeg = DecodeJpeg(path, c.fullRange);
        ASSERT_TRUE(jpeg);
        EXPECT_GT(LumaPsnr(*jpeg, watcher_->lastY), 38.0);
    }
}

TEST(ViewExports, ANullHandleGetsTheFailureValueAndChangesNothing) {
    EXPECT_EQ(NET_ClientStartView(nullptr), 0);
    EXPECT_EQ(NET_ClientStopView(nullptr), 0);
    EXPECT_EQ(NET_ClientRefreshWnd(nullptr), 0);
    EXPECT_EQ(NET_ClientCapturePicture(nullptr, "/tmp/x.jpg"), 0);
    EXPECT_EQ(NET_GetLiveViewPerformance(nullptr, 1), -1);
    NET_SetLocalRect(nullptr, 1, 2, 3, 4);
    NET_ShowLocalRect(nullptr, 1);
    NET_ClientVerticalFlip(nullptr, 1);
    NET_ClientRotate180(nullptr, 1);
    NET_SetLiveViewPerformance(nullptr, 100);
    NET_SetRestoreFrame(nullptr, 100);
}

TEST_F(DisplayWindow, SnapshotPathsThatCannotBeUsedAreRefused) {
    EXPECT_EQ(NET_ClientCapturePicture(client_->Handle(), ""), 0);
    EXPECT_EQ(NET_ClientCapturePicture(nullptr, "/tmp/x.jpg"), 0);
    const std::string tooLong = (folder_ / std::string(600, 'a')).string();
    EXPECT_EQ(NET_ClientCapturePicture(client_->Handle(), tooLong.c_str()), 0);
    std::ofstream(folder_ / "file") << "x";
    EXPECT_EQ(NET_ClientCapturePicture(client_->Handle(), (folder_ / "file" / "snap.jpg").c_str()), 0);
    // Without a picture the requests wait; a stream that never brings one cannot pile them up.
    const std::string waiting = (folder_ / "waiting.jpg").string();
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(NET_ClientCapturePicture(client_->Handle(), waiting.c_str()), 1) << i;
    EXPECT_EQ(NET_ClientCapturePicture(client_->Handle(), waiting.c_str()), 0);
}

TEST_F(DisplayWindow, StopViewStopsDrawingAndStartViewResumesAtAKeyUnit) {
    const auto red = Units(kRed, 4);
    if (red.empty()) GTEST_SKIP() << "no libx264 encoder";
    const auto blue = Units(kBlue, 6);
    ASSERT_TRUE(StartDisplay());
    Put(red);
    ASSERT_TRUE(watcher_->WaitForDraws(4));
    ASSERT_EQ(NET_ClientStopView(client_->Handle()), 1);
    Put(blue);
    Settle();
    EXPECT_EQ(watcher_->DrawCount(), 4);
    EXPECT_FALSE(watcher_->drawnWhileOff.load());
    ExpectColourNear(Centre(), 255, 0, 0);
    EXPECT_EQ(NET_ClientRefreshWnd(client_->Handle()), 0);

    // Back on: frames inside a GOP are skipped until the next key unit.
    ASSERT_EQ(NET_ClientStartView(client_->Handle()), 1);
    ASSERT_TRUE(StartDisplay());
    Put({blue[4], blue[5]});
    Put(blue);
    ASSERT_TRUE(watcher_->WaitForDraws(10));
    Settle();
    EXPECT_EQ(watcher_->DrawCount(), 10);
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

// A window with a caption and borders: pictures, the zoom frame and the recording marks are laid
// out on its client area.
class FramedDisplayWindow : public DisplayWindow {
protected:
    DWORD WindowStyle() const override { return WS_OVERLAPPEDWINDOW | WS_VISIBLE; }
};

TEST_F(FramedDisplayWindow, RecordingMarksAndZoomFollowTheClientArea) {
    const auto blue = Units(kBlue, 3);
    if (blue.empty()) GTEST_SKIP() << "no libx264 encoder";
    RECT area{}, frame{};
    GetClientRect(window_, &area);
    GetWindowRect(window_, &frame);
    ASSERT_LT(area.right, frame.right - frame.left);
    ASSERT_LT(area.bottom, frame.bottom - frame.top);
    const int width = area.right, height = area.bottom;
    const COLORREF red = RGB(0xFF, 0, 0), green = RGB(0, 0xFF, 0);
    const RECT recMark{width - 35, 0, width, 20}, alarmMark{width - 95, 0, width - 40, 20};
    NET_CLIENT h = client_->Handle();
    const std::string normal = (folder_ / "normal.h265").string(), alarm = (folder_ / "alarm.h265").string();

    ASSERT_EQ(NET_ClientStartRecord(h, normal.c_str(), 0), 1);
    NET_SetLocalRect(h, 20, 30, 100, 50);
    ASSERT_TRUE(StartDisplay());
    Put(blue);
    ASSERT_TRUE(watcher_->WaitForDraws(3));
    ExpectColourNear(Pixel(width / 2, height / 2), 0, 0, 255);
    ExpectColourNear(Pixel(width - 1, height - 1), 0, 0, 255);
    EXPECT_EQ(Pixel(20, 30), green);  // the zoom rectangle's frame, unshown or not
    EXPECT_EQ(Pixel(119, 79), green);
    EXPECT_GT(Count(recMark, red), 20);
    EXPECT_EQ(Count(alarmMark, red), 0);
    const int marksAlone = Count(area, red);

    ASSERT_EQ(NET_ClientStartAlarmRecord(h, alarm.c_str(), 0), 1);
    ASSERT_EQ(NET_ClientRefreshWnd(h), 1);
    EXPECT_GT(Count(alarmMark, red), 20);
    NET_ClientStopRecord(h);
    NET_ClientStopAlarmRecord(h);
    ASSERT_EQ(NET_ClientRefreshWnd(h), 1);
    EXPECT_EQ(Count(area, red), 0);

    // Shown, the zoom stretches what lies inside its frame to the whole client area.
    NET_ShowLocalRect(h, 1);
    ASSERT_EQ(NET_ClientRefreshWnd(h), 1);
    EXPECT_EQ(Count(area, green), 0);
    ExpectColourNear(Pixel(0, 0), 0, 0, 255);
    ExpectColourNear(Pixel(width - 1, height - 1), 0, 0, 255);
    ASSERT_EQ(NET_ClientStartRecord(h, normal.c_str(), 0), 1);
    NET_SetLocalRect(h, width - 36, -1, 37, 23);  // inside: the "REC" mark
    ASSERT_EQ(NET_ClientRefreshWnd(h), 1);
    EXPECT_GT(Count(area, red), 20 * marksAlone);
    NET_ShowLocalRect(h, 0);
    ASSERT_EQ(NET_ClientRefreshWnd(h), 1);
    EXPECT_EQ(Count(area, red), marksAlone);
    NET_ClientStopRecord(h);
}

// Live pacing on virtual time: the display thread sleeps on the session's clock, which only the
// test moves. At 8 frames a second the frame clock's due times are whole milliseconds.
class DisplayPacing : public DisplayWindow {
protected:
    static constexpr uint32_t kInterval = 125;

    px::Clock& SessionClock() override { return clock_; }
    void SetUp() override {
        DisplayWindow::SetUp();
        if (client_) client_->stream.frameRate.store(8);
    }
    void TearDown() override {
        if (client_) StopOnVirtualTime();
        DisplayWindow::TearDown();
    }
    void StopOnVirtualTime() {
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            client_->display->Stop();
            stopped = true;
        });
        while (!stopped) {
            clock_.Advance(10);
            std::this_thread::yield();
        }
        stopper.join();
    }
    // The thread is asleep until the next picture is due: one millisecond early nothing is
    // drawn, on time the picture is.
    void ExpectPaced(int pictures, uint32_t intervalMs = kInterval) {
        for (int i = 0; i < pictures; ++i) {
            const int drawn = watcher_->DrawCount();
            clock_.WaitForTimedWaiters(1);
            clock_.Advance(intervalMs - 1);
            EXPECT_EQ(watcher_->DrawCount(), drawn);
            clock_.Advance(1);
            ASSERT_TRUE(watcher_->WaitForDraws(drawn + 1));
        }
    }
    // Lets virtual time pass in steps until at least `count` pictures are drawn.
    void AdvanceUntilDrawn(int count, uint32_t stepMs) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (watcher_->DrawCount() < count && std::chrono::steady_clock::now() < deadline) {
            clock_.Advance(stepMs);
            std::this_thread::yield();
        }
        ASSERT_GE(watcher_->DrawCount(), count);
    }
    // Lets a second of virtual time pass in steps; the test then looks at what was drawn.
    void LetASecondPass() {
        for (int i = 0; i < 10; ++i) {
            clock_.WaitForTimedWaiters(1);
            clock_.Advance(100);
        }
    }
    px::VirtualClock clock_;
};

// A playback of a device's recording (NET_TUTKRemoteReplay), paced by the frame clock.
class DeviceReplayPacing : public DisplayPacing {
protected:
    ClientKind Kind() const override { return ClientKind::kDeviceRecording; }
    // At 4 frames a second: 250 ms apart at normal speed.
    void StartDeviceReplay() {
        client_->display->SetFrameRate(4);
        ASSERT_TRUE(client_->display->OpenDecoder(kCodecH264));
        ASSERT_TRUE(client_->display->Start());
    }
};

// A file's pictures, paced by its source.
class FilePacing : public DisplayPacing {
protected:
    ClientKind Kind() const override { return ClientKind::kFile; }
};

// The restore level is the host's latency in milliseconds: while more than that is queued,
// pictures are shown at once (latency is cut); the rest follow their timestamps. Without a
// jitter buffer every picture is shown as soon as it is decoded.
TEST_F(DisplayPacing, LatencySettingDecidesHowMuchIsShownAtOnceTheRestFollowsTheRate) {
    const auto units = Units(kRed, 12);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    struct Case {
        const char* name;
        std::optional<int> latencyMs;  // none: the default of 500 ms
        int reported;                  // NET_GetLiveViewPerformance(h, 0)
        int atOnce;                    // of 12 frames, 1500 ms queued
    };
    const Case cases[] = {
        {"default", std::nullopt, 0, 8},  // while more than 500 ms are queued
        {"1000 ms", 1000, 1000, 4},
        {"automatic", -1, 300, 10},       // 300 ms for the stream's rate
        {"jitter buffer off", 0, 0, 12},  // each as soon as it is decoded
    };
    NET_CLIENT h = client_->Handle();
    ASSERT_TRUE(client_->display->OpenDecoder(kCodecH264));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.latencyMs) NET_SetLiveViewPerformance(h, *c.latencyMs);
        EXPECT_EQ(NET_GetLiveViewPerformance(h, 0), c.reported);
        EXPECT_EQ(NET_GetLiveViewPerformance(h, 1), 300);  // automatic, whatever the setting
        const int before = watcher_->DrawCount();
        Put(units, kInterval);
        ASSERT_TRUE(client_->display->Start());  // every (re)connection applies the setting
        ASSERT_TRUE(watcher_->WaitForDraws(before + c.atOnce));
        ExpectPaced(12 - c.atOnce);
        StopOnVirtualTime();
        EXPECT_EQ(watcher_->DrawCount(), before + 12);
    }
    EXPECT_EQ(NET_GetLiveViewPerformance(nullptr, 0), -1);
}

// After the queue ran dry nothing is shown until the restore level is queued again; then the
// first picture comes at once and the rest at the stream's rate.
TEST_F(DisplayPacing, JitterGateHoldsUntilTheRestoreLevelIsQueuedAgain) {
    const auto units = Units(kBlue, 10);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    ASSERT_TRUE(client_->display->OpenDecoder(kCodecH264));
    Put({units.begin(), units.begin() + 5}, kInterval);  // 625 ms
    ASSERT_TRUE(client_->display->Start());
    ASSERT_TRUE(watcher_->WaitForDraws(1));
    ExpectPaced(4);
    // Dry: the thread has looked at the empty queue.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (client_->view.bufferedMs.load() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    Put({units.begin() + 5, units.begin() + 8}, kInterval);  // 375 ms: below the level of 500
    deadline = std::chrono::steady_clock::now() + 20s;
    while (client_->view.bufferedMs.load() != 3 * kInterval && std::chrono::steady_clock::now() < deadline) {
        clock_.WaitForTimedWaiters(1);
        clock_.Advance(10);
        std::this_thread::yield();
    }
    ASSERT_EQ(client_->view.bufferedMs.load(), 3 * kInterval);
    clock_.WaitForTimedWaiters(1);  // held: asleep again without drawing
    EXPECT_EQ(watcher_->DrawCount(), 5);

    Put({units.begin() + 8, units.end()}, kInterval);  // 625 ms
    clock_.Advance(10);
    ASSERT_TRUE(watcher_->WaitForDraws(6));
    ExpectPaced(4);
}

// A file's source paces its pictures: the display shows each one as it comes, however little is
// queued.
TEST_F(FilePacing, FilePicturesAreNotHeldBackByTheJitterGate) {
    const auto units = Units(kRed, 5);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    Put({units[0]});
    ASSERT_TRUE(client_->display->OpenDecoder(kCodecH264));
    ASSERT_TRUE(client_->display->Start());
    for (int i = 1; i < int(units.size()); ++i) {
        ASSERT_TRUE(watcher_->WaitForDraws(i));
        clock_.WaitForTimedWaiters(1);  // the queue is empty: the thread idles
        Put({units[i]});
        clock_.Advance(10);
    }
    ASSERT_TRUE(watcher_->WaitForDraws(int(units.size())));
}

TEST_F(DeviceReplayPacing, DeviceReplayFollowsTheRateTimesTwoToTheSpeed) {
    const auto units = Units(kRed, 8);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    Put(units, 40, 1);
    StartDeviceReplay();
    ASSERT_TRUE(watcher_->WaitForDraws(1));
    ExpectPaced(2, 250);
    // A new speed applies from the next wait of the frame clock on.
    clock_.WaitForTimedWaiters(1);
    client_->play.speed.store(1);
    ExpectPaced(1, 250);
    ExpectPaced(2, 125);
    clock_.WaitForTimedWaiters(1);
    client_->play.speed.store(-1);
    ExpectPaced(1, 125);
    ExpectPaced(1, 500);
}

TEST_F(DeviceReplayPacing, PausedDeviceReplayHoldsThePictureForItsSnapshot) {
    const auto units = Units(kBlue, 3);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    Put(units, 40, 1);
    client_->play.playState.store(kPaused);
    StartDeviceReplay();
    ASSERT_TRUE(watcher_->WaitForDraws(1));
    const std::string path = (folder_ / "paused.jpg").string();
    ASSERT_EQ(NET_ClientCapturePicture(client_->Handle(), path.c_str()), 1);
    clock_.WaitForTimedWaiters(1);
    clock_.Advance(100);
    ASSERT_TRUE(WaitForJpeg(path));
    const std::optional<DecodedJpeg> jpeg = DecodeJpeg(path, watcher_->lastFullRange);
    ASSERT_TRUE(jpeg);
    EXPECT_GT(LumaPsnr(*jpeg, watcher_->lastY), 38.0);
    LetASecondPass();
    EXPECT_EQ(watcher_->DrawCount(), 1);
    EXPECT_GT(watcher_->redraws.load(), 0);  // the held picture is drawn again
    // Once the view is stopped, the hold draws nothing either.
    ASSERT_EQ(NET_ClientStopView(client_->Handle()), 1);
    const int redraws = watcher_->redraws.load();
    LetASecondPass();
    EXPECT_EQ(watcher_->redraws.load(), redraws);
    EXPECT_FALSE(watcher_->drawnWhileOff.load());
    ASSERT_EQ(NET_ClientStartView(client_->Handle()), 1);

    client_->play.playState.store(kPlaying);
    AdvanceUntilDrawn(2, 50);
}

// The frames of a device's recording carry their timestamps: the position is that of the
// picture on show, in whole seconds from the playback's first frame (uncapped: the library knows
// no length of a device's recording).
TEST_F(DeviceReplayPacing, DeviceReplayPositionIsThatOfThePictureOnShow) {
    const auto units = Units(kBlue, 5);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    constexpr uint32_t kBase = 36001000;  // the device's clock: 10:00:01 in ms of its day
    client_->play.baseTimestamp.store(kBase);
    struct Frame {
        uint32_t timestamp;
        int position;
    };
    const Frame frames[] = {
        {kBase - 40, 0},  // before the base: 0, not a wrapped-around difference
        {kBase + 999, 0},  {kBase + 1000, 1},
        {kBase + 2500, 2}, {kBase + 7300, 7},  // after a gap in the recording
    };
    for (size_t i = 0; i < units.size(); ++i)
        ASSERT_TRUE(client_->videoConduit.PutFrame(units[i].data(), uint32_t(units[i].size()),
                                                   frames[i].timestamp, i == 0 ? 1 : 0));
    StartDeviceReplay();
    for (int i = 0; i < int(units.size()); ++i) {
        if (i > 0) clock_.Advance(250);
        ASSERT_TRUE(watcher_->WaitForDraws(i + 1));
        clock_.WaitForTimedWaiters(1);  // asleep until the next picture is due
        EXPECT_EQ(NET_ReplayCurTime(client_->Handle()), frames[i].position) << "picture " << i;
    }
    EXPECT_EQ(NET_ReplayTotalTime(client_->Handle()), 0);
}

// Stepping: the receiver keeps the frames in the conduit's spool; each step shows one, and the
// position follows it.
TEST_F(DeviceReplayPacing, SteppedDeviceReplayShowsOneFrameOfTheSpoolPerStep) {
    const auto units = Units(kRed, 4);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    Put({units[0]}, 0, 1);
    for (size_t i = 1; i < units.size(); ++i)
        ASSERT_TRUE(
            client_->videoConduit.WriteSpool(units[i].data(), uint32_t(units[i].size()), uint32_t(i) * 1000));
    client_->play.playState.store(kStepping);
    StartDeviceReplay();
    ASSERT_TRUE(watcher_->WaitForDraws(1));
    for (int step = 2; step <= 4; ++step) {
        LetASecondPass();
        EXPECT_EQ(watcher_->DrawCount(), step - 1);
        EXPECT_EQ(NET_ReplayCurTime(client_->Handle()), step - 2);
        client_->play.stepRequest.store(true);
        AdvanceUntilDrawn(step, 50);
    }
    LetASecondPass();
    EXPECT_EQ(watcher_->DrawCount(), 4);
    EXPECT_EQ(NET_ReplayCurTime(client_->Handle()), 3);
}

// Speed 2 (4 times): of GOPs of 12 the key frame and the next 2 x (12 / 4) frames are shown; the
// first GOP, whose length is not known yet, is taken for one of 30.
TEST_F(DeviceReplayPacing, FastDeviceReplayShowsTheStartOfEachGop) {
    const auto units = Units(kRed, 36, 12);
    if (units.empty()) GTEST_SKIP() << "no libx264 encoder";
    Put(units, 40, 1);
    client_->play.speed.store(2);
    StartDeviceReplay();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (client_->videoConduit.FrameCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        clock_.Advance(10);
        std::this_thread::yield();
    }
    StopOnVirtualTime();
    EXPECT_EQ(watcher_->DrawCount(), 12 + 7 + 7);
}

// --- a camera's live stream ------------------------------------------------------------------

std::optional<std::string> OverlayLine(const DecodedJpeg& picture, int line, int length) {
    DecodedJpeg copy = picture;
    return camsim::ReadOverlayLine({copy.y.data(), copy.width, copy.width, copy.height}, line, length);
}

// The start record of a live view of the camera's main stream in the window.
ClientStartParams CameraView(const camsim::CameraConfig& config, HWND window) {
    ClientStartParams params{};
    params.kind = 1;
    params.deviceType = 5;
    params.viewOn = 1;
    params.videoWnd = window;
    std::strcpy(params.deviceId, config.did.c_str());
    std::strcpy(params.user, config.user.c_str());
    std::strcpy(params.password, config.password.c_str());
    return params;
}

TEST(LiveView, CameraPicturesReachTheClientsWindow) {
    const HWND window = MakeWindow(WS_POPUP | WS_VISIBLE, 320, 180);
    ASSERT_NE(window, 0u);
    NET_Startup(0, 0, nullptr, 0);
    camsim::CameraConfig config;
    config.main_width = 320;
    config.main_height = 180;
    camsim::SteadyClock clock;
    camsim::MediaLibrary media{{1, ""}};
    camsim::Camera camera(config, media, clock);
    testing::CamsimTransport transport;
    transport.AddCamera(camera);
    const auto folder = std::filesystem::temp_directory_path() / ("live_view_" + std::to_string(getpid()));

    const ClientStartParams params = CameraView(config, window);
    NET_CLIENT client = NET_ClientStart(&params);
    ASSERT_NE(client, nullptr);
    // Two snapshots of what the window shows: the camera's pictures, one after the other.
    std::vector<std::string> frames;
    for (int i = 0; i < 2; ++i) {
        const std::string path = (folder / ("live" + std::to_string(i) + ".jpg")).string();
        ASSERT_EQ(NET_ClientCapturePicture(client, path.c_str()), 1);
        ASSERT_TRUE(WaitForJpeg(path));
        const std::optional<DecodedJpeg> picture =
            DecodeJpeg(path, /*fullRange=*/false);  // camsim sends H.264
        ASSERT_TRUE(picture);
        EXPECT_EQ(OverlayLine(*picture, camsim::kOverlayLineSize, 7), "320x180");
        const std::optional<std::string> frame = OverlayLine(*picture, camsim::kOverlayLineFrame, 6);
        ASSERT_TRUE(frame);
        frames.push_back(*frame);
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_EQ(NET_ClientRefreshWnd(client), 1);

    EXPECT_EQ(NET_ClientStop(client), 1);
    NET_Cleanup();
    DestroyWindow(window);
    std::filesystem::remove_all(folder);
}

// What a client showed, in order: each streaming event (a connection began) and the loop frame
// number burnt into each picture presented; and the frames its video queue held whenever a
// connection attempt began (the previous connection's receivers and display have ended then).
class ShownLog {
public:
    static ShownLog& Instance() {
        static ShownLog log;
        return log;
    }
    static void OnEvent(NET_CLIENT client, int kind, int value, uint32_t) {
        if (kind != 1 || (value != kStateStreaming && value != kStateConnecting)) return;
        ShownLog& log = Instance();
        std::lock_guard guard(log.lock_);
        if (value == kStateConnecting)
            log.queuedAtConnecting_.push_back(ClientSession::From(client)->videoConduit.FrameCount());
        else
            log.entries_.push_back(kConnection);
        log.changed_.notify_all();
    }
    std::vector<uint32_t> QueuedAtConnecting() {
        std::lock_guard guard(lock_);
        return queuedAtConnecting_;
    }
    void OnPicture(const px::media::YuvPicture& picture) {
        std::vector<uint8_t> luma(size_t(picture.width) * picture.height);
        for (int row = 0; row < picture.height; ++row)
            std::memcpy(&luma[size_t(row) * picture.width], picture.y + size_t(row) * picture.lumaStride,
                        size_t(picture.width));
        const auto frame = camsim::ReadOverlayLine(
            {luma.data(), picture.width, picture.width, picture.height}, camsim::kOverlayLineFrame, 6);
        std::lock_guard guard(lock_);
        entries_.push_back(frame ? std::stoi(*frame) : kUnreadable);
    }
    // Waits (bounded, real time) until `count` connections began.
    bool WaitForConnections(int count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(
            guard, 60s, [&] { return std::count(entries_.begin(), entries_.end(), kConnection) >= count; });
    }
    // The frame numbers shown during the `index`-th connection (0 the first).
    std::vector<int> FramesOfConnection(int index) {
        std::lock_guard guard(lock_);
        std::vector<int> frames;
        int connection = -1;
        for (int entry : entries_) {
            if (entry == kConnection)
                ++connection;
            else if (connection == index)
                frames.push_back(entry);
        }
        return frames;
    }
    void Clear() {
        std::lock_guard guard(lock_);
        entries_.clear();
        queuedAtConnecting_.clear();
    }

private:
    static constexpr int kConnection = -1, kUnreadable = -2;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<int> entries_;
    std::vector<uint32_t> queuedAtConnecting_;
};

// What is wrong with the pictures of one connection: they must run from the loop's first frame on,
// in order (wrapping round the loop of `loopFrames`), and be at least `atLeast`; "" when right.
std::string FaultOfConnection(const std::vector<int>& frames, int loopFrames, size_t atLeast) {
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i] != int(i) % loopFrames)
            return "picture " + std::to_string(i) + " is frame " + std::to_string(frames[i]);
    if (frames.size() < atLeast) return "only " + std::to_string(frames.size()) + " pictures";
    return "";
}

// The camera ends every session after 1.4 s and the client reconnects at once. Nothing the first
// connection queued is left for the second, whose pictures are its own: the loop's frames from its
// start on, in order (queued frames from a key frame on would show first), and as many as usual
// when the codec changed in between.
TEST(LiveView, PicturesAfterAReconnectionComeFromTheNewConnection) {
    const HWND window = MakeWindow(WS_POPUP | WS_VISIBLE, 320, 180);
    ASSERT_NE(window, 0u);
    NET_Startup(0, 0, &ShownLog::OnEvent, 0);
    NET_SetWaitTime(5, -1, 0);
    px::media::SetPresentObserver(
        [](HWND, const px::media::YuvPicture& picture) { ShownLog::Instance().OnPicture(picture); });
    camsim::SteadyClock clock;
    camsim::MediaLibrary media{{1, ""}};
    struct Case {
        const char* did;
        bool alternateCodec;
    } cases[] = {{"RECO-000001-SAME", false}, {"RECO-000002-CODEC", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.did);
        camsim::CameraConfig config;
        config.did = c.did;
        config.main_width = 320;
        config.main_height = 180;
        config.fps = 25;
        // Encoded before the camera streams: an encode would eat into a connection's time.
        for (camsim::VideoCodec codec : {camsim::VideoCodec::kH264, camsim::VideoCodec::kHevc})
            media.Video({codec, config.main_width, config.main_height, config.fps});
        camsim::FaultSettings faults;
        faults.drop_after_ms = 1400;
        faults.alternate_codec = c.alternateCodec;
        camsim::Camera camera(config, media, clock, faults);
        testing::CamsimTransport transport;
        transport.AddCamera(camera);
        ShownLog::Instance().Clear();

        const ClientStartParams params = CameraView(config, window);
        NET_CLIENT client = NET_ClientStart(&params);
        ASSERT_NE(client, nullptr);
        const bool reconnected = ShownLog::Instance().WaitForConnections(3);
        NET_ClientStop(client);
        ASSERT_TRUE(reconnected);
        const std::vector<uint32_t> queued = ShownLog::Instance().QueuedAtConnecting();
        EXPECT_EQ(queued, std::vector<uint32_t>(queued.size(), 0))
            << "frames of an ended connection wait for the next one";
        // The loop lasts a second; about a second of the connection's pictures are shown.
        EXPECT_EQ(FaultOfConnection(ShownLog::Instance().FramesOfConnection(1), config.fps, 10), "");
    }
    px::media::SetPresentObserver(nullptr);
    NET_Cleanup();
    DestroyWindow(window);
}

}  // namespace
}  // namespace pallox
