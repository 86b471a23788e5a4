#include "host/PluginLibrary.h"

#include <dlfcn.h>

#include "platform/core/Exceptions.h"

namespace host {

namespace {
std::string LoaderError() {
    const char* e = dlerror();
    return e ? e : "erro desconhecido";
}
}  // namespace

PluginLibrary::~PluginLibrary() {
    if (handle_) dlclose(handle_);
}

void PluginLibrary::Load(const std::string& path) {
    if (handle_) Unload();
    dlerror();
    // RTLD_LOCAL: two plug-ins each carry their own copy of the system's code and must not
    // bind to each other's symbols.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw core::Exception("Não foi possível carregar a biblioteca " + path + ": " + LoaderError());
    path_ = path;
}

void* PluginLibrary::Find(const std::string& name) const {
    if (!handle_) return nullptr;
    dlerror();
    return dlsym(handle_, name.c_str());
}

void* PluginLibrary::Require(const std::string& name) const {
    void* p = Find(name);
    if (!p) throw core::Exception("A biblioteca " + path_ + " não exporta " + name + ".");
    return p;
}

void PluginLibrary::Unload() {
    if (!handle_) return;
    void* h = handle_;
    handle_ = nullptr;
    dlerror();
    if (dlclose(h) != 0)
        throw core::Exception("Não foi possível descarregar a biblioteca " + path_ + ": " + LoaderError());
}

}  // namespace host
