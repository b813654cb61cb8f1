// A stand-in for the device library's clip export, as the dialog sees it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clip_jobs.h"

namespace quillet::test {

// The library as the dialog sees it: each started job is recorded, and the test reports
// statuses for it through the dialog's callback, as the library's threads would.
struct FakeLibrary {
    struct Job {
        std::string source, target;
        int start = 0, end = 0, mode = 0;
        uintptr_t user = 0;
        bool paused = false, stopped = false;
        int resumes = 0;
    };
    std::vector<Job> jobs;
    std::function<bool(const std::string& source)> refuse = [](const std::string&) { return false; };
    // Run by the stop, on the stopping thread, before it returns (the library finishing the AVI).
    std::function<void(int job)> onStop;

    static FakeLibrary*& Current() {
        static FakeLibrary* current = nullptr;
        return current;
    }
    static int IndexOf(NET_CLIP clip) { return static_cast<int>(reinterpret_cast<uintptr_t>(clip)) - 1; }

    ClipLibrary Calls() {
        Current() = this;
        ClipLibrary library;
        library.start = [](const char* source, const char* target, int start, int end, uintptr_t user,
                           int mode) -> NET_CLIP {
            FakeLibrary& self = *Current();
            if (self.refuse(source)) return nullptr;
            self.jobs.push_back({source, target, start, end, mode, user});
            return reinterpret_cast<NET_CLIP>(static_cast<uintptr_t>(self.jobs.size()));
        };
        library.pause = [](NET_CLIP clip) {
            Current()->jobs.at(static_cast<size_t>(IndexOf(clip))).paused = true;
            return clip;
        };
        library.resume = [](NET_CLIP clip, const char* source, int start, int end) {
            EXPECT_STREQ(source, "");
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, 0);
            Job& job = Current()->jobs.at(static_cast<size_t>(IndexOf(clip)));
            job.paused = false;
            ++job.resumes;
        };
        library.stop = [](NET_CLIP clip) {
            FakeLibrary& self = *Current();
            const int index = IndexOf(clip);
            EXPECT_FALSE(self.jobs.at(static_cast<size_t>(index)).stopped) << "stopped twice";
            if (self.onStop) self.onStop(index);
            self.jobs.at(static_cast<size_t>(index)).stopped = true;
        };
        return library;
    }

    void Report(int job, int status, int value = 0) {
        const Job& j = jobs.at(static_cast<size_t>(job));
        OnClipCallback(reinterpret_cast<NET_CLIP>(static_cast<uintptr_t>(job + 1)), status, value, j.user);
    }
    int Running() const {
        int running = 0;
        for (const Job& job : jobs) running += !job.stopped;
        return running;
    }
};

}  // namespace quillet::test
