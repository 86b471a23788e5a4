// "Venda (Matricial)": the orders as a row-and-column text print for dot-matrix printers, 80
// columns, one block of 29 rows per order, one or two blocks per page.
#include <QString>

#include "platform/core/DateTime.h"
#include "platform/core/Number.h"
#include "sales/prints/U_DigitacaoPedidoParametroRelatorio.h"

namespace {

// The rows of a block: items from row s+10 (s+11 after a page break) down to kUltimaLinhaItem;
// the continuation mark stands alone on the row after it; the closing lines follow.
constexpr int kPrimeiraLinhaItem = 10;
constexpr int kUltimaLinhaItem = 26;
constexpr int kLinhaContinua = 27;
constexpr int kLinhaFechamento1 = 28;
constexpr int kLinhaFechamento2 = 29;

// The printer prints plain ASCII: accented letters lose their accent.
std::string SemAcentos(const std::string& texto) {
    const QString s = QString::fromStdString(texto).normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c.category() != QChar::Mark_NonSpacing) r.append(c);
    return r.toStdString();
}

// The first n characters (not bytes).
std::string Primeiros(const std::string& texto, int n) { return QString::fromStdString(texto).left(n).toStdString(); }

}  // namespace

void TF_DigitacaoPedidoParametroRelatorio::ImprimeMatricial() {
    RDprint1.TamanhoQteColunas = 80;
    RDprint1.TamanhoQteLPP = print::LinesPerInch::Seis;
    RDprint1.FonteTamanhoPadrao = print::CharSize::S10cpp;
    RDprint1.Orientacao = print::Orientation::Portrait;
    RDprint1.TamanhoQteLinhas = RadioGroup2->ItemIndex() == kDoisPorPagina ? 66 : 33;
    RDprint1.MargemEsquerdaMm = 10;
    RDprint1.MargemSuperiorMm = 10;
    RDprint1.Titulo = "Impressão de Pedidos";
    RDprint1.ReduzParaCaber = true;
    RDprint1.Abrir();
    int s = 1;
    vQtdePedidos = 1;
    for (Q_Pedidos.First(); !Q_Pedidos.Eof(); Q_Pedidos.Next()) {
        ImprimeBlocoPedido(s);
        if (RadioGroup2->ItemIndex() == kUmPorPagina) {
            RDprint1.Novapagina();
            s = 1;
        } else if (vQtdePedidos < 2) {
            s = 35;
        } else {
            RDprint1.Novapagina();
            vQtdePedidos = 0;
            s = 1;
        }
        ++vQtdePedidos;
    }
    RDprint1.Fechar();
}

void TF_DigitacaoPedidoParametroRelatorio::ImprimeBlocoPedido(int s) {
    print::RowColumnPrinter& p = RDprint1;
    auto imp = [&p](int linha, int coluna, const std::string& texto) { p.Imp(linha, coluna, SemAcentos(texto)); };
    auto impD = [&p](int linha, int coluna, const std::string& texto) { p.ImpD(linha, coluna, SemAcentos(texto), {}); };
    auto campo = [this](const char* nome) { return Q_Pedidos.FieldByName(nome).AsString(); };
    auto regua = [&p](int linha) { p.Linha(linha, 1, 80); };

    imp(s + 1, 2, "PEDIDO " + campo("NUMERO_PEDIDO"));
    impD(s + 1, 80, "DATA " + core::FormatDateTime("dd/mm/yyyy", Q_Pedidos.FieldByName("DATA_EMISSAO").AsDateTime()));
    regua(s + 2);
    imp(s + 3, 2, Primeiros("CLIENTE    " + campo("CODIGO_CLIENTE") + " - " + campo("NOME_CLIENTE"), 49));
    imp(s + 3, 50, Primeiros("VENDEDOR " + campo("NOME_FANTASIA_REPRESENTANTE"), 40));
    imp(s + 4, 2, "ENDERECO   " + campo("CLIENTE_ENDERECO_NUMERO"));
    imp(s + 4, 50, "BAIRRO   " + campo("CLIENTE_BAIRRO"));
    imp(s + 5, 2, "CIDADE     " + campo("CLIENTE_CIDADE") + "-" + campo("CLIENTE_UF"));
    imp(s + 5, 50, "FONE     " + campo("FONE_CLIENTE"));
    imp(s + 6, 2, "COND PAGTO " + campo("DESCRICAO_CONDICAO_PAGAMENTO") + " - " + campo("ESPECIE_COBRANCA"));
    regua(s + 7);
    imp(s + 8, 2, "PRODUTO");
    imp(s + 8, 10, "DESCRIÇÃO");
    imp(s + 8, 52, "UNID.");
    imp(s + 8, 60, "QTDE");
    impD(s + 8, 80, "UNITÁRIO");
    regua(s + 9);

    AbreItens(Q_Pedidos.FieldByName("SEQUENCIAL_PEDIDO").Value());
    int linha = s + kPrimeiraLinhaItem;
    for (Q_ItemPedido.First(); !Q_ItemPedido.Eof(); Q_ItemPedido.Next()) {
        if (linha > s + kUltimaLinhaItem) {
            impD(s + kLinhaContinua, 80, "**Continua**");
            p.Novapagina();
            linha = s + kPrimeiraLinhaItem + 1;
        }
        const bool quatroDecimais = Q_ItemPedido.FieldByName("QTDE_DECIMAL").AsFloat() >= 3;
        imp(linha, 2, Q_ItemPedido.FieldByName("CODIGO_PRODUTO").AsString());
        imp(linha, 10, Primeiros(Q_ItemPedido.FieldByName("NOME").AsString(), 40));
        imp(linha, 52, Q_ItemPedido.FieldByName("TIPO_UNIDADE_MEDIDA_PRODUTO").AsString());
        imp(linha, 60, core::FormatFloat(",0.00#", Q_ItemPedido.FieldByName("QUANTIDADE").AsFloat()));
        impD(linha, 80, core::FormatFloat(quatroDecimais ? ",0.0000#" : ",0.00#", Q_ItemPedido.FieldByName("VALOR_UNITARIO").AsFloat()));
        ++linha;
    }
    imp(s + kLinhaFechamento1, 3, "FAVOR CONFERIR A MERCADORIA NO ATO DA ENTREGA");
    imp(s + kLinhaFechamento2, 3, "NAO ACEITAREMOS RECLAMACOES POSTERIORES");
}
