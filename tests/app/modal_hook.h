// The toolkit's testing hooks for modal dialogs, reporting to GoogleTest: a
// dialog that is not expected, or an expectation that is not met, fails the
// test. Include this instead of wx/testing.h.
#pragma once

#include <gtest/gtest.h>

// The hook class must be named before wx/testing.h is included.
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook
#include <wx/testing.h>

class GTestModalHook : public wxTestingModalHook
{
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_str(); }
};
