#include "host/HostApp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "host/DemoDialogs.h"
#include "host/HostSession.h"
#include "host/ImpressaoCertificado.h"
#include "host/PluginLibrary.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Grid.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// The company's server named in corvanta.conf ("odbc" of section "banco"), empty when none.
std::string ConfiguredOdbc() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings config(folder + "/corvanta/corvanta.conf", QSettings::IniFormat);
    return config.value("banco/odbc").toString().toStdString();
}

std::string ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The windows the plug-in has on screen now.
std::vector<QWidget*> VisibleWindows() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow()) out.push_back(w);
    return out;
}

// The pictures show customers and amounts: each is its owner's only from its first byte.
bool SavePrivatePng(const QImage& image, const std::string& file) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;  // a picture left there before keeps no looser rights
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) ok = false;
        else done += n;
    }
    return ::close(fd) == 0 && ok;
}

// A picture of one window into the folder as <prefix>-<n>-<name>.png; false when not written.
bool SavePicture(QWidget* w, const std::string& folder, const std::string& prefix, int n) {
    QApplication::processEvents();
    QImage image = w->grab().toImage();
    std::string name = w->objectName().toStdString();
    if (name.empty()) name = "janela";
    std::string file = folder + "/" + prefix + "-" + std::to_string(n) + "-" + name + ".png";
    if (!SavePrivatePng(image, file)) {
        std::cerr << "Não foi possível gravar a imagem " << file << "\n";
        return false;
    }
    std::cout << "Imagem gravada: " << file << "\n";
    return true;
}

// Pictures of every visible window into the folder; returns how many were written.
int SavePictures(const std::string& folder, const std::string& prefix) {
    int n = 0;
    for (QWidget* w : VisibleWindows()) n += SavePicture(w, folder, prefix, n + 1) ? 1 : 0;
    return n;
}

// The page pictures a print wrote into the folder (<export>-1.png, -2.png...) since `inicio`.
int PagePicturesWritten(const std::string& folder, const std::string& exportacao, fs::file_time_type inicio) {
    if (folder.empty()) return 0;
    int n = 0;
    for (;; ++n) {
        std::error_code ec;
        const fs::path png = fs::path(folder) / (exportacao + "-" + std::to_string(n + 1) + ".png");
        const auto escrita = fs::last_write_time(png, ec);
        if (ec || escrita < inicio) break;
    }
    return n;
}

// Clicks the visible "B_Localiza" button of the plug-in's screens; false when there is none.
bool ClickFind() {
    for (QWidget* w : VisibleWindows()) {
        auto* button = w->findChild<QAbstractButton*>("B_Localiza");
        if (!button || !button->isVisible() || !button->isEnabled()) continue;
        button->click();
        QApplication::processEvents();
        return true;
    }
    return false;
}

// The order list's visible button of this name, once enabled on the first row of the list
// that enables it; null when no row does.
QAbstractButton* ListButton(const char* name) {
    for (QWidget* w : VisibleWindows()) {
        if (w->objectName() != "F_DigitacaoPedido") continue;
        auto* button = w->findChild<QAbstractButton*>(name);
        auto* grid = dynamic_cast<ui::Grid*>(w->findChild<QWidget*>("view_Pedido"));
        if (!button || !button->isVisible() || !grid) continue;
        for (int row = 0; row < grid->RowCount(); ++row) {
            grid->SetFocusedRow(row);
            QApplication::processEvents();
            if (button->isEnabled()) return button;
        }
    }
    return nullptr;
}

