/*
 * Checks how the home folder and the XDG config and data folders are chosen from the environment,
 * with the account database as the fallback. The first test overrides the real variables and
 * compares the answers with what getent reports. The second passes values straight to the choosing
 * functions, then repeats the case of no home at all through the environment.
 */
#include "base/UserHome.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <unistd.h>

using namespace zelicon;
using zelicon::test::ScopedEnv;

namespace {

// The account's home folder as getent reads it from the account database (field 6).
std::string accountHomeFromGetent()
{
    const test::ToolResult result = test::runTool("getent", {"passwd", std::to_string(::getuid())});
    if (result.exitCode != 0)
        return {};
    std::string line = result.output.substr(0, result.output.find('\n'));
    // Five fields are dropped, each with its colon: u:x:1000:1000::/home/u:/bin/sh becomes
    // /home/u:/bin/sh, and the return cuts at the next colon.
    for (int field = 0; field < 5; ++field)
        line.erase(0, line.find(':') + 1);
    return line.substr(0, line.find(':'));
}

} // namespace

// Every way $HOME and the XDG variables can be set, empty or unset, read through the real environment.
TEST(UserHome, EmptyOrUnsetVariablesFallBackTheSameWayForEveryCaller)
{
    ZELICON_REQUIRE_TOOL("getent");
    const std::string account = accountHomeFromGetent();
    ASSERT_FALSE(account.empty()) << "this account has no home folder in the account database";
    struct Case {
        const char *fault;
        const char *home;        // null: unset
        const char *xdgVariable; // XDG_CONFIG_HOME and XDG_DATA_HOME alike; null: unset
        std::string expectedHome;
        std::string expectedConfig;
        std::string expectedData;
    };
    // A relative XDG value counts as unset, so the default below the home folder applies. An
    // absolute one is used exactly as given, with no .config or .local/share added.
    const Case cases[] = {
        {"$HOME not taken as it stands", "/srv/u", nullptr, "/srv/u", "/srv/u/.config", "/srv/u/.local/share"},
        {"an empty $HOME taken as a folder", "", nullptr, account, account + "/.config", account + "/.local/share"},
        {"an unset $HOME giving no home", nullptr, nullptr, account, account + "/.config", account + "/.local/share"},
        {"an empty XDG variable taken as a folder", "/srv/u", "", "/srv/u", "/srv/u/.config", "/srv/u/.local/share"},
        {"a relative XDG variable taken as a folder", "/srv/u", "rel", "/srv/u", "/srv/u/.config", "/srv/u/.local/share"},
        {"an absolute XDG variable passed over", "", "/xdg", account, "/xdg", "/xdg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // These live inside the loop body, so the overrides of one case end before the next
        // begins.
        const ScopedEnv home("HOME", c.home);
        const ScopedEnv config("XDG_CONFIG_HOME", c.xdgVariable);
        const ScopedEnv data("XDG_DATA_HOME", c.xdgVariable);
        EXPECT_EQ(homeFolder(), c.expectedHome);
        EXPECT_EQ(xdgHomeFolder(XdgHome::Config), c.expectedConfig);
        EXPECT_EQ(xdgHomeFolder(XdgHome::Data), c.expectedData);
    }
}

TEST(UserHome, WithoutAnyHomeTheXdgFoldersAreEmpty)
{
    EXPECT_EQ(chooseHomeFolder(nullptr, ""), "");
    EXPECT_EQ(chooseHomeFolder("", ""), "");
    EXPECT_EQ(chooseXdgHomeFolder(XdgHome::Config, nullptr, ""), "");
    // A relative value is no help without a home folder, but the absolute one in the next line
    // needs none.
    EXPECT_EQ(chooseXdgHomeFolder(XdgHome::Data, "relative", ""), "");
    EXPECT_EQ(chooseXdgHomeFolder(XdgHome::Data, "/xdg", ""), "/xdg");

    // Unsetting HOME alone would bring in the account's real home folder, so that is made empty as
    // well.
    const test::ScopedAccountHome noAccountHome("");
    const ScopedEnv noHome("HOME", nullptr);
    const ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(homeFolder(), "");
    EXPECT_EQ(xdgHomeFolder(XdgHome::Config), "");
}
