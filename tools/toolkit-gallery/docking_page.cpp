// Page "docking": Ostrel's docking frame: an auto-hide frame with a tool bar in a rebar, two page
// bars docked left (the PTZ panel and the device tree, the lower one with three pages) and one at
// the bottom (the operation log). Bars resize by their edges, move by their captions, float and
// dock again on a double click, and pin into the edge bars, from which their pages slide out.
#include <array>

#include "auto_hide_frame.h"
#include "gallery_page.h"

namespace toolkit_gallery {
namespace {

constexpr UINT kPtz = 50000, kDevices = 50001, kLog = 50002;
constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;

class DockingPage : public GalleryPage {
public:
    ~DockingPage() override {
        if (frame_ && ::IsWindow(frameHwnd_)) frame_->DestroyWindow();
    }
    CWnd& Window() override { return *frame_; }

    bool Create(int x, int y) {
        frame_ = new CAutoHideFrame;
        if (!frame_->Create(nullptr, L"Toolkit gallery - docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            CRect(x, y, x + 980, y + 640)))
            return false;
        frameHwnd_ = frame_->m_hWnd;
        view_.Create(nullptr, L"view", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS, CRect(), frame_,
                     AFX_IDW_PANE_FIRST);
        toolBar_.CreateEx(frame_, TBSTYLE_FLAT,
                          WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY);
        const UINT buttons[] = {0x8101, ID_SEPARATOR, 0x8102};
        toolBar_.SetButtons(buttons, 3);
        reBar_.Create(frame_);
        reBar_.AddBar(&toolBar_, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
        if (!frame_->EnableDocking(CBRS_ALIGN_ANY)) return false;

        const struct {
            CDockPageBar* bar;
            UINT id;
            CSize size;
        } bars[] = {{&ptz_, kPtz, CSize(260, 100)},
                    {&devices_, kDevices, CSize(260, 100)},
                    {&log_, kLog, CSize(100, 200)}};
        for (const auto& b : bars) {
            if (!b.bar->Create(L"", frame_, b.size, TRUE, b.id, kBarStyle)) return false;
            b.bar->SetBarStyle(b.bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
            b.bar->EnableDocking(CBRS_ALIGN_ANY);
        }
        const struct {
            CDockPageBar* bar;
            LPCTSTR caption;
        } pages[] = {{&ptz_, L"PTZ"},
                     {&devices_, L"Devices"},
                     {&devices_, L"Groups"},
                     {&devices_, L"电子地图 E-map"},
                     {&log_, L"Operation log"}};
        for (size_t i = 0; i < pages_.size(); ++i) {
            pages_[i].Create(L"Static", pages[i].caption, WS_CHILD | WS_BORDER, CRect(0, 0, 10, 10), frame_,
                             0);
            pages[i].bar->AddPage(&pages_[i], pages[i].caption, 0);
        }
        const RECT left{0, 200, 200, 300};
        frame_->DockControlBar(&ptz_, AFX_IDW_DOCKBAR_LEFT, &left);
        frame_->DockControlBar(&devices_, AFX_IDW_DOCKBAR_LEFT, &left);
        frame_->DockControlBar(&log_, AFX_IDW_DOCKBAR_BOTTOM);
        for (CDockPageBar* bar : {&ptz_, &devices_, &log_}) frame_->ShowControlBar(bar, TRUE, FALSE);
        frame_->RecalcLayout();
        return true;
    }

private:
    CAutoHideFrame* frame_ = nullptr;  // deleted with its window
    HWND frameHwnd_ = 0;
    CWnd view_;
    CToolBar toolBar_;
    CReBar reBar_;
    CDockPageBar ptz_, devices_, log_;
    std::array<CWnd, 5> pages_;
};

}  // namespace

std::unique_ptr<GalleryPage> MakeDockingPage(int x, int y) {
    auto page = std::make_unique<DockingPage>();
    if (!page->Create(x, y)) return nullptr;
    return page;
}

}  // namespace toolkit_gallery
