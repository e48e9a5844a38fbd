#include "vmtemp_md.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace fs = std::filesystem;

fs::path SystemTempDirectory()
{
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && tmpdir[0] != '\0')
        return tmpdir;
    return "/tmp";
}

fs::path MakeUniqueFolder(const fs::path& parent, const std::string& prefix)
{
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    // mkdtemp makes it with mode 0700.
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

std::string JavaOptionPath(const fs::path& path)
{
    return path.string();
}

std::unique_ptr<FolderLock> FolderLock::Claim(const fs::path& folder, const char* lockName)
{
    // Close-on-exec, so that a program the VM starts does not hold the lock
    // on after this process ends.
    const int fd = open((folder / lockName).c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<FolderLock> lock(new FolderLock(fd));
    // Waits, should another starting process be looking at the new file.
    if (flock(fd, LOCK_EX) != 0)
        return nullptr;
    // Written once the lock is held: a lock file with a process id in it
    // whose lock is free belongs to a process that ended.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (write(fd, pid.data(), pid.size()) != ssize_t(pid.size()))
        return nullptr;
    return lock;
}

std::unique_ptr<FolderLock> FolderLock::TakeAbandoned(const fs::path& folder, const char* lockName)
{
    struct stat folderStat;
    if (lstat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)
        || folderStat.st_uid != geteuid())
        return nullptr;
    const bool old = std::time(nullptr) - folderStat.st_mtime > kFolderMakingSeconds;

    const int fd = open((folder / lockName).c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No lock file: a folder whose process is about to make it, or one
        // that a process ended inside of (making it or removing it).
        if (errno == ENOENT && old)
            return std::unique_ptr<FolderLock>(new FolderLock(-1));
        return nullptr;
    }
    std::unique_ptr<FolderLock> lock(new FolderLock(fd));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return nullptr; // its process runs
    struct stat lockStat;
    if (fstat(fd, &lockStat) != 0 || !S_ISREG(lockStat.st_mode) || lockStat.st_uid != geteuid())
        return nullptr;
    // Empty: its process made the file but has not locked it yet, unless
    // that was long ago.
    if (lockStat.st_size == 0 && std::time(nullptr) - lockStat.st_mtime <= kFolderMakingSeconds)
        return nullptr;
    return lock;
}

FolderLock::~FolderLock()
{
    if (m_handle >= 0)
        close(int(m_handle));
}

void FolderLock::BeforeRemoval()
{
    // A locked file can be removed here; holding the lock meanwhile keeps
    // another starting process from judging the folder at the same time.
}
