#include "sales/credit/U_Solicita_Alteracao_Limite_Credito.h"

#include "frame/Biblioteca.h"
#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "sales/credit/U_Solicita_Alteracao_Limite_Credito_Detalhe.h"

TF_Solicita_Alteracao_Limite_Credito* F_Solicita_Alteracao_Limite_Credito = nullptr;

namespace limite_credito_sql {

// The requests of a client (0: every client) in a period, with the client's document and names.
const char* const MainTable = R"SQL(SELECT * FROM (SELECT /*PRG# 9086*/ L.ID_LIMITE_SOLICITACAO,
       L.CODIGO_CLIENTE,
       L.DATA,
       L.USUARIO,
       L.VALOR_SOLICITADO,
       L.MOTIVO,
       L.SITUACAO,
       DECODE(L.SITUACAO, 'P', 'Pendente', 'E', 'Em Avaliação', 'A', 'Aprovada', 'C', 'Recusada') INFO_SITUACAO,
       L.ORIGEM,
       DECODE(L.ORIGEM, 'MA', 'Manual', 'TE', 'Telemarketing', 'EN', 'Entidade Novo', 'ES', 'Entidade Solicitação',
              'PD', 'Pedido Desktop', 'PW', 'Pedido Web', 'FC', 'Perfil Cliente') ORIGEM_SOLICITACAO,
       L.DATA_SITUACAO,
       L.VALOR_ANTERIOR,
       L.VALOR_APROVADO,
       L.VALOR_RECOMENDADO,
       L.OBSERVACAO,
       L.SEQUENCIAL_SITUACAO_CLIENTE,
       L.SITUACAO_APROVADA,
       L.DATA_APROVACAO,
       L.USUARIO_APROVACAO,
       C.TIPO_PESSOA,
       C.CGC,
       C.RAZAO_SOCIAL,
       C.NOME_FANTAZIA
  FROM ORVEK_FIN.LIMITE_SOLICITACAO L
  JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = L.CODIGO_CLIENTE
 WHERE (L.CODIGO_CLIENTE = :codigo_cliente OR :codigo_cliente = 0)
   AND L.DATA BETWEEN :DATA_INICIO AND :DATA_FINAL + 1)
/* Clausula WHERE */
/* Clausula ORDER BY */
ORDER BY DATA)SQL";

const char* const UPD_MainTable_Insert = R"SQL(INSERT /*PRG# 9086*/ INTO ORVEK_FIN.LIMITE_SOLICITACAO
  (ID_LIMITE_SOLICITACAO, CODIGO_CLIENTE, DATA, USUARIO, MOTIVO, VALOR_SOLICITADO, SITUACAO, ORIGEM)
VALUES
  (:ID_LIMITE_SOLICITACAO, :CODIGO_CLIENTE, :DATA, :USUARIO, :MOTIVO, :VALOR_SOLICITADO, :SITUACAO, :ORIGEM))SQL";

// Once stored, a request changes only its reason and requested value.
const char* const UPD_MainTable_Modify = R"SQL(UPDATE /*PRG# 9086*/ ORVEK_FIN.LIMITE_SOLICITACAO
   SET MOTIVO = :MOTIVO,
       VALOR_SOLICITADO = :VALOR_SOLICITADO
 WHERE ID_LIMITE_SOLICITACAO = :OLD_ID_LIMITE_SOLICITACAO)SQL";

const char* const UPD_MainTable_Delete =
    R"SQL(DELETE /*PRG# 9086*/ FROM ORVEK_FIN.LIMITE_SOLICITACAO WHERE ID_LIMITE_SOLICITACAO = :OLD_ID_LIMITE_SOLICITACAO)SQL";

const char* const Q_ValidaUsuario = R"SQL(SELECT /*PRG# 9086*/ NVL(P.ATIVAR_CONTROLE_ANALI_CREDITO, 0) ATIVAR_CONTROLE_ANALI_CREDITO,
       NVL(AC.SOLICITAR_CREDITO, 0) SOLICITAR_CREDITO
  FROM ORVEK_VEN.PARAMETROS P
  JOIN ORVEK_VEN.PERMISSAO_ANALISE_CREDITO AC ON AC.CODIGO_EMPRESA = P.CODIGO_EMPRESA
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND AC.USUARIO = :USUARIO)SQL";

