// The main window's maps with the map tree and the e-map view on the headless backend: pictures
// copied into "Map" and deleted with their maps, ids, names, the refusals (missing, damaged,
// huge and foreign pictures, names too long), rename and Escape, deleting a map with its
// sub-maps, device icons leaving maps, and the view's zoom, fitting and scrolling.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "emap_element.h"
#include "emap_list.h"
#include "emap_tree.h"
#include "emap_view.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/choosers.h"
#include "px_ui_testing/menu_script.h"
#include "px_ui_testing/message_boxes.h"
#include "suite_common_testing/program_folder.h"
#include "win_display.h"

namespace {

using namespace liveview;
using px::ui_testing::ChooserScript;
using px::ui_testing::MenuScript;
using px::ui_testing::MessageBoxScript;
namespace fs = std::filesystem;

// A 24-bit bottom-up BMP of the size; `cut` bytes short of its end.
std::string Bitmap(int width, int height, size_t cut = 0) {
    // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes 12.
    const int stride = (width * 3 + 3) & ~3;
    // Unsigned, so that a huge size wraps in a defined way. For 200000 by 200000 the stride is
    // 600000 and the product 120000000000, which leaves 4035883008 in 32 bits.
    const uint32_t pixels = static_cast<uint32_t>(stride) * static_cast<uint32_t>(height);
    std::string file(54, '\0');
    // Writes the lowest byte first, as BMP headers require, whatever the byte order of the
    // machine.
    auto put = [&file](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, 54 + pixels, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    // From 64 MiB on no pixels are added. The huge picture is therefore a file of just 54 header
    // bytes that claims enormous dimensions.
    if (pixels < (64u << 20)) file.append(pixels, '\x60');
    // The minimum keeps the unsigned subtraction from going below zero when more is cut than the
    // file holds.
    file.resize(file.size() - std::min(cut, file.size()));
    return file;
}

// Goes through fs::path like the names from the directory listing, so the two can be compared.
std::string Narrow(const CString& text) { return fs::path(std::wstring(text.GetString())).string(); }

// Keeps the logged operations in the order of the calls, so tests can check the sequence as well
// as the texts.
class Host : public IEMapHost {
public:
    void LogOperation(const CString& type, const CString& detail) override {
        log.emplace_back(type.GetString(), detail.GetString());
    }
    std::vector<std::pair<std::wstring, std::wstring>> log;
};

// The main window's part: it passes the tree's requests to the map list.
class MapFrame : public CWnd {
public:
    // Not owned. While it is null, every message goes to CWnd.
    CEMapList* maps = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The range test relies on the map tree's message numbers lying without a gap between ADD
        // and OPEN, with no other message among them.
        if (maps && message >= WM_MAPTREE_ADD && message <= WM_MAPTREE_OPEN)
            return maps->OnMapTreeMessage(message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Wires up a frame, a map tree, a map view and the map list under test. Requests take the path
// they have in the program: the tree, or a test in its place, sends a message to the frame, the
// frame hands it to the list, and the list updates the tree, the view and the "Map" folder. Tests
// then look at all of these and at the host's log.
class EMapListTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Gdiplus::GdiplusStartupInput input;
        // GDI+ has to run before the view loads a picture and may stop only after the view is
        // gone, so it is started first and shut down after the windows.
        ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr), Gdiplus::Ok);
        fs::create_directories(folder_.Path() / "pics");
        // Set before the frame is created, so the frame can forward requests from its first
        // message on.
        frame_.maps = &maps_;
        ASSERT_TRUE(frame_.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0));
        ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_EDITLABELS,
                                 CRect(0, 0, 200, 600), &frame_, 20004));
        tree_.SetRequestTarget(frame_.m_hWnd);
        view_ = new CEMapView;
        // The size of both scroll bars is added, so that with the bars showing a client area of
        // exactly 400 by 300 is left. The scroll positions expected later depend on it.
        const CRect area(200, 0, 200 + 400 + ::GetSystemMetrics(SM_CXVSCROLL),
                         300 + ::GetSystemMetrics(SM_CYHSCROLL));
        ASSERT_TRUE(view_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, area, &frame_, 20005));
        maps_.Attach(&tree_, view_);
    }
    void TearDown() override {
        // The maps go first, while the view that is the parent of their icons still exists.
        // Detaching then leaves the list without pointers to the windows destroyed next.
        maps_.FreeEMaps();
        maps_.Attach(nullptr, nullptr);
        view_->DestroyWindow();  // the view deletes itself
        tree_.DestroyWindow();
        frame_.DestroyWindow();
        Gdiplus::GdiplusShutdown(gdiplus_);
        FrameworkTest::TearDown();
    }

    // A file under C:\pics; its Windows path.
    CString Picture(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement.
        std::ofstream(folder_.Path() / "pics" / name, std::ios::binary) << bytes;
        // Widens byte by byte, which is right for ASCII names only.
        return CString(L"C:\\pics\\") + CString(std::wstring(name.begin(), name.end()).c_str());
    }
    // A "Map" folder that does not exist and one that is empty both give an empty set.
    std::set<std::string> MapFolder() const {
        std::set<std::string> files;
        if (fs::exists(folder_.Path() / "Map"))
            for (const auto& entry : fs::directory_iterator(folder_.Path() / "Map"))
                files.insert(entry.path().filename().string());
        return files;
    }
    // Every file below the program folder, the map folder left out.
    std::set<std::string> OtherFiles() const {
        std::set<std::string> files;
        // Directories are listed as well, so a stray folder would show up like a stray file.
        for (const auto& entry : fs::recursive_directory_iterator(folder_.Path()))
            if (entry.path().parent_path().filename() != "Map" && entry.path().filename() != "Map")
                files.insert(entry.path().string());
        return files;
    }
    bool Exists(const EMapNode* map) const {
        return fs::exists(folder_.Path() / "Map" / Narrow(map->pictureFile));
    }
    // Sends the request as the tree would and returns the newest map, which the list keeps at its
    // end. A refusal fails the expectation but does not stop the test, and the result is then the
    // previous map, or null if there is none.
    EMapNode* Add(EMapNode* parent, const CString& path) {
        EXPECT_EQ(frame_.SendMessage(WM_MAPTREE_ADD, reinterpret_cast<WPARAM>(parent),
                                     reinterpret_cast<LPARAM>(path.GetString())),
                  1);
        return maps_.Maps().empty() ? nullptr : maps_.Maps().back().get();
    }
    // Puts an icon straight into the map's elements, which own it; the returned pointer is valid
    // only as long as that entry. Elements are keyed by device, so placing the same device twice
    // on one map replaces the first icon.
    CEMapElement* Place(EMapNode* map, DWORD device, CPoint at) {
        auto element = std::make_unique<CEMapElement>();
        EXPECT_TRUE(element->Create(view_, device, at, L"Camera"));
        CEMapElement* placed = element.get();
        map->elements[device] = std::move(element);
        return placed;
    }
    // Click notifications carry no position, so the mouse pointer itself is moved to the item.
    // Without an item it goes to (100, 580), near the bottom of the 600 high tree, below the few
    // items these tests create.
    void PointAt(HTREEITEM item) {
        CRect rect;
        if (item) {
            // TRUE asks for the rectangle of the text alone, so its centre lies on the label and
            // not on the empty part of the row.
            tree_.GetItemRect(item, &rect, TRUE);
        } else {
            rect = CRect(100, 580, 101, 581);
        }
        CPoint point = rect.CenterPoint();
        tree_.ClientToScreen(&point);
        ::SetCursorPos(point.x, point.y);
    }
    // Delivers the notification to the frame, as the control does with its parent; MFC reflects it
    // to the tree. Pump then handles what was posted meanwhile.
    void Notify(UINT code, HTREEITEM item) {
        PointAt(item);
        NMHDR header{tree_.m_hWnd, 20004, code};
        frame_.SendMessage(WM_NOTIFY, 20004, reinterpret_cast<LPARAM>(&header));
        Pump();
    }

    client::test::ProgramFolder folder_;
    ULONG_PTR gdiplus_ = 0;
    Host host_;
    // Takes the address of host_, which is declared before it and so is destroyed after it.
    CEMapList maps_{&host_};
    MapFrame frame_;
    CMapTree tree_;
    CEMapView* view_ = nullptr;
};

