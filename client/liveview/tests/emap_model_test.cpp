// The e-map rules: which chosen files a map takes, the names of the copies, the zoom, fitting
// and the scroll targets of the view.
#include "emap_model.h"

#include <gtest/gtest.h>

namespace {

using namespace liveview;

TEST(EMapModel, PictureNamesAreCheckedForLengthAndType) {
    const CString base58(L'a', 54);
    struct Case {
        CString name;
        UINT add;
        UINT change;
    };
    const Case cases[] = {
        {base58 + L".bmp", 0, 0},
        {base58 + L"b.JPG", 134, 0},  // 59 characters: a new picture only
        {CString(L'a', 60) + L".gif", 134, 0},
        {CString(L'a', 61) + L".GiF", 134, 134},  // 65 characters
        {L"plan.v2.JPG", 0, 0},
        {L"it's \"the\" plan.bmp", 0, 0},
        {L"plan.png", 135, 135},
        {L"plan.jpeg", 135, 135},
        {L"plan", 135, 135},
        {L"", 135, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name.GetLength());
        EXPECT_EQ(CheckPictureName(c.name, kAddNameLimit), c.add);
        EXPECT_EQ(CheckPictureName(c.name, kChangeNameLimit), c.change);
    }
    EXPECT_EQ(FileNameOfPath(L"C:\\pics\\plan.v2.JPG"), CString(L"plan.v2.JPG"));
    EXPECT_EQ(MapNameOf(L"plan.v2.JPG"), CString(L"plan.v2"));
    EXPECT_EQ(ExtensionOf(L"plan.v2.JPG"), CString(L".JPG"));
    EXPECT_EQ(MapNameOf(L"plan"), CString(L"plan"));
    EXPECT_EQ(ExtensionOf(L"plan"), CString());
    EXPECT_EQ(MakePictureFileName(0x1a2b, 0x7fff, L".JPG"), CString(L"1a2b-7fff.JPG"));
}

TEST(EMapModel, ZoomAndFittingKeepIconsOnThePicture) {
    EXPECT_EQ(MapZoom(0), 10);
    EXPECT_EQ(MapZoom(15 << 8), 10);  // a zoom without the bit is not used
    EXPECT_EQ(MapZoom(kMapOwnZoom | 15 << 8), 15);
    EXPECT_EQ(MapZoom(kMapOwnZoom), 10);  // zoom byte 0
    EXPECT_EQ(ZoomedSize(400, 300, 15), CSize(600, 450));
    EXPECT_EQ(ZoomedSize(400, 300, 10), CSize(400, 300));
    EXPECT_EQ(ZoomedSize(3, 3, 5), CSize(1, 1));

    EXPECT_EQ(FitIntoPicture(CPoint(590, 20), CSize(600, 450)), CPoint(560, 20));
    EXPECT_EQ(FitIntoPicture(CPoint(100, 430), CSize(600, 450)), CPoint(100, 410));
    EXPECT_EQ(FitIntoPicture(CPoint(25, 25), CSize(30, 20)), CPoint(0, 0));  // smaller than the margin
    EXPECT_EQ(FitIntoPicture(CPoint(50, 50), CSize(0, 0)), CPoint(0, 0));    // no picture
}

TEST(EMapModel, ScrollTargetsCentreAnIconWhereThePictureAllows) {
    struct Case {
        int x;
        ScrollAxis axis;
        bool inside;
        int target;
    };
    const Case cases[] = {
        {30, {0, 400, 1200, true}, true, 0},
        {900, {0, 400, 1200, true}, false, 700},
        {1150, {0, 400, 1200, true}, false, 800},
        {380, {0, 400, 1200, true}, false, 180},  // within 25 of the edge
        {150, {100, 400, 1200, true}, true, 0},
        {100, {100, 400, 1200, true}, false, 0},  // on the edge: half a client or less goes to 0
        {900, {0, 400, 1200, false}, false, 0},   // no scroll bar
        {900, {0, 400, 300, true}, false, 0},     // a picture narrower than the client
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(IsWellInside(c.x, c.axis), c.inside);
        if (!c.inside) EXPECT_EQ(ScrollTargetFor(c.x, c.axis), c.target);
    }
}

}  // namespace
