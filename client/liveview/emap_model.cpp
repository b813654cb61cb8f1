/*
 * Holds the rules that the tree, the list and the view share: splitting and checking file names,
 * naming picture copies, and computing zoom, fit and scroll targets. The functions keep no state,
 * and all but MapPicturePath, which asks for the program's folder, depend on their arguments
 * alone.
 */
#include "emap_model.h"

#include <algorithm>

#include "common/helpers.h"

namespace liveview {

CString FileNameOfPath(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

CString MapNameOf(const CString& fileName) {
    const int dot = fileName.ReverseFind(L'.');
    return dot < 0 ? fileName : fileName.Left(dot);
}

CString ExtensionOf(const CString& fileName) {
    const int dot = fileName.ReverseFind(L'.');
    return dot < 0 ? CString() : fileName.Mid(dot);
}

UINT CheckPictureName(const CString& fileName, int limit) {
    constexpr UINT kTooLong = 134;
    constexpr UINT kWrongType = 135;
    if (fileName.GetLength() > limit) return kTooLong;
    // Exactly the last four characters are compared, so .jpeg is refused.
    CString extension = fileName.Right(4);
    extension.MakeUpper();
    return extension == L".BMP" || extension == L".JPG" || extension == L".GIF" ? 0 : kWrongType;
}

CString MakePictureFileName(DWORD tick, int random, const CString& extension) {
    CString name;
    name.Format(L"%x-%x%s", static_cast<unsigned>(tick), static_cast<unsigned>(random),
                extension.GetString());
    return name;
}

CString MapPicturePath(const CString& pictureFile) {
    CString path;
    // No separator is written before Map, so GetAppPath() has to end in a backslash.
    path.Format(L"%sMap\\%s", GetAppPath().GetString(), pictureFile.GetString());
    return path;
}

int MapZoom(DWORD attributes) {
    if (!(attributes & kMapOwnZoom)) return kDefaultZoom;
    // Attributes 0x0F04 have the own-zoom bit and 15 in the second byte, which is 150 %.
    const int zoom = static_cast<int>((attributes >> 8) & 0xFF);
    return zoom ? zoom : kDefaultZoom;
}

CSize ZoomedSize(UINT width, UINT height, int zoom) {
    const float scale = static_cast<float>(zoom) / 10.0F;
    return {static_cast<int>(static_cast<float>(width) * scale),
            static_cast<int>(static_cast<float>(height) * scale)};
}

CPoint FitIntoPicture(CPoint position, CSize picture) {
    return {std::max(0, std::min<int>(position.x, picture.cx - kFitMargin)),
            std::max(0, std::min<int>(position.y, picture.cy - kFitMargin))};
}

bool IsWellInside(int position, const ScrollAxis& axis) {
    constexpr int kEdge = 25;
    return position > axis.position && position < axis.position + axis.client - kEdge;
}

// With a client size of 400 and a total of 1000, position 150 gives 0, 500 gives 300, and 900
// gives the end, 600.
int ScrollTargetFor(int position, const ScrollAxis& axis) {
    const int half = axis.client / 2;
    if (!axis.bar || position <= half) return 0;
    if (position < axis.total - half) return position - half;
    return std::max(0, axis.total - axis.client);
}

}  // namespace liveview