TEST_F(EMapListTest, AddedMapsGetIdsFromTheBaseAndCopiesOfTheirPictures) {
    const std::string bytes = Bitmap(400, 300);
    // Only the last extension is removed for the map's name, so "site plan.v2.BMP" gives "site
    // plan.v2". The copy keeps the extension in its original case.
    EMapNode* site = Add(nullptr, Picture("site plan.v2.BMP", bytes));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->id, 0x40000001u);
    EXPECT_EQ(site->parentId, 0u);
    EXPECT_EQ(site->name, CString(L"site plan.v2"));
    EXPECT_EQ(site->pictureFile.Right(4), CString(L".BMP"));
    ASSERT_TRUE(Exists(site));
    std::ifstream copy(folder_.Path() / "Map" / Narrow(site->pictureFile), std::ios::binary);
    // The copy must equal the source byte for byte; the picture is not encoded again.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), bytes);
    EXPECT_EQ(tree_.GetItemText(site->treeItem), CString(L"site plan.v2"));
    EXPECT_EQ(view_->m_pMap, site);
    EXPECT_EQ(view_->m_nWidth, 400);
    EXPECT_TRUE(site->attributes & kMapShown);

    EMapNode* floor = Add(site, Picture("it's \"floor\" 1.bmp", Bitmap(20, 10)));
    EXPECT_EQ(floor->id, 0x40000002u);
    EXPECT_EQ(floor->parentId, 0x40000001u);
    EXPECT_EQ(floor->name, CString(L"it's \"floor\" 1"));
    EXPECT_EQ(tree_.GetParentItem(floor->treeItem), site->treeItem);
    EXPECT_FALSE(site->attributes & kMapShown);  // the view went on to the new map
    EXPECT_EQ(MapFolder().size(), 2u);
    ASSERT_EQ(host_.log.size(), 2u);
    EXPECT_EQ(host_.log[0].first, L"添加 ");
    EXPECT_EQ(host_.log[0].second, L"添加  电子地图 \"site plan.v2\"");
}

