#include "host/PluginLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/core/Exceptions.h"

namespace host {

namespace {
std::string LoaderError() {
    const char* e = dlerror();
    return e ? e : "erro desconhecido";
}

#if defined(__x86_64__)
constexpr unsigned kMaquina = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kMaquina = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned kMaquina = EM_386;
#else
#error "the machine kind of plug-ins is not known for this architecture"
#endif
using Cabecalho = ElfW(Ehdr);
using Programa = ElfW(Phdr);
constexpr unsigned char kClasse = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOrdem = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

bool Cabe(std::uint64_t inicio, std::uint64_t tamanho, std::uint64_t arquivo) {
    return inicio <= arquivo && tamanho <= arquivo - inicio;
}

// The loader maps the file's segments as they are: a file cut short faults (SIGBUS) when a page
// past its end is touched, so it is checked whole before dlopen sees it. Empty when fit;
// otherwise why not.
std::string ArquivoInvalido(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "o arquivo não pode ser lido";
    f.seekg(0, std::ios::end);
    const std::uint64_t tamanho = static_cast<std::uint64_t>(f.tellg());
    f.seekg(0);
    // A short file of another kind (a text) is no library at all, not a library cut short.
    char inicio[SELFMAG] = {};
    const std::size_t lidos = static_cast<std::size_t>(f.read(inicio, SELFMAG).gcount());
    if (lidos > 0 && std::memcmp(inicio, ELFMAG, lidos) != 0) return "o arquivo não é uma biblioteca compartilhada";
    f.clear();
    f.seekg(0);
    Cabecalho h{};
    if (tamanho < sizeof h || !f.read(reinterpret_cast<char*>(&h), sizeof h)) return "o arquivo está incompleto";
    if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0) return "o arquivo não é uma biblioteca compartilhada";
    if (h.e_ident[EI_CLASS] != kClasse || h.e_ident[EI_DATA] != kOrdem || h.e_machine != kMaquina)
        return "a biblioteca não é desta máquina";
    if (h.e_type != ET_DYN) return "o arquivo não é uma biblioteca compartilhada";
    if (h.e_phentsize != sizeof(Programa) || h.e_phnum == 0 ||
        !Cabe(h.e_phoff, std::uint64_t{h.e_phnum} * sizeof(Programa), tamanho))
        return "o arquivo está incompleto";
    if (h.e_shnum != 0 && !Cabe(h.e_shoff, std::uint64_t{h.e_shnum} * h.e_shentsize, tamanho))
        return "o arquivo está incompleto";
    std::vector<Programa> programas(h.e_phnum);
    f.seekg(static_cast<std::streamoff>(h.e_phoff));
    if (!f.read(reinterpret_cast<char*>(programas.data()), static_cast<std::streamsize>(programas.size() * sizeof(Programa))))
        return "o arquivo está incompleto";
    for (const Programa& p : programas)
        if ((p.p_type == PT_LOAD || p.p_type == PT_DYNAMIC) && !Cabe(p.p_offset, p.p_filesz, tamanho))
            return "o arquivo está incompleto";
    return {};
}
}  // namespace

PluginLibrary::~PluginLibrary() {
    if (handle_) dlclose(handle_);
}

void PluginLibrary::Load(const std::string& path) {
    if (handle_) Unload();
    // A name without a folder is a file of the current folder, never one the loader looks for
    // elsewhere: the file checked is the file loaded.
    const std::string arquivo = path.find('/') == std::string::npos ? "./" + path : path;
    if (const std::string motivo = ArquivoInvalido(arquivo); !motivo.empty())
        throw core::Exception("Não foi possível carregar a biblioteca " + path + ": " + motivo + ".");
    dlerror();
    // RTLD_LOCAL: two plug-ins each carry their own copy of the system's code and must not
    // bind to each other's symbols.
    handle_ = dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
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
