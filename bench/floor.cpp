// The start-up floor that Quarvel is measured against: the least a wxWidgets
// program with an embedded Java VM must do before its window is up. It
// creates a VM with an empty class path the way the engine does (same
// runtime lookup, same library loading, same JNI version) and shows one
// empty frame. No Tika, no menus, no catalogs.
#include "AnalyzeJRE.h"
#include "java_md.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <cstdio>

namespace {

bool CreateEmptyVm()
{
    char buffer[1024];
    char* path = buffer;
    if (AnalyzeJRE().getRuntimeDllPath(&path) == -1)
        return false;
    CreateJavaVM_t create = LoadJavaVM(path);
    if (create == nullptr)
        return false;

    char classPath[] = "-Djava.class.path=";
    JavaVMOption options[1];
    options[0].optionString = classPath;
    options[0].extraInfo = nullptr;
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_6;
    args.nOptions = 1;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    return create(&vm, reinterpret_cast<void**>(&env), &args) >= 0;
}

class FloorApp : public wxApp
{
public:
    bool OnInit() override
    {
        if (!CreateEmptyVm()) {
            std::fprintf(stderr, "floor: no Java VM\n");
            return false;
        }
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Quarvel floor", wxDefaultPosition,
                                  wxSize(400, 300));
        frame->Show(true);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(FloorApp);
