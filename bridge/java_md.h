// The platform's part in starting the embedded Java VM.
#pragma once

#include <jni.h>

#include <string>

using CreateJavaVM_t = jint(JNICALL*)(JavaVM** vm, void** env, void* args);

// Loads the VM library at `path` for the rest of the process's life and finds
// its "JNI_CreateJavaVM". Gives null, after naming the path and the reason on
// standard error, when either fails.
CreateJavaVM_t LoadJavaVM(const char* path);

// Holds the process's locale settings steady across the VM's creation.
//
// The VM sets the C library's locale from the environment while it starts,
// which would undo the shell's own choice: the locale in force when this
// scope began is put back when it ends. The VM also fixes the encoding of
// file names for good from that environment; where the environment names no
// UTF-8 locale (no LANG at all, or LANG=C), it is given a UTF-8 character
// type for the VM's start, or files whose names hold non-ASCII letters could
// not be opened.
class JavaStartLocale
{
public:
    JavaStartLocale();
    ~JavaStartLocale();
    JavaStartLocale(const JavaStartLocale&) = delete;
    JavaStartLocale& operator=(const JavaStartLocale&) = delete;

private:
    std::string m_savedLocale;
    bool m_environmentChanged = false;
    bool m_hadLcAll = false;
    std::string m_savedLcAll;
};
