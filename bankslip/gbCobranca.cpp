#include "bankslip/gbCobranca.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bankslip/gbBancos.h"
#include "bankslip/gbTexto.h"
#include "platform/core/Exceptions.h"

namespace bankslip {

namespace {

constexpr const char* kSemBancoArquivo = "Processamento de arquivos remessa / retorno para o banco %s não está disponível";

void SalvarLinhas(const std::string& caminho, const std::vector<std::string>& linhas) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    if (!f) throw core::Exception(Mensagem("Não foi possível gravar o arquivo %s", {caminho}));
    for (const auto& l : linhas) {
        f << ParaLatin1(l) << "\r\n";
    }
    f.flush();
    if (!f) throw core::Exception(Mensagem("Não foi possível gravar o arquivo %s", {caminho}));
}

// Text lines as the platform's string list reads them: CR, LF or CR LF end a line, a final
// break adds no empty line; a UTF-8 byte-order mark is honoured, otherwise Latin-1.
std::vector<std::string> LerLinhas(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw core::Exception(Mensagem("Não foi possível ler o arquivo %s", {caminho}));
    std::stringstream ss;
    ss << f.rdbuf();
    std::string bytes = ss.str();
    bool utf8 = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (utf8) bytes.erase(0, 3);
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        linhas.push_back(bytes.substr(inicio, i - inicio));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < bytes.size()) linhas.push_back(bytes.substr(inicio));
    if (!utf8)
        for (auto& l : linhas) l = DeLatin1(l);
    return linhas;
}

}  // namespace

bool TgbCobranca::GerarRemessa() {
    if (Titulos.Count() == 0)
        throw core::Exception("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    std::vector<std::string> remessa;
    if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
    bool gerou = Despachar(Titulos[0].Cedente.ContaBancaria.Banco.Codigo(), "GerarRemessa", kSemBancoArquivo,
                           "A geração de arquivo remessa para o banco %s não está disponível", false,
                           [this, &remessa](const TgbBancoClasse& b) { return b.GerarRemessa(*this, remessa); });
    if (gerou) SalvarLinhas(NomeArquivo, remessa);
    return gerou;
}

bool TgbCobranca::LerRetorno() {
    Titulos.Clear();
    LinhasIgnoradas = 0;
    std::error_code ec;
    if (NomeArquivo.empty() || !std::filesystem::is_regular_file(NomeArquivo, ec))
        throw core::Exception(Mensagem("O arquivo %s não foi localizado", {NomeArquivo}));
    std::vector<std::string> linhas = LerLinhas(NomeArquivo);
    if (linhas.size() < 3) return false;
    std::string primeira = ParaLatin1(linhas[0]);
    std::string codigo;
    switch (primeira.size()) {
        case 240:
            LayoutArquivo = laCNAB240;
            if (primeira[142] != '2')
                throw core::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
            codigo = primeira.substr(0, 3);
            break;
        case 400:
            LayoutArquivo = laCNAB400;
            if (primeira.compare(0, 19, "02RETORNO01COBRANCA") != 0)
                throw core::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
            codigo = primeira.substr(76, 3);
            break;
        default:
            LayoutArquivo = laOutro;
            throw core::Exception(NomeArquivo +
                                  " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
    }
    TipoMovimento = tmRetorno;
    codigo = DeLatin1(codigo);
    // The bank field is looked up exactly as read: no padding, no mapping.
    auto banco = CriarBanco("TgbBanco" + codigo);
    if (!banco) throw core::Exception(Mensagem(kSemBancoArquivo, {codigo}));
    if (!banco->Publica("LerRetorno"))
        throw core::Exception(Mensagem("O processamento de arquivo retorno do banco %s não está disponível", {codigo}));
    return banco->LerRetorno(*this, linhas);
}

}  // namespace bankslip