TEST_F(EMapListTest, PicturesThatCannotBeUsedAreRefusedOrShownEmpty) {
    // Taken before any request, so that the comparison at the end shows whatever was left outside
    // the "Map" folder.
    const std::set<std::string> before = OtherFiles();
    {
        // The answer is prepared beforehand, because the message box is modal and SendMessage does
        // not return until it is closed.
        MessageBoxScript boxes;
        boxes.Answer(L"复制文件失败", IDOK);
        EXPECT_EQ(frame_.SendMessage(WM_MAPTREE_ADD, 0, reinterpret_cast<LPARAM>(L"C:\\pics\\gone.bmp")), 0);
    }
    // Names that would not make a picture's copy: refused before anything is made.
    for (const wchar_t* path :
         {L"C:\\pics.jpg\\plan", L"C:\\pics\\plan.png", L"C:\\pics\\..\\x.bmp\\..", L""}) {
        // In the first path the dot belongs to a folder, so the file has no extension. The second
        // has a type that is not accepted, the third ends in ".." and names no file, and the last
        // is empty.
        SCOPED_TRACE(testing::Message() << Narrow(path));
        EXPECT_EQ(frame_.SendMessage(WM_MAPTREE_ADD, 0, reinterpret_cast<LPARAM>(path)), 0);
    }
    EXPECT_EQ(frame_.SendMessage(WM_MAPTREE_ADD, 0, 0), 0);
    EXPECT_TRUE(maps_.Maps().empty());
    EXPECT_EQ(tree_.GetCount(), 0u);
    EXPECT_TRUE(MapFolder().empty());
    EXPECT_TRUE(host_.log.empty());

    // A record that is not the list's names nothing.
    EMapNode stranger;
    // The request carries a bare pointer, so the list must look it up among its own maps before
    // using it.
    EXPECT_EQ(frame_.SendMessage(WM_MAPTREE_DELETE, reinterpret_cast<WPARAM>(&stranger), 0), 0);
    EXPECT_EQ(frame_.SendMessage(WM_MAPTREE_RENAME, reinterpret_cast<WPARAM>(&stranger),
                                 reinterpret_cast<LPARAM>(L"x")),
              0);

    // Copied, but the view has no picture for them: the map shows empty, never the last plan.
    // The refusals took no id.
    EXPECT_EQ(Add(nullptr, Picture("good.bmp", Bitmap(400, 300)))->id, 0x40000001u);
    ASSERT_EQ(view_->m_nWidth, 400);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first file lacks its last 1000 bytes, the second is a header without pixels, and the
    // other two are no pictures at all in spite of their extensions.
    const Case cases[] = {
        {"truncated.bmp", Bitmap(400, 300, 1000)},
        {"huge.bmp", Bitmap(200000, 200000)},
        {"text.gif", "not a picture at all"},
        {"empty.jpg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EMapNode* map = Add(nullptr, Picture(c.name, c.bytes));
        // Copying does not look at the content, so even an unreadable picture gets its file in
        // "Map".
        EXPECT_TRUE(Exists(map));
        EXPECT_EQ(view_->m_pMap, map);
        EXPECT_EQ(view_->m_pPicture, nullptr);
        EXPECT_EQ(view_->m_nWidth, 0);
        EXPECT_EQ(view_->m_nHeight, 0);
        // Going back to the good map makes the width 400 again. The next case's zero then proves
        // that the view was cleared, not that it stayed empty.
        maps_.OnMapTreeOpen(maps_.Maps().front().get());
        EXPECT_EQ(view_->m_nWidth, 400);
    }
    std::set<std::string> after = OtherFiles();
    // The sources written by the test are taken out; whatever else differs from the first listing
    // is a leftover.
    for (const Case& c : cases) after.erase((folder_.Path() / "pics" / c.name).string());
    after.erase((folder_.Path() / "pics" / "good.bmp").string());
    EXPECT_EQ(after, before);
}

TEST_F(EMapListTest, AChangedPictureReplacesTheCopyOnlyOnceCopied) {
    EMapNode* map = Add(nullptr, Picture("plan.bmp", Bitmap(600, 400)));
    // Near the lower right corner of a 600 by 400 picture, so it lies outside the 300 by 200 one
    // that follows. It is then expected at (260, 160), 40 short of each far edge.
    CEMapElement* icon = Place(map, 10, CPoint(590, 390));
    const CString first = map->pictureFile;
    {
        MessageBoxScript boxes;
        boxes.Answer(L"复制文件失败", IDOK);
        EXPECT_EQ(maps_.OnMapTreeChange(map, L"C:\\pics\\missing.gif"), FALSE);
    }
    EXPECT_EQ(map->pictureFile, first);
    EXPECT_TRUE(Exists(map));

    EXPECT_EQ(
        frame_.SendMessage(WM_MAPTREE_CHANGE, reinterpret_cast<WPARAM>(map),
                           reinterpret_cast<LPARAM>(Picture("small.bmp", Bitmap(300, 200)).GetString())),
        1);
    EXPECT_NE(map->pictureFile, first);
    EXPECT_EQ(map->name, CString(L"plan"));
    // Exactly one file: the new copy is there and the old one has been removed.
    EXPECT_EQ(MapFolder(), (std::set<std::string>{Narrow(map->pictureFile)}));
    // The icons are fitted into the new picture.
    EXPECT_EQ(CPoint(icon->m_nX, icon->m_nY), CPoint(260, 160));
    EXPECT_TRUE(icon->IsWindowVisible());
    EXPECT_EQ(host_.log.back().first, L"重新加载");
    EXPECT_EQ(frame_.SendMessage(WM_MAPTREE_CHANGE, 0, reinterpret_cast<LPARAM>(L"C:\\pics\\small.bmp")), 0);
}

TEST_F(EMapListTest, DeletingAMapTakesItsSubMapsIconsAndCopies) {
    // North and south lie below site, and cellar below north. Yard is a separate top-level map
    // that has to survive.
    EMapNode* site = Add(nullptr, Picture("site.bmp", Bitmap(40, 40)));
    EMapNode* north = Add(site, Picture("north.bmp", Bitmap(40, 40)));
    EMapNode* south = Add(site, Picture("south.bmp", Bitmap(40, 40)));
    EMapNode* cellar = Add(north, Picture("cellar.bmp", Bitmap(40, 40)));
    EMapNode* yard = Add(nullptr, Picture("yard.bmp", Bitmap(40, 40)));
    std::vector<HWND> icons;
    // Window handles are kept instead of element pointers, because the elements are destroyed with
    // their maps while a handle can still be asked about.
    for (EMapNode* map : {site, north, south, cellar}) icons.push_back(Place(map, 10, CPoint(5, 5))->m_hWnd);
    // The view shows a map from the branch about to go, so the deletion has to clear the view's
    // pointer as well.
    maps_.OnMapTreeOpen(cellar);
    host_.log.clear();
    {
        MenuScript menus;
        MessageBoxScript boxes;
        // Two rounds of menu and question: the first is cancelled and leaves all five maps, the
        // second is confirmed.
        menus.Pick(ID_MAP_DELETE).Pick(ID_MAP_DELETE);
        boxes.Answer(L"确定删除此地图吗？", IDCANCEL).Answer(L"确定删除此地图吗？", IDOK);
        Notify(NM_RCLICK, site->treeItem);
        EXPECT_EQ(maps_.Maps().size(), 5u);
        Notify(NM_RCLICK, site->treeItem);
    }
    ASSERT_EQ(maps_.Maps().size(), 1u);
    EXPECT_EQ(maps_.Maps().front().get(), yard);
    EXPECT_EQ(tree_.GetCount(), 1u);
    EXPECT_EQ(MapFolder(), (std::set<std::string>{Narrow(yard->pictureFile)}));
    for (const HWND icon : icons) EXPECT_FALSE(::IsWindow(icon));
    EXPECT_EQ(view_->m_pMap, nullptr);
    std::vector<std::wstring> names;
    for (const auto& [type, detail] : host_.log) {
        EXPECT_EQ(type, L"删除");
        names.push_back(detail);
    }
    // Depth first, each map after its sub-maps.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"删除 电子地图 \"cellar\"", L"删除 电子地图 \"south\"",
                                                L"删除 电子地图 \"north\"", L"删除 电子地图 \"site\""}));
}

