// Zip archives come from outside: whatever the bytes, the extractor must write nothing outside its target
// folder, no link and no file over its cap, opened from memory or by path (as Add libraries opens the
// archive file) alike: both give the same libraries. The catalogue read runs over the input and every
// library written.
#include "base/TempFolder.h"
#include "core/library/LibraryCategory.h"
#include "core/library/ZipExtractor.h"

#include "FuzzInputFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace fs = std::filesystem;

namespace {

// Small caps, so a bomb is caught quickly.
constexpr zelicon::ZipLimits kLimits{.maxEntries = 256, .maxEntryBytes = 1 << 20, .maxTotalBytes = 4 << 20};

void checkTarget(const fs::path &box, const fs::path &target)
{
    for (const fs::directory_entry &entry : fs::directory_iterator(box)) {
        if (entry.path() != target)
            std::abort();  // written outside the target folder
    }
    for (auto it = fs::recursive_directory_iterator(target); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status))
            std::abort();
        if (fs::is_regular_file(status) && it->file_size() > kLimits.maxEntryBytes)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fs::path box = fs::path(zelicon::TempFolder::path()) / "zipbox";
    const fs::path target = box / "target";
    std::error_code ec;
    fs::remove_all(box, ec);
    fs::create_directories(target);

    zelicon::ZipOptions options;
    options.limits = kLimits;
    const zelicon::ZipResult result =
        zelicon::extractIconLibraries(std::as_bytes(std::span(data, size)), target.string(), options);
    if (result.ok == !result.error.empty())
        std::abort();
    checkTarget(box, target);

    std::string category;
    std::uint64_t sizeBytes = 0;
    for (const zelicon::ZipLibrary &library : result.libraries)
        zelicon::ReadLibraryCategory((target / library.relativePath).string(), category, sizeBytes);
    const std::string input = fuzzing::inputAsFile(data, size, "icl");
    if (input.empty())
        return 0;
    zelicon::ReadLibraryCategory(input, category, sizeBytes);
    if (sizeBytes != size)
        std::abort();

    fs::remove_all(target, ec);
    fs::create_directories(target);
    const zelicon::ZipResult fromFile = zelicon::extractIconLibraries(input, target.string(), options);
    if (fromFile.ok != result.ok || fromFile.libraries.size() != result.libraries.size())
        std::abort();
    for (std::size_t i = 0; i < result.libraries.size(); ++i) {
        if (fromFile.libraries[i].relativePath != result.libraries[i].relativePath)
            std::abort();
    }
    checkTarget(box, target);
    return 0;
}
