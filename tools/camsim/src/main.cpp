// camsim: runs simulated cameras until interrupted. See docs/architecture.md (camsim) for
// the behaviour; `camsim --help` lists the options.
#include <p2p_service.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "camsim/sdclip.h"
#include "camsim/simulator.h"
#include "camsim/wifi_networks.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using namespace camsim;

constexpr const char* kUsage = R"(usage: camsim [options]
Runs simulated cameras that register with p2pd and speak the device side of the protocol.

identity
  --did DID                 first camera's DID (default CAMS-000001-SIMUL)
  --user NAME --password PW login of every camera (default admin/admin)
  --count N                 N cameras; the last digit group of the DID counts up
media
  --video h264|hevc         codec of both streams (default h264)
  --size WxH                main stream (default 1280x720)
  --sub-size WxH            sub stream (default: half the main size)
  --fps N                   frame rate of both streams (default 25)
  --audio alaw|ulaw|aac|none  sound (default alaw)
  --input FILE              take the pictures from a video file instead of the test pattern
  --loop-seconds N          length of the encoded loop (default 2)
memory card
  --sd DIR                  folder standing for the memory card
  --sd-clips N              first write N recordings into DIR, the last one ending now
  --sd-clip-seconds N       length of those recordings (default 60)
  --sd-status N             "status" the card reports until formatted through the camera
                            (0 to 255; default 1, normal)
  --sd-name-prefix TEXT     list and serve each recording as TEXT followed by its name
network
  --wifi-networks FILE      the Wi-Fi networks the cameras list: one a line, SSID, encryption
                            code and signal separated by tabs (UTF-8); an empty file lists none
reports on standard output
  --log-commands            each command received: the camera's DID, a blank, the request
  --upload-dir DIR          write each upload received whole to DIR, then report
                            "DID uploaded NAME BYTES"
transport
  --p2pd HOST:PORT[,...]    p2pd to register with, or a 142-letter init string
                            (default 127.0.0.1:47100)
  --listen ADDR             address for direct sessions (default 127.0.0.1)
  --relay-only              take no direct sessions: clients reach the cameras through p2pd's
                            relay (shown as relayed when p2pd serves one of the relay addresses)
  --discovery-port N        answer LAN search probes on this UDP port (3001 is the usual)
  --discovery-address ADDR  address to bind for that (default 127.0.0.1)
faults
  --refuse-stream           answer stream requests with result 1
  --drop-after SECONDS      close every session that long after it opened
  --stall-replies MS        delay every reply; -1: never reply
  --reply-fault KIND        garbage|oversize|truncated command replies, or exact:N (each
                            shorter reply padded to exactly N bytes, 64 to 1048576)
  --command-fault CMD:KIND  that command's replies only, repeatable: result=N, drop=MEMBER,
                            set=MEMBER=JSON or stall=MS (-1: never)
  --media-fault KIND        garbage|oversize|truncated: the first video frame sent
  --alternate-codec         every second stream start uses the other codec
  --alternate-size          every second stream start uses the other stream's size
)";

[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr, "camsim: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

int ToInt(const std::string& option, const std::string& text, int min, int max) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= min && value <= max) return value;
    } catch (const std::exception&) {}
    Usage(option + ": " + text + " is not a number from " + std::to_string(min) + " to " +
          std::to_string(max));
}

// CMD:result=N, CMD:drop=MEMBER, CMD:set=MEMBER=JSON or CMD:stall=MS (-1: never).
CommandFault ToCommandFault(const std::string& option, const std::string& text) {
    const size_t colon = text.find(':');
    const size_t equals = text.find('=', colon);
    if (colon == std::string::npos || equals == std::string::npos)
        Usage(option + ": CMD:result=N, CMD:drop=MEMBER, CMD:set=MEMBER=JSON or CMD:stall=MS");
    CommandFault fault;
    fault.cmd = ToInt(option, text.substr(0, colon), 0, 100000);
    const std::string kind = text.substr(colon + 1, equals - colon - 1);
    const std::string value = text.substr(equals + 1);
    if (kind == "result") {
        fault.result = ToInt(option, value, -1000000, 1000000);
    } else if (kind == "drop" && !value.empty()) {
        fault.drop = value;
    } else if (kind == "set" && value.find('=') != std::string::npos && value.find('=') > 0) {
        fault.set_name = value.substr(0, value.find('='));
        fault.set_json = value.substr(value.find('=') + 1);
    } else if (kind == "stall") {
        fault.stall_ms = ToInt(option, value, -1, 3600000);
    } else {
        Usage(option + ": " + text + " is no command fault");
    }
    return fault;
}

