// lexitally-rank is linked fully static where the system allows (see
// CMakeLists.txt), and a static program can load no shared library: the C
// library's loader would need that very version's shared libraries at run
// time, and the linker warns wherever dlopen is called. ICU's plug-in loader
// is the only caller, and ICU loads plug-ins only on request (ICU_PLUGINS);
// its calls are routed here (--wrap=dlopen) and told that nothing can be
// loaded. The ICU data library is read as a file (see IcuData.cpp).

extern "C" void* __wrap_dlopen(const char*, int) { return nullptr; }