TEST_F(EMapListTest, ADeepChainOfMapsIsDeletedWithoutRecursion) {
    // Without tree and view the list works alone, so the depth is tested on its records and files
    // only.
    maps_.Attach(nullptr, nullptr);
    EMapNode* top = Add(nullptr, Picture("top.gif", "GIF89a"));
    EMapNode* parent = top;
    // Each new map becomes the parent of the next, giving 1 + 1500 = 1501 maps in one chain. All
    // use the same source, yet each deletion must remove its own copy for the folder to end up
    // empty.
    for (int level = 0; level < 1500; ++level) parent = Add(parent, L"C:\\pics\\top.gif");
    EXPECT_EQ(maps_.Maps().size(), 1501u);
    EXPECT_TRUE(maps_.OnMapTreeDelete(top));
    EXPECT_TRUE(maps_.Maps().empty());
    EXPECT_TRUE(MapFolder().empty());
}

TEST_F(EMapListTest, IconsLeaveEveryMapWithTheirDeviceAndGoFirstWhenTheMapsAreFreed) {
    EMapNode* first = Add(nullptr, Picture("a.bmp", Bitmap(40, 40)));
    EMapNode* second = Add(nullptr, Picture("b.bmp", Bitmap(40, 40)));
    const HWND onFirst = Place(first, 30, CPoint(1, 1))->m_hWnd;
    // The caption is a window of its own beside the icon, so it is checked separately.
    const HWND captionOnSecond = Place(second, 30, CPoint(1, 1))->m_wndCaption.m_hWnd;
    const HWND other = Place(second, 40, CPoint(1, 1))->m_hWnd;
    // Device 30 has an icon on both maps and must leave both; device 40 on the second map stays.
    maps_.RemoveDeviceFromEMaps(30);
    EXPECT_TRUE(first->elements.empty());
    EXPECT_EQ(second->elements.size(), 1u);
    EXPECT_FALSE(::IsWindow(onFirst));
    EXPECT_FALSE(::IsWindow(captionOnSecond));
    EXPECT_TRUE(::IsWindow(other));
    maps_.FreeEMaps();
    EXPECT_FALSE(::IsWindow(other));
    EXPECT_TRUE(maps_.Maps().empty());
}

