// Drag and drop inside the program, the framework's way: a data source that owns the blocks it
// offers and runs the drag, drop targets registered for windows, and the data object a target
// reads the offered blocks through. Built on the window layer's drag loop (px_drag_loop.h).
#pragma once

#include <memory>

#include "afx_geometry.h"
#include "afx_msgmap.h"
#include "px_drag_loop.h"

class CWnd;

// What a drop target sees of the dragged data, during its call only.
class COleDataObject {
public:
    COleDataObject() = default;
    explicit COleDataObject(const px::win::DragData* data) : data_(data) {}

    BOOL IsDataAvailable(CLIPFORMAT cfFormat) const;
    // A copy of the block offered under the format, which the caller frees (GlobalFree); 0 when
    // there is none.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat) const;

private:
    const px::win::DragData* data_ = nullptr;
};

// Made with new and given up with InternalRelease, which deletes it; it frees the blocks it
// holds.
class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)

public:
    COleDataSource() = default;
    ~COleDataSource() override;
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes the block (GMEM_FIXED or GMEM_MOVEABLE) for the format, freeing one offered before.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal);
    // Frees every block.
    void Empty();
    // Runs the drag from where the mouse is with its button held; the effect of the drop, or
    // DROPEFFECT_NONE when cancelled or refused.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

    DWORD InternalAddRef() { return ++references_; }
    // One reference less; the last deletes the object. Returns the references left.
    DWORD InternalRelease();

private:
    px::win::DragData blocks_;
    DWORD references_ = 1;
};

// A window's drop target: derived classes answer by overriding the handlers. Points are in the
// window's client coordinates.
class COleDropTarget : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropTarget)

public:
    COleDropTarget();
    ~COleDropTarget() override;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // FALSE when the window does not exist, belongs to another thread or has a target already.
    BOOL Register(CWnd* pWnd);
    virtual void Revoke();

    // Answers DROPEFFECT_NONE: the window takes nothing.
    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    // dropEffect is the effect the last answer came to; TRUE when the drop was carried out.
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);

protected:
    HWND m_hWnd = 0;

private:
    class Adapter;
    std::unique_ptr<Adapter> adapter_;
};
