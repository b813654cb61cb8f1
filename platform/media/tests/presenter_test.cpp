#include <atomic>
#include <thread>

#include "presenter_test_support.h"

namespace px::media::test {
namespace {

constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 90;

Yuv GreyOf(int index) { return Yuv{30 + 12 * index, 128, 128}; }

// One display thread in the shape the library's take: while the view is on it copies and
// presents pictures, with a drawing flag around each; a stop of the view waits for the flag.
// It makes as many rounds as the test allows, so that it never spins on its own.
class DisplayThread {
public:
    DisplayThread(HWND window, int index) : m_window(window), m_index(index) {
        m_thread = std::thread([this] { Run(); });
    }
    ~DisplayThread() {
        m_quit = true;
        Allow(1);
        m_thread.join();
    }

    void Allow(int rounds) {
        m_allowed += rounds;
        m_allowed.notify_all();
    }
    // Blocks until the thread has made `rounds` rounds.
    void WaitRounds(int rounds) {
        for (int seen = m_rounds.load(); seen < rounds; seen = m_rounds.load()) m_rounds.wait(seen);
    }
    // Returns once no picture is being drawn; none is drawn afterwards.
    void StopView() {
        m_viewOn = false;
        m_drawing.wait(true);
    }

    std::atomic<int> presented{0};
    std::atomic<int> failures{0};
    std::atomic<bool> lastShownGrey{false};

private:
    void Run() {
        VideoPresenter presenter;
        bool ready = false;
        // Pictures alternate between the thread's grey and black, so a picture drawn after the
        // stop would show.
        const TestPicture grey(kPictureWidth, kPictureHeight, GreyOf(m_index));
        const TestPicture black(kPictureWidth, kPictureHeight, Yuv{16, 128, 128});
        for (int round = 0;; ++round) {
            for (int allowed = m_allowed.load(); allowed <= round; allowed = m_allowed.load())
                m_allowed.wait(allowed);
            if (m_quit) break;
            m_drawing = true;
            if (m_viewOn) {
                if (!ready) ready = presenter.Create(m_window, kPictureWidth, kPictureHeight, true);
                const bool copied =
                    ready && presenter.CopyPicture((round % 2 ? black : grey).Planes(), false);
                const bool shown = copied && presenter.Present() == PresentResult::kPresented;
                if (shown) {
                    ++presented;
                    lastShownGrey = round % 2 == 0;
                } else {
                    ++failures;
                }
            }
            m_drawing = false;
            m_drawing.notify_all();
            ++m_rounds;
            m_rounds.notify_all();
        }
    }