TEST_F(EMapListTest, TheViewZoomsSwitchesMapsAndScrollsToIcons) {
    EMapNode* plan = Add(nullptr, Picture("plan.bmp", Bitmap(400, 300)));
    EMapNode* wide = Add(nullptr, Picture("wide.bmp", Bitmap(1200, 900)));
    CEMapElement* planIcon = Place(plan, 10, CPoint(10, 10));
    // The zoom is kept in tenths from bit 8 upwards, next to the flags. 15 means 1.5, which turns
    // 400 by 300 into 600 by 450.
    plan->attributes |= kMapOwnZoom | 15 << 8;
    maps_.OnMapTreeOpen(plan);
    EXPECT_EQ(CSize(view_->m_nWidth, view_->m_nHeight), CSize(600, 450));
    EXPECT_EQ(view_->m_bZoomed, 1);
    EXPECT_EQ(view_->GetTotalSize(), CSize(600, 450));
    EXPECT_TRUE(planIcon->IsWindowVisible());
    EXPECT_TRUE(planIcon->m_wndCaption.IsWindowVisible());

    CEMapElement* far = Place(wide, 20, CPoint(900, 30));
    CEMapElement* corner = Place(wide, 21, CPoint(1150, 30));
    corner->m_nShowCaption = 0;
    maps_.OnMapTreeOpen(wide);
    EXPECT_FALSE(planIcon->IsWindowVisible());
    EXPECT_FALSE(planIcon->m_wndCaption.IsWindowVisible());
    EXPECT_FALSE(plan->attributes & kMapShown);
    EXPECT_TRUE(corner->IsWindowVisible());
    EXPECT_FALSE(corner->m_wndCaption.IsWindowVisible());
    // Shown already: nothing is loaded again.
    wide->pictureFile = L"gone.bmp";
    // The file name now leads nowhere, so loading again would lose the picture. The width of 1200
    // shows that the view recognised the map it already had.
    view_->ShowEMap(wide, TRUE, FALSE);
    EXPECT_EQ(view_->m_nWidth, 1200);

    CRect client;
    view_->GetClientRect(&client);
    ASSERT_EQ(client.Size(), CSize(400, 300));
    // The icon is brought to the middle of the 400 wide view: 900 - 200 = 700. Vertically 30 - 150
    // is negative, so the position stays at 0.
    view_->ScrollEMapToElement(wide, far);
    EXPECT_EQ(view_->GetScrollPosition(), CPoint(700, 0));
    // 1150 - 200 would be 950, but the 1200 wide picture can scroll no further than 1200 - 400 =
    // 800.
    view_->ScrollEMapToElement(wide, corner);
    EXPECT_EQ(view_->GetScrollPosition(), CPoint(800, 0));
    view_->ScrollEMapToElement(plan, far);  // not an icon of that map
    EXPECT_EQ(view_->GetScrollPosition(), CPoint(800, 0));
}

