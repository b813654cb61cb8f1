// Page "menus" of the toolkit gallery (registered in MakePage).
#pragma once

#include <memory>

#include "gallery_page.h"

namespace toolkit_gallery {

// A frame with the sample main menu on the menu bar, the cool menu manager, the tool bar with
// its load meter in a rebar, and a context menu of owner-drawn items on a right click.
std::unique_ptr<GalleryPage> MakeMenusPage(int x, int y);

}  // namespace toolkit_gallery
