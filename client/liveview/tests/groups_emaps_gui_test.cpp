// The group tree, the map tree and the e-map view, and the group property dialog, on the sdl
// backend on a real X server (Xvfb in CI), saved as screenshots/ostrel_groups_and_maps.png and
// screenshots/ostrel_group_property.png in the test folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "emap_list.h"
#include "emap_tree.h"
#include "emap_view.h"
#include "group_tree.h"
#include "live_view_host.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/menu_script.h"
#include "suite_common_testing/program_folder.h"
#include "wall_fixture.h"
#include "win_display.h"

namespace {

namespace fs = std::filesystem;
using liveview::test::FakeDevice;

// Serves both the group tree and the map list, so one object can be handed to either constructor.
// The member devices is declared before references because references is constructed from it;
// swapping the two would pass a map that doesn't exist yet.
class Host : public liveview::IGroupHost, public liveview::IEMapHost {
public:
    Host() : references(devices) {}
    CRegistryReferences& References() override { return references; }
    const DeviceMap& Devices() const override { return devices; }
    int PlayMode() const override { return liveview::kPlayFree; }
    int MonitorCount() const override { return 2; }
    void OpenGroup(int) override {}
    void TourToGroup(int) override {}
    void LogOperation(const CString&, const CString&) override {}

    DeviceMap devices;
    CRegistryReferences references;
};

class MapFrame : public CWnd {
public:
    // Null until the test sets it, so messages that arrive before then go straight to CWnd.
    liveview::CEMapList* maps = nullptr;

protected:
    // Hands the map tree's requests to the map list, whose return value becomes the message's
    // result. The check is a range, so it relies on the WM_MAPTREE_ values lying together between
    // ADD and OPEN.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (maps && message >= liveview::WM_MAPTREE_ADD && message <= liveview::WM_MAPTREE_OPEN)
            return maps->OnMapTreeMessage(message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A plan: light walls on a pale ground, 600 x 400 as a 24-bit BMP.
std::string Plan() {
    // The stride is 1800 bytes, a multiple of four, so the rows need no padding. BMP rows are
    // aligned to four bytes, and a width such as 601 would need filler added after each row.
    const int width = 600, height = 400, stride = width * 3;
    // 14 bytes of file header and 40 of info header. Fields not set below stay zero, which for the
    // compression field means plain uncompressed pixels.
    std::string file(54, '\0');
    // Writes a 32-bit value low byte first, as BMP stores numbers.
    auto put = [&file](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // Total file size: 54 + 1800 * 400 = 720054 bytes.
    put(2, 54 + stride * height);
    put(10, 54);
    put(14, 40);
    put(18, width);
    put(22, height);
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Walls are 6 pixels thick and repeat every 200, so vertical ones cover x = 0-5,
            // 200-205 and 400-405. With a positive height the first row written is the bottom of
            // the picture.
            const bool wall = x % 200 < 6 || y % 200 < 6;
            // One value for blue, green and red gives a grey, so channel order doesn't matter.
            file.append(3, wall ? '\x50' : '\xE0');
        }
    return file;
}

class GroupsEmapsGui : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // A skip in SetUp also keeps the test body from running, so a machine without a display
        // reports a skip, not a failure.
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        ASSERT_TRUE(px::win::SelectDisplayBackend("sdl"));
        // An empty name stands for a dummy file "x", whose parent is the screenshots folder
        // itself.
        fs::create_directories(Picture("").parent_path());
    }
    static fs::path Picture(const std::string& name) {
        return fs::current_path() / "screenshots" / (name.empty() ? "x" : name + ".png");
    }

