// What the engine refuses to hand Apache Tika, decided on a java.net.URL as
// Java parsed it (Java skips leading blanks and a "url:" prefix, and lowers
// the protocol's case), so that no spelling of the URL text slips past.
#pragma once

#include "docfile.h"

#include <jni.h>

#include <memory>

// Whether `url` may be fetched:
// - a file URL on this host must name a regular file (see DocumentFile);
//   that file is opened into *opened, to be kept open while it is read;
// - a jar URL must hold a file URL, which must pass the same check: Java
//   copies a remote archive whole into a temporary file before it reads it;
// - on Windows, a file URL must name this host: another is a share.
// Everything else is left to the network timeouts and the deadline.
// Leaves no exception pending.
bool IsFetchable(JNIEnv* env, jobject url, std::unique_ptr<DocumentFile>* opened);