    const HWND m_window;
    const int m_index;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_viewOn{true};
    std::atomic<bool> m_drawing{false};
    std::atomic<int> m_allowed{0};
    std::atomic<int> m_rounds{0};
    std::thread m_thread;
};

TEST_F(PresenterTest, SixteenThreadsDrawIntoTheirWindowsAroundAnOverlappingOne) {
    const HWND wall = Make(L"PxBackground", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 400, 400);
    std::vector<HWND> tiles;
    for (int i = 0; i < 16; ++i) tiles.push_back(Tile(wall, (i % 4) * 100, (i / 4) * 100, 100, 100));
    const HWND cover = Make(L"PxCover", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 150, 150, 100, 100, wall);
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(wall, SW_SHOW);
    Pump();

    std::vector<std::unique_ptr<DisplayThread>> threads;
    for (int i = 0; i < 16; ++i) threads.push_back(std::make_unique<DisplayThread>(tiles[i], i));
    // The views stop while the threads are still drawing (each is allowed 41 rounds and is
    // stopped after its 20th at the earliest).
    for (auto& thread : threads) thread->Allow(41);
    for (auto& thread : threads) thread->WaitRounds(20);
    for (auto& thread : threads) thread->StopView();
    for (auto& thread : threads) thread->WaitRounds(41);

    const auto shown = Picture(wall);
    ASSERT_EQ(shown.width, 400);
    for (int i = 0; i < 16; ++i) {
        EXPECT_GT(threads[i]->presented, 0) << i;
        EXPECT_EQ(threads[i]->failures, 0) << i;
        const Yuv grey = threads[i]->lastShownGrey ? GreyOf(i) : Yuv{16, 128, 128};
        const int left = (i % 4) * 100, top = (i / 4) * 100;
        for (const POINT p :
             {POINT{left + 2, top + 2}, POINT{left + 97, top + 97}, POINT{left + 50, top + 50}}) {
            const bool covered = p.x >= 150 && p.x < 250 && p.y >= 150 && p.y < 250;
            const COLORREF expected = covered ? kCover : RgbOf(grey.y, grey.u, grey.v);
            EXPECT_TRUE(Near(At(shown, p.x, p.y), expected))
                << "tile " << i << " at " << p.x << "," << p.y << ": " << std::hex << At(shown, p.x, p.y);
        }
    }
    for (int y = 150; y < 250; y += 7)
        for (int x = 150; x < 250; x += 7) ASSERT_EQ(At(shown, x, y), kCover) << x << "," << y;

    // The threads go on without drawing: after the stops nothing changes.
    for (auto& thread : threads) {
        thread->Allow(10);
        thread->WaitRounds(51);
    }
    const auto later = Picture(wall);
    EXPECT_EQ(later.pixels, shown.pixels);
}

TEST_F(PresenterTest, FollowsResizeHideShowAndTheWindowsEnd) {
    const HWND parent = Make(L"PxBackground", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 300, 200);
    const HWND video = Tile(parent, 10, 10, 100, 60);
    ShowWindow(parent, SW_SHOW);
    Pump();
    VideoPresenter presenter;
    EXPECT_EQ(presenter.Present(), PresentResult::kNoSurfaces);
    ASSERT_TRUE(presenter.Create(video, 64, 36, true));
    const TestPicture blue(64, 36, kBlue);
    ASSERT_TRUE(presenter.CopyPicture(blue.Planes(), false));
    ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
    const COLORREF expected = RgbOf(kBlue.y, kBlue.u, kBlue.v);
    EXPECT_TRUE(Near(At(Picture(parent), 109, 69), expected));

    // A larger window: the next present says so, a new back surface fills the new size, and
    // the held picture is presented again without a new copy.
    MoveWindow(video, 10, 10, 200, 150, TRUE);
    Pump();
    EXPECT_EQ(presenter.Present(), PresentResult::kResized);
    ASSERT_TRUE(presenter.Create(video, 64, 36, false));
    EXPECT_EQ(presenter.PictureWidth(), 64);
    ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
    EXPECT_TRUE(Near(At(Picture(parent), 209, 159), expected));

    // Hidden: nothing is drawn; the parent paints the uncovered place and keeps it.
    ShowWindow(video, SW_HIDE);
    Pump();
    EXPECT_EQ(presenter.Present(), PresentResult::kHidden);
    EXPECT_EQ(At(Picture(parent), 100, 100), kBackground);
    ShowWindow(video, SW_SHOW);
    Pump();
    ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
    EXPECT_TRUE(Near(At(Picture(parent), 100, 100), expected));

    ShowWindow(parent, SW_MINIMIZE);
    EXPECT_EQ(presenter.Present(), PresentResult::kHidden);
    ShowWindow(parent, SW_RESTORE);
    DestroyWindow(video);
    EXPECT_EQ(presenter.Present(), PresentResult::kLost);
    presenter.Release(true);
    EXPECT_FALSE(presenter.HasBackSurface());
    EXPECT_FALSE(presenter.HasPictureSurface());
}

TEST_F(PresenterTest, ObserverSeesEveryPictureThatReachedItsWindowAndNoOther) {
    struct Seen {
        HWND window;
        int width;
        uint8_t luma;
    };
    std::vector<Seen> seen;
    SetPresentObserver([&](HWND window, const YuvPicture& p) { seen.push_back({window, p.width, p.y[0]}); });
    struct Removal {
        ~Removal() { SetPresentObserver({}); }
    } removal;
    const HWND parent = Make(L"PxBackground", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 100);
    const HWND left = Tile(parent, 0, 0, 100, 100), right = Tile(parent, 100, 0, 100, 100);
    ShowWindow(parent, SW_SHOW);
    Pump();
    VideoPresenter first, second;
    ASSERT_TRUE(first.Create(left, 32, 18, true));
    ASSERT_TRUE(second.Create(right, 48, 18, true));
    const TestPicture red(32, 18, kRed), blue(48, 18, kBlue);
    ASSERT_TRUE(first.CopyPicture(red.Planes(), false));
    ASSERT_TRUE(second.CopyPicture(blue.Planes(), false));

    ASSERT_EQ(first.Present(), PresentResult::kPresented);
    ASSERT_EQ(second.Present(), PresentResult::kPresented);
    ShowWindow(left, SW_HIDE);
    EXPECT_EQ(first.Present(), PresentResult::kHidden);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, left);
    EXPECT_EQ(seen[0].width, 32);
    EXPECT_EQ(seen[0].luma, kRed.y);
    EXPECT_EQ(seen[1].window, right);
    EXPECT_EQ(seen[1].width, 48);
    EXPECT_EQ(seen[1].luma, kBlue.y);

