#include "camsim/link.h"

namespace camsim {

bool ReadExact(DeviceLink& link, int channel, uint8_t* data, int size, std::stop_token stop) {
    int done = 0;
    while (done < size) {
        if (stop.stop_requested()) return false;
        int part = size - done;
        const int result = link.Read(channel, data + done, &part, 200);
        done += part;
        if (result != 0 && result != kLinkTimeout) return false;
    }
    return true;
}

}  // namespace camsim
