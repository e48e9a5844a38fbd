// The platform's part of the VM's temporary folder: where temporary files
// go, how a folder is made for this user alone, and the lock that tells the
// folder of a running process from one that a killed process left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// The system's temporary directory: $TMPDIR when it is set, /tmp otherwise;
// on Windows what GetTempPathW gives.
std::filesystem::path SystemTempDirectory();

// Makes a new folder in `parent`, named `prefix` followed by six letters or
// digits, open to this user alone. Gives its path, or an empty one.
std::filesystem::path MakeUniqueFolder(const std::filesystem::path& parent,
                                       const std::string& prefix);

// `path` as the VM's creation options spell it.
std::string JavaOptionPath(const std::filesystem::path& path);

// A process's claim on its temporary folder: a lock on the file `lockName`
// inside it, which the system lets go when the process ends, however it
// ends. A process id can be reused; a lock cannot outlive its process.
class FolderLock
{
public:
    // Creates the lock file in `folder`, which this process has just made,
    // and takes its lock. Gives null when either fails.
    static std::unique_ptr<FolderLock> Claim(const std::filesystem::path& folder,
                                             const char* lockName);
    // Takes the lock of a folder that another process made, when that process
    // no longer runs. Gives null while it runs, and whenever that cannot be
    // told for sure: a folder of another user, or one still being made.
    static std::unique_ptr<FolderLock> TakeAbandoned(const std::filesystem::path& folder,
                                                     const char* lockName);
    // Lets the lock go, if it is still held.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Called just before the folder is removed, with everything in it: where
    // an open file cannot be removed, the lock is let go here.
    void BeforeRemoval();

private:
    explicit FolderLock(std::intptr_t handle)
        : m_handle(handle)
    {
    }
    std::intptr_t m_handle;
};

// How long a new folder may stay without a locked lock file that holds its
// process's id: the time between making the folder and writing the lock, a
// few microseconds, with room for a machine that stalls.
constexpr int kFolderMakingSeconds = 60;
