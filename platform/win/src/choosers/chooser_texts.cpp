/*
 * Keeps the choosers' wording as pairs of English and Chinese in one table indexed by the value of
 * Text. TextOf picks the language anew at each call, and Prompt puts a path into such a text and
 * shows it in a message box over the chooser.
 */
#include "chooser_texts.h"

#include <iterator>

namespace px::win::choosers {
namespace {

struct Pair {
    const wchar_t* english;
    const wchar_t* chinese;
};

// In the order of Text.
constexpr Pair kTexts[] = {
    {L"Open", L"打开"},
    {L"Save As", L"另存为"},
    {L"Browse for Folder", L"浏览文件夹"},
    {L"Look &in:", L"查找范围(&I):"},
    {L"File &name:", L"文件名(&N):"},
    {L"Files of &type:", L"文件类型(&T):"},
    {L"&Folder:", L"文件夹(&F):"},
    {L"&Open", L"打开(&O)"},
    {L"&Save", L"保存(&S)"},
    {L"OK", L"确定"},
    {L"Cancel", L"取消"},
    {L"&Up", L"向上(&U)"},
    {L"Computer", L"计算机"},
    {L"Name", L"名称"},
    {L"Size", L"大小"},
    {L"%s\nThis location is not on any drive of this computer.\nChoose a file or folder on one of the "
     L"drives shown.",
     L"%s\n此位置不在本机的任何驱动器上。\n请选择所列驱动器上的文件或文件夹。"},
    {L"%s\nThe path does not exist.\nCheck the path and try again.", L"%s\n路径不存在。\n请检查路径后重试。"},
    {L"%s\nFile not found.\nCheck the file name and try again.", L"%s\n找不到文件。\n请检查文件名后重试。"},
    {L"%s\nThe file name is not valid.", L"%s\n文件名无效。"},
    {L"%s already exists.\nDo you want to replace it?", L"%s 已存在。\n要替换它吗?"},
};

// Catches a missing or extra row, but not two rows in the wrong order; it relies on kReplace
// staying the last value of Text.
static_assert(std::size(kTexts) == static_cast<size_t>(Text::kReplace) + 1, "a text for every Text");

}  // namespace

std::wstring TextOf(Text text) {
    const Pair& pair = kTexts[static_cast<int>(text)];
    return px::win::PromptLanguage() == 2052 ? pair.chinese : pair.english;
}

// Returns the button's id, which callers compare with IDOK. The path goes in by plain replacement,
// not through a format function, so a percent sign in a file name does no harm.
int Prompt(HWND chooser, Text text, const std::wstring& path, UINT type) {
    std::wstring message = TextOf(text);
    const auto at = message.find(L"%s");
    if (at != std::wstring::npos) message.replace(at, 2, path);
    wchar_t title[256] = {};
    GetWindowText(chooser, title, 256);
    return MessageBox(chooser, message.c_str(), title, type);
}

}  // namespace px::win::choosers
