/*
 * Turns a title into a filled slip form. The displayed values are worked out once, the bank's own
 * class may then adjust them, the instruction lines are built, and the results are written into
 * the form part by part. The three complete parts share one routine and differ by the suffix of
 * their element names; the delivery receipt has a shorter routine of its own. The form's model
 * together with the account bank's code selects the variants. The displayed values and
 * instructions must be ready before the first part is filled, because the parts read them from the
 * shared state.
 */
#include "bankslip/gbPrepararBoleto.h"

#include "bankslip/gbBancos.h"
#include "bankslip/gbCodBar.h"
#include "bankslip/gbTexto.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"

namespace bankslip {

namespace {

std::string Data(core::DateTime d) { return core::DateToStr(d); }
std::string Valor(core::Currency v) { return v.toString(2, true); }
std::string Reais(core::Currency v) { return "R$ " + v.toString(2, true); }

// Each 0 before the first semicolon is a digit place: eleven for a CPF, fourteen for a CNPJ and
// eight for a CEP. The characters between them are literal separators.
const char* kMascaraCPF = "!000\\.000\\.000\\-00;0; ";
const char* kMascaraCNPJ = "!00\\.000\\.000\\/0000\\-00;0; ";
const char* kMascaraCEP = "00000-000;0; ";

// Part suffixes: payer's receipt "", registration slip "2", compensation slip "3".
const char* const kCompletas[] = {"", "2", "3"};

// The nosso número must be digits and not all zeros; it is checked as text so long numbers
// never overflow a machine integer.
void ValidarNossoNumero(const std::string& nn) {
    // Only digits pass the loop, so a sign or an inner blank is refused like a letter. "12A" stops
    // at the A with a conversion error; "000" and a blank text reach the last test and get the
    // other message; "0010" passes because one digit is not zero.
    std::string s = Trim(nn);
    bool zero = true;
    for (char c : s) {
        if (c < '0' || c > '9') throw core::ConvertError("'" + nn + "' is not a valid integer value");
        if (c != '0') zero = false;
    }
    if (s.empty() || zero) throw core::Exception("Nosso Número em branco ou Inválido (" + nn + ")!");
}

// The state of one filling run. It refers to the title and the form without owning them, so both
// must outlive it. `instrucoes` only grows, so a second Executar on the same object would repeat
// its lines; the entry points build a fresh object for each call.
struct Preparacao {
    TgbTitulo& t;
    FormBoleto& f;
    ModeloBoleto m;
    std::string codigo;  // the account bank's code as stored
    // Code of the correspondent bank. It influences the printed bank code, the beneficiary's name,
    // a caption and the closing instruction lines.
    std::string corr;
    // The bank's class may replace the first five of these; `cip` stays as the account gives it.
    std::string ag, nn, cart, esp, uso, cip;
    std::vector<std::string> instrucoes;

    // The title must already have its Cedente, and that its ContaBancaria, since both are
    // dereferenced here.
    Preparacao(TgbTitulo& titulo, FormBoleto& form)
        : t(titulo), f(form), m(form.modelo()), codigo(titulo.Cedente->ContaBancaria->Banco.Codigo()),
          corr(titulo.Cedente->ContaBancaria->BancoCorrespondente) {}

    // An exact text comparison: a code stored as "1" does not match "001".
    bool Banco(const char* c) const { return codigo == c; }
    bool SemRegistro399() const { return Banco("399") && t.CobrancaRegistrada == 0; }

    void ValoresExibidos() {
        const auto& ced = *t.Cedente;
        const auto& cb = *ced.ContaBancaria;
        // Bank 399 shows the beneficiary's code alone, except on the Banestes form; on the
        // SemRegistro form this holds only for its unregistered titles. Otherwise agency and code
        // are joined: "1234" and "56789" give "1234/56789".
        bool soCodigo = Banco("399") && !(m == ModeloBoleto::Banestes);
        if (m == ModeloBoleto::SemRegistro) soCodigo = SemRegistro399();
        ag = soCodigo ? ced.CodigoCedente.str() : cb.CodigoAgencia + "/" + ced.CodigoCedente;
        // Checked before the digit is calculated and before any element is written, so a refused
        // number leaves the form as it was.
        ValidarNossoNumero(t.NossoNumero);
        // Unregistered 399 titles on the SemRegistro form show the number without a digit,
        // whatever the account asks for. Otherwise ImprimirDigitoBoleto = 1 turns number 123 with
        // digit 4 into "123-4".
        if (m == ModeloBoleto::SemRegistro && SemRegistro399())
            nn = t.NossoNumero;
        else
            nn = cb.ImprimirDigitoBoleto == 1 ? t.NossoNumero + "-" + t.CalcularDigitoNossoNumero() : t.NossoNumero.str();
        cart = t.Carteira;
        esp.clear();
        uso.clear();
        cip = cb.CIP;
    }

