#include "host/ModuleLibrary.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace tessaroon::host {

namespace {

#if defined(_WIN32)
void* OpenLibrary(const std::string& path, std::string* error) {
    // Always by absolute path: a bare name would be searched for along the
    // DLL search path, current folder included. Its own imports come from
    // its folder and the system directory only.
    const std::wstring full = std::filesystem::absolute(path).wstring();
    HMODULE h = LoadLibraryExW(full.c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (h == nullptr) *error = "Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(h);
}
void* FindSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
// ThreadSanitizer cannot follow a library unloaded under the threads and
// thread-local objects it knew: under it the module stays mapped.
#if defined(__SANITIZE_THREAD__)
constexpr int kKeepLoaded = RTLD_NODELETE;
#else
constexpr int kKeepLoaded = 0;
#endif

void* OpenLibrary(const std::string& path, std::string* error) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | kKeepLoaded);
    if (h == nullptr) {
        const char* e = dlerror();
        *error = e != nullptr ? e : "unknown error";
    }
    return h;
}
void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseLibrary(void* handle) { dlclose(handle); }
#endif

PF_Err RecordRegistration(PF_PluginDataPtr inPtr, const A_char* name, const A_char* matchName,
                          const A_char* category, const A_char* entryPoint, A_long kind,
                          A_long apiMajor, A_long apiMinor, A_long reservedInfo,
                          const A_char* supportUrl) {
    auto* r = static_cast<Registration*>(inPtr);
    auto text = [](const A_char* s) { return std::string(s != nullptr ? s : ""); };
    r->name = text(name);
    r->matchName = text(matchName);
    r->category = text(category);
    r->entryPoint = text(entryPoint);
    r->kind = kind;
    r->apiVersionMajor = apiMajor;
    r->apiVersionMinor = apiMinor;
    r->reservedInfo = reservedInfo;
    r->supportUrl = text(supportUrl);
    ++r->callbackCalls;
    return PF_Err_NONE;
}

}  // namespace

ModuleLibrary::ModuleLibrary(const std::string& path) : path_(path) {
    std::string error;
    handle_ = OpenLibrary(path, &error);
    if (handle_ == nullptr) {
        throw std::runtime_error("cannot load the module file " + path + ": " + error);
    }
    effectMain_ = reinterpret_cast<PF_EffectMainFunc>(FindSymbol(handle_, "EffectMain"));
    pluginDataEntry_ = reinterpret_cast<PF_PluginDataEntryFunction2Func>(
        FindSymbol(handle_, "PluginDataEntryFunction2"));
    optimus_ = static_cast<const int32_t*>(FindSymbol(handle_, "NvOptimusEnablementCuda"));
    if (effectMain_ == nullptr || pluginDataEntry_ == nullptr) {
        CloseLibrary(handle_);
        handle_ = nullptr;
        throw std::runtime_error(path +
                                 " is not an effect module: it exports no EffectMain or "
                                 "PluginDataEntryFunction2");
    }
}

ModuleLibrary::ModuleLibrary(PF_EffectMainFunc entry, PF_PluginDataEntryFunction2Func registration)
    : path_("(in process)"), effectMain_(entry), pluginDataEntry_(registration) {
    if (effectMain_ == nullptr || pluginDataEntry_ == nullptr) {
        throw std::runtime_error("an in-process module needs both entry points");
    }
}

ModuleLibrary::~ModuleLibrary() {
    if (handle_ != nullptr) CloseLibrary(handle_);
}

PF_Err ModuleLibrary::Register(Registration* out) const {
    return pluginDataEntry_(out, &RecordRegistration, nullptr, "tessaroon host", "1.0");
}

std::string ModuleLibrary::ProgramPath() {
#if defined(_WIN32)
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    return std::string(buffer, n);
#else
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return std::string(buffer, n > 0 ? size_t(n) : 0);
#endif
}

std::string ModuleLibrary::DefaultPath() {
#if defined(_WIN32)
    const char* file = "Tessaroon.aex";
#else
    const char* file = "Tessaroon.so";
#endif
    const std::string exe = ProgramPath();
    const auto slash = exe.find_last_of("/\\");
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/" + file;
}

}  // namespace tessaroon::host
