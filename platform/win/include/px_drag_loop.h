// Drag and drop inside one program: windows register a drop target, and a drag runs the nested
// loop (px_modal_loop.h) with the mouse captured, asking the target under the mouse what the
// dragged data would do there. There are no drops from or into other processes.
//
// The loop, for each mouse move and each change of Shift or Ctrl, looks for the window under
// the mouse and up its parents for a target registered by this thread, and tells the targets
// DragEnter / DragOver / DragLeave. A target's answer is made one the source allows before
// anything acts on it (NormalizeDropEffect); the cursor shows it. Releasing the button that
// started the drag drops on the target when its answer is not DROPEFFECT_NONE; Esc, the other
// button, the loss of the capture or WM_QUIT cancel, and the target hears DragLeave.
//
// The data travels as clipboard formats, each a global memory block the source keeps; the
// targets read it during their calls only. Blocks carry data, never object addresses.
#pragma once

#include <map>

#include "winuser.h"

using CLIPFORMAT = WORD;
constexpr CLIPFORMAT CF_TEXT = 1;

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);

namespace px::win {

// What is dragged: blocks by clipboard format, owned by the source.
using DragData = std::map<CLIPFORMAT, HGLOBAL>;

// A window's side of a drag. Points are in screen coordinates, key states MK_* flags. Drop
// gets the effect its last answer came to and returns the effect carried out (none: refused).
class DragTarget {
public:
    virtual ~DragTarget() = default;
    virtual DROPEFFECT DragEnter(HWND hwnd, const DragData& data, DWORD keyState, POINT point) = 0;
    virtual DROPEFFECT DragOver(HWND hwnd, const DragData& data, DWORD keyState, POINT point) = 0;
    virtual void DragLeave(HWND hwnd) = 0;
    virtual DROPEFFECT Drop(HWND hwnd, const DragData& data, DWORD keyState, POINT point,
                            DROPEFFECT effect) = 0;
};

// The target must outlive its registration. DRAGDROP_E_INVALIDHWND for a window that does not
// exist or belongs to another thread, DRAGDROP_E_ALREADYREGISTERED when the window has one.
// A destroyed window's registration is forgotten.
HRESULT RegisterDragTarget(HWND hwnd, DragTarget* target);
// DRAGDROP_E_NOTREGISTERED when the window has none.
HRESULT RevokeDragTarget(HWND hwnd);

// The answer as the source allows it: an allowed effect stays, move becomes copy and copy
// becomes move when only the other is allowed, anything else is none.
DROPEFFECT NormalizeDropEffect(DROPEFFECT answer, DROPEFFECT allowed);

// Runs the drag until a drop or a cancel: DRAGDROP_S_DROP with the target's answer to the drop
// (normalised; none when it refused), or DRAGDROP_S_CANCEL with DROPEFFECT_NONE, also when the
// button was released where no target accepts.
HRESULT RunDragLoop(const DragData& data, DROPEFFECT allowed, DROPEFFECT* effect);

// Nothing to start or stop: drags never leave the process.
inline HRESULT OleInitialize(LPVOID) { return S_OK; }
inline void OleUninitialize() {}

// The cursor the loop shows for an effect (none, copy, move), made by the layer itself.
HCURSOR DragCursor(DROPEFFECT effect);

}  // namespace px::win
