#include "java_md.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>

CreateJavaVM_t LoadJavaVM(const char* path)
{
    // The handle is never closed: the VM lives until the process ends.
    void* library = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s: %s\n", path, dlerror());
        return nullptr;
    }
    void* entry = dlsym(library, "JNI_CreateJavaVM");
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: %s\n", path, dlerror());
        return nullptr;
    }
    return reinterpret_cast<CreateJavaVM_t>(entry);
}

namespace {

// Whether the locale that the environment selects has a UTF-8 character type.
bool EnvironmentCtypeIsUtf8()
{
    locale_t probe = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (probe == static_cast<locale_t>(0))
        return false;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, probe), "UTF-8") == 0;
    freelocale(probe);
    return utf8;
}

} // namespace

JavaStartLocale::JavaStartLocale()
{
    if (const char* current = std::setlocale(LC_ALL, nullptr))
        m_savedLocale = current;

    if (!EnvironmentCtypeIsUtf8()) {
        // C.UTF-8 exists on every glibc system. LC_ALL outranks the other
        // variables, so setting it is what reaches the VM whatever else is set.
        if (const char* lcAll = std::getenv("LC_ALL")) {
            m_hadLcAll = true;
            m_savedLcAll = lcAll;
        }
        setenv("LC_ALL", "C.UTF-8", /*overwrite=*/1);
        m_environmentChanged = true;
    }
}

JavaStartLocale::~JavaStartLocale()
{
    if (m_environmentChanged) {
        if (m_hadLcAll)
            setenv("LC_ALL", m_savedLcAll.c_str(), /*overwrite=*/1);
        else
            unsetenv("LC_ALL");
    }
    if (!m_savedLocale.empty())
        std::setlocale(LC_ALL, m_savedLocale.c_str());
}