    void FormatacaoDoBanco() {
        // Without a class or its operation the default texts stay, silently.
        auto banco = CriarBanco("TgbBanco" + Formatar(codigo, 3, false, '0'));
        if (!banco || !banco->Publica("FormatarBoleto")) return;
        // The bank's class works on copies of the defaults, which are taken back together once it
        // has returned. Later tests on `cart`, such as the one for "101" in CamposCompletos,
        // therefore see the bank's text and not necessarily the title's Carteira.
        std::string a = ag, n = nn, c = cart, e = esp, u = uso;
        banco->FormatarBoleto(t, a, n, c, e, u);
        ag = a, nn = n, cart = c, esp = e, uso = u;
    }

    void LinhasInstrucao() {
        const bool banco329 = Banco("329") && m == ModeloBoleto::Padrao;
        // Bank 329 on the standard form prints the title's own instructions ahead of the generated
        // lines; in the other cases they follow them.
        if (banco329) instrucoes.insert(instrucoes.end(), t.Instrucoes.begin(), t.Instrucoes.end());
        if (t.GeraObsevacaoPadraoVariaveis == 1) {
            const core::Currency zero;
            // A date value of 0 counts as not set, so no protest line is printed for it.
            if (t.DataProtesto.value != 0) instrucoes.push_back("Protestar em " + Data(t.DataProtesto));
            // An abatement without a date of its own is offered until the due date. A discount or
            // daily interest without a date is still printed, just without the date phrase.
            if (t.ValorAbatimento != zero)
                instrucoes.push_back("Conceder abatimento de " + Reais(t.ValorAbatimento) + " para pagamento até " +
                                     Data(t.DataAbatimento.value != 0 ? t.DataAbatimento : t.DataVencimento));
            if (t.ValorDesconto != zero)
                instrucoes.push_back(t.DataDesconto.value != 0
                                         ? "Conceder desconto de " + Reais(t.ValorDesconto) + " para pagamento até " +
                                               Data(t.DataDesconto)
                                         : "Conceder desconto de " + Reais(t.ValorDesconto));
            if (t.ValorMoraJuros != zero)
                instrucoes.push_back(t.DataMoraJuros.value != 0
                                         ? "Cobrar juros de " + Reais(t.ValorMoraJuros) +
                                               " por dia de atraso para pagamento a partir de " + Data(t.DataMoraJuros)
                                         : "Cobrar juros de " + Reais(t.ValorMoraJuros) + " por dia de atraso");
        }
        if (!banco329) instrucoes.insert(instrucoes.end(), t.Instrucoes.begin(), t.Instrucoes.end());
        // Correspondent 320 closes the list with the beneficiary's name, CNPJ and address, except
        // on the Banestes form. The warning about the fiduciary assignment that precedes them is
        // left out on the SemRegistro form.
        if (corr != "320" || m == ModeloBoleto::Banestes) return;
        const auto& ced = *t.Cedente;
        const auto& e = ced.Endereco;
        if (m != ModeloBoleto::SemRegistro)
            instrucoes.push_back("Titulo cedido fiduciariamente, não pagar diretamente a " + ced.RazaoSocial);
        instrucoes.push_back(ced.RazaoSocial + " CNPJ: " + ced.NumeroCPFCGC);
        instrucoes.push_back(e.Rua + ", " + e.Numero + " - " + e.CEP.str() + " " + e.Bairro + " " + e.Cidade + " " +
                             e.Estado.str());
    }

