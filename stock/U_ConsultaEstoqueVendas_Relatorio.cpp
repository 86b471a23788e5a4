// The stock report of the inquiry: "Relatório de Estoque de Vendas", A4 landscape, grouped by
// family and line with their sums.
#include <QImage>

#include "frame/U_ORVEK.h"
#include "framework/U_Preview.h"
#include "platform/core/Number.h"
#include "stock/U_ConsultaEstoqueVendas.h"

namespace {

// The physical basis without the main-product and warehouse limits, for the products of key 99.
constexpr const char* kQ_ConsultaRel = R"(SELECT /*PRG #7654*/
       F.CODIGO_FAMILIA, F.NOME DESCRICAO_FAMILIA, TO_CHAR(F.CODIGO_FAMILIA) || ' - ' || F.NOME FAMILIA,
       L.CODIGO_LINHA, L.DESCRICAO DESCRICAO_LINHA, TO_CHAR(L.CODIGO_LINHA) || ' - ' || L.DESCRICAO LINHA,
       P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO, P.SEQUENCIAL_PRODUTO, P.CODIGO_MATERIAL, S.CODIGO_EMPRESA,
       (SELECT J.LAST_DATE FROM DBA_JOBS J WHERE UPPER(J.WHAT) LIKE '%ATUALIZA_ESTOQUE%' AND ROWNUM <= 1) DATA_ULTIMA_ATUALIZACAO,
       SUM(S.PESO_ESTOQUE) ESTOQUE_PESO, SUM(S.QUANTIDADE_ESTOQUE) ESTOQUE_CAIXA,
       SUM(S.PESO_RESERVADO_PRODUTO) PEDIDO_PESO, SUM(S.QUANTIDADE_RESERVADA_PRODUTO) PEDIDO_CAIXA,
       SUM(S.PESO_DIA) PRODUCAO_DIA_PESO, SUM(S.QUANTIDADE_DIA) PRODUCAO_DIA_CAIXA,
       SUM(CASE WHEN :desconsidera_producao_dia = 1 THEN S.PESO_DISPONIVEL ELSE S.PESO_DISPONIVEL_PRODUCAO END) DISPONIVEL_PESO,
       SUM(CASE WHEN :desconsidera_producao_dia = 1 THEN S.QUANTIDADE_DISPONIVEL ELSE S.QTDE_DISPONIVEL_PRODUCAO END) DISPONIVEL_CAIXA,
       SUM(S.QUANTIDADE_BLOQUEADA) QUANTIDADE_BLOQUEADA, SUM(S.PESO_BLOQUEADO) PESO_BLOQUEADO
  FROM (SELECT ER.SEQUENCIAL_PRODUTO_PRINCIPAL SEQUENCIAL_PRODUTO
          FROM ORVEK_VEN.ESTOQUE_RESERVADO ER
          JOIN ORVEK_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = ER.SEQUENCIAL_PEDIDO
         WHERE TRUNC(NVL(PE.DATA_ENTREGA, PE.DATA_EMISSAO)) <= NVL(:data_entrega, TRUNC(SYSDATE))
        UNION
        SELECT P2.SEQUENCIAL_PRODUTO FROM ORVEK_VEN.PRODUTO P2) C
  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO
  JOIN ORVEK_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  LEFT JOIN ORVEK_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
  LEFT JOIN ORVEK_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
  CROSS JOIN TABLE(ORVEK_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL_VENDAS(P.CODIGO_MATERIAL, TRUNC(SYSDATE), NVL(:data_entrega, TRUNC(SYSDATE)))) S
 WHERE M.TIPO_MATERIAL = 'P'
   AND S.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
   AND (S.PESO_ESTOQUE <> 0 OR S.PESO_RESERVADO_PRODUTO <> 0)
   AND S.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM ORVEK.EMPRESAS_PERMITIDAS EP WHERE EP.USERNAME = USER)
   AND EXISTS (SELECT 1 FROM ORVEK.CLAUSULA_IN CI WHERE CI.CHAVE = 99 AND CI.NUMERO = P.CODIGO_PRODUTO)
 GROUP BY F.CODIGO_FAMILIA, F.NOME, L.CODIGO_LINHA, L.DESCRICAO, P.CODIGO_PRODUTO, P.DESCRICAO, P.SEQUENCIAL_PRODUTO,
          P.CODIGO_MATERIAL, S.CODIGO_EMPRESA
 ORDER BY DESCRICAO_FAMILIA, DESCRICAO_LINHA, DESCRICAO_PRODUTO)";

