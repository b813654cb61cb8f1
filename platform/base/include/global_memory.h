// Global memory blocks (GlobalAlloc and friends), read-only streams over them, and the task
// allocator (CoTaskMemAlloc), for the data that clipboard-style transfers, shell calls and
// pictures loaded from resources hand around.
//
// An HGLOBAL is a 32-bit id like every other handle, for fixed and moveable blocks alike, so
// GlobalLock is the only way to the memory (a GMEM_FIXED block is never a pointer in disguise).
// Blocks never move. A moveable block counts its locks; a fixed one has none.
#pragma once

#include "wintypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

constexpr DWORD ERROR_NOT_LOCKED = 158;

// 0 with ERROR_INVALID_PARAMETER for flags other than the ones above, or with
// ERROR_NOT_ENOUGH_MEMORY. The memory is zeroed only with GMEM_ZEROINIT.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The block's memory (NULL with ERROR_INVALID_HANDLE for an unknown handle); a moveable block
// counts one more lock.
LPVOID GlobalLock(HGLOBAL hMem);
// Moveable block: one lock less; non-zero while locks remain, else FALSE with ERROR_SUCCESS.
// FALSE with ERROR_NOT_LOCKED when the block holds no lock (always, for a fixed block).
BOOL GlobalUnlock(HGLOBAL hMem);
// NULL on success, locked or not; the handle itself with ERROR_INVALID_HANDLE when unknown.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The size asked for at GlobalAlloc; 0 with ERROR_INVALID_HANDLE for an unknown handle.
SIZE_T GlobalSize(HGLOBAL hMem);

LPVOID CoTaskMemAlloc(SIZE_T cb);
// NULL is accepted.
void CoTaskMemFree(LPVOID pv);

// A stream reading a block from its start. Reference counted: the last Release frees the
// stream (and the block too when it was created to delete it on release).
struct IStream {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Copies up to cb bytes from the current position; S_FALSE when fewer were left.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;

protected:
    ~IStream() = default;
};
using LPSTREAM = IStream*;

// A stream over an existing block (its size from GlobalSize), one reference held by the caller.
// E_INVALIDARG for a null or unknown block (streams that grow a new block are not built).
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
