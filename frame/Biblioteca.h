// The life of a plug-in library, shared by both plug-ins: the main block that runs at load
// (the long-lived objects, in order, owned by the library's application object), the bodies of
// the exports DBSync and LibExit, and ExibeFormulario for the screen exports.
//
// Load -> DBSync (may repeat) -> screens and prints -> LibExit -> unload. Unloading without
// LibExit reports "Need call dxFinalize before free library!" on standard error.
#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/DateTime.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

// Creates a long-lived object owned by the application object; forms run their create handler.
template <class T>
T* CriaPermanente(ui::Application* owner) {
    if constexpr (std::is_base_of_v<ui::Form, T>) return ui::CreateForm<T>(owner);
    else return new T(owner);
}

// One long-lived object: `cria` creates it owned by the application object and stores it in
// its variable; `atual` reads the variable; `limpa` sets it to nil.
struct ObjetoPermanente {
    std::string nome;
    std::function<void(ui::Application* owner)> cria;
    std::function<ui::Component*()> atual;
    std::function<void()> limpa;
};

// The entry for a variable of a component class T created as new T(owner).
template <class T>
ObjetoPermanente Permanente(std::string nome, T*& variavel) {
    return {std::move(nome),
            [&variavel](ui::Application* owner) {
                variavel = CriaPermanente<T>(owner);
                // Freed by anyone else, the object leaves no dangling variable behind.
                variavel->ClearOnFree(variavel);
            },
            [&variavel]() -> ui::Component* { return variavel; }, [&variavel] { variavel = nullptr; }};
}

// The frame's own long-lived objects, in creation order: F_Erro, DataModule_Library. A library
// puts its search dialogs in front of them.
std::vector<ObjetoPermanente> ObjetosPermanentesFrame();

// The library's application object (owner of every form of the library); nullptr before the
// main block ran and after LibExit.
ui::Application* AplicacaoBiblioteca();

// A plug-in's main block calls this first: the databases and queries of the library's code
// then live in a session of its own, so two plug-ins in one host never share "Data_Base" or its
// transactions.
void CriaSessaoBiblioteca();

// The main block: starts the grid library, creates the application object and the objects in
// the given order, sets the short date format "dd/mm/yyyy".
void IniciaBiblioteca(const std::string& titulo, std::vector<ObjetoPermanente> objetos);

// The body of DBSync. The handle is the address of the host's open connection
// (std::shared_ptr<db::Connection>); none leaves the database unbound.
void SincronizaBiblioteca(void* handle);

// A main block that failed (an unreadable translation file) cannot raise out of the loader;
// it records the reason here and DBSync raises it to the host.
void RegistraFalhaCarga(const std::string& mensagem);

// The body of LibExit: frees the forms still alive, then the long-lived objects in creation
// order, then stops the grid library. Nothing happens when the library was already released.
void FinalizaBiblioteca();

// The clock check of a modal screen: server and local clock at most 3 hours (0.125 day) apart,
// compared in whole milliseconds so exactly 3 hours passes.
bool RelogioServidorConfere(core::DateTime servidor, core::DateTime local);

// Shows a freshly created form: modal (after the clock check; freed afterwards in any case) or
// not (shown and left alive, owned by the application object).
void ExibeFormulario(ui::Form* form, bool modal);

// Whether the grid library is started (between the main block and LibExit).
bool BibliotecaGridIniciada();
