// The runtime lookup, over Java homes laid out in a scratch folder.
#include "vm/AnalyzeJRE.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// GoogleTest makes a new fixture object for each test, so the tests share no folders and may reuse
// names such as "default".
class JavaHomes : public testing::Test
{
protected:
    JavaHomes()
        : root(scratch.path())
    {
    }

    // Lays out a Java home with a VM library and a bin/java command.
    std::string MakeHome(const std::string& name)
    {
        // The name may have several components, as create_directories makes the whole chain; the
        // length test below relies on that. The two files hold filler, and each stream is a
        // temporary that is closed at the end of its statement, so both are on disk when the path
        // is returned.
        const fs::path home = root / name;
        fs::create_directories(home / "lib/server");
        fs::create_directories(home / "bin");
        std::ofstream(home / "lib/server/libjvm.so") << "not really a library";
        std::ofstream(home / "bin/java") << "#!/bin/sh\n";
        return home.string();
    }

    // A link like the alternatives system makes: /usr/bin/java -> /etc/alternatives/java -> <home>/bin/java.
    std::string MakeCommandLink(const std::string& home)
    {
        // Call it once per test: create_symlink throws when the link is already there. Two links
        // in a row make the lookup follow the chain to its end before it can tell the home from
        // <home>/bin/java.
        fs::create_directories(root / "etc/alternatives");
        fs::create_directories(root / "usr/bin");
        fs::create_symlink(home + "/bin/java", root / "etc/alternatives/java");
        fs::create_symlink(root / "etc/alternatives/java", root / "usr/bin/java");
        return (root / "usr/bin/java").string();
    }

    // Declared before root, because members are initialized in this order and root takes its value
    // from scratch.
    const ScratchDir scratch{"quarvel-jre"};
    const fs::path root;
};

// Sets JAVA_HOME, or unsets it for nullopt, and puts the former state back at the end of the
// scope. The environment belongs to the whole process, so a value left behind would reach later
// tests.
class JavaHomeVariable
{
public:
    explicit JavaHomeVariable(const std::optional<std::string>& value)
    {
        // Copied before the variable is changed, since setenv and unsetenv may invalidate the
        // pointer that getenv gave.
        if (const char* old = std::getenv("JAVA_HOME"))
            m_old = old;
        if (value)
            setenv("JAVA_HOME", value->c_str(), 1);
        else
            unsetenv("JAVA_HOME");
    }
    ~JavaHomeVariable()
    {
        if (m_old)
            setenv("JAVA_HOME", m_old->c_str(), 1);
        else
            unsetenv("JAVA_HOME");
    }

private:
    // Empty when the variable was not set, which is kept apart from a variable set to an empty
    // string.
    std::optional<std::string> m_old;
};

// Hands getRuntimeDllPath a buffer of the agreed size through a pointer to a pointer; a result
// other than 0 means no path and becomes nullopt.
std::optional<std::string> RuntimeDllPath()
{
    char buffer[kRuntimePathBufferBytes];
    char* path = buffer;
    if (AnalyzeJRE().getRuntimeDllPath(&path) != 0)
        return std::nullopt;
    return std::string(path);
}

} // namespace