    SetPresentObserver({});
    ASSERT_EQ(second.Present(), PresentResult::kPresented);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PresenterTest, ZoomStretchesAPartOfTheOverlaidBackSurface) {
    const HWND parent = Make(L"PxBackground", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 100, 100);
    const HWND video = Tile(parent, 0, 0, 100, 100);
    ShowWindow(parent, SW_SHOW);
    Pump();
    VideoPresenter presenter;
    ASSERT_TRUE(presenter.Create(video, 80, 80, true));
    // Left half red, right half blue; the overlay puts a green square in the top left corner.
    const TestPicture halves(80, 80, kRed, kBlue, kRed, 40);
    ASSERT_TRUE(presenter.CopyPicture(halves.Planes(), false));
    const COLORREF green = RGB(0, 255, 0);
    presenter.SetOverlay([&](HDC dc) {
        const HBRUSH brush = CreateSolidBrush(green);
        const RECT square{0, 0, 10, 10};
        FillRect(dc, &square, brush);
        DeleteObject(brush);
    });
    const COLORREF red = RgbOf(kRed.y, kRed.u, kRed.v), blue = RgbOf(kBlue.y, kBlue.u, kBlue.v);

    ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
    auto shown = Picture(parent);
    EXPECT_EQ(At(shown, 5, 5), green);
    EXPECT_TRUE(Near(At(shown, 20, 20), red));
    EXPECT_TRUE(Near(At(shown, 80, 20), blue));

    const RECT rightTop{60, 5, 100, 40};
    ASSERT_EQ(presenter.Present(&rightTop), PresentResult::kPresented);
    shown = Picture(parent);
    for (const POINT p : {POINT{1, 1}, POINT{50, 50}, POINT{98, 98}})
        EXPECT_TRUE(Near(At(shown, p.x, p.y), blue)) << p.x << "," << p.y;

    const RECT corner{0, 0, 20, 20};  // the overlay's square fills half of it, each way
    ASSERT_EQ(presenter.Present(&corner), PresentResult::kPresented);
    shown = Picture(parent);
    EXPECT_TRUE(Near(At(shown, 20, 20), green));
    EXPECT_TRUE(Near(At(shown, 80, 80), red));

    // A part outside the surface, or the whole of it, presents the whole.
    const RECT outside{200, 200, 300, 300};
    ASSERT_EQ(presenter.Present(&outside), PresentResult::kPresented);
    EXPECT_TRUE(Near(At(Picture(parent), 80, 20), blue));
}

// An overlay that has nothing to draw leaves the picture to go straight into the window; one
// that draws gets it on the back surface; showing the picture again runs no overlay.
TEST_F(PresenterTest, AnOverlayDrawsOnlyOnPicturesItShowsOn) {
    const HWND parent = Make(L"PxBackground", WS_POPUP, 0, 0, 200, 100);
    const HWND video = Make(L"Static", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, parent);
    ShowWindow(parent, SW_SHOW);
    Pump();
    VideoPresenter presenter;
    ASSERT_TRUE(presenter.Create(video, 64, 36, true));
    const TestPicture picture(64, 36, kBlue);
    ASSERT_TRUE(presenter.CopyPicture(picture.Planes(), false));
    const COLORREF green = RGB(0, 255, 0), blue = RgbOf(kBlue.y, kBlue.u, kBlue.v);
    bool shows = false;
    int drawn = 0;
    presenter.SetOverlay(
        [&](HDC dc) {
            ++drawn;
            const HBRUSH brush = CreateSolidBrush(green);
            const RECT square{0, 0, 10, 10};
            FillRect(dc, &square, brush);
            DeleteObject(brush);
        },
        [&] { return shows; });
    for (const bool overlay : {false, true, false}) {
        shows = overlay;
        ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
        const auto shown = Picture(parent);
        EXPECT_EQ(At(shown, 15, 15) == green, overlay) << overlay;
        EXPECT_TRUE(Near(At(shown, 100, 60), blue)) << overlay;
        EXPECT_EQ(At(shown, 5, 5), kBackground) << overlay;
    }
    EXPECT_EQ(drawn, 1);
    shows = true;
    InvalidateRect(parent, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(Near(At(Picture(parent), 15, 15), blue));
    EXPECT_EQ(drawn, 1);
}

// A picture without an owner is copied; one with an owner is held by reference, which must keep
// its planes alive after the caller dropped them (the sanitizers see a plane read after its end).
TEST_F(PresenterTest, HoldsPaddedOddSizedPicturesCopiedOrByReferenceAndFlipsThem) {
    const auto [parent, video] = ShownTile(64, 64);
    const COLORREF red = RgbOf(kRed.y, kRed.u, kRed.v), blue = RgbOf(kBlue.y, kBlue.u, kBlue.v);
    for (const bool referenced : {false, true}) {
        SCOPED_TRACE(referenced ? "referenced" : "copied");
        VideoPresenter presenter;
        ASSERT_TRUE(presenter.Create(video, 31, 32, true));
        for (const bool flip : {false, true}) {
            {
                const TestPicture topBlue(31, 32, kBlue, kBlue, kRed);  // rows padded, odd width
                ASSERT_TRUE(presenter.CopyPicture(referenced ? topBlue.Owned() : topBlue.Planes(), flip));
            }
            ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
            const auto shown = Picture(parent);
            EXPECT_TRUE(Near(At(shown, 63, 2), flip ? red : blue)) << flip;
            EXPECT_TRUE(Near(At(shown, 63, 61), flip ? blue : red)) << flip;
        }

        // Pictures that do not fit the surface are refused and the held one stays.
        const TestPicture topBlue(31, 32, kBlue, kBlue, kRed);
        struct Case {
            const char* name;
            YuvPicture planes;
        };
        YuvPicture wrongSize = referenced ? topBlue.Owned() : topBlue.Planes();
        wrongSize.width = 32;
        YuvPicture shortLuma = referenced ? topBlue.Owned() : topBlue.Planes();
        shortLuma.lumaStride = 30;
        YuvPicture shortChroma = referenced ? topBlue.Owned() : topBlue.Planes();
        shortChroma.chromaStride = 15;
        YuvPicture noPlane = referenced ? topBlue.Owned() : topBlue.Planes();
        noPlane.v = nullptr;
        for (const Case& c : {Case{"size", wrongSize}, Case{"luma stride", shortLuma},
                              Case{"chroma stride", shortChroma}, Case{"missing plane", noPlane}})
            EXPECT_FALSE(presenter.CopyPicture(c.planes, false)) << c.name;
        ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
        EXPECT_TRUE(Near(At(Picture(parent), 63, 2), red));
    }
}

// Full-range (JPEG) samples are not stretched as if they were video range: a full-range grey
// shows as its own level, a video-range one as its level stretched from 16-235.
TEST_F(PresenterTest, EachPictureIsConvertedFromItsOwnRange) {
    const auto [parent, video] = ShownTile(64, 64);
    struct Case {
        int luma;
        bool fullRange;
        int shown;
    };
    const Case cases[] = {
        {20, true, 20},   {128, true, 128},  {235, true, 235},  // full range: as they are
        {20, false, 5},   {235, false, 255},                    // video range: stretched
        {240, true, 240},                                       // and back, the context follows the range
    };
    for (const bool referenced : {false, true}) {
        VideoPresenter presenter;
        ASSERT_TRUE(presenter.Create(video, 32, 32, true));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.luma);
            const TestPicture grey(32, 32, Yuv{c.luma, 128, 128});
            YuvPicture planes = referenced ? grey.Owned() : grey.Planes();
            planes.fullRange = c.fullRange;
            ASSERT_TRUE(presenter.CopyPicture(planes, false));
            ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
            EXPECT_TRUE(Near(At(Picture(parent), 20, 20), RGB(c.shown, c.shown, c.shown), 2))
                << c.fullRange << " referenced " << referenced;
        }
    }
}

