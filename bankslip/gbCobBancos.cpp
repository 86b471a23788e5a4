// The 28 bank classes: display name, nosso-número digit, bar-code free field and slip texts,
// one row per bank in registration order. Shared rules first, then each bank's own.
#include <algorithm>

#include "bankslip/gbArquivos.h"
#include "bankslip/gbBancos.h"
#include "bankslip/gbDigitos.h"
#include "bankslip/gbTexto.h"
#include "bankslip/gbTitulo.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"

namespace bankslip {

namespace {

// X:n — the last n characters, zero-padded on the left.
std::string N(const std::string& s, int n) { return Formatar(s, n, false, '0'); }
// Pads with spaces instead of zeros; the slip functions use it where a portfolio prints without
// zero filling.
std::string Esq(const std::string& s, int n) { return Formatar(s, n, true, ' '); }
std::string Dir(const std::string& s, int n) { return Formatar(s, n, false, ' '); }

// Dereferences the title's assignor and that assignor's bank account without a null test, so both
// must be set before any digit, free field or slip text is requested.
const TgbContaBancaria& Conta(const TgbTitulo& t) { return *t.Cedente->ContaBancaria; }
const std::string& Ag(const TgbTitulo& t) { return Conta(t).CodigoAgencia; }
// Goes through the title instead of naming a digit function, so shared functions such as
// LivreRegraA and Boleto246 need not know which table row they serve.
std::string Dv(const TgbTitulo& t) { return t.CalcularDigitoNossoNumero(); }
// Width of the assignor code on several slips: at least 7.
int W(const TgbTitulo& t) { return std::max(7, Comprimento(t.Cedente->CodigoCedente)); }
// The year comes from the clock at each call, not from the title. Dv237, Livre237 and Boleto237
// use it for correspondent 422, so their results follow the year in which they run.
std::string AnoCorrente() { return core::FormatDateTime("yy", core::Date()); }
// A blank UsoBanco keeps the text the caller already had; anything else is zero-filled to seven,
// so "130" becomes "0000130".
std::string UsoAte7(const TgbTitulo& t, const std::string& atual) {
    return Trim(Conta(t).UsoBanco).empty() ? atual : N(Conta(t).UsoBanco, 7);
}

// The nosso número in a bar-code field of n digits. A number with more significant digits is
// refused, never cut: its last digits would be another title's number.
std::string NossoNoCampo(const TgbTitulo& t, const std::string& valor, int n) {
    // Leading zeros are skipped before counting, because a stored number is often wider than its
    // field. For a field of 7, "0001234567" has seven significant digits and passes as "1234567",
    // while "00012345678" has eight and throws.
    std::string v = Trim(valor);
    std::size_t z = v.find_first_not_of('0');
    // An empty or all-zero number has no significant digit, so npos skips the length test and the
    // field is filled with zeros.
    if (z != std::string::npos && Comprimento(v.substr(z)) > n)
        throw core::Exception(Mensagem(
            "O nosso número não cabe nas %s posições do código de barras do banco %s - Nosso número: %s / campo: NossoNumero",
            {std::to_string(n), N(Conta(t).Banco.Codigo(), 3), t.NossoNumero}));
    // By this point the cut made by N can drop leading zeros of the number but no significant
    // digit.
    return N(valor, n);
}
// The free-field functions take the number through this check, while the digit and slip functions
// use N, which keeps the last digits without complaint. Building the free field is therefore the
// step that refuses a number too long for the bank.
std::string NN(const TgbTitulo& t, int n) { return NossoNoCampo(t, t.NossoNumero, n); }

// Rule A: agency, portfolio and number, modulo 10.
std::string DvRegraA(const TgbTitulo& t) { return Modulo10(N(Ag(t), 4) + N(t.Carteira, 3) + N(t.NossoNumero, 10)); }
// A free field is 25 positions long, here 4+3+7+10+1. Every Livre function has to keep that total,
// so widening one part means narrowing another.
std::string LivreRegraA(const TgbTitulo& t) {
    return N(Ag(t), 4) + N(t.Carteira, 3) + N(t.Cedente->CodigoConvenio, 7) + NN(t, 10) + Dv(t);
}
// Rule P: portfolio and number, base 7, "P" for a remainder of 1.
std::string RegraP(const std::string& s) {
    // With the last argument true, Modulo11 gives the raw remainder. A remainder of 4 yields "7";
    // 0 and 1 would yield 11 and 10, which don't fit one position, hence their own cases. As the
    // result can be a letter, the free fields of the banks using this rule leave the digit out.
    int r = std::stoi(Modulo11(s, 7, true));
    if (r == 1) return "P";
    if (r == 0) return "0";
    return std::to_string(11 - r);
}
// The number's width matters even when it has leading zeros: it sets where the portfolio digits
// stand, and so which weights they get. That is why DvP10 is a separate function and not a
// shorthand for this one.
std::string DvP11(const TgbTitulo& t) { return RegraP(N(t.Carteira, 2) + N(t.NossoNumero, 11)); }
std::string DvP10(const TgbTitulo& t) { return RegraP(N(t.Carteira, 2) + N(t.NossoNumero, 10)); }

// The members refer to the caller's own strings. A slip function that doesn't assign one leaves
// the caller's text in place, and UsoAte7 relies on reading the old value. An instance must not
// outlive the FormatarBoleto call that builds it.
struct Textos {
    std::string& ag;
    std::string& nn;
    std::string& cart;
    std::string& esp;
    std::string& uso;
};

// ---- 707 -------------------------------------------------------------------------------
void Boleto707(const TgbTitulo& t, Textos& x) {
    const auto& c = *t.Cedente;
    x.ag = N(Ag(t), 4) + "-" + Conta(t).DigitoAgencia + "/" + N(c.CodigoCedente, 7) + "-" + c.DigitoCodigoCedente;
    // Shows the agency digit beside the agency, though rule A computes the check digit without it.
    x.nn = N(Ag(t), 4) + Conta(t).DigitoAgencia + "/" + N(t.Carteira, 3) + "/" + N(t.NossoNumero, 10) + "-" + Dv(t);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Conta(t).UsoBanco;
}

// ---- 237 and its correspondents ------------------------------------------------------
std::string Dv237(const TgbTitulo& t) {
    // Each branch builds 13 digits before rule P is applied: 2+2+9 for 320, 2+2+8+1 for 422 and
    // 2+11 otherwise. The equal length keeps the portfolio on the same weights in each case.
    const auto& corr = Conta(t).BancoCorrespondente;
    std::string s;
    if (corr == "320")
        s = N(t.Carteira, 2) + N(Conta(t).CodigoAgenciaCorrespondente, 2) + N(t.NossoNumero, 9);
    else if (corr == "422")
        s = N(t.Carteira, 2) + AnoCorrente() + N(t.NossoNumero, 8) + Modulo11RestoZeroUm(N(t.NossoNumero, 8), 9);
    else
        s = N(t.Carteira, 2) + N(t.NossoNumero, 11);
    return RegraP(s);
}
std::string Livre237(const TgbTitulo& t) {
    // The correspondent decides what follows agency and portfolio. 229 and 707 put the assignor
    // code where the others put the account number, and 422 splits the 11 number positions into
    // year, eight digits and inner digit. 320 has no branch here and takes the final return.
    const auto& corr = Conta(t).BancoCorrespondente;
    std::string base = N(Ag(t), 4) + N(t.Carteira, 2);
    if (corr == "229" || corr == "707") return base + NN(t, 11) + N(t.Cedente->CodigoCedente, 7) + "0";
    if (corr == "422")
        return base + AnoCorrente() + NN(t, 8) + Modulo11RestoZeroUm(NN(t, 8), 9) +
               N(Conta(t).NumeroConta, 7) + "0";
    return base + NN(t, 11) + N(Conta(t).NumeroConta, 7) + "0";
}
void Boleto237(const TgbTitulo& t, Textos& x) {
    const auto& c = *t.Cedente;
    const auto& corr = Conta(t).BancoCorrespondente;
    x.ag = N(Ag(t), 4) + "-" + Conta(t).DigitoAgencia + "/" + N(c.CodigoCedente, W(t)) + "-" + c.DigitoCodigoCedente;
    x.esp = "DM";
    // This layout needs both an empty correspondent and the standard number rule; an account with
    // a correspondent goes on to the branches below whatever its rule setting.
    if (corr.empty() && Conta(t).NossoNumeroRegraPadrao == 1) {
        // The split counts on an 11-character number: "12345678901" prints as "1234" and
        // "5678901", the first four and the last seven characters.
        x.nn = N(t.Carteira, 3) + "/" + N(Copy(t.NossoNumero, 1, 4), 4) + "/" + N(t.NossoNumero, 7) + "-" + Dv(t);
        x.cart = N(t.Carteira, 3);
        x.uso = UsoAte7(t, x.uso);
    } else if (corr == "422") {
        // Year, eight digits and inner digit are the same 11 positions that Livre237 places in the
        // bar code for this correspondent.
        x.nn = N(t.Carteira, 2) + "/" + AnoCorrente() + N(t.NossoNumero, 8) +
               Modulo11RestoZeroUm(t.NossoNumero, 9) + "-" + Dv(t);
        x.cart = N(t.Carteira, 2);
        // Unlike the other branches, a blank UsoBanco gets a fixed text here, neither keeping the
        // caller's value nor printing empty.
        x.uso = Trim(Conta(t).UsoBanco).empty() ? "CIP130" : Trim(Conta(t).UsoBanco);
    } else {
        x.nn = N(t.Carteira, 2) + "/" + N(t.NossoNumero, 11) + "-" + Dv(t);
        x.cart = N(t.Carteira, 2);
        x.uso = Conta(t).UsoBanco;
    }
}

// ---- 001 -------------------------------------------------------------------------------
bool Convenio7(const TgbTitulo& t) { return Comprimento(t.Cedente->CodigoConvenio) == 7; }
// The length of the agreement code selects the number format: seven characters mean a 17-digit
// number, any other length 11. The length is taken as stored, so leading zeros in the agreement
// code count.
std::string Dv001(const TgbTitulo& t) { return Modulo11(N(t.NossoNumero, Convenio7(t) ? 17 : 11), 9); }
std::string Livre001(const TgbTitulo& t) {
    // The 17-digit number leaves no room for agency and assignor code, so six zeros and the
    // portfolio complete it: 6+17+2. The other form is 11+4+8+2.
    if (Convenio7(t)) return "000000" + NN(t, 17) + N(t.Carteira, 2);
    return NN(t, 11) + N(Ag(t), 4) + N(t.Cedente->CodigoCedente, 8) + N(t.Carteira, 2);
}
void Boleto001(const TgbTitulo& t, Textos& x) {
    const auto& c = *t.Cedente;
    x.ag = N(Ag(t), 4) + "-" + Conta(t).DigitoAgencia + "/" + N(c.CodigoCedente, 8) + "-" + c.DigitoCodigoCedente;
    x.nn = N(t.NossoNumero, Convenio7(t) ? 17 : 11);
    // The setting affects the printed number alone; the check digit is not part of this bank's
    // free field in either format.
    if (Conta(t).ImprimirDigitoBoleto == 1) x.nn += "-" + Dv(t);
    x.cart = N(t.Carteira, 2);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 004 -------------------------------------------------------------------------------
std::string Dv004(const TgbTitulo& t) { return Modulo11(N(t.NossoNumero, 7), 9); }
// The widths add up as 4+7+1+7+1+2+3, with the number's digit directly behind it and three closing
// zeros.
std::string Livre004(const TgbTitulo& t) {
    return N(Ag(t), 4) + N(Conta(t).NumeroConta, 7) + N(Conta(t).DigitoConta, 1) + NN(t, 7) + Dv(t) +
           N(t.Carteira, 2) + "000";
}
void Boleto004(const TgbTitulo& t, Textos& x) {
    const auto& c = *t.Cedente;
    x.ag = N(Ag(t), 4) + "-" + Conta(t).DigitoAgencia + "/" + N(c.CodigoCedente, 7) + "-" + c.DigitoCodigoCedente;
    x.nn = N(t.NossoNumero, 7) + "-" + Dv(t);
    x.cart = N(t.Carteira, 2);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 275 and 356 -------------------------------------------------------------------------
std::string Dv275(const TgbTitulo& t) { return Modulo10(N(t.NossoNumero, 15) + N(Ag(t), 4) + N(Conta(t).NumeroConta, 7)); }
// Gives the number 13 positions where the digit and the slip use 15, so a number with 14 or 15
// significant digits is refused by NN. The check digit itself is not included.
std::string Livre275(const TgbTitulo& t) {
    return N(Ag(t), 4) + N(Conta(t).NumeroConta, 7) + N(Conta(t).DigitoConta, 1) + NN(t, 13);
}
void Boleto275(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "/" + N(Conta(t).NumeroConta, 7) + "-" + Conta(t).DigitoConta;
    x.nn = N(t.NossoNumero, 15) + "-" + Dv(t);
    x.cart = N(t.Carteira, 1);
    x.esp = "";
    x.uso = Trim(Conta(t).UsoBanco);
}
std::string Livre356(const TgbTitulo& t) {
    // The digit between account and number is computed here over the 13-digit form. Dv275, this
    // bank's digit function, uses 15 positions in the same order; the extra leading zeros add
    // nothing to the sum.
    std::string ag = N(Ag(t), 4), conta = N(Conta(t).NumeroConta, 7), nn = NN(t, 13);
    return ag + conta + Modulo10(nn + ag + conta) + nn;
}
void Boleto356(const TgbTitulo& t, Textos& x) {
    std::string ag = N(Ag(t), 4), conta = N(Conta(t).NumeroConta, 7);
    // The digit shown after the account is taken over seven number positions. It equals the one in
    // the free field as long as the number has at most seven significant digits.
    x.ag = ag + "/" + conta + "-" + Modulo10(N(t.NossoNumero, 7) + ag + conta);
    x.nn = N(t.NossoNumero, 7);
    x.cart = N(t.Carteira, 2);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 033 -------------------------------------------------------------------------------
bool NossoCurto(const TgbTitulo& t) { return Comprimento(t.NossoNumero) <= 7; }
// NossoCurto looks at the stored length, zeros included: "0000123" is short, while "00001234"
// already takes the 12-digit form.
std::string Dv033(const TgbTitulo& t) { return Modulo11(N(t.NossoNumero, NossoCurto(t) ? 7 : 12), 9); }
std::string Livre033(const TgbTitulo& t) {
    std::string ced = "9" + N(t.Cedente->CodigoCedente, 7);
    // Five zeros and seven digits fill the same 12 positions as a long number, so both returns
    // total 8+12+1+1+3.
    if (NossoCurto(t)) return ced + "00000" + NN(t, 7) + Dv(t) + "0" + N(t.Carteira, 3);
    return ced + NN(t, 12) + Dv(t) + "0" + N(t.Carteira, 3);
}
void Boleto033(const TgbTitulo& t, Textos& x) {
    const auto& cod = t.Cedente->CodigoCedente;
    // Codes of up to seven characters print in seven positions, longer ones in nine; an
    // eight-character code therefore gains a leading zero.
    x.ag = N(Ag(t), 4) + "/" + N(cod, Comprimento(cod) <= 7 ? 7 : 9);
    x.nn = N(t.NossoNumero, NossoCurto(t) ? 7 : 12) + "-" + Dv(t);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 341 -------------------------------------------------------------------------------
std::string Dv341(const TgbTitulo& t) {
    return Modulo10(N(Ag(t), 4) + N(Conta(t).NumeroConta, 5) + N(t.Carteira, 3) + N(t.NossoNumero, 8));
}
std::string Livre341(const TgbTitulo& t) {
    // The field holds two check digits. Dv covers agency, account, portfolio and number; the one
    // after the account covers agency and account alone. The total is 3+8+1+4+5+1+3.
    std::string ag = N(Ag(t), 4), conta = N(Conta(t).NumeroConta, 5);
    return N(t.Carteira, 3) + NN(t, 8) + Dv(t) + ag + conta + Modulo10(ag + conta) + "000";
}
void Boleto341(const TgbTitulo& t, Textos& x) {
    // Prints the assignor code and its digit, while the check digit and the free field are built
    // from the account number.
    x.ag = N(Ag(t), 4) + "/" + N(t.Cedente->CodigoCedente, 5) + "-" + t.Cedente->DigitoCodigoCedente;
    x.nn = N(t.Carteira, 3) + "/" + N(t.NossoNumero, 8) + "-" + Dv(t);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 453 -------------------------------------------------------------------------------
std::string Dv453(const TgbTitulo& t) {
    const auto& cb = Conta(t);
    // The digit covers 21 positions, 4+2+7+1+7. The contract type, number and digit must be padded
    // exactly so, because the weights depend on position.
    std::string s = N(Ag(t), 4) + N(cb.TipoContrato, 2) + N(cb.NumeroContrato, 7) + N(cb.DigitoContrato, 1) +
                    N(t.NossoNumero, 7);
    // Modulo10Pesos1973 returns a remainder, not a finished digit: 3 becomes 7, and 0 stays 0
    // because 10 would need two positions.
    int r = std::stoi(Modulo10Pesos1973(s));
    return std::to_string(r == 0 ? 0 : 10 - r);
}
std::string Livre453(const TgbTitulo& t) {
    // The contract fields stand where other banks put the account. The fixed leading zero and the
    // three-digit agency share four positions, for a total of 1+3+2+7+1+7+1+3.
    const auto& cb = Conta(t);
    return "0" + N(Ag(t), 3) + N(cb.TipoContrato, 2) + N(cb.NumeroContrato, 7) + N(cb.DigitoContrato, 1) +
           NN(t, 7) + Dv(t) + "000";
}
void Boleto453(const TgbTitulo& t, Textos& x) {
    const auto& cb = Conta(t);
    x.ag = N(Ag(t), 4) + " " + N(cb.TipoConta, 2) + "." + N(cb.NumeroConta, 7) + "-" + cb.DigitoConta;
    x.nn = N(t.NossoNumero, 7) + "-" + Dv(t);
    // The printed portfolio is fixed and does not follow the title's Carteira.
    x.cart = "CV";
    x.esp = "DM";
    // Zero-filled to ten, so a blank UsoBanco prints as zeros instead of staying empty as it does
    // for banks that trim it.
    x.uso = N(cb.UsoBanco, 10);
}

// ---- 422 -------------------------------------------------------------------------------
std::string Dv422(const TgbTitulo& t) { return Modulo11RestoZeroUm(N(t.NossoNumero, 8), 9); }
// The assignor's check digit, not the account's, follows the account number. The widths are
// 1+5+8+1+8+1+1.
std::string Livre422(const TgbTitulo& t) {
    return "7" + N(Ag(t), 5) + N(Conta(t).NumeroConta, 8) + N(t.Cedente->DigitoCodigoCedente, 1) +
           NN(t, 8) + Dv(t) + "2";
}
void Boleto422(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 5) + "/" + N(t.Cedente->CodigoCedente, 8) + "-" + N(t.Cedente->DigitoCodigoCedente, 1);
    x.nn = N(t.NossoNumero, 8) + "-" + Dv(t);
    x.cart = N(t.Carteira, 2);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 399 -------------------------------------------------------------------------------
std::string Dv399(const TgbTitulo& t) {
    // Unregistered collection takes the digit over the whole stored number, unpadded, in base 9.
    // Any other value of CobrancaRegistrada uses the last ten digits in base 7.
    if (t.CobrancaRegistrada == 0) return Modulo11(t.NossoNumero, 9);
    return Modulo11(N(t.NossoNumero, 10), 7);
}
// Under correspondent 637 a one-character account digit goes with a six-position account number.
// Livre399 and Boleto399 share this test so that bar code and slip split the account alike.
bool Conta637Curta(const TgbTitulo& t) {
    return Conta(t).BancoCorrespondente == "637" && Comprimento(Conta(t).DigitoConta) == 1;
}
std::string Livre399(const TgbTitulo& t) {
    const auto& cb = Conta(t);
    if (t.CobrancaRegistrada == 0) {
        // The stored number carries three trailing characters the free field drops.
        int l = Comprimento(t.NossoNumero);
        // For "12345678941" the length is 11, so the first eight characters remain and fill the
        // field as "0000012345678". The size check runs on this shortened value. The total is
        // 7+13+4+1.
        return N(t.Cedente->CodigoCedente, 7) + NossoNoCampo(t, Copy(t.NossoNumero, 1, l - 3), 13) +
               N(t.DataJuliana, 4) + "2";
    }
    // Agency, number and closing digits leave exactly seven positions for the account, reached as
    // 5+2 or 6+1. The last case adds the digit unpadded and counts on it having two characters.
    std::string conta;
    if (cb.BancoCorrespondente != "637") conta = N(cb.NumeroConta, 5) + N(cb.DigitoConta, 2);
    else if (Conta637Curta(t)) conta = N(cb.NumeroConta, 6) + cb.DigitoConta;
    else conta = N(cb.NumeroConta, 5) + cb.DigitoConta;
    return NN(t, 10) + Dv(t) + N(Ag(t), 4) + conta + "001";
}
void Boleto399(const TgbTitulo& t, Textos& x) {
    x.esp = "";
    // For titles that aren't registered just the species is cleared, and the other four texts keep
    // what the caller passed in. The portfolio text stays untouched for registered titles as well.
    if (t.CobrancaRegistrada != 1) return;
    const auto& cb = Conta(t);
    x.ag = Conta637Curta(t) ? N(Ag(t), 4) + "/" + N(cb.NumeroConta, 6) + "-" + cb.DigitoConta
                            : N(Ag(t), 4) + "/" + N(cb.NumeroConta, 5) + "-" + N(cb.DigitoConta, 2);
    x.nn = N(t.NossoNumero, 10) + "-" + Dv(t);
    x.uso = Trim(cb.UsoBanco);
}

// ---- 479 -------------------------------------------------------------------------------
std::string Dv479(const TgbTitulo& t) { return Modulo11(N(t.NossoNumero, 8), 9); }
std::string Livre479(const TgbTitulo& t) {
    // The number takes 14 positions, but the digit behind it is computed by Dv479 from the last
    // eight. The total is 9+14+1+1.
    return N(t.Cedente->CodigoCedente, 9) + NN(t, 14) + Dv(t) + "8";
}
void Boleto479(const TgbTitulo& t, Textos& x) {
    x.ag = Ag(t) + "/" + t.Cedente->CodigoCedente;
    // Filled with spaces, so a short number prints without leading zeros although the bar code
    // carries them.
    x.nn = Dir(t.NossoNumero, 14) + "-" + Dv(t);
    x.cart = Esq(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 409 -------------------------------------------------------------------------------
std::string Dv409(const TgbTitulo& t) { return Modulo11(N(t.NossoNumero, 10), 9); }
// The due date is part of this field, so changing it on a title changes the bar code: 5 March 2024
// gives "240305". Two digits close the number, the second taken over "1", the number and the first
// digit. The widths are 2+6+4+1+11+1.
std::string Livre409(const TgbTitulo& t) {
    std::string nn = NN(t, 10) + Dv(t);
    return "04" + core::FormatDateTime("yymmdd", t.DataVencimento) + N(Ag(t), 4) +
           N(Conta(t).DigitoAgencia, 1) + nn + Modulo11("1" + nn, 9);
}
void Boleto409(const TgbTitulo& t, Textos& x) {
    std::string nn = N(t.NossoNumero, 10) + Dv(t);
    x.ag = Dir(Ag(t), 4) + "-" + N(Conta(t).DigitoAgencia, 1) + "/" + N(t.Cedente->CodigoCedente, 6) + "-" +
           N(t.Cedente->DigitoCodigoCedente, 1);
    // Repeats the second digit exactly as Livre409 computes it; the two expressions have to change
    // together or slip and bar code will disagree.
    x.nn = "1/" + nn + "/" + Modulo11("1" + nn, 9);
    x.cart = Esq(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 347 -------------------------------------------------------------------------------
std::string Dv347(const TgbTitulo& t) { return Modulo11(N(t.Carteira, 2) + N(t.NossoNumero, 6), 9); }
// A second digit, separate from Dv347: it covers number, agency and assignor code, and it is the
// one that both the free field and the slip show. The digit from Dv347 appears in neither.
std::string Verif347(const TgbTitulo& t) {
    return Modulo10(N(t.NossoNumero, 13) + N(Ag(t), 4) + N(t.Cedente->CodigoCedente, 7));
}
std::string Livre347(const TgbTitulo& t) {
    return N(Ag(t), 4) + N(t.Cedente->CodigoCedente, 7) + Verif347(t) + NN(t, 13);
}
void Boleto347(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "." + N(t.Cedente->CodigoCedente, 7) + "." + Verif347(t);
    x.nn = N(t.NossoNumero, 13);
    x.cart = Esq(t.Carteira, 2);
    // This bank's slip shows numeric species codes. The indication variants share the code of
    // their base species, and an unlisted species clears the text.
    switch (t.EspecieDocumento) {
        case edDuplicataMercantil: case edDuplicataMercantialIndicacao: x.esp = "01"; break;
        case edDuplicataServico: case edDuplicataServicoIndicacao: x.esp = "08"; break;
        case edOutros: x.esp = "03"; break;
        case edRecibo: x.esp = "05"; break;
        default: x.esp = ""; break;
    }
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 653 -------------------------------------------------------------------------------
std::string Dv653(const TgbTitulo& t) { return Modulo10(N(t.NossoNumero, 8)); }
// Identifies the assignor by CodigoEmpresaBanco, not CodigoCedente, and carries no check digit:
// 5+8+8+4.
std::string Livre653(const TgbTitulo& t) {
    return "30000" + NN(t, 8) + N(t.Cedente->CodigoEmpresaBanco, 8) + "0000";
}
void Boleto653(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "/" + N(t.Cedente->CodigoCedente, 9) + "-" + t.Cedente->DigitoCodigoCedente;
    x.nn = N(t.NossoNumero, 8);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 745 -------------------------------------------------------------------------------
std::string Dv745(const TgbTitulo& t) { return Modulo11Base9(N(t.NossoNumero, 11)); }
std::string Livre745(const TgbTitulo& t) {
    // The agreement code takes the place of agency and account, and the digit covers the same 11
    // number positions used here: 1+3+9+11+1.
    return "3" + N(t.Carteira, 3) + N(t.Cedente->CodigoConvenio, 9) + NN(t, 11) + Dv(t);
}
void Boleto745(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "/" + N(t.Cedente->CodigoConvenio, 9);
    x.nn = N(t.NossoNumero, 10) + "-" + Dv(t);
    // Other species leave the caller's text as it was, and the portfolio text is not set in this
    // function.
    if (t.EspecieDocumento == edDuplicataMercantil) x.esp = "DM";
    else if (t.EspecieDocumento == edDuplicataMercantialIndicacao) x.esp = "DMI";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 748 -------------------------------------------------------------------------------
std::string B748(const TgbTitulo& t) {
    // The test is made on the padded code, so an empty code and one made of zeros both fall back
    // to the last five digits of the account number.
    std::string b = N(t.Cedente->CodigoCedente, 5);
    return b != "00000" ? b : N(Conta(t).NumeroConta, 5);
}
std::string Dv748(const TgbTitulo& t) {
    // Covers 4+2+5+8 digits, with the same assignor block that Livre748 writes, so the digit can
    // be recomputed from the bar code.
    return Modulo11(N(Ag(t), 4) + N(Conta(t).PostoAgencia, 2) + B748(t) + N(t.NossoNumero, 8), 9);
}
std::string Livre748(const TgbTitulo& t) {
    // Called for its exception; the result is not used. Without it, "123456789" plus its digit
    // would be cut to the last nine characters and silently lose the leading 1.
    NN(t, 8);  // the digit takes the ninth place
    // The first position tells registered collection (1) from the rest (3). The parts add up to
    // 24, and the final digit is taken over all of them.
    std::string x = (t.CobrancaRegistrada == 1 ? "1" : "3") + N(t.Carteira, 1) + N(t.NossoNumero + Dv(t), 9) +
                    N(Ag(t), 4) + N(Conta(t).PostoAgencia, 2) + B748(t) + "10";
    return x + Modulo11(x, 9);
}
void Boleto748(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "." + Conta(t).PostoAgencia + "." + N(t.Cedente->CodigoCedente, 5);
    // Both pieces are cut by position from the stored number, which is expected to have eight
    // characters: "24200001" prints as "24/200001" before the digit.
    x.nn = N(Copy(t.NossoNumero, 1, 2), 2) + "/" + N(Copy(t.NossoNumero, 3, 6), 6) + "-" + Dv(t);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = UsoAte7(t, x.uso);
}

// ---- 756 -------------------------------------------------------------------------------
std::string Dv756(const TgbTitulo& t) {
    // Weights are assigned from the left, so these paddings fix which weight each digit gets; a
    // changed width would alter the result even if just zeros were added.
    std::string s = N(Ag(t), 4) + N(t.Cedente->CodigoCedente, 9) + N(t.Cedente->DigitoCodigoCedente, 1) +
                    N(t.NossoNumero, 7);
    static constexpr int kPesos[4] = {3, 1, 9, 7};
    int soma = 0;
    // Agency 1, code 2 with digit 3 and number 4 land on weights 7, 3, 1 and 3: 7+6+3+12 is 28,
    // the remainder is 6 and the digit is 5.
    for (std::size_t i = 0; i < s.size(); ++i) soma += ValorDigito(s[i], s) * kPesos[i % 4];
    int d = 11 - soma % 11;
    // Remainders 0 and 1 give 11 and 10, which both become 0 to stay within one position.
    return std::to_string(d >= 10 ? 0 : d);
}
std::string Livre756(const TgbTitulo& t) {
    // The portfolio occurs twice, as one digit in front and as two after the agency. The assignor
    // code has six positions here but nine in Dv756. The widths are 1+4+2+6+1+7+1+3.
    return N(t.Carteira, 1) + N(Ag(t), 4) + N(t.Carteira, 2) + N(TirarZerosEsquerda(t.Cedente->CodigoCedente), 6) +
           N(t.Cedente->DigitoCodigoCedente, 1) + NN(t, 7) + Dv(t) + Formatar(t.Parcela, 3, true, '0');
}
void Boleto756(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "/" + N(TirarZerosEsquerda(t.Cedente->CodigoCedente), 6) + t.Cedente->DigitoCodigoCedente;
    x.nn = N(t.NossoNumero, 7);
    // Switches the printed digit only; the free field carries it regardless of the setting.
    if (Conta(t).ImprimirDigitoBoleto == 1) x.nn += "-" + Dv(t);
    x.cart = N(t.Carteira, 1);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 104 -------------------------------------------------------------------------------
std::string Dv104(const TgbTitulo& t) { return Modulo11(N(t.NossoNumero, 17), 9); }
std::string Livre104(const TgbTitulo& t) {
    std::string n = NN(t, 17);
    const auto& c = *t.Cedente;
    // Both forms occupy seven positions: a seven-digit code stands alone, a six-digit one brings
    // its check digit. The fixed width keeps the pieces after it in place.
    std::string cod = c.Cedente7posicoes ? N(c.CodigoCedente, 7) : N(c.CodigoCedente, 6) + N(c.DigitoCodigoCedente, 1);
    // The first two digits of the number are moved between its three-digit groups.
    // "14000123456789012" becomes "000", "1", "123", "4", "456789012". NN has padded the number to
    // 17, which keeps these offsets in range.
    std::string s = cod + n.substr(2, 3) + n.substr(0, 1) + n.substr(5, 3) + n.substr(1, 1) + n.substr(8, 9);
    // This digit closes the field and covers the 24 positions before it. The number's own digit
    // from Dv104 appears on the slip but not here.
    return s + Modulo11(s, 9);
}
// Boleto104 assigns the result unconditionally, so a species missing from this list prints as
// empty and replaces any text the caller had.
std::string Especie104(TEspecieDocumento e) {
    switch (e) {
        case edApoliceSeguro: return "AP";
        case edCheque: return "CH";
        case edDuplicataMercantil: return "DM";
        case edDuplicataMercantialIndicacao: return "DMI";
        case edDuplicataRural: return "DR";
        case edDuplicataServico: return "DS";
        case edDuplicataServicoIndicacao: return "DSI";
        case edFatura: return "FAT";
        case edLetraCambio: return "LC";
        case edMensalidadeEscolar: return "ME";
        case edNotaCreditoComercial: return "NCC";
        case edNotaCreditoExportacao: return "NCE";
        case edNotaCreditoIndustrial: return "NCI";
        case edNotaCreditoRural: return "NCR";
        case edNotaDebito: return "ND";
        case edNotaPromissoria: return "NP";
        case edNotaPromissoriaRural: return "NPR";
        case edNotaSeguro: return "NS";
        case edParcelaConsorcio: return "PC";
        case edRecibo: return "RC";
        case edTriplicataMercantil: return "TM";
        case edTriplicataServico: return "TS";
        default: return "";
    }
}
void Boleto104(const TgbTitulo& t, Textos& x) {
    const auto& c = *t.Cedente;
    // Follows the same Cedente7posicoes flag as the free field, so the printed code has the width
    // encoded in the bar code. The digit is shown in both forms.
    x.ag = N(Ag(t), 4) + "/" + N(c.CodigoCedente, c.Cedente7posicoes ? 7 : 6) + "-" + c.DigitoCodigoCedente;
    x.nn = N(t.NossoNumero, 17) + "-" + Dv(t);
    x.cart = Esq(t.Carteira, 2);
    x.esp = Especie104(t.EspecieDocumento);
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 246, 212, 643, 224, 604 (rule A) ----------------------------------------------------
void Boleto246(const TgbTitulo& t, Textos& x) {
    // Serves both 246 and 212; a change for one of them alone needs a separate function in its
    // table row.
    const auto& c = *t.Cedente;
    x.ag = N(Ag(t), 5) + "/" + N(c.CodigoCedente, 8) + c.DigitoCodigoCedente;
    x.nn = N(Ag(t), 4) + N(Conta(t).DigitoAgencia, 1) + "/" + N(t.Carteira, 3) + "/" + N(t.NossoNumero, 10) + "-" + Dv(t);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}
void Boleto643(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "/" + N(t.Cedente->CodigoCedente, 7);
    // The check digit follows the number without a hyphen here, unlike in the other rule A
    // layouts.
    x.nn = N(Ag(t), 4) + "/" + N(t.Carteira, 3) + "/" + N(t.NossoNumero, 10) + Dv(t);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Conta(t).UsoBanco;
}
void Boleto224(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "/" + N(t.Cedente->CodigoCedente, 9) + t.Cedente->DigitoCodigoCedente;
    x.nn = N(Ag(t), 4) + "/" + N(t.Carteira, 3) + "/" + N(t.NossoNumero, 10) + "-" + Dv(t);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Conta(t).UsoBanco;
}
void Boleto604(const TgbTitulo& t, Textos& x) {
    const auto& c = *t.Cedente;
    x.ag = N(Ag(t), 4) + N(Conta(t).DigitoAgencia, 1) + "/" + N(c.CodigoCedente, 8) + N(c.DigitoCodigoCedente, 1);
    x.nn = N(Ag(t), 4) + N(Conta(t).DigitoAgencia, 1) + "/" + N(t.Carteira, 3) + "/" + N(t.NossoNumero, 10) + "-" + Dv(t);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 021 and its ASBACE key --------------------------------------------------------------
std::string Dv021(const TgbTitulo& t) {
    // Gives two digits. The second is computed over the number with the first already attached, so
    // their order can't be swapped.
    std::string nn = N(t.NossoNumero, 8);
    std::string d1 = Modulo11(nn, 9);
    return d1 + Modulo11(nn + d1, 10);
}
std::string Livre021(const TgbTitulo& t) {
    const auto& cb = Conta(t);
    // The key has 23 digits, 8+11+1+3, ending in the bank's own code. Account number and digit are
    // joined before the cut, so the first 11 characters of the pair are kept and shorter ones are
    // zero-filled.
    std::string k = NN(t, 8) + N(Copy(cb.NumeroConta + cb.DigitoConta, 1, 11), 11) + "4" + "021";
    int soma = 0, peso = 2;
    // Runs from the last digit to the first. Testing before decrementing lets the unsigned index
    // stop at zero without wrapping into the loop body.
    for (auto i = k.size(); i-- > 0;) {
        int p = ValorDigito(k[i], k) * peso;
        // Products above 9 lose 9, the same as adding their two digits: 7 times 2 is 14 and counts
        // as 5.
        soma += p > 9 ? p - 9 : p;
        peso = peso == 2 ? 1 : 2;
    }
    // A sum of 37 gives 3; a multiple of 10 gives 0, since 10 would not fit one position.
    int k1 = soma % 10 == 0 ? 0 : 10 - soma % 10;
    int k2 = 0;
    // A remainder of 1 moves the first digit on; one step always clears it.
    for (int tentativas = 0; tentativas < 10; ++tentativas) {
        // The second digit covers the first, so the remainder must be recomputed after each change
        // of k1.
        int r = std::stoi(Modulo11(k + std::to_string(k1), 7, true));
        if (r == 1) {
            // The remainder 1 would need a second digit of 10. The modulo keeps k1 to one
            // position, turning 9 into 0.
            k1 = (k1 + 1) % 10;
            continue;
        }
        // Remainder 4 gives 7, and remainder 0 gives 0 in place of 11.
        k2 = r == 0 ? 0 : 11 - r;
        break;
    }
    return k + std::to_string(k1) + std::to_string(k2);
}
void Boleto021(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "/" + N(t.Cedente->CodigoCedente, 11) + "-" + t.Cedente->DigitoCodigoCedente;
    x.nn = N(t.NossoNumero, 8) + "-" + Dv(t);
    x.cart = N(t.Carteira, 2);
    x.esp = "DM";
    x.uso = Trim(Conta(t).UsoBanco);
}

// ---- 329, 457, 094 (rule P) -------------------------------------------------------------
std::string Livre329(const TgbTitulo& t) {
    // Shared by 329 and 457. The rule P digit is left out, and a fixed zero completes 4+2+11+7+1.
    return N(Ag(t), 4) + N(t.Carteira, 2) + NN(t, 11) + N(Conta(t).NumeroConta, 7) + "0";
}
void Boleto329(const TgbTitulo& t, Textos& x) {
    // The width grows with the code, so one longer than seven characters prints in full instead of
    // losing its first digits.
    x.ag = N(Ag(t), 4) + "/" + N(t.Cedente->CodigoCedente, W(t)) + "-" + t.Cedente->DigitoCodigoCedente;
    x.nn = N(Copy(t.NossoNumero, 1, 11), 11) + "-" + Dv(t);
    x.cart = N(t.Carteira, 3);
    x.esp = "DM";
    x.uso = UsoAte7(t, x.uso);
}
void Boleto457(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "-" + Conta(t).DigitoAgencia + "/" + N(t.Cedente->CodigoCedente, W(t)) + "-" +
           t.Cedente->DigitoCodigoCedente;
    x.nn = N(t.Carteira, 2) + "/" + N(t.NossoNumero, 11) + "-" + Dv(t);
    x.cart = N(t.Carteira, 2);
    x.esp = "DM";
    x.uso = Conta(t).UsoBanco;
}
std::string Livre094(const TgbTitulo& t) {
    // Opens with the assignor code in 12 positions and carries neither agency nor account:
    // 12+10+2+1.
    return N(t.Cedente->CodigoCedente, 12) + NN(t, 10) + N(t.Carteira, 2) + "3";
}
void Boleto094(const TgbTitulo& t, Textos& x) {
    x.ag = N(Ag(t), 4) + "-" + Conta(t).DigitoAgencia + "/" + N(t.Cedente->CodigoCedente, W(t)) + "-" +
           t.Cedente->DigitoCodigoCedente;
    // A number of up to ten characters passes through Copy unchanged and is then zero-filled to
    // ten.
    x.nn = N(Copy(t.NossoNumero, 1, 10), 10) + "-" + Dv(t);
    x.cart = N(t.Carteira, 2);
    x.esp = "DM";
    x.uso = UsoAte7(t, x.uso);
}

// ---- the table ---------------------------------------------------------------------------
enum class Arquivos { Falso, Mensagem, Cnab400Itau, Caixa };

// One row holds what sets a bank apart; BancoPorTabela supplies the virtual methods around it.
// Plain function pointers let rows share a rule and keep the table constexpr.
struct RegraBanco {
    const char* codigo;
    const char* nome;
    // Chooses what happens on remittance and return files: Falso reports false, Mensagem throws a
    // message naming the bank, and the other two hand over to a file layout.
    Arquivos arquivos;
    std::string (*digito)(const TgbTitulo&);
    std::string (*livre)(const TgbTitulo&);
    void (*boleto)(const TgbTitulo&, Textos&);
};

// The code becomes part of the registered class name and the row order is the order of
// registration. Adding a row is enough to register another bank, since the count is taken from the
// array.
constexpr RegraBanco kBancos[] = {
    {"707", "DAYCOVAL", Arquivos::Falso, DvRegraA, LivreRegraA, Boleto707},
    {"237", "BRADESCO S.A.", Arquivos::Falso, Dv237, Livre237, Boleto237},
    {"001", "Banco do Brasil SA", Arquivos::Mensagem, Dv001, Livre001, Boleto001},
    {"004", "BANCO DO NORDESTE", Arquivos::Mensagem, Dv004, Livre004, Boleto004},
    {"275", "Banco Real S.A.", Arquivos::Mensagem, Dv275, Livre275, Boleto275},
    {"356", "Banco Real ABN AMRO", Arquivos::Mensagem, Dv275, Livre356, Boleto356},
    {"033", "Santander", Arquivos::Mensagem, Dv033, Livre033, Boleto033},
    {"341", "Banco Itaú S.A.", Arquivos::Cnab400Itau, Dv341, Livre341, Boleto341},
    {"453", "BANCO RURAL", Arquivos::Mensagem, Dv453, Livre453, Boleto453},
    {"422", "Banco Safra", Arquivos::Mensagem, Dv422, Livre422, Boleto422},
    {"399", "HSBC", Arquivos::Mensagem, Dv399, Livre399, Boleto399},
    {"479", "Bank Boston", Arquivos::Mensagem, Dv479, Livre479, Boleto479},
    {"409", "UNIBANCO", Arquivos::Mensagem, Dv409, Livre409, Boleto409},
    {"347", "SUDAMERIS", Arquivos::Mensagem, Dv347, Livre347, Boleto347},
    {"653", "Banco Indusval S. A. - Voiter", Arquivos::Cnab400Itau, Dv653, Livre653, Boleto653},
    {"745", "CITIBANK", Arquivos::Mensagem, Dv745, Livre745, Boleto745},
    {"748", "SICREDI", Arquivos::Falso, Dv748, Livre748, Boleto748},
    {"756", "SICOOB", Arquivos::Falso, Dv756, Livre756, Boleto756},
    {"104", "Caixa Econ. Federal", Arquivos::Caixa, Dv104, Livre104, Boleto104},
    {"246", "ABC do Brasil", Arquivos::Mensagem, DvRegraA, LivreRegraA, Boleto246},
    {"212", " Banco Original S/A", Arquivos::Mensagem, DvRegraA, LivreRegraA, Boleto246},
    {"643", "Banco Pine S/A", Arquivos::Mensagem, DvRegraA, LivreRegraA, Boleto643},
    {"224", "BANCO FIBRA", Arquivos::Falso, DvRegraA, LivreRegraA, Boleto224},
    {"021", "BANESTES", Arquivos::Mensagem, Dv021, Livre021, Boleto021},
    {"604", "BANCO INDUSTRIAL DO BRASIL", Arquivos::Mensagem, DvRegraA, LivreRegraA, Boleto604},
    {"329", "QI SCD", Arquivos::Falso, DvP11, Livre329, Boleto329},
    {"457", "UY3", Arquivos::Falso, DvP11, Livre329, Boleto457},
    {"094", "Banco FINAXIS", Arquivos::Falso, DvP10, Livre094, Boleto094},
};

// One class stands in for all the banks: each instance is bound to a row and forwards to that
// row's functions. It holds no other state, so its methods depend only on the row and their
// arguments.
class BancoPorTabela : public TgbBancoClasse {
public:
    explicit BancoPorTabela(const RegraBanco& r) : r_(r) {}
    std::string GetNomeBanco() const override { return r_.nome; }
    std::string CalcularDigitoNossoNumero(const TgbTitulo& t) const override { return r_.digito(t); }
    std::string GetCampoLivreCodigoBarra(const TgbTitulo& t) const override { return r_.livre(t); }
    void FormatarBoleto(const TgbTitulo& t, std::string& ag, std::string& nn, std::string& cart,
                        std::string& esp, std::string& uso) const override {
        // The initialisers must follow the member order of Textos. All five are string references,
        // so a swapped pair would compile and print texts in each other's place.
        Textos x{ag, nn, cart, esp, uso};
        r_.boleto(t, x);
    }
    // A false result and an exception mean different things to the caller, so a row's Falso and
    // Mensagem aren't interchangeable.
    bool GerarRemessa(TgbCobranca& c, TgbLinhas& remessa) const override {
        switch (r_.arquivos) {
            case Arquivos::Falso: return false;
            // Passes the row's code and name, which lets 341 and 653 share one layout.
            case Arquivos::Cnab400Itau: return GerarRemessaCnab400Itau(c, remessa, r_.codigo, r_.nome);
            case Arquivos::Caixa: return GerarRemessa104(c, remessa);
            // Leaves the switch for the throw below; the other values have returned by then.
            case Arquivos::Mensagem: break;
        }
        throw core::Exception(Mensagem("Geração de arquivo remessa não está disponível para o banco %s - %s",
                                       {r_.codigo, r_.nome}));
    }
    // Follows the same row setting as GerarRemessa, so a bank supports both file directions or
    // neither.
    bool LerRetorno(TgbCobranca& c, const LinhasRetorno& retorno) const override {
        switch (r_.arquivos) {
            case Arquivos::Falso: return false;
            case Arquivos::Cnab400Itau: return LerRetornoCnab400Itau(c, retorno, r_.codigo, r_.nome);
            case Arquivos::Caixa: return LerRetorno104(c, retorno);
            case Arquivos::Mensagem: break;
        }
        throw core::Exception(Mensagem("Processamento de arquivo retorno não está disponível para o banco %s - %s",
                                       {r_.codigo, r_.nome}));
    }
private:
    // Held by reference, so the row must outlive the object. Entries of kBancos do, having static
    // storage; a temporary row would not.
    const RegraBanco& r_;
};

// Carries the row index in the type, giving each bank an ordinary function without captures whose
// address can be registered as its factory.
template <std::size_t I>
std::unique_ptr<TgbBancoClasse> Criar() {
    return std::make_unique<BancoPorTabela>(kBancos[I]);
}

// The comma fold runs from left to right, which makes registration follow the table, with names
// such as "TgbBanco707".
template <std::size_t... I>
void RegistrarTodos(std::index_sequence<I...>) {
    (RegistrarBanco(std::string("TgbBanco") + kBancos[I].codigo, &Criar<I>), ...);
}

}  // namespace

// Nothing in the table registers itself at program start, so this has to run before these bank
// classes can be looked up by name.
void RegistrarBancosEmbarcados() {
    RegistrarTodos(std::make_index_sequence<std::size(kBancos)>{});
}

}  // namespace bankslip
