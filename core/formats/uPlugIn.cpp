#include "uPlugIn.h"

#include "base/FolderWalk.h"
#include "base/TextUtil.h"
#include "core/bitmap/uBitmap.h"
#include "core/config/uLanguage.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uCommon.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace zelicon {

namespace {

// The characters "!" to "~" that a file name may hold everywhere: no separators, wildcards or quotes.
std::string safeNamePart(std::string_view text)
{
    static constexpr std::string_view kRefused = "\\/:*?'\"<>|";
    std::string out;
    for (const char c : text) {
        if (c >= '!' && c <= '~' && kRefused.find(c) == std::string_view::npos)
            out += c;
    }
    return out == "." || out == ".." ? std::string() : out;
}

const char *depthName(int bitCount)
{
    switch (bitCount) {
    case 1: return "Mono";
    case 4: return "16";
    case 8: return "256";
    case 15: return "15b";
    case 16: return "16b";
    case 24: return "24b";
    case 32: return "XP";
    default: return "Unknown";
    }
}

} // namespace

bool TIconImport::Import(TQVIconList &, const std::string &, int &) { return false; }

bool TIconImport::LoadPage(const std::string &, int &, TBitmap *) { return false; }

bool TIconImport::LoadPages(const std::string &fileName, std::vector<TBitmap> &pages)
{
    int count = 0;
    if (!LoadPage(fileName, count, nullptr))
        return false;
    pages.clear();
    for (int page = 0; page < count; ++page) {
        TBitmap bitmap;
        int index = page;
        if (!LoadPage(fileName, index, &bitmap))
            return false;
        pages.push_back(std::move(bitmap));
    }
    return true;
}

std::string leftOutImagesText(int leftOut, int total, std::string_view path)
{
    return TranslateFormat("%d of the %d images in %s could not be read and were left out.",
                           {leftOut, total, fileName(path)});
}

std::string noImageReadText(std::string_view path)
{
    return TranslateFormat("No image in %s could be read.", {fileName(path)});
}

bool TIconImport::Serves(std::string_view extension) const
{
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    if (extension.empty())
        return false;
    if (sameTextAscii(Ext, extension))
        return true;
    for (const std::string &extra : Extras) {
        if (sameTextAscii(extra, extension))
            return true;
    }
    return false;
}

bool TIconExport::Export(const TQVIconList &, std::span<const int>, bool, int, int, const std::string &,
                         const std::string &, int &, const ExportProgress &)
{
    return false;
}

const TQVIcon *TIconExport::iconAt(const TQVIconList &list, int index)
{
    if (index < 0 || index >= list.Count()) {
        LastError = TranslateFormat("List index out of bounds (%d)", {index});
        return nullptr;
    }
    return list.Icon(index);
}

void ForceFolderPath(const std::string &path, std::size_t start)
{
    if (start >= path.size())
        return;
    // The levels that end before `start` are taken as they are: when they are missing, nothing below
    // them can be made.
    const std::size_t lastBefore = start == 0 ? std::string::npos : path.rfind('/', start - 1);
    if (lastBefore != std::string::npos && lastBefore > 0) {
        std::error_code ec;
        if (!std::filesystem::is_directory(path.substr(0, lastBefore), ec))
            return;
    }
    ForceFolders(path);
}

std::string ExportFileName(const TQVIcon &icon, const std::string &folder, const std::string &baseName,
                           const std::string &extension, int number, int imageIndex)
{
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    ForceFolderPath(dir);
    const std::string ext = !extension.empty() && extension.front() != '.' ? "." + extension : extension;
    std::string suffix;
    if (imageIndex >= 0 && imageIndex < icon.ImageCount()) {
        // The image list holds the header's width, half its height and its depth (a PNG image's from
        // the PNG header).
        const auto *entry = icon.Entry(imageIndex);
        const int width = entry ? entry->Width : 0;
        const int height = entry ? entry->Height : 0;
        const int bits = entry ? entry->BitCount : 0;
        suffix = "_" + std::to_string(width) + "_" + std::to_string(height) + "_" + depthName(bits);
    }
    // Room for the suffix, the extension and the longest counter ("_" and the digits of an int), so that
    // no export of a long name fails on the file system's limit.
    const std::size_t counterBytes = 1 + std::to_string(std::numeric_limits<int>::max()).size();
    const std::size_t reserved = suffix.size() + ext.size() + counterBytes;
    const std::size_t budget = reserved < kMaxFileNameBytes ? kMaxFileNameBytes - reserved : 1;
    std::string name = trimmedView(icon.Name()).empty() ? std::string() : safeNamePart(icon.Name());
    name = truncatedUtf8(name, budget);
    if (name.empty()) {
        // The base name may come from a web page.
        const std::string numberText = std::to_string(number);
        const std::size_t baseBudget = numberText.size() < budget ? budget - numberText.size() : 0;
        name = truncatedUtf8(safeNamePart(baseName), baseBudget) + numberText;
    }
    const std::string stem = dir + name + suffix;
    std::string fileName = stem + ext;
    for (int n = 1; pathExists(fileName); ++n)
        fileName = stem + "_" + std::to_string(n) + ext;
    return fileName;
}

} // namespace zelicon
