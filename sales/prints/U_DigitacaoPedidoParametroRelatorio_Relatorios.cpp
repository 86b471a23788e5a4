// The three banded reports of the order print: Venda (Report1), Distribuição (Report2) and
// model B (RepModeloB). A4, one group per order (NUMERO_PEDIDO) over Q_Pedidos, the items in a
// subreport over Q_ItemPedido reopened by each order's header.
#include <QImage>
#include <cctype>

#include "frame/U_ORVEK.h"
#include "platform/core/Number.h"
#include "sales/prints/U_DigitacaoPedidoParametroRelatorio.h"

namespace {

using report::Align;
using report::Rect;

constexpr const char* kDivergencia = "* Divergência: Favor Verificar ! Produto com problemas cadastrais (Ex: Grupo de ICMS)";
constexpr const char* kQuantidade = "#,0.000;(#,0.000)";
constexpr const char* kValor = "#,0.00;(#,0.00)";

// "99.999.999/9999-99": a CNPJ kept as bare digits is shown with its mask; any other text as is.
std::string MascaraCnpj(const std::string& texto) {
    if (texto.size() != 14) return texto;
    for (char c : texto)
        if (!std::isdigit(static_cast<unsigned char>(c))) return texto;
    return texto.substr(0, 2) + "." + texto.substr(2, 3) + "." + texto.substr(5, 3) + "/" + texto.substr(8, 4) + "-" + texto.substr(12, 2);
}

report::Label& Rotulo(report::Band& b, const std::string& nome, Rect r, const std::string& texto, double pontos = 8) {
    auto& l = b.addLabel(nome, r, texto);
    l.font.pointSize = pontos;
    l.font.bold = true;
    return l;
}

report::DataText& Campo(report::Band& b, const std::string& nome, Rect r, const std::string& campo, const std::string& formato = {},
                        Align alinhamento = Align::Left, double pontos = 8) {
    auto& d = b.addDataText(nome, r, campo);
    d.displayFormat = formato;
    d.align = alinhamento;
    d.font.pointSize = pontos;
    return d;
}

// A caption and its field on one line of an order header.
void Par(report::Band& b, const std::string& nome, double x, double y, double largRotulo, double largCampo, const std::string& rotulo,
         const std::string& campo) {
    Rotulo(b, "lbl" + nome, Rect{x, y, largRotulo, 4.5}, rotulo);
    if (campo == "CNPJ_EMPRESA" || campo == "CGC_CLIENTE") {
        b.add<report::ComputedText>("txt" + nome, Rect{x + largRotulo, y, largCampo, 4.5},
                                    [campo](const report::RowView& row) { return MascaraCnpj(row.text(campo)); })
            .font.pointSize = 8;
        return;
    }
    Campo(b, "txt" + nome, Rect{x + largRotulo, y, largCampo, 4.5}, campo);
}

struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;
    const char* formato;  // empty: the field's text
    Align alinhamento;
    bool soma;
};

constexpr double kFolga = 0.8;

// One item column per row: heading in the subreport's column header, the field in its detail,
// the total in its summary when asked.
void Colunas(report::Report& sub, const Coluna* colunas, int n, double pontos) {
    double x = 0;
    sub.columnHeader().height = 5;
    sub.detail().height = 4.5;
    sub.summary().height = 6;
    for (int i = 0; i < n; ++i) {
        const Coluna& c = colunas[i];
        // A gap of kFolga on each side of a column: a right-aligned heading never runs into
        // the left-aligned one after it.
        const double xi = x + kFolga, li = c.largura - 2 * kFolga;
        auto& t = Rotulo(sub.columnHeader(), std::string("hdr") + c.campo, Rect{xi, 0.5, li, 4}, c.titulo, pontos);
        t.align = c.alinhamento;
        if (std::string(c.campo) != "#") Campo(sub.detail(), std::string("det") + c.campo, Rect{xi, 0, li, 4.5}, c.campo, c.formato, c.alinhamento, pontos);
        if (c.soma) {
            auto& a = sub.summary().add<report::Aggregate>(std::string("sum") + c.campo, Rect{xi, 1, li, 4.5},
                                                           report::AggregateKind::Sum, c.campo);
            a.displayFormat = c.formato;
            a.align = Align::Right;
            a.font.pointSize = pontos;
            a.font.bold = true;
        }
        x += c.largura;
    }
    Rotulo(sub.summary(), "lblTotal", Rect{0, 1, 20, 4.5}, "TOTAL", pontos);
    sub.summary().add<report::Line>("linTotal", Rect{0, 0.5, x, 0});
}

}  // namespace

