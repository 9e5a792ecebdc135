#pragma once
// A language in force for one test, for tests of translated texts.

#include "base/AppPaths.h"
#include "core/config/uLanguage.h"

#include "TestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zelicon::test {

// A program folder whose Language folder holds one language file with the given [Strings] lines, selected
// as the current language for the life of the object. `head` is put after the file's LanguageName line:
// more [General] lines (a LangCode) and whole sections ([Copyright], [URLs]).
class ScopedLanguage {
public:
    explicit ScopedLanguage(const std::string &strings, const std::string &head = {})
    {
        std::filesystem::create_directories(m_folder.file("Language"));
        writeFile(m_folder.file("Language/test.lan"), "[General]\nLanguageName=Test\n" + head + "[Strings]\n" + strings);
        AppPaths::setProgramFolderForTesting(m_folder.path());
        m_languages = std::make_unique<TLanguages>("lan");
        m_languages->Select("test.lan");
        setLanguages(m_languages.get());
    }
    ~ScopedLanguage()
    {
        setLanguages(nullptr);
        AppPaths::setProgramFolderForTesting({});
    }
    ScopedLanguage(const ScopedLanguage &) = delete;
    ScopedLanguage &operator=(const ScopedLanguage &) = delete;

private:
    ScratchFolder m_folder;
    std::unique_ptr<TLanguages> m_languages;
};

} // namespace zelicon::test
