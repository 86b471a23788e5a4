#include "bankslip/gbCobranca.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// A return file read in two streamed passes, so a bank's file of a hundred thousand titles is
// never held whole: the first finds where each line starts, whether the text is UTF-8 and the
// first line of another length; the second hands each line to the bank's reader as it asks.
// As the platform's string list reads a file: CR, LF or CR LF end a line and a final break adds
// no empty line; a UTF-8 byte-order mark is honoured; without one the text is UTF-8 when it is
// well-formed UTF-8, otherwise Latin-1.
class ArquivoRetorno : public FonteLinhas {
public:
    ArquivoRetorno(const std::string& caminho, std::uintmax_t limite) : caminho_(caminho) {
        fd_ = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw core::Exception(Mensagem("Não foi possível ler o arquivo %s", {caminho}));
        try {
            Indexar(limite);
        } catch (...) {
            ::close(fd_);
            throw;
        }
    }
    ~ArquivoRetorno() override { ::close(fd_); }
    ArquivoRetorno(const ArquivoRetorno&) = delete;
    ArquivoRetorno& operator=(const ArquivoRetorno&) = delete;

    std::size_t Quantas() const override { return quantas_; }

    std::string_view Latin1(std::size_t i, std::string& auxiliar) const override {
        const std::string_view bytes = Bytes(i);
        // Only a UTF-8 line with more than ASCII (known since the first pass) needs converting.
        if (utf8_ && (tamanhos_[i] & kNaoAscii) != 0) return auxiliar = ParaLatin1(bytes);
        return bytes;
    }

    // The first line (from 1) whose length in characters differs from the first line's.
    void VerificarTamanhos() const {
        const Diferente& d = utf8_ ? emCaracteres_ : emBytes_;
        if (d.linha > 0) campos::TamanhoDeLinhaInvalido(static_cast<int>(d.linha), d.tamanho, d.primeira);
    }

private:
    struct Diferente {
        std::size_t linha = 0, tamanho = 0, primeira = 0;
        void Ver(std::size_t indice, std::size_t n) {
            if (indice == 0) primeira = n;
            else if (linha == 0 && n != primeira) linha = indice + 1, tamanho = n;
        }
    };

    [[noreturn]] void Grande(std::uintmax_t limite) const {
        throw core::Exception(Mensagem("O arquivo %s passa do limite de %s bytes de um arquivo retorno",
                                       {caminho_, std::to_string(limite)}));
    }
    [[noreturn]] void NaoLido() const {
        throw core::Exception(Mensagem("Não foi possível ler o arquivo %s", {caminho_}));
    }