// Page header, footer and the before-print rules every report of the dialog shares.
void TF_DigitacaoPedidoParametroRelatorio::PreparaRelatorio(report::Report& r) {
    r.title = "Pedidos de Venda";
    r.pageHeader().height = 16;
    auto& logo = r.pageHeader().add<report::Image>("imgLogo", Rect{0, 0, 40, 14});
    auto& titulo = Rotulo(r.pageHeader(), "lblTitulo", Rect{45, 3, 100, 8}, "Pedidos de Venda", 14);
    titulo.align = Align::Center;
    r.pageHeader().add<report::Line>("linCabecalho", Rect{0, 15, r.page.usableWidth(), 0});
    r.pageFooter().height = 6;
    r.pageFooter().add<report::Line>("linRodape", Rect{0, 0.5, r.page.usableWidth(), 0});
    Rotulo(r.pageFooter(), "lblSoftware", Rect{0, 1, 50, 4.5}, "CORVANTA Software", 7);
    auto& quando = r.pageFooter().addSysData("sysData", Rect{60, 1, 50, 4.5}, report::SysVar::DateTime);
    quando.font.pointSize = 7;
    auto& pagina = r.pageFooter().addSysData("sysPagina", Rect{150, 1, 40, 4.5}, report::SysVar::PageNumber);
    pagina.text = "Página: ";
    pagina.align = Align::Right;
    pagina.font.pointSize = 7;

    r.setRowSource(&pedidos_);
    report::Group& g = r.addGroup("NUMERO_PEDIDO");
    r.detail().height = 0;

    report::Image* imagem = &logo;
    r.beforePrint = [this, imagem, &g](report::Report&) {
        g.newPage = false;
        // The logo is read once per dialog; any failure leaves the picture empty.
        if (!logoCarregado_) {
            logoCarregado_ = true;
            try {
                if (auto l = RetornaLogotipoEmpresa()) imagem->picture = *l;
            } catch (...) {
            }
        }
        vQtdePedidos = 1;
        g.newPage = RadioGroup2->ItemIndex() == kUmPorPagina;
    };
    g.header.beforePrint = [this](report::Band&, const report::RowView& row) {
        AbreItens(row.value("SEQUENCIAL_PEDIDO"));
        impressos_.insert(row.value("SEQUENCIAL_PEDIDO").toDouble());
        return true;
    };
    g.header.afterPrint = [this, &g](report::Band&) {
        ++vQtdePedidos;
        if (RadioGroup2->ItemIndex() != kDoisPorPagina) return;
        g.newPage = vQtdePedidos >= 3;
        if (g.newPage) vQtdePedidos = 1;
    };
}

