#pragma once
// Reading the icon groups of a library or executable with wrestool, the outside oracle for what the suite
// writes as resources. Tests that use these require the tool (ZELICON_REQUIRE_TOOL("wrestool")).

#include <string>
#include <vector>

namespace zelicon::test {

// wrestool's list of the file's icon groups, one line each, in its order.
std::vector<std::string> wrestoolIconGroups(const std::string &file);
// The raw bytes of group `index` of that list.
std::string wrestoolIconGroupBytes(const std::string &file, int index);

} // namespace zelicon::test