    // Bank name label and logo of one part; `s` is the part's suffix ("Entrega" for the receipt).
    void CabecalhoBanco(const std::string& s) {
        const std::string rotulo = "txtNomeBanco" + s, logo = "imgNomeBanco" + s;
        const bool entrega = s == "Entrega";
        // Each part starts from the same state: name written, logo loaded but hidden. The branches
        // below either show the logo, replacing the name or keeping it, or set a type size for the
        // name.
        f.Texto(rotulo, t.Cedente->ContaBancaria->Banco.Nome());
        f.Figura(logo, LogoBanco(codigo));
        f.Visivel(logo, false);
        auto comLogo = [&](bool esvaziar) {
            f.Visivel(logo, true);
            if (esvaziar) f.Texto(rotulo, "");
        };
        if (m == ModeloBoleto::Banestes) {
            comLogo(true);
            return;
        }
        if (m == ModeloBoleto::Caixa) {
            if (Banco("104")) comLogo(true);
            else f.Fonte(rotulo, 10);
            return;
        }
        if (m == ModeloBoleto::SemRegistro) {
            if (Banco("399") || Banco("356")) comLogo(false);
            f.Fonte(rotulo, Banco("033") ? 15 : Banco("004") ? 8 : 10);
            return;
        }
        if (Banco("033") || Banco("246") || Banco("212")) {
            // On the delivery receipt bank 033 keeps its name in large type, where the complete
            // parts show the logo instead.
            if (entrega && Banco("033")) f.Fonte(rotulo, 15);
            else comLogo(true);
        } else if (Banco("399") || Banco("356")) {
            comLogo(false);
            // The delivery receipt's HSBC mark lies behind the opaque name label.
            if (entrega && Banco("399"))
                if (auto* e = f.Achar(logo)) e->camada = -1;
        } else if (Banco("748") || Banco("341") || Banco("653") || Banco("707") || Banco("224") || Banco("756") ||
                   Banco("643") || Banco("329") || Banco("604") || Banco("457") || Banco("094")) {
            if (entrega && (Banco("707") || Banco("224"))) f.Texto(rotulo, "");
            else comLogo(true);
        } else if (Banco("004")) {
            f.Fonte(rotulo, 8);
        } else {
            f.Fonte(rotulo, 10);
        }
    }

    // Sets the caption of the place of payment. The last case reads the bank's name back from the
    // part's own label, so CabecalhoBanco must have run for the same suffix first. The Banestes
    // form keeps the caption it came with.
    void LegendaLocal(const std::string& s) {
        const std::string nome = "lblLocalPagamento" + s;
        if (m == ModeloBoleto::Banestes) return;
        if (m == ModeloBoleto::Caixa) {
            f.Texto(nome, "Local de Pagamento");
            return;
        }
        std::string texto;
        if (Banco("341")) texto = "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)";
        else if (Banco("399")) texto = "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
        else if (Banco("409")) texto = "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.";
        else if (Banco("001") || Banco("329")) texto = "Local de Pagamento";
        else if (Banco("237") && (corr == "229" || corr == "707")) texto = "Local de Pagamento";
        else texto = "Local de Pagamento (Pagável preferencialmente em qualquer Agência " + f.TextoDe("txtNomeBanco" + s) + ")";
        f.Texto(nome, texto);
    }

    // Joins the bank code and its digit. On the standard and SemRegistro forms some banks have a
    // fixed text, and for bank 237 the correspondent decides: 229 gives "237-2", 707 gives
    // "237-4", and with any other the digit comes from the bank's own data.
    std::string CodigoBanco() const {
        const auto& b = t.Cedente->ContaBancaria->Banco;
        if (m == ModeloBoleto::Padrao || m == ModeloBoleto::SemRegistro) {
            if (Banco("237") && corr == "229") return "237-2";
            if (Banco("094")) return "094-1";
            if (Banco("237") && corr == "707") return "237-4";
            if (Banco("748")) return "748-X";
            if (Banco("329")) return "329-8";
        }
        return b.Codigo() + "-" + b.Digito();
    }

    void ValorLocal(const std::string& s, bool completa) {
        // On these two forms bank 409 keeps the upper and lower case of the place as typed;
        // otherwise it is turned to capitals.
        bool comoDigitado = Banco("409") && (m == ModeloBoleto::Padrao || m == ModeloBoleto::SemRegistro);
        f.Texto("txtLocalPagamento" + s, comoDigitado ? t.LocalPagamento.str() : UpperCase(t.LocalPagamento));
        if (completa && m == ModeloBoleto::Padrao) f.Fonte("txtLocalPagamento" + s, Banco("001") ? 7 : 8);
    }

