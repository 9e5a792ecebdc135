// The stored proxy password comes from the configuration file, which anyone may edit: whatever the bytes,
// reading it back must end cleanly, give the text itself when it is not in the protected form and nothing
// when it does not check; and any text protected with the key reads back as itself.
#include "core/config/ProtectedText.h"

#include "base/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The key file is made in the temporary folder on the first protect.
    setenv("XDG_CONFIG_HOME", zelicon::TempFolder::path().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using zelicon::ProtectedText;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    std::string clear;
    switch (ProtectedText::unprotect(input, clear)) {
    case ProtectedText::Reading::Clear:
        if (clear != input)
            std::abort();
        break;
    case ProtectedText::Reading::Unreadable:
        if (!clear.empty())
            std::abort();
        break;
    case ProtectedText::Reading::Protected:
        break;
    }

    std::string stored;
    std::string error;
    if (!ProtectedText::protect(input, stored, error))
        std::abort();
    std::string back;
    const ProtectedText::Reading reading = ProtectedText::unprotect(stored, back);
    if (back != input || (input.empty() ? reading == ProtectedText::Reading::Unreadable
                                        : reading != ProtectedText::Reading::Protected))
        std::abort();
    return 0;
}
