// Fuzz target of the map picture rules: any text as the chosen file's path. Whatever the checks
// accept must make a copy name that stays in the "Map" folder and keeps a picture extension.
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "emap_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring path;
    for (size_t i = 0; i + 1 < size; i += 2) path.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    const CString fileName = liveview::FileNameOfPath(path.c_str());
    for (const int limit : {liveview::kAddNameLimit, liveview::kChangeNameLimit}) {
        if (liveview::CheckPictureName(fileName, limit) != 0) continue;
        const CString extension = liveview::ExtensionOf(fileName);
        const CString copy = liveview::MakePictureFileName(0xFFFFFFFF, 0x7FFFFFFF, extension);
        if (extension.GetLength() != 4 || copy.Find(L'\\') >= 0 || copy.Find(L'/') >= 0 ||
            copy.Find(L':') >= 0 || copy.Find(L"..") >= 0)
            std::abort();
        if (liveview::MapNameOf(fileName) + extension != fileName) std::abort();
    }
    return 0;
}
