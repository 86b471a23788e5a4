#include "sales/release/U_LiberacaoPreco.h"

#include "frame/U_Datamodule_Library.h"
#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "sales/release/U_LiberacaoPrecoDetalhe.h"
#include "sales/release/U_LiberacaoPrecoProduto.h"
#include "sales/rules/LiberacaoPrecoRegras.h"

TF_LiberacaoPreco* F_LiberacaoPreco = nullptr;

namespace liberacao_preco_sql {

// The company's releases with their client, agent, product, table and condition. The quoted
// names are the names the screens read and the update statements bind.
const char* const MainTable = R"SQL(SELECT * FROM (SELECT /*PRG#295*/ L.CODIGO_CLIENTE,
       EC.CODIGO_ENTIDADE CODIGO_ENTIDADE_CLIENTE,
       C.CGC CGC_CLIENTE,
       NVL(EC.NOME_FANTASIA, EC.NOME) "Cliente",
       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,
       L.SEQUENCIAL_PRODUTO,
       P.CODIGO_PRODUTO,
       P.DESCRICAO "Produto",
       L.CODIGO_REPRESENTANTE,
       ER.CODIGO_ENTIDADE CODIGO_ENTIDADE_REPRESENTANTE,
       ER.NOME RAZAO_SOCIAL_REPRESENTANTE,
       NVL(ER.NOME_FANTASIA, ER.NOME) "Representante",
       L.DATA_VENCIMENTO "Data",
       L.PRECO_ANTERIOR "Preço Anterior",
       L.PRECO_LIBERADO "Preço Liberado",
       L.ID_LIBERACAO_PRECO,
       L.CODIGO_EMPRESA,
       L.SEQUENCIAL_TABELA_PRECO,
       L.ALTERA_COMISSAO,
       T.NUMERO_TABELA "Número Tabela",
       T.DESCRICAO "Tabela Preço",
       L.SEQUENCIAL_CONDICAO_PAGAMENTO,
       L.COMISSAO,
       CP.CODIGO_CONDICAO_PAGAMENTO,
       CP.DESCRICAO "Condição Pagamento",
       L.USUARIO "Usuário Liberação",
       L.PRECO_CUSTO_ANTERIOR,
       L.PRECO_CUSTO_LIBERADO,
       L.ALTERA_PRECO_CUSTO,
       L.VENDA_LIBERADA,
       L.LIBERADO_PRECO_FORA_ALCADA,
       L.PESO_MINIMO_LIBERACAO,
       NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA,
       L.REDE,
       L.SEQUENCIAL_ITEM_PEDIDO
  FROM ORVEK_VEN.LIBERACAO_PRECO L
  JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = L.CODIGO_CLIENTE
  JOIN ORVEK_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE
  JOIN ORVEK_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = L.CODIGO_REPRESENTANTE
  JOIN ORVEK_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE
  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = L.SEQUENCIAL_TABELA_PRECO
  LEFT JOIN ORVEK_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = L.SEQUENCIAL_CONDICAO_PAGAMENTO
 WHERE L.CODIGO_EMPRESA = :CODIGO_EMPRESA)
/* Clausula WHERE */
/* Clausula ORDER BY */
ORDER BY "Data" DESC, ID_LIBERACAO_PRECO DESC)SQL";

const char* const UPD_MainTable_Insert = R"SQL(INSERT /*PRG#295*/ INTO ORVEK_VEN.LIBERACAO_PRECO
  (ID_LIBERACAO_PRECO, CODIGO_CLIENTE, CODIGO_EMPRESA, CODIGO_REPRESENTANTE, SEQUENCIAL_TABELA_PRECO,
   SEQUENCIAL_CONDICAO_PAGAMENTO, SEQUENCIAL_PRODUTO, PRECO_ANTERIOR, PRECO_LIBERADO, DATA_VENCIMENTO,
   COMISSAO, ALTERA_COMISSAO, PRECO_CUSTO_ANTERIOR, PRECO_CUSTO_LIBERADO, ALTERA_PRECO_CUSTO,
   VENDA_LIBERADA, LIBERADO_PRECO_FORA_ALCADA, PESO_MINIMO_LIBERACAO, REDE, SEQUENCIAL_ITEM_PEDIDO)
