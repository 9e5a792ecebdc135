#include "uPlugIn.h"

#include "base/FolderWalk.h"
#include "base/TextUtil.h"
#include "core/bitmap/uBitmap.h"
#include "core/icon/uIcon.h"

#include <sys/stat.h>

namespace zelicon {

namespace {

bool isFolder(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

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

bool TIconExport::Export(const TQVIconList &, std::span<const std::uint16_t>, bool, int, int, const std::string &,
                         const std::string &, int &)
{
    return false;
}

void ForceFolderPath(const std::string &path, std::size_t start)
{
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string level = path.substr(0, slash);
        if (!level.empty() && !isFolder(level))
            ::mkdir(level.c_str(), 0777);
        start = slash + 1;
    }
}

std::string ExportFileName(const TQVIcon &icon, const std::string &folder, const std::string &baseName,
                           const std::string &extension, int number, int imageIndex)
{
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    if (!isFolder(dir))
        ForceFolderPath(dir);
    const std::string ext = !extension.empty() && extension.front() != '.' ? "." + extension : extension;
    std::string name = trimmedView(icon.Name()).empty() ? std::string() : safeNamePart(icon.Name());
    if (name.empty())
        name = safeNamePart(baseName) + std::to_string(number);  // the base name may come from a web page
    std::string stem = dir + name;
    if (imageIndex >= 0 && imageIndex < icon.ImageCount()) {
        // The image list holds the header's width, half its height and its depth (a PNG image's from
        // the PNG header).
        const auto *entry = icon.Entry(imageIndex);
        const int width = entry ? entry->Width : 0;
        const int height = entry ? entry->Height : 0;
        const int bits = entry ? entry->BitCount : 0;
        stem += "_" + std::to_string(width) + "_" + std::to_string(height) + "_" + depthName(bits);
    }
    std::string fileName = stem + ext;
    for (int n = 1; pathExists(fileName); ++n)
        fileName = stem + "_" + std::to_string(n) + ext;
    return fileName;
}

} // namespace zelicon
