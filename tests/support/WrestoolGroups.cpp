/*
 * Resolves a group's index to its resource name through wrestool's listing, then extracts by that
 * name.
 */
#include "WrestoolGroups.h"

#include "TestSupport.h"

#include <algorithm>
#include <sstream>

namespace zelicon::test {

std::vector<std::string> wrestoolIconGroups(const std::string &file)
{
    std::vector<std::string> lines;
    std::istringstream in(runTool("wrestool", {"-l", "--type=14", file}).output);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::string wrestoolIconGroupBytes(const std::string &file, int index)
{
    // An index past the list throws std::out_of_range.
    const std::string line = wrestoolIconGroups(file).at(std::size_t(index));
    const auto at = line.find("--name=");
    // "--name=" has 7 characters; from "--name='MAIN' --language=1033" this cuts 'MAIN', and the
    // quotes go next.
    std::string name = line.substr(at + 7, line.find(' ', at) - at - 7);
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    return runTool("wrestool", {"-x", "--raw", "--type=14", "--name=" + name, file}).output;
}

} // namespace zelicon::test
