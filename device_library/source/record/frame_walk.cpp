#include "frame_walk.h"

#include <algorithm>

namespace pallox::record {

const IndexEntry* KeyFrameAfter(const std::vector<IndexEntry>& index, int64_t position) {
    auto after = std::upper_bound(index.begin(), index.end(), position,
                                  [](int64_t p, const IndexEntry& e) { return p < e.offset; });
    return after == index.end() ? nullptr : &*after;
}

void FrameWalk::Seek(int64_t position, int64_t end) {
    position_ = position;
    end_ = end;
    landing_ = false;
    atEnd_ = false;
}

bool FrameWalk::Next(FrameHeader* header, std::vector<uint8_t>* data) {
    while (!atEnd_ && position_ < end_) {
        int64_t next = 0;
        if (read_(position_, header, data, &next) && (!landing_ || header->IsKeyFrame()) &&
            !RunsOverKeyFrame(next)) {
            position_ = next;
            landing_ = false;
            return true;
        }
        PassDamage();
    }
    atEnd_ = true;
    return false;
}

bool FrameWalk::IsKeyFrameAt(int64_t position) {
    FrameHeader header;
    int64_t next = 0;
    return read_(position, &header, nullptr, &next) && header.IsKeyFrame();
}

bool FrameWalk::RunsOverKeyFrame(int64_t next) {
    // A length that damage changed can reach over the next key frame: the key frame wins.
    for (const IndexEntry* e = KeyFrameAfter(*keyFrames_, position_);
         e && e != keyFrames_->data() + keyFrames_->size() && e->offset < next; ++e)
        if (IsKeyFrameAt(e->offset)) return true;
    return false;
}

void FrameWalk::PassDamage() {
    const IndexEntry* key = KeyFrameAfter(*keyFrames_, position_);
    const int64_t resume = key ? std::min(key->offset, end_) : end_;
    if (!skipped_.empty() && skipped_.back().to == position_)
        skipped_.back().to = resume;
    else
        skipped_.push_back({position_, resume});
    position_ = resume;
    landing_ = true;
}

}  // namespace pallox::record