    // Correspondent 707 is tested first, so its suffix replaces the CNPJ and also reaches the
    // delivery receipt. Otherwise a complete part adds the CNPJ for correspondent 637 or on the
    // SemRegistro form, but only when the number is filled, so that no bare "CNPJ:" is printed.
    std::string NomeCedente(bool completa) const {
        const auto& ced = *t.Cedente;
        std::string nome = UpperCase(ced.Nome);
        if (corr == "707") return nome + " / BANCO DAYCOVAL S.A";
        bool regra637 = completa && (corr == "637" || m == ModeloBoleto::SemRegistro);
        if (regra637 && !ced.NumeroCPFCGC.empty()) return nome + "      CNPJ: " + ced.NumeroCPFCGC;
        return nome;
    }

    // Both branches set the address text, its visibility and the positions, so a form filled again
    // for another title keeps nothing of the previous address.
    void EnderecoCedente(const std::string& s, bool esconder) {
        struct Topos { int nome, endereco, legenda, nomeSem, legendaSem; };
        // With an address, the name moves up beside its caption and the address goes 13 pixels
        // lower: on the payer's receipt the name is at 61 and the address at 74. Without one, the
        // name stands under the caption, at 71 there, and starts at x 8 instead of 48.
        Topos tp = s.empty() ? Topos{61, 74, 63, 71, 61} : s == "2" ? Topos{59, 72, 61, 68, 59} : Topos{63, 76, 65, 72, 61};
        const std::string& end = t.Cedente->EnderecoCedente;
        if (!end.empty() && !esconder) {
            f.Texto("txtEnderecoCedente" + s, end);
            f.Visivel("txtEnderecoCedente" + s, true);
            f.Posicao("txtNomeCedente" + s, 48, tp.nome);
            f.Posicao("txtEnderecoCedente" + s, 2, tp.endereco);
            f.Posicao("lblNomeCedente" + s, 2, tp.legenda);
        } else {
            f.Texto("txtEnderecoCedente" + s, "");
            f.Visivel("txtEnderecoCedente" + s, false);
            f.Posicao("txtNomeCedente" + s, 8, tp.nomeSem);
            f.Posicao("lblNomeCedente" + s, 2, tp.legendaSem);
        }
    }

    void LegendaInstrucoes(const std::string& s) {
        // Only "S" makes the sacador/avalista the responsible party; any other value, blank
        // included, names the beneficiary.
        const bool sacador = t.Cedente->ContaBancaria->BoletoResponsabilidade == "S";
        if (m == ModeloBoleto::Caixa) {
            f.Texto("lblInstrucoes" + s, !sacador ? "Instruções (Texto de Responsabilidade do Beneficiário)"
                                         : s == "2" ? "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"
                                                    : "Instruções (Texto de Responsabilidade do Sacador/Avalista)");
            return;
        }
        f.Texto("lblInstrucoes" + s,
                sacador ? "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)"
                        : "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)");
    }

    void BlocoPagador(const std::string& s) {
        const auto& p = *t.Sacado;
        const auto& e = p.Endereco;
        f.Texto("txtSacadoNome" + s, UpperCase(p.Nome));
        // The inscription type picks both label and mask. With any other type the number is
        // printed as stored, with neither.
        std::string doc = p.TipoInscricao == tiPessoaFisica     ? "CPF: " + FormatarMascara(kMascaraCPF, p.NumeroCPFCGC)
                          : p.TipoInscricao == tiPessoaJuridica ? "CNPJ: " + FormatarMascara(kMascaraCNPJ, p.NumeroCPFCGC)
                                                                : p.NumeroCPFCGC.str();
        f.Texto("txtSacadoCPFCGC" + s, doc);
        f.Texto("txtSacadoRuaNumeroComplemento" + s, UpperCase(e.Rua + ", " + e.Numero + "   " + e.Complemento));
        f.Texto("txtSacadoCEPBairroCidadeEstado" + s,
                UpperCase(FormatarMascara(kMascaraCEP, e.CEP) + "    " + e.Bairro + "    " + e.Cidade + "    " +
                          e.Estado.str()));
    }

