// The platform's part in starting the embedded Java VM.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

using CreateJavaVM_t = jint(JNICALL*)(JavaVM** vm, void** env, void* args);

// The longest VM library path the Windows loader takes, in UTF-16 units with
// the terminator.
constexpr std::size_t kMaxWidePathUnits = 1024;

// Loads the VM library at `path` for the rest of the process's life and finds
// its "JNI_CreateJavaVM". Gives null when either fails.
//
// On Linux the path is handed to the loader as it is, and a failure names the
// path and the reason on standard error. On Windows the path is in the
// encoding of the "japanese" locale, which the lookup chose: the loader sets
// that locale itself before it widens the path, and says nothing on failure.
CreateJavaVM_t LoadJavaVM(const char* path);

// Holds the process's locale settings steady across the VM's creation.
//
// On Windows it does nothing: the locale chosen while the library was found
// and loaded stays for the rest of the run.
//
// On Linux the VM sets the C library's locale from the environment while it
// starts, which would undo the shell's own choice: the locale in force when
// this scope began is put back when it ends. The VM also fixes the encoding
// of file names for good from that environment; where the environment names
// no UTF-8 locale (no LANG at all, or LANG=C), it is given a UTF-8 character
// type for the VM's start, or files whose names hold non-ASCII letters could
// not be opened.
class JavaStartLocale
{
public:
    JavaStartLocale();
    ~JavaStartLocale();
    JavaStartLocale(const JavaStartLocale&) = delete;
    JavaStartLocale& operator=(const JavaStartLocale&) = delete;

#ifndef _WIN32
private:
    std::string m_savedLocale;
    bool m_environmentChanged = false;
    bool m_hadLcAll = false;
    std::string m_savedLcAll;
#endif
};
