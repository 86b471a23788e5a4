#include "frame/Biblioteca.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <cstdio>

#include "frame/U_Datamodule_Library.h"
#include "frame/U_Erro.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Number.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

namespace {

// Constant-initialised, so it exists before any main block runs and outlives the unload guard
// below (objects of one file are destroyed in reverse order of definition).
struct Estado {
    ui::Application* app = nullptr;
    std::vector<ObjetoPermanente> objetos;
    bool gridIniciada = false;
    std::string falhaCarga;
    // The library's own session (its "Data_Base" lives there); declared here so it outlives the
    // unload guard below, which may still free the data module.
    std::unique_ptr<db::Session> sessao;
};
Estado g_estado;

bool EhPermanente(const ui::Component* c) {
    return std::any_of(g_estado.objetos.begin(), g_estado.objetos.end(),
                       [c](const ObjetoPermanente& o) { return o.atual() == c; });
}

// Runs when the library is unloaded (or the process ends with it loaded).
struct GuardaDescarga {
    ~GuardaDescarga() {
        if (g_estado.gridIniciada) {
            // The original's grid library raised here; an exception out of a library's
            // destructor would end the host, so the complaint goes to standard error instead.
            std::fputs("Need call dxFinalize before free library!\n", stderr);
            // Widgets may be freed only while Qt lives; at process exit it may be gone already.
            try {
                if (QCoreApplication::instance()) FinalizaBiblioteca();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
        }
        if (g_estado.app && QCoreApplication::instance()) {
            delete g_estado.app;
            g_estado.app = nullptr;
        }
    }
};
GuardaDescarga g_guarda;

}  // namespace

std::vector<ObjetoPermanente> ObjetosPermanentesFrame() {
    return {Permanente("F_Erro", F_Erro), Permanente("DataModule_Library", DataModule_Library)};
}

ui::Application* AplicacaoBiblioteca() { return g_estado.app; }

void CriaSessaoBiblioteca() {
    Estado& e = g_estado;
    // Named like the process's: the host's connection carries that session name, and each
    // library's runtime called its own session "Default" too.
    if (!e.sessao) e.sessao = std::make_unique<db::Session>("Default");
    db::SetModuleSession(e.sessao.get());
}

bool BibliotecaGridIniciada() { return g_estado.gridIniciada; }

void IniciaBiblioteca(const std::string& titulo, std::vector<ObjetoPermanente> objetos) {
    Estado& e = g_estado;
    e.gridIniciada = true;
    if (!e.app) e.app = new ui::Application(titulo);
    e.objetos = std::move(objetos);
    for (auto& o : e.objetos) o.cria(e.app);
    core::Settings().shortDateFormat = "dd/mm/yyyy";
}

void SincronizaBiblioteca(void* handle) {
    Estado& e = g_estado;
    if (!e.falhaCarga.empty()) throw core::Exception(e.falhaCarga);
    if (!e.app || !DataModule_Library) throw core::Exception("A biblioteca já foi finalizada (LibExit).");
    ui::Application::Running corre(e.app);
    // 1. The window handle of the application object: Qt's application.
    ui::Application::EnsureQApplication();
    // 2. Every exception that reaches the application object goes to the error form.
    e.app->OnException = [](const std::exception& erro) {
        if (F_Erro)
            F_Erro->Translate(nullptr, erro);
        else
            ui::ShowException(erro.what());
    };
    std::shared_ptr<db::Connection> conexao;
    if (handle) conexao = *static_cast<std::shared_ptr<db::Connection>*>(handle);
    db::Database& banco = *DataModule_Library->Database1;
    // 3. Closing the datasets and the database releases an adopted connection, never closes it.
    banco.CloseDataSets();
    banco.Close();
    // 4-6. Read (and delete) the host's rows on its own session.
    banco.SetHandle(conexao);
    const std::string parametros = LeParametrosSessao();
    banco.SetHandle(nullptr);
    // 7-8. The rows become the database's parameters; the host's connection again.
    banco.Params.setText(parametros);
    banco.SetHandle(conexao);
    // 9. The interface language, Portuguese unless the host asked for another.
    const std::int64_t idioma = core::StrToIntDef(banco.Params.value("LANGUAGE").value_or(""), 1);
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(static_cast<int>(idioma));
}

void RegistraFalhaCarga(const std::string& mensagem) { g_estado.falhaCarga = mensagem; }

void FinalizaBiblioteca() {
    Estado& e = g_estado;
    if (e.app) {
        // Forms the screens left alive (a modeless order list) go first: they still use the
        // data module and the error form, which are freed next.
        std::vector<ui::Component*> donos = e.app->OwnedComponents();
        for (auto it = donos.rbegin(); it != donos.rend(); ++it) {
            auto* form = dynamic_cast<ui::Form*>(*it);
            const auto& agora = e.app->OwnedComponents();
            if (!form || EhPermanente(form) || std::find(agora.begin(), agora.end(), form) == agora.end())
                continue;
            form->Free();
        }
    }
    for (auto& o : e.objetos) {
        ui::Component* c = o.atual();
        o.limpa();
        if (c) c->Free();
    }
    e.objetos.clear();
    e.gridIniciada = false;
    // The language and the grid texts were the library's: nothing of them outlives it.
    if (e.app) e.app->ResetLanguage();
}

bool RelogioServidorConfere(core::DateTime servidor, core::DateTime local) {
    constexpr std::int64_t kTresHoras = 3LL * 60 * 60 * 1000;
    const std::int64_t diferenca = servidor.totalMilliseconds() - local.totalMilliseconds();
    return diferenca <= kTresHoras && diferenca >= -kTresHoras;
}

void ExibeFormulario(ui::Form* form, bool modal) {
    ui::Application::Running corre(g_estado.app);
    const core::DateTime servidor = RetornaDataServidor();
    const core::DateTime local = core::Now();
    if (!modal) {
        form->Show();
        return;
    }
    try {
        if (RelogioServidorConfere(servidor, local))
            form->ShowModal();
        else
            ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.",
                           ui::MsgDlgType::Warning, ui::mbOK);
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
}