std::vector<WifiNetwork> WifiNetworksOf(const std::string& option, const std::string& path) {
    try {
        return ReadWifiNetworks(path);
    } catch (const std::runtime_error& error) {
        Usage(option + ": " + error.what());
    }
}

MessageFault ToFault(const std::string& option, const std::string& text) {
    const std::map<std::string, MessageFault> kinds{{"garbage", MessageFault::kGarbage},
                                                    {"oversize", MessageFault::kOversize},
                                                    {"truncated", MessageFault::kTruncated}};
    const auto found = kinds.find(text);
    if (found == kinds.end()) Usage(option + ": garbage, oversize or truncated");
    return found->second;
}

std::string InitString(const std::string& text) {
    if (text.size() == P2P_INIT_STRING_LENGTH &&
        text.find_first_not_of("ABCDEFGHIJKLMNOP") == std::string::npos) {
        return text;
    }
    char made[P2P_INIT_STRING_LENGTH + 1];
    if (P2P_MakeInitString(text.c_str(), made) != 0)
        Usage("--p2pd: " + text + " is neither HOST:PORT nor an init string");
    return made;
}

struct Parsed {
    SimulatorOptions options;
    int sd_clips = 0;
    int sd_clip_seconds = 60;
    bool sub_size_given = false;
    bool sd_status_given = false;
};

Parsed Parse(int argc, char** argv) {
    Parsed parsed;
    SimulatorOptions& o = parsed.options;
    CameraConfig& c = o.camera;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(option + " needs a value");
            return argv[++i];
        };
        const auto size = [&](int* width, int* height) {
            const std::string text = value();
            const auto parsedSize = ParseSize(text);
            if (!parsedSize) Usage(option + ": " + text + " is not WxH (even, 16 to 4096)");
            *width = parsedSize->first;
            *height = parsedSize->second;
        };
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (option == "--did") {
            c.did = value();
        } else if (option == "--user") {
            c.user = value();
        } else if (option == "--password") {
            c.password = value();
        } else if (option == "--count") {
            o.count = ToInt(option, value(), 1, 4096);
        } else if (option == "--video") {
            const auto codec = ParseVideoCodec(value());
            if (!codec) Usage("--video: h264 or hevc");
            c.codec = *codec;
        } else if (option == "--size") {
            size(&c.main_width, &c.main_height);
        } else if (option == "--sub-size") {
            size(&c.sub_width, &c.sub_height);
            parsed.sub_size_given = true;
        } else if (option == "--fps") {
            c.fps = ToInt(option, value(), 1, 60);
        } else if (option == "--audio") {
            const auto codec = ParseAudioCodec(value());
            if (!codec) Usage("--audio: alaw, ulaw, aac or none");
            c.audio = *codec;
        } else if (option == "--input") {
            o.media.input_path = value();
        } else if (option == "--loop-seconds") {
            o.media.loop_seconds = ToInt(option, value(), 1, 60);
        } else if (option == "--sd") {
            c.sd_folder = value();
        } else if (option == "--sd-clips") {
            parsed.sd_clips = ToInt(option, value(), 0, 1000);
        } else if (option == "--sd-clip-seconds") {
            parsed.sd_clip_seconds = ToInt(option, value(), 1, 3600);
        } else if (option == "--sd-name-prefix") {
            c.sd_name_prefix = value();
        } else if (option == "--sd-status") {
            c.sd_status = ToInt(option, value(), 0, 255);
            parsed.sd_status_given = true;
        } else if (option == "--wifi-networks") {
            c.wifi_networks = WifiNetworksOf(option, value());
        } else if (option == "--log-commands") {
            c.log_commands = true;
        } else if (option == "--upload-dir") {
            c.upload_folder = value();
            if (!std::filesystem::is_directory(c.upload_folder))
                Usage(option + ": " + c.upload_folder + " is no folder");
        } else if (option == "--p2pd") {
            o.init_string = InitString(value());
        } else if (option == "--listen") {
            o.listen_address = value();
        } else if (option == "--relay-only") {
            o.relay_only = true;
        } else if (option == "--discovery-port") {
            o.discovery_port = ToInt(option, value(), 0, 65535);
        } else if (option == "--discovery-address") {
            o.discovery_address = value();
        } else if (option == "--refuse-stream") {
            o.faults.refuse_stream = true;
        } else if (option == "--drop-after") {
            o.faults.drop_after_ms = ToInt(option, value(), 1, 86400) * 1000;
        } else if (option == "--stall-replies") {
            o.faults.stall_ms = ToInt(option, value(), -1, 3600000);
        } else if (option == "--reply-fault") {
            const std::string fault = value();
            if (fault.rfind("exact:", 0) == 0)
                o.faults.reply_exact_bytes = ToInt(option, fault.substr(6), 64, 1 << 20);
            else
                o.faults.reply = ToFault(option, fault);
        } else if (option == "--command-fault") {
            o.faults.commands.push_back(ToCommandFault(option, value()));
        } else if (option == "--media-fault") {
            o.faults.media = ToFault(option, value());
        } else if (option == "--alternate-codec") {
            o.faults.alternate_codec = true;
        } else if (option == "--alternate-size") {
            o.faults.alternate_size = true;
        } else {
            Usage("unknown option " + option);
        }
    }
    if (!parsed.sub_size_given) {
        // Half the main size, kept even.
        c.sub_width = std::max(16, c.main_width / 4 * 2);
        c.sub_height = std::max(16, c.main_height / 4 * 2);
    }
    if (parsed.sd_clips > 0 && c.sd_folder.empty()) Usage("--sd-clips needs --sd");
    if (parsed.sd_status_given && c.sd_folder.empty()) Usage("--sd-status needs --sd");
    return parsed;
}

