// Loads an effect module file and finds its entry points, as a host does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hostapi/EffectApi.h"

namespace tessaroon::host {

struct Registration {
    std::string name;
    std::string matchName;
    std::string category;
    std::string entryPoint;
    A_long kind = 0;
    A_long apiVersionMajor = 0;
    A_long apiVersionMinor = 0;
    A_long reservedInfo = 0;
    std::string supportUrl;
    int callbackCalls = 0;
};

class ModuleLibrary {
public:
    // Throws std::runtime_error with a sentence naming the file and the problem.
    explicit ModuleLibrary(const std::string& path);
    // Entry points already in this process (tests that drive module code
    // built into the test program).
    ModuleLibrary(PF_EffectMainFunc effectMain, PF_PluginDataEntryFunction2Func pluginDataEntry);
    ~ModuleLibrary();

    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::string& path() const { return path_; }
    PF_EffectMainFunc effectMain() const { return effectMain_; }
    PF_PluginDataEntryFunction2Func pluginDataEntry() const { return pluginDataEntry_; }
    const int32_t* optimusSymbol() const { return optimus_; }

    // Calls the registration entry; its result code is returned, the record filled.
    PF_Err Register(Registration* out) const;

    // The module file beside the running executable.
    static std::string DefaultPath();
    // The running program's own file.
    static std::string ProgramPath();

private:
    std::string path_;
    void* handle_ = nullptr;
    PF_EffectMainFunc effectMain_ = nullptr;
    PF_PluginDataEntryFunction2Func pluginDataEntry_ = nullptr;
    const int32_t* optimus_ = nullptr;
};

}  // namespace tessaroon::host
