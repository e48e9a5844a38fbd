// Windows finds its Java runtime where the runtime's installer recorded it,
// in this order, taking the first VM library that exists:
//   1. HKLM\SOFTWARE\JavaSoft\Java Runtime Environment: the current version,
//      and that version's RuntimeLib (Java 8 and older runtimes);
//   2. HKLM\SOFTWARE\JavaSoft\JDK: the current version, and that version's
//      RuntimeLib, else <JavaHome>\bin\server\jvm.dll (Java 9 and later);
//   3. the java.exe that PATH names: <its folder>\server\jvm.dll, links
//      resolved (installers that record neither key put their bin on PATH).
#include "AnalyzeJRE.h"

#include <windows.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

const wchar_t kJreKey[] = L"SOFTWARE\\JavaSoft\\Java Runtime Environment";
const wchar_t kJdkKey[] = L"SOFTWARE\\JavaSoft\\JDK";

// The longest value data taken, terminator included: 255 UTF-16 units.
constexpr DWORD kMaxValueBytes = 512;

// Reads the value `name` as UTF-16 text, its size first and then its data.
// Gives nothing when the value is missing or unreadable, is empty or longer
// than kMaxValueBytes, or is no whole UTF-16 string with its terminator (odd
// size, last unit not NUL), whatever the value's type.
std::optional<std::wstring> ReadTextValue(HKEY key, const wchar_t* name)
{
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (size == 0 || size > kMaxValueBytes || size % sizeof(wchar_t) != 0)
        return std::nullopt;

    std::wstring data(size / sizeof(wchar_t), L'\0');
    DWORD read = size;
    // The value may have changed since its size was asked for.
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &read)
            != ERROR_SUCCESS
        || read == 0 || read % sizeof(wchar_t) != 0 || data[read / sizeof(wchar_t) - 1] != L'\0')
        return std::nullopt;
    data.resize(read / sizeof(wchar_t) - 1);
    return data;
}

// The value `name` of the key HKLM\`key`.
std::optional<std::wstring> ReadMachineValue(const std::wstring& key, const wchar_t* name)
{
    HKEY opened;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<std::wstring> value = ReadTextValue(opened, name);
    RegCloseKey(opened);
    return value;
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A VM library found, and what told where it is.
struct Found
{
    std::wstring library;
    std::wstring source;
};

// The runtime that the old key names, as the program has always read it:
// silent while the key is simply absent, a line on standard error when the
// version it names is not recorded.
std::optional<Found> FromJreKey()
{
    const std::optional<std::wstring> version = ReadMachineValue(kJreKey, L"CurrentVersion");
    if (!version)
        return std::nullopt;

    // 42 + 1 + 255 units at most, and the terminator.
    wchar_t runtimeKey[512];
    wsprintfW(runtimeKey, L"%s\\%s", kJreKey, version->c_str());

    HKEY runtime;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, runtimeKey, 0, KEY_READ, &runtime) != ERROR_SUCCESS) {
        std::perror("Cannot open RuntimeLib registory!");
        return std::nullopt;
    }
    std::optional<std::wstring> library = ReadTextValue(runtime, L"RuntimeLib");
    RegCloseKey(runtime);
    if (!library) {
        std::perror("Cannot read RuntimeLib registory!");
        return std::nullopt;
    }
    // A runtime that was removed may leave its key behind.
    if (!IsFile(*library))
        return std::nullopt;
    return Found{*library, L"HKLM\\" + std::wstring(runtimeKey)};
}

