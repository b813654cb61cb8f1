// How the resource compiler reads its inputs: scripts, the headers they include, pictures and
// the window layer's headers. Tests hand in their own reader; the tool reads the disk.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pxrc {

// The contents of a file, or nothing; when there is a reason worth telling, why.
struct FileText {
    // Implicit, so that a reader may simply return its text or std::nullopt.
    FileText(std::optional<std::string> contents) : text(std::move(contents)) {}
    FileText(std::string contents) : text(std::move(contents)) {}
    FileText(std::nullopt_t) {}
    static FileText Refused(std::string reason) {
        FileText refused(std::nullopt);
        refused.refusal = std::move(reason);
        return refused;
    }

    std::optional<std::string> text;
    std::string refusal;  // "is not a regular file"; empty when the file simply cannot be read
};

using ReadFile = std::function<FileText(const std::string& path)>;

// A file of the disk. Only regular files are read: a folder would read as an empty file and a
// FIFO or a device would block the build or never end, so both are refused unopened for reading.
FileText ReadSourceFile(const std::string& path);

}  // namespace pxrc
