#include "bankslip/gbFormBoleto.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace bankslip {

namespace {

constexpr int kEsq = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kDir = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kCentro = Qt::AlignHCenter | Qt::AlignVCenter;

int AlturaDe(double pontos) { return static_cast<int>(pontos * 96 / 72 * 1.35 + 0.5); }

void Legenda(Parte& p, const std::string& nome, int x, int y, int w, const std::string& texto, int al = kEsq,
             double pt = 6) {
    Elemento e;
    e.nome = nome;
    e.x = x, e.y = y, e.w = w, e.h = AlturaDe(pt);
    e.pontos = pt;
    e.alinhamento = al;
    e.texto = texto;
    p.elementos.push_back(std::move(e));
}

Elemento& Valor(Parte& p, const std::string& nome, int x, int y, int w, double pt = 8, int al = kEsq,
                bool negrito = false, int h = 0) {
    Elemento e;
    e.nome = nome;
    e.x = x, e.y = y, e.w = w, e.h = h ? h : AlturaDe(pt);
    e.pontos = pt;
    e.negrito = negrito;
    e.alinhamento = al;
    p.elementos.push_back(std::move(e));
    return p.elementos.back();
}

void Horizontal(Parte& p, int x1, int y, int x2) {
    Elemento e;
    e.tipo = TipoElemento::Linha;
    e.x = x1, e.y = y, e.w = x2 - x1, e.h = 0;
    p.elementos.push_back(std::move(e));
}

void Vertical(Parte& p, int x, int y1, int y2) {
    Elemento e;
    e.tipo = TipoElemento::Linha;
    e.x = x, e.y = y1, e.w = 0, e.h = y2 - y1;
    p.elementos.push_back(std::move(e));
}

void Corte(Parte& p, int y) {
    Elemento e;
    e.tipo = TipoElemento::Pontilhado;
    e.x = -FormBoleto::kEsquerda + 4, e.y = y, e.w = FormBoleto::kLarguraPagina - 8, e.h = 0;
    p.elementos.push_back(std::move(e));
}

void Logo(Parte& p, const std::string& nome, int x, int y, int w, int h) {
    Elemento e;
    e.nome = nome;
    e.tipo = TipoElemento::Imagem;
    e.x = x, e.y = y, e.w = w, e.h = h;
    e.visivel = false;
    e.camada = 1;
    p.elementos.push_back(std::move(e));
}

struct Termos {
    std::string beneficiario, codigoBeneficiario, pagador, cpfPagador, dataDocumento;
};

Termos TermosDe(ModeloBoleto m) {
    if (m == ModeloBoleto::SemRegistro)
        return {"Cedente", "Agência/Código Cedente", "Sacado", "CPF/CNPJ do Sacado", "Data de Emissão"};
    return {"Beneficiário", "Agência/Código Beneficiário", "Pagador", "CPF/CNPJ do Pagador", "Data do Documento"};
}

enum class Qual { Recibo, Ficha, Compensacao };

// The grid shared by the payer's receipt, the registration slip and the compensation slip.
// `dy` moves the rows below the header (the receipt sits a pixel higher, the slip 3-4 higher).
void GradeCompleta(Parte& p, Qual qual, ModeloBoleto m) {
    const std::string s = qual == Qual::Recibo ? "" : qual == Qual::Ficha ? "2" : "3";
    const int dy = qual == Qual::Recibo ? -1 : qual == Qual::Ficha ? -3 : 0;
    const Termos t = TermosDe(m);
    const bool caixa = m == ModeloBoleto::Caixa;
    const bool semCip = caixa || m == ModeloBoleto::SemRegistro;
    const bool semRegistro = m == ModeloBoleto::SemRegistro;
    const int extra = semRegistro && qual == Qual::Recibo ? 30 : 0;  // room for the assignor's address

    // Header: bank name, code and the right-hand title or typeable line.
    int yNome = qual == Qual::Ficha ? 1 : qual == Qual::Recibo ? 8 : 6;
    auto& nome = Valor(p, "txtNomeBanco" + s, qual == Qual::Recibo ? 5 : -1, yNome, qual == Qual::Recibo ? 128 : 136,
                       10, kCentro, true, qual == Qual::Recibo ? 25 : 24);
    nome.opaco = true;
    Logo(p, "imgNomeBanco" + s, 1, 2, 132, 32);
    Valor(p, "txtCodigoBanco" + s, 136, qual == Qual::Ficha ? 1 : 6, 84, 18, kCentro, true, 28);
    Vertical(p, 136, 0, 36 + dy);
    Vertical(p, 220, 0, 36 + dy);
    if (qual == Qual::Compensacao) {
        Valor(p, "txtLinhaDigitavel3", 225, 16, 481, 12, kCentro);
    } else if (qual == Qual::Recibo) {
        if (caixa) {
            Valor(p, "txtLinhaDigitavel4", 224, 16, 481, 12, kCentro, false, 19);
            Legenda(p, "lblReciboSacado", 581, 1, 125, "Recibo do Pagador", kDir, 9);
        } else if (semRegistro) {
            Legenda(p, "QRLabel5", 225, 14, 285, "CNR - COBRANÇA NÃO REGISTRADA", kDir, 12);
            Legenda(p, "lblReciboSacado", 406, 14, 296, "Recibo do Sacado", kDir, 12);
        } else {
            Legenda(p, "lblReciboSacado", 225, 12, 481, "Recibo do Pagador", kDir, 11);
            auto& ld = Valor(p, "txtLinhaDigitavel", 224, 17, 481, 11, kDir);
            ld.camada = 2;
            Legenda(p, "lblReciboPagador", 224, 0, 481, "Recibo do Pagador", kDir, 10);
        }
    } else {
        Legenda(p, "lblFichaCaixa", 224, 13, 481, "Ficha de Registro", kDir, 12);
    }

    const std::string local = caixa ? "Local de Pagamento"
                                    : "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)";
    Legenda(p, "lblLocalPagamento" + s, 2, 37 + dy, 510, local);
    Valor(p, "txtLocalPagamento" + s, 8, 47 + dy, 502);
    if (semRegistro) {
        Legenda(p, "lblParcela" + s, 516, 37 + dy, 80, "Parcela");
        Valor(p, "txtParcela" + s, 519, 46 + dy, 78, 9, kCentro, true);
        Legenda(p, "lblDataVencimento" + s, 608, 37 + dy, 100, "Vencimento");
        Valor(p, "txtDataVencimento" + s, 615, 46 + dy, 98, 9, kCentro, true);
        Vertical(p, 604, 37 + dy, 59 + dy);
    } else {
        Legenda(p, "lblDataVencimento" + s, 516, 37 + dy, 180, "Vencimento");
        Valor(p, "txtDataVencimento" + s, 510, 46 + dy, 179, 9, kDir, true);
    }
    Legenda(p, "lblNomeCedente" + s, 2, 65 + dy, semRegistro ? 510 : 46, t.beneficiario);
    Valor(p, "txtNomeCedente" + s, 48, 63 + dy, 457);
    if (!semRegistro) Valor(p, "txtEnderecoCedente" + s, 2, 76 + dy, 503, 5, kEsq, false, 8);
    std::string codigo = qual == Qual::Recibo && !semRegistro ? "Agência/Código Beneficiario" : t.codigoBeneficiario;
    Legenda(p, "lblAgenciaCodigoCedente" + s, 516, 61 + dy, 180, codigo);
    Valor(p, "txtAgenciaCodigoCedente" + s, 510, 72 + dy, 179, 8, kDir);
    if (semRegistro && qual == Qual::Recibo) {
        Valor(p, "txtCedenteRuaNumeroComplementoBairro", 8, 86 + dy, 475);
        Valor(p, "txtCedenteCEPEstado", 8, 100 + dy, 475);
        Legenda(p, "lbUsoBanco", 516, 86 + dy, 180, "Para Uso do Banco");
    }

    const int r1 = 85 + dy + extra, v1 = 96 + dy + extra;
    const int colNum = caixa ? 113 : 132;
    Legenda(p, "lblDataDocumento" + s, 2, r1, 120, t.dataDocumento);
    Legenda(p, "lblNumeroDocumento" + s, colNum, r1, 100, "Número do Documento");
    Legenda(p, "lblEspecieDocumento" + s, 234, r1, 76, "Espécie Doc.");
    Legenda(p, "lblAceite" + s, 314, r1, 66, "Aceite");
    Legenda(p, "lblDataProcessamento" + s, 386, r1, 124, "Data do Processamento");
    Legenda(p, "lblNossoNumero" + s, 516, r1, 180, "Nosso Número");
    Valor(p, "txtDataDocumento" + s, 8, v1, caixa ? 100 : 117, 8, kCentro);
    Valor(p, "txtNumeroDocumento" + s, colNum - 4, v1, 103, 8, kCentro);
    Valor(p, "txtEspecieDocumento" + s, 230, v1, 79, 8, kCentro);
    Valor(p, "txtAceite" + s, 310, v1, 71, 8, kCentro);
    Valor(p, "txtDataProcessamento" + s, 381, v1, 128, 8, kCentro);
    Valor(p, "txtNossoNumero" + s, 510, v1, 179, 8, kDir);

    const int r2 = 109 + dy + extra, v2 = 120 + dy + extra;
    Legenda(p, "lblUsoBanco" + s, 2, r2, 90, "Uso do Banco");
    if (!semCip) Legenda(p, "lblCIP" + s, 99, r2, 25, "CIP");
    Legenda(p, "lblCarteira" + s, colNum, r2, 50, "Carteira");
    Legenda(p, "lblEspecieMoeda" + s, caixa ? 172 : 184, r2, 48, caixa ? "Espécie Moeda" : "Espécie");
    Legenda(p, "lblQuantidadeMoeda" + s, 234, r2, 148, caixa ? "Quantidade Moeda " : "Quantidade");
    Legenda(p, "lblValorMoeda" + s, 386, r2, 124, caixa ? "xValor" : "Valor");
    Legenda(p, "lblValorDocumento" + s, 516, r2, 180, "(=) Valor do Documento");
    Valor(p, "txtUsoBanco" + s, 2, v2, semCip ? 117 : 91, 8, kCentro);
    if (!semCip) Valor(p, qual == Qual::Ficha ? "txtCip2" : "txtCIP" + s, 99, v2, 25, 8, kCentro);
    Valor(p, "txtCarteira" + s, colNum - 4, v2, 53, 8, kCentro);
    Valor(p, "txtEspecieMoeda" + s, caixa ? 170 : 179, v2, 52, 8, kCentro);
    Valor(p, "txtQuantidadeMoeda" + s, 230, v2, 153, 8, kCentro);
    Valor(p, "txtValorMoeda" + s, 381, v2, 128, 8, kCentro);
    Valor(p, "txtValorDocumento" + s, 510, v2, 179, 9, kDir, true);

    const int ri = 134 + dy + extra;
    Legenda(p, "lblInstrucoes" + s, 2, ri, 510,
            "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)");
    auto& memo = Valor(p, "txtInstrucoes" + s, 8, ri + 11, caixa ? 500 : 502, caixa ? 6 : 7, kEsq, false,
                       m == ModeloBoleto::Banestes ? 95 : 105);
    memo.tipo = TipoElemento::Memo;
    if (m == ModeloBoleto::Banestes)
        Valor(p, "txtChaveASBACE" + std::string(qual == Qual::Recibo ? "1" : s), 5, ri + 105, 504, 6, kEsq, true, 12)
            .texto = "CHAVE ASBACE";
    const char* deducao = caixa ? "(-) Desconto" : "(-) Desconto/Abatimento";
    const char* outras = caixa ? "(-) Outras Deduções/Abatimentos" : "(-) Outras Deduções";
    const char* mora = caixa ? "(+) Mora/Multa/Juros" : "(+) Mora/Multa";
    const int rc = 133 + dy + extra;
    Legenda(p, "lblValorDescontoAbatimento" + s, 516, rc, 180, deducao);
    Legenda(p, "lblOutrasDeducoes" + s, 516, rc + 26, 180, outras);
    Legenda(p, "lblMoraMulta" + s, 516, rc + 48, 180, mora);
    Legenda(p, "lblOutrosAcrescimos" + s, 516, rc + 73, 180, "(+) Outros Acréscimos");
    Legenda(p, "lblValorCobrado" + s, 516, rc + 96, 180, "(=) Valor Cobrado");
    Valor(p, "txtValorDescontoAbatimento" + s, 510, rc + 11, 179, 8, kDir);
    Valor(p, "txtValorDescontoAbatimentoB" + s, 510, rc + 35, 179, 8, kDir);
    Valor(p, "txtValorMoraMulta" + s, 510, rc + 58, 179, 8, kDir);
    Valor(p, "txtValorMoraMultaB" + s, 510, rc + 83, 179, 8, kDir);
    Valor(p, "txtValorCobrado" + s, 510, rc + 107, 179, 8, kDir);

    const int rp = 253 + dy + extra;
    Legenda(p, "lblSacado" + s, 1, rp + 5, 30, t.pagador);
    Valor(p, "txtSacadoNome" + s, 32, rp + 3, 475);
    Valor(p, "txtSacadoRuaNumeroComplemento" + s, 32, rp + 17, 475);
    Valor(p, "txtSacadoCEPBairroCidadeEstado" + s, 32, rp + 31, 475);
    Legenda(p, "lblSacadoCPFCGC" + s, 516, rp, 180, t.cpfPagador);
    Valor(p, "txtSacadoCPFCGC" + s, 528, rp + 11, 181, 8, kEsq, false, 25);
    Legenda(p, "lblCodigoBaixa" + s, 516, rp + 29, 180, "Código de Baixa");
    Valor(p, "txtCodigoBaixa" + s, 528, rp + 41, 181);
    if (qual != Qual::Ficha) {
        Legenda(p, "lblSacadoAvalista" + s, 2, rp + 45, 68, "Sacador / Avalista ");
        Valor(p, "txtSacadoAvalistaNome" + s, 70, rp + 45, 306, 6, kEsq, true);
        Valor(p, "txtSacadoAvalistaCPFCGC" + s, 381, rp + 45, 121, 6, kEsq, true);
    }

    // Rules.
    const int rb = 309 + dy + extra;
    for (int y : {36, 59}) Horizontal(p, 0, y + dy, 716);
    for (int y : {84, 108, 132, 252}) Horizontal(p, 0, y + dy + extra, 716);
    Horizontal(p, 0, rb, 716);
    for (int y : {156, 180, 204, 228}) Horizontal(p, 512, y + dy + extra, 717);
    Vertical(p, 0, 37 + dy, rb);
    Vertical(p, 716, 37 + dy, rb);
    Vertical(p, 512, 37 + dy, 253 + dy + extra);
    for (int x : {caixa ? 110 : 125, 229, 381}) Vertical(p, x, r1, 133 + dy + extra);
    Vertical(p, 309, r1, r2);
    Vertical(p, caixa ? 168 : 180, r2, 133 + dy + extra);
    if (!semCip) Vertical(p, 96, r2, 133 + dy + extra);

    if (qual == Qual::Compensacao) {
        Legenda(p, "lblAutenticacaoMecanica3", 516, 311 + extra, 200, "Autenticação mecânica - Ficha de Compensação");
        Elemento bars;
        bars.nome = "imgCodigoBarras3";
        bars.tipo = TipoElemento::Imagem;
        bars.barras = true;
        bars.x = caixa ? 21 : 0, bars.y = 316, bars.w = caixa ? 413 : semRegistro ? 389 : 415, bars.h = caixa ? 50 : 49;
        p.elementos.push_back(std::move(bars));
    } else {
        Legenda(p, "lblAutenticacao" + s, 516, (qual == Qual::Recibo ? 311 : 307) + extra, 180, "Autenticação mecânica");
        if (qual == Qual::Recibo) {
            Legenda(p, "lblCheque1", 8, 310 + extra, 500,
                    "Recebimento através do cheque núm.                             do banco");
            Legenda(p, "lblCheque2", 8, 319 + extra, 500, "Esta quitação só terá validade após o pagamento do cheque pelo");
            Legenda(p, "lblCheque3", 8, 328 + extra, 500, semRegistro ? "banco sacado." : "banco pagador.");
            if (caixa) {
                auto& sac = Valor(p, "QRMemo1", 43, 343, 633, 7, kCentro, false, 36);
                sac.tipo = TipoElemento::Memo;
                sac.linhas = {"Atendimento ao cliente: consulte o telefone indicado pela sua agência",
                              "Deficientes auditivos e de fala: consulte o canal de atendimento do banco",
                              "Ouvidoria: consulte o sítio do banco na internet"};
                Corte(p, 380);
            } else {
                Corte(p, 343 + extra);
            }
        } else {
            Corte(p, 333);
        }
    }
}

Parte ComprovanteEntrega(ModeloBoleto m) {
    Parte p{"QRBandComprovanteEntrega", 19, 187, true, {}};
    const Termos t = TermosDe(m);
    auto& nome = Valor(p, "txtNomeBancoEntrega", 3, 15, 137, 9, kCentro, true, 16);
    nome.opaco = true;
    Logo(p, "imgNomeBancoEntrega", 3, 3, 132, 32);
    Valor(p, "txtCodigoBancoEntrega", 141, 7, 84, 16, kCentro, true, 30);
    Vertical(p, 141, 0, 37);
    Vertical(p, 225, 0, 37);
    Legenda(p, "lblTituloEntrega", 226, 15, 481, "Comprovante de Entrega", kDir, 11);
    Legenda(p, "lblNomeCedenteEntrega", 3, 39, 290, t.beneficiario);
    Valor(p, "txtNomeCedenteEntrega", 3, 49, 294, 7);
    Legenda(p, "lblAgenciaCodigoCedenteEntrega", 304, 39, 135, t.codigoBeneficiario);
    Valor(p, "txtAgenciaCodigoCedenteEntrega", 304, 49, 135, 7);
    Legenda(p, "lblSacadoEntrega", 3, 63, 290, t.pagador);
    Valor(p, "txtSacadoNomeEntrega", 3, 71, 291, 7);
    Legenda(p, "lblNossoNumeroEntrega", 304, 63, 135, "Nosso Número");
    Valor(p, "txtNossoNumeroEntrega", 304, 73, 137, 7);
    Legenda(p, "lblDataVencimentoEntrega", 3, 87, 80, "Vencimento");
    Legenda(p, "lblNumeroDocumentoEntrega", 87, 87, 113, "N. do Documento");
    Legenda(p, "lblEspecieMoedaEntrega", 206, 87, 63, "Espécie Moeda");
    Legenda(p, "lblValorDocumentoEntrega", 304, 87, 134, "Valor do Documento");
    Valor(p, "txtDataVencimentoEntrega", 3, 98, 80, 7);
    Valor(p, "txtNumeroDocumentoEntrega", 87, 98, 113, 7);
    Valor(p, "txtEspecieMoedaEntrega", 206, 98, 63, 7, kCentro);
    Valor(p, "txtValorDocumentoEntrega", 304, 98, 134, 7);
    Legenda(p, "lblRecebi", 3, 112, 138, "Recebi(emos) o bloqueto");
    Legenda(p, "lblData1", 145, 112, 85, "Data");
    Legenda(p, "lblAssinatura", 234, 112, 200, "Assinatura");
    Legenda(p, "lblData2", 442, 112, 85, "Data");
    Legenda(p, "lblEntregador", 532, 112, 180, "Entregador");
    Legenda(p, "lblLocalPagamentoEntrega", 3, 137, 613, "Local de Pagamento");
    Valor(p, "txtLocalPagamentoEntrega", 3, 148, 613, 7);
    Legenda(p, "lblDataProcessamentoEntrega", 619, 136, 95, "Data Processamento");
    Valor(p, "txtDataProcessamentoEntrega", 619, 148, 90, 7);
    Legenda(p, "lblMotivos", 443, 39, 270, "Motivos de não entrega(para uso da empresa entregadora)", kCentro);
    const struct { int x, y; const char* t; } caixas[] = {
        {445, 63, "(  ) Mudou-se"},     {445, 78, "(  ) Recusado"},          {445, 93, "(  ) Desconhecido"},
        {521, 64, "(  ) Ausente"},      {521, 79, "(  ) Não Procurado"},     {521, 93, "(  ) Endereço insuficiente"},
        {616, 65, "(  ) Não existe n. indicado"}, {616, 79, "(  ) Falecido"}, {616, 93, "(  ) Outros(anotar no verso)"},
    };
    int k = 0;
    for (const auto& c : caixas) Legenda(p, "lblMotivo" + std::to_string(++k), c.x, c.y, 95, c.t);
    for (int y : {0, 37, 109, 134, 160}) Horizontal(p, 0, y, 716);
    for (int y : {61, 84}) Horizontal(p, 0, y, 441);
    Vertical(p, 0, 0, 160);
    Vertical(p, 716, 0, 160);
    Vertical(p, 300, 37, 110);
    Vertical(p, 440, 38, 135);
    Vertical(p, 85, 85, 110);
    Vertical(p, 203, 85, 110);
    for (int x : {143, 232, 529}) Vertical(p, x, 110, 135);
    Vertical(p, 617, 134, 160);
    Corte(p, 173);
    return p;
}

}  // namespace

