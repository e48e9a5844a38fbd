#include "java_md.h"

#include <windows.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// The Visual C++ runtime libraries that a Java runtime ships in its bin
// folder, in the order Java's own launcher loads them: newer runtimes ship
// the first three, older ones one of the last two.
const wchar_t* const kCppRuntimeLibraries[] = {
    L"vcruntime140.dll", L"vcruntime140_1.dll", L"msvcp140.dll", L"msvcr120.dll", L"msvcr100.dll",
};

// The folder part of `path`, without its last separator; empty when there is none.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The VM library <runtime>\bin\<variant>\jvm.dll needs the C++ runtime
// libraries, which the runtime keeps in <runtime>\bin\, where the loader does
// not look for them (it looks beside the program, in the system's folders and
// on PATH): on a machine without the Visual C++ runtime installed the VM
// library would not load. Java's launcher loads them from bin\ first, by
// their full paths; so does this. A library the runtime does not ship is left
// to the loader's own search, and one that fails to load is left to the VM
// library's loading to report.
void LoadRuntimeCppLibraries(const std::wstring& bin)
{
    for (const wchar_t* name : kCppRuntimeLibraries) {
        const std::wstring library = bin + L'\\' + name;
        if (IsFile(library))
            LoadLibraryW(library.c_str());
    }
}

// The runtime's own zip library, <runtime>\bin\zip.dll, loaded once the VM
// library is. Java 17's jimage.dll inflates a compressed module image
// (jlink --compress) with the zip library's ZIP_InflateFully, which it finds
// through GetModuleHandle only, so only when the library is already loaded:
// java.exe has it loaded by then, a program that embeds the VM does not, and
// the VM then calls a null function while it is created. Later runtimes load
// it themselves. The VM loads this same file later in any case; loading it
// early runs nothing of Java's (its JNI_OnLoad runs when Java loads it). Its
// own imports (java.dll) are found in bin\ through the altered search path.
void LoadRuntimeZipLibrary(const std::wstring& bin)
{
    const std::wstring zip = bin + L"\\zip.dll";
    if (IsFile(zip))
        LoadLibraryExW(zip.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace

CreateJavaVM_t LoadJavaVM(const char* path)
{
    // The path came from the registry as UTF-16 and was narrowed under this
    // same locale, so the conversion gives the registry's text back.
    std::setlocale(LC_ALL, "japanese");
    wchar_t widePath[kMaxWidePathUnits];
    const std::size_t length = std::mbstowcs(widePath, path, kMaxWidePathUnits);
    if (length == static_cast<std::size_t>(-1) || length >= kMaxWidePathUnits)
        return nullptr;

    // <runtime>\bin\<variant>\jvm.dll: bin\ is two folders up.
    const std::wstring bin = FolderOf(FolderOf(widePath));
    if (!bin.empty())
        LoadRuntimeCppLibraries(bin);

    // The module is never freed: the VM lives until the process ends.
    HMODULE library = LoadLibraryW(widePath);
    if (library == nullptr)
        return nullptr;
    FARPROC entry = GetProcAddress(library, "JNI_CreateJavaVM");
    if (entry == nullptr)
        return nullptr;
    if (!bin.empty())
        LoadRuntimeZipLibrary(bin);
    // FARPROC is a generic function pointer; the entry point has its own type.
    return reinterpret_cast<CreateJavaVM_t>(reinterpret_cast<void*>(entry));
}

JavaStartLocale::JavaStartLocale() = default;

JavaStartLocale::~JavaStartLocale() = default;