TEST_F(JavaHomes, FindsTheRuntimeInOrder)
{
    const std::string named = MakeHome("named");
    const std::string behindCommand = MakeHome("command");
    const std::string fallback = MakeHome("default");
    const std::string command = MakeCommandLink(behindCommand);
    // This folder exists but holds no VM library, while "none" below does not exist at all.
    const std::string empty = (root / "empty").string();
    fs::create_directories(empty);
    const std::string none = (root / "none").string();

    // The order is JAVA_HOME, then the home behind the java command, then the default home. A
    // JAVA_HOME that is set and not empty settles the matter even if it holds no VM. An empty
    // expected string means that no runtime was found.
    const struct
    {
        const char* what;
        const char* javaHome;
        std::string javaCommand;
        std::string defaultHome;
        std::string expected;
    } cases[] = {
        {"JAVA_HOME wins", named.c_str(), command, fallback, named + "/lib/server/libjvm.so"},
        {"JAVA_HOME without a VM is no runtime", empty.c_str(), command, fallback, ""},
        {"empty JAVA_HOME counts as unset", "", command, fallback,
         behindCommand + "/lib/server/libjvm.so"},
        {"the java command's home", nullptr, command, fallback,
         behindCommand + "/lib/server/libjvm.so"},
        {"no java command: the default home", nullptr, none, fallback,
         fallback + "/lib/server/libjvm.so"},
        {"nothing at all", nullptr, none, none, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindJavaVmLibrary(c.javaHome, c.javaCommand.c_str(), c.defaultHome.c_str()),
                  c.expected);
    }
}

TEST_F(JavaHomes, JavaCommandWithoutAVmFallsBackToTheDefault)
{
    const std::string broken = MakeHome("broken");
    // Only the library goes; bin/java stays, so the command still resolves to a home. Unlike a
    // JAVA_HOME without a VM, this does not end the search.
    fs::remove(broken + "/lib/server/libjvm.so");
    const std::string fallback = MakeHome("default");
    EXPECT_EQ(FindJavaVmLibrary(nullptr, MakeCommandLink(broken).c_str(), fallback.c_str()),
              fallback + "/lib/server/libjvm.so");
}

// getRuntimeDllPath writes at most 512 bytes, terminator included.
TEST_F(JavaHomes, RuntimeDllPathReadsJavaHomeWithinItsLimit)
{
    const std::string suffix = "/lib/server/libjvm.so";
    // Makes a home whose library path has the given length. The suffix is 21 bytes, so 511 asks
    // for a home of 490. With a root of 30 bytes the loop adds 201, 201 and 58 bytes, each count
    // including the slash.
    const auto homeOfLength = [&](std::size_t libraryLength) {
        // Components of at most 200 bytes, so that each stays a valid name.
        std::string home = root.string();
        const std::size_t target = libraryLength - suffix.size();
        while (home.size() < target) {
            const std::size_t room = target - home.size();
            const std::size_t part = room > 201 ? 200 : room - 1;
            home += "/" + std::string(part == 0 ? 1 : part, 'j');
        }
        // MakeHome puts its argument under root, so root is taken off again.
        const fs::path relative = fs::path(home).lexically_relative(root);
        return MakeHome(relative.string());
    };

    // 511 bytes and the terminator just fill the 512-byte buffer; 512 bytes would need one more.
    const std::string fits = homeOfLength(511);
    ASSERT_EQ((fits + suffix).size(), 511u);
    const std::string tooLong = homeOfLength(512);
    ASSERT_EQ((tooLong + suffix).size(), 512u);

    {
        const JavaHomeVariable javaHome(fits);
        EXPECT_EQ(RuntimeDllPath(), fits + suffix);
    }
    {
        // The library does exist here, so only its length can make the lookup fail.
        const JavaHomeVariable javaHome(tooLong);
        EXPECT_EQ(RuntimeDllPath(), std::nullopt);
    }
    {
        const JavaHomeVariable javaHome((root / "nothing-here").string());
        EXPECT_EQ(RuntimeDllPath(), std::nullopt);
    }
}

TEST(AnalyzeJRE, WithoutJavaHomeFindsTheSystemRuntime)
{
    // Needs a Java installed on the machine, with /usr/bin/java leading to <home>/bin/java;
    // canonical throws if that command is missing.
    const JavaHomeVariable javaHome(std::nullopt);
    const std::optional<std::string> path = RuntimeDllPath();
    ASSERT_TRUE(path.has_value());
    const fs::path command = fs::canonical("/usr/bin/java");
    EXPECT_EQ(*path, (command.parent_path().parent_path() / "lib/server/libjvm.so").string());
}