void GarantirAplicacao() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char nome[] = "bankslip";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

FormBoleto::FormBoleto(ModeloBoleto modelo) : modelo_(modelo) {
    GarantirAplicacao();
    struct Alturas { int recibo, ficha, compensacao; };
    Alturas a{367, 339, 378};
    if (modelo == ModeloBoleto::Caixa) a = {390, 339, 380};
    if (modelo == ModeloBoleto::SemRegistro) a = {388, 339, 378};
    partes_.push_back(ComprovanteEntrega(modelo));
    Parte recibo{"QRSubDetail1", 206, a.recibo, true, {}};
    GradeCompleta(recibo, Qual::Recibo, modelo);
    partes_.push_back(std::move(recibo));
    Parte ficha{"QRFichaRegistro", 206 + a.recibo, a.ficha, true, {}};
    GradeCompleta(ficha, Qual::Ficha, modelo);
    partes_.push_back(std::move(ficha));
    Parte comp{"bandDetalhe", 206 + a.recibo + a.ficha, a.compensacao, true, {}};
    GradeCompleta(comp, Qual::Compensacao, modelo);
    partes_.push_back(std::move(comp));
}

Elemento* FormBoleto::Achar(const std::string& nome) {
    for (auto& p : partes_)
        for (auto& e : p.elementos)
            if (e.nome == nome) return &e;
    return nullptr;
}

