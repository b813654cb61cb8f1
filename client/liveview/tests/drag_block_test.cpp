/*
 * Builds drag blocks from device ids and checks which device, if any, they are resolved to. A
 * block is two marker bytes of 0xF8 and the id in four bytes, lowest first. The id must then lead
 * to an online camera or channel in the device map; otherwise the result is null.
 */
#include "drag_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "wall_fixture.h"

namespace liveview {
namespace {

TEST(DragBlock, OnlyAWholeBlockNamingAnOnlineCameraOrChannelIsAccepted) {
    test::FakeDevice camera(10, L"Lobby", nullptr);
    test::FakeDevice channel(20, L"Channel", nullptr);
    channel.SetType(kDeviceChannel);
    test::FakeDevice server(30, L"Server", nullptr);
    server.SetType(kDeviceDvs);
    test::FakeDevice offline(40, L"Offline", nullptr);
    offline.SetConnectState(kConnecting);
    // Id 50 is present with a null pointer, unlike id 11, which is absent.
    const DeviceMap devices{{10, &camera}, {20, &channel}, {30, &server}, {40, &offline}, {50, nullptr}};

    auto block = [](int id) {
        const auto bytes = EncodeDragBlock(id);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        CIDevice* device;
    };
    // Only the second marker is cleared, so a check of the first byte alone would accept this
    // block.
    std::vector<uint8_t> oneMarker = block(10);
    oneMarker[1] = 0;
    std::vector<uint8_t> shorter = block(10);
    shorter.pop_back();
    std::vector<uint8_t> longer = block(20);
    longer.push_back(0x41);
    const Case cases[] = {
        {"camera", block(10), &camera},
        {"channel", block(20), &channel},
        {"trailing bytes", longer, &channel},
        {"video server", block(30), nullptr},
        {"offline camera", block(40), nullptr},
        {"deleted device", block(50), nullptr},
        {"unknown id", block(11), nullptr},
        {"one marker", oneMarker, nullptr},
        {"short", shorter, nullptr},
        {"text", {'h', 'e', 'l', 'l', 'o', '!'}, nullptr},
        {"empty", {}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceptDragBlock(c.bytes.data(), c.bytes.size(), devices), c.device) << c.name;
    // The length claims a whole block, so the null pointer itself must be noticed before it is
    // read.
    EXPECT_EQ(AcceptDragBlock(nullptr, 6, devices), nullptr);
    EXPECT_EQ(block(0x01020304), (std::vector<uint8_t>{0xF8, 0xF8, 4, 3, 2, 1}));
}

}  // namespace
}  // namespace liveview
