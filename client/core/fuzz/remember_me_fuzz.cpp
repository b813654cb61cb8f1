// Fuzz target of the remembered login: the input is Data\config.ini of a program folder, read as
// each login mode reads [REMEMBERME], and its bytes are also handed to the variant decoder
// whole and cut at every length up to 64. A remembered password must come back as the encoder
// writes it, and the decoder must never write past the capacity it was given.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/login_rules.h"
#include "volumes.h"

namespace {

namespace fs = std::filesystem;

struct ProgramFolder {
    fs::path root;

    ProgramFolder() {
        std::string pattern = (fs::temp_directory_path() / "remember-me-fuzz-XXXXXX").string();
        root = fs::path(::mkdtemp(pattern.data()));
        fs::create_directories(root / "Data");
        px::SetProgramFolder(root.string());
    }
    ~ProgramFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

void CheckDecoder(const uint8_t* data, size_t size) {
    // A guard byte after the capacity shows any write past it.
    constexpr size_t kCapacity = 48;
    std::vector<char> output(kCapacity + 1, '#');
    const int count = static_cast<int>(size);
    const int result =
        Base64VariantDecode(reinterpret_cast<const char*>(data), count, output.data(), kCapacity);
    if (output[kCapacity] != '#') std::abort();
    if (result == 0 && count % 4 != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ProgramFolder folder;
    std::ofstream(folder.root / "Data" / "config.ini", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    for (const int mode : {kLoginVerifyUser, kLoginStartUp, kLoginAgain}) {
        const RememberedLogin login = LoadRememberMe(ProgramConfigIni(), mode);
        if (!login.password.IsEmpty() && (mode == kLoginVerifyUser || !login.rememberMe)) std::abort();
        if (!login.password.IsEmpty() &&
            DecodeStoredPassword(EncodeStoredPassword(login.password)) != login.password)
            std::abort();
    }
    for (size_t length = 0; length <= size && length <= 64; ++length) CheckDecoder(data, length);
    CheckDecoder(data, size);
    return 0;
}
