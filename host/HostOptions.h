// The host stand-in's command line: which plug-in to load, as which user, in which language,
// on which database file, what to open, and whether to run without a display.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
    std::string biblioteca;      // path of the plug-in; empty: libDiziviRador.so of the build
    std::string usuario;         // session user; empty: the demo data's user
    int idioma = 1;              // 1 Portuguese, 2 Spanish, 3 English
    std::string banco;           // database file; empty: the demo database of the build
    std::string odbc;            // a company's server: an ODBC data source or connection string
    int empresa = 1;             // the company the host sets on its session
    bool semTela = false;        // run offscreen even with a display
    std::string pastaImagens;    // where offscreen pictures go; empty: a fresh temporary folder
    std::vector<std::string> abrir;  // screens and prints to open, in order
    std::vector<int> pedidos;        // orders a certificate print prints; empty: the demo's
    std::string pdf;                 // a certificate print also writes this PDF
    bool imprimir = false;           // a certificate print goes to a printer instead of the preview
    bool ajuda = false;
};

// Parses argv[1..]; on a bad option returns nullopt and puts the Portuguese reason in `erro`.
std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& erro);

// The usage text shown by --ajuda and after a bad option.
std::string HostUsage();

}  // namespace host