VALUES
  (:ID_LIBERACAO_PRECO, :CODIGO_CLIENTE, :CODIGO_EMPRESA, :CODIGO_REPRESENTANTE, :SEQUENCIAL_TABELA_PRECO,
   :SEQUENCIAL_CONDICAO_PAGAMENTO, :SEQUENCIAL_PRODUTO, :"Preço Anterior", :"Preço Liberado", :"Data",
   :COMISSAO, :ALTERA_COMISSAO, :PRECO_CUSTO_ANTERIOR, :PRECO_CUSTO_LIBERADO, :ALTERA_PRECO_CUSTO,
   :VENDA_LIBERADA, :LIBERADO_PRECO_FORA_ALCADA, :PESO_MINIMO_LIBERACAO, :REDE, :SEQUENCIAL_ITEM_PEDIDO))SQL";

// Once stored, a release changes only its prices, overrides, bands mark, quantity and network.
const char* const UPD_MainTable_Modify = R"SQL(UPDATE /*PRG#295*/ ORVEK_VEN.LIBERACAO_PRECO
   SET PRECO_LIBERADO = :"Preço Liberado",
       PRECO_CUSTO_LIBERADO = :PRECO_CUSTO_LIBERADO,
       ALTERA_PRECO_CUSTO = :ALTERA_PRECO_CUSTO,
       ALTERA_COMISSAO = :ALTERA_COMISSAO,
       COMISSAO = :COMISSAO,
       VENDA_LIBERADA = :VENDA_LIBERADA,
       LIBERADO_PRECO_FORA_ALCADA = :LIBERADO_PRECO_FORA_ALCADA,
       PESO_MINIMO_LIBERACAO = :PESO_MINIMO_LIBERACAO,
       REDE = :REDE
 WHERE ID_LIBERACAO_PRECO = :OLD_ID_LIBERACAO_PRECO)SQL";

const char* const UPD_MainTable_Delete =
    R"SQL(DELETE /*PRG#295*/ FROM ORVEK_VEN.LIBERACAO_PRECO WHERE ID_LIBERACAO_PRECO = :OLD_ID_LIBERACAO_PRECO)SQL";

const char* const Q_Empresa = R"SQL(SELECT /*PRG#295*/ E.CODIGO_EMPRESA,
       '(' || TO_CHAR(E.CODIGO_EMPRESA, '09') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL
  FROM ORVEK_FIS.EMPRESA E
 WHERE ORVEK.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1
 ORDER BY 2)SQL";

const char* const Q_Parametros = R"SQL(SELECT /*PRG#295*/ UTILIZA_ORDEM_CARREGAMENTO, CONSULTA_SINTEGRA, CONSULTA_SINTEGRA_MARCHANT,
       UTILIZA_FRETE_PEDIDO, DIAS_MAXIMO_ENTREGA, TABELA_PRECO_DESCENTRALIZADA, FILTRO_DIGITACAO_PEDIDO
  FROM ORVEK_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)SQL";

