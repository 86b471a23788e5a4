#include "sales/rules/PrecoItemPedido.h"

#include "frame/Rotinas.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Number.h"
#include "platform/db/oracle/Decimal.h"

namespace preco_item {
namespace {

constexpr const char* kMascaraPreco = "###,###,##0.0000";

// The client rounds ties to even; the database's ROUND would round them away from zero.
double Quatro(double valor) { return ArredondaDecimais(4, valor); }

std::string Legenda(const char* origem, double precoTabela) {
    return std::string(origem) + " - Valor Tabela: " + core::FormatFloat(kMascaraPreco, precoTabela);
}

int Inteiro(const core::Variant& v, int seNulo) { return v.isNullOrEmpty() ? seNulo : static_cast<int>(v.toInt64()); }

}  // namespace

PrecoItem DecidePrecoItem(const PrecosProduto& p) {
    const double minimo = Quatro(p.minimo), tabela = Quatro(p.tabela), liberado = Quatro(p.liberado),
                 promocao = Quatro(p.promocao), acordo = Quatro(p.acordo);
    PrecoItem r;
    r.precoTabela = minimo > 0 ? minimo : tabela;
    bool liberadoVale = false;
    if (liberado > 0) {
        r.legenda = Legenda("(*Preço Liberado*)", r.precoTabela);
        r.preco = liberado;
        r.origem = OrigemPreco::Liberado;
        liberadoVale = true;
    } else if (promocao > 0) {
        r.legenda = Legenda("(*Preço Promocional*)", r.precoTabela);
        r.preco = promocao;
        r.origem = OrigemPreco::Promocao;
    }
    if (r.preco == 0) {
        r.legenda.clear();
        r.preco = r.precoTabela;
        r.origem = minimo > 0 ? OrigemPreco::Minimo : OrigemPreco::Tabela;
    }
    if (acordo > 0 && !liberadoVale) {
        r.legenda = Legenda("(*Acordo Comercial sobre Preço Tabela*)", r.precoTabela);
        r.preco = acordo;
        r.origem = OrigemPreco::Acordo;
    }
    return r;
}

double LeMedia(const std::string& legendaMedia) {
    // The caption carries thousand separators (",0.000"), which the number reader refuses.
    std::string texto;
    for (char c : legendaMedia)
        if (c != core::Settings().thousandSeparator) texto += c;
    double media = 0;
    return core::TryStrToFloat(texto, media) ? media : 0;
}

double MediaParaPreco(const std::string& legendaMedia) {
    const double media = LeMedia(legendaMedia);
    return media > 0 ? media : 1;
}

PesoQuantidade PesoParaPreco(bool qtdeNegociadaMix, const std::string& tipoUnidadeMedida, double quantidade,
                             double media, double totalQuantidadeItem, double quantidadePrevistaPedido) {
    PesoQuantidade r;
    if (qtdeNegociadaMix) {
        r.quantidadePrevista = totalQuantidadeItem > quantidadePrevistaPedido ? totalQuantidadeItem : quantidadePrevistaPedido;
        return r;
    }
    r.peso = tipoUnidadeMedida == "P" ? quantidade : quantidade * media;
    return r;
}

bool PrecoDoUsuarioPrevalece(const SituacaoItem& s) { return s.alteraPreco && !s.condicaoDescontoAcrescer; }

bool RecalculaNaSaidaProduto(const SituacaoItem& s) {
    if (s.qtdeNegociadaPorItem) return true;
    if (s.inserindo) return !PrecoDoUsuarioPrevalece(s);
    if (!PrecoDoUsuarioPrevalece(s) && s.valorUnitarioNulo) return true;
    return s.produtoAlterado;
}

bool RecalculaNaSaidaQuantidade(const SituacaoItem& s) {
    if (s.qtdeNegociadaPorItem) return true;
    if (s.inserindo) return s.exigeQtdeAuxiliar && !PrecoDoUsuarioPrevalece(s);
    return !PrecoDoUsuarioPrevalece(s) && s.valorUnitarioNulo;
}

bool ComissaoNulaRecusada(const core::Variant& utilizaComissaoPedido, const core::Variant& idTipoComissao,
                          const core::Variant& composicao) {
    return Inteiro(utilizaComissaoPedido, -1) == 0 && !idTipoComissao.isNullOrEmpty() && composicao.toString() != "R";
}

std::string RecusaComissao(const core::Variant& permiteVisualizar, const core::Variant& modoAlteracao, double valor,
                           double comissaoProposta) {
    if (Inteiro(permiteVisualizar, 0) != 1) return {};
    switch (Inteiro(modoAlteracao, -1)) {
    case 1:
        if (valor > comissaoProposta) return "Usuário não possui permissão para aumentar o percentual de comissão!";
        return {};
    case 0:
        if (valor < comissaoProposta) return "Usuário não possui permissão para reduzir o percentual de comissão!";
        return {};
    default:
        return {};
    }
}

namespace {

using db::oracle::ArithOp;
using db::oracle::Decimal;
using db::oracle::NumberValue;

// A field's value read as the decimal it stands for (the shortest that reads back as it).
NumberValue Exato(double valor) {
    const auto d = db::oracle::DecimalOf(valor);
    return d ? db::oracle::ToValue(*d) : NumberValue(false, 0, valor);
}

Decimal DecimalDe(const NumberValue& v) {
    if (v.isLong) return v.exact;
    if (v.isInteger) return db::oracle::DecimalOf(v.integer);
    return db::oracle::DecimalOf(v.real).value_or(Decimal{});
}

// Delphi's Round to the cent: ties go to the even cent.
double CentavoPar(const Decimal& d) {
    if (d.scale <= 2) return db::oracle::ToValue(d).toDouble();
    __int128 divisor = 1;
    for (int i = 2; i < d.scale; ++i) divisor *= 10;
    __int128 centavos = d.mantissa / divisor;
    const __int128 resto = d.mantissa % divisor;
    const __int128 dobro = (resto < 0 ? -resto : resto) * 2;
    if (dobro > divisor || (dobro == divisor && centavos % 2 != 0)) centavos += d.mantissa < 0 ? -1 : 1;
    return db::oracle::ToValue(Decimal{centavos, 2}).toDouble();
}

}  // namespace

double ValorTotalItem(double unitario, double quantidade, bool porQuilo, double peso, double desconto,
                      bool arredondaCentavo) {
    NumberValue base = db::oracle::Arith(ArithOp::Mul, Exato(unitario), Exato(quantidade));
    if (porQuilo) base = db::oracle::Arith(ArithOp::Mul, base, Exato(peso));
    const NumberValue fracao = db::oracle::Arith(ArithOp::Div, Exato(desconto), Exato(100));
    const NumberValue total =
        db::oracle::Arith(ArithOp::Sub, base, db::oracle::Arith(ArithOp::Mul, fracao, base));
    return arredondaCentavo ? CentavoPar(DecimalDe(total)) : total.toDouble();
}

}  // namespace preco_item
