#include "bankslip/gbCobranca.h"

#include <filesystem>
#include <fstream>

#include "bankslip/gbBancos.h"
#include "bankslip/gbCampos.h"
#include "bankslip/gbTexto.h"
#include "platform/core/Exceptions.h"

namespace bankslip {

namespace {

constexpr const char* kSemBancoArquivo = "Processamento de arquivos remessa / retorno para o banco %s não está disponível";

// The remittance goes to a file beside the target and takes its name only when complete: a
// failed or refused generation leaves whatever was there before.
class ArquivoRemessa {
public:
    explicit ArquivoRemessa(const std::string& caminho) : caminho_(caminho), temporario_(caminho + ".gerando") {
        f_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        f_.open(temporario_, std::ios::binary | std::ios::trunc);
        if (!f_) throw core::Exception(Mensagem("Não foi possível gravar o arquivo %s", {caminho_}));
    }
    ~ArquivoRemessa() {
        if (!concluido_) {
            f_.close();
            std::error_code ec;
            std::filesystem::remove(temporario_, ec);
        }
    }
    std::ostream& Saida() { return f_; }
    void Concluir() {
        f_.flush();
        f_.close();
        std::error_code ec;
        if (!f_ || (std::filesystem::rename(temporario_, caminho_, ec), ec))
            throw core::Exception(Mensagem("Não foi possível gravar o arquivo %s", {caminho_}));
        concluido_ = true;
    }

private:
    std::string caminho_, temporario_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::ofstream f_;
    bool concluido_ = false;
};

// The bytes of a file, refused before they are read when there are more than `limite`.
std::string LerBytes(const std::string& caminho, std::uintmax_t limite) {
    auto grande = [&] {
        return core::Exception(Mensagem("O arquivo %s passa do limite de %s bytes de um arquivo retorno",
                                        {caminho, std::to_string(limite)}));
    };
    std::error_code ec;
    const std::uintmax_t tamanho = std::filesystem::file_size(caminho, ec);
    if (!ec && tamanho > limite) throw grande();
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw core::Exception(Mensagem("Não foi possível ler o arquivo %s", {caminho}));
    std::string bytes;
    if (!ec) bytes.reserve(tamanho);
    char bloco[1 << 16];
    // The file may have grown since its size was asked: the limit holds for what is read.
    while (f.read(bloco, sizeof bloco) || f.gcount() > 0) {
        bytes.append(bloco, static_cast<std::size_t>(f.gcount()));
        if (bytes.size() > limite) throw grande();
    }
    return bytes;
}

// A return file's text, as the platform's string list reads it: CR, LF or CR LF end a line and a
// final break adds no empty line. A UTF-8 byte-order mark is honoured; without one the text is
// UTF-8 when it is well-formed UTF-8, otherwise Latin-1.
class TextoRetorno {
public:
    TextoRetorno(const std::string& caminho, std::string bytes) : bytes_(std::move(bytes)) {
        std::string_view t(bytes_);
        const bool bom = t.substr(0, 3) == "\xEF\xBB\xBF";
        if (bom) inicio_ = 3;
        const std::size_t ruim = PosicaoUtf8Invalido(t.substr(inicio_));
        utf8_ = ruim == std::string_view::npos;
        if (bom && !utf8_) {
            std::size_t pos = inicio_, linha = 0;
            std::string_view l;
            while (pos <= inicio_ + ruim && Proxima(pos, l)) ++linha;
            throw core::Exception(Mensagem("A linha %d do arquivo %s não é texto UTF-8 válido",
                                           {std::to_string(linha), caminho}));
        }
    }

    std::size_t Inicio() const { return inicio_; }

    // The line starting at `pos`, moving `pos` past its break; false past the last line.
    bool Proxima(std::size_t& pos, std::string_view& linha) const {
        if (pos >= bytes_.size()) return false;
        // A plain scan: find_first_of tries each byte against the set, one search per byte.
        std::size_t fim = pos;
        while (fim < bytes_.size() && bytes_[fim] != '\r' && bytes_[fim] != '\n') ++fim;
        linha = std::string_view(bytes_).substr(pos, fim - pos);
        pos = fim;
        if (pos < bytes_.size()) pos += bytes_.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        return true;
    }