// The company's most recent release under a table that is not cancelled.
const char* const Q_UltimaLiberacao = R"SQL(SELECT /*PRG#295*/ L.CODIGO_REPRESENTANTE,
       L.CODIGO_CLIENTE,
       L.SEQUENCIAL_TABELA_PRECO,
       L.SEQUENCIAL_CONDICAO_PAGAMENTO,
       ER.CODIGO_ENTIDADE CODIGO_ENTIDADE_REPRESENTANTE,
       NVL(ER.NOME_FANTASIA, ER.NOME) "Representante",
       EC.CODIGO_ENTIDADE CODIGO_ENTIDADE_CLIENTE,
       NVL(EC.NOME_FANTASIA, EC.NOME) "Cliente",
       T.NUMERO_TABELA "Número Tabela",
       T.DESCRICAO "Tabela Preço",
       CP.DESCRICAO "Condição Pagamento",
       CP.CODIGO_CONDICAO_PAGAMENTO
  FROM ORVEK_VEN.LIBERACAO_PRECO L
  JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = L.CODIGO_CLIENTE
  JOIN ORVEK_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE
  JOIN ORVEK_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = L.CODIGO_REPRESENTANTE
  JOIN ORVEK_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE
  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = L.SEQUENCIAL_TABELA_PRECO
  LEFT JOIN ORVEK_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = L.SEQUENCIAL_CONDICAO_PAGAMENTO
 WHERE L.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND T.CANCELADO <> 1
 ORDER BY L.DATA_VENCIMENTO DESC, L.ID_LIBERACAO_PRECO DESC)SQL";

}  // namespace liberacao_preco_sql

namespace sql = liberacao_preco_sql;

TCF_LiberacaoPreco::TCF_LiberacaoPreco(ui::Component* owner, std::string name) : TF_EntryGrid5(owner, std::move(name)) {
    SetCaption("Liberação de Preço");
    SetClientSize(960, 520);
    MainTable.Name = "MainTable";
    MainTable.SQL().setText(sql::MainTable);
    MainTable.CachedUpdates = true;
    MainTable.UpdateObject = &UPD_MainTable;
    UPD_MainTable.InsertSQL.setText(sql::UPD_MainTable_Insert);
    UPD_MainTable.ModifySQL.setText(sql::UPD_MainTable_Modify);
    UPD_MainTable.DeleteSQL.setText(sql::UPD_MainTable_Delete);
    Q_Empresa.Name = "Q_Empresa";
    Q_Empresa.SQL().setText(sql::Q_Empresa);
    DS_Empresa = new ui::DataSource(this, "DS_Empresa", &Q_Empresa);
    Q_Parametros.Name = "Q_Parametros";
    Q_Parametros.SQL().setText(sql::Q_Parametros);

    lblEmpresa = new ui::Label(this, this, "lblEmpresa", "Empresa");
    lblEmpresa->SetBounds(8, 48, 60, 18);
    DBLookupComboBox1 = new ui::LookupComboBox(this, this, "DBLookupComboBox1");
    DBLookupComboBox1->SetBounds(70, 44, 360, 22);
    DBLookupComboBox1->KeyField = "CODIGO_EMPRESA";
    DBLookupComboBox1->ListField = "RAZAO_SOCIAL";
    DBLookupComboBox1->SetListSource(DS_Empresa);
    SpeedButton1 = new ui::SpeedButton(this, this, "SpeedButton1", "Planilha de Liberação");
    SpeedButton1->SetBounds(440, 44, 150, 22);

    DBGrid1 = new ui::Grid(this, this, "DBGrid1");
    DBGrid1->SetBounds(4, 72, 952, 444);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_MainTable);
    AplicaEstiloWindowsStandard(*DBGrid1, false);
    const struct {
        const char* nome;
        const char* campo;
        const char* titulo;
        int largura;
    } colunas[] = {
        {"colData", "Data", "Data", 80},
        {"colCliente", "Cliente", "Cliente", 160},
        {"colRepresentante", "Representante", "Representante", 150},
        {"colProduto", "Produto", "Produto", 170},
        {"colNumeroTabela", "Número Tabela", "Número Tabela", 60},
        {"colCondicao", "Condição Pagamento", "Condição Pagamento", 100},
        {"colPrecoAnterior", "Preço Anterior", "Preço Anterior", 80},
        {"colPrecoLiberado", "Preço Liberado", "Preço Liberado", 80},
        {"colUsuario", "Usuário Liberação", "Usuário Liberação", 90},
    };
    for (const auto& c : colunas) DBGrid1->AddColumn(c.nome, c.campo, c.titulo, c.largura);
    Grid = DBGrid1;
}

