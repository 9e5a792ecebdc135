#include "librarian/mainwindow/WindowStateWalk.h"

#include "base/ByteReader.h"

#include <cstdint>

namespace zelicon::librarian {

namespace {

// The state, in this order: the int 0xff, the version, then sections up to the end, each opened by a byte:
//   0xfc / 0xfe toolbars: a line count; per line its area (0-3) and a toolbar count; per toolbar its name,
//               a flags byte and four ints (three under 0xfe);
//   0xfd        docked widgets: an area count; per area its number, size (two ints) and item group;
//               then the central size (two ints) and the four corners (ints);
//   0xf9        a floating tab group: its rectangle (four ints) and item group.
// An item group: 0xfc, or 0xfa and the current tab (int); the orientation byte; an item count; per item
// 0xfb, a name, a flags byte and four ints, or 0xfc, four ints and a nested group.
// Numbers are big-endian; a name is a byte length (0xffffffff: none) and UTF-16 code units.
constexpr std::uint32_t kVersionMarker = 0xff;
constexpr std::uint8_t kToolBars = 0xfc, kToolBarsOld = 0xfe, kDocks = 0xfd, kFloatingTabs = 0xf9;
constexpr std::uint8_t kSequence = 0xfc, kTabs = 0xfa, kWidget = 0xfb;
constexpr std::uint32_t kAreaCount = 4;
constexpr int kMostNesting = 64;  // groups nest one level per split; deeper is damage

class StateWalk {
public:
    explicit StateWalk(const QByteArray &state) : m_in(state.constData(), std::size_t(state.size())) {}

    bool walk()
    {
        std::uint32_t marker = 0, version = 0;
        if (!m_in.u32be(marker) || !m_in.u32be(version) || marker != kVersionMarker)
            return false;
        while (!m_in.atEnd()) {
            std::uint8_t section = 0;
            m_in.u8(section);
            const bool ok = section == kToolBars || section == kToolBarsOld ? toolBars(section == kToolBars)
                            : section == kDocks                           ? docks()
                            : section == kFloatingTabs                    ? ints(4) && group(0)
                                                                          : false;
            if (!ok)
                return false;
        }
        return !m_in.failed();
    }

private:
    // A count the bytes left can hold at `least` bytes per entry.
    bool count(std::size_t least, std::uint32_t &out)
    {
        return m_in.u32be(out) && out <= 0x7fffffffu && out <= m_in.remaining() / least;
    }
    bool ints(int n) { return m_in.skip(std::size_t(n) * 4); }
    bool area()
    {
        std::uint32_t at = 0;
        return m_in.u32be(at) && at < kAreaCount;
    }
    bool name()
    {
        std::uint32_t length = 0;
        if (!m_in.u32be(length))
            return false;
        return length == 0xffffffffu || (length % 2 == 0 && m_in.skip(length));
    }

    bool toolBars(bool withGeometry)
    {
        const int itemInts = withGeometry ? 4 : 3;
        std::uint32_t lines = 0;
        if (!count(8, lines))
            return false;
        for (std::uint32_t line = 0; line < lines; ++line) {
            std::uint32_t items = 0;
            if (!area() || !count(4 + 1 + std::size_t(itemInts) * 4, items))
                return false;
            for (std::uint32_t item = 0; item < items; ++item)
                if (!name() || !m_in.skip(1) || !ints(itemInts))
                    return false;
        }
        return true;
    }

    bool docks()
    {
        std::uint32_t areas = 0;
        if (!count(4 + 8 + 6, areas))
            return false;
        for (std::uint32_t i = 0; i < areas; ++i)
            if (!area() || !ints(2) || !group(0))
                return false;
        return ints(2) && ints(4);
    }

    bool group(int depth)
    {
        std::uint8_t marker = 0, orientation = 0;
        if (depth > kMostNesting || !m_in.u8(marker) || (marker != kSequence && marker != kTabs))
            return false;
        if (marker == kTabs && !ints(1))
            return false;
        std::uint32_t items = 0;
        if (!m_in.u8(orientation) || !count(1 + 4 + 1 + 16, items))
            return false;
        for (std::uint32_t i = 0; i < items; ++i) {
            std::uint8_t kind = 0;
            if (!m_in.u8(kind))
                return false;
            const bool ok = kind == kWidget     ? name() && m_in.skip(1) && ints(4)
                            : kind == kSequence ? ints(4) && group(depth + 1)
                                                : false;
            if (!ok)
                return false;
        }
        return true;
    }

    ByteReader m_in;
};

} // namespace

bool windowStateInBounds(const QByteArray &state)
{
    return StateWalk(state).walk();
}

} // namespace zelicon::librarian