    void CamposCompletos(const std::string& s) {
        const core::Currency zero;
        const bool variante = m != ModeloBoleto::Padrao;
        f.Texto("txtDataVencimento" + s, Data(t.DataVencimento));
        f.Texto("txtAgenciaCodigoCedente" + s, ag);
        f.Texto("txtDataDocumento" + s, Data(t.DataDocumento));
        f.Texto("txtNumeroDocumento" + s, t.NumeroDocumento);
        // The registration slip's element is spelt txtCip2, the other two txtCIP and txtCIP3. The
        // setter drops a name the form lacks without a message, so the spelling has to follow the
        // form.
        f.Texto(s == "2" ? "txtCip2" : "txtCIP" + s, cip);
        // Both the form and the title have to match: if the SemRegistro form is filled for another
        // bank's title, the species, acceptance, processing date and write-off code are printed as
        // usual.
        const bool semRegistro399 = m == ModeloBoleto::SemRegistro && SemRegistro399();
        const bool especiePD = Banco("399") && (m == ModeloBoleto::Padrao || m == ModeloBoleto::SemRegistro);
        // On the standard and SemRegistro forms bank 399 prints PD whatever species its class
        // supplied.
        f.Texto("txtEspecieDocumento" + s, semRegistro399 ? "" : especiePD ? "PD" : esp);
        f.Texto("txtAceite" + s, semRegistro399 ? "" : t.AceiteDocumento == adNao ? "N" : "S");
        // This is the day of printing and not a date of the title, so a slip prepared again later
        // shows a different one.
        f.Texto("txtDataProcessamento" + s, semRegistro399 ? "" : Data(core::Date()));
        f.Texto("txtNossoNumero" + s, nn);
        f.Texto("txtUsoBanco" + s, uso);
        bool rcr = Banco("033") && cart == "101" && (m == ModeloBoleto::Padrao || m == ModeloBoleto::SemRegistro);
        f.Texto("txtCarteira" + s, rcr ? "RCR" : cart);
        bool real = Banco("399") && (m == ModeloBoleto::Padrao || m == ModeloBoleto::SemRegistro);
        f.Texto("txtEspecieMoeda" + s, real ? "REAL" : "R$");
        f.Texto("txtQuantidadeMoeda" + s, "");
        f.Texto("txtValorMoeda" + s, "");
        f.Texto("txtValorDocumento" + s, Valor(t.ValorDocumento));
        f.Linhas("txtInstrucoes" + s, instrucoes);
        // This amount and the two optional ones below print only when above zero; otherwise the
        // box is cleared, not filled with 0,00.
        f.Texto("txtValorDescontoAbatimento" + s, t.DescontoAbatimento > zero ? Valor(t.DescontoAbatimento) : "");
        f.Texto("txtValorDescontoAbatimentoB" + s, "");
        f.Texto("txtValorMoraMulta" + s, "");
        f.Texto("txtValorMoraMultaB" + s, t.ValorOutrosCreditos > zero ? Valor(t.ValorOutrosCreditos) : "");
        f.Texto("txtValorCobrado" + s, t.ValorCobrado > zero ? Valor(t.ValorCobrado) : "");
        f.Texto("txtCodigoBaixa" + s, semRegistro399 ? "" : nn);
        // Must come after the writes above, because it overwrites them: an unregistered 341 title
        // on the standard form shows no wallet, none of these amounts and no captions for
        // deductions and additions.
        if (!variante && Banco("341") && t.CobrancaRegistrada == 0) {
            for (const char* n : {"txtCarteira", "txtValorDescontoAbatimento", "txtValorMoraMultaB", "txtValorCobrado",
                                  "lblOutrasDeducoes", "lblOutrosAcrescimos"})
                f.Texto(n + s, "");
        }
        if (m == ModeloBoleto::SemRegistro) f.Texto("txtParcela" + s, t.Parcela);
    }

    // Called for the payer's receipt and the compensation slip but not for the registration slip.
    // Without a guarantor's name the caption is cleared too, so no heading stands over an empty
    // space.
    void Avalista(const std::string& s) {
        const auto& a = *t.SacadoAvalista;
        if (!a.Nome.empty()) {
            f.Texto("txtSacadoAvalistaNome" + s, UpperCase(a.Nome));
            f.Texto("txtSacadoAvalistaCPFCGC" + s, "CNPJ: " + FormatarMascara(kMascaraCNPJ, a.NumeroCPFCGC));
        } else {
            f.Texto("lblSacadoAvalista" + s, "");
            f.Texto("txtSacadoAvalistaNome" + s, "");
            f.Texto("txtSacadoAvalistaCPFCGC" + s, "");
        }
    }

