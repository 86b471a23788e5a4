// A plug-in library loaded with dlopen: the host resolves its exports by name and unloads it
// when done (or when this object goes).
#pragma once
#include <string>

namespace host {

// The exports' signatures, as the plug-ins declare them extern "C".
using DBSyncFn = void (*)(void* ignorado1, void* handle, void* ignorado2);
using LibExitFn = void (*)();
using ExFormFn = void (*)(void* ignorado, bool modal);
using PrintFn = void (*)(void* formularioCertificado);

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Throws core::Exception "Não foi possível carregar a biblioteca <path>: <reason>". The file is
    // checked first to be a complete shared object of this machine, so a cut or foreign file is
    // refused with a message rather than crash the loader.
    void Load(const std::string& path);
    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Path() const { return path_; }

    // The export's address, or nullptr when the library does not export that name.
    void* Find(const std::string& name) const;
    template <class Fn>
    Fn Resolve(const std::string& name) const { return reinterpret_cast<Fn>(Find(name)); }
    // Throws core::Exception "A biblioteca <path> não exporta <name>." when it is missing.
    void* Require(const std::string& name) const;

    // dlclose; throws core::Exception with the loader's reason when it fails.
    void Unload();

private:
    void* handle_ = nullptr;
    std::string path_;
};

}  // namespace host
