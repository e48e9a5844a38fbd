// Linux finds its Java runtime the way its own tools do: JAVA_HOME when the
// user set it, else the runtime behind the `java` command, else Debian's
// default runtime.
#include "AnalyzeJRE.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

std::string VmLibraryOf(const std::string& javaHome)
{
    const std::string library = javaHome + "/lib/server/libjvm.so";
    struct stat st;
    if (stat(library.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return library;
}

// `java` is an alternatives link to <java home>/bin/java.
std::string JavaHomeOfCommand(const char* javaCommand)
{
    char resolved[PATH_MAX];
    if (realpath(javaCommand, resolved) == nullptr)
        return {};
    std::string home = resolved;
    for (int level = 0; level < 2; ++level) {
        const std::size_t slash = home.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return {};
        home.erase(slash);
    }
    return home;
}

} // namespace

std::string FindJavaVmLibrary(const char* javaHome, const char* javaCommand,
                              const char* defaultJavaHome)
{
    if (javaHome != nullptr && *javaHome != '\0')
        return VmLibraryOf(javaHome);

    const std::string commandHome = JavaHomeOfCommand(javaCommand);
    if (!commandHome.empty()) {
        std::string library = VmLibraryOf(commandHome);
        if (!library.empty())
            return library;
    }
    return VmLibraryOf(defaultJavaHome);
}

int AnalyzeJRE::getRuntimeDllPath(char** path)
{
    const std::string library =
        FindJavaVmLibrary(std::getenv("JAVA_HOME"), "/usr/bin/java", "/usr/lib/jvm/default-java");
    if (library.empty() || library.size() + 1 > kMaxRuntimePathBytes)
        return -1;
    std::memcpy(*path, library.c_str(), library.size() + 1);
    return 0;
}
