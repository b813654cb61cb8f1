// Where a device double-clicked in the tree opens on the pane's wall: the first free position
// unless a tile up to it shows the device already; the selected tile when every shown position
// is taken.
#include "open_video.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "wall_fixture.h"

namespace liveview {
namespace {

using test::FakeDevice;

TEST(OpenDeviceVideo, TheFirstFreePositionOrTheSelectedTile) {
    // Walls by the devices at their shown positions (0: none); then the device opened and what
    // the positions show afterwards.
    struct Case {
        int layout;
        std::vector<int> before;
        int selected;  // position of the selected tile
        int opened;
        bool alreadyShown;
        std::vector<int> after;
    };
    const Case cases[] = {
        {4, {0, 0, 0, 0}, 0, 7, false, {7, 0, 0, 0}},
        {4, {1, 2, 0, 0}, 0, 7, false, {1, 2, 7, 0}},
        {4, {1, 7, 0, 0}, 0, 7, true, {1, 7, 0, 0}},
        // Only the tiles up to the first free one count: a later one moves into the free one.
        {4, {1, 0, 7, 0}, 0, 7, false, {1, 7, 0, 0}},
        {4, {1, 2, 3, 4}, 2, 7, false, {1, 2, 7, 4}},
        // Positions beyond the layout are not looked at.
        {1, {1, 0, 0, 0}, 0, 7, false, {7, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " opened " << c.opened);
        test::FakeHost host;
        test::FakeView view;
        WallSet walls;
        TileWall wall(host, view, walls, 0);
        std::vector<std::unique_ptr<FakeDevice>> devices;
        const auto device = [&](int id) -> FakeDevice* {
            for (const auto& known : devices)
                if (known->GetID() == id) return known.get();
            devices.push_back(std::make_unique<FakeDevice>(id, L"Camera", nullptr));
            host.devices[id] = devices.back().get();
            return devices.back().get();
        };
        wall.SetLayoutCount(4);
        for (int position = 0; position < static_cast<int>(c.before.size()); ++position)
            if (c.before[position]) wall.StartViewAt(device(c.before[position]), position);
        wall.SetLayoutCount(c.layout);
        wall.Select(wall.TileAt(c.selected));

        EXPECT_EQ(OpenDeviceVideo(wall, device(c.opened)), c.alreadyShown);
        std::vector<int> after;
        for (int position = 0; position < static_cast<int>(c.after.size()); ++position) {
            const CIDevice* shown = wall.Current(wall.TileAt(position));
            after.push_back(shown ? shown->GetID() : 0);
        }
        EXPECT_EQ(after, c.after);
    }
    test::FakeHost host;
    test::FakeView view;
    WallSet walls;
    TileWall wall(host, view, walls, 0);
    EXPECT_FALSE(OpenDeviceVideo(wall, nullptr));
    EXPECT_EQ(wall.Current(wall.TileAt(0)), nullptr);
}

}  // namespace
}  // namespace liveview
