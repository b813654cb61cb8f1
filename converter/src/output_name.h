// Names of the AVI files: "<output folder>\AV_<day>\<base name>.avi", made unique.
#pragma once

#include <functional>

#include "cstring.h"

// The source's file name (after its last backslash or slash) without its last extension:
// "D:\rec.old\cam1.h265" gives "cam1", "D:\rec\cam1.v2.h265" gives "cam1.v2". A name that is
// nothing but an extension (".h265") is kept whole.
CString OutputBaseName(const CString& sourcePath);

// The separator of names below `folder`: a backslash, but a slash in a native folder (typed as
// "/home/..."), where a backslash is an ordinary character of a name.
wchar_t SeparatorFor(const CString& folder);

// The folder of a day's AVI files: "<outputFolder>\AV_<day>" (day as "%Y-%m-%d").
CString DayFolder(const CString& outputFolder, const CString& day);

// "<dayFolder>\<base>.avi", or "<base> (2).avi", "<base> (3).avi", ... : the first that
// `taken` does not claim (an existing file, another job's target). Empty when none is free.
CString UniqueTarget(const CString& dayFolder, const CString& base,
                     const std::function<bool(const CString&)>& taken);

// Whether a file or folder of that (Windows) path exists.
bool PathExists(const CString& path);
