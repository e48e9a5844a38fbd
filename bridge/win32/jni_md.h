/* The machine-dependent part of jni.h for 32-bit Windows, which the JDK
 * installed here (a Linux one) does not ship. */
#ifndef QUARVEL_WIN32_JNI_MD_H
#define QUARVEL_WIN32_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
/* The VM's exported functions and its function tables use the callee-pops
 * convention of the Windows API. */
#define JNICALL __stdcall

/* Windows keeps long at 32 bits, also on 64-bit systems. */
typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
