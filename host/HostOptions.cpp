/*
 * Turns the argument list into HostOptions in one pass from left to right. Each argument goes
 * first to ParsePrintOption and then to the chain of names in ParseHostOptions; both move the same
 * index past any value they take. The first error ends the parse with its reason in `erro`, and
 * the check between options and the default screen wait until the whole list is read.
 */
#include "host/HostOptions.h"

#include "platform/core/Number.h"

namespace host {

// The defaults quoted in this text are set elsewhere, such as idioma and empresa in HostOptions
// and the first screen at the end of ParseHostOptions, so a change there must be repeated here.
std::string HostUsage() {
    return "Uso: corvanta-host [opções]\n"
           "  --biblioteca ARQUIVO  plug-in a carregar: um arquivo, ou o nome de um plug-in da compilação\n"
           "                       (DiziviRador, DazuzovAdizo; padrão: DiziviRador)\n"
           "  --usuario NOME        usuário da sessão (padrão: o usuário dos dados de demonstração)\n"
           "  --idioma N            idioma da interface: 1 português, 2 espanhol, 3 inglês (padrão 1)\n"
           "  --banco ARQUIVO       arquivo do banco; criado com os dados de demonstração se não existir\n"
           "  --odbc FONTE          servidor da empresa pelo ODBC em vez do arquivo: o nome da fonte de\n"
           "                       dados ou a cadeia de conexão (\"DSN=...\"); padrão: banco/odbc do\n"
           "                       corvanta.conf\n"
           "  --empresa N           empresa corrente da sessão (padrão 1)\n"
           "  --abrir NOME          tela ou impressão a abrir (pode repetir; padrão: pedidos, ou estoque\n"
           "                       com DazuzovAdizo)\n"
           "  --pedidos N,N...      pedidos de uma impressão de certificado (padrão: os da demonstração)\n"
           "  --pdf ARQUIVO         grava também o PDF da impressão\n"
           "  --imprimir            envia a impressão à impressora em vez de visualizá-la\n"
           "  --sem-tela            roda sem janelas e grava imagens PNG das telas abertas\n"
           "  --imagens PASTA       pasta das imagens PNG (padrão: uma pasta nova na pasta temporária)\n"
           "  --ajuda               mostra esta ajuda\n"
           "A senha do usuário vem da variável de ambiente CORVANTA_SENHA (padrão: a dos dados de\n"
           "demonstração); ela nunca é mostrada.\n";
}

namespace {

// The options of a certificate print (--pedidos, --pdf, --imprimir): true when args[i] is one
// of them (i then stands on its last argument); a bad value leaves its reason in `erro`.
bool ParsePrintOption(const std::vector<std::string>& args, std::size_t& i, HostOptions& o, std::string& erro) {
    const std::string& a = args[i];
    if (a == "--imprimir") {
        o.imprimir = true;
        return true;
    }
    if (a != "--pedidos" && a != "--pdf") return false;
    // True here means the option was recognised, not that it was valid: the caller tells the two
    // apart by looking at `erro`.
    if (i + 1 >= args.size()) {
        erro = "A opção " + a + " precisa de um valor.";
        return true;
    }
    const std::string& valor = args[++i];
    if (a == "--pdf") {
        o.pdf = valor;
        return true;
    }
    std::size_t pos = 0;
    // With "12,34" the pieces are 0 to 2 and 3 to 5, then pos becomes 6 and the loop ends. The <=
    // lets a trailing comma count: "12," leaves pos at 3, equal to the size, and the empty piece
    // is rejected instead of ignored.
    while (pos <= valor.size()) {
        std::size_t fim = valor.find(',', pos);
        if (fim == std::string::npos) fim = valor.size();
        std::int64_t n = 0;
        // The upper bound is the largest 32-bit int, so the cast below loses nothing.
        if (!core::TryStrToInt(valor.substr(pos, fim - pos), n) || n <= 0 || n > 2147483647) {
            erro = "Valor inválido para --pedidos: " + valor;
            return true;
        }
        // Appends, so a repeated --pedidos adds to the earlier orders and duplicates stay. Numbers
        // stored before a bad one do not get out, as the caller drops the whole result.
        o.pedidos.push_back(static_cast<int>(n));
        pos = fim + 1;
    }
    return true;
}

}  // namespace

std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& erro) {
    HostOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (ParsePrintOption(args, i, o, erro)) {
            // `erro` is not cleared in this function, so it must come in empty; old text would
            // make a good print option look like a failure.
            if (!erro.empty()) return std::nullopt;
            continue;
        }
        const std::string& a = args[i];
        // Takes the next argument and moves the loop's own index onto it, so the value is not read
        // again as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                erro = "A opção " + a + " precisa de um valor.";
                return false;
            }
            out = args[++i];
            return true;
        };
        // Parses in 64 bits and checks the range before narrowing: for --idioma, 1 to 3 pass and 4
        // is refused.
        auto number = [&](int& out, int lo, int hi) {
            std::string text;
            if (!value(text)) return false;
            std::int64_t n = 0;
            if (!core::TryStrToInt(text, n) || n < lo || n > hi) {
                erro = "Valor inválido para " + a + ": " + text;
                return false;
            }
            out = static_cast<int>(n);
            return true;
        };
        // --ajuda only sets its flag and parsing goes on, so a bad option after it still fails the
        // parse.
        bool ok = true;
        if (a == "--biblioteca") ok = value(o.biblioteca);
        else if (a == "--usuario") ok = value(o.usuario);
        else if (a == "--idioma") ok = number(o.idioma, 1, 3);
        else if (a == "--banco") ok = value(o.banco);
        else if (a == "--odbc") ok = value(o.odbc);
        else if (a == "--empresa") ok = number(o.empresa, 1, 999999);
        else if (a == "--imagens") ok = value(o.pastaImagens);
        else if (a == "--abrir") {
            std::string nome;
            ok = value(nome);
            // Names are kept in the order given and are not checked here.
            if (ok) o.abrir.push_back(nome);
        } else if (a == "--sem-tela") o.semTela = true;
        else if (a == "--ajuda" || a == "-h" || a == "--help") o.ajuda = true;
        else {
            erro = "Opção desconhecida: " + a;
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    if (!o.banco.empty() && !o.odbc.empty()) {
        erro = "Use --banco ou --odbc, não os dois.";
        return std::nullopt;
    }
    // The stock library's one screen is the stock inquiry.
    if (o.abrir.empty()) o.abrir.push_back(o.biblioteca.find("DazuzovAdizo") != std::string::npos ? "estoque" : "pedidos");
    return o;
}

}  // namespace host
