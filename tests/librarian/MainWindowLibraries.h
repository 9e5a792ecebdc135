#pragma once
// Libraries the main window's tests open, written by the library writer: solid-colour icons whose
// pictures a screenshot finds again (SolidIcons.h), and nsis-common's icons gathered into one library.

#include "PreviewIcons.h"
#include "SolidIcons.h"

#include "core/formats/uIconIO.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

#include <QColor>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelicon::test {

// nsis-common's 34 icons in one library; the caller skips without them.
inline void writeNsisLibrary(const std::string &path)
{
    if (IconIO().ImporterCount() == 0)
        IconIO().Init({});
    TQVIconList list;
    int total = 0;
    ASSERT_TRUE(IconIO().ImportFiles(list, nsisIconFiles(), total));
    writeLibrary(path, list);
}

} // namespace zelicon::test