TF_LiberacaoPreco::TF_LiberacaoPreco(ui::Component* owner) : TCF_LiberacaoPreco(owner, "F_LiberacaoPreco") {
    ui::InheritedFirst(OnCreate, [this] { FormCreate(); });
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    MainTable.AfterInsert = [this](db::DataSet&) { MainTableAfterInsert(); };
    auto baseAfterOpen = MainTable.AfterOpen;
    MainTable.AfterOpen = [this, baseAfterOpen](db::DataSet& d) {
        if (baseAfterOpen) baseAfterOpen(d);
        MainTableAfterOpen();
    };
    MainTable.BeforePost = [this](db::DataSet&) { MainTableBeforePost(); };
    B_Novo->OnClick = [this] { B_NovoClick(B_Novo); };
    B_Altera->OnClick = [this] { B_NovoClick(B_Altera); };
    B_Exclui->OnClick = [this] { B_NovoClick(B_Exclui); };
    DBGrid1->OnDblClick = [this] { B_NovoClick(DBGrid1); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    B_Print->OnClick = [this] { B_PrintClick(); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn* c) { DBGrid1TitleClick(c); };
    DBLookupComboBox1->OnCloseUp = [this] { DBLookupComboBox1CloseUp(); };
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
}

TF_LiberacaoPreco::~TF_LiberacaoPreco() {
    FormDestroy();
    MainTable.BeforePost = nullptr;
    MainTable.AfterInsert = nullptr;
}

void TF_LiberacaoPreco::FormCreate() {
    F_LiberacaoPrecoDetalhe = ui::CreateForm<TF_LiberacaoPrecoDetalhe>(this, *this);
    Q_Empresa.Close();
    Q_Empresa.Open();
    DBLookupComboBox1->Reload();
    if (!Q_Empresa.IsEmpty()) DBLookupComboBox1->SetKeyValue(Q_Empresa.FieldByName("CODIGO_EMPRESA").Value());
    AbreParametros();
}

void TF_LiberacaoPreco::FormShow() {
    DBLookupComboBox1->SetKeyValue(RetornaEmpresa());
    B_Localiza->Click();
}

void TF_LiberacaoPreco::FormDestroy() {
    if (F_LiberacaoPrecoDetalhe && F_LiberacaoPrecoDetalhe->Owner() == this) F_LiberacaoPrecoDetalhe = nullptr;
    if (F_LiberacaoPreco == this) F_LiberacaoPreco = nullptr;
}

core::Variant TF_LiberacaoPreco::EmpresaSelecionada() {
    // The combo's key stands for the row of Q_Empresa it shows.
    const core::Variant chave = DBLookupComboBox1->KeyValue();
    if (!chave.isNullOrEmpty()) return chave;
    return Q_Empresa.Active() && !Q_Empresa.IsEmpty() ? Q_Empresa.FieldByName("CODIGO_EMPRESA").Value() : core::Variant();
}

void TF_LiberacaoPreco::AbreParametros() {
    Q_Parametros.Close();
    Q_Parametros.ParamByName("CODIGO_EMPRESA") = EmpresaSelecionada();
    Q_Parametros.Open();
}

bool TF_LiberacaoPreco::TabelaPrecoDescentralizada() {
    return Q_Parametros.Active() && !Q_Parametros.IsEmpty() && Q_Parametros.FieldByName("TABELA_PRECO_DESCENTRALIZADA").AsInteger() == 1;
}

void TF_LiberacaoPreco::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    MainTable.Close();
    MainTable.ParamByName("CODIGO_EMPRESA") = EmpresaSelecionada();
    MainTable.Open();
}

void TF_LiberacaoPreco::B_NovoClick(ui::Control* sender) {
    if (sender == B_Novo) {
        F_LiberacaoPrecoDetalhe->NovoRegistro(MainTable);
    } else if (sender == B_Altera || sender == DBGrid1) {
        F_LiberacaoPrecoDetalhe->AlteraRegistro(MainTable);
    } else if (sender == B_Exclui && B_Exclui->Enabled()) {
        F_LiberacaoPrecoDetalhe->ExcluiRegistro(MainTable, true, ui::mrNone);
    }
}

