// The window system's data model: one Node per window, the extension of the message core's
// window record, linked into a tree by pointers (ids appear only at the API boundary), and the
// one lock that guards every node, the tree and the input state.
//
// Nodes are reached only through a Locked (the lock held), and a Node pointer never outlives
// the lock that found it: once the lock is released the window may be destroyed. The lock is
// never held while a window procedure runs, nor while the display backend is called.
//
// Visible regions are cached per node and per kind (client or whole window, with or without
// WS_CLIPCHILDREN's effect). Every change that can alter one (geometry, z-order, visibility,
// the styles that clip, window regions, parents) bumps its top-level window's generation, which
// makes every cached region of that tree stale; top-level windows moving on the screen change
// nothing, since regions are kept in top-level coordinates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "region.h"
#include "surface.h"
#include "winmsg.h"
#include "winuser.h"

namespace px::win {

class Node;
using RegionPtr = std::shared_ptr<const Region>;

// A standard scroll bar of a window (SB_HORZ, SB_VERT): Windows's default range is 0..100.
struct ScrollBarState {
    int min = 0;
    int max = 100;
    int page = 0;
    int pos = 0;
    int trackPos = 0;         // while the thumb is dragged
    bool tracking = false;    // the thumb is being dragged
    UINT disabledArrows = 0;  // ESB_DISABLE_LTUP | ESB_DISABLE_RTDN
};

// Holds the window system's lock for its life (or until Unlock()).
class Locked {
public:
    Locked();
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    // The live window with this id; null for 0, unknown ids and windows being torn down.
    Node* Find(HWND hwnd) const;
    // The parent of every top-level window (id 0).
    Node& Desktop() const;
    // Every live window, for lookups that have no better index.
    const std::unordered_map<HWND, Node*>& All() const;

    // Gives the lock up early (a presenter keeps the pixels' lock beyond it).
    void Unlock();

private:
    friend class Node;
    std::unique_lock<std::mutex> lock_;
};

class Node : public px::WindowExtension {
public:
    Node(HWND hwnd, DWORD threadId);
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    HWND Hwnd() const { return hwnd_; }
    DWORD ThreadId() const { return threadId_; }

    // ---- tree -----------------------------------------------------------------------------
    // Joins the index of live windows (created) and leaves it (being torn down).
    void Enter(const Locked&);
    void Leave(const Locked&);

    bool IsDesktop() const { return hwnd_ == 0; }
    bool IsChild() const { return (style_ & WS_CHILD) != 0; }
    // Linked under the desktop (not a child, not message-only).
    bool IsTopLevel() const { return parent_ && parent_->IsDesktop(); }
    bool MessageOnly() const { return messageOnly_; }
    void SetMessageOnly() { messageOnly_ = true; }
    // The parent (the desktop for top-level windows; null outside the tree).
    Node* Parent() const { return parent_; }
    // The id a Windows call gives for the parent: 0 for top-level windows.
    HWND ParentHwnd() const { return parent_ && !parent_->IsDesktop() ? parent_->hwnd_ : 0; }
    // The top-level window holding this one (itself for top-level and message-only windows).
    Node& Root();
    Node* Owner() const { return owner_; }
    void SetOwner(Node* owner) { owner_ = owner; }

    // Children in z-order: first is topmost, `below` goes down, `above` up.
    Node* FirstChild() const { return firstChild_; }
    Node* LastChild() const { return lastChild_; }
    Node* Below() const { return below_; }
    Node* Above() const { return above_; }
    // Links `child` under this node just below `after` (null: on top).
    void InsertChild(Node& child, Node* after);
    void AppendChild(Node& child) { InsertChild(child, lastChild_); }
    void Unlink();
    bool IsAncestorOf(const Node& other) const;

    // ---- state ----------------------------------------------------------------------------
    DWORD Style() const { return style_; }
    void SetStyle(DWORD style);
    DWORD ExStyle() const { return exStyle_; }
    void SetExStyle(DWORD exStyle) { exStyle_ = exStyle; }
    bool Visible() const { return (style_ & WS_VISIBLE) != 0; }
    // WS_VISIBLE on it and every parent, its top-level window not minimised.
    bool Shown() const;
    // The disabled window nearest the top of its chain (itself, parents, top-level window).
    Node* OutermostDisabled();

