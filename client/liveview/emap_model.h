// The e-map records and the rules around them: which picture files a map may take, the names of
// their copies in the "Map" folder, a map's zoom, and where the view fits and scrolls to its
// device icons.
#pragma once

#include <map>
#include <memory>

#include "afxwin.h"
#include "cstring.h"
#include "emap_element.h"

namespace liveview {

// Attribute bits of a map.
inline constexpr DWORD kMapShown = 0x1;
inline constexpr DWORD kMapOwnZoom = 0x4;
// Zoom in tenths: 10 is 100 %.
inline constexpr int kDefaultZoom = 10;
// The first map of a run takes the next id after this.
inline constexpr DWORD kMapIdBase = 0x40000000;
// File names the chooser may give: at most this many characters to add a map, to change one.
inline constexpr int kAddNameLimit = 58;
inline constexpr int kChangeNameLimit = 64;
// Fitting keeps an icon this far inside the right and bottom edges of the picture.
inline constexpr int kFitMargin = 40;

// One map: its picture, its place in the tree and the device icons on it.
struct EMapNode {
    DWORD attributes = 0;  // kMapShown, kMapOwnZoom; the zoom in the second byte
    DWORD parentId = 0;    // 0 at the top of the tree
    CString name;
    CString pictureFile;  // the copy's name in the "Map" folder
    DWORD id = 0;
    HTREEITEM treeItem = nullptr;
    // The device icons by device id; their windows are destroyed before they are freed.
    std::map<DWORD, std::unique_ptr<CEMapElement>> elements;
};

// The part of a Windows path after its last backslash.
CString FileNameOfPath(const CString& path);
// The name up to its last dot, and the rest from that dot on (empty without a dot).
CString MapNameOf(const CString& fileName);
CString ExtensionOf(const CString& fileName);

// 0 when a chosen file may become a map's picture; otherwise the string to show: 134 for a name
// longer than `limit` characters, 135 for an extension other than .bmp, .jpg or .gif (any case).
UINT CheckPictureName(const CString& fileName, int limit);
// The copy's name: "%x-%x%s" of the tick count, a random number and the extension.
CString MakePictureFileName(DWORD tick, int random, const CString& extension);
// The copy's Windows path in the "Map" folder beside the program.
CString MapPicturePath(const CString& pictureFile);

// The zoom a map is shown at: its own when it has one (0 meaning 10), else 10.
int MapZoom(DWORD attributes);
// The picture's size at the zoom, truncated.
CSize ZoomedSize(UINT width, UINT height, int zoom);
// An icon's place after fitting into a picture of that size: at least kFitMargin inside its
// right and bottom edges, never left of or above it.
CPoint FitIntoPicture(CPoint position, CSize picture);

// Where the view scrolls to bring an icon at `position` (picture pixels) into sight: the
// current position when the icon is well inside the client area, else the icon centred where
// the picture allows it. One call per axis.
struct ScrollAxis {
    int position = 0;  // the scroll position now
    int client = 0;    // the client size
    int total = 0;     // the picture's size
    bool bar = false;  // the view has that scroll bar
};
bool IsWellInside(int position, const ScrollAxis& axis);
int ScrollTargetFor(int position, const ScrollAxis& axis);

}  // namespace liveview
