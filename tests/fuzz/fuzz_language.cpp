// A language file is anyone's translation: whatever its bytes, listing and loading it, every lookup of
// the texts it names (patterns filled in through the safe formatter, links, product texts) and the
// support mail link built from its translations must end cleanly.
#include "core/config/IniFile.h"
#include "core/config/uLanguage.h"
#include "core/app/HelpLinks.h"

#include "base/AppPaths.h"
#include "base/TempFolder.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // The program folder is the temporary folder: its Language folder holds the input.
    zelicon::AppPaths::setProgramFolderForTesting(zelicon::TempFolder::path());
    fs::create_directories(fs::path(zelicon::TempFolder::path()) / "Language");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace zelicon;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::ofstream(fs::path(TLanguages::languageFolder()) / "fuzz.lan", std::ios::binary | std::ios::trunc)
        .write(text.data(), std::streamsize(text.size()));

    TLanguages languages("lan");
    languages.Select("fuzz.lan");
    setLanguages(&languages);
    const IniFile file = IniFile::fromText(text);
    int looked = 0;
    for (const char *section : {"Strings", "URLs", "Copyright"}) {
        for (const std::string &key : file.keys(section)) {
            if (++looked > 200)
                break;
            (void)Translate(key);
            (void)TranslateUrl(key);
            (void)TranslateCopyright(key);
            (void)TranslateFormat(key, {"text", 42, std::string(key.substr(0, 16)), -1});
            (void)TranslateFormatQ(key, {7});
        }
    }
    (void)Translate(QString("Open"));
    (void)TranslateUrl(QString("brill35.chm::/index.htm"));
    (void)supportMailLink();
    setLanguages(nullptr);
    return 0;
}