    // Window rectangle: parent client coordinates (children), screen (top-level windows).
    const RECT& Rect() const { return rect_; }
    void SetRect(const RECT& rect);
    int Width() const { return rect_.right - rect_.left; }
    int Height() const { return rect_.bottom - rect_.top; }
    // Client area in window coordinates.
    const RECT& ClientRect() const { return clientRect_; }
    void SetClientRect(const RECT& client);
    int ClientWidth() const { return clientRect_.right - clientRect_.left; }
    int ClientHeight() const { return clientRect_.bottom - clientRect_.top; }
    // Offset of the window's origin in its top-level window's coordinates.
    POINT OriginInRoot() const;
    // Window rectangle in screen coordinates.
    RECT ScreenRect();

    const std::optional<Region>& WindowRegion() const { return windowRegion_; }
    void SetWindowRegion(std::optional<Region> region);

    // The normal (restored) rectangle of a minimised or maximised window, as placements keep it.
    const RECT& NormalRect() const { return normalRect_; }
    void SetNormalRect(const RECT& rect) { normalRect_ = rect; }
    // A minimised window that was maximised before comes back maximised.
    bool RestoreMaximized() const { return restoreMaximized_; }
    void SetRestoreMaximized(bool maximized) { restoreMaximized_ = maximized; }

    UINT ClassStyle() const { return classStyle_; }
    HBRUSH Background() const { return background_; }
    HCURSOR ClassCursor() const { return classCursor_; }
    void SetClass(const WNDCLASSEX& info);
    HINSTANCE Instance() const { return instance_; }
    void SetInstance(HINSTANCE instance) { instance_ = instance; }
    LONG_PTR Id() const { return id_; }
    void SetId(LONG_PTR id) { id_ = id; }
    // The menu bar of a top-level window (the window does not own it).
    HMENU Menu() const { return menu_; }
    void SetMenu(HMENU menu) { menu_ = menu; }
    const std::wstring& Text() const { return text_; }
    void SetText(std::wstring text) { text_ = std::move(text); }
    // WM_SETICON's icons, by ICON_SMALL / ICON_BIG (the window does not own them).
    HICON& Icon(WPARAM kind) { return icons_[kind == ICON_BIG ? 1 : 0]; }
    std::map<std::wstring, HANDLE>& Props() { return props_; }
    std::vector<uint8_t>& ExtraBytes() { return extraBytes_; }
    ScrollBarState& ScrollBar(int bar) { return scrollBars_[bar == SB_VERT ? 1 : 0]; }

    bool Created() const { return created_; }
    void SetCreated() { created_ = true; }

    // Messages other processes may send it (WM_CLOSE and WM_COPYDATA unless changed).
    bool AcceptsFromOtherProcesses(UINT message) const { return acceptedMessages_.count(message) != 0; }
    void AcceptFromOtherProcesses(UINT message, bool accept);
    void ResetAcceptedMessages();
    // What this window was last published as to other processes (none: not findable).
    std::optional<std::wstring>& Published() { return published_; }

    // ---- painting -------------------------------------------------------------------------
    // The update region (client coordinates) and what is owed with it.
    const Region& Update() const { return update_; }
    void SetUpdate(Region update);
    bool EraseNeeded() const { return eraseNeeded_; }
    void SetEraseNeeded(bool erase) { eraseNeeded_ = erase; }
    bool NcPaintNeeded() const { return ncPaintNeeded_; }
    void SetNcPaintNeeded(bool needed);
    bool RedrawEnabled() const { return redrawEnabled_; }
    void SetRedrawEnabled(bool enabled);
    // Waits for WM_PAINT: owes a paint, redraw enabled, shown.
    bool PaintPending() const;
    // Some window of this subtree may wait for WM_PAINT (cleared lazily by the search).
    bool PaintBelow() const { return paintBelow_; }
    void ClearPaintBelow() { paintBelow_ = false; }
    // Where the search for a child owing a paint begins: every child above it is unmarked.
    Node* PaintScanStart() const { return paintScanStart_ ? paintScanStart_ : firstChild_; }
    void SetPaintScanStart(Node* child) { paintScanStart_ = child; }

    // Top-level windows only: what they and their children draw into.
    const SurfacePtr& Backbuffer() const { return backbuffer_; }
    void SetBackbuffer(SurfacePtr surface);

    // The children's rectangles in z-order, packed together for the passes that test many of
    // them (clipping siblings, hit tests); rebuilt when the tree changed shape since.
    struct ChildBox {
        RECT rect;  // parent client coordinates
        bool visible;
        Node* node;
    };
    const std::vector<ChildBox>& ChildBoxes();
    // This window's place in its parent's ChildBoxes() (valid right after they were asked for).
    size_t BoxIndex() const { return boxIndex_; }
    // Calls f(box) for the visible children above the `stop`-th whose rectangles may meet `area`
    // (parent client coordinates), each once: a grid of buckets over many children finds them
    // without testing every one.
    template <typename F>
    void ForChildBoxesNear(const RECT& area, size_t stop, F f);

