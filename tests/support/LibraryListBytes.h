#pragma once
// Library list files for tests, written field by field with the list file's own stream helpers
// (WriteStr, WriteInt), so a test can also write the damage it is about: blank names, cut records, absurd
// counts, deep nesting.

#include "core/library/uLibList.h"

#include <string>
#include <string_view>

namespace zelicon::test {

class ListBytes {
public:
    explicit ListBytes(std::int32_t nodeCount = 0) { WriteInt(m_out, nodeCount); }

    // A folder record's head: its name and the number of sub-folders whose records follow.
    ListBytes &folder(std::string_view name, std::int32_t folderCount)
    {
        WriteStr(m_out, name);
        WriteInt(m_out, folderCount);
        return *this;
    }
    // The number of library records that close the folder.
    ListBytes &libraries(std::int32_t count)
    {
        WriteInt(m_out, count);
        return *this;
    }
    ListBytes &library(std::string_view storedPath, std::int32_t iconCount = 1, std::int32_t openCount = 0)
    {
        WriteStr(m_out, storedPath);
        WriteInt(m_out, iconCount);
        WriteInt(m_out, openCount);
        return *this;
    }
    Bytes take() { return m_out.take(); }
    std::string text()
    {
        const Bytes bytes = take();
        return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }

private:
    ByteWriter m_out;
};

} // namespace zelicon::test
