/*
 * Builds the path of an AVI from its source's name, the output folder and the day, asking the
 * caller's test which names are in use.
 */
#include "output_name.h"

#include <algorithm>

#include "fileapi.h"

CString OutputBaseName(const CString& sourcePath) {
    // ReverseFind gives -1 when there is no separator, so a bare file name is kept from its first
    // character.
    const int slash = std::max(sourcePath.ReverseFind(L'\\'), sourcePath.ReverseFind(L'/'));
    CString name = sourcePath.Mid(slash + 1);
    const int dot = name.ReverseFind(L'.');
    return dot > 0 ? name.Left(dot) : name;
}

wchar_t SeparatorFor(const CString& folder) { return folder.Left(1) == L"/" ? L'/' : L'\\'; }

CString DayFolder(const CString& outputFolder, const CString& day) {
    CString folder;
    folder.Format(L"%s%cAV_%s", outputFolder.GetString(), SeparatorFor(outputFolder), day.GetString());
    return folder;
}

// The plain name is tried first. With "cam1.avi" and "cam1 (2).avi" taken, the third pass returns
// "cam1 (3).avi".
CString UniqueTarget(const CString& dayFolder, const CString& base,
                     const std::function<bool(const CString&)>& taken) {
    // Far more than a day's files of one name; a bound keeps a full folder from looping forever.
    constexpr int kMaxNumber = 10000;
    for (int number = 1; number <= kMaxNumber; ++number) {
        CString target;
        const wchar_t separator = SeparatorFor(dayFolder);
        if (number == 1)
            target.Format(L"%s%c%s.avi", dayFolder.GetString(), separator, base.GetString());
        else
            target.Format(L"%s%c%s (%d).avi", dayFolder.GetString(), separator, base.GetString(), number);
        if (!taken(target)) return target;
    }
    return CString();
}

bool PathExists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