    // The cached visible region of a kind, null when stale (see painting.cpp).
    RegionPtr CachedRegion(bool client, bool clipChildren);
    void CacheRegion(bool client, bool clipChildren, RegionPtr region);
    // Makes every cached region of this window's tree stale.
    void RegionsChanged();

private:
    void MarkPaintBelow();

    const HWND hwnd_;
    const DWORD threadId_;

    Node* parent_ = nullptr;
    Node* owner_ = nullptr;
    Node* firstChild_ = nullptr;
    Node* lastChild_ = nullptr;
    Node* above_ = nullptr;
    Node* below_ = nullptr;

    DWORD style_ = 0;
    DWORD exStyle_ = 0;
    UINT classStyle_ = 0;
    HBRUSH background_ = 0;
    HCURSOR classCursor_ = 0;
    HINSTANCE instance_ = 0;
    LONG_PTR id_ = 0;  // control id of a child (the hMenu argument)
    HMENU menu_ = 0;   // menu bar of a top-level window
    RECT rect_{};
    RECT clientRect_{};
    RECT normalRect_{};
    std::wstring text_;
    HICON icons_[2] = {0, 0};
    std::map<std::wstring, HANDLE> props_;
    std::optional<Region> windowRegion_;  // window coordinates
    std::vector<uint8_t> extraBytes_;     // cbWndExtra
    ScrollBarState scrollBars_[2];
    std::set<UINT> acceptedMessages_;
    std::optional<std::wstring> published_;

    Region update_;
    bool eraseNeeded_ = false;
    bool ncPaintNeeded_ = false;
    bool redrawEnabled_ = true;  // WM_SETREDRAW
    bool paintBelow_ = false;
    Node* paintScanStart_ = nullptr;  // null: the first child
    bool created_ = false;            // WM_CREATE has returned
    bool messageOnly_ = false;        // created with HWND_MESSAGE: no tree, no pixels
    bool restoreMaximized_ = false;
    bool live_ = false;  // in the index of live windows

    SurfacePtr backbuffer_;
    uint64_t regionsGeneration_ = 1;  // top-level windows: bumped by every change of shape
    struct RegionCacheSlot {
        uint64_t generation = 0;
        RegionPtr region;
    };
    RegionCacheSlot cache_[4];
    std::vector<ChildBox> childBoxes_;
    uint64_t childBoxesGeneration_ = 0;
    size_t boxIndex_ = 0;
    // The buckets of childBoxes_ when there are many: cells of the children's bounding box, each
    // listing the boxes that reach into it (cellStart_ offsets into cellBoxes_).
    RECT gridBounds_{};
    int gridColumns_ = 0, gridRows_ = 0, cellWidth_ = 1, cellHeight_ = 1;
    std::vector<uint32_t> cellStart_, cellBoxes_;
    std::vector<uint32_t> boxSeen_;
    uint32_t queries_ = 0;

    void BuildGrid();
};

template <typename F>
void Node::ForChildBoxesNear(const RECT& area, size_t stop, F f) {
    const std::vector<ChildBox>& boxes = ChildBoxes();
    stop = std::min(stop, boxes.size());
    auto meets = [&](const ChildBox& b) {
        return b.visible && b.rect.left < area.right && area.left < b.rect.right &&
               b.rect.top < area.bottom && area.top < b.rect.bottom;
    };
    if (gridColumns_ == 0) {
        for (size_t i = 0; i < stop; ++i)
            if (meets(boxes[i])) f(boxes[i]);
        return;
    }
    if (++queries_ == 0) std::fill(boxSeen_.begin(), boxSeen_.end(), 0), queries_ = 1;
    const auto cell = [](LONG v, LONG origin, int size, int count) {
        return std::clamp(static_cast<int>((v - origin) / size), 0, count - 1);
    };
    const int c0 = cell(area.left, gridBounds_.left, cellWidth_, gridColumns_);
    const int c1 = cell(area.right - 1, gridBounds_.left, cellWidth_, gridColumns_);
    const int r0 = cell(area.top, gridBounds_.top, cellHeight_, gridRows_);
    const int r1 = cell(area.bottom - 1, gridBounds_.top, cellHeight_, gridRows_);
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const size_t c =
                static_cast<size_t>(row) * static_cast<size_t>(gridColumns_) + static_cast<size_t>(col);
            for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
                const uint32_t i = cellBoxes_[k];
                if (i >= stop || boxSeen_[i] == queries_) continue;
                boxSeen_[i] = queries_;
                if (meets(boxes[i])) f(boxes[i]);
            }
        }
}

}  // namespace px::win