    void ParteCompleta(const std::string& s) {
        CabecalhoBanco(s);
        LegendaLocal(s);
        ValorLocal(s, true);
        f.Texto("txtCodigoBanco" + s, CodigoBanco());
        // The Banestes form prints the bare name, without correspondent or CNPJ; its registration
        // slip still follows NomeCedente.
        bool nomeSimples = m == ModeloBoleto::Banestes && s != "2";
        f.Texto("txtNomeCedente" + s, nomeSimples ? UpperCase(t.Cedente->Nome) : NomeCedente(true));
        if (m == ModeloBoleto::SemRegistro) {
            // The SemRegistro form skips EnderecoCedente and places the name itself. The tops
            // equal the ones used there without an address (71, 68 and 72), but on the
            // compensation slip the name starts at x 6.
            f.Posicao("txtNomeCedente" + s, s == "3" ? 6 : 8, s.empty() ? 71 : s == "2" ? 68 : 72);
        } else {
            EnderecoCedente(s, m == ModeloBoleto::Banestes && s == "3");
        }
        LegendaInstrucoes(s);
        CamposCompletos(s);
        BlocoPagador(s);
        // The payer's receipt has an empty suffix, yet its key element ends in 1, hence the
        // substitution.
        if (m == ModeloBoleto::Banestes)
            f.Texto(std::string("txtChaveASBACE") + (s.empty() ? "1" : s), "CHAVE ASBACE: " + t.ChaveASBACE);
    }

    void Entrega() {
        Parte* p = f.AcharParte("QRBandComprovanteEntrega");
        // The switch is set from the title on every run. When it is off, the elements are left
        // unfilled, since a disabled part takes no room on the page.
        p->habilitada = t.ImprimeComprovanteEntrega == aSim;
        if (!p->habilitada) return;
        CabecalhoBanco("Entrega");
        if (m == ModeloBoleto::Caixa) f.Texto("lblLocalPagamentoEntrega", "Local de Pagamento");
        else if (m != ModeloBoleto::Banestes) LegendaLocal("Entrega");
        ValorLocal("Entrega", false);
        f.Texto("txtCodigoBancoEntrega", CodigoBanco());
        f.Texto("txtDataVencimentoEntrega", Data(t.DataVencimento));
        f.Texto("txtNomeCedenteEntrega", m == ModeloBoleto::Banestes ? UpperCase(t.Cedente->Nome) : NomeCedente(false));
        f.Texto("txtAgenciaCodigoCedenteEntrega", ag);
        f.Texto("txtNumeroDocumentoEntrega", t.NumeroDocumento);
        f.Texto("txtDataProcessamentoEntrega", Data(core::Date()));
        f.Texto("txtNossoNumeroEntrega", nn);
        bool real = Banco("399") && (m == ModeloBoleto::Padrao || m == ModeloBoleto::SemRegistro);
        f.Texto("txtEspecieMoedaEntrega", real ? "REAL" : "R$");
        f.Texto("txtValorDocumentoEntrega", Valor(t.ValorDocumento));
        f.Texto("txtSacadoNomeEntrega", UpperCase(t.Sacado->Nome));
    }