void TF_LiberacaoPreco::MainTableAfterInsert() {
    db::Query& q = MainTable;
    q.FieldByName("ID_LIBERACAO_PRECO").SetValue(core::Variant(ProximaSequencia("ORVEK_VEN.SQ_LIBERACAO_PRECO")));
    q.FieldByName("CODIGO_EMPRESA").SetValue(EmpresaSelecionada());
    q.FieldByName("Data").SetValue(core::Variant(core::DateOf(RetornaDataServidor())));
    for (const char* campo : {"ALTERA_COMISSAO", "ALTERA_PRECO_CUSTO", "VENDA_LIBERADA", "REDE"}) q.FieldByName(campo).SetValue(core::Variant(0.0));
    q.FieldByName("Usuário Liberação").SetValue(core::Variant(RetornaUsuario()));

    if (RetornaConfiguracao("CALCULO_FATURAMENTO").toString() != "METODO_C") return;
    db::Query ultima("Data_Base");
    ultima.SQL().setText(sql::Q_UltimaLiberacao);
    ultima.ParamByName("CODIGO_EMPRESA") = EmpresaSelecionada();
    ultima.Open();
    if (ultima.IsEmpty()) return;
    for (const char* campo : {"CODIGO_REPRESENTANTE", "CODIGO_CLIENTE", "SEQUENCIAL_TABELA_PRECO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                              "CODIGO_ENTIDADE_REPRESENTANTE", "Representante", "CODIGO_ENTIDADE_CLIENTE", "Cliente", "Número Tabela",
                              "Tabela Preço", "Condição Pagamento", "CODIGO_CONDICAO_PAGAMENTO"})
        q.FieldByName(campo).SetValue(ultima.FieldByName(campo).Value());
}

void TF_LiberacaoPreco::MainTableAfterOpen() {
    for (const char* campo : {"Preço Anterior", "Preço Liberado", "PRECO_CUSTO_ANTERIOR", "PRECO_CUSTO_LIBERADO"})
        if (db::Field* f = MainTable.FindField(campo)) f->DisplayFormat = "##,###,##0.0000";
    if (db::Field* f = MainTable.FindField("COMISSAO")) f->DisplayFormat = "##,###,##0.00";
}

void TF_LiberacaoPreco::MainTableBeforePost() {
    liberacao_preco::VerificaLiberacao(MainTable, TabelaPrecoDescentralizada(), [](const std::string& campo) {
        if (!F_LiberacaoPrecoDetalhe) return;
        ui::Control* edit = campo == "SEQUENCIAL_PRODUTO" ? static_cast<ui::Control*>(F_LiberacaoPrecoDetalhe->DBEdit2)
                                                          : static_cast<ui::Control*>(F_LiberacaoPrecoDetalhe->DBEdit4);
        if (edit->CanFocus()) edit->SetFocus();
    });
}

void TF_LiberacaoPreco::DBLookupComboBox1CloseUp() {
    B_LocalizaClick();
    AbreParametros();
}

void TF_LiberacaoPreco::DBGrid1TitleClick(ui::GridColumn* column) { CliqueTitulo(DBGrid1, column); }

void TF_LiberacaoPreco::B_PrintClick() {
    Grid = DBGrid1;
    TF_EntryGrid5::B_PrintClick();
}

void TF_LiberacaoPreco::SpeedButton1Click() {
    F_LiberacaoPrecoProduto = ui::CreateForm<TF_LiberacaoPrecoProduto>(this);
    TF_LiberacaoPrecoProduto* planilha = F_LiberacaoPrecoProduto;
    try {
        planilha->ShowModal();
    } catch (...) {
        F_LiberacaoPrecoProduto = nullptr;
        planilha->Free();
        throw;
    }
    F_LiberacaoPrecoProduto = nullptr;
    planilha->Free();
    MainTable.Close();
    MainTable.Open();
}
