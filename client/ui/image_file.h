// A holder of one picture loaded with GDI+ (the tab window's strip buttons draw theirs with it).
#pragma once

#include <memory>

#include "afxwin.h"
#include "gdiplus.h"

class CImageFile {
public:
    CImageFile() = default;
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    // Loads the picture (a Windows path). FALSE, and nothing changes, when a picture is already
    // held or the file is missing or no picture; GDI+ must be started.
    BOOL LoadImageFile(LPCTSTR lpszPath);
    // The whole picture stretched into the rectangle; nothing without one.
    void DrawImage(HDC hDC, int x, int y, int nWidth, int nHeight);
    BOOL HasImage() const { return image_ != nullptr; }

private:
    std::unique_ptr<Gdiplus::Image> image_;
};