    std::string Utf8(std::string_view linha) const { return utf8_ ? std::string(linha) : DeLatin1(linha); }
    std::size_t Caracteres(std::string_view linha) const {
        if (!utf8_) return linha.size();
        // Well-formed UTF-8: every byte but a continuation byte starts a character.
        std::size_t n = 0;
        for (unsigned char c : linha) n += (c & 0xC0) != 0x80;
        return n;
    }

private:
    std::string bytes_;
    std::size_t inicio_ = 0;
    bool utf8_ = false;
};

// Sets the layout by the first line's length and returns the bank code it carries, as read.
std::string BancoDoCabecalho(TgbCobranca& c, const std::string& primeira) {
    switch (primeira.size()) {
        case 240:
            c.LayoutArquivo = laCNAB240;
            if (primeira[142] != '2')
                throw core::Exception(c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
            return primeira.substr(0, 3);
        case 400:
            c.LayoutArquivo = laCNAB400;
            if (primeira.compare(0, 19, "02RETORNO01COBRANCA") != 0)
                throw core::Exception(c.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
            return primeira.substr(76, 3);
        default:
            c.LayoutArquivo = laOutro;
            throw core::Exception(c.NomeArquivo +
                                  " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
    }
}

}  // namespace

bool TgbCobranca::GerarRemessa() {
    if (Titulos.Count() == 0)
        throw core::Exception("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
    std::unique_ptr<ArquivoRemessa> arquivo;
    std::unique_ptr<TgbLinhas> remessa;
    bool gerou = Despachar(Titulos[0].Cedente.ContaBancaria.Banco.Codigo(), "GerarRemessa", kSemBancoArquivo,
                           "A geração de arquivo remessa para o banco %s não está disponível", false,
                           [&](const TgbBancoClasse& b) {
                               arquivo = std::make_unique<ArquivoRemessa>(NomeArquivo);
                               remessa = std::make_unique<TgbLinhas>(arquivo->Saida());
                               return b.GerarRemessa(*this, *remessa);
                           });
    if (gerou) arquivo->Concluir();
    return gerou;
}

bool TgbCobranca::LerRetorno() {
    Titulos.Clear();
    LinhasIgnoradas = 0;
    std::error_code ec;
    if (NomeArquivo.empty() || !std::filesystem::is_regular_file(NomeArquivo, ec))
        throw core::Exception(Mensagem("O arquivo %s não foi localizado", {NomeArquivo}));
    std::vector<std::string> linhas;
    std::string codigo;
    {
        // The file's bytes live only while its lines are split.
        const TextoRetorno texto(NomeArquivo, LerBytes(NomeArquivo, TamanhoMaximoRetorno));
        std::size_t pos = texto.Inicio();
        std::string_view primeiraBytes, l;
        int contadas = 0;
        for (std::size_t p = pos; contadas < 3 && texto.Proxima(p, l); ++contadas)
            if (contadas == 0) primeiraBytes = l;
        if (contadas < 3) return false;

        // The first line decides before the rest is split: a file of anything else stops here.
        const std::string primeira = ParaLatin1(texto.Utf8(primeiraBytes));
        codigo = BancoDoCabecalho(*this, primeira);
        while (texto.Proxima(pos, l)) {
            const std::size_t n = texto.Caracteres(l);
            if (n != primeira.size())
                campos::TamanhoDeLinhaInvalido(static_cast<int>(linhas.size()) + 1, n, primeira.size());
            linhas.push_back(texto.Utf8(l));
        }
    }
    TipoMovimento = tmRetorno;
    // The bank field is looked up exactly as read: no padding, no mapping.
    auto banco = CriarBanco("TgbBanco" + codigo);
    codigo = campos::Visivel(codigo);
    if (!banco) throw core::Exception(Mensagem(kSemBancoArquivo, {codigo}));
    if (!banco->Publica("LerRetorno"))
        throw core::Exception(Mensagem("O processamento de arquivo retorno do banco %s não está disponível", {codigo}));
    return banco->LerRetorno(*this, linhas);
}

}  // namespace bankslip
