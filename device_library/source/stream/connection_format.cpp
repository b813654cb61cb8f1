/*
 * Moves the last connection's format into a reference and compares the new connection's first
 * values with it, under one lock because video and audio may be checked from different threads.
 */
#include "connection_format.h"

namespace pallox {

void ConnectionFormat::NewConnection() {
    std::lock_guard lock(lock_);
    // A connection that ended before its first key frame left 0 here, so the older reference
    // stays.
    if (current_.video) {
        reference_.video = current_.video;
        reference_.width = current_.width;
        reference_.height = current_.height;
    }
    if (current_.audio) reference_.audio = current_.audio;
    current_ = {};
}

bool ConnectionFormat::VideoDiffers(uint8_t codec, uint16_t width, uint16_t height) {
    std::lock_guard lock(lock_);
    current_.video = codec;
    current_.width = width;
    current_.height = height;
    return reference_.video &&
           (reference_.video != codec || reference_.width != width || reference_.height != height);
}

bool ConnectionFormat::AudioDiffers(uint8_t codec) {
    std::lock_guard lock(lock_);
    current_.audio = codec;
    return reference_.audio && reference_.audio != codec;
}

}  // namespace pallox
