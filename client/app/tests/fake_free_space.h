// A free-space source of the tests' own, for the record disks of the running program: the bytes
// free per drive as the test sets them; a drive not set cannot be read.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "core/record_disk.h"

namespace ostrel_test {

constexpr uint64_t kGB = uint64_t{1} << 30;

class FakeFreeSpace final : public FreeSpaceProvider {
public:
    void Set(wchar_t drive, uint64_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_[drive] = bytes;
    }
    // The drive's free space cannot be read from now on, as of a lost disk.
    void Lose(wchar_t drive) {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.erase(drive);
    }
    // The sort thread asks.
    BOOL GetFreeBytes(wchar_t drive, uint64_t& bytes, DWORD& error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = bytes_.find(drive);
        if (found == bytes_.end()) {
            error = ERROR_PATH_NOT_FOUND;
            return FALSE;
        }
        bytes = found->second;
        return TRUE;
    }

private:
    std::mutex mutex_;
    std::map<wchar_t, uint64_t> bytes_;
};

}  // namespace ostrel_test