TEST_F(EMapListTest, TheTreeChecksChosenFilesAndRenamesUnlessEscaped) {
    // 55 letters and the four characters of ".bmp" make 59.
    const CString name59 = CString(L'n', 55) + L".bmp";
    const CString path59 = Picture(std::string(55, 'n') + ".bmp", Bitmap(40, 40));
    {
        // On empty space only adding is offered; a name of 59 characters is too long to add.
        MenuScript menus;
        ChooserScript choosers;
        MessageBoxScript boxes;
        // Menus, choosers and boxes are used up in order: the first round ends at the long name,
        // the second at the wrong type. Neither may add a map.
        menus.Pick(ID_MAP_ADD).Pick(ID_MAP_ADD);
        choosers.Open({path59.GetString()}).Open({Picture("plan.png", "png").GetString()});
        boxes.Answer(L"文件名过长", IDOK).Answer(L"文件类型不匹配", IDOK);
        Notify(NM_RCLICK, nullptr);
        Notify(NM_RCLICK, nullptr);
        for (const auto& item : menus.Menus()[0].items)
            EXPECT_EQ((item.flags & MF_GRAYED) != 0, item.id != ID_MAP_ADD) << item.id;
        EXPECT_EQ(choosers.Calls()[0].filters.size(), 1u);
    }
    EXPECT_TRUE(maps_.Maps().empty());
    EMapNode* map = Add(nullptr, Picture("plan.bmp", Bitmap(40, 40)));
    {
        // The same name may replace a picture.
        MenuScript menus;
        ChooserScript choosers;
        menus.Pick(ID_MAP_CHANGE);
        choosers.Open({path59.GetString()});
        Notify(NM_RCLICK, map->treeItem);
    }
    EXPECT_EQ(host_.log.back().first, L"重新加载");
    host_.log.clear();

    // Starts the rename from the menu, types into the tree's own edit field and ends with the
    // given key. A failed ASSERT leaves only this lambda, so the checks after the call still run.
    const auto rename = [&](const wchar_t* text, UINT key) {
        MenuScript menus;
        menus.Pick(ID_MAP_RENAME);
        Notify(NM_RCLICK, map->treeItem);
        CEdit* edit = tree_.GetEditControl();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetLimitText(), static_cast<UINT>(CMapTree::kNameLimit));
        edit->SetWindowText(text);
        px::win::InjectKey(key, true);
        // The injected key waits in the message queue; the edit field closes only when it is
        // handled here.
        Pump();
        EXPECT_EQ(tree_.GetEditControl(), nullptr);
    };
    // Escape has to leave the name, the item's text and the log untouched, while Return with the
    // same text changes all three.
    rename(L"Lobby", VK_ESCAPE);
    EXPECT_EQ(map->name, CString(L"plan"));
    EXPECT_EQ(tree_.GetItemText(map->treeItem), CString(L"plan"));
    EXPECT_TRUE(host_.log.empty());
    rename(L"Lobby", VK_RETURN);
    EXPECT_EQ(map->name, CString(L"Lobby"));
    EXPECT_EQ(tree_.GetItemText(map->treeItem), CString(L"Lobby"));
    ASSERT_EQ(host_.log.size(), 1u);
    EXPECT_EQ(host_.log[0].second, L"重新命名 电子地图 \"Lobby\"");

    // A click opens the map.
    Add(nullptr, Picture("other.bmp", Bitmap(40, 40)));
    // Another map was added just before and took over the view, so finding this one there shows
    // that the click opened it.
    Notify(NM_CLICK, map->treeItem);
    EXPECT_EQ(view_->m_pMap, map);
}

}  // namespace