// The client's credit situation. This screen binds no order category: the tolerance is 0.
const char* const Q_Situacao_Cliente = R"SQL(SELECT /*PRG# 9086*/ S.*,
       NVL(S.VALOR_CREDITO_TOTAL, 0) + S.VALOR_TOLERANCIA_CTG - NVL(S.VALOR_DEBITO_FINANCEIRO, 0)
         - NVL(S.VALOR_DEBITO_PED_EXIBICAO, 0) VALOR_DISPONIVEL_EXIBICAO
  FROM (SELECT ORVEK_FIN.PKG_CLIENTE.LIMITE_CREDITO(C.CODIGO_CLIENTE) VALOR_CREDITO_TOTAL,
               NVL(C.LIMITE_CREDITO, 0) * NVL((SELECT CAT.TOLERANCIA / 100 FROM ORVEK_VEN.CATEGORIA_PEDIDO CAT
                                               WHERE CAT.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO), 0) VALOR_TOLERANCIA_CTG,
               ORVEK_FIN.PKG_CLIENTE.VALOR_DEBITO(C.CODIGO_CLIENTE) VALOR_DEBITO_FINANCEIRO,
               ORVEK_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES(C.CODIGO_CLIENTE, 0, 0) VALOR_DEBITO_PED_EXIBICAO,
               NVL(C.LIMITE_PEDIDO, 0) VALOR_LIMITE_PEDIDO,
               NVL((SELECT MAX(M.LIMITE_PEDIDO) FROM ORVEK_FIN.CLIENTE M WHERE M.CGC = C.CGC_MATRIZ), 0) VALOR_LIMITE_PEDIDO_REDE,
               C.CGC_MATRIZ,
               SC.DESCRICAO DESCRICAO_SITUACAO
          FROM ORVEK_FIN.CLIENTE C
          LEFT JOIN ORVEK_FIN.SITUACAO_CLIENTE SC ON SC.SITUACAO = C.SITUACAO
         WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE) S)SQL";

const char* const Q_Cliente = R"SQL(SELECT /*PRG# 9086*/ CODIGO_CLIENTE, CGC, RAZAO_SOCIAL, NOME_FANTAZIA, TIPO_PESSOA
  FROM ORVEK_FIN.CLIENTE
 WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE)SQL";

const char* const PesquisaCliente =
    R"SQL(SELECT /*PRG# 9086*/ C.CODIGO_CLIENTE "Código", C.RAZAO_SOCIAL "Razão Social", C.CGC "CNPJ" FROM ORVEK_FIN.CLIENTE C ORDER BY C.RAZAO_SOCIAL)SQL";

}  // namespace limite_credito_sql

namespace sql = limite_credito_sql;