// A JDK's installer records its home under the version's key; some also
// record the VM library itself.
std::optional<Found> FromJdkKey()
{
    const std::optional<std::wstring> version = ReadMachineValue(kJdkKey, L"CurrentVersion");
    if (!version)
        return std::nullopt;
    const std::wstring versionKey = std::wstring(kJdkKey) + L'\\' + *version;
    if (const std::optional<std::wstring> library = ReadMachineValue(versionKey, L"RuntimeLib");
        library && IsFile(*library))
        return Found{*library, L"HKLM\\" + versionKey + L" (RuntimeLib)"};
    if (const std::optional<std::wstring> home = ReadMachineValue(versionKey, L"JavaHome")) {
        const std::wstring library = *home + L"\\bin\\server\\jvm.dll";
        if (IsFile(library))
            return Found{library, L"HKLM\\" + versionKey + L" (JavaHome)"};
    }
    return std::nullopt;
}

// The path of the file that `path` finally names, through any symbolic links
// and junctions on the way; nothing when it cannot be opened.
std::optional<std::wstring> FinalPath(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(file);
    if (length == 0 || length >= final.size())
        return std::nullopt;
    final.resize(length);
    // \\?\C:\... for a drive, \\?\UNC\server\share\... for a share.
    if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\" + final.substr(7);
    if (final.compare(0, 4, L"\\\\?\\") == 0)
        return final.substr(4);
    return final;
}

// An absolute folder: on a drive (C:\...) or a share (\\server\...). A
// relative one (C:folder too) names a folder under the working directory, which may be the
// folder of the document being opened: a library there must never be loaded.
bool IsAbsoluteFolder(const std::wstring& folder)
{
    if (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'))
        return true;
    return folder.size() >= 2 && (folder[0] == L'\\' || folder[0] == L'/') && folder[0] == folder[1];
}

// The java.exe that a command prompt would run: the first on PATH (only its
// absolute folders), then its runtime's library beside it.
std::optional<Found> FromPath()
{
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring path(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"PATH", path.data(), size);
    if (length == 0 || length >= size)
        return std::nullopt;
    path.resize(length);

    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring folder = path.substr(start, end - start);
        start = end + 1;
        // An entry may be quoted, and may end in a separator.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        if (!IsAbsoluteFolder(folder))
            continue;
        while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
            folder.pop_back();
        const std::wstring java = folder + L"\\java.exe";
        if (!IsFile(java))
            continue;
        const std::optional<std::wstring> real = FinalPath(java);
        if (!real)
            return std::nullopt;
        const std::size_t separator = real->find_last_of(L'\\');
        if (separator == std::wstring::npos)
            return std::nullopt;
        const std::wstring library = real->substr(0, separator) + L"\\server\\jvm.dll";
        if (!IsFile(library))
            return std::nullopt;
        return Found{library, L"java.exe on PATH (" + *real + L")"};
    }
    return std::nullopt;
}

// Standard error is a byte stream: the wide text goes out in the C library's
// current encoding, a character it cannot write as "?".
void Tell(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text) {
        char bytes[MB_LEN_MAX];
        const int length = std::wctomb(bytes, c);
        if (length < 0)
            narrow += '?';
        else
            narrow.append(bytes, static_cast<std::size_t>(length));
    }
    std::fprintf(stderr, "%s\n", narrow.c_str());
}

} // namespace

int AnalyzeJRE::getRuntimeDllPath(char** path)
{
    std::optional<Found> found = FromJreKey();
    const bool later = !found;
    if (!found)
        found = FromJdkKey();
    if (!found)
        found = FromPath();
    if (!found)
        return -1;

    // The locale stays for the rest of the run; the VM library's path is
    // turned back into UTF-16 under the same locale before it is loaded.
    std::setlocale(LC_ALL, "japanese");
    const std::size_t length = std::wcstombs(*path, found->library.c_str(), kMaxRuntimePathBytes);
    // A character the locale cannot write, or a path that leaves no room
    // for its terminator, would load some other library or none.
    if (length == static_cast<std::size_t>(-1) || length >= kMaxRuntimePathBytes) {
        (*path)[0] = '\0';
        return -1;
    }
    // The old key is where the runtime has always been looked for; one
    // found elsewhere is named, for whoever wonders which Java runs.
    if (later)
        Tell(L"Java runtime: " + found->library + L", found through " + found->source);
    return 0;
}
