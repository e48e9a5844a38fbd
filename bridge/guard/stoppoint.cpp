#include "stoppoint.h"

#include <cstring>
#include <vector>

namespace {

// Frames that must not be ended by a stop:
// - "<clinit>": the VM marks the class erroneous for good, and every later
//   use of it fails with NoClassDefFoundError.
// - a class loader at work: an Error that lands in it may be caught by code
//   that records the class as missing (Tika's service loading, libraries
//   that probe for optional classes once), and it ends reads of the archive
//   half way.
const char* const kUnsafeFrames[] = {"<clinit>", "loadClass", "findClass", "defineClass"};

// Native methods of the JDK that initialise the class they are given.
const char* const kInitialisingNatives[] = {"forName0",         "ensureClassInitialized0",
                                            "allocateInstance", "newInstance0",
                                            "invoke0",          "ensureClassInitialized"};

// Bytecodes that initialise a class that is not yet initialised: new,
// getstatic, putstatic, invokestatic, and the bootstrap of invokedynamic.
const unsigned char kInitialisingBytecodes[] = {0xbb, 0xb2, 0xb3, 0xb8, 0xba};

// Frames read at a time: deep recursion has thousands.
constexpr jint kFramesPerRead = 512;

// Memory that the tool interface allocated for its caller.
class JvmtiMemory
{
public:
    explicit JvmtiMemory(jvmtiEnv* jvmti)
        : m_jvmti(jvmti)
    {
    }
    ~JvmtiMemory()
    {
        if (m_bytes != nullptr)
            m_jvmti->Deallocate(m_bytes);
    }
    JvmtiMemory(const JvmtiMemory&) = delete;
    JvmtiMemory& operator=(const JvmtiMemory&) = delete;

    template <typename T>
    T** Receive()
    {
        return reinterpret_cast<T**>(&m_bytes);
    }
    template <typename T>
    const T* Get() const
    {
        return reinterpret_cast<const T*>(m_bytes);
    }

private:
    jvmtiEnv* m_jvmti;
    unsigned char* m_bytes = nullptr;
};

template <std::size_t N>
bool IsOneOf(const char* name, const char* const (&names)[N])
{
    for (const char* candidate : names)
        if (std::strcmp(name, candidate) == 0)
            return true;
    return false;
}

// Whether the method's name is one of `names`, into *isOne; false when the
// name cannot be had.
template <std::size_t N>
bool MethodNameIsOneOf(jvmtiEnv* jvmti, jmethodID method, const char* const (&names)[N],
                       bool* isOne)
{
    JvmtiMemory name(jvmti);
    if (jvmti->GetMethodName(method, name.Receive<char>(), nullptr, nullptr) != JVMTI_ERROR_NONE)
        return false;
    *isOne = IsOneOf(name.Get<char>(), names);
    return true;
}

// Whether the innermost frame is about to initialise a class. A thread that
// the suspension caught inside the VM (blocked on a lock while it links a
// class) shows the bytecode that made it enter, and takes the stop only
// once it is back in Java: by then the initialiser may be running.
bool IsAboutToInitialise(jvmtiEnv* jvmti, const jvmtiFrameInfo& top, bool* about)
{
    jboolean native = JNI_FALSE;
    if (jvmti->IsMethodNative(top.method, &native) != JVMTI_ERROR_NONE)
        return false;
    if (native)
        return MethodNameIsOneOf(jvmti, top.method, kInitialisingNatives, about);
    jint count = 0;
    JvmtiMemory bytecodes(jvmti);
    if (jvmti->GetBytecodes(top.method, &count, bytecodes.Receive<unsigned char>())
        != JVMTI_ERROR_NONE)
        return false;
    *about = false;
    if (top.location >= 0 && top.location < count) {
        const unsigned char opcode = bytecodes.Get<unsigned char>()[top.location];
        for (unsigned char initialising : kInitialisingBytecodes)
            *about = *about || opcode == initialising;
    }
    return true;
}

} // namespace

void AddStopPointCapabilities(jvmtiCapabilities* capabilities)
{
    capabilities->can_get_bytecodes = 1;
}

bool IsSafeToStop(jvmtiEnv* jvmti, jthread thread)
{
    jint depth = 0;
    if (jvmti->GetFrameCount(thread, &depth) != JVMTI_ERROR_NONE)
        return false;
    std::vector<jvmtiFrameInfo> frames(static_cast<std::size_t>(kFramesPerRead));
    for (jint start = 0; start < depth; start += kFramesPerRead) {
        jint read = 0;
        if (jvmti->GetStackTrace(thread, start, kFramesPerRead, frames.data(), &read)
            != JVMTI_ERROR_NONE)
            return false;
        if (start == 0 && read > 0) {
            bool about = true;
            if (!IsAboutToInitialise(jvmti, frames[0], &about) || about)
                return false;
        }
        for (jint i = 0; i < read; ++i) {
            bool unsafe = true;
            if (!MethodNameIsOneOf(jvmti, frames[std::size_t(i)].method, kUnsafeFrames, &unsafe)
                || unsafe)
                return false;
        }
        if (read < kFramesPerRead)
            break;
    }
    return true;
}
