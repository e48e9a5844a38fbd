#include "urlcheck.h"

#include "fileurl.h"
#include "javastring.h"
#include "jnicheck.h"

#include <algorithm>
#include <string>

namespace {

// Calls a java.net.URL getter, giving its result as UTF-8 (null as empty).
bool GetUrlPart(JNIEnv* env, jobject url, const char* getter, std::string* out)
{
    jclass urlClass = env->GetObjectClass(url);
    jmethodID method = env->GetMethodID(urlClass, getter, "()Ljava/lang/String;");
    if (Failed(env, method))
        return false;
    auto part = static_cast<jstring>(env->CallObjectMethod(url, method));
    if (Raised(env))
        return false;
    return StringToUtf8(env, part, out);
}

bool Check(JNIEnv* env, jobject url, std::unique_ptr<DocumentFile>* opened, bool inJar,
           std::string* checkedUrl, Refusal* why)
{
    *why = Refusal::Fault;
    std::string protocol;
    if (!GetUrlPart(env, url, "getProtocol", &protocol))
        return false;

    if (protocol == "jar" && !inJar) {
        // "jar:<archive URL>!/<entry>": the archive's URL ends at the first "!/".
        // Java looks for it in getFile(), query included: a "?" may stand
        // before the "!/".
        std::string file;
        if (!GetUrlPart(env, url, "getFile", &file))
            return false;
        const std::size_t separator = file.find("!/");
        if (separator == std::string::npos)
            return false;
        jobject archive = NewUrl(env, file.substr(0, separator).c_str());
        if (archive == nullptr) {
            *why = Refusal::NotLocal;
            return false;
        }
        if (!Check(env, archive, opened, /*inJar=*/true, checkedUrl, why))
            return false;
        // The same entry, of the archive that was checked.
        std::string ref;
        if (!GetUrlPart(env, url, "getRef", &ref))
            return false;
        if (!checkedUrl->empty())
            *checkedUrl = "jar:" + *checkedUrl + file.substr(separator) + (ref.empty() ? "" : "#" + ref);
        return true;
    }
    *why = Refusal::NotLocal;
    if (protocol != "file")
        return !inJar;

    // Java's file handler reads these hosts as this machine; any other it
    // tries by FTP, which the network timeouts bound. On Windows it first
    // opens the share "\\host\...", which can block in the kernel for good.
    std::string host;
    *why = Refusal::Fault;
    if (!GetUrlPart(env, url, "getHost", &host))
        return false;
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (!host.empty() && host != "~" && host != "localhost") {
        *why = Refusal::NotLocal;
#ifdef _WIN32
        return false;
#else
        return !inJar;
#endif
    }

    // Java reads a file by its URL's path, but opens an archive by the path
    // and the query: "file:/tmp/x?a" is the archive "/tmp/x?a".
    std::string path;
    std::string decoded;
    if (!GetUrlPart(env, url, inJar ? "getFile" : "getPath", &path))
        return false;
    if (!DecodeUrlPath(path, &decoded)) {
        *why = Refusal::BadPath;
        return false;
    }
    *opened = std::make_unique<DocumentFile>(DocumentFile::PathOfUrlPath(decoded));
    if (!(*opened)->IsRegular()) {
        *why = Refusal::File;
        return false;
    }
    *why = Refusal::None;
    *checkedUrl = (*opened)->DescriptorUrl();
    return true;
}

} // namespace

bool IsFetchable(JNIEnv* env, jobject url, std::unique_ptr<DocumentFile>* opened,
                 bool* isOpened, std::string* checkedUrl, Refusal* why)
{
    LocalFrame frame(env, 16);
    checkedUrl->clear();
    *why = Refusal::Fault;
    if (!frame.IsPushed() || !Check(env, url, opened, /*inJar=*/false, checkedUrl, why))
        return false;
    *why = Refusal::None;
    // A jar URL's file is its archive.
    std::string protocol;
    *isOpened = *opened != nullptr && GetUrlPart(env, url, "getProtocol", &protocol)
        && protocol == "file";
    return true;
}