    // Reads into `destino` from `offset` until it is full or the file ends; the bytes read.
    std::size_t Ler(char* destino, std::size_t quantos, std::uint64_t offset) const {
        std::size_t lidos = 0;
        while (lidos < quantos) {
            const ssize_t n = ::pread(fd_, destino + lidos, quantos - lidos, static_cast<off_t>(offset + lidos));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) NaoLido();
            if (n == 0) break;
            lidos += static_cast<std::size_t>(n);
        }
        return lidos;
    }

    void Indexar(std::uintmax_t limite) {
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > limite) Grande(limite);
        std::vector<char> buf(kBloco);
        std::size_t cheio = 0;   // bytes of `buf` in use
        std::uint64_t base = 0;  // the file offset of buf[0]
        bool fim = false, bom = false;
        std::size_t invalida = 0;  // the first line (from 1) that is no UTF-8
        // The file may grow while it is read: the limit holds for what is read.
        while (!fim) {
            if (cheio == buf.size()) buf.resize(buf.size() * 2);  // a line longer than the buffer
            const std::size_t n = Ler(buf.data() + cheio, buf.size() - cheio, base + cheio);
            fim = n == 0;
            cheio += n;
            if (base + cheio > limite) Grande(limite);
            std::size_t pos = 0;
            if (base == 0 && quantas_ == 0) {
                if (cheio < 3 && !fim) continue;
                bom = std::string_view(buf.data(), cheio).substr(0, 3) == "\xEF\xBB\xBF";
                if (bom) pos = 3;
            }
            const char* b = buf.data();
            while (pos < cheio) {
                // Two searches the C library does many bytes at a time; a CR of a CR LF is found first.
                const auto* nl = static_cast<const char*>(std::memchr(b + pos, '\n', cheio - pos));
                const std::size_t ate = nl ? static_cast<std::size_t>(nl - b) : cheio;
                const auto* cr = static_cast<const char*>(std::memchr(b + pos, '\r', ate - pos));
                std::size_t fimLinha = cr ? static_cast<std::size_t>(cr - b) : ate;
                std::size_t proxima;
                if (fimLinha == cheio) {
                    if (!fim) break;  // the rest of the line is in the next block
                    proxima = cheio;
                } else if (b[fimLinha] == '\r') {
                    if (fimLinha + 1 == cheio && !fim) break;  // its LF may follow in the next block
                    proxima = fimLinha + (fimLinha + 1 < cheio && b[fimLinha + 1] == '\n' ? 2 : 1);
                } else {
                    proxima = fimLinha + 1;
                }
                const std::string_view linha(b + pos, fimLinha - pos);
                if (linha.size() >= kNaoAscii) Grande(limite);
                const std::size_t indice = quantas_++;
                const bool ascii = SoAscii(linha);
                // Once a line of another length is known in either reading, the file is refused
                // whatever it turns out to be: the rest is only checked, never indexed.
                if (emBytes_.linha == 0 || emCaracteres_.linha == 0) {
                    inicios_.push_back(base + pos);
                    tamanhos_.push_back(static_cast<std::uint32_t>(linha.size()) | (ascii ? 0 : kNaoAscii));
                }
                // A plain ASCII line (nearly all of a bank's file) is UTF-8 and has a character a byte.
                std::size_t caracteres = linha.size();
                if (!ascii) {
                    if (invalida == 0 && PosicaoUtf8Invalido(linha) != std::string_view::npos) invalida = indice + 1;
                    caracteres = 0;
                    for (unsigned char c : linha) caracteres += (c & 0xC0) != 0x80;
                }
                emBytes_.Ver(indice, linha.size());
                emCaracteres_.Ver(indice, caracteres);
                pos = proxima;
            }
            std::memmove(buf.data(), buf.data() + pos, cheio - pos);
            base += pos;
            cheio -= pos;
        }
        utf8_ = invalida == 0;
        if (bom && !utf8_)
            throw core::Exception(Mensagem("A linha %d do arquivo %s não é texto UTF-8 válido",
                                           {std::to_string(invalida), caminho_}));
    }

    // Line `i`'s bytes as the file holds them, through a window read ahead in blocks.
    std::string_view Bytes(std::size_t i) const {
        if (i >= inicios_.size()) NaoLido();  // never indexed: the file is refused before it is read
        const std::uint64_t inicio = inicios_[i];
        const std::size_t tamanho = tamanhos_[i] & ~kNaoAscii;
        if (inicio < janelaInicio_ || inicio + tamanho > janelaInicio_ + janelaCheia_) {
            janela_.resize(std::max(kBloco, tamanho));
            janelaInicio_ = inicio;
            janelaCheia_ = Ler(janela_.data(), janela_.size(), inicio);
            // The file shrank since its lines were found.
            if (janelaCheia_ < tamanho) NaoLido();
        }
        return std::string_view(janela_.data() + (inicio - janelaInicio_), tamanho);
    }

    static constexpr std::size_t kBloco = 1 << 20;
    static constexpr std::uint32_t kNaoAscii = 1u << 31;  // in a line's length: it has more than ASCII
    std::string caminho_;
    int fd_ = -1;
    std::size_t quantas_ = 0;
    std::vector<std::uint64_t> inicios_;   // of the lines up to the second of another length
    std::vector<std::uint32_t> tamanhos_;  // bytes, with kNaoAscii
    bool utf8_ = true;
    Diferente emBytes_, emCaracteres_;
    mutable std::vector<char> janela_;
    mutable std::uint64_t janelaInicio_ = 0;
    mutable std::size_t janelaCheia_ = 0;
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
    bool gerou = Despachar(Titulos[0].Cedente->ContaBancaria->Banco.Codigo(), "GerarRemessa", kSemBancoArquivo,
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
    const ArquivoRetorno arquivo(NomeArquivo, TamanhoMaximoRetorno);
    if (arquivo.Quantas() < 3) return false;
    // The first line decides before any other is read: a file of anything else stops here.
    std::string aux;
    std::string codigo = BancoDoCabecalho(*this, std::string(arquivo.Latin1(0, aux)));
    arquivo.VerificarTamanhos();
    TipoMovimento = tmRetorno;
    // The bank field is looked up exactly as read: no padding, no mapping.
    auto banco = CriarBanco("TgbBanco" + codigo);
    codigo = campos::Visivel(codigo);
    if (!banco) throw core::Exception(Mensagem(kSemBancoArquivo, {codigo}));
    if (!banco->Publica("LerRetorno"))
        throw core::Exception(Mensagem("O processamento de arquivo retorno do banco %s não está disponível", {codigo}));
    return banco->LerRetorno(*this, LinhasRetorno(arquivo));
}

}  // namespace bankslip
