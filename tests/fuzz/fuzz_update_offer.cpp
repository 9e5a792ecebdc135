// The update document is fetched from the network: whatever the bytes (up to the check's limit), reading
// the offer of any of its sections and describing it for the dialog must end cleanly.
#include "core/config/IniFile.h"
#include "core/ui/UpdateRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(zelicon::kUpdateDocumentLimitBytes))
        return 0;
    const zelicon::IniFile document =
        zelicon::IniFile::fromText(std::string_view(reinterpret_cast<const char *>(data), size));
    std::vector<std::string> sections = document.sections();
    sections.push_back("English");
    for (const std::string &section : sections) {
        const zelicon::UpdateOffer offer = zelicon::readUpdateOffer(document, section);
        (void)zelicon::isNewerVersion(offer);
        (void)zelicon::describeUpdate(offer);
    }
    return 0;
}
