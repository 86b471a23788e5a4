/*
 * Builds the two certificate forms that a print export works on: their queries, print components
 * and entry fields. On the order-based form, preparation stores the chosen order numbers in
 * ORVEK.CLAUSULA_IN under key 0, and the item, SIF and order queries find their rows through that
 * table, so the numbers must be in place before those queries open. The stand-alone form turns
 * typed items into one query of bound values instead. On both, preparation comes first because it
 * resets state, then the field values are set, and the print job is opened last, before the export
 * draws on it.
 */
#include "host/U_CertificadoInspecao.h"

#include <cstdlib>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "platform/core/Currency.h"

namespace {

// The item rows of the print: one per line of the valid invoices of the orders under key 0.
constexpr const char* Q_RelatorioSql = R"(SELECT NVL(PROD.DESCRICAO_CERTIFICADO, NVL(PROD.DESCRICAO_FATURAMENTO, PROD.DESCRICAO)) DESCRICAO,
       ITEM.PESO, ITEM.QUANTIDADE, PROD.ESPECIE_VOLUME NATUREZA_VOLUME, PROD.ESPECIE_VOLUME EMBALAGEM,
       ITEM.QUANTIDADE NUMERO_VOLUMES,
       (SELECT COUNT(*) FROM ORVEK_VEN.ITEM_SAIDA_PRODUTO I2
         WHERE I2.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA) QTDE_ITEM_NOTA,
       TO_CHAR(NOTA.NOTA_SAIDA) NOTAS,
       CLI.RAZAO_SOCIAL CONSIGNATARIO, CLI.CIDADE || ' - ' || CLI.UF DESTINO,
       EMP.RAZAO_SOCIAL REMETENTE, EMP.RAZAO_SOCIAL EMBARCADOR,
       EMP.CIDADE || ' - ' || EMP.UF PONTO_EMBARQUE, NOTA.MARCA, EMP.ESTABELECIMENTO_ORIGEM,
       TO_CHAR(PROD.SIF) SIF, TO_CHAR(EMP.SIF) SIF_EMPRESA, EMP.NOME_FANTASIA,
       ROM.PLACA_VEICULO PLACAS, ROM.PLACA_VEICULO,
       SUBSTR(ORVEK_FRO.DESCRICAO_EQUIPAMENTO(ROM.CODIGO_VEICULO), 1, 100) MEIO_TRANSPORTE,
       TO_CHAR(ROM.DATA_SAIDA, 'HH24:MI') HORA_LACRE, ROM.NUMERO_LACRE, NOTA.DATA_EMISSAO,
       PED.OBSERVACAO_CERTIFICADO, PED.SEQUENCIAL_PEDIDO, ITEM.SEQUENCIAL_PRODUTO, EMP.CIDADE,
       NOTA.CODIGO_EMPRESA,
       (SELECT CASE WHEN MIN(LE.DATA_PRODUCAO) IS NULL THEN NULL
                    ELSE 'PRODUCAO: ' || TO_CHAR(MIN(LE.DATA_PRODUCAO), 'DD/MM/YYYY') ||
                         ' VALIDADE: ' || TO_CHAR(MAX(LE.DATA_VALIDADE), 'DD/MM/YYYY') END
          FROM ORVEK_VEN.ITEM_PEDIDO IP
          JOIN ORVEK_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
          JOIN ORVEK_PCP.LOTE_ENTRADA LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE
         WHERE IP.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO
           AND IP.SEQUENCIAL_PRODUTO = ITEM.SEQUENCIAL_PRODUTO) PRODUCAO_VALIDADE_PRODUTO
  FROM ORVEK_MAT.NOTA_SAIDA NOTA
  JOIN ORVEK_VEN.ITEM_SAIDA_PRODUTO ITEM ON ITEM.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA
  JOIN ORVEK_VEN.PRODUTO PROD ON PROD.SEQUENCIAL_PRODUTO = ITEM.SEQUENCIAL_PRODUTO
  JOIN ORVEK_VEN.PEDIDO PED ON PED.SEQUENCIAL_PEDIDO = NOTA.SEQUENCIAL_PEDIDO
  JOIN ORVEK_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = NOTA.CODIGO_CLIENTE
  JOIN ORVEK_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = NOTA.CODIGO_EMPRESA
  LEFT JOIN ORVEK_VEN.ROMANEIO ROM ON ROM.SEQUENCIAL_ROMANEIO = NOTA.SEQUENCIAL_ROMANEIO
 WHERE NOTA.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0)
   AND NOTA.SITUACAO IN ('G', 'I')
 ORDER BY NOTA.NOTA_SAIDA, PROD.CODIGO_PRODUTO)";

