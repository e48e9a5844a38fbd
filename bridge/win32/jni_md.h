/* The machine-dependent part of jni.h for Windows, 32-bit and 64-bit, which the JDK
 * installed here (a Linux one) does not ship. */
#ifndef QUARVEL_WIN32_JNI_MD_H
#define QUARVEL_WIN32_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
/* The VM's exported functions and its function tables use the callee-pops
 * convention of the Windows API (64-bit Windows has one convention only, and
 * the compiler ignores the keyword there). */
#define JNICALL __stdcall

/* Windows keeps long at 32 bits, also on 64-bit systems. */
typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
