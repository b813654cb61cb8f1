// pallox-cli watch, talk, command, upload, download and discover against the camsim program behind
// p2pd on loopback (discover inside a network of the test's own).
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "support/child_process.h"
#include "support/private_network.h"
#include "support/test_folder.h"

namespace {

using camsim::testing::ChildProcess;

// The discover test expects two cameras to be numbered upwards from this id, so its expected lines
// must change with it.
constexpr const char* kDid = "CLIW-000001-CAM";

// p2pd on any free port and camsim behind it (camera kDid and more options), with the library of
// this process and its children pointed at that p2pd.
class Services {
public:
    // Starts the two programs in order, since camsim needs the init string that p2pd prints. Each
    // failure returns early and leaves readyLine_ empty; a constructor cannot use gtest's fatal
    // assertions, so every test checks ReadyLine() before going on.
    explicit Services(const std::vector<std::string>& options) {
        p2pd_ = std::make_unique<ChildProcess>("p2pd", std::vector<std::string>{"--port", "0", "-q"});
        const auto service = p2pd_->ReadLine(10000);
        if (!service || service->find(" init ") == std::string::npos) return;
        // The 6 is the length of " init " with both blanks; everything after it on the line is
        // taken as the init string.
        const std::string init = service->substr(service->find(" init ") + 6);
        std::vector<std::string> arguments{"--p2pd", init, "--did", kDid, "--size", "160x96", "--fps", "5"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        camsim_ = std::make_unique<ChildProcess>("camsim", arguments);
        const auto ready = camsim_->ReadLine(120000);
        if (!ready || ready->find("ready") == std::string::npos) return;
        readyLine_ = *ready;
        // Set only once camsim is ready, and inherited by programs started afterwards. It outlives
        // this object, and the next Services that starts up overwrites it.
        setenv("PX_P2P_INIT_STRING", init.c_str(), 1);
    }
    // camsim's "ready" line; empty when a service did not start.
    const std::string& ReadyLine() const { return readyLine_; }

private:
    // Members are destroyed in reverse order of declaration, so camsim_ must stay declared after
    // p2pd_.
    std::unique_ptr<ChildProcess> p2pd_, camsim_;  // camsim ends first
    std::string readyLine_;
};

// Lines of child until one holds `wanted`; false when its output ends or stalls first.
bool ReadUntil(ChildProcess& child, const std::string& wanted, std::string& seen) {
    // Lines are consumed as they are read, so a second call with the same child searches only
    // after the previous match. Callers pass on the same `seen` to collect the whole output for
    // the failure message.
    while (auto line = child.ReadLine(60000)) {
        seen += *line + "\n";
        if (line->find(wanted) != std::string::npos) return true;
    }
    return false;
}

// A canonical PCM WAVE file of `samples` 16-bit samples at `rate`, mono.
void WriteWave(const std::string& path, uint32_t rate, uint32_t samples) {
    std::vector<uint8_t> b;
    // Writes the low byte first, as WAVE requires: put(8000, 4) appends 40 1F 00 00 in hex.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out the 8 bytes of the tag and of this field itself: 4000 samples give
    // 8036 in a file of 8044 bytes.
    put(36 + 2 * samples, 4);
    tag("WAVE");
    tag("fmt ");
    // A format chunk of 16 bytes: PCM, one channel, the rate, bytes per second, bytes per sample
    // frame and bits per sample. With 16-bit mono a frame takes 2 bytes, hence rate * 2.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(2 * samples, 4);
    // Samples stay within -8000 to 7999. The subtraction is unsigned and wraps for the lower half;
    // the cast to int16_t brings the negative value back: i = 0 gives -8000, i = 17 gives 949 -
    // 8000 = -7051.
    for (uint32_t i = 0; i < samples; ++i) put(uint16_t(int16_t((i * 997) % 16000 - 8000)), 2);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST(PalloxCliDevice, WatchPrintsThePoolsMessagesUntilInterrupted) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    Services services({});
    ASSERT_FALSE(services.ReadyLine().empty());

    struct Case {
        const char* password;
        const char* line;
    };
    // A refused login is a message like any other to watch: in both cases it keeps running until
    // the interrupt and then exits with 0.
    for (const Case c : {Case{"admin", "online"}, Case{"wrong", "login failed"}}) {
        SCOPED_TRACE(c.password);
        ChildProcess watch("pallox-cli", {"watch", kDid, "admin", c.password});
        std::string seen;
        ASSERT_TRUE(ReadUntil(watch, "connecting", seen)) << seen;
        ASSERT_TRUE(ReadUntil(watch, c.line, seen)) << seen;
        ASSERT_EQ(kill(watch.Pid(), SIGINT), 0);
        // Reads on until the output ends, giving the program time to finish after the signal
        // before its exit status is taken.
        while (watch.ReadLine(60000)) {}
        EXPECT_EQ(watch.Terminate(), 0);
    }

    // talk speaks a WAV file of the talk format; another format is refused.
    const std::string folder = ::testing::TempDir();
    // 4000 samples of 2 bytes are the 8000 bytes that talk reports at its end, half a second of
    // sound.
    WriteWave(folder + "/talk.wav", 8000, 4000);
    WriteWave(folder + "/talk16k.wav", 16000, 4000);
    {
        ChildProcess talk("pallox-cli", {"talk", kDid, "admin", "admin", folder + "/talk.wav"});
        std::string seen;
        EXPECT_TRUE(ReadUntil(talk, "talk ended after 8000 bytes", seen)) << seen;
        while (talk.ReadLine(60000)) {}
        EXPECT_EQ(talk.Terminate(), 0);
        // Talk checks the format before it starts a client, so this refusal does not depend on the
        // camera.
        ChildProcess wrong("pallox-cli", {"talk", kDid, "admin", "admin", folder + "/talk16k.wav"});
        while (wrong.ReadLine(60000)) {}
        EXPECT_EQ(wrong.Terminate(), 1);
    }

    // command waits for the device to come online, then asks.
    ChildProcess command("pallox-cli",
                         {"command", kDid, "admin", "admin", R"({"pro":"get_time_parms","cmd":125})"});
    std::string seen;
    EXPECT_TRUE(ReadUntil(command, "\"result\"", seen)) << seen;
    while (command.ReadLine(60000)) {}
    EXPECT_EQ(command.Terminate(), 0);
}

// A camera whose answers cannot be used: command says what was wrong with them instead of
// waiting for the device to come online until its time is up.
struct AnswerFault {
    // Handed to Services as they are. The last one also serves as the test's name.
    std::vector<std::string> camsimOptions;
    // The reason as the program prints it, directly after its own "did not come online: " or
    // "could not be opened: ".
    const char* said;
};

// gtest finds this by argument-dependent lookup and shows the expected reason for a parameter
// instead of its raw bytes.
void PrintTo(const AnswerFault& fault, std::ostream* out) { *out << fault.said; }

// Kept apart from the fixture of the live commands because the two suites run different faults:
// the stalled reply is tried only here.
class PalloxCliAnswerFault : public ::testing::TestWithParam<AnswerFault> {};

TEST_P(PalloxCliAnswerFault, CommandSaysWhatWasWrongWithTheAnswers) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    Services services(GetParam().camsimOptions);
    ASSERT_FALSE(services.ReadyLine().empty());
    // The single quotes keep the shell from splitting the JSON or removing its double quotes.
    CliRun command =
        RunCli("", std::string("command ") + kDid + R"( admin admin '{"pro":"get_time_parms","cmd":125}')");
    EXPECT_EQ(command.status, 1) << command.output;
    EXPECT_NE(command.output.find(std::string("did not come online: ") + GetParam().said), std::string::npos)
        << command.output;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PalloxCliAnswerFault,
    ::testing::Values(AnswerFault{{"--reply-fault", "garbage"}, "the device's answer was not JSON"},
                      AnswerFault{{"--reply-fault", "oversize"}, "the device's answer was too long"},
                      AnswerFault{{"--reply-fault", "truncated"},
                                  "the session ended in the middle of an exchange"},
                      AnswerFault{{"--stall-replies", "-1"}, "the device did not answer"}),
    [](const ::testing::TestParamInfo<AnswerFault>& info) {
        // gtest allows only letters, digits and underscores in these names, so "-1" has to be
        // replaced; {"--reply-fault", "garbage"} is simply named "garbage".
        std::string name =
            info.param.camsimOptions.back() == "-1" ? "stall" : info.param.camsimOptions.back();
        return name;
    });

// The live commands against such a camera: the stream request's answer cannot be used, and each
// command says why instead of "not reached".
class PalloxCliLiveAnswerFault : public ::testing::TestWithParam<AnswerFault> {};

TEST_P(PalloxCliLiveAnswerFault, LiveCommandsSayWhatWasWrongWithTheAnswers) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    Services services(GetParam().camsimOptions);
    ASSERT_FALSE(services.ReadyLine().empty());
    const std::string folder = camsim::testing::FreshTestFolder("pallox-cli-answer-fault");
    const std::string login = std::string(kDid) + " admin admin ";
    for (const std::string& arguments :
         {"record " + login + "2 " + folder + "/a.h265", "snapshot " + login + folder + "/a.jpg",
          "view " + login + "--frames 3"}) {
        SCOPED_TRACE(arguments);
        // The assignments stand in front of the program in the shell line and hold for that run
        // only. All three commands get them, though view is the one that shows pictures.
        const CliRun run = RunCli("PX_DISPLAY=headless PX_AUDIO=null", arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(std::string("the stream could not be opened: ") + GetParam().said),
                  std::string::npos)
            << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PalloxCliLiveAnswerFault,
    ::testing::Values(AnswerFault{{"--reply-fault", "garbage"}, "the device's answer was not JSON"},
                      AnswerFault{{"--reply-fault", "oversize"}, "the device's answer was too long"},
                      AnswerFault{{"--reply-fault", "truncated"},
                                  "the session ended in the middle of an exchange"}),
    [](const ::testing::TestParamInfo<AnswerFault>& info) { return info.param.camsimOptions.back(); });

// Byte i is i * 31 + seed modulo 256, so seed 3 starts 3, 34, 65. Different seeds keep the
// recording and the firmware file from having the same content.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + seed);
    return bytes;
}