// Both forms use this query. Town and state are joined into one text, GOIANIA and GO giving
// "GOIANIA - GO", and returned under two column names.
constexpr const char* Q_EmpresaSql = R"(SELECT CODIGO_EMPRESA, RAZAO_SOCIAL NOME_EMPRESA, CIDADE || ' - ' || UF CIDADE,
       CIDADE || ' - ' || UF DESCRICAO_CIDADE
  FROM ORVEK_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = :EMPRESA)";

// NVL turns an unset flag into 0, but a company without a row in PARAMETROS still yields an empty
// result.
constexpr const char* Q_Verifica_Imprime_DadosSql = R"(SELECT NVL(IMPRIME_DADOS_CERTIFICADO, 0) IMPRIME_DADOS_CERTIFICADO,
       NVL(SOMA_FRETE_NOTA, 0) SOMA_FRETE_NOTA
  FROM ORVEK_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :EMPRESA)";

// The numbers are compared as text, so ORDER BY 1 puts 1234 before 567. Products without a SIF are
// left out, and one shared by several products appears once.
constexpr const char* Q_SIFSql = R"(SELECT DISTINCT TO_CHAR(PROD.SIF) SIF
  FROM ORVEK_MAT.NOTA_SAIDA NOTA
  JOIN ORVEK_VEN.ITEM_SAIDA_PRODUTO ITEM ON ITEM.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA
  JOIN ORVEK_VEN.PRODUTO PROD ON PROD.SEQUENCIAL_PRODUTO = ITEM.SEQUENCIAL_PRODUTO
 WHERE NOTA.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0)
   AND PROD.SIF IS NOT NULL
 ORDER BY 1)";

// The left join keeps an order in the list even when its customer is not found. The sort decides
// which order is the first, and PreparaImpressao takes the note in DBMemo1 from that one.
constexpr const char* Q_PedidosSql = R"(SELECT PED.SEQUENCIAL_PEDIDO, PED.NUMERO_PEDIDO, CLI.RAZAO_SOCIAL CLIENTE, PED.OBSERVACAO_CERTIFICADO
  FROM ORVEK_VEN.PEDIDO PED
  LEFT JOIN ORVEK_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = PED.CODIGO_CLIENTE
 WHERE PED.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0)
 ORDER BY PED.SEQUENCIAL_PEDIDO)";

// Only key 0 is cleared; rows under other keys stay.
constexpr const char* D_ClausulaIn = "DELETE FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0";
// One row per order: the list can have any length while the text of the queries that read it stays
// the same.
constexpr const char* I_ClausulaIn = "INSERT INTO ORVEK.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :NUMERO)";

// The vector owns the query and the caller gets a plain pointer that it must not delete. The
// pointer stays good when the vector grows, because only the unique_ptr moves, not the query. A
// null sql leaves the statement empty for the caller to fill in later.
db::Query* NewQuery(std::vector<std::unique_ptr<db::Query>>& owned, const std::string& database, const char* name,
                    const char* sql) {
    auto q = std::make_unique<db::Query>(database);
    q->Name = name;
    if (sql) q->SQL().add(sql);
    owned.push_back(std::move(q));
    // q is empty after the move, so the address is taken from the vector.
    return owned.back().get();
}

