// Legacy record files: the frames behind 8-byte headers {u32 word, u32 timestamp in ms}, the
// word as in a record file's frame header (length, frame type or sound codec, audio bit). All
// integers little-endian:
//
//   offset  size  content
//   0       4     "RIFF"
//   4       4     u32 file size - 8 (not read)
//   8       8     header of the description frame: a video frame of type 0 (not a picture),
//                 length 347, timestamp 0
//   16      312   zero
//   328     7     the signature word "pvxnrkd"
//   335     28    the stream information of record files (codecs, size, frames per second)
//   363     ...   the frames, each an 8-byte header and its data
//
// There is no index: the key frames are found by scanning, which passes damaged headers over to
// the next plausible one (record::FrameArea); the frames end where the last frame found ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "container_reader.h"
#include "frame_area.h"

namespace pallox {

inline constexpr int64_t kLegacyFrameHeaderSize = 8;
inline constexpr record::HeaderLayout kLegacyHeaders{int(kLegacyFrameHeaderSize), 4, false};
inline constexpr int64_t kLegacyDescriptionAt = 8;
inline constexpr uint32_t kLegacyDescriptionLength = 347;
// The description frame's word: a video frame of type 0 and its length.
inline constexpr uint32_t kLegacyDescriptionWord = kLegacyDescriptionLength << 12;
inline constexpr int64_t kLegacySignatureOffset = 328;
inline constexpr int64_t kLegacyStreamInfoAt = kLegacySignatureOffset + record::kSignatureSize;
inline constexpr int64_t kLegacyFramesAt =
    kLegacyDescriptionAt + kLegacyFrameHeaderSize + kLegacyDescriptionLength;

// Null when the description frame is not there or the file holds no key frame.
std::unique_ptr<ContainerReader> OpenLegacyRecord(const std::string& nativePath);

}  // namespace pallox
