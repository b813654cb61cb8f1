/*
 * Decodes a picture with GDI+, keeps a clone and draws it stretched; a held picture is never
 * replaced.
 */
#include "image_file.h"

BOOL CImageFile::LoadImageFile(LPCTSTR lpszPath) {
    if (image_ || !lpszPath) return FALSE;
    Gdiplus::Image loaded(lpszPath);
    if (loaded.GetLastStatus() != Gdiplus::Ok) return FALSE;
    std::unique_ptr<Gdiplus::Image> copy(loaded.Clone());
    if (!copy || copy->GetLastStatus() != Gdiplus::Ok) return FALSE;
    // Set only after both checks, so a failed load leaves the holder empty and can be retried.
    image_ = std::move(copy);
    return TRUE;
}

void CImageFile::DrawImage(HDC hDC, int x, int y, int nWidth, int nHeight) {
    if (!image_) return;
    Gdiplus::Graphics graphics(hDC);
    graphics.DrawImage(image_.get(), Gdiplus::Rect(x, y, nWidth, nHeight), 0, 0,
                       static_cast<INT>(image_->GetWidth()), static_cast<INT>(image_->GetHeight()),
                       Gdiplus::UnitPixel);
}
