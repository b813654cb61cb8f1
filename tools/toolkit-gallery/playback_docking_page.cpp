// Page "playback-docking": Brindle's docking frame: the query panel docked left with its panes as
// tabs in the client area, the channel form at the bottom. Tabs drag across each other, a tab
// dragged out of its row lands on another bar's caption or in a new bar.
#include <array>

#include "docking/auto_hide_frame.h"
#include "gallery_page.h"

namespace toolkit_gallery {
namespace {

constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;

class PlaybackDockingPage : public GalleryPage {
public:
    ~PlaybackDockingPage() override {
        if (frame_ && ::IsWindow(frameHwnd_)) frame_->DestroyWindow();
    }
    CWnd& Window() override { return *frame_; }

    bool Create(int x, int y) {
        frame_ = new brindle::CAutoHideFrame;
        if (!frame_->Create(nullptr, L"Toolkit gallery - playback docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            CRect(x, y, x + 980, y + 640)))
            return false;
        frameHwnd_ = frame_->m_hWnd;
        view_.Create(nullptr, L"view", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(), frame_,
                     AFX_IDW_PANE_FIRST);
        if (!frame_->EnableDocking(CBRS_ALIGN_ANY)) return false;
        const struct {
            brindle::CDockPageBar* bar;
            UINT id;
            CSize size;
        } bars[] = {{&query_, 123, CSize(240, 300)}, {&channels_, 124, CSize(300, 160)}};
        for (const auto& b : bars) {
            if (!b.bar->Create(L"", frame_, b.size, TRUE, b.id, kBarStyle)) return false;
            b.bar->SetBarStyle(b.bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
            b.bar->EnableDocking(CBRS_ALIGN_ANY);
        }
        const struct {
            brindle::CDockPageBar* bar;
            LPCTSTR caption;
        } pages[] = {
            {&query_, L"Query"}, {&query_, L"Files"}, {&query_, L"录像 Records"}, {&channels_, L"Channels"}};
        for (size_t i = 0; i < pages_.size(); ++i) {
            pages_[i].Create(L"Static", pages[i].caption, WS_CHILD | WS_BORDER, CRect(0, 0, 10, 10), frame_,
                             0);
            pages[i].bar->AddPage(&pages_[i], pages[i].caption, i == 3 ? 171 : 128);
        }
        frame_->DockControlBar(&query_, AFX_IDW_DOCKBAR_LEFT);
        frame_->DockControlBar(&channels_, AFX_IDW_DOCKBAR_BOTTOM);
        frame_->RecalcLayout();
        return true;
    }

private:
    brindle::CAutoHideFrame* frame_ = nullptr;  // deleted with its window
    HWND frameHwnd_ = 0;
    CWnd view_;
    brindle::CDockPageBar query_, channels_;
    std::array<CWnd, 4> pages_;
};

}  // namespace

std::unique_ptr<GalleryPage> MakePlaybackDockingPage(int x, int y) {
    auto page = std::make_unique<PlaybackDockingPage>();
    if (!page->Create(x, y)) return nullptr;
    return page;
}

}  // namespace toolkit_gallery
