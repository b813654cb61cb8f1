#include "global_memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "handle_table.h"

namespace {

struct GlobalBlock {
    GlobalBlock(void* memory, SIZE_T size, bool moveable) : memory(memory), size(size), moveable(moveable) {}
    ~GlobalBlock() { std::free(memory); }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    void* const memory;
    const SIZE_T size;
    const bool moveable;
    std::atomic<int> locks{0};
};

// Clear of the ids of the other handle kinds, so a handle of the wrong kind finds nothing.
HandleTable<GlobalBlock>& Blocks() {
    static HandleTable<GlobalBlock> table(0x40000000u);
    return table;
}

std::shared_ptr<GlobalBlock> FindBlock(HGLOBAL hMem) {
    auto block = Blocks().Get(hMem);
    if (!block) SetLastError(ERROR_INVALID_HANDLE);
    return block;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    if (uFlags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One byte at least, so that even an empty block has an address of its own.
    const SIZE_T bytes = dwBytes ? dwBytes : 1;
    void* memory = (uFlags & GMEM_ZEROINIT) ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return Blocks().Add(std::make_shared<GlobalBlock>(memory, dwBytes, (uFlags & GMEM_MOVEABLE) != 0));
}

LPVOID GlobalLock(HGLOBAL hMem) {
    const auto block = FindBlock(hMem);
    if (!block) return nullptr;
    if (block->moveable) ++block->locks;
    return block->memory;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    const auto block = FindBlock(hMem);
    if (!block) return FALSE;
    int locks = block->locks.load();
    do {
        if (locks == 0) {
            SetLastError(ERROR_NOT_LOCKED);
            return FALSE;
        }
    } while (!block->locks.compare_exchange_weak(locks, locks - 1));
    SetLastError(ERROR_SUCCESS);
    return locks - 1 > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (!Blocks().Remove(hMem)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    return 0;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    const auto block = FindBlock(hMem);
    return block ? block->size : 0;
}

namespace {

class BlockStream final : public IStream {
public:
    BlockStream(HGLOBAL block, bool deleteOnRelease) : block_(block), deleteOnRelease_(deleteOnRelease) {}

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            if (deleteOnRelease_) GlobalFree(block_);
            delete this;
        }
        return left;
    }
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return E_INVALIDARG;
        const auto memory = FindBlock(block_);
        if (!memory) return E_FAIL;  // the block was freed under the stream
        const SIZE_T left = position_ < memory->size ? memory->size - position_ : 0;
        const ULONG count = static_cast<ULONG>(std::min<SIZE_T>(cb, left));
        if (count) std::memcpy(pv, static_cast<const char*>(memory->memory) + position_, count);
        position_ += count;
        if (pcbRead) *pcbRead = count;
        return count == cb ? S_OK : S_FALSE;
    }

private:
    ~BlockStream() = default;

    const HGLOBAL block_;
    const bool deleteOnRelease_;
    std::atomic<ULONG> references_{1};
    SIZE_T position_ = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
    if (!ppstm) return E_INVALIDARG;
    *ppstm = nullptr;
    if (!hGlobal || !Blocks().Get(hGlobal)) return E_INVALIDARG;
    *ppstm = new BlockStream(hGlobal, fDeleteOnRelease != 0);
    return S_OK;
}

LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

void CoTaskMemFree(LPVOID pv) { std::free(pv); }