std::string MakePictureFolder(const std::string& asked) {
    if (!asked.empty()) {
        // A folder made here is its owner's only; one the user had already keeps its rights
        // (it may be /tmp), its pictures are private all the same.
        const fs::path folder(asked);
        if (folder.has_parent_path() && !folder.parent_path().empty()) fs::create_directories(folder.parent_path());
        if (::mkdir(asked.c_str(), 0700) != 0 && errno != EEXIST)
            throw core::Exception("Não foi possível criar a pasta das imagens " + asked + ".");
        return asked;
    }
    std::string tmpl = (fs::temp_directory_path() / "corvanta-telas-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw core::Exception("Não foi possível criar a pasta das imagens.");
    return tmpl;
}

// Opens one screen or print by the name the user gave; false when nothing could be opened.
bool OpenScreen(const PluginLibrary& lib, const std::string& nome, bool modal) {
    if (nome == "pedidos") {
        auto ex = lib.Resolve<ExFormFn>("Ex_F_DigitacaoPedido");
        if (!ex) {
            std::cout << "A lista de pedidos (Ex_F_DigitacaoPedido) ainda não existe nesta biblioteca: "
                         "nada mais a abrir.\n";
            return false;
        }
        ex(nullptr, modal);
        std::cout << "Lista de pedidos aberta (Ex_F_DigitacaoPedido).\n";
        return true;
    }
    if (nome == "estoque") {
        auto ex = lib.Resolve<ExFormFn>("Ex_F_ConsultaEstoqueVendas");
        if (!ex) {
            std::cout << "A consulta de estoque (Ex_F_ConsultaEstoqueVendas) não existe nesta biblioteca.\n";
            return false;
        }
        ex(nullptr, modal);
        return true;
    }
    std::cout << "Não sei abrir \"" << nome << "\": as impressões precisam do formulário de certificado "
                 "do host, que ainda não existe.\n";
    return false;
}

// A certificate print export named with --abrir: prepared, printed and delivered by the host's
// print road; false when the library lacks it.
bool OpenPrint(const PluginLibrary& lib, const std::string& nome, const HostOptions& options, HostSession& session,
               bool offscreen, std::string& pasta) {
    PedidoImpressao pedido;
    pedido.exportacao = nome;
    pedido.pedidos = options.pedidos;
    pedido.empresa = options.empresa;
    pedido.pdf = options.pdf;
    // Printing needs no display: without one the print goes to the remembered or default queue.
    pedido.imprimir = options.imprimir;
    pedido.perguntarImpressora = !offscreen;
    pedido.visualizar = !offscreen && !options.imprimir && options.pdf.empty();
    if (offscreen) {
        if (pasta.empty()) pasta = MakePictureFolder(options.pastaImagens);
        pedido.pastaSaida = pasta;
    }
    return ExecutaImpressao(lib, session.Database().DatabaseName, pedido);
}

// The default demo database is rebuilt when the host was built after it, so a schema that grew
// since never meets an old file. A database the user named is never touched.
void RefreshStaleDemo(const std::string& path) {
    std::error_code ec;
    const auto db = fs::last_write_time(path, ec);
    if (ec) return;
    const auto exe = fs::last_write_time(fs::path(ExecutableDir()) / "corvanta-host", ec);
    if (!ec && db < exe) fs::remove(path, ec);
}

}  // namespace

std::string DefaultLibraryPath(const std::string& nome) {
    const std::string arquivo = "lib" + nome + ".so";
    fs::path beside = fs::path(ExecutableDir()) / ".." / "libs" / arquivo;
    if (fs::exists(beside)) return fs::weakly_canonical(beside).string();
#ifdef CORVANTA_LIBS_DIR
    return std::string(CORVANTA_LIBS_DIR) + "/" + arquivo;
#else
    return beside.string();
#endif
}

std::string LibraryPath(const std::string& biblioteca) {
    if (biblioteca.empty()) return DefaultLibraryPath();
    // A bare name ("DazuzovAdizo") is a plug-in of this build; anything else is a file.
    const bool nome = biblioteca.find('/') == std::string::npos && biblioteca.find(".so") == std::string::npos;
    return nome ? DefaultLibraryPath(biblioteca) : biblioteca;
}

std::string DefaultDatabasePath() { return ExecutableDir() + "/corvanta-demo.db"; }

