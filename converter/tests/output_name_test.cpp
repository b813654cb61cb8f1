// AVI names: the base name from the file name alone, and a free name beside files and jobs
// that already hold one.
#include <gtest/gtest.h>

#include <set>

#include "output_name.h"

namespace {

TEST(OutputName, BaseNameIsTheFileNameWithoutItsLastExtension) {
    const struct {
        const wchar_t* source;
        const wchar_t* base;
    } cases[] = {
        {L"D:\\rec\\cam1.h265", L"cam1"},
        {L"D:\\rec.old\\cam1.h265", L"cam1"},  // a dot in a folder is not the extension
        {L"D:\\rec\\cam1.v2.h265", L"cam1.v2"},
        {L"D:\\rec\\cam1", L"cam1"},
        {L"D:\\rec.old\\cam1", L"cam1"},
        {L"D:\\rec\\.h265", L".h265"},
        {L"/home/op/rec/2024-03-05 08.00.00.h265", L"2024-03-05 08.00.00"},
        {L"cam2.h265", L"cam2"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutputBaseName(c.source), CString(c.base)) << c.source;
}

TEST(OutputName, TargetTakesTheFirstNumberNothingClaims) {
    const CString day = DayFolder(L"E:\\out", L"2024-03-05");
    EXPECT_EQ(day, CString(L"E:\\out\\AV_2024-03-05"));
    const struct {
        std::set<std::wstring> taken;
        const wchar_t* target;
    } cases[] = {
        {{}, L"E:\\out\\AV_2024-03-05\\cam1.avi"},
        {{L"E:\\out\\AV_2024-03-05\\cam1.avi"}, L"E:\\out\\AV_2024-03-05\\cam1 (2).avi"},
        {{L"E:\\out\\AV_2024-03-05\\cam1.avi", L"E:\\out\\AV_2024-03-05\\cam1 (2).avi"},
         L"E:\\out\\AV_2024-03-05\\cam1 (3).avi"},
        // A gap is filled: (2) is free again once its job is gone and its file was removed.
        {{L"E:\\out\\AV_2024-03-05\\cam1.avi", L"E:\\out\\AV_2024-03-05\\cam1 (3).avi"},
         L"E:\\out\\AV_2024-03-05\\cam1 (2).avi"},
    };
    for (const auto& c : cases) {
        const CString target = UniqueTarget(
            day, L"cam1", [&](const CString& path) { return c.taken.count(path.GetString()) > 0; });
        EXPECT_EQ(target, CString(c.target));
    }
    EXPECT_TRUE(UniqueTarget(day, L"cam1", [](const CString&) { return true; }).IsEmpty());

    // A native output folder keeps its slashes: a backslash would become part of a file name.
    const CString nativeDay = DayFolder(L"/home/op/out", L"2024-03-05");
    EXPECT_EQ(nativeDay, CString(L"/home/op/out/AV_2024-03-05"));
    EXPECT_EQ(
        UniqueTarget(nativeDay, L"cam1", [](const CString& path) { return path.Right(8) == L"cam1.avi"; }),
        CString(L"/home/op/out/AV_2024-03-05/cam1 (2).avi"));
}

}  // namespace
