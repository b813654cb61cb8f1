// The GUID check of a camera being added or edited, against the devices of a map.
#include "core/device_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "core/device_kinds.h"

namespace {

// Each case runs one GUID against the same map of two cameras and a channel. The self pointer
// names the device being edited, whose own GUID is not a clash; null stands for a new camera.
TEST(CheckCameraGuid, RefusesEmptyTooLongAndAnotherDevicesGuid) {
    CTUTKCamera gate, yard;
    gate.SetHost(L"GATE-000001-CAM");
    yard.SetHost(L"YARD-000002-CAM");
    CChannel channel;
    // A channel's host is not a camera GUID, so a camera may use the same text.
    channel.SetHost(L"CHAN-000003-CAM");
    const DeviceMap devices{{10, &gate}, {20, &yard}, {30, &channel}};

    const std::wstring bytes127(127, L'a'), bytes128(128, L'a');
    // The limit of 127 counts UTF-8 bytes, not characters: 42 characters make 126 bytes and pass,
    // 43 make 129 and fail. These strings must outlive the table, which holds only their c_str()
    // pointers.
    const std::wstring cjk126(42, L'\u76d1'), cjk129(43, L'\u76d1');  // 3 bytes each in UTF-8
    const struct {
        const char* name;
        const wchar_t* guid;
        const CIDevice* self;
        GuidProblem problem;
    } cases[] = {
        {"a new GUID", L"NEW-000004-CAM", nullptr, GuidProblem::kNone},
        {"empty", L"", nullptr, GuidProblem::kEmpty},
        {"none", nullptr, nullptr, GuidProblem::kEmpty},
        {"another camera's", L"YARD-000002-CAM", &gate, GuidProblem::kInUse},
        {"a new camera taking one in use", L"GATE-000001-CAM", nullptr, GuidProblem::kInUse},
        {"its own", L"GATE-000001-CAM", &gate, GuidProblem::kNone},
        {"differing in case", L"yard-000002-cam", &gate, GuidProblem::kNone},
        {"a channel's host", L"CHAN-000003-CAM", nullptr, GuidProblem::kNone},
        {"127 bytes", bytes127.c_str(), nullptr, GuidProblem::kNone},
        {"128 bytes", bytes128.c_str(), nullptr, GuidProblem::kTooLong},
        {"126 bytes of CJK", cjk126.c_str(), nullptr, GuidProblem::kNone},
        {"129 bytes of CJK", cjk129.c_str(), nullptr, GuidProblem::kTooLong},
    };
    for (const auto& c : cases) {
        // Names the failing row in the test output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckCameraGuid(devices, c.guid, c.self), c.problem);
    }
}

}  // namespace
