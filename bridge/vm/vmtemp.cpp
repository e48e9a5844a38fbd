#include "vmtemp.h"

#include "vmtemp_md.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

const char* const VmTempFolder::kLockName = "quarvel.lock";

namespace {

// Every folder of the program's is named this, followed by six letters or
// digits; nothing else in the temporary directory is looked at.
const char kPrefix[] = "quarvel-vm-";
constexpr std::size_t kRandomLetters = 6;

bool IsLetterOrDigit(fs::path::value_type c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsFolderName(const fs::path::string_type& name)
{
    const fs::path::string_type prefix = fs::path(kPrefix).native();
    return name.size() == prefix.size() + kRandomLetters
        && name.compare(0, prefix.size(), prefix) == 0
        && std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(), IsLetterOrDigit);
}

// Removes the folders of the program's that a process left when it ended
// without removing them (killed, crashed).
void RemoveAbandonedFolders(const fs::path& parent)
{
    std::error_code error;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        const fs::path folder = it->path();
        if (!IsFolderName(folder.filename().native()))
            continue;
        if (auto lock = FolderLock::TakeAbandoned(folder, VmTempFolder::kLockName)) {
            lock->BeforeRemoval();
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }
}

// The bytes that the VM's files in `folder` hold. A file that goes while it
// is counted is not counted.
std::uintmax_t FolderBytes(const fs::path& folder)
{
    const fs::path lock = folder / VmTempFolder::kLockName;
    std::uintmax_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (it->is_symlink(ignored) || !it->is_regular_file(ignored) || it->path() == lock)
            continue;
        const std::uintmax_t size = it->file_size(ignored);
        if (!ignored)
            total += size;
    }
    return total;
}

} // namespace

VmTempFolder::VmTempFolder()
{
    const fs::path parent = SystemTempDirectory();
    RemoveAbandonedFolders(parent);
    const fs::path folder = MakeUniqueFolder(parent, kPrefix);
    if (folder.empty())
        return;
    m_lock = FolderLock::Claim(folder, kLockName);
    if (m_lock == nullptr) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return;
    }
    m_path = folder;
    m_watched = folder;
}

VmTempFolder::~VmTempFolder()
{
    Remove();
}

std::string VmTempFolder::JavaOption() const
{
    return "-Djava.io.tmpdir=" + JavaOptionPath(m_path);
}

void VmTempFolder::SetBudget(std::uintmax_t bytes)
{
    m_budget = bytes;
}

void VmTempFolder::StartExtraction()
{
    std::uintmax_t limit = m_budget;
    std::error_code error;
    const fs::space_info space = fs::space(m_path, error);
    if (!error)
        limit = std::min(limit, space.available / 2);
    m_limit = limit;
}

bool VmTempFolder::IsOverBudget() const
{
    // m_watched, unlike m_path, never changes once the folder is made: the
    // guard may still be counting as the engine removes the folder.
    return !m_watched.empty() && FolderBytes(m_watched) > m_limit;
}

void VmTempFolder::Remove()
{
    if (m_path.empty())
        return;
    if (m_lock != nullptr)
        m_lock->BeforeRemoval();
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
    m_lock.reset();
    m_path.clear();
}
