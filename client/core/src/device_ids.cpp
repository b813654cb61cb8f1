/*
 * Hands out ids kStep apart above the highest valid id observed, and 0 once the range is used up.
 */
#include "core/device_ids.h"

#include "core/device_events.h"

void DeviceIdAllocator::Observe(int id) {
    if (IsValidDeviceId(id) && id > last_) last_ = id;
}

int DeviceIdAllocator::Next() {
    if (last_ > kMaxDeviceId - kStep) return 0;
    last_ += kStep;
    return last_;
}
