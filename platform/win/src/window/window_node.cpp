#include "window_node.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace px::win {
namespace {

// The lock, the index of live windows and the desktop. Kept for the life of the process:
// threads that outlive static destruction (the cross-process messenger, display threads) may
// still look windows up at exit.
struct Tree {
    std::mutex mutex;
    std::unordered_map<HWND, Node*> index;
    Node desktop{0, 0};
};

Tree& SharedTree() {
    static Tree* t = new Tree;
    return *t;
}

// The lock is not recursive: a thread that takes it twice has a bug that would otherwise be a
// hang; it is reported at once.
thread_local bool t_holding = false;

int Slot(bool client, bool clipChildren) { return (client ? 2 : 0) + (clipChildren ? 1 : 0); }

// Generations come from one counter, so a window that changes trees never finds a cached
// region of its old tree's generation valid in the new one.
uint64_t g_generations = 1;  // under the lock

// Style bits that change what of a window or its relatives is visible.
constexpr DWORD kShapeStyles = WS_VISIBLE | WS_MINIMIZE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD;

}  // namespace

Locked::Locked() : lock_(SharedTree().mutex, std::defer_lock) {
    if (t_holding) {
        std::fputs("px_win: the window lock was taken twice by one thread\n", stderr);
        std::abort();
    }
    lock_.lock();
    t_holding = true;
}

Locked::~Locked() { Unlock(); }

void Locked::Unlock() {
    if (!lock_.owns_lock()) return;
    t_holding = false;
    lock_.unlock();
}

Node* Locked::Find(HWND hwnd) const {
    if (!hwnd) return nullptr;
    const auto& index = SharedTree().index;
    const auto found = index.find(hwnd);
    return found == index.end() ? nullptr : found->second;
}

Node& Locked::Desktop() const { return SharedTree().desktop; }

const std::unordered_map<HWND, Node*>& Locked::All() const { return SharedTree().index; }

Node::Node(HWND hwnd, DWORD threadId) : hwnd_(hwnd), threadId_(threadId) { ResetAcceptedMessages(); }

Node::~Node() {
    // Normally a window leaves while it is destroyed; a record released without that (a failed
    // creation, a thread that ended with windows left) takes its node out here.
    if (live_) {
        Locked lock;
        Leave(lock);
    }
}

void Node::Enter(const Locked&) {
    SharedTree().index[hwnd_] = this;
    live_ = true;
}

void Node::Leave(const Locked&) {
    if (!live_) return;
    SharedTree().index.erase(hwnd_);
    live_ = false;
    Unlink();
    while (firstChild_) firstChild_->Unlink();  // children left behind are outside the tree
    // Windows it owned outlive it only as unowned ones (they are destroyed first as a rule).
    for (Node* n = SharedTree().desktop.FirstChild(); n; n = n->Below())
        if (n->owner_ == this) n->owner_ = nullptr;
    backbuffer_.reset();
}

Node& Node::Root() {
    Node* n = this;
    while (n->parent_ && !n->parent_->IsDesktop()) n = n->parent_;
    return *n;
}

void Node::InsertChild(Node& child, Node* after) {
    // Below itself is where it already is: the place above it stays the anchor once it is out.
    if (after == &child) after = child.above_;
    child.Unlink();
    paintScanStart_ = nullptr;
    child.parent_ = this;
    child.above_ = after;
    child.below_ = after ? after->below_ : firstChild_;
    (child.above_ ? child.above_->below_ : firstChild_) = &child;
    (child.below_ ? child.below_->above_ : lastChild_) = &child;
    child.RegionsChanged();
    if (child.paintBelow_) MarkPaintBelow();
}

void Node::Unlink() {
    if (!parent_) return;
    RegionsChanged();
    parent_->paintScanStart_ = nullptr;
    (above_ ? above_->below_ : parent_->firstChild_) = below_;
    (below_ ? below_->above_ : parent_->lastChild_) = above_;
    parent_ = above_ = below_ = nullptr;
}

