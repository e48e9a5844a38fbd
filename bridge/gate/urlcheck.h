// What the engine refuses to hand Apache Tika, decided on a java.net.URL as
// Java parsed it (Java skips leading blanks and a "url:" prefix, and lowers
// the protocol's case), so that no spelling of the URL text slips past.
#pragma once

#include "docfile.h"

#include <jni.h>

#include <memory>
#include <string>

// Why a URL is not fetched.
enum class Refusal
{
    None,
    File,     // a local file (or a jar URL's archive) that is not a readable
              // regular file: *opened says what the file system said of it
    NotLocal, // a jar URL whose archive is not a local file; on Windows a file
              // URL that names another machine
    BadPath,  // a file URL whose path names no file (an escape that decodes to
              // no byte, or to NUL)
    Fault,    // Java failed to answer about the URL
};

// Whether `url` may be fetched:
// - a file URL on this host must name a regular file (see DocumentFile);
//   that file is opened into *opened, to be kept open while it is read, and
//   *isOpened tells whether `url` names that file itself (not an archive
//   that holds the document);
// - a jar URL must hold a file URL, which must pass the same check: Java
//   copies a remote archive whole into a temporary file before it reads it;
// - *checkedUrl is the URL to read in `url`'s place, which names the opened
//   file by its descriptor (for a jar URL, the same entry of the opened
//   archive): whatever takes the file's place after the check is not read.
//   It is empty where the platform has no such URL, and `url` is read as it
//   is;
// - on Windows, a file URL must name this host: another is a share.
// Everything else is left to the network timeouts and the deadline.
// When it may not, *why says why. Leaves no exception pending.
bool IsFetchable(JNIEnv* env, jobject url, std::unique_ptr<DocumentFile>* opened,
                 bool* isOpened, std::string* checkedUrl, Refusal* why);