TEST_F(PresenterTest, CreateRefusesWhatCannotHoldAPicture) {
    const HWND parent = Make(L"PxBackground", WS_POPUP, 0, 0, 64, 64);
    const HWND empty = Tile(parent, 0, 0, 0, 0);
    const HWND video = Tile(parent, 0, 0, 10, 10);
    VideoPresenter presenter;
    EXPECT_FALSE(presenter.Create(0, 16, 16, true));
    EXPECT_FALSE(presenter.Create(video, 0, 16, true));
    EXPECT_FALSE(presenter.Create(video, 16, -1, true));
    EXPECT_FALSE(presenter.Create(video, 20000, 16, true));
    EXPECT_FALSE(presenter.Create(empty, 16, 16, true));
    EXPECT_FALSE(presenter.HasBackSurface());
    EXPECT_FALSE(presenter.HasPictureSurface());
    ASSERT_TRUE(presenter.Create(video, 16, 16, true));
    EXPECT_EQ(presenter.Window(), video);
    // Without `full` the picture surface stays as it was.
    ASSERT_TRUE(presenter.Create(video, 8, 8, false));
    EXPECT_EQ(presenter.PictureWidth(), 16);
}

TEST_F(PresenterTest, AnExposedVideoTargetStaticShowsTheKeptPictureAgain) {
    const HWND parent = Make(L"PxBackground", WS_POPUP, 0, 0, 300, 200);
    const HWND video = Make(L"Static", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, parent);
    ShowWindow(parent, SW_SHOW);
    Pump();
    const COLORREF face = GetSysColor(COLOR_BTNFACE), blue = RgbOf(kBlue.y, kBlue.u, kBlue.v);
    EXPECT_EQ(At(Picture(parent), 50, 40), face);
    int observed = 0;
    SetPresentObserver([&](HWND, const YuvPicture&) { ++observed; });
    struct Removal {
        ~Removal() { SetPresentObserver({}); }
    } removal;
    {
        VideoPresenter presenter;
        ASSERT_TRUE(presenter.Create(video, 64, 36, true));
        const TestPicture picture(64, 36, kBlue);
        ASSERT_TRUE(presenter.CopyPicture(picture.Planes(), false));
        ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
        // Paused: the parent paints over the static, which hands its area back to the picture.
        InvalidateRect(parent, nullptr, TRUE);
        Pump();
        EXPECT_TRUE(Near(At(this->Picture(parent), 50, 40), blue));
        ShowWindow(video, SW_HIDE);
        Pump();
        EXPECT_EQ(At(this->Picture(parent), 50, 40), kBackground);
        ShowWindow(video, SW_SHOW);
        Pump();
        EXPECT_TRUE(Near(At(this->Picture(parent), 50, 40), blue));
        EXPECT_EQ(observed, 1);  // showing again is no new picture
        // Released: the static paints itself again.
        presenter.Release(true);
        InvalidateRect(parent, nullptr, TRUE);
        Pump();
        EXPECT_EQ(At(this->Picture(parent), 50, 40), face);
        ASSERT_TRUE(presenter.Create(video, 64, 36, true));
        ASSERT_TRUE(presenter.CopyPicture(picture.Planes(), false));
        ASSERT_EQ(presenter.Present(), PresentResult::kPresented);
    }
    // A presenter that is gone is not asked.
    InvalidateRect(parent, nullptr, TRUE);
    Pump();
    EXPECT_EQ(At(Picture(parent), 50, 40), face);
}

}  // namespace
}  // namespace px::media::test