    void ReciboPagador() {
        // The receipt's typeable line computes the bar code, and with it bank 021's ASBACE key,
        // before the receipt's key line is filled.
        const bool linhaNoRecibo = t.Cedente->LinhaDigitavelRecibPagador == "1";
        std::string linha;
        if (m == ModeloBoleto::Banestes && linhaNoRecibo) linha = t.CodigoBarra()->LinhaDigitavel();
        ParteCompleta("");
        Avalista("");
        if (m == ModeloBoleto::SemRegistro) {
            const auto& e = t.Cedente->Endereco;
            f.Texto("txtCedenteRuaNumeroComplementoBairro", e.Rua);
            f.Texto("txtCedenteCEPEstado", e.Complemento);
        }
        // On the Caixa and SemRegistro forms the receipt is complete at this point; the choice
        // about the typeable line concerns the other two.
        if (m != ModeloBoleto::Padrao && m != ModeloBoleto::Banestes) return;
        // The caption goes with the line: lblReciboPagador appears when the line is printed,
        // lblReciboSacado when it is not. Both branches set the visibility of all three elements,
        // so a form used again does not keep the previous title's choice.
        if (linhaNoRecibo) {
            // `linha` is already filled on the Banestes form; on the standard form it is empty and
            // the line is worked out here.
            f.Texto("txtLinhaDigitavel", linha.empty() ? t.CodigoBarra()->LinhaDigitavel() : linha);
            f.Visivel("txtLinhaDigitavel", true);
            f.Visivel("lblReciboSacado", false);
            f.Texto("lblReciboPagador", "Recibo Pagador");
            f.Visivel("lblReciboPagador", true);
        } else {
            f.Texto("txtLinhaDigitavel", "");
            f.Visivel("txtLinhaDigitavel", false);
            f.Visivel("lblReciboSacado", true);
            f.Texto("lblReciboPagador", "");
            f.Visivel("lblReciboPagador", false);
        }
    }

    void FichaRegistro() {
        Parte* p = f.AcharParte("QRFichaRegistro");
        p->habilitada = t.ImprimeFichaRegistro == tSim;
        if (p->habilitada) ParteCompleta("2");
    }

    void Compensacao() {
        ParteCompleta("3");
        Avalista("3");
        // One bar code object supplies both the typeable line and the picture, so the digits and
        // the bars on the slip belong together.
        auto cb = t.CodigoBarra();
        std::string linha = cb->LinhaDigitavel();
        f.Texto("txtLinhaDigitavel3", linha);
        if (m == ModeloBoleto::Caixa) f.Texto("txtLinhaDigitavel4", linha);
        f.Figura("imgCodigoBarras3", *cb->Imagem());
    }

    // The first three steps must stay ahead of the parts and in this order: FormatacaoDoBanco
    // rewrites the defaults that ValoresExibidos sets, and the parts then print the outcome along
    // with the finished instruction list. Run the other way round, the defaults would overwrite
    // the bank's texts.
    void Executar() {
        ValoresExibidos();
        FormatacaoDoBanco();
        LinhasInstrucao();
        const std::string nomeBanco = t.Cedente->ContaBancaria->Banco.Nome();
        f.TituloRelatorio = m == ModeloBoleto::SemRegistro
                                ? "Cobrança - " + t.NumeroDocumento + " - " + nomeBanco + " - Sacado: " + t.Sacado->Nome
                                : " Cobrança - " + t.NumeroDocumento + "  " + nomeBanco + " - Sacado: " + t.Sacado->Nome;
        Entrega();
        ReciboPagador();
        FichaRegistro();
        Compensacao();
    }
};

}  // namespace

// A registered 399 title passes the first test and ends on the standard form. Codes are compared
// as stored, so "21" would not select the Banestes form.
ModeloBoleto ModeloDoTitulo(const TgbTitulo& titulo) {
    const std::string& codigo = titulo.Cedente->ContaBancaria->Banco.Codigo();
    if (codigo == "399" && titulo.CobrancaRegistrada == 0) return ModeloBoleto::SemRegistro;
    if (codigo == "104") return ModeloBoleto::Caixa;
    if (codigo == "021") return ModeloBoleto::Banestes;
    return ModeloBoleto::Padrao;
}

// One preparation serves the four forms: where a variant differs, the form's model decides, so
// each entry point fills whichever form it is given the way that form is laid out.
void PrepararBoleto(TgbTitulo& titulo, FormBoleto& form) { Preparacao(titulo, form).Executar(); }
void PrepararBoleto021(TgbTitulo& titulo, FormBoleto& form) { Preparacao(titulo, form).Executar(); }
void PrepararBoleto104(TgbTitulo& titulo, FormBoleto& form) { Preparacao(titulo, form).Executar(); }
void PrepararBoletoSemRegistro(TgbTitulo& titulo, FormBoleto& form) { Preparacao(titulo, form).Executar(); }
void Preparar(TgbTitulo& titulo, FormBoleto& form) { Preparacao(titulo, form).Executar(); }

}  // namespace bankslip
