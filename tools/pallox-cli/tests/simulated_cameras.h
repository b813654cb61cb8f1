// p2pd and camsim on loopback for the pallox-cli tests: the P2P service started on a free port,
// cameras registered with it, and the initialisation string that leads the library there; and a
// fixture that runs pallox-cli against them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run_command.h"
#include "support/child_process.h"

class SimulatedCameras {
public:
    // camsimArguments: what camsim takes besides --p2pd.
    explicit SimulatedCameras(std::vector<std::string> camsimArguments) {
        const auto service = p2pd_.ReadLine(10000);
        if (!service || service->find(" init ") == std::string::npos) return;
        init_ = service->substr(service->find(" init ") + 6);
        camsimArguments.insert(camsimArguments.begin(), {"--p2pd", init_});
        camsim_ = std::make_unique<camsim::testing::ChildProcess>("camsim", camsimArguments);
        const auto line = camsim_->ReadLine(120000);
        ready_ = line && line->find("ready") != std::string::npos;
    }

    bool Ready() const { return ready_; }
    // For a command line: the library's way to the service.
    std::string Environment() const { return "PX_P2P_INIT_STRING=" + init_; }
    const std::string& Init() const { return init_; }

private:
    camsim::testing::ChildProcess p2pd_{"p2pd", {"--port", "0", "-q"}};
    std::unique_ptr<camsim::testing::ChildProcess> camsim_;
    std::string init_;
    bool ready_ = false;
};

// Cameras for a whole test program (a suite calls StartCameras from its SetUpTestSuite), a fresh
// folder per test, and pallox-cli run against the cameras on the headless display.
class CameraTest : public ::testing::Test {
protected:
    static void StartCameras(const std::vector<std::string>& camsimArguments) {
        cameras_ = std::make_unique<SimulatedCameras>(camsimArguments);
    }
    static void TearDownTestSuite() { cameras_.reset(); }

    void SetUp() override {
        ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
        ASSERT_TRUE(cameras_ && cameras_->Ready());
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                   std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // pallox-cli with sound into `wave` (none: a device that plays nothing), ended after a
    // minute (status 124) should it hang.
    CliRun Cli(const std::string& arguments, const std::filesystem::path& wave = {}) {
        const std::string audio = wave.empty() ? "null" : "file:" + wave.string();
        return RunCli(cameras_->Environment() + " PX_DISPLAY=headless PX_AUDIO=" + audio + " timeout 60",
                      arguments);
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    static inline std::unique_ptr<SimulatedCameras> cameras_;
    std::filesystem::path folder_;
};