void TF_DigitacaoPedidoParametroRelatorio::MontaRelatorioVenda(report::Report& r, bool modeloB) {
    PreparaRelatorio(r);
    report::Group& g = *r.groups().front();
    report::Band& h = g.header;
    const double y0 = 2;
    const double L = 5;
    const std::string num = modeloB ? "Ordem Entrega:" : "Ordem de Entrega:";
    Par(h, "NumeroPedido", 0, y0, 28, 22, "Número Pedido:", "NUMERO_PEDIDO");
    Par(h, "Romaneio", 52, y0, 20, 20, "Romaneio:", "SEQUENCIAL_ROMANEIO");
    Par(h, "OrdemEntrega", 94, y0, 30, 15, num, "ORDEM_CARREGAMENTO");
    Par(h, "Situacao", 140, y0, 18, 32, "Situação:", "SITUACAO_PED");
    Par(h, "Empresa", 0, y0 + L, 20, 105, "Empresa:", "RAZAO_SOCIAL_EMPRESA");
    Par(h, "CnpjEmpresa", 130, y0 + L, 12, 48, "CNPJ:", "CNPJ_EMPRESA");
    Par(h, "Agente", 0, y0 + 2 * L, 20, 160, "Agente:", "RAZAO_SOCIAL_REPRESENTANTE");
    Par(h, "DataEmissao", 0, y0 + 3 * L, modeloB ? 16 : 25, 30, modeloB ? "Emissão:" : "Data Emissão:", "DATA_EMISSAO");
    Par(h, "DataEntrega", 70, y0 + 3 * L, 25, 30, "Data Entrega:", "DATA_ENTREGA");
    Par(h, "Cliente", 0, y0 + 4 * L, 20, 105, "Cliente:", "NOME_CLIENTE");
    Par(h, "CnpjCliente", 130, y0 + 4 * L, 12, 48, "CNPJ:", "CGC_CLIENTE");
    Par(h, "Endereco", 0, y0 + 5 * L, 20, 160, "Endereço:", "ENDERECO_CLIENTE");
    Par(h, "Cidade", 0, y0 + 6 * L, 20, 80, "Cidade:", "CLIENTE_CIDADE");
    Par(h, "Uf", 105, y0 + 6 * L, 10, 10, "UF:", "CLIENTE_UF");
    Par(h, "Cep", 130, y0 + 6 * L, 12, 30, "CEP:", "CLIENTE_CEP");
    Par(h, "Categoria", 0, y0 + 7 * L, 20, 160, "Categoria:", "DESCRICAO_CATEGORIA");
    Par(h, "TabelaPreco", 0, y0 + 8 * L, modeloB ? 30 : 25, 40, modeloB ? "Tabela de Preço:" : "Tabela Preço:", "DESCRICAO_TABELA_PRECO");
    Par(h, "CondicaoPgto", 72, y0 + 8 * L, 27, 30, "Condição Pgto:", "DESCRICAO_CONDICAO_PAGAMENTO");
    Par(h, "EspeciePgto", 130, y0 + 8 * L, 24, 36, "Espécie Pgto:", "DESCRICAO_ESPECIE_COBRANCA");
    h.height = y0 + 9 * L + 1;

    auto& sub = h.add<report::SubReport>("subItens", Rect{0, h.height - 0.5, r.page.usableWidth(), 10});
    report::Report& itens = sub.report();
    itens.setRowSource(&itens_);
    if (!modeloB) {
        static constexpr Coluna kVenda[] = {
            {"Produto", "CODIGO_PRODUTO", 16, "", Align::Left, false},
            {"Descrição", "NOME", 62, "", Align::Left, false},
            {"Quantidade", "QUANTIDADE", 20, kQuantidade, Align::Right, true},
            {"Peso", "PESO_LIQUIDO", 20, kQuantidade, Align::Right, true},
            {"Un.", "TIPO_UNIDADE", 10, "", Align::Left, false},
            {"Val.Unitário", "VALOR_UNITARIO", 22, "#,0.00", Align::Right, false},
            {"Valor Total", "VALOR_TOTAL", 32, kValor, Align::Right, true},
            {"Div", "PROBLEMA_CADASTRAL", 8, "", Align::Center, false},
        };
        Colunas(itens, kVenda, 8, 8);
    } else {
        // Widths that hold each heading at 6.5 points inside the columns' gaps.
        static constexpr Coluna kModeloB[] = {
            {"Item", "#", 8, "", Align::Left, false},
            {"Produto", "COD_NOME_PRODUTO", 35, "", Align::Left, false},
            {"Quantidade", "QUANTIDADE", 15, "#,0.00;(#,0.00)", Align::Right, false},
            {"", "TIPO_UNIDADE", 8, "", Align::Left, false},
            {"Valor Un.", "VALOR_UNITARIO", 14, "#,0.00", Align::Right, false},
            {"Total Produto", "VALOR_TOTAL", 18, kValor, Align::Right, true},
            {"ICMS (%)", "ALIQ_ICMS", 12, kValor, Align::Right, false},
            {"IPI (%)", "ALIQ_IPI", 10, kValor, Align::Right, false},
            {"Valor IPI", "VALOR_IPI", 13, kValor, Align::Right, true},
            {"Total Item", "TOTAL_ITEM", 18, kValor, Align::Right, true},
            {"Peso Bruto", "PESO_BRUTO", 15, kQuantidade, Align::Right, true},
            {"Peso Líquido", "PESO_LIQUIDO", 17, kQuantidade, Align::Right, true},
            {"Div", "PROBLEMA_CADASTRAL", 6, "", Align::Center, false},
        };
        Colunas(itens, kModeloB, 13, 6.5);
        // The running item number, two digits, from 1 in every order.
        auto contador = std::make_shared<int>(0);
        auto& item = itens.detail().add<report::ComputedText>("detItem", Rect{0, 0, 8, 4.5}, [contador](const report::RowView&) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d", ++*contador);
            return std::string(buf);
        });
        item.font.pointSize = 6.5;
        itens.beforePrint = [contador](report::Report&) { *contador = 0; };
        // Model B names the user who typed the order in its footer.
        auto& usuario = r.pageFooter().add<report::ComputedText>(
            "txtUsuario", Rect{110, 1, 40, 4.5}, [](const report::RowView& row) { return "Usuário: " + row.text("USUARIO_DIGITACAO"); });
        usuario.font.pointSize = 7;
    }
    // The unit price shows four decimals for every item of an order priced with three or more.
    report::DataText* preco = itens.detail().findAs<report::DataText>("detVALOR_UNITARIO");
    itens.detail().beforePrint = [preco](report::Band&, const report::RowView& row) {
        preco->displayFormat = row.value("QTDE_DECIMAL").toDouble() < 3 ? "#,0.00" : "#,0.0000";
        return true;
    };

    // The note goes above the observations: they grow with their text (several observations
    // take several lines), and nothing below a growing text moves with it.
    report::Band& f = g.footer;
    auto& nota = f.addLabel("lblDivergencia", Rect{0, 1, r.page.usableWidth(), 4.5}, kDivergencia);
    nota.font.pointSize = 8;
    nota.font.bold = true;
    auto& rotulo = Rotulo(f, "lblObservacoes", Rect{0, 6, 30, 4.5}, "Observações");
    auto& obs = Campo(f, "txtObservacoes", Rect{0, 11, r.page.usableWidth(), 5}, "OBSERVACOES_CONCATENADAS");
    obs.wordWrap = true;
    obs.autoStretch = true;
    f.height = 17;
    // Each order shows the note when one of its own items has a registration problem; without
    // it the observations move up into its place.
    report::Label* notaPtr = &nota;
    report::Label* rotuloPtr = &rotulo;
    report::DataText* obsPtr = &obs;
    f.beforePrint = [this, notaPtr, rotuloPtr, obsPtr](report::Band& banda, const report::RowView&) {
        notaPtr->visible = PedidoTemDivergencia();
        const double desce = notaPtr->visible ? 5 : 0;
        rotuloPtr->rect.top = 1 + desce;
        obsPtr->rect.top = 6 + desce;
        banda.height = 12 + desce;
        return true;
    };
}

