// COleDataSource, COleDropTarget and COleDataObject over the window layer's drag loop.
#include <cstring>

#include "afx_ole.h"
#include "afx_wnd.h"
#include "global_memory.h"

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

// ---- COleDataObject ---------------------------------------------------------------------

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat) const {
    return data_ && data_->count(cfFormat) ? TRUE : FALSE;
}

// Returns a new fixed block that the caller owns; the original stays with its source. The result
// is 0 when the format is absent or when locking or allocating fails.
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat) const {
    if (!data_) return 0;
    auto it = data_->find(cfFormat);
    if (it == data_->end()) return 0;
    const SIZE_T size = GlobalSize(it->second);
    const void* source = GlobalLock(it->second);
    if (!source) return 0;
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
    if (copy) std::memcpy(GlobalLock(copy), source, size);
    GlobalUnlock(it->second);
    return copy;
}

// ---- COleDataSource ---------------------------------------------------------------------

COleDataSource::~COleDataSource() { Empty(); }

// Takes ownership of hGlobal and frees the block it replaces. Caching the same handle again must
// not free it, as the slot would then keep a dead handle.
void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal) {
    HGLOBAL& slot = blocks_[cfFormat];
    if (slot && slot != hGlobal) GlobalFree(slot);
    slot = hGlobal;
}

// Clearing the map after the frees keeps a later call, such as the destructor's, from freeing the
// blocks twice.
void COleDataSource::Empty() {
    for (auto& [format, block] : blocks_) GlobalFree(block);
    blocks_.clear();
}

// The effect counts only when the loop ends in a drop; a cancelled drag returns DROPEFFECT_NONE
// whatever the loop left in effect. The blocks remain owned by this source.
DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects) {
    DROPEFFECT effect = DROPEFFECT_NONE;
    return px::win::RunDragLoop(blocks_, dwEffects, &effect) == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

DWORD COleDataSource::InternalRelease() {
    // The count is copied out because members cannot be read after delete. The object must come
    // from new.
    const DWORD left = --references_;
    if (left == 0) delete this;
    return left;
}

// ---- COleDropTarget ---------------------------------------------------------------------

// Turns the loop's calls into the handlers' (the window as an object, client coordinates).
class COleDropTarget::Adapter : public px::win::DragTarget {
public:
    explicit Adapter(COleDropTarget& owner) : owner_(owner) {}

    DROPEFFECT DragEnter(HWND hwnd, const px::win::DragData& data, DWORD keys, POINT point) override {
        // The data object lives on the stack and points at the loop's data, so a handler may use
        // it only during the call.
        COleDataObject object(&data);
        return owner_.OnDragEnter(CWnd::FromHandle(hwnd), &object, keys, Client(hwnd, point));
    }
    DROPEFFECT DragOver(HWND hwnd, const px::win::DragData& data, DWORD keys, POINT point) override {
        COleDataObject object(&data);
        return owner_.OnDragOver(CWnd::FromHandle(hwnd), &object, keys, Client(hwnd, point));
    }
    void DragLeave(HWND hwnd) override { owner_.OnDragLeave(CWnd::FromHandle(hwnd)); }
    DROPEFFECT Drop(HWND hwnd, const px::win::DragData& data, DWORD, POINT point,
                    DROPEFFECT effect) override {
        COleDataObject object(&data);
        // OnDrop answers yes or no; a yes reports the effect the loop passed in, a no reports that
        // nothing was done.
        return owner_.OnDrop(CWnd::FromHandle(hwnd), &object, effect, Client(hwnd, point)) ? effect
                                                                                           : DROPEFFECT_NONE;
    }

private:
    static CPoint Client(HWND hwnd, POINT screen) {
        ::ScreenToClient(hwnd, &screen);
        return CPoint(screen);
    }

    COleDropTarget& owner_;
};

// The adapter keeps a reference to this target, so the target must stay at one address while
// registered.
COleDropTarget::COleDropTarget() : adapter_(std::make_unique<Adapter>(*this)) {}

// Registration handed out a raw adapter pointer, so it has to end before adapter_ is destroyed,
// which happens after this body.
COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* pWnd) {
    if (!pWnd || px::win::RegisterDragTarget(pWnd->m_hWnd, adapter_.get()) != S_OK) return FALSE;
    // Set only on success, so Revoke undoes only a registration that took place.
    m_hWnd = pWnd->m_hWnd;
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (m_hWnd) px::win::RevokeDragTarget(m_hWnd);
    // Zeroing the handle makes a second Revoke do nothing.
    m_hWnd = 0;
}

// The default handlers refuse all data; a derived target overrides them to accept it.
DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

void COleDropTarget::OnDragLeave(CWnd*) {}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