// Stored set-up of the host's print components.
void StoredSetup(print::RowColumnPrinter& p, int lines, int columns, print::CharSize size) {
    // Lines and columns are the page size in characters. At six lines to the inch, 66 lines take
    // 11 inches.
    p.TamanhoQteLinhas = lines;
    p.TamanhoQteColunas = columns;
    p.TamanhoQteLPP = print::LinesPerInch::Seis;
    p.FonteTamanhoPadrao = size;
}

// A date edit that can stand empty: its date reads 0 until one is typed.
void AllowEmptyDate(ui::DateEdit* edit) {
    // Qt shows the special text only while the date equals the minimum, so the minimum and the
    // date set below must be the same day.
    edit->setMinimumDate(QDate(1899, 12, 30));
    // A single space, because Qt takes an empty string as no special text at all.
    edit->setSpecialValueText(" ");
    edit->setDate(QDate(1899, 12, 30));
}

// Makes a control that is built from parent, owner and name alone, and adds it as a captioned row.
// Radio groups, check boxes and the grid are created directly in the constructor, not through
// here.
template <class T>
T* Field(QFormLayout* layout, ui::Form* form, const char* name, const char* caption) {
    auto* c = new T(form, form, name);
    // The captions are UTF-8 literals with accents, hence the explicit conversion.
    layout->addRow(QString::fromUtf8(caption), c);
    return c;
}

}  // namespace