int RunHost(const HostOptions& options, int argc, char** argv) {
    const bool offscreen = options.semTela || !HasDisplay();
    if (offscreen) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    SessionSettings s;
    // A file named on the command line wins over the configured server.
    s.odbc = !options.odbc.empty() ? options.odbc : options.banco.empty() ? ConfiguredOdbc() : "";
    s.banco = options.banco.empty() ? DefaultDatabasePath() : options.banco;
    if (options.banco.empty() && s.odbc.empty()) RefreshStaleDemo(s.banco);
    s.usuario = options.usuario;
    if (const char* senha = std::getenv("CORVANTA_SENHA")) s.senha = senha;
    s.idioma = options.idioma;
    s.empresa = options.empresa;

    // Without a display nobody answers a message, from the first screen on: the host answers
    // each with its most cautious button (the editor's walk below installs its own on top).
    std::unique_ptr<DemoDialogs> respostasSemTela;
    if (offscreen) respostasSemTela = std::make_unique<DemoDialogs>([](QWidget*) {});

    std::unique_ptr<HostSession> session;
    PluginLibrary lib;
    LibExitFn libexit = nullptr;
    int status = 0;
    try {
        session = std::make_unique<HostSession>(s);
        if (s.odbc.empty())
            std::cout << (session->BancoCriado() ? "Banco de demonstração criado: " : "Banco aberto: ") << s.banco << "\n";
        else  // the connection string may hold more than a name: never shown
            std::cout << "Conectado ao servidor da empresa pelo ODBC.\n";
        // The user name and password are the plug-in's connection parameters: never shown.
        std::cout << "Sessão aberta na empresa " << s.empresa << ".\n";
        session->GravaParametrosSessao();

        const std::string path = LibraryPath(options.biblioteca);
        lib.Load(path);
        std::cout << "Biblioteca carregada: " << path << "\n";
        auto dbsync = reinterpret_cast<DBSyncFn>(lib.Require("DBSync"));
        libexit = reinterpret_cast<LibExitFn>(lib.Require("LibExit"));

        dbsync(nullptr, session->Handle(), nullptr);
        // The plug-in has its parameters: the rows go before any screen uses the session.
        session->DescartaParametrosSessao();
        std::cout << "DBSync concluído.\n";

        int abertas = 0;
        int paginasImpressas = 0;
        std::string pastaImpressoes;
        for (const std::string& nome : options.abrir) {
            if (EhExportacaoImpressao(nome)) {
                // A second early: file times may lag the clock by a tick.
                const auto inicio = fs::file_time_type::clock::now() - std::chrono::seconds(1);
                if (!OpenPrint(lib, nome, options, *session, offscreen, pastaImpressoes)) break;
                paginasImpressas += PagePicturesWritten(pastaImpressoes, nome, inicio);
                ++abertas;
                continue;
            }
            // Without a display nobody could close a modal window: screens open modeless there.
            if (!OpenScreen(lib, nome, !offscreen)) break;
            ++abertas;
        }
        if (abertas == 0) {
            std::cout << "Nenhuma tela aberta.\n";
        } else if (offscreen) {
            // The prints' pages and the screens' pictures share one folder.
            const std::string folder = !pastaImpressoes.empty() ? pastaImpressoes : MakePictureFolder(options.pastaImagens);
            QApplication::processEvents();
            int imagens = paginasImpressas + SavePictures(folder, "tela");
            // Without a display nobody searches: the host clicks "&Localiza" once, as a user
            // would, and pictures the list again.
            if (ClickFind()) imagens += SavePictures(folder, "localiza");
            // Then the current order in its editor, and the editor's current item.
            if (auto* alterar = ListButton("B_Altera")) {
                DemoDialogs respostas([&](QWidget* tela) { imagens += SavePicture(tela, folder, "editor", imagens + 1) ? 1 : 0; });
                alterar->click();
                QApplication::processEvents();
            }
            std::cout << imagens << " imagem(ns) na pasta " << folder << "\n";
        } else if (!VisibleWindows().empty()) {
            // Modeless screens stay until the user closes the last window.
            app.setQuitOnLastWindowClosed(true);
            app.exec();
        }
    } catch (const std::exception& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        status = 1;
    }
    // A failure before or inside DBSync leaves no hand-over behind.
    try {
        if (session) session->DescartaParametrosSessao();
    } catch (const std::exception& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        status = 1;
    }

    // The plug-in is released and unloaded even after a failure, as a host does.
    try {
        if (libexit) {
            libexit();
            std::cout << "LibExit concluído.\n";
        }
        if (lib.Loaded()) {
            lib.Unload();
            std::cout << "Biblioteca descarregada.\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "Erro ao liberar a biblioteca: " << e.what() << "\n";
        status = 1;
    }
    return status;
}

}  // namespace host