// The detail rows and the sums of both group footers share these two masks, so a column reads
// alike from its first value down to its totals.
constexpr const char* kVolumes = "000";
constexpr const char* kPeso = "#,0.000;-#,0.000";

// One pair of value columns: the heading printed over the pair, then the names of its volume field
// and its weight field. The names must be columns of kQ_ConsultaRel; they also end the names of
// the labels and sums, so each pair needs its own.
struct ColunaValor {
    const char* grupo;
    const char* caixa;
    const char* peso;
};
// Heading, detail and footers all walk this table, so a pair added here appears in all three. Five
// pairs of 33 mm from x = 110 end at 275; A4 landscape less its two margins of 6.35 leaves 284.3,
// so a sixth pair, ending at 308, would run off the page.
constexpr ColunaValor kColunas[] = {{"Estoque", "ESTOQUE_CAIXA", "ESTOQUE_PESO"},
                                    {"Pedido", "PEDIDO_CAIXA", "PEDIDO_PESO"},
                                    {"Produção Dia", "PRODUCAO_DIA_CAIXA", "PRODUCAO_DIA_PESO"},
                                    {"Disponível", "DISPONIVEL_CAIXA", "DISPONIVEL_PESO"},
                                    {"Bloqueado", "QUANTIDADE_BLOQUEADA", "PESO_BLOQUEADO"}};
constexpr double kX0 = 110;   // first value column, mm
// Step from one pair to the next: 12 mm of volumes, a gap of 1 and 20 mm of weight make 33, so
// neighbouring pairs touch without overlapping.
constexpr double kLargura = 33;

// Adds to a group footer one sum for each value column, at the same x as the detail's values.
// grupo is the index of the group whose change sets the sum back, counted in the order of the
// addGroup calls: 0 for the family, 1 for the line. prefixo keeps the names apart, since both
// footers sum the same fields: SomaFamiliaESTOQUE_CAIXA and SomaLinhaESTOQUE_CAIXA.
void Somas(report::Band& band, int grupo, const std::string& prefixo) {
    double x = kX0;
    for (const auto& c : kColunas) {
        auto& v = band.add<report::Aggregate>(prefixo + c.caixa, report::Rect{x, 1, 12, 4}, report::AggregateKind::Sum, c.caixa);
        v.resetGroup = grupo;
        v.displayFormat = kVolumes;
        v.align = report::Align::Right;
        auto& p = band.add<report::Aggregate>(prefixo + c.peso, report::Rect{x + 13, 1, 20, 4}, report::AggregateKind::Sum, c.peso);
        p.resetGroup = grupo;
        p.displayFormat = kPeso;
        p.align = report::Align::Right;
        x += kLargura;
    }
}

}  // namespace

// PreparaRelatorio hangs this on AfterOpen, so it runs at each opening of Q_ConsultaRel. The
// formats set here belong to the dataset's fields; the printed columns carry their own masks,
// kVolumes and kPeso. The form's label with the time of the last stock update is refreshed along
// with them.
void TF_ConsultaEstoqueVendas::Q_ConsultaRelAfterOpen() {
    for (const char* f : {"ESTOQUE_PESO", "PEDIDO_PESO", "DISPONIVEL_PESO"}) Q_ConsultaRel.FieldByName(f).DisplayFormat = ",0.000";
    for (const char* f : {"ESTOQUE_CAIXA", "PEDIDO_CAIXA", "DISPONIVEL_CAIXA"}) Q_ConsultaRel.FieldByName(f).DisplayFormat = ",0.#";
    lbl_ultimaAtualizacaoJob->SetCaption(UltimaAtualizacaoEstoque());
}

