/*
 * Checks a camera's identifier: not empty, at most 127 bytes as UTF-8, and not the host of another
 * device. Channels are passed over, and so is `self`, so an edited camera may keep its own.
 */
#include "core/device_checks.h"

#include <cwchar>

#include "codepage.h"

GuidProblem CheckCameraGuid(const DeviceMap& devices, LPCWSTR guid, const CIDevice* self) {
    if (!guid || !*guid) return GuidProblem::kEmpty;
    if (px::ToUtf8(guid).size() > 127) return GuidProblem::kTooLong;
    for (const auto& [id, device] : devices)
        if (device != self && device->GetType() != kDeviceChannel &&
            std::wcscmp(device->GetHost(), guid) == 0)
            return GuidProblem::kInUse;
    return GuidProblem::kNone;
}