// Creates everything the form holds but runs no query; the queries first open in PreparaImpressao.
// The queries come before the data source and the grid, which are built on them.
TF_CertificadoInspecao::TF_CertificadoInspecao(ui::Component* owner, const std::string& databaseName)
    : ui::Form(owner, "F_CertificadoInspecao"), database_(databaseName) {
    SetCaption("Certificado de Inspeção");
    Q_Relatorio = NewQuery(queries_, database_, "Q_Relatorio", Q_RelatorioSql);
    Q_Empresa = NewQuery(queries_, database_, "Q_Empresa", Q_EmpresaSql);
    Q_Verifica_Imprime_Dados = NewQuery(queries_, database_, "Q_Verifica_Imprime_Dados", Q_Verifica_Imprime_DadosSql);
    Q_SIF = NewQuery(queries_, database_, "Q_SIF", Q_SIFSql);
    Q_Pedidos = NewQuery(queries_, database_, "Q_Pedidos", Q_PedidosSql);
    // The data source links Q_Pedidos to the grid further down. The form owns it, and DS_Pedidos
    // is a plain pointer to the same object.
    dsPedidos_ = std::make_unique<db::DataSource>(Q_Pedidos);
    DS_Pedidos = dsPedidos_.get();

    rdprint1_ = std::make_unique<print::RowColumnPrinter>("RDprint1");
    rdprint2_ = std::make_unique<print::RowColumnPrinter>("RDprint2");
    RDprint1 = rdprint1_.get();
    RDprint2 = rdprint2_.get();
    // Starting sizes only: PreparaImpressao replaces the lines and columns of both components
    // before a print.
    StoredSetup(*RDprint1, 44, 136, print::CharSize::S17cpp);
    StoredSetup(*RDprint2, 50, 92, print::CharSize::S10cpp);

    // The outer layout is installed on the form, so the controls added to the two columns become
    // its children and Qt deletes them with it.
    auto* columns = new QHBoxLayout(this);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    AdrockRadioGroup1 = new ui::RadioGroup(this, this, "AdrockRadioGroup1", "Documento");
    // The position matters, not the caption: ProximoNumeroDocumento and AbreImpressao treat index
    // 0 as the transit guide and any other index as a certificate. Reordering the items would
    // change both the numbering and the job title.
    AdrockRadioGroup1->SetItems({"Guia de Trânsito", "Certificado Sanitário", "Certificado Adicional"});
    AdrockRadioGroup1->SetItemIndex(1);
    left->addRow(AdrockRadioGroup1);
    edSerie = Field<ui::Edit>(left, this, "edSerie", "Série");
    edGrau1 = Field<ui::Edit>(left, this, "edGrau1", "Graus");
    edGrau2 = Field<ui::Edit>(left, this, "edGrau2", "");
    edVias = Field<TNumEdit>(left, this, "edVias", "Vias");
    edVias->SetDecimals(0);
    edNumeroDocumento = Field<TNumEdit>(left, this, "edNumeroDocumento", "Número Documento");
    // No decimals, since the host converts the value to an int for NumeroDocumento.
    edNumeroDocumento->SetDecimals(0);
    edit_notas = Field<ui::Edit>(left, this, "edit_notas", "Notas");
    edit_consignatario = Field<ui::Edit>(left, this, "edit_consignatario", "Consignatário");
    edit_destino = Field<ui::Edit>(left, this, "edit_destino", "Destino");
    edit_embarcador = Field<ui::Edit>(left, this, "edit_embarcador", "Embarcador");
    edit_remetente = Field<ui::Edit>(left, this, "edit_remetente", "Remetente");
    edit_data_emissao = Field<ui::DateEdit>(left, this, "edit_data_emissao", "Data Emissão");
    AllowEmptyDate(edit_data_emissao);
    AdrockDateTimeEdit3 = Field<ui::TimeEdit>(left, this, "AdrockDateTimeEdit3", "Hora Lacre");
    CheckBox1 = new ui::CheckBox(this, this, "CheckBox1", "Imprime Data de Validade");
    left->addRow(CheckBox1);
    CheckBox2 = new ui::CheckBox(this, this, "CheckBox2", "Com Desdobramento de Transferência");
    right->addRow(CheckBox2);
    edtPontoEmbarque = Field<ui::Edit>(right, this, "edtPontoEmbarque", "Ponto Embarque");
    edtMarca = Field<ui::Edit>(right, this, "edtMarca", "Marca ou Letreiro");
    edtEstabelecimentoOrigem = Field<ui::Edit>(right, this, "edtEstabelecimentoOrigem", "Estabelecimento de Origem");
    edtRemetente = Field<ui::Edit>(right, this, "edtRemetente", "Remetente");
    edtEmbarcador = Field<ui::Edit>(right, this, "edtEmbarcador", "Embarcador");
    EdtSIF = Field<ui::Edit>(right, this, "EdtSIF", "SIF");
    Memo1 = Field<ui::Memo>(right, this, "Memo1", "Observações Corpo");
    edObsGeral = Field<ui::Edit>(right, this, "edObsGeral", "Observação Geral");
    edObsGeral->SetCharCase(ui::CharCase::Upper);
    DBMemo1 = Field<ui::Memo>(right, this, "DBMemo1", "Menor e Maior Data de Produção e de Validade");
    DBGrid2 = new ui::Grid(this, this, "DBGrid2");
    DBGrid2->SetDataSource(DS_Pedidos);
    DBGrid2->AddColumn("colPedido", "NUMERO_PEDIDO", "Pedido", 70);
    DBGrid2->AddColumn("colCliente", "CLIENTE", "Cliente", 220);
    // PreparaImpressao selects all the orders at once, which needs a grid that accepts more than
    // one selected row.
    DBGrid2->SetMultiSelect(true);
    right->addRow(DBGrid2);

    // The host's defaults.
    edSerie->SetText("0");
    edGrau1->SetText("0");
    edGrau2->SetText("GRAUS");
    CheckBox1->SetChecked(true);
}

// The grid is a child widget, deleted by the base class only after this class's members are gone.
// Without detaching it here, it would still refer to a data source and a query that no longer
// exist.
TF_CertificadoInspecao::~TF_CertificadoInspecao() {
    // The grid and the data source go before the queries they show.
    DBGrid2->SetDataSource(nullptr);
}

