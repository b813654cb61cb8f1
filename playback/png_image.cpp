/*
 * Turns PNG resources of the module into GDI+ images and draws them, whole or in part, scaled to a
 * target rectangle. GDI+ must be started before images are loaded or drawn. A failed load leaves
 * the holder empty, and drawing an empty holder does nothing, so callers may draw without
 * checking.
 */
#include "png_image.h"

#include <cstring>

#include "global_memory.h"
#include "resources.h"

int LoadPngResource(PngImage& holder, UINT resourceId) {
    holder.reset();
    const HINSTANCE module = AfxGetResourceHandle();
    const HRSRC resource = FindResource(module, MAKEINTRESOURCE(resourceId), L"PNG");
    // A missing resource gives size 0 and so null bytes, which lets one test below cover every
    // lookup failure.
    const DWORD size = resource ? SizeofResource(module, resource) : 0;
    const void* bytes = size ? LockResource(LoadResource(module, resource)) : nullptr;
    if (bytes == nullptr) {
        ::MessageBox(0, L"find resouce error", L"", MB_OK);
        return 0;
    }
    // GDI+ reads pictures from streams, and streams are made over movable global memory.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* copy = block ? GlobalLock(block) : nullptr;
    if (copy == nullptr) {
        if (block) GlobalFree(block);
        return 0;
    }
    std::memcpy(copy, bytes, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it with its last reference; only when this
    // call fails must it be freed here.
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return 0;
    }
    const std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
    stream->Release();
    if (image->GetLastStatus() != Gdiplus::Ok) {
        ::MessageBox(0, L"find resouce error", L"", MB_OK);
        return 0;
    }
    holder.reset(image->Clone());
    return 1;
}

void DrawImageEx(const PngImage& holder, HDC dc, int x, int y, int width, int height, int sourceX,
                 int sourceWidth, int sourceHeight) {
    if (!holder) return;
    // Both sizes 0 select the picture's full size. Otherwise sourceX picks a part from a row of
    // pictures: with width 20, sourceX 40 is the third.
    if (sourceWidth == 0 && sourceHeight == 0) {
        sourceWidth = static_cast<int>(holder->GetWidth());
        sourceHeight = static_cast<int>(holder->GetHeight());
    }
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(holder.get(), Gdiplus::Rect(x, y, width, height), sourceX, 0, sourceWidth,
                       sourceHeight, Gdiplus::UnitPixel);
}