Parte* FormBoleto::AcharParte(const std::string& nome) {
    for (auto& p : partes_)
        if (p.nome == nome) return &p;
    return nullptr;
}

void FormBoleto::Texto(const std::string& nome, const std::string& texto) {
    if (auto* e = Achar(nome)) e->texto = texto;
}
std::string FormBoleto::TextoDe(const std::string& nome) {
    auto* e = Achar(nome);
    return e ? e->texto : std::string();
}
void FormBoleto::Visivel(const std::string& nome, bool visivel) {
    if (auto* e = Achar(nome)) e->visivel = visivel;
}
void FormBoleto::Fonte(const std::string& nome, double pontos) {
    if (auto* e = Achar(nome)) e->pontos = pontos;
}
void FormBoleto::Posicao(const std::string& nome, int x, int y) {
    if (auto* e = Achar(nome)) e->x = x, e->y = y;
}
void FormBoleto::Linhas(const std::string& nome, const std::vector<std::string>& linhas) {
    if (auto* e = Achar(nome)) e->linhas = linhas;
}
void FormBoleto::Figura(const std::string& nome, const QImage& imagem) {
    if (auto* e = Achar(nome)) e->imagem = imagem;
}

namespace {

template <class Fn>
void Dispor(const std::vector<Parte>& partes, Fn&& cada) {
    const int margem = partes.front().topo;
    int pagina = 0, y = margem;
    for (const auto& p : partes) {
        if (!p.habilitada) continue;
        if (y + p.altura > FormBoleto::kAlturaPagina && y > margem) {
            ++pagina;
            y = margem;
        }
        cada(p, pagina, y);
        y += p.altura;
    }
}

}  // namespace