TF_Solicita_Alteracao_Limite_Credito::TF_Solicita_Alteracao_Limite_Credito(ui::Component* owner)
    : TF_EntryGrid5(owner, "F_Solicita_Alteracao_Limite_Credito") {
    SetCaption("Solicitação de Limite de Crédito");
    SetClientSize(900, 520);
    MainTable.Name = "MainTable";
    MainTable.SQL().setText(sql::MainTable);
    MainTable.CachedUpdates = true;
    MainTable.UpdateObject = &UPD_MainTable;
    UPD_MainTable.InsertSQL.setText(sql::UPD_MainTable_Insert);
    UPD_MainTable.ModifySQL.setText(sql::UPD_MainTable_Modify);
    UPD_MainTable.DeleteSQL.setText(sql::UPD_MainTable_Delete);
    Q_ValidaUsuario.Name = "Q_ValidaUsuario";
    Q_ValidaUsuario.SQL().setText(sql::Q_ValidaUsuario);

    lblPeriodo = new ui::Label(this, this, "lblPeriodo", "Período");
    lblPeriodo->SetBounds(8, 48, 50, 18);
    edtDataInicial = new ui::DateEdit(this, this, "edtDataInicial");
    edtDataInicial->SetBounds(60, 44, 100, 22);
    auto* a = new ui::Label(this, this, "lblA", "a");
    a->SetBounds(166, 48, 10, 18);
    edtDataFinal = new ui::DateEdit(this, this, "edtDataFinal");
    edtDataFinal->SetBounds(180, 44, 100, 22);
    auto* cliente = new ui::Label(this, this, "lblClienteFiltro", "Cliente");
    cliente->SetBounds(296, 48, 50, 18);
    edtCliente = new ui::Edit(this, this, "edtCliente");
    edtCliente->SetBounds(348, 44, 80, 22);
    edtCliente->SetText("0");
    B_ClienteSolicitaLimite = new ui::SpeedButton(this, this, "B_ClienteSolicitaLimite", "...");
    B_ClienteSolicitaLimite->SetBounds(430, 44, 24, 22);
    lblCliente = new ui::Label(this, this, "lblCliente", "< Todos >");
    lblCliente->SetBounds(460, 48, 400, 18);

    gridManutencaoCredito = new ui::Grid(this, this, "gridManutencaoCredito");
    gridManutencaoCredito->SetBounds(4, 74, 892, 440);
    gridManutencaoCredito->SetReadOnly(true);
    gridManutencaoCredito->SetDataSource(DS_MainTable);
    ui::GridBand* solicitacao = gridManutencaoCredito->AddBand("bandSolicitacao", "Solicitação");
    ui::GridBand* aprovacao = gridManutencaoCredito->AddBand("bandAprovacao", "Aprovação");
    const struct {
        const char* nome;
        const char* campo;
        const char* titulo;
        int largura;
        ui::GridBand* banda;
    } colunas[] = {
        {"colID", "ID_LIMITE_SOLICITACAO", "ID", 50, solicitacao},
        {"colOrigem", "ORIGEM_SOLICITACAO", "Origem", 100, solicitacao},
        {"colCodigoCliente", "CODIGO_CLIENTE", "Código Cliente", 80, solicitacao},
        {"colRazaoSocial", "RAZAO_SOCIAL", "Razão Social", 180, solicitacao},
        {"colData", "DATA", "Data", 110, solicitacao},
        {"colUsuario", "USUARIO", "Usuário", 80, solicitacao},
        {"colMotivo", "MOTIVO", "Motivo", 160, solicitacao},
        {"colValor", "VALOR_SOLICITADO", "Valor", 90, solicitacao},
        {"colValorAprovado", "VALOR_APROVADO", "Valor", 90, aprovacao},
        {"colDataAprovacao", "DATA_APROVACAO", "Data", 110, aprovacao},
        {"colUsuarioAprovacao", "USUARIO_APROVACAO", "Usuário", 80, aprovacao},
        {"colSituacao", "INFO_SITUACAO", "Situação", 90, aprovacao},
    };
    for (const auto& c : colunas) gridManutencaoCredito->AddColumn(c.nome, c.campo, c.titulo, c.largura)->SetBand(c.banda);
    gridManutencaoCredito->OnCustomDrawCell = [](ui::GridCell& cell) {
        if (cell.selected) {
            cell.background = QColor(0x0A, 0x24, 0x6A);  // 6956042 as the original drew it
            cell.fontColor = QColor(Qt::white);
            return;
        }
        if (cell.column && cell.column->FieldName == "INFO_SITUACAO" && cell.text == "Pendente") cell.fontColor = QColor(Qt::red);
    };
    Grid = gridManutencaoCredito;
    cxGridBandTV = gridManutencaoCredito;

    ui::InheritedFirst(OnCreate, [this] { FormCreate(); });
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    MainTable.AfterInsert = [this](db::DataSet&) { MainTableAfterInsert(); };
    auto baseAfterOpen = MainTable.AfterOpen;
    MainTable.AfterOpen = [this, baseAfterOpen](db::DataSet& d) {
        if (baseAfterOpen) baseAfterOpen(d);
        MainTableAfterOpen();
    };
    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    edtCliente->OnExit = [this] { edtClienteExit(); };
    B_ClienteSolicitaLimite->OnClick = [this] { B_ClienteSolicitaLimiteClick(); };
}

TF_Solicita_Alteracao_Limite_Credito::~TF_Solicita_Alteracao_Limite_Credito() {
    if (F_Solicita_Alteracao_Limite_Credito_Detalhe && F_Solicita_Alteracao_Limite_Credito_Detalhe->Owner() == this)
        F_Solicita_Alteracao_Limite_Credito_Detalhe = nullptr;
}

void TF_Solicita_Alteracao_Limite_Credito::FormCreate() {
    // The editor belongs to the list: it is released with it.
    F_Solicita_Alteracao_Limite_Credito_Detalhe = ui::CreateForm<TF_Solicita_Alteracao_Limite_Credito_Detalhe>(this, *this);
    const core::DateTime hoje = core::DateOf(core::Now());
    edtDataInicial->SetDate(hoje);
    edtDataFinal->SetDate(hoje);
    // The base show opens the list before this form's show runs: the filters stand from here on.
    AtribuiFiltros();
}

void TF_Solicita_Alteracao_Limite_Credito::MainTableAfterInsert() {
    MainTable.FieldByName("ID_LIMITE_SOLICITACAO").SetValue(core::Variant(ProximaSequencia("ORVEK_FIN.SQ_LIMITE_SOLICITACAO")));
    MainTable.FieldByName("DATA").SetValue(core::Variant(RetornaDataServidor()));
    MainTable.FieldByName("USUARIO").SetValue(core::Variant(RetornaUsuario()));
    MainTable.FieldByName("SITUACAO").SetValue(core::Variant(std::string("P")));
    MainTable.FieldByName("INFO_SITUACAO").SetValue(core::Variant(std::string("Pendente")));
    MainTable.FieldByName("ORIGEM").SetValue(core::Variant(std::string("MA")));
}