// Loads the form for a list of orders and resets what an earlier print left. It overwrites
// NumeroDocumento, edNumeroDocumento and edit_notas, so a proposed number or a typed value has to
// be set after this call, as the host does with ProximoNumeroDocumento. An empty list is accepted:
// Q_Relatorio then has no rows and the host stops there.
void TF_CertificadoInspecao::PreparaImpressao(const std::vector<int>& pedidos, int empresa, int numeroDocumento) {
    db::Query limpa(database_);
    limpa.SQL().add(D_ClausulaIn);
    limpa.ExecSQL();
    // An order listed twice gives two key rows but no repeated items, because the queries test it
    // with IN. QuantidadePedidos below still counts it twice.
    for (int pedido : pedidos) {
        db::Query insere(database_);
        insere.SQL().add(I_ClausulaIn);
        insere.ParamByName("NUMERO").SetAsInteger(pedido);
        insere.ExecSQL();
    }
    // Closed before the parameters change, so that the reopening below runs them with the new key
    // rows and company.
    for (db::Query* q : {Q_Relatorio, Q_Empresa, Q_Verifica_Imprime_Dados, Q_SIF, Q_Pedidos}) q->Close();
    // Only these two queries take the company. The item query reads the issuing company from each
    // invoice, so this argument does not filter the items.
    Q_Empresa->ParamByName("EMPRESA").SetAsInteger(empresa);
    Q_Verifica_Imprime_Dados->ParamByName("EMPRESA").SetAsInteger(empresa);
    for (db::Query* q : {Q_Relatorio, Q_Empresa, Q_Verifica_Imprime_Dados, Q_SIF, Q_Pedidos}) q->Open();
    Q_Relatorio->First();
    DBGrid2->SelectAll();
    Q_Pedidos->First();
    // The note comes from the first order only: for 3001 and 3002 it is that of 3001. With no
    // order there is no row to read, so the text is cleared.
    DBMemo1->SetText(Q_Pedidos->IsEmpty() ? std::string() : Q_Pedidos->FieldByName("OBSERVACAO_CERTIFICADO").AsString());

    NumeroDocumento = numeroDocumento;
    edNumeroDocumento->SetValue(numeroDocumento);
    QuantidadePedidos = static_cast<int>(pedidos.size());
    DeslocamentoColuna = 0;
    Diversos = false;
    DiversosVerificado = false;
    // The "previous" customer and destination start as those of the first item row, or empty when
    // there is none.
    ConsignatarioAnterior = Q_Relatorio->IsEmpty() ? std::string() : Q_Relatorio->FieldByName("CONSIGNATARIO").AsString();
    DestinoAnterior = Q_Relatorio->IsEmpty() ? std::string() : Q_Relatorio->FieldByName("DESTINO").AsString();
    ConsignatarioSalvo.clear();
    DestinoSalvo.clear();
    QuantidadeAcumulada = PesoAcumulado = 0;
    // The footer totals of the guides' frames: the items handed over, summed exactly.
    core::Currency quantidade, peso;
    // The invoices of the items printed, "70001 a 70003" as the guide's own query gives them:
    // the item query names one invoice per row.
    long long notaInicial = 0, notaFinal = 0;
    // One invoice text that is not a plain number turns this off for the whole print, and
    // edit_notas is then left empty.
    bool notasNumericas = true;
    for (Q_Relatorio->First(); !Q_Relatorio->Eof(); Q_Relatorio->Next()) {
        // Summed as Currency and converted to double only after the loop, so binary rounding does
        // not build up from row to row.
        quantidade += Q_Relatorio->FieldByName("QUANTIDADE").AsCurrency();
        peso += Q_Relatorio->FieldByName("PESO").AsCurrency();
        const std::string nota = Q_Relatorio->FieldByName("NOTAS").AsString();
        // A row without an invoice number still counts in the totals above but has no part in the
        // range.
        if (nota.empty()) continue;
        char* fim = nullptr;
        const long long n = std::strtoll(nota.c_str(), &fim, 10);
        // The whole text must be digits: "70001" is read to its end, while "70001-A" stops at the
        // dash and is refused.
        if (!fim || *fim != '\0') {
            notasNumericas = false;
            continue;
        }
        // Zero means that no number has been seen yet. Rows 70002, 70001 and 70003 move the lowest
        // to 70001 and the highest to 70003, giving "70001 a 70003"; a single invoice gives just
        // "70001".
        if (notaInicial == 0 || n < notaInicial) notaInicial = n;
        if (n > notaFinal) notaFinal = n;
    }
    // The loop leaves the query past its last row, so it is put back on the first item for the
    // export.
    Q_Relatorio->First();
    // Numbers that are no numbers are left to each row's NOTAS.
    edit_notas->SetText(!notasNumericas || notaInicial == 0 ? std::string()
                        : notaInicial == notaFinal         ? std::to_string(notaInicial)
                                                           : std::to_string(notaInicial) + " a " + std::to_string(notaFinal));
    QuantidadeRodape = quantidade.toDouble();
    PesoRodape = peso.toDouble();

    // Wide enough for every layout's right-most column and lowest row.
    RDprint1->TamanhoQteLinhas = 66;
    RDprint1->TamanhoQteColunas = 160;
    RDprint2->TamanhoQteLinhas = 50;
    RDprint2->TamanhoQteColunas = 132;
}

