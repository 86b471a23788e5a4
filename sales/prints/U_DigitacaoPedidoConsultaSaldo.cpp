#include "sales/prints/U_DigitacaoPedidoConsultaSaldo.h"

#include <QColor>
#include <cctype>

#include "frame/U_ORVEK.h"
#include "framework/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"

TF_DigitacaoPedidoConsultaSaldo* F_DigitacaoPedidoConsultaSaldo = nullptr;

namespace consulta_saldo_sql {

// The allotments of the region :REGIAO_VENDA on the company's day; products allotted nothing at
// first are left out even when something was reallocated to them.
const char* const Q_ConsultaEstoqueR = R"SQL(SELECT /*PRG# 0263*/ USER USUARIO,
       DV.DATA,
       LPAD(RV.SEQUENCIAL_REGIAO_VENDA, 3, '0') || ' - ' || RV.NOME REGIAO_VENDA,
       SUBSTR(LPAD(PR.CODIGO_PRODUTO, 6, '0') || '-' || PR.DESCRICAO, 1, 210) DESCRICAO_PRODUTO,
       NVL(DR.QUANTIDADE_INICIAL, 0) + NVL(DR.QUANTIDADE_REALOCADA, 0) ESTOQUE,
       NVL(DR.VENDIDO, 0) VENDIDOS,
       NVL(DR.QUANTIDADE_INICIAL, 0) + NVL(DR.QUANTIDADE_REALOCADA, 0) - NVL(DR.VENDIDO, 0) DISPONIVEL
  FROM ORVEK_VEN.DISPONIBILIDADE_VENDA DV
  JOIN ORVEK_VEN.DISPONIBILIDADE_PRODUTO DP ON DP.ID_DISPONIBILIDADE_VENDA = DV.ID_DISPONIBILIDADE_VENDA
  JOIN ORVEK_VEN.DISPONIBILIDADE_REGIAO DR ON DR.ID_DISPONIBILIDADE_PRODUTO = DP.ID_DISPONIBILIDADE_PRODUTO
  JOIN ORVEK_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = DR.SEQUENCIAL_REGIAO_VENDA
  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = DP.SEQUENCIAL_PRODUTO
 WHERE DV.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND DV.DATA = TRUNC(:DATA)
   AND DR.SEQUENCIAL_REGIAO_VENDA = :REGIAO_VENDA
   AND DR.QUANTIDADE_INICIAL > 0
 ORDER BY PR.DESCRICAO)SQL";

// The same for the team whose code is :CODIGO_EQUIPE_VENDA.
const char* const Q_ConsultaEstoqueE = R"SQL(SELECT /*PRG# 0263*/ USER USUARIO,
       DV.DATA,
       EV.CODIGO_EQUIPE_VENDA || ' - ' || EV.DESCRICAO EQUIPE_VENDA,
       SUBSTR(LPAD(PR.CODIGO_PRODUTO, 6, '0') || '-' || PR.DESCRICAO, 1, 210) DESCRICAO_PRODUTO,
       NVL(DE.QUANTIDADE_INICIAL, 0) + NVL(DE.QUANTIDADE_REALOCADA, 0) ESTOQUE,
       NVL(DE.VENDIDO, 0) VENDIDOS,
       NVL(DE.QUANTIDADE_INICIAL, 0) + NVL(DE.QUANTIDADE_REALOCADA, 0) - NVL(DE.VENDIDO, 0) DISPONIVEL
  FROM ORVEK_VEN.DISPONIBILIDADE_VENDA DV
  JOIN ORVEK_VEN.DISPONIBILIDADE_PRODUTO DP ON DP.ID_DISPONIBILIDADE_VENDA = DV.ID_DISPONIBILIDADE_VENDA
  JOIN ORVEK_VEN.DISPONIBILIDADE_EQUIPE_VENDA DE ON DE.ID_DISPONIBILIDADE_PRODUTO = DP.ID_DISPONIBILIDADE_PRODUTO
  JOIN ORVEK_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = DE.ID_EQUIPE_VENDA
  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = DP.SEQUENCIAL_PRODUTO
 WHERE DV.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND DV.DATA = TRUNC(:DATA)
   AND EV.CODIGO_EQUIPE_VENDA = :CODIGO_EQUIPE_VENDA
   AND DE.QUANTIDADE_INICIAL > 0
 ORDER BY PR.DESCRICAO)SQL";

}  // namespace consulta_saldo_sql

