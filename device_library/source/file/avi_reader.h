// The AVI files this library writes (clip export): read for playing their pictures. They are
// recognised by the signature word at the start of the JUNK data at offset 336; the header's
// main fields stand at fixed offsets (frame count 48, width 64, height 68), the video stream's
// handler and rate in its stream header, and the chunks are found through the idx1 index, whose
// offsets count from the start of the file. Sound chunks are not read: AVIs play without sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "container_reader.h"

namespace pallox {

inline constexpr int64_t kAviSignatureOffset = 336;

// Positions are frame numbers; frame n has the timestamp n x 1000 / frames per second, and the
// key frames are those the index flags (every frame of MJPEG). Null for a file without its
// header, its index or any key frame.
std::unique_ptr<ContainerReader> OpenLibraryAvi(const std::string& nativePath);

}  // namespace pallox