bool Node::IsAncestorOf(const Node& other) const {
    for (const Node* n = other.parent_; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

void Node::SetStyle(DWORD style) {
    const DWORD changed = style ^ style_;
    style_ = style;
    if (!(changed & kShapeStyles)) return;
    RegionsChanged();
    // Paints a hidden window owed were passed over while it was hidden: look again.
    if (changed & (WS_VISIBLE | WS_MINIMIZE)) MarkPaintBelow();
}

void Node::SetRedrawEnabled(bool enabled) {
    redrawEnabled_ = enabled;
    if (enabled) MarkPaintBelow();
}

bool Node::Shown() const {
    for (const Node* n = this; n && !n->IsDesktop(); n = n->parent_) {
        if (!(n->style_ & WS_VISIBLE)) return false;
        if (!n->parent_ || n->parent_->IsDesktop()) return !(n->style_ & WS_MINIMIZE);
    }
    return false;
}

Node* Node::OutermostDisabled() {
    Node* found = nullptr;
    for (Node* n = this; n && !n->IsDesktop(); n = n->parent_)
        if (n->style_ & WS_DISABLED) found = n;
    return found;
}

void Node::SetRect(const RECT& rect) {
    const bool sized = rect.right - rect.left != Width() || rect.bottom - rect.top != Height();
    const bool moved = rect.left != rect_.left || rect.top != rect_.top;
    rect_ = rect;
    // A top-level window moving on the screen changes nothing in its own coordinates.
    if (sized || (moved && !IsTopLevel())) RegionsChanged();
}

void Node::SetClientRect(const RECT& client) {
    if (EqualRect(&client, &clientRect_)) return;
    clientRect_ = client;
    RegionsChanged();
}

POINT Node::OriginInRoot() const {
    POINT p{0, 0};
    for (const Node* n = this; n->parent_ && !n->parent_->IsDesktop(); n = n->parent_) {
        p.x += n->rect_.left + n->parent_->clientRect_.left;
        p.y += n->rect_.top + n->parent_->clientRect_.top;
    }
    return p;
}

RECT Node::ScreenRect() {
    const Node& top = Root();
    const POINT o = OriginInRoot();
    const LONG x = top.rect_.left + o.x, y = top.rect_.top + o.y;
    return RECT{x, y, x + Width(), y + Height()};
}

void Node::SetWindowRegion(std::optional<Region> region) {
    windowRegion_ = std::move(region);
    RegionsChanged();
}

void Node::SetClass(const WNDCLASSEX& info) {
    classStyle_ = info.style;
    background_ = info.hbrBackground;
    classCursor_ = info.hCursor;
}

void Node::AcceptFromOtherProcesses(UINT message, bool accept) {
    if (accept)
        acceptedMessages_.insert(message);
    else
        acceptedMessages_.erase(message);
}

void Node::ResetAcceptedMessages() { acceptedMessages_ = {WM_CLOSE, WM_COPYDATA}; }

void Node::SetUpdate(Region update) {
    update_ = std::move(update);
    if (!update_.empty()) MarkPaintBelow();
}

void Node::SetNcPaintNeeded(bool needed) {
    ncPaintNeeded_ = needed;
    if (needed) MarkPaintBelow();
}

bool Node::PaintPending() const { return redrawEnabled_ && (!update_.empty() || ncPaintNeeded_) && Shown(); }

void Node::MarkPaintBelow() {
    for (Node* n = this; n && !n->paintBelow_; n = n->parent_) {
        n->paintBelow_ = true;
        if (n->parent_) n->parent_->paintScanStart_ = nullptr;  // a child above the start may be marked now
    }
}

void Node::SetBackbuffer(SurfacePtr surface) {
    backbuffer_ = std::move(surface);
    RegionsChanged();
}

const std::vector<Node::ChildBox>& Node::ChildBoxes() {
    const uint64_t generation = Root().regionsGeneration_;
    if (childBoxesGeneration_ == generation) return childBoxes_;
    childBoxes_.clear();
    for (Node* c = firstChild_; c; c = c->below_) {
        c->boxIndex_ = childBoxes_.size();
        childBoxes_.push_back(ChildBox{c->rect_, c->Visible(), c});
    }
    childBoxesGeneration_ = generation;
    BuildGrid();
    return childBoxes_;
}

void Node::BuildGrid() {
    // A few children are tested one by one; many get about one child per cell.
    constexpr size_t kGridFrom = 32;
    gridColumns_ = gridRows_ = 0;
    if (childBoxes_.size() < kGridFrom) return;
    RECT all = childBoxes_.front().rect;
    for (const ChildBox& b : childBoxes_) UnionRect(&all, &all, &b.rect);
    const LONG w = std::max<LONG>(1, all.right - all.left), h = std::max<LONG>(1, all.bottom - all.top);
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(childBoxes_.size()))));
    gridBounds_ = all;
    gridColumns_ = side;
    gridRows_ = side;
    cellWidth_ = static_cast<int>((w + side - 1) / side);
    cellHeight_ = static_cast<int>((h + side - 1) / side);
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side);
    // Each box is listed in every cell it reaches into: counted first, then placed.
    auto cellsOf = [&](const RECT& r, auto visit) {
        if (r.left >= r.right || r.top >= r.bottom) return;
        const int c0 = static_cast<int>((r.left - all.left) / cellWidth_),
                  c1 = static_cast<int>((r.right - 1 - all.left) / cellWidth_);
        const int r0 = static_cast<int>((r.top - all.top) / cellHeight_),
                  r1 = static_cast<int>((r.bottom - 1 - all.top) / cellHeight_);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                visit(static_cast<size_t>(row) * static_cast<size_t>(side) + static_cast<size_t>(col));
    };
    cellStart_.assign(cells + 1, 0);
    for (const ChildBox& b : childBoxes_) cellsOf(b.rect, [&](size_t c) { ++cellStart_[c + 1]; });
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellBoxes_.resize(cellStart_[cells]);
    std::vector<uint32_t> filled(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < childBoxes_.size(); ++i)
        cellsOf(childBoxes_[i].rect, [&](size_t c) { cellBoxes_[filled[c]++] = static_cast<uint32_t>(i); });
    boxSeen_.assign(childBoxes_.size(), 0);
    queries_ = 0;
}

RegionPtr Node::CachedRegion(bool client, bool clipChildren) {
    const RegionCacheSlot& c = cache_[Slot(client, clipChildren)];
    return c.generation == Root().regionsGeneration_ ? c.region : nullptr;
}

void Node::CacheRegion(bool client, bool clipChildren, RegionPtr region) {
    cache_[Slot(client, clipChildren)] = RegionCacheSlot{Root().regionsGeneration_, std::move(region)};
}

void Node::RegionsChanged() {
    if (!IsDesktop()) Root().regionsGeneration_ = ++g_generations;
}

}  // namespace px::win