void TF_DigitacaoPedidoParametroRelatorio::MontaRelatorioDistribuicao() {
    report::Report& r = Report2;
    PreparaRelatorio(r);
    report::Group& g = *r.groups().front();
    report::Band& h = g.header;
    const double y0 = 2, L = 5;
    Par(h, "NumeroPedido", 0, y0, 28, 30, "Número Pedido:", "NUMERO_PEDIDO");
    Par(h, "Cliente", 0, y0 + L, 20, 160, "Cliente:", "NOME_CLIENTE");
    Par(h, "Cidade", 0, y0 + 2 * L, 20, 80, "Cidade:", "CLIENTE_CIDADE");
    Par(h, "Uf", 105, y0 + 2 * L, 10, 10, "UF:", "CLIENTE_UF");
    Par(h, "Cep", 130, y0 + 2 * L, 12, 30, "CEP:", "CLIENTE_CEP");
    Par(h, "DataEmissao", 0, y0 + 3 * L, 25, 30, "Data Emissão:", "DATA_EMISSAO");
    Par(h, "DataEntrega", 62, y0 + 3 * L, 25, 30, "Data Entrega:", "DATA_ENTREGA");
    Par(h, "DataEmbarque", 124, y0 + 3 * L, 28, 30, "Data Embarque:", "DATA_FATURAMENTO");
    h.height = y0 + 4 * L + 1;
    auto& sub = h.add<report::SubReport>("subItens", Rect{0, h.height - 0.5, r.page.usableWidth(), 10});
    report::Report& itens = sub.report();
    itens.setRowSource(&itens_);
    static constexpr Coluna kDistribuicao[] = {
        {"Produto", "CODIGO_PRODUTO", 20, "", Align::Left, false},
        {"Descrição", "NOME", 100, "", Align::Left, false},
        {"Qtde. Solicitada", "QUANTIDADE", 40, kQuantidade, Align::Right, true},
        {"Unid.", "TIPO_UNIDADE", 20, "", Align::Left, false},
    };
    Colunas(itens, kDistribuicao, 4, 8);
    report::Band& f = g.footer;
    f.height = 12;
    Rotulo(f, "lblObservacoes", Rect{0, 1, 30, 4.5}, "Observações:");
    auto& obs = Campo(f, "txtObservacoes", Rect{0, 6, r.page.usableWidth(), 5}, "OBSERVACOES_CONCATENADAS");
    obs.wordWrap = true;
    obs.autoStretch = true;
}