// A file that cannot be opened gives an empty string, which the comparison with the expected
// content then reports as a difference.
std::string ReadFile(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

TEST(PalloxCliDevice, UploadAndDownloadRunToAHundredPercent) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    const std::string folder = camsim::testing::FreshTestFolder("pallox-cli-transfer");
    const std::string recording = "20240102_080000_60_1_n.avi";
    const std::string content = Pattern(40000, 3);
    // The card folder and its recording are complete before camsim is started on them.
    std::filesystem::create_directories(folder + "/sd");
    std::ofstream(folder + "/sd/" + recording, std::ios::binary) << content;
    std::ofstream(folder + "/fw.bin", std::ios::binary) << Pattern(30000, 7);
    Services services({"--sd", folder + "/sd"});
    ASSERT_FALSE(services.ReadyLine().empty());
    const std::string login = std::string(kDid) + " admin admin ";

    CliRun upload = RunCli("", "upload " + login + folder + "/fw.bin");
    EXPECT_EQ(upload.status, 0) << upload.output;
    EXPECT_NE(upload.output.find("upload 100%"), std::string::npos) << upload.output;

    CliRun download = RunCli("", "download " + login + recording + " " + folder + "/copy.avi");
    EXPECT_EQ(download.status, 0) << download.output;
    EXPECT_NE(download.output.find("download 100%"), std::string::npos) << download.output;
    // EXPECT_TRUE rather than EXPECT_EQ, so that a mismatch does not print 40000 bytes of binary
    // data twice.
    EXPECT_TRUE(ReadFile(folder + "/copy.avi") == content);

    CliRun refused =
        RunCli("", "download " + std::string(kDid) + " admin wrong " + recording + " " + folder + "/x.avi");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("did not accept the download"), std::string::npos) << refused.output;

    // A disk on which no file can grow (the shell's file-size limit): the download says so, and
    // leaves no empty part behind.
    CliRun full =
        RunCli("trap '' XFSZ; ulimit -f 0;", "download " + login + recording + " " + folder + "/full.avi");
    // With SIGXFSZ ignored, which child programs inherit, a write beyond the limit fails with an
    // error instead of killing the program. Only then can it name the cause and exit with 1. Its
    // messages go through a pipe, which the limit does not touch.
    EXPECT_EQ(full.status, 1) << full.output;
    EXPECT_NE(full.output.find("download failed at 0%: the disk is full"), std::string::npos) << full.output;
    // The target, the partial file and its resume record must all be absent after a failure at 0%.
    for (const char* left : {"/full.avi", "/full.avi.part", "/full.avi.part.resume"})
        EXPECT_FALSE(std::filesystem::exists(folder + left)) << left;

    // A local path longer than the library takes is refused, not cut.
    const std::string tooLong = folder + "/" + std::string(300 - folder.size(), 'x') + ".avi";
    CliRun longPath = RunCli("", "download " + login + recording + " " + tooLong);
    EXPECT_EQ(longPath.status, 1) << longPath.output;
    EXPECT_NE(longPath.output.find("the local path is longer than 259 bytes"), std::string::npos)
        << longPath.output;
}

TEST(PalloxCliDevice, DiscoverPrintsTheAnswerOfEveryCamera) {
    ASSERT_NE(std::getenv("PX_PROGRAM_DIR"), nullptr);
    // Has to come before Services, because child processes inherit the network they are started
    // in. Where the system does not permit it, the test is skipped, not failed.
    if (!camsim::testing::EnterPrivateNetwork()) GTEST_SKIP() << "no private network namespace available";
    Services services({"--count", "2", "--discovery-port", "0"});  // answers on 127.0.0.1
    const std::string& ready = services.ReadyLine();
    const size_t at = ready.find("discovery 127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << ready;
    // The port is chosen at start and known only from the ready line, where it must be the last
    // item, since everything up to the line's end is taken.
    const std::string port = ready.substr(at + std::string("discovery 127.0.0.1:").size());

    CliRun discover = RunCli("", "discover " + port + " 1");
    EXPECT_EQ(discover.status, 0) << discover.output;
    // The newline in each text makes the id match to its end, so a longer id does not pass.
    for (const char* did : {"P2PID=CLIW-000001-CAM\n", "P2PID=CLIW-000002-CAM\n"})
        EXPECT_NE(discover.output.find(did), std::string::npos) << did << discover.output;
}

}  // namespace
