#include "IcuLibrary.h"

#include <array>
#include <string>

#include <unicode/uvernum.h>
#include <windows.h>

#include "Exception.h"

namespace lexitally::cli {
namespace {

constexpr const wchar_t* IcuDlls[] = {L"icuin" U_ICU_VERSION_SHORT ".dll", L"icuuc" U_ICU_VERSION_SHORT ".dll"};

// GetProcAddress looks in one DLL only, unlike dlsym: both of ICU's are
// loaded, i18n (which brings common with it) and common. They are taken from
// the program's own folder and Windows' system folder only, never from the
// current folder or PATH, where another program's ICU, or a planted one,
// could be.
const std::array<HMODULE, 2>& IcuModules()
{
    static const std::array<HMODULE, 2> modules = [] {
        std::array<HMODULE, 2> loaded = {};
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            loaded[i] =
                LoadLibraryExW(IcuDlls[i], nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (loaded[i] == nullptr)
                throw Exception("ICU could not be loaded: " + std::system_category().message(GetLastError()));
        }
        return loaded;
    }();
    return modules;
}

}  // namespace

void* IcuFunctionAddress(const char* name)
{
    for (const HMODULE module : IcuModules()) {
        if (const FARPROC found = GetProcAddress(module, name))
            return reinterpret_cast<void*>(found);
    }
    throw Exception(std::string("ICU has no function ") + name);
}

}  // namespace lexitally::cli
