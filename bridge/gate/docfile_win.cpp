/*
 * Opens a path through the wide-character Windows API and sorts the outcome into a state, a size
 * and a name, all settled once in the constructor. The handle stays open from there until the
 * destructor closes it. A path that cannot be widened never reaches the file system.
 */
#include "docfile.h"

#include <windows.h>

namespace {

// Windows names are UTF-16; the engine's are UTF-8.
std::wstring Widen(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      int(utf8.size()), nullptr, 0);
    // Zero comes back for an empty string and, because of MB_ERR_INVALID_CHARS, for malformed
    // UTF-8; the constructor takes the empty result as Missing.
    if (n <= 0)
        return {};
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), &wide[0], n);
    return wide;
}

} // namespace

DocumentFile::DocumentFile(const std::string& path)
    : m_handle(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))
{
    // Without a separator, npos + 1 wraps to 0 and the whole path is the name.
    m_name = path.substr(path.find_last_of("/\\") + 1);
    const std::wstring wide = Widen(path);
    if (wide.empty()) {
        m_state = State::Missing;
        return;
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open; a pipe
    // or a device opens, or fails, at once and is told apart by its type.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Read before GetFileAttributesW, which may overwrite the thread's last error.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            m_state = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                ? State::Unreadable
                : State::Missing;
        else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            m_state = State::NotRegular;
        else
            m_state = State::Unreadable;
        return;
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
    BY_HANDLE_FILE_INFORMATION info;
    m_state = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)
            && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0
        ? State::Regular
        : State::NotRegular;
    // Regular implies that GetFileInformationByHandle succeeded, so info is filled in here. A high
    // half of 1 and a low half of 0 make 4294967296 bytes.
    if (m_state == State::Regular)
        m_bytes = (std::uintmax_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

DocumentFile::~DocumentFile()
{
    const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

std::string DocumentFile::DescriptorUrl() const
{
    // Every Windows name has a UTF-8 form, so the name's own URL serves.
    return {};
}

std::string DocumentFile::PathOfUrlPath(const std::string& decoded)
{
    // The size test comes first to keep the indexing in range; "/docs/a.pdf" has 'o' at index 2
    // and stays whole.
    const bool drive = decoded.size() >= 3 && decoded[0] == '/' && decoded[2] == ':';
    return drive ? decoded.substr(1) : decoded;
}