FormBoleto::Lugar FormBoleto::Disposicao(const std::string& parte) const {
    Lugar l;
    Dispor(partes_, [&](const Parte& p, int pagina, int y) {
        if (p.nome == parte) l = {pagina, y};
    });
    return l;
}

int FormBoleto::Paginas() const {
    int n = 1;
    Dispor(partes_, [&n](const Parte&, int pagina, int) { n = pagina + 1; });
    return n;
}

namespace {

// A scanner tells narrow from wide by their widths, so a bar image is never stretched by a
// fraction: each of its pixels takes the same whole number of device pixels, as many as the box
// allows and at least one (a box narrower than the bars at one pixel each lets them run past it).
void DesenharBarras(QPainter& pintor, const QRect& caixa, const QImage& barras) {
    const QTransform m = pintor.deviceTransform();
    const QPointF canto = m.map(QPointF(caixa.topLeft()));
    const int modulo = std::max(1, static_cast<int>(m.m11() * caixa.width() / barras.width()));
    const int altura = std::max(1, static_cast<int>(std::lround(m.m22() * caixa.height())));
    pintor.save();
    pintor.resetTransform();
    pintor.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A PDF would otherwise store the bars as JPEG, whose blur a scanner may not read through.
    pintor.setRenderHint(QPainter::LosslessImageRendering, true);
    pintor.drawImage(QRect(static_cast<int>(std::lround(canto.x())), static_cast<int>(std::lround(canto.y())),
                           modulo * barras.width(), altura),
                     barras);
    pintor.restore();
}

}  // namespace

