// The device tree: building it from the map, adding, inserting synchronised channels in order,
// renaming, state images and deleting, each found through the id index; 2 000 cameras in one
// sibling list are found and deleted without deep recursion.
#include "device_tree.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/language.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/framework_test.h"
#include "suite_common_testing/program_folder.h"
#include "tree_images.h"
#include "wall_fixture.h"

namespace {

using liveview::test::FakeChannel;
using liveview::test::FakeDevice;
using liveview::test::FakeServer;

// Each test gets a fresh program folder, a hidden popup window and a tree created as its child.
// The tree control needs a real parent, so SetUp stops at the first window that fails to be
// created, and TearDown destroys the child before the parent.
class DeviceTreeTest : public px::mfc::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(host_.CreateEx(0, nullptr, L"host", WS_POPUP, 0, 0, 300, 400, 0, 0));
        ASSERT_TRUE(tree_.Create(WS_CHILD | TVS_HASLINES, CRect(0, 0, 300, 400), &host_, 20002));
    }
    void TearDown() override {
        tree_.DestroyWindow();
        host_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    // Checks in passing that an item shows the same picture selected and unselected. Both numbers
    // start at -1, so an item whose picture cannot be read gives -1.
    int Image(HTREEITEM item) {
        int image = -1, selected = -1;
        tree_.GetItemImage(item, image, selected);
        EXPECT_EQ(image, selected);
        return image;
    }
    // Collects the direct children only, in the order the control holds them, so a comparison with
    // a vector tests the order as well as the names.
    std::vector<std::wstring> Children(HTREEITEM parent) {
        std::vector<std::wstring> names;
        for (HTREEITEM child = tree_.GetChildItem(parent); child; child = tree_.GetNextSiblingItem(child))
            names.emplace_back(tree_.GetItemText(child).GetString());
        return names;
    }

    client::test::ProgramFolder folder_;
    CWnd host_;
    CDragTreeCtrl tree_;
};

TEST_F(DeviceTreeTest, LoadingPutsCamerasUnderTheirRootAndServersWithTheirChannels) {
    FakeDevice lobby(10, L"Lobby", nullptr);
    FakeDevice gate(30, L"Gate", nullptr);
    FakeServer server(20, L"Server", kDeviceDvs);
    FakeChannel first(21, L"Ch1", &server, 1);
    FakeChannel second(22, L"Ch2", &server, 2);
    // The null stands for a channel slot without an object. Loading has to pass over it, which is
    // why just Ch1 and Ch2 are expected below the server.
    server.channels = {&first, nullptr, &second};
    const DeviceMap devices{{10, &lobby}, {20, &server}, {21, &first}, {22, &second}, {30, &gate}};
    tree_.LoadDevices(devices);

    EXPECT_NE(tree_.GetImageList(TVSIL_NORMAL), nullptr);
    const HTREEITEM root = tree_.GetRootItem();
    EXPECT_EQ(tree_.GetItemText(root), CString(LoadLangString(IDS_IP_CAMERA)));
    EXPECT_EQ(Image(root), CDragTreeCtrl::kRootImage);
    EXPECT_EQ(Children(root), (std::vector<std::wstring>{L"Lobby", L"Gate"}));
    // The server has no root of its own: it stands at the top level after the camera root.
    const HTREEITEM serverItem = tree_.FindDeviceItem(&server);
    ASSERT_NE(serverItem, nullptr);
    EXPECT_EQ(tree_.GetParentItem(serverItem), nullptr);
    EXPECT_EQ(Children(serverItem), (std::vector<std::wstring>{L"Ch1", L"Ch2"}));
    EXPECT_EQ(Image(serverItem), 1);
    EXPECT_EQ(Image(tree_.FindDeviceItem(&first)), 2);
    // Indices are given to top-level devices only: lobby (id 10) gets 0, server (20) gets 1 and
    // gate (30) gets 2. Had the channels 21 and 22 taken indices, gate would come later.
    EXPECT_EQ(lobby.GetWindowIndex(), 0);
    EXPECT_EQ(server.GetWindowIndex(), 1);
    EXPECT_EQ(gate.GetWindowIndex(), 2);
}

