// The start-up floor that Quarvel is measured against: the least a wxWidgets
// program with an embedded Java VM must do before its window is up. It
// starts a VM through the engine's own start path, with an empty class path,
// and shows one empty frame. No Tika, no menus, no catalogs.
#include "vm/javavm.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <cstdio>

namespace {

bool CreateEmptyVm()
{
    JavaVM* vm = nullptr;
    return StartJavaVM(&vm, {"-Djava.class.path="}) != nullptr;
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
