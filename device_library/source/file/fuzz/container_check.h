// What the file player asks of a container reader, on any bytes as a file: open, read every
// frame, seek to a few times and read on. A reader that opens has key frames; every pass over
// the frames ends, and gives no more frames than the file has bytes (each frame takes at least
// one header or index entry of its own).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "container_reader.h"

namespace pallox {

using OpenReader = std::unique_ptr<ContainerReader> (*)(const std::string& nativePath);

inline void CheckContainer(OpenReader open, const uint8_t* data, size_t size) {
    static const int fd = memfd_create("container", 0);
    if (fd < 0) return;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return;
    const std::unique_ptr<ContainerReader> reader = open("/proc/self/fd/" + std::to_string(fd));
    if (!reader) return;
    const uint32_t base = reader->BaseTimestamp();
    const uint32_t middle = base + reader->TotalSeconds() / 2 * 1000;
    const uint32_t seeks[] = {base, middle, 0, 0xFFFFFFFF, base + reader->TotalSeconds() * 1000};
    ContainerReader::Frame frame;
    std::vector<uint8_t> bytes;
    auto readAll = [&] {
        size_t frames = 0;
        while (reader->ReadNext(&frame, &bytes)) {
            if (++frames > size) __builtin_trap();
        }
    };
    readAll();
    for (const uint32_t timestamp : seeks) {
        reader->SeekToKeyFrame(timestamp);
        readAll();
    }
}

}  // namespace pallox
