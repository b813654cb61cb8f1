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

Tree& tree() {
    static Tree* t = new Tree;
    return *t;
}

// The lock is not recursive: a thread that takes it twice has a bug that would otherwise be a
// hang; it is reported at once.
thread_local bool t_holding = false;

int slot(bool client, bool clipChildren) { return (client ? 2 : 0) + (clipChildren ? 1 : 0); }

// Generations come from one counter, so a window that changes trees never finds a cached
// region of its old tree's generation valid in the new one.
uint64_t g_generations = 1;  // under the lock

// Style bits that change what of a window or its relatives is visible.
constexpr DWORD kShapeStyles = WS_VISIBLE | WS_MINIMIZE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD;

}  // namespace

Locked::Locked() : lock_(tree().mutex, std::defer_lock) {
    if (t_holding) {
        std::fputs("px_win: the window lock was taken twice by one thread\n", stderr);
        std::abort();
    }
    lock_.lock();
    t_holding = true;
}

Locked::~Locked() { unlock(); }

void Locked::unlock() {
    if (!lock_.owns_lock()) return;
    t_holding = false;
    lock_.unlock();
}

Node* Locked::find(HWND hwnd) const {
    if (!hwnd) return nullptr;
    const auto& index = tree().index;
    const auto found = index.find(hwnd);
    return found == index.end() ? nullptr : found->second;
}

Node& Locked::desktop() const { return tree().desktop; }

const std::unordered_map<HWND, Node*>& Locked::all() const { return tree().index; }

Node::Node(HWND hwnd, DWORD threadId) : hwnd_(hwnd), threadId_(threadId) { resetAcceptedMessages(); }

Node::~Node() {
    // Normally a window leaves while it is destroyed; a record released without that (a failed
    // creation, a thread that ended with windows left) takes its node out here.
    if (live_) {
        Locked lock;
        leave(lock);
    }
}

void Node::enter(const Locked&) {
    tree().index[hwnd_] = this;
    live_ = true;
}

void Node::leave(const Locked&) {
    if (!live_) return;
    tree().index.erase(hwnd_);
    live_ = false;
    unlink();
    while (firstChild_) firstChild_->unlink();  // children left behind are outside the tree
    // Windows it owned outlive it only as unowned ones (they are destroyed first as a rule).
    for (Node* n = tree().desktop.firstChild(); n; n = n->below())
        if (n->owner_ == this) n->owner_ = nullptr;
    backbuffer_.reset();
}

Node& Node::root() {
    Node* n = this;
    while (n->parent_ && !n->parent_->isDesktop()) n = n->parent_;
    return *n;
}

void Node::insertChild(Node& child, Node* after) {
    child.unlink();
    paintScanStart_ = nullptr;
    child.parent_ = this;
    child.above_ = after;
    child.below_ = after ? after->below_ : firstChild_;
    (child.above_ ? child.above_->below_ : firstChild_) = &child;
    (child.below_ ? child.below_->above_ : lastChild_) = &child;
    child.regionsChanged();
    if (child.paintBelow_) markPaintBelow();
}

void Node::unlink() {
    if (!parent_) return;
    regionsChanged();
    parent_->paintScanStart_ = nullptr;
    (above_ ? above_->below_ : parent_->firstChild_) = below_;
    (below_ ? below_->above_ : parent_->lastChild_) = above_;
    parent_ = above_ = below_ = nullptr;
}

