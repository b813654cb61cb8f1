// Snapshots of both playback panes: "<capture folder>\Playback\<YYYY_MM_DD>\<HH_MM_SS>.jpg" at
// the wall-clock time, with " (2)", " (3)", ... when that name was issued before in this
// process or a file has it (the picture is written later, by the library), so two snapshots in
// one second keep two files.
#pragma once

#include "Pallox.h"
#include "afxwin.h"

// Creates the folder named by the text before every backslash at index 3 or later (an
// existing one is fine). FALSE at the first folder that cannot be made; TRUE when at least one
// folder was handled. The last part of the path (the file name) is not made.
BOOL CreateFolderPath(LPCWSTR path);

// The next snapshot's path below the capture folder; each path is issued once per process.
CString NextSnapshotPath(const CString& captureFolder);

enum class SnapshotResult { kQueued, kFolderFailed, kCaptureFailed };
// Issues the path, makes its folders and asks the library for the client's next picture.
SnapshotResult TakeSnapshot(NET_CLIENT client, const CString& captureFolder, CString& path);

// The message box of a result: string 111 or 115 with `failureCaption` and the exclamation
// mark, string 112 with the path titled string 114 and the information mark.
void ShowSnapshotResult(HWND owner, SnapshotResult result, const CString& path,
                        const CString& failureCaption);