// Recordings one after the other, the last ending at the camera's present (UTC).
void FillMemoryCard(Simulator& simulator, const Parsed& parsed) {
    const CameraConfig& c = parsed.options.camera;
    std::filesystem::create_directories(c.sd_folder);
    const auto video = simulator.Media().Video({c.codec, c.main_width, c.main_height, c.fps});
    const auto audio = simulator.Media().Audio(c.audio);
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    for (int i = parsed.sd_clips; i > 0; --i) {
        const int64_t start = now - int64_t{i} * parsed.sd_clip_seconds;
        WriteSdClip(c.sd_folder, FromSeconds(start), parsed.sd_clip_seconds, 0, *video, *audio);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Parsed parsed = Parse(argc, argv);
    av_log_set_level(AV_LOG_ERROR);  // no encoder statistics on exit
    // The workers inherit the blocked signals; the main thread takes them with sigwait. A signal
    // ignored by whoever started camsim (a script's background job ignores SIGINT) is discarded
    // without ever becoming pending, so both get their default action back first.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);

    SteadyClock clock;
    Simulator simulator(parsed.options, clock);
    try {
        if (parsed.sd_clips > 0) FillMemoryCard(simulator, parsed);
        simulator.Start();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "camsim: %s\n", error.what());
        return 1;
    }
    const CameraConfig& c = parsed.options.camera;
    std::printf("camsim: ready: %d camera%s %s..%s, main %dx%d sub %dx%d %s %d fps, audio %s",
                simulator.size(), simulator.size() == 1 ? "" : "s",
                simulator.CameraAt(0).Config().did.c_str(),
                simulator.CameraAt(simulator.size() - 1).Config().did.c_str(), c.main_width, c.main_height,
                c.sub_width, c.sub_height, std::string(CommandLineName(c.codec)).c_str(), c.fps,
                std::string(CommandLineName(c.audio)).c_str());
    if (simulator.DiscoveryPort() >= 0) {
        std::printf(", discovery %s:%d", parsed.options.discovery_address.c_str(), simulator.DiscoveryPort());
    }
    std::printf("\n");
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    simulator.Stop();
    return 0;
}