// Proposes the highest stamped number of the selected kind plus one: after 57 comes 58, and with
// none stamped yet it is 1. The kind must be chosen before the call. Nothing is reserved;
// GravaCarimbos looks the number up again before it stamps the lots.
int TF_CertificadoInspecao::ProximoNumeroDocumento() const {
    db::Query q(database_);
    q.SQL().add("SELECT NVL(MAX(NUMERO_DOCUMENTO), 0) + 1 PROXIMO FROM ORVEK_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = :TIPO_DOCUMENTO");
    // Both certificate options share the letter C, and therefore one sequence; guides count on
    // their own under G.
    q.ParamByName("TIPO_DOCUMENTO").SetAsString(AdrockRadioGroup1->ItemIndex() == 0 ? "G" : "C");
    q.Open();
    // MAX without GROUP BY returns exactly one row even when no lot matches, so no check for an
    // empty result is needed.
    return q.FieldByName("PROXIMO").AsInteger();
}

// Opens the job on RDprint2 for 2 and on RDprint1 for any other value. The title follows the
// selected document kind, so that choice has to be made earlier. The host opens both components
// and afterwards delivers RDprint2 if it holds text or rules, otherwise RDprint1.
print::RowColumnPrinter& TF_CertificadoInspecao::AbreImpressao(int componente) {
    print::RowColumnPrinter& p = componente == 2 ? *RDprint2 : *RDprint1;
    p.Titulo = AdrockRadioGroup1->ItemIndex() == 0 ? "Guia de Trânsito" : "Certificado de Inspeção";
    p.Abrir();
    return p;
}

TF_CertificadoInspecaoAvulsa::TF_CertificadoInspecaoAvulsa(ui::Component* owner, const std::string& databaseName)
    : ui::Form(owner, "F_CertificadoInspecaoAvulsa"), database_(databaseName) {
    SetCaption("Certificado Inspeção Avulsa");
    // Created without a statement, because its text depends on how many items are typed;
    // PreparaImpressao writes it.
    Q_Certificado_Avulsa = NewQuery(queries_, database_, "Q_Certificado_Avulsa", nullptr);
    Q_Empresa = NewQuery(queries_, database_, "Q_Empresa", Q_EmpresaSql);
    rdprint1_ = std::make_unique<print::RowColumnPrinter>("RDprint1");
    RDprint1 = rdprint1_.get();
    StoredSetup(*RDprint1, 44, 136, print::CharSize::S17cpp);

    auto* layout = new QFormLayout(this);
    Edit8 = Field<ui::Edit>(layout, this, "Edit8", "Nota Fiscal Nº ");
    Edit9 = Field<ui::Edit>(layout, this, "Edit9", "Série");
    Edit10 = Field<ui::Edit>(layout, this, "Edit10", "Graus");
    Edit11 = Field<ui::Edit>(layout, this, "Edit11", "");
    Edit12 = Field<ui::Edit>(layout, this, "Edit12", "Ponto de Embarque:");
    Edit13 = Field<ui::Edit>(layout, this, "Edit13", "Remetente:");
    Edit2 = Field<ui::Edit>(layout, this, "Edit2", "Consignatário:");
    Edit14 = Field<ui::Edit>(layout, this, "Edit14", "Estabelecimento de Origem:");
    Edit15 = Field<ui::Edit>(layout, this, "Edit15", "Embarcador:");
    Edit3 = Field<ui::Edit>(layout, this, "Edit3", "Meio de Transporte:");
    Edit4 = Field<ui::Edit>(layout, this, "Edit4", "Destino:");
    Edit5 = Field<ui::Edit>(layout, this, "Edit5", "Hora de Lacração do veículo:");
    Edit6 = Field<ui::Edit>(layout, this, "Edit6", "Nº dop Lacre:");
    Edit7 = Field<ui::Edit>(layout, this, "Edit7", "Quantidade de via(s):");
    Memo1 = Field<ui::Memo>(layout, this, "Memo1", "Observação");
    // The list follows the names, while the rows above follow the order on screen. Memo1 is not
    // part of it.
    for (ui::Edit* e : {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit15})
        e->SetCharCase(ui::CharCase::Upper);
}