namespace {

// BGR values of the original colours.
QColor Bgr(unsigned v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
report::Color RgbDeBgr(unsigned v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

constexpr unsigned kCorSaldo = 14606014;
constexpr unsigned kCinzaClaro = 14408667;

// A whole number as typed (an optional sign, then digits only); false for anything else.
bool NumeroInteiro(const std::string& texto, long long& valor) {
    if (texto.empty() || texto.size() > 15) return false;
    size_t i = texto[0] == '-' || texto[0] == '+' ? 1 : 0;
    if (i == texto.size()) return false;
    for (size_t k = i; k < texto.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(texto[k]))) return false;
    valor = std::stoll(texto);
    return true;
}

}  // namespace

TF_DigitacaoPedidoConsultaSaldo::TF_DigitacaoPedidoConsultaSaldo(ui::Component* owner)
    : TF_Single_Form5(owner, "F_DigitacaoPedidoConsultaSaldo") {
    SetCaption("Consulta Saldo Estoque");
    SetClientSize(720, 420);
    Q_ConsultaEstoqueR.Name = "Q_ConsultaEstoqueR";
    Q_ConsultaEstoqueR.SQL().setText(consulta_saldo_sql::Q_ConsultaEstoqueR);
    Q_ConsultaEstoqueE.Name = "Q_ConsultaEstoqueE";
    Q_ConsultaEstoqueE.SQL().setText(consulta_saldo_sql::Q_ConsultaEstoqueE);
    DS_ConsultaEstoqueR = new ui::DataSource(this, "DS_ConsultaEstoqueR", &Q_ConsultaEstoqueR);
    DS_ConsultaEstoqueE = new ui::DataSource(this, "DS_ConsultaEstoqueE", &Q_ConsultaEstoqueE);
    SpeedButton1 = AddToolBarButton("SpeedButton1", "&Imprime");

    Grid = new ui::Grid(this, this, "Grid");
    Grid->SetBounds(4, 44, 712, 372);
    Grid->SetReadOnly(true);
    Grid->AddColumn("colDescricao", "DESCRICAO_PRODUTO", "Descrição Produto", 380);
    for (auto [nome, campo, titulo] : {std::tuple{"colEstoque", "ESTOQUE", "Alocado "}, std::tuple{"colVendidos", "VENDIDOS", "Vendidos"},
                                       std::tuple{"colDisponivel", "DISPONIVEL", "Saldo p/ Venda"}}) {
        ui::GridColumn* c = Grid->AddColumn(nome, campo, titulo, 105);
        c->DisplayFormat = "###,###,##0.000";
        c->SetAlignment(ui::Alignment::Right);
    }
    Grid->OnCustomDrawCell = [](ui::GridCell& cell) {
        if (cell.column && cell.column->FieldName == "DISPONIVEL" && !cell.selected) cell.background = Bgr(kCorSaldo);
    };

    MontaRelatorio(RB_RelatorioR, Q_ConsultaEstoqueR, "Região de Venda:", "REGIAO_VENDA");
    MontaRelatorio(RB_RelatorioE, Q_ConsultaEstoqueE, "Equipe de Venda:", "EQUIPE_VENDA");

    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
}

void TF_DigitacaoPedidoConsultaSaldo::FormShow() {
    vFiltro_digitacao_pedido =
        RetornaValorCampo("ORVEK_VEN.PARAMETROS", "FILTRO_DIGITACAO_PEDIDO", "CODIGO_EMPRESA", core::Variant(CodigoEmpresa)).toString();
    if (vFiltro_digitacao_pedido == "R") {
        // A region that is not a whole number is refused here: nothing runs with it.
        long long regiao = 0;
        if (!NumeroInteiro(RegVenda, regiao)) {
            ui::MessageDlg("A região de venda \"" + RegVenda + "\" não é um número. Informe o código da região.", ui::MsgDlgType::Error,
                           ui::mbOK);
            return;
        }
        Grid->SetDataSource(DS_ConsultaEstoqueR);
        Q_ConsultaEstoqueR.Close();
        Q_ConsultaEstoqueR.ParamByName("CODIGO_EMPRESA") = core::Variant(CodigoEmpresa);
        Q_ConsultaEstoqueR.ParamByName("DATA") = core::Variant(Data);
        Q_ConsultaEstoqueR.ParamByName("REGIAO_VENDA") = core::Variant(static_cast<std::int64_t>(regiao));
        Q_ConsultaEstoqueR.Open();
        return;
    }
    if (vFiltro_digitacao_pedido == "E") {
        long long equipe = 0;
        if (!NumeroInteiro(EqpVenda, equipe)) {
            ui::MessageDlg("A equipe de venda \"" + EqpVenda + "\" não é um número. Informe o código da equipe.", ui::MsgDlgType::Error,
                           ui::mbOK);
            return;
        }
        Grid->SetDataSource(DS_ConsultaEstoqueE);
        Q_ConsultaEstoqueE.Close();
        Q_ConsultaEstoqueE.ParamByName("CODIGO_EMPRESA") = core::Variant(CodigoEmpresa);
        Q_ConsultaEstoqueE.ParamByName("DATA") = core::Variant(Data);
        Q_ConsultaEstoqueE.ParamByName("CODIGO_EQUIPE_VENDA") = core::Variant(EqpVenda);
        Q_ConsultaEstoqueE.Open();
    }
}

void TF_DigitacaoPedidoConsultaSaldo::SpeedButton1Click() {
    if (vFiltro_digitacao_pedido == "R") {
        VisualizaRelatorio(RB_RelatorioR, this);
    } else if (vFiltro_digitacao_pedido == "E") {
        VisualizaRelatorio(RB_RelatorioE, this);
    }
}

void TF_DigitacaoPedidoConsultaSaldo::MontaRelatorio(report::Report& r, db::Query& q, const std::string& rotulo, const std::string& campo) {
    using report::Align;
    using report::Rect;
    r.title = "Saldo Estoque";
    r.setRowSource(&q == &Q_ConsultaEstoqueR ? static_cast<report::RowSource*>(&linhasR_) : &linhasE_);
    report::Band& h = r.pageHeader();
    h.height = 30;
    auto& logo = h.add<report::Image>("imgLogo", Rect{0, 0, 40, 14});
    auto& titulo = h.addLabel("lblTitulo", Rect{45, 3, 100, 8}, "Saldo Estoque");
    titulo.font.pointSize = 14;
    titulo.font.bold = true;
    titulo.align = Align::Center;
    // Every row has the same group and day: the header shows those of the first row (it prints
    // before any row is read).
    auto primeiro = [&q](const std::string& nome) {
        if (!q.Active() || q.IsEmpty()) return std::string();
        return q.DisplayTextAt(0, q.FieldByName(nome));
    };
    h.addLabel("lblGrupo", Rect{0, 16, 30, 5}, rotulo).font.bold = true;
    h.add<report::ComputedText>("txtGrupo", Rect{30, 16, 110, 5}, [primeiro, campo](const report::RowView&) { return primeiro(campo); });
    h.addLabel("lblData", Rect{145, 16, 12, 5}, "Data:").font.bold = true;
    h.add<report::ComputedText>("txtData", Rect{157, 16, 33, 5}, [primeiro](const report::RowView&) { return primeiro("DATA"); });
    const struct {
        const char* texto;
        double x, w;
    } titulos[] = {{"Produto", 0, 100}, {"Alocado", 100, 30}, {"Vendido", 130, 30}, {"Saldo para Venda", 160, 30}};
    for (const auto& t : titulos) {
        auto& l = h.addLabel(std::string("hdr") + t.texto, Rect{t.x, 23, t.w, 5}, t.texto);
        l.font.bold = true;
        if (t.x > 0) l.align = Align::Right;
    }
    h.add<report::Line>("linCabecalho", Rect{0, 29, 190, 0});

    report::Band& d = r.detail();
    d.height = 5;
    auto& fundo = d.add<report::Shape>("shpFundo", Rect{0, 0, 190, 5}, report::ShapeKind::Rectangle);
    fundo.filled = true;
    fundo.fill = report::kWhite;
    fundo.color = report::kWhite;
    d.addDataText("txtProduto", Rect{1, 0.3, 99, 4.5}, "DESCRICAO_PRODUTO");
    for (auto [nome, campoValor, x] : {std::tuple{"txtEstoque", "ESTOQUE", 100.0}, std::tuple{"txtVendidos", "VENDIDOS", 130.0},
                                       std::tuple{"txtDisponivel", "DISPONIVEL", 160.0}}) {
        auto& v = d.addDataText(nome, Rect{x, 0.3, 30, 4.5}, campoValor);
        v.displayFormat = "###,###,##0.000";
        v.align = Align::Right;
    }
    // Alternate shading: light grey and white from row to row.
    report::Shape* shape = &fundo;
    d.beforePrint = [shape](report::Band&, const report::RowView&) {
        const report::Color cinza = RgbDeBgr(kCinzaClaro);
        shape->fill = shape->fill == cinza ? report::kWhite : cinza;
        shape->color = shape->fill;
        return true;
    };

    report::Band& f = r.pageFooter();
    f.height = 6;
    f.add<report::Line>("linRodape", Rect{0, 0.5, 190, 0});
    f.addLabel("lblOrvek", Rect{0, 1, 70, 4.5}, "Orvek - Sistemas Corporativos - RB").font.pointSize = 7;
    auto& emissao = f.addSysData("sysEmissao", Rect{70, 1, 40, 4.5}, report::SysVar::Date);
    emissao.text = "Emissão: ";
    emissao.font.pointSize = 7;
    auto& pagina = f.addSysData("sysPagina", Rect{110, 1, 25, 4.5}, report::SysVar::PageNumber);
    pagina.text = "Pag.: ";
    pagina.font.pointSize = 7;
    f.add<report::ComputedText>("txtUsuario", Rect{135, 1, 55, 4.5}, [](const report::RowView& row) {
         return "Usuário: " + row.text("USUARIO");
     }).font.pointSize = 7;

    report::Image* imagem = &logo;
    r.beforePrint = [this, imagem, shape](report::Report&) {
        shape->fill = report::kWhite;
        if (logoCarregado_) return;
        logoCarregado_ = true;
        try {
            if (auto l = RetornaLogotipoEmpresa()) imagem->picture = *l;
        } catch (...) {
        }
    };
}
