// The gallery's pages: each a top-level window showing toolkit classes in a fixed state, for
// screenshots and for trying them by hand.
#pragma once

#include <memory>
#include <string>

#include "afxwin.h"

namespace toolkit_gallery {

class GalleryPage {
public:
    virtual ~GalleryPage() = default;
    // The page's top-level window.
    virtual CWnd& Window() = 0;
};

// The page of that name, shown at (x, y); null for a name no page has.
std::unique_ptr<GalleryPage> MakePage(const std::string& name, int x, int y);
// Pages "docking" and "playback-docking".
std::unique_ptr<GalleryPage> MakeDockingPage(int x, int y);
std::unique_ptr<GalleryPage> MakePlaybackDockingPage(int x, int y);

}  // namespace toolkit_gallery
