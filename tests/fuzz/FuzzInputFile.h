#pragma once
// Readers that take a file name get the fuzz input as a file: written to one name per extension in this
// process's temporary folder (the fuzz script points TMPDIR at a memory file system), rewritten for each
// input and removed with the folder at exit.
#include "base/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace fuzzing {

// The path of a file holding exactly the input; empty when it cannot be written.
inline std::string inputAsFile(const std::uint8_t *data, std::size_t size, const std::string &extension)
{
    const std::string folder = zelicon::TempFolder::path();
    if (folder.empty())
        return {};
    const std::string path = folder + "/input." + extension;
    struct Closer { void operator()(std::FILE *f) const { std::fclose(f); } };
    const std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "wb"));
    if (!file || (size > 0 && std::fwrite(data, 1, size, file.get()) != size))
        return {};
    return path;
}

} // namespace fuzzing
