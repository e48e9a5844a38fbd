#include "java_md.h"

#include <windows.h>

#include <clocale>
#include <cstdlib>

CreateJavaVM_t LoadJavaVM(const char* path)
{
    // The path came from the registry as UTF-16 and was narrowed under this
    // same locale, so the conversion gives the registry's text back.
    std::setlocale(LC_ALL, "japanese");
    wchar_t widePath[kMaxWidePathUnits];
    const std::size_t length = std::mbstowcs(widePath, path, kMaxWidePathUnits);
    if (length == static_cast<std::size_t>(-1) || length >= kMaxWidePathUnits)
        return nullptr;

    // The module is never freed: the VM lives until the process ends.
    HMODULE library = LoadLibraryW(widePath);
    if (library == nullptr)
        return nullptr;
    FARPROC entry = GetProcAddress(library, "JNI_CreateJavaVM");
    if (entry == nullptr)
        return nullptr;
    // FARPROC is a generic function pointer; the entry point has its own type.
    return reinterpret_cast<CreateJavaVM_t>(reinterpret_cast<void*>(entry));
}

JavaStartLocale::JavaStartLocale() = default;

JavaStartLocale::~JavaStartLocale() = default;
