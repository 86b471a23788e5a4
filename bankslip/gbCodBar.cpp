/*
 * Builds the 44-digit bar code of a bank slip, the digit line a person types and the bar image.
 * TgbTitulo::CodigoBarra checks the title's date and amount, gets the free field from the bank's
 * class and puts the result in a new TgbCobCodBar. LinhaDigitavel and Imagem both work from that
 * object's Codigo alone, so it must be filled first.
 */
#include "bankslip/gbCodBar.h"

#include <QImage>
#include <QPainter>

#include "bankslip/gbBancos.h"
#include "bankslip/gbDigitos.h"
#include "bankslip/gbTexto.h"
#include "bankslip/gbTitulo.h"
#include "platform/core/Exceptions.h"

namespace bankslip {

namespace {

std::string CampoComDigito(const std::string& s) { return s + Modulo10(s); }

std::string Agrupar(const std::string& s, std::size_t primeiro) {
    if (s.size() <= primeiro) return s;
    return s.substr(0, primeiro) + "." + s.substr(primeiro);
}

// 100.000.000,00 and above do not fit the ten amount digits.
constexpr std::int64_t kMaiorValorCentavos = 9'999'999'999;

// Compares with '0' to '9' directly, so accented or other bytes in a bank's answer fail whatever
// the locale.
bool CampoLivreValido(const std::string& livre) {
    if (livre.size() != 25) return false;
    for (char c : livre)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string TgbCobCodBar::LinhaDigitavel() const {
    const std::string& c = Codigo;
    // Positions count from 1 and include both ends: 1-4 bank and "9", 5 check digit, 6-19 due
    // factor and amount, 20-44 free field.
    auto part = [&c](int de, int ate) { return Copy(c, de, ate - de + 1); };
    std::string campo1 = CampoComDigito(part(1, 4) + part(20, 24));
    std::string campo2 = CampoComDigito(part(25, 34));
    std::string campo3 = CampoComDigito(part(35, 44));
    return Agrupar(campo1, 5) + " " + Agrupar(campo2, 5) + " " + Agrupar(campo3, 5) + " " +
           part(5, 5) + " " + part(6, 19);
}

std::string GerarPadraoBarras(const std::string& codigo) {
    static const char* const kDigitos[10] = {"00110", "10001", "01001", "11000", "00101",
                                             "10100", "01100", "00011", "10010", "01010"};
    // A character other than a digit would index outside kDigitos below; Imagem tests for this
    // exact word.
    for (char ch : codigo)
        if (ch < '0' || ch > '9') return "Erro";
    // Digits are drawn in pairs, so an odd count needs a leading zero: "123" becomes "0123".
    std::string d = codigo.size() % 2 ? "0" + codigo : codigo;
    std::string padrao = "0000";
    padrao.reserve(4 + d.size() * 5 + 3);
    for (std::size_t i = 0; i < d.size(); i += 2) {
        const char* a = kDigitos[d[i] - '0'];
        const char* b = kDigitos[d[i + 1] - '0'];
        // The first digit of a pair sets the bars and the second the spaces between them: "01"
        // gives 0100101001.
        for (int k = 0; k < 5; ++k) {
            padrao += a[k];
            padrao += b[k];
        }
    }
    return padrao + "100";
}

std::unique_ptr<QImage> TgbCobCodBar::Imagem() const {
    std::string padrao = GerarPadraoBarras(Codigo);
    if (padrao == "Erro") {
        // Nothing can be drawn into a zero-width image; its size is the report.
        return std::make_unique<QImage>(0, 50, QImage::Format_RGB32);
    }
    // Wide elements take 3 pixels and narrow ones 1. Each digit has two wide and three narrow, 9
    // pixels, so 44 digits with start and stop give 44 * 9 + 4 + 5 = 405.
    int largura = 0;
    for (char e : padrao) largura += e == '1' ? 3 : 1;
    auto img = std::make_unique<QImage>(largura, 50, QImage::Format_RGB32);
    img->fill(Qt::white);
    int x = 0;
    for (std::size_t i = 0; i < padrao.size(); ++i) {
        int w = padrao[i] == '1' ? 3 : 1;
        // Start and digit pairs have even lengths, so even positions are bars throughout and the
        // stop begins with one.
        QRgb cor = i % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        for (int y = 0; y < 50; ++y) {
            auto* linha = reinterpret_cast<QRgb*>(img->scanLine(y));
            for (int k = 0; k < w; ++k) linha[x + k] = cor;
        }
        x += w;
    }
    return img;
}

std::unique_ptr<TgbCobCodBar> TgbTitulo::CodigoBarra() {
    std::string proprio = Formatar(Cedente->ContaBancaria->Banco.Codigo(), 3, false, '0');
    // Only the printed code changes to 237; the dispatch and the messages keep the account's own
    // bank.
    std::string banco = proprio == "229" ? "237" : proprio;
    // A zero date skips this check and goes on to CalcularFatorVencimento.
    if (DataVencimento.value != 0 && DataVencimento < core::EncodeDate(1997, 10, 7))
        throw core::Exception(Mensagem(
            "Data de vencimento anterior a 07/10/1997 não cabe no código de barras - Nosso número: %s / campo: DataVencimento",
            {NossoNumero}));
    std::int64_t centavos = ValorDocumento.cents();
    if (centavos < 0 || centavos > kMaiorValorCentavos)
        throw core::Exception(Mensagem(
            "Valor do documento %s não cabe no código de barras (limite 99.999.999,99) - Nosso número: %s / campo: ValorDocumento",
            {ValorDocumento.toString(2, true), NossoNumero}));
    std::string fator = Formatar(CalcularFatorVencimento(DataVencimento), 4, false, '0');
    std::string valor = std::to_string(centavos);
    // The range check above keeps the amount within ten digits, so this unsigned subtraction
    // cannot wrap: 1234,56 becomes 0000123456.
    valor.insert(0, 10 - valor.size(), '0');
    std::string livre = Despachar(
        proprio, "GetCampoLivreCodigoBarra", "Os boletos para o banco %s não estão disponíveis",
        "A geração de código de barras para títulos do banco %s não está disponível", true,
        [this](const TgbBancoClasse& b) { return b.GetCampoLivreCodigoBarra(*this); });
    // A free field of another length shifts every later digit: the code would read as another
    // title's, or as no code at all, while looking valid.
    if (!CampoLivreValido(livre))
        throw core::Exception(Mensagem(
            "O campo livre do código de barras do banco %s tem %s caracteres e deve ter 25 dígitos - Nosso número: %s / campo: campo livre",
            {proprio, std::to_string(Comprimento(livre)), NossoNumero}));
    std::string sem = banco + "9" + fator + valor + livre;
    // Assigned for every bank, so a key from an earlier call does not outlive a change of bank.
    ChaveASBACE = proprio == "021" ? livre : std::string();
    std::string dv = Modulo11(sem, 9);
    if (dv == "0") dv = "1";
    auto cb = std::make_unique<TgbCobCodBar>();
    // The check digit is computed over the other 43 digits, then inserted as the fifth.
    cb->Codigo = sem.substr(0, 4) + dv + sem.substr(4);
    return cb;
}

}  // namespace bankslip
