#include <gtest/gtest.h>

#include "camsim/annexb.h"
#include "camsim/media.h"

namespace camsim {
namespace {

TEST(Media, Smoke) {
  for (auto codec : {VideoCodec::kH264, VideoCodec::kHevc}) {
    auto loop = EncodeVideoLoop({codec, 160, 96, 10}, 20, "");
    ASSERT_EQ(loop.units.size(), 20u);
    for (auto& u : loop.units) {
      auto nals = SplitNalUnits(u.data);
      printf("%s key=%d size=%zu nals:", codec == VideoCodec::kH264 ? "264" : "265", u.key, u.data.size());
      for (auto n : nals) printf(" %d", NalType(codec, n));
      printf("\n");
    }
  }
  for (auto codec : {AudioCodec::kAlaw, AudioCodec::kUlaw, AudioCodec::kAac}) {
    auto loop = EncodeAudioLoop(codec, 2);
    printf("audio %d frames=%zu first=%zu spf=%d\n", int(codec), loop.frames.size(), loop.frames[0].size(), loop.samples_per_frame);
  }
}

}  // namespace
}  // namespace camsim
