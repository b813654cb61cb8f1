// The one source of new device ids, shared by the registry, the channel synchronisation and the
// configuration dialogs: the largest id known + 10, and none once that would pass kMaxDeviceId
// (the id is part of a message number, device_events.h). Ids the program loads or is given are
// observed, so a new id is always above every id in use in this run.
#pragma once

class DeviceIdAllocator {
public:
    static constexpr int kStep = 10;

    // Takes note of an id in use; ids outside 1..kMaxDeviceId are not taken into account.
    void Observe(int id);
    // A new id, 0 when the ids are used up.
    int Next();
    // The largest id known, 0 at first.
    int Last() const { return last_; }

private:
    int last_ = 0;
};
