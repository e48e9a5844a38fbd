// A library that loads but exports no "JNI_CreateJavaVM".
extern "C" __declspec(dllexport) int NotAJavaVM()
{
    return 0;
}