// No grid is bound to a query here, so there is nothing to detach first.
TF_CertificadoInspecaoAvulsa::~TF_CertificadoInspecaoAvulsa() = default;

// Replaces the previous statement and rows, so the form can be prepared again with another list.
void TF_CertificadoInspecaoAvulsa::PreparaImpressao(const std::vector<ItemAvulso>& itens, int empresa) {
    // The typed rows as one statement of bound values; no typed text reaches the SQL.
    Q_Certificado_Avulsa->Close();
    auto& sql = Q_Certificado_Avulsa->SQL();
    sql.clear();
    // With no items the query must still open, so it selects the four item columns with a
    // condition that is never true. The host then finds it empty and prints nothing. The casts
    // give the NULL columns a type and a width.
    if (itens.empty()) {
        sql.add("SELECT CAST(NULL AS VARCHAR2(100)) DESCRICAO, 0 PESO, 0 VOLUME, CAST(NULL AS VARCHAR2(20)) NATUREZA");
        sql.add("  FROM DUAL WHERE 1 = 0");
    }
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const std::string n = std::to_string(i);
        // Two items give "SELECT :D0 DESCRICAO, ... 0 ORDEM FROM DUAL" and "UNION ALL SELECT :D1
        // DESCRICAO, ... 1 ORDEM FROM DUAL". Only the loop index is written into the text; what
        // the user typed goes in through the parameters.
        sql.add(std::string(i ? "UNION ALL " : "") + "SELECT :D" + n + " DESCRICAO, :P" + n + " PESO, :V" + n + " VOLUME, :N" + n +
                " NATUREZA, " + n + " ORDEM FROM DUAL");
    }
    // A second pass, once the statement names all its parameters; the suffix pairs each value with
    // its own SELECT.
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const std::string n = std::to_string(i);
        Q_Certificado_Avulsa->ParamByName("D" + n).SetAsString(itens[i].descricao);
        Q_Certificado_Avulsa->ParamByName("P" + n).SetAsFloat(itens[i].peso);
        Q_Certificado_Avulsa->ParamByName("V" + n).SetAsFloat(itens[i].volume);
        Q_Certificado_Avulsa->ParamByName("N" + n).SetAsString(itens[i].natureza);
    }
    // UNION ALL promises no order, so ORDEM brings the rows back as typed. The clause applies to
    // the whole union and must come last. The statement for an empty list has no ORDEM column,
    // hence the test.
    if (!itens.empty()) sql.add("ORDER BY ORDEM");
    Q_Certificado_Avulsa->Open();
    Q_Empresa->Close();
    Q_Empresa->ParamByName("EMPRESA").SetAsInteger(empresa);
    Q_Empresa->Open();
    // The same size as in the constructor, set again so that a change made during an earlier print
    // does not carry over.
    RDprint1->TamanhoQteLinhas = 44;
    RDprint1->TamanhoQteColunas = 136;
}

// Call it after PreparaImpressao, which sets the page size, and before the export, which prints on
// the opened job.
print::RowColumnPrinter& TF_CertificadoInspecaoAvulsa::AbreImpressao() {
    RDprint1->Titulo = "Certificado Inspeção Avulsa";
    RDprint1->Abrir();
    return *RDprint1;
}
