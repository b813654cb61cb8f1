// Checks of what an operator types for a camera before anything is written.
#pragma once

#include "core/device.h"
#include "core/registry_references.h"

// Why a camera's GUID (its P2P UID, the host it connects to) cannot be taken.
enum class GuidProblem {
    kNone,
    kEmpty,
    kTooLong,  // more than 127 bytes in UTF-8: the library's field would leave it empty
    kInUse,    // another device that is not a channel has it as its host
};

// `self`: the camera being edited, whose own GUID is no clash; null for a new camera.
GuidProblem CheckCameraGuid(const DeviceMap& devices, LPCWSTR guid, const CIDevice* self);
