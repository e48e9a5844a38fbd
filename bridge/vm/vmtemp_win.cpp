#include "vmtemp_md.h"

#include <windows.h>

#include <random>
#include <string>

namespace fs = std::filesystem;

fs::path SystemTempDirectory()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH)
        return {};
    return fs::path(std::wstring(buffer, n));
}

fs::path MakeUniqueFolder(const fs::path& parent, const std::string& prefix)
{
    if (parent.empty())
        return {};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<int> pick(0, int(sizeof kLetters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += kLetters[pick(random)];
        const fs::path folder = parent / name;
        // The user's own temporary directory is closed to other users already.
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

std::string JavaOptionPath(const fs::path& path)
{
    // The VM reads its options in the ANSI code page, which may lack the
    // letters of a user's name: the short name of the path has none.
    std::wstring wide = path.native();
    const DWORD shortUnits = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (shortUnits > 0) {
        std::wstring shortPath(shortUnits, L'\0');
        const DWORD n = GetShortPathNameW(wide.c_str(), &shortPath[0], shortUnits);
        if (n > 0 && n < shortUnits) {
            shortPath.resize(n);
            wide = shortPath;
        }
    }
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string narrow(std::size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), &narrow[0], bytes, nullptr,
                        nullptr);
    return narrow;
}

namespace {

// Opened without sharing: while one process has the file open, no other can
// open it, and the system closes it when the process ends.
HANDLE OpenLock(const fs::path& file, DWORD disposition)
{
    return CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, /*share=*/0, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsOld(const FILETIME& written)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER a, b;
    a.LowPart = now.dwLowDateTime;
    a.HighPart = now.dwHighDateTime;
    b.LowPart = written.dwLowDateTime;
    b.HighPart = written.dwHighDateTime;
    // In units of 100 ns.
    return a.QuadPart > b.QuadPart
        && a.QuadPart - b.QuadPart > ULONGLONG(kFolderMakingSeconds) * 10000000ULL;
}

} // namespace

std::unique_ptr<FolderLock> FolderLock::Claim(const fs::path& folder, const char* lockName)
{
    const HANDLE file = OpenLock(folder / lockName, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    std::unique_ptr<FolderLock> lock(new FolderLock(reinterpret_cast<std::intptr_t>(file)));
    const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
    DWORD written = 0;
    if (!WriteFile(file, pid.data(), DWORD(pid.size()), &written, nullptr) || written != pid.size())
        return nullptr;
    return lock;
}

std::unique_ptr<FolderLock> FolderLock::TakeAbandoned(const fs::path& folder, const char* lockName)
{
    WIN32_FILE_ATTRIBUTE_DATA folderData;
    if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &folderData)
        || !(folderData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        || (folderData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return nullptr;
    const HANDLE file = OpenLock(folder / lockName, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        // No lock file: a folder whose process is about to make it, or one
        // that a process ended inside of (making it or removing it).
        const DWORD error = GetLastError();
        if ((error == ERROR_FILE_NOT_FOUND) && IsOld(folderData.ftLastWriteTime))
            return std::unique_ptr<FolderLock>(new FolderLock(-1));
        return nullptr; // ERROR_SHARING_VIOLATION: its process runs
    }
    std::unique_ptr<FolderLock> lock(new FolderLock(reinterpret_cast<std::intptr_t>(file)));
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return nullptr;
    // Empty: its process made the file but has not written it yet, unless
    // that was long ago.
    if (info.nFileSizeLow == 0 && info.nFileSizeHigh == 0 && !IsOld(info.ftLastWriteTime))
        return nullptr;
    return lock;
}

FolderLock::~FolderLock()
{
    BeforeRemoval();
}

void FolderLock::BeforeRemoval()
{
    // An open file cannot be removed.
    if (m_handle != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
        m_handle = -1;
    }
}
