// Stand-in for libFuzzer's main(): feeds every file of the given corpus paths to the
// target, then a fixed number of mutations of them (bit flips, truncations, splices,
// random bytes). Deterministic, so a failure found in CI reproduces locally.
//
//   target [--iterations=N] [--seed=S] [file-or-folder ...]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Supplied by the fuzz target this driver is linked with; its return value is ignored here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// A file that is empty or cannot be opened still adds an input, of zero bytes.
void AddFile(const std::filesystem::path& path, std::vector<Bytes>& corpus) {
    std::ifstream in(path, std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A path that is neither a folder nor a regular file is skipped without a message. Mutate picks
// inputs by index, so the order of adding affects which mutations come out.
void AddPath(const std::filesystem::path& path, std::vector<Bytes>& corpus) {
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file()) AddFile(entry.path(), corpus);
    } else if (std::filesystem::is_regular_file(path)) {
        AddFile(path, corpus);
    }
}

// Applies one to four random steps to a copy of one input. The corpus must not be empty, as its
// size is used as a divisor.
Bytes Mutate(const std::vector<Bytes>& corpus, std::mt19937& rng) {
    Bytes out = corpus[rng() % corpus.size()];
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        switch (rng() % 6) {
            case 0:  // flip a bit
                if (!out.empty()) out[rng() % out.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            case 1:  // set a byte to an interesting value
                if (!out.empty()) {
                    static const uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE};
                    out[rng() % out.size()] = interesting[rng() % sizeof interesting];
                }
                break;
            case 2:  // truncate
                // The new length is below the old one, so at least one byte goes.
                if (!out.empty()) out.resize(rng() % out.size());
                break;
            case 3:  // insert random bytes
            {
                // The extra 1 lets the bytes be appended at the end as well.
                const size_t at = out.empty() ? 0 : rng() % (out.size() + 1);
                const size_t n = 1 + rng() % 16;
                Bytes extra(n);
                for (auto& b : extra) b = static_cast<uint8_t>(rng());
                out.insert(out.begin() + static_cast<long>(at), extra.begin(), extra.end());
                break;
            }
            case 4:  // splice with another input
            {
                const Bytes& other = corpus[rng() % corpus.size()];
                if (!other.empty()) {
                    // Keeps the first cut bytes and adds the other input's tail: cut 4 and from 6
                    // of 8 bytes give 4 + 2 = 6 bytes.
                    const size_t cut = out.empty() ? 0 : rng() % out.size();
                    const size_t from = rng() % other.size();
                    out.resize(cut);
                    out.insert(out.end(), other.begin() + static_cast<long>(from), other.end());
                }
                break;
            }
            default:  // overwrite a 32-bit field with an extreme value
                if (out.size() >= 4) {
                    // The last possible start leaves exactly four bytes; the field may be
                    // unaligned, hence memcpy.
                    const size_t at = rng() % (out.size() - 3);
                    const uint32_t v = (rng() & 1) ? 0xFFFFFFFFu : 0x7FFFFFFFu;
                    std::memcpy(&out[at], &v, 4);
                }
                break;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    long iterations = 1000;
    unsigned seed = 1;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // rfind with position 0 tests for a prefix, and 13 is that prefix's length. A value that
        // is not a number becomes 0.
        if (arg.rfind("--iterations=", 0) == 0)
            iterations = std::atol(arg.c_str() + 13);
        else if (arg.rfind("--seed=", 0) == 0)
            seed = static_cast<unsigned>(std::atol(arg.c_str() + 7));
        else
            AddPath(arg, corpus);
    }
    // One empty input keeps Mutate's divisor above zero, and inserted bytes can grow it.
    if (corpus.empty()) corpus.emplace_back();

    for (const Bytes& input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());

    // One generator serves the whole run, so each mutation depends on the draws made before it.
    std::mt19937 rng(seed);
    for (long i = 0; i < iterations; ++i) {
        Bytes input = Mutate(corpus, rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    // Reached only when every call has returned; a crash in the target ends the process earlier.
    std::printf("fuzz replay: %zu seeds, %ld mutations, no fault\n", corpus.size(), iterations);
    return 0;
}