void TF_Solicita_Alteracao_Limite_Credito::MainTableAfterOpen() {
    for (const char* campo : {"VALOR_SOLICITADO", "VALOR_APROVADO"})
        if (db::Field* f = MainTable.FindField(campo)) f->DisplayFormat = "###,###,##0.00";
}

void TF_Solicita_Alteracao_Limite_Credito::AbreComFiltros() {
    MainTable.Close();
    AtribuiFiltros();
    MainTable.Open();
}

void TF_Solicita_Alteracao_Limite_Credito::AtribuiFiltros() {
    double cliente = 0;
    core::TryStrToFloat(TiraEspacos(edtCliente->Text()), cliente);
    MainTable.ParamByName("codigo_cliente") = core::Variant(cliente);
    MainTable.ParamByName("DATA_INICIO") = core::Variant(edtDataInicial->Date());
    MainTable.ParamByName("DATA_FINAL") = core::Variant(edtDataFinal->Date());
}

void TF_Solicita_Alteracao_Limite_Credito::FormShow() {
    AbreComFiltros();
    ValidaPermissaoSolicitacao();
}

bool TF_Solicita_Alteracao_Limite_Credito::ValidaPermissaoSolicitacao() {
    Q_ValidaUsuario.Close();
    Q_ValidaUsuario.ParamByName("CODIGO_EMPRESA") = RetornaEmpresa();
    Q_ValidaUsuario.ParamByName("USUARIO") = core::Variant(RetornaUsuario());
    Q_ValidaUsuario.Open();
    if (Q_ValidaUsuario.IsEmpty() || Q_ValidaUsuario.FieldByName("ATIVAR_CONTROLE_ANALI_CREDITO").AsInteger() == 0) {
        ui::MessageDlg("Atenção! Só é permitido utilizar esse programa se o Parâmetro de Vendas \"Ativar Controle de Análise de Crédito\" "
                       "estiver marcado. Por favor, verifique!",
                       ui::MsgDlgType::Error, ui::mbOK);
        Close();
        return false;
    }
    if (Q_ValidaUsuario.FieldByName("SOLICITAR_CREDITO").AsInteger() == 0) {
        ui::MessageDlg("Atenção! Usuário concectado não possui permissão para Solicitar Crédito! Por favor, verifique em Parâmetros de "
                       "Vendas, abas Crédito e Cobrança, Análise de Crédito.",
                       ui::MsgDlgType::Error, ui::mbOK);
        Close();
        return false;
    }
    return true;
}

void TF_Solicita_Alteracao_Limite_Credito::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    AbreComFiltros();
    edtClienteExit();
}

void TF_Solicita_Alteracao_Limite_Credito::B_NovoClick() {
    F_Solicita_Alteracao_Limite_Credito_Detalhe->NovoRegistro(MainTable);
    AbreComFiltros();
}

void TF_Solicita_Alteracao_Limite_Credito::edtClienteExit() {
    double cliente = 0;
    if (!core::TryStrToFloat(TiraEspacos(edtCliente->Text()), cliente)) cliente = -1;
    if (cliente == 0) {
        lblCliente->SetCaption("< Todos >");
        return;
    }
    const core::Variant nome = cliente > 0 ? RetornaValorCampo("ORVEK_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", core::Variant(cliente))
                                           : core::Variant();
    if (nome.isNull()) {
        ui::MessageDlg("Cliente não Cadastrado no Sistema!", ui::MsgDlgType::Warning, ui::mbOK);
        edtCliente->SetText("");
        if (edtCliente->CanFocus()) edtCliente->SetFocus();
        return;
    }
    lblCliente->SetCaption(nome.toString());
}

void TF_Solicita_Alteracao_Limite_Credito::B_ClienteSolicitaLimiteClick() {
    if (edtCliente->CanFocus()) edtCliente->SetFocus();
    core::Variant codigo;
    F_PesquisaGlobal5->Open(sql::PesquisaCliente, 1, codigo, "", pgWordSearch, 4, 2);
    if (codigo.isNullOrEmpty()) return;
    edtCliente->SetText(codigo.toString());
    edtClienteExit();
}

void SolicitaLimiteCreditoPedido(double codigoCliente, ui::Component* dono) {
    if (ui::Application* app = AplicacaoBiblioteca()) dono = app;
    F_Solicita_Alteracao_Limite_Credito = ui::CreateForm<TF_Solicita_Alteracao_Limite_Credito>(dono);
    TF_Solicita_Alteracao_Limite_Credito* lista = F_Solicita_Alteracao_Limite_Credito;
    try {
        F_Solicita_Alteracao_Limite_Credito_Detalhe->DadosCliente("PD", codigoCliente);
    } catch (...) {
        F_Solicita_Alteracao_Limite_Credito = nullptr;
        lista->Free();
        throw;
    }
    F_Solicita_Alteracao_Limite_Credito = nullptr;
    lista->Free();
}
