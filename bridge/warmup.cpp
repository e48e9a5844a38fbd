#include "warmup.h"

#include "attachedthread.h"
#include "guard/deadline.h"
#include "jnicheck.h"
#include "parsetostring.h"
#include "vm/vmsettings.h"

#include <thread>

namespace {

// Apache Tika's facade, as it is made, reads Tika's registry of media types
// (an XML file of some thousand types, read once per process) and makes
// every parser Tika has (some hundreds of classes from the archive): most of
// what a first extraction waits for before its document is even opened.
// The two halves are loaded on two threads, each about as long as the other;
// then one facade is made and dropped, and the parse's lookups
// (LoadParseClasses) load the classes of the parse itself. Without the
// archive nothing is loaded, and the engine's extractions fail as they would
// anyway.
void LoadMediaTypes(JNIEnv* env)
{
    LocalFrame frame(env, 4);
    if (frame.IsPushed())
        CallStaticObject(env, "org/apache/tika/mime/MimeTypes", "getDefaultMimeTypes",
                         "()Lorg/apache/tika/mime/MimeTypes;");
}

// The parsers are made with a registry of their own, an empty one: the
// default registry is the media types', which the other thread is reading.
void LoadParsers(JNIEnv* env)
{
    LocalFrame frame(env, 8);
    if (!frame.IsPushed())
        return;
    jobject registry = NewJavaObject(env, "org/apache/tika/mime/MediaTypeRegistry", "()V");
    if (registry != nullptr)
        NewJavaObject(env, "org/apache/tika/parser/DefaultParser",
                      "(Lorg/apache/tika/mime/MediaTypeRegistry;)V", registry);
}

void LoadTikaFacade(JNIEnv* env)
{
    LocalFrame frame(env, 16);
    if (!frame.IsPushed())
        return;
    if (NewJavaObject(env, "org/apache/tika/Tika", "()V") != nullptr)
        LoadParseClasses(env);
}

// The second thread: Tika's logging and the VM's idle heap, then Tika's
// parsers, while the start's own thread reads the media types.
void TuneAndLoadParsers(JavaVM* vm)
{
    const AttachedThread thread(vm, "Quarvel start", AttachedThread::Kind::Ordinary,
                                /*contextLoader=*/true);
    if (thread.Env() == nullptr)
        return;
    TuneRunningVm(thread.Env(), Deadline::kStopMessage);
    LoadParsers(thread.Env());
}

} // namespace

void WarmUpTika(JavaVM* vm, JNIEnv* env)
{
    std::thread beside(TuneAndLoadParsers, vm);
    LoadMediaTypes(env);
    beside.join();
    LoadTikaFacade(env);
}
