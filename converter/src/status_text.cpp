/*
 * Maps a clip status to the status column's text and decides which statuses end a job. Both
 * answers draw on one error table, so a code added there becomes final and gains its text
 * together.
 */
#include "status_text.h"

#include "common/language.h"

namespace {

struct ErrorText {
    int status;
    UINT publicString;
    const wchar_t* builtIn;  // shown when the public-string file has no text for it
};

constexpr ErrorText kErrors[] = {
    {-2, 100018, L"Conversion error"},     {-3, 100015, L"Conversion failed"},
    {-4, 100019, L"Not a record file"},    {-5, 100016, L"Cannot write the AVI file"},
    {-6, 100017, L"Cannot open the file"},
};

const ErrorText* FindError(int status) {
    for (const ErrorText& error : kErrors)
        if (error.status == status) return &error;
    return nullptr;
}

}  // namespace

bool IsFinalClipStatus(int status) { return status == kClipDone || FindError(status) != nullptr; }

bool ClipStatusText(int status, int percent, CString& text) {
    if (status == kClipProgress) {
        text.Format(L"%d%%", percent);
        return true;
    }
    if (status == kClipDone) {
        text = L"OK";
        return true;
    }
    const ErrorText* error = FindError(status);
    // An unknown status such as 7 leaves the caller's text as it was.
    if (!error) return false;
    LPCWSTR translated = LoadPublicString(error->publicString);
    // A null or an empty translation both fall back to the built-in text.
    text = translated && *translated ? translated : error->builtIn;
    return true;
}