TEST_F(DeviceTreeTest, ChangesFindTheirItemAndDeletedDevicesAreGone) {
    tree_.LoadDevices({});
    FakeServer nvr(40, L"Vault", kDeviceNvr);
    FakeChannel one(41, L"One", &nvr, 1);
    FakeChannel three(43, L"Three", &nvr, 3);
    nvr.channels = {&one, &three};
    // The states are set before the server is added, so the pictures checked below must come from
    // the state each channel already has and not from a later SetDeviceState call.
    one.SetConnectState(kOnline);
    three.SetConnectState(kConnecting);
    ASSERT_NE(tree_.AddDevice(&nvr), nullptr);
    EXPECT_EQ(Image(tree_.FindDeviceItem(&one)), liveview::kItemImageOnline);
    EXPECT_EQ(Image(tree_.FindDeviceItem(&three)), liveview::kItemImageConnecting);

    FakeChannel two(42, L"Two", &nvr, 2);
    // Zero has the highest id of the four channels, 49, and is inserted last, yet is expected
    // first. Channel numbers 0, 1, 2, 3 decide the order, not ids or the time of insertion.
    FakeChannel zero(40 + 9, L"Zero", &nvr, 0);
    ASSERT_NE(tree_.InsertDevice(&two), nullptr);
    ASSERT_NE(tree_.InsertDevice(&zero), nullptr);
    EXPECT_EQ(Children(tree_.FindDeviceItem(&nvr)),
              (std::vector<std::wstring>{L"Zero", L"One", L"Two", L"Three"}));

    FakeDevice lobby(10, L"Lobby", nullptr);
    ASSERT_NE(tree_.AddDevice(&lobby), nullptr);
    lobby.SetName(L"Hall");
    EXPECT_EQ(tree_.GetItemText(tree_.UpdateDeviceName(&lobby)), CString(L"Hall"));
    lobby.SetConnectState(kOnline);
    // The picture follows what the device itself reports: online here, playing once its view is
    // set to 0 below.
    tree_.SetDeviceState(&lobby, 7);
    EXPECT_EQ(Image(tree_.FindDeviceItem(&lobby)), liveview::kItemImageOnline);
    lobby.view = 0;  // playing
    tree_.SetDeviceState(&lobby, 9);
    EXPECT_EQ(Image(tree_.FindDeviceItem(&lobby)), liveview::kItemImagePlaying);

    EXPECT_TRUE(tree_.DeleteDevice(&nvr));
    // The casts give the list one element type, since a server pointer and channel pointers would
    // not deduce to one. The channel inserted after loading must leave the index with its parent
    // too.
    for (const CIDevice* gone : {static_cast<const CIDevice*>(&nvr), static_cast<const CIDevice*>(&one),
                                 static_cast<const CIDevice*>(&two)})
        EXPECT_EQ(tree_.FindDeviceItem(gone), nullptr);
    EXPECT_FALSE(tree_.DeleteDevice(&nvr));
    EXPECT_EQ(tree_.UpdateDeviceName(&one), nullptr);
    tree_.SetDeviceState(&one, 7);  // nothing to do
    // Another object with a known id is not that id's device.
    FakeDevice impostor(10, L"Impostor", nullptr);
    EXPECT_EQ(tree_.FindDeviceItem(&impostor), nullptr);
    EXPECT_EQ(tree_.FindDeviceItem(nullptr), nullptr);
}

TEST_F(DeviceTreeTest, ThousandsOfSiblingsAreFoundAndDeleted) {
    std::vector<std::unique_ptr<FakeDevice>> cameras;
    DeviceMap devices;
    for (int id = 1; id <= 2000; ++id) {
        // The vector owns the cameras while the map holds plain pointers, so the vector has to
        // outlive each use of the map.
        cameras.push_back(std::make_unique<FakeDevice>(id * 10, L"Camera", nullptr));
        devices[id * 10] = cameras.back().get();
    }
    tree_.LoadDevices(devices);
    EXPECT_NE(tree_.FindDeviceItem(cameras.back().get()), nullptr);
    for (const auto& camera : cameras) EXPECT_TRUE(tree_.DeleteDevice(camera.get()));
    EXPECT_EQ(tree_.GetChildItem(tree_.GetRootItem()), nullptr);
}

}  // namespace
