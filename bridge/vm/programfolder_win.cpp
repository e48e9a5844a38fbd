#include "programfolder.h"

#include <windows.h>

#include <vector>

namespace {

// `wide` in the ANSI code page, in which the VM reads its options, or false
// when the code page has no spelling for it (no best-fit look-alikes).
bool ToAnsiCodePage(const std::wstring& wide, std::string* narrow)
{
    // A UTF-8 code page spells everything, and refuses the flags below.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int size = WideCharToMultiByte(CP_ACP, flags, wide.c_str(), -1, nullptr, 0, nullptr,
                                         usedDefaultOut);
    if (size <= 0 || usedDefault)
        return false;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (WideCharToMultiByte(CP_ACP, flags, wide.c_str(), -1, buffer.data(), size, nullptr,
                            usedDefaultOut) != size
        || usedDefault)
        return false;
    narrow->assign(buffer.data());
    return true;
}

bool Nameable(const std::wstring& folder, std::string* narrow)
{
    return ToAnsiCodePage(folder, narrow) && narrow->find(';') == std::string::npos;
}

} // namespace

std::string BesideProgram(const char* name)
{
    // The longest path Windows has, with the terminator.
    std::vector<wchar_t> program(32768);
    const DWORD length =
        GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0 || length >= program.size())
        return {};
    std::wstring folder(program.data(), length);
    const std::size_t separator = folder.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return {};
    folder.erase(separator + 1);

    std::string narrow;
    if (!Nameable(folder, &narrow)) {
        // The short name (8.3) of every part is ASCII, and has no ';'.
        std::vector<wchar_t> shortName(program.size());
        const DWORD shortLength = GetShortPathNameW(folder.c_str(), shortName.data(),
                                                    static_cast<DWORD>(shortName.size()));
        if (shortLength == 0 || shortLength >= shortName.size()
            || !Nameable(std::wstring(shortName.data(), shortLength), &narrow))
            return {};
    }
    return narrow + name;
}
