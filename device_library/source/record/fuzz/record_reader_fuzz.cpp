// Record-file header and index reader: any bytes as a file; every frame the reader accepts must
// lie inside the file, the index must lie inside the frames in ascending order (and point at key
// frames when the scan found it), and a walk over the frames ends within the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "record_reader.h"

using namespace pallox::record;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int fd = memfd_create("record", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    RecordReader reader;
    if (reader.Open("/proc/self/fd/" + std::to_string(fd)) != RecordReader::OpenResult::kOk) return 0;
    if (reader.FramesEnd() > reader.FileSize()) std::abort();
    RecordReader::Frame frame;
    std::vector<uint8_t> bytes;
    int64_t previous = kFileHeaderSize - 1;
    for (const IndexEntry& e : reader.Index()) {
        if (e.offset <= previous || e.offset >= reader.FramesEnd()) std::abort();
        previous = e.offset;
        if (!reader.IndexFromTail() &&
            (!reader.ReadFrame(e.offset, &frame, &bytes) || !frame.header.IsKeyFrame()))
            std::abort();
    }
    int64_t offset = kFileHeaderSize;
    while (reader.ReadFrame(offset, &frame, &bytes)) {
        if (RecordReader::NextOffset(frame) > reader.FramesEnd()) std::abort();
        offset = RecordReader::NextOffset(frame);
    }
    FrameWalk walk = reader.Walk();
    walk.Seek(kFileHeaderSize, reader.FramesEnd());
    FrameHeader header;
    while (walk.Next(&header, &bytes))
        if (walk.Position() > reader.FramesEnd()) std::abort();
    return 0;
}
