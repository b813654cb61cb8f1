// A camsim camera with recordings on its memory card, behind a p2pd of its own on loopback: what
// the memory-card tests of the playback windows and of the whole program start. The library
// started afterwards finds p2pd through PX_P2P_INIT_STRING.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "px_base_testing/temp_tree.h"
#include "record_search.h"
#include "support/child_process.h"

namespace playback::test {

// A recording on camsim's card, as its name tells.
struct CardClip {
    SearchDay day;
    int start = 0;  // second of its day
    int seconds = 0;
    std::string name;  // the file's on the card
};

inline std::optional<CardClip> ClipOf(const std::string& name) {
    int year, month, day, hour, minute, second, seconds, kind;
    if (std::sscanf(name.c_str(), "%4d%2d%2d_%2d%2d%2d_%d_%d_n.avi", &year, &month, &day, &hour, &minute,
                    &second, &seconds, &kind) != 8)
        return std::nullopt;
    return CardClip{SearchDay::Of(year, month, day), hour * 3600 + minute * 60 + second, seconds, name};
}

class CardCamera {
public:
    // p2pd, and camsim as `did` (320x180 at 5 fps, no audio) with `clips` recordings of
    // `seconds` each on its card, the last ending now, and `options`.
    void Start(const std::string& did, int clips, int seconds, const std::vector<std::string>& options) {
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        p2pd_ = std::make_unique<camsim::testing::ChildProcess>(
            "p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        ASSERT_TRUE(service && service->find(" init ") != std::string::npos);
        const std::string init = service->substr(service->find(" init ") + 6);
        const std::filesystem::path card = card_.Root() / "card";
        std::filesystem::create_directories(card);
        std::vector<std::string> arguments{"--p2pd",
                                           init,
                                           "--did",
                                           did,
                                           "--size",
                                           "320x180",
                                           "--fps",
                                           "5",
                                           "--audio",
                                           "none",
                                           "--sd",
                                           card.string(),
                                           "--sd-clips",
                                           std::to_string(clips),
                                           "--sd-clip-seconds",
                                           std::to_string(seconds)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        camsim_ = std::make_unique<camsim::testing::ChildProcess>("camsim", arguments);
        const auto ready = camsim_->ReadLine(120000);
        ASSERT_TRUE(ready && ready->find("ready") != std::string::npos);
        for (const auto& entry : std::filesystem::directory_iterator(card))
            if (const auto clip = ClipOf(entry.path().filename().string())) clips_.push_back(*clip);
        std::sort(clips_.begin(), clips_.end(), [](const CardClip& a, const CardClip& b) {
            return a.day.Number() != b.day.Number() ? a.day.Number() < b.day.Number() : a.start < b.start;
        });
        ASSERT_EQ(clips_.size(), static_cast<size_t>(clips));
        initString_.emplace("PX_P2P_INIT_STRING", init);
    }

    // The recordings moved to `day`, back to back from `firstSecond` of it (camsim lists its card
    // at each request): a card that looks the same on every run.
    void MoveClipsTo(const SearchDay& day, int firstSecond) {
        int start = firstSecond;
        for (CardClip& clip : clips_) {
            char name[64];
            std::snprintf(name, sizeof name, "%04d%02d%02d_%02d%02d%02d_%d_0_n.avi", day.year, day.month,
                          day.day, start / 3600, start / 60 % 60, start % 60, clip.seconds);
            std::filesystem::rename(card_.Root() / "card" / clip.name, card_.Root() / "card" / name);
            clip = CardClip{day, start, clip.seconds, name};
            start += clip.seconds;
        }
    }

    // The card's recordings, earliest first.
    const std::vector<CardClip>& Clips() const { return clips_; }

private:
    px::test::TempTree card_;
    px::test::ScopedEnv audio_{"PX_AUDIO", "null"};
    std::optional<px::test::ScopedEnv> initString_;
    std::unique_ptr<camsim::testing::ChildProcess> p2pd_;
    std::unique_ptr<camsim::testing::ChildProcess> camsim_;
    std::vector<CardClip> clips_;
};

}  // namespace playback::test
