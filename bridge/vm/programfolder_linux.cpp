#include "programfolder.h"

#include <climits>
#include <unistd.h>

std::string BesideProgram(const char* name)
{
    // The program file itself, every link resolved: not the name it was
    // started by (argv[0]), which says nothing trustworthy.
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof program)
        return {};
    std::string path(program, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // Drops the file's name, and with it the " (deleted)" that a program
    // file replaced while it runs reads with.
    path.erase(slash + 1);
    // A class path cannot escape its separator: "/opt/a:b/" would put the
    // relative "b/..." of the working directory on it.
    if (path.find(':') != std::string::npos)
        return {};
    return path + name;
}
