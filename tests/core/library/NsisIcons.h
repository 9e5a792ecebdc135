#pragma once
// Icons made from nsis-common's .ico files, read with the test support's own .ico reader.

#include "IcoFile.h"

#include "core/icon/uIcon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace zelicon::test {

inline const std::string kNsisIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

// Every image of the named file, as one icon called `name`.
inline std::unique_ptr<TQVIcon> nsisIcon(const std::string &icoName, const std::string &name)
{
    auto icon = std::make_unique<TQVIcon>();
    for (const Bytes &block : icoBlocks(readBytes(kNsisIcons + icoName)))
        EXPECT_TRUE(icon->AddImage(block));
    icon->SetName(name);
    return icon;
}

} // namespace zelicon::test

// Skips the test where nsis-common is not installed.
#define REQUIRE_NSIS_ICONS()                                                                                     \
    do {                                                                                                         \
        if (!std::filesystem::exists(zelicon::test::kNsisIcons + "box-install.ico"))                              \
            GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";                    \
    } while (false)
