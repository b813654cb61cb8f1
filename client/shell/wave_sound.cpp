/*
 * Reads a wave file whole into memory, checks it there and plays it from that buffer; loading
 * always stops the current sound and drops the old image first.
 */
#include "wave_sound.h"

#include <fstream>
#include <iterator>

#include "mmsystem.h"
#include "volumes.h"
#include "wave_file.h"

BOOL CWaveSound::LoadFile(LPCTSTR path) {
    Stop();
    std::ifstream in(px::NativePath(path), std::ios::binary | std::ios::ate);
    if (!in) return FALSE;
    const std::streamoff size = in.tellg();
    // The least size guarantees a full header for DeclaredWaveSize, and the limit is applied
    // before memory is taken.
    if (size < static_cast<std::streamoff>(px::media::kWaveHeaderBytes) ||
        size > static_cast<std::streamoff>(kMaxFileBytes))
        return FALSE;
    std::vector<uint8_t> image(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(image.data()), size)) return FALSE;
    const size_t declared = px::media::DeclaredWaveSize(image.data());
    if (declared == 0 || declared > image.size() || !px::media::ParseWave(image.data(), image.size()))
        return FALSE;
    // Reached only after every check, so a refused file leaves nothing loaded.
    image_ = std::move(image);
    loaded_ = true;
    return TRUE;
}

BOOL CWaveSound::Play() const {
    if (!loaded_) return FALSE;
    return px::media::PlaySoundImage(image_.data(), image_.size(), SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

void CWaveSound::Stop() {
    PlaySound(nullptr, 0, 0);
    image_.clear();
    image_.shrink_to_fit();
    loaded_ = false;
}
