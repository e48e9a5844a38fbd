// Windows finds its Java runtime where the runtime's installer recorded it:
// the current version under HKEY_LOCAL_MACHINE, and that version's VM library.
#include "AnalyzeJRE.h"

#include <windows.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

const wchar_t kJreKey[] = L"SOFTWARE\\JavaSoft\\Java Runtime Environment";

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

} // namespace

int AnalyzeJRE::getRuntimeDllPath(char** path)
{
    HKEY jre;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kJreKey, 0, KEY_READ, &jre) != ERROR_SUCCESS)
        return -1;
    const std::optional<std::wstring> version = ReadTextValue(jre, L"CurrentVersion");
    RegCloseKey(jre);
    if (!version)
        return -1;

    // 42 + 1 + 255 units at most, and the terminator.
    wchar_t runtimeKey[512];
    wsprintfW(runtimeKey, L"%s\\%s", kJreKey, version->c_str());

    HKEY runtime;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, runtimeKey, 0, KEY_READ, &runtime) != ERROR_SUCCESS) {
        std::perror("Cannot open RuntimeLib registory!");
        return -1;
    }
    const std::optional<std::wstring> library = ReadTextValue(runtime, L"RuntimeLib");
    RegCloseKey(runtime);
    if (!library) {
        std::perror("Cannot read RuntimeLib registory!");
        return -1;
    }

    // The locale stays for the rest of the run; the VM library's path is
    // turned back into UTF-16 under the same locale before it is loaded.
    std::setlocale(LC_ALL, "japanese");
    const std::size_t length = std::wcstombs(*path, library->c_str(), kMaxRuntimePathBytes);
    // A character the locale cannot write, or a path that leaves no room
    // for its terminator, would load some other library or none.
    if (length == static_cast<std::size_t>(-1) || length >= kMaxRuntimePathBytes) {
        (*path)[0] = '\0';
        return -1;
    }
    return 0;
}