    client::test::ProgramFolder folder_;
};

TEST_F(GroupsEmapsGui, TheTreesAndTheViewAndThePropertyDialog) {
    Host host;
    // Owns the devices; host.devices holds plain pointers to them, under the ids 10, 20, 30 and 40
    // that the groups' member lists use.
    std::vector<std::unique_ptr<FakeDevice>> cameras;
    const wchar_t* names[] = {L"Lobby", L"Gate", L"大门", L"Back door"};
    for (int i = 0; i < 4; ++i) {
        cameras.push_back(std::make_unique<FakeDevice>((i + 1) * 10, names[i], nullptr));
        host.devices[(i + 1) * 10] = cameras.back().get();
    }
    host.references.m_groups[0].members = {10, 20, 30};
    wcscpy(host.references.m_groups[0].GroupName, L"Entrance");
    host.references.m_groups[11].members = {40};
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the map list opens it as C:\plan.bmp.
    std::ofstream(folder_.Path() / "plan.bmp", std::ios::binary) << Plan();

    ULONG_PTR gdiplus = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr), Gdiplus::Ok);
    {
        // The inner block makes the map list, trees and frame go away before GdiplusShutdown. The
        // list is declared before the frame, so it outlives the window that forwards messages to
        // it.
        liveview::CEMapList maps(&host);
        MapFrame frame;
        frame.maps = &maps;
        ASSERT_TRUE(frame.CreateEx(0, nullptr, L"groups and maps", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                   0, 900, 560, 0, 0));
        const DWORD style =
            WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
        liveview::CGroupTree groups(&host);
        ASSERT_TRUE(groups.Create(style, CRect(0, 0, 240, 380), &frame, 20003));
        liveview::CMapTree mapTree;
        ASSERT_TRUE(mapTree.Create(style | TVS_EDITLABELS, CRect(0, 382, 240, 560), &frame, 20004));
        // Requests go to the frame, whose WindowProc passes them to the map list.
        mapTree.SetRequestTarget(frame.m_hWnd);
        // Made with new, unlike the trees, and not deleted here: DestroyWindow below is the last
        // use of this pointer.
        auto* view = new liveview::CEMapView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(242, 0, 900, 560),
                                 &frame, 20005));
        maps.Attach(&mapTree, view);
        groups.Rebuild();
        groups.Expand(groups.GetGroupItem(0, 0), TVE_EXPAND);
        groups.Expand(groups.GetGroupItem(1, 1), TVE_EXPAND);
        // A null parent puts the first map at the top level; the second add names that map as its
        // parent, so the tree shows a nested one.
        ASSERT_TRUE(maps.OnMapTreeAdd(nullptr, L"C:\\plan.bmp"));
        ASSERT_TRUE(maps.OnMapTreeAdd(maps.Maps().front().get(), L"C:\\plan.bmp"));
        // 600 is the width written into the BMP header, so this shows that the file was found and
        // decoded.
        EXPECT_EQ(view->m_nWidth, 600);
        Pump();
        ::RedrawWindow(frame.m_hWnd, nullptr, 0,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // Queued messages are handled first, then everything is painted synchronously, then the
        // drawing is flushed, so that the saved image holds finished windows.
        px::win::FlushDisplay();
        EXPECT_TRUE(px::win::SaveWindowPng(frame.m_hWnd, Picture("ostrel_groups_and_maps").string()));

        // The property dialog of the first group, as its menu opens it.
        px::ui_testing::DialogDriver driver;
        // Registered before the right click, because the handler has to run while the dialog is
        // open, inside the SendMessage below.
        driver.OnDialogShown(IDD_GROUP_PROPERTY, [this](px::ui_testing::DialogActions& dialog) {
            ::RedrawWindow(dialog.Dialog(), nullptr, 0,
                           RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            px::win::FlushDisplay();
            EXPECT_TRUE(px::win::SaveWindowPng(dialog.Dialog(), Picture("ostrel_group_property").string()));
            // Ends the dialog so that the SendMessage call can return; cancelling leaves the group
            // unedited.
            dialog.End(IDCANCEL);
        });
        px::ui_testing::MenuScript menus;
        // The choice is set up in advance, since the menu opens during the notification and nobody
        // is there to pick from it.
        menus.Pick(ID_GROUP_PROPERTIES);
        CRect item;
        groups.GetItemRect(groups.GetGroupItem(0, 0), &item, TRUE);
        CPoint point = item.CenterPoint();
        groups.ClientToScreen(&point);
        ::SetCursorPos(point.x, point.y);
        // An NMHDR carries no coordinates, so the cursor was first put on the middle of the
        // group's label. The id 20003 must match the one given to the group tree in Create.
        NMHDR header{groups.m_hWnd, 20003, static_cast<UINT>(NM_RCLICK)};
        frame.SendMessage(WM_NOTIFY, 20003, reinterpret_cast<LPARAM>(&header));
        Pump();
        // Maps are freed while the view is still attached and alive; then the list lets go of tree
        // and view before their windows are destroyed.
        maps.FreeEMaps();
        maps.Attach(nullptr, nullptr);
        view->DestroyWindow();
        frame.DestroyWindow();
    }
    Gdiplus::GdiplusShutdown(gdiplus);
    // file_size throws when a file is missing, so a picture that was not saved fails the test as
    // surely as an empty one.
    for (const char* name : {"ostrel_groups_and_maps", "ostrel_group_property"})
        EXPECT_GT(fs::file_size(Picture(name)), 0u) << name;
}

}  // namespace
