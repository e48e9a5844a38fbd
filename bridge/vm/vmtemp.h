// The Java VM's private temporary folder. Apache Tika copies a whole input
// into the VM's temporary folder when it needs a file to look inside (an
// http body or a ZIP entry that starts like a ZIP): a folder of the engine's
// own lets the guard see how much it holds, and lets every byte of it be
// removed when the engine goes, or at the next start after a crash.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class FolderLock;

class VmTempFolder
{
public:
    // The most one extraction may write into the folder. Tika's copies are
    // whole documents: a real one is a few hundred megabytes at most.
    static constexpr std::uintmax_t kBudgetBytes = std::uintmax_t(1) << 30;

    // Removes what earlier runs of the program left in the system's temporary
    // directories (the folders of processes that no longer run), then makes
    // this process's own folder in the first of them that can hold it,
    // claimed for as long as it lives. Says on standard error where it went
    // when that is not the first choice ($TMPDIR), and when none could hold it.
    VmTempFolder();
    // Removes the folder with everything in it.
    ~VmTempFolder();
    VmTempFolder(const VmTempFolder&) = delete;
    VmTempFolder& operator=(const VmTempFolder&) = delete;

    // Whether the folder was made (and not yet removed).
    bool IsMade() const { return !m_path.empty(); }

    // The VM's creation option that makes the folder its temporary folder,
    // or, when none could be made, one where the VM can make no file at all:
    // what needs a copy is not read, rather than fill a folder that no
    // budget guards.
    std::string JavaOption() const;

    // Replaces kBudgetBytes, for tests that must stay small.
    void SetBudget(std::uintmax_t bytes);
    // Fixes the budget of the extraction about to start: the set budget, or
    // half the file system's free space when that is less.
    void StartExtraction();
    // Whether the folder holds more than this extraction's budget. Safe to
    // call from any thread.
    bool IsOverBudget() const;

    // Removes the folder with everything in it, now; nothing is made again.
    void Remove();

    // The file inside every folder whose lock tells whether its process runs.
    static const char* const kLockName;

private:
    bool MakeIn(const std::filesystem::path& parent);

    std::filesystem::path m_path;
    std::filesystem::path m_watched; // m_path as made, for the guard
    std::unique_ptr<FolderLock> m_lock;
    std::atomic<std::uintmax_t> m_budget{kBudgetBytes};
    std::atomic<std::uintmax_t> m_limit{kBudgetBytes};
};
