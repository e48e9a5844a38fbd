// The extraction engine: one Java VM inside this process, and Apache Tika's
// facade class called through JNI to turn a document into plain text.
#pragma once

#include <jni.h>

class Tika
{
public:
    // Creates the Java VM. When that fails, says "create_vm: NG" on standard
    // error and leaves the engine unavailable (isExistJRE() is false).
    Tika();
    // Destroys the Java VM, if one was created.
    virtual ~Tika();

    Tika(const Tika&) = delete;
    Tika& operator=(const Tika&) = delete;

    bool isExistJRE();

    // Finds the runtime, loads its VM library and creates the VM into *jvm.
    // Gives the creating thread's environment, or null.
    JNIEnv* create_vm(JavaVM** jvm);

    // Extracts the plain text of the document at `url` (UTF-8, any URL that
    // java.net.URL accepts). On success stores a new[] buffer holding the
    // text as UTF-8 and a terminating NUL in *text, and gives the text's byte
    // count; the caller releases it with delete[]. Gives -1 on any failure
    // and leaves *text alone.
    int ParseText(const char* url, char** text);

    // The same for the local file at `path` (UTF-8).
    int ParseTextFromFile(const char* path, char** text);

private:
    JNIEnv* env = nullptr;
    JavaVM* vm = nullptr;
};