bool Node::isAncestorOf(const Node& other) const {
    for (const Node* n = other.parent_; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

void Node::setStyle(DWORD style) {
    const DWORD changed = style ^ style_;
    style_ = style;
    if (!(changed & kShapeStyles)) return;
    regionsChanged();
    // Paints a hidden window owed were passed over while it was hidden: look again.
    if (changed & (WS_VISIBLE | WS_MINIMIZE)) markPaintBelow();
}

void Node::setRedrawEnabled(bool enabled) {
    redrawEnabled_ = enabled;
    if (enabled) markPaintBelow();
}

bool Node::shown() const {
    for (const Node* n = this; n && !n->isDesktop(); n = n->parent_) {
        if (!(n->style_ & WS_VISIBLE)) return false;
        if (!n->parent_ || n->parent_->isDesktop()) return !(n->style_ & WS_MINIMIZE);
    }
    return false;
}

Node* Node::outermostDisabled() {
    Node* found = nullptr;
    for (Node* n = this; n && !n->isDesktop(); n = n->parent_)
        if (n->style_ & WS_DISABLED) found = n;
    return found;
}

void Node::setRect(const RECT& rect) {
    const bool sized = rect.right - rect.left != width() || rect.bottom - rect.top != height();
    const bool moved = rect.left != rect_.left || rect.top != rect_.top;
    rect_ = rect;
    // A top-level window moving on the screen changes nothing in its own coordinates.
    if (sized || (moved && !isTopLevel())) regionsChanged();
}

void Node::setClientRect(const RECT& client) {
    if (EqualRect(&client, &clientRect_)) return;
    clientRect_ = client;
    regionsChanged();
}

POINT Node::originInRoot() const {
    POINT p{0, 0};
    for (const Node* n = this; n->parent_ && !n->parent_->isDesktop(); n = n->parent_) {
        p.x += n->rect_.left + n->parent_->clientRect_.left;
        p.y += n->rect_.top + n->parent_->clientRect_.top;
    }
    return p;
}

RECT Node::screenRect() {
    const Node& top = root();
    const POINT o = originInRoot();
    const LONG x = top.rect_.left + o.x, y = top.rect_.top + o.y;
    return RECT{x, y, x + width(), y + height()};
}

void Node::setWindowRegion(std::optional<Region> region) {
    windowRegion_ = std::move(region);
    regionsChanged();
}

void Node::setClass(const WNDCLASSEX& info) {
    classStyle_ = info.style;
    background_ = info.hbrBackground;
    classCursor_ = info.hCursor;
}

void Node::acceptFromOtherProcesses(UINT message, bool accept) {
    if (accept)
        acceptedMessages_.insert(message);
    else
        acceptedMessages_.erase(message);
}

void Node::resetAcceptedMessages() { acceptedMessages_ = {WM_CLOSE, WM_COPYDATA}; }

void Node::setUpdate(Region update) {
    update_ = std::move(update);
    if (!update_.empty()) markPaintBelow();
}

void Node::setNcPaintNeeded(bool needed) {
    ncPaintNeeded_ = needed;
    if (needed) markPaintBelow();
}

bool Node::paintPending() const { return redrawEnabled_ && (!update_.empty() || ncPaintNeeded_) && shown(); }

void Node::markPaintBelow() {
    for (Node* n = this; n && !n->paintBelow_; n = n->parent_) {
        n->paintBelow_ = true;
        if (n->parent_) n->parent_->paintScanStart_ = nullptr;  // a child above the start may be marked now
    }
}

void Node::setBackbuffer(SurfacePtr surface) {
    backbuffer_ = std::move(surface);
    regionsChanged();
}

const std::vector<Node::ChildBox>& Node::childBoxes() {
    const uint64_t generation = root().regionsGeneration_;
    if (childBoxesGeneration_ == generation) return childBoxes_;
    childBoxes_.clear();
    for (Node* c = firstChild_; c; c = c->below_) {
        c->boxIndex_ = childBoxes_.size();
        childBoxes_.push_back(ChildBox{c->rect_, c->visible(), c});
    }
    childBoxesGeneration_ = generation;
    buildGrid();
    return childBoxes_;
}

void Node::buildGrid() {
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

RegionPtr Node::cachedRegion(bool client, bool clipChildren) {
    const CachedRegion& c = cache_[slot(client, clipChildren)];
    return c.generation == root().regionsGeneration_ ? c.region : nullptr;
}

void Node::cacheRegion(bool client, bool clipChildren, RegionPtr region) {
    cache_[slot(client, clipChildren)] = CachedRegion{root().regionsGeneration_, std::move(region)};
}

void Node::regionsChanged() {
    if (!isDesktop()) root().regionsGeneration_ = ++g_generations;
}

}  // namespace px::win
