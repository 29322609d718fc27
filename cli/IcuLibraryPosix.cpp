#include "IcuLibrary.h"

#include <dlfcn.h>

#include <string>

#include <unicode/uvernum.h>

#include "Exception.h"

namespace lexitally::cli {
namespace {

// libicui18n brings libicuuc with it, and dlsym() finds the functions of both.
void* IcuLibrary()
{
    static void* const library = [] {
        void* const loaded = dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
        if (loaded == nullptr)
            throw Exception(std::string("ICU could not be loaded: ") + dlerror());
        return loaded;
    }();
    return library;
}

}  // namespace

void* IcuFunctionAddress(const char* name)
{
    void* const found = dlsym(IcuLibrary(), name);
    if (found == nullptr)
        throw Exception(std::string("ICU has no function ") + name);
    return found;
}

}  // namespace lexitally::cli