void FormBoleto::Desenhar(QPainter& pintor, int pagina) const {
    pintor.save();
    pintor.fillRect(QRect(0, 0, kLarguraPagina, kAlturaPagina), Qt::white);
    Dispor(partes_, [&](const Parte& p, int naPagina, int topo) {
        if (naPagina != pagina) return;
        std::vector<const Elemento*> ordem;
        for (const auto& e : p.elementos) ordem.push_back(&e);
        std::stable_sort(ordem.begin(), ordem.end(), [](auto* a, auto* b) { return a->camada < b->camada; });
        for (const Elemento* e : ordem) {
            if (!e->visivel) continue;
            const int x = kEsquerda + e->x, y = topo + e->y;
            switch (e->tipo) {
                case TipoElemento::Linha:
                    pintor.setPen(QPen(Qt::black, 1));
                    pintor.drawLine(x, y, x + e->w, y + e->h);
                    break;
                case TipoElemento::Pontilhado:
                    pintor.setPen(QPen(Qt::black, 1, Qt::DotLine));
                    pintor.drawLine(x, y, x + e->w, y);
                    break;
                case TipoElemento::Imagem:
                    if (e->imagem.isNull()) break;
                    if (e->barras) DesenharBarras(pintor, QRect(x, y, e->w, e->h), e->imagem);
                    else pintor.drawImage(QRect(x, y, e->w, e->h), e->imagem);
                    break;
                case TipoElemento::Rotulo:
                case TipoElemento::Memo: {
                    QFont f("DejaVu Sans");
                    f.setPixelSize(std::max(1, static_cast<int>(e->pontos * 96 / 72 + 0.5)));
                    f.setBold(e->negrito);
                    pintor.setFont(f);
                    pintor.setPen(Qt::black);
                    QRect r(x, y, e->w, e->h);
                    pintor.save();
                    pintor.setClipRect(r);
                    if (e->opaco && !e->texto.empty()) pintor.fillRect(r, Qt::white);
                    if (e->tipo == TipoElemento::Rotulo) {
                        const QString texto = QString::fromStdString(e->texto);
                        // A text wider than its box shrinks to fit rather than being cut.
                        int largura = QFontMetrics(f).horizontalAdvance(texto);
                        if (largura > e->w && largura > 0) {
                            f.setPixelSize(std::max(1, f.pixelSize() * e->w / largura));
                            pintor.setFont(f);
                        }
                        pintor.drawText(r, e->alinhamento | Qt::TextSingleLine, texto);
                    } else {
                        int altura = AlturaDe(e->pontos);
                        int ly = y;
                        for (const auto& l : e->linhas) {
                            if (ly + altura > y + e->h) break;
                            pintor.drawText(QRect(x, ly, e->w, altura), e->alinhamento | Qt::TextSingleLine,
                                            QString::fromStdString(l));
                            ly += altura;
                        }
                    }
                    pintor.restore();
                    break;
                }
            }
        }
    });
    pintor.restore();
}

QImage LogoBanco(const std::string& codigo) {
    QImage img(132, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.drawRoundedRect(QRectF(1, 1, 130, 30), 6, 6);
    p.fillRect(QRect(6, 6, 20, 20), Qt::black);
    QFont f("DejaVu Sans");
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(30, 0, 98, 32), Qt::AlignCenter, QString::fromStdString("BANCO " + codigo));
    return img;
}

}  // namespace bankslip