// Works in a fixed order: the product codes go under key 99 first, because the statement's EXISTS
// reads them when it opens; then the query runs, and the layout is built over it. The results stay
// in members, so B_ImprimirClick can hand the layout on after this returns.
void TF_ConsultaEstoqueVendas::PreparaRelatorio() {
    // 1. The products as the grid shows them (collapsed groups leave theirs out).
    LimpaClausulaIn(99);
    ui::GridColumn* codigo = DBTVConsulta->ColumnByFieldName("CODIGO_PRODUTO");
    // Walks the rows of the view, not the records of the dataset, so what the user filtered or
    // collapsed stays out of the report. A code met twice does not double the figures, since the
    // statement only asks whether the code exists under the key.
    for (int i = 0; i < DBTVConsulta->ViewRowCount(); ++i) {
        const ui::GridRowInfo row = DBTVConsulta->ViewRow(i);
        if (row.kind != ui::GridRowKind::Data) continue;
        std::int64_t numero = 0;
        // The code is taken from the cell's text; a cell that holds no whole number is passed over
        // instead of stopping the report.
        if (!core::TryStrToInt(DBTVConsulta->CellText(row.record, codigo), numero)) continue;
        InsereClausulaIn(99, core::Variant(static_cast<double>(numero)));
    }
    // 2. The report's rows.
    Q_ConsultaRel.Close();
    // Only the first print sets up the query. Later ones find the statement and its handler in
    // place and just bind the parameters anew.
    if (Q_ConsultaRel.SQL().empty()) {
        Q_ConsultaRel.Name = "Q_ConsultaRel";
        Q_ConsultaRel.DatabaseName = "Data_Base";
        Q_ConsultaRel.SQL().setText(kQ_ConsultaRel);
        Q_ConsultaRel.AfterOpen = [this](db::DataSet&) { Q_ConsultaRelAfterOpen(); };
    }
    Q_ConsultaRel.ParamByName("data_entrega") = core::Variant(core::DateOf(cxDataEntrega->Date()));
    // 1 makes the available columns sum PESO_DISPONIVEL and QUANTIDADE_DISPONIVEL, 0 the variants
    // ending in PRODUCAO. The header prints the same check box, so the sheet shows which basis its
    // figures have.
    Q_ConsultaRel.ParamByName("desconsidera_producao_dia") = core::Variant(std::int64_t{ckbProducao_Disponivel->Checked() ? 1 : 0});
    Q_ConsultaRel.Open();

    // The layout.
    ppRelatorio = std::make_unique<report::DataSetRowSource>(Q_ConsultaRel);
    // A new report for each print: adding to the old one would repeat its bands and groups.
    ppLayout = std::make_unique<report::Report>();
    report::Report& r = *ppLayout;
    r.title = "Relatório de Estoque de Vendas";
    r.page.orientation = report::Orientation::Landscape;
    r.page.marginLeft = r.page.marginRight = r.page.marginTop = r.page.marginBottom = 6.35;
    // The report gets a plain pointer, so ppRelatorio must stay alive for as long as ppLayout is
    // shown.
    r.setRowSource(ppRelatorio.get());

    report::Band& cab = r.pageHeader();
    cab.height = 34;
    auto& logo = cab.add<report::Image>("ppLogotipo", report::Rect{0, 0, 30, 16});
    // Without a company logo the picture stays unset; the title starts at x = 34 either way.
    if (std::unique_ptr<QImage> imagem = RetornaLogotipoEmpresa()) logo.picture = *imagem;
    auto& titulo = cab.addLabel("ppTitulo", {34, 0, 200, 7}, "Relatório de Estoque de Vendas");
    titulo.font.pointSize = 14;
    titulo.font.bold = true;
    cab.addLabel("chkDescProdDiaRel", {34, 8, 120, 5},
                 std::string(ckbProducao_Disponivel->Checked() ? "[X] " : "[  ] ") + "Descontar Produção Dia do Disponível");
    // The warehouses as typed, joined by ",".
    std::string almoxarifados;
    // Blank lines are dropped so that no empty entry shows between commas: the lines "1", "" and
    // "3" print as "1,3".
    for (const std::string& linha : Memo1->Lines()) {
        if (linha.find_first_not_of(" \t") == std::string::npos) continue;
        almoxarifados = almoxarifados.empty() ? linha : almoxarifados + "," + linha;
    }
    cab.addLabel("ppLabel1", {34, 14, 25, 5}, "Almoxarifado:");
    cab.addLabel("ppLabelAlmoxarifado", {60, 14, 120, 5}, almoxarifados);
    cab.addLabel("ppLabel2", {34, 19, 40, 5}, "Entrega Programada até:");
    cab.addLabel("ppLabelDataProgramada", {75, 19, 40, 5}, cxDataEntrega->Caption());
    cab.addLabel("ppCodigo", {0, 29, 16, 5}, "Código");
    cab.addLabel("ppProduto", {18, 29, 80, 5}, "Produto");
    // The first pair takes 110 to 122 for volumes and 123 to 143 for weight, and the next starts
    // at 143. The detail and Somas repeat these offsets; change them together or the headings no
    // longer stand over their values.
    double x = kX0;
    for (const auto& c : kColunas) {
        auto& g = cab.addLabel(std::string("ppGrupo") + c.caixa, {x, 24, 33, 5}, c.grupo);
        g.align = report::Align::Center;
        g.font.bold = true;
        cab.addLabel(std::string("ppVol") + c.caixa, {x, 29, 12, 5}, "Volumes").align = report::Align::Right;
        cab.addLabel(std::string("ppPeso") + c.peso, {x + 13, 29, 20, 5}, "Peso").align = report::Align::Right;
        x += kLargura;
    }

    report::Band& det = r.detail();
    det.height = 5;
    det.addDataText("CODIGO_PRODUTO", {0, 0, 16, 4}, "CODIGO_PRODUTO");
    // Ends at 108, just short of the first value column at 110.
    det.addDataText("DESCRICAO_PRODUTO", {18, 0, 90, 4}, "DESCRICAO_PRODUTO");
    // The heading loop left x at 275, so it has to go back to the first column.
    x = kX0;
    for (const auto& c : kColunas) {
        auto& v = det.addDataText(c.caixa, {x, 0, 12, 4}, c.caixa);
        v.displayFormat = kVolumes;
        v.align = report::Align::Right;
        auto& p = det.addDataText(c.peso, {x + 13, 0, 20, 4}, c.peso);
        p.displayFormat = kPeso;
        p.align = report::Align::Right;
        x += kLargura;
    }

    // The family is added before the line and is therefore the outer group. The breaks follow the
    // descriptions, which is also how the statement sorts; rows in another order would open the
    // same group several times.
    report::Group& familia = r.addGroup("DESCRICAO_FAMILIA");
    familia.header.height = 6;
    familia.header.addLabel("ppFamilia", {0, 1, 20, 4}, "Família :").font.bold = true;
    familia.header.addDataText("FAMILIA", {20, 1, 120, 4}, "FAMILIA").font.bold = true;
    familia.footer.height = 6;
    familia.footer.addLabel("ppTotalFamilia", {18, 1, 60, 4}, "Total Família").font.bold = true;
    Somas(familia.footer, 0, "SomaFamilia");

    report::Group& linha = r.addGroup("DESCRICAO_LINHA");
    linha.header.height = 6;
    linha.header.addLabel("ppLinha", {4, 1, 16, 4}, "Linha :");
    linha.header.addDataText("LINHA", {20, 1, 120, 4}, "LINHA");
    linha.footer.height = 6;
    linha.footer.addLabel("ppTotalLinha", {18, 1, 60, 4}, "Total Linha");
    Somas(linha.footer, 1, "SomaLinha");

    report::Band& rodape = r.pageFooter();
    rodape.height = 6;
    rodape.addLabel("ppOrvek", {0, 1, 80, 4}, "Orvek - Sistemas Corporativos");
    auto& emissao = rodape.addSysData("ppEmissao", {120, 1, 60, 4}, report::SysVar::DateTime);
    emissao.text = "Emissão: ";
    auto& pagina = rodape.addSysData("ppPagina", {240, 1, 40, 4}, report::SysVar::PageNumber);
    pagina.text = "Pag.: ";
    pagina.align = report::Align::Right;
}

// Prepares everything again at each click, so the preview follows the grid, the date and the check
// box as they are at that moment.
void TF_ConsultaEstoqueVendas::B_ImprimirClick() {
    Atendimento atendimento(*this);
    PreparaRelatorio();
    VisualizaRelatorio(*ppLayout, this);
}
