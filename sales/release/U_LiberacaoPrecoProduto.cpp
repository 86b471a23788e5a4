#include "sales/release/U_LiberacaoPrecoProduto.h"

#include <QColor>
#include <cmath>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "sales/release/U_LiberacaoPrecoDetalhe.h"
#include "sales/rules/LiberacaoPrecoRegras.h"

TF_LiberacaoPrecoProduto* F_LiberacaoPrecoProduto = nullptr;
TF_LiberacaoPrecoProdutoPadrao* F_LiberacaoPrecoProdutoPadrao = nullptr;

namespace liberacao_preco_sql {

// The releases of company, agent, client, table and condition valid over the whole period.
#define LIBERACAO_PLANILHA_CORRESPONDE(L)                                                                          \
    "(:CODIGO_EMPRESA = 0 OR " L ".CODIGO_EMPRESA = :CODIGO_EMPRESA)"                                              \
    " AND " L ".CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE AND " L ".CODIGO_CLIENTE = :CODIGO_CLIENTE"           \
    " AND " L ".SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO"                                                \
    " AND NVL(" L ".SEQUENCIAL_CONDICAO_PAGAMENTO, 0) = :SEQUENCIAL_CONDICAO_PAGAMENTO"                            \
    " AND :DATA_INICIAL BETWEEN " L ".DATA_VENCIMENTO AND NVL(" L ".DATA_VENCIMENTO_FINAL, " L ".DATA_VENCIMENTO)" \
    " AND :DATA_FINAL BETWEEN " L ".DATA_VENCIMENTO AND NVL(" L ".DATA_VENCIMENTO_FINAL, " L ".DATA_VENCIMENTO)"

#define LIBERACAO_PLANILHA_AGREGADA(PADRAO, EXISTE)                                                                  \
    "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, L.SEQUENCIAL_PRODUTO,\n"                                                  \
    "       NVL(L.SEQUENCIAL_CONDICAO_PAGAMENTO, 0) SEQUENCIAL_CONDICAO_PAGAMENTO, NVL(L.VENDA_LIBERADA, 0) VENDA_LIBERADA,\n" \
    "       MIN(L.PRECO_ANTERIOR) PRECO_ANTERIOR, MIN(L.PRECO_LIBERADO) PRECO_LIBERADO, MAX(L.ALTERA_COMISSAO) ALTERA_COMISSAO,\n" \
    "       MAX(L.COMISSAO) COMISSAO, MAX(L.PESO_MINIMO_LIBERACAO) PESO_MINIMO_LIBERACAO, " PADRAO " PADRAO\n"        \
    "  FROM ORVEK_VEN.LIBERACAO_PRECO L\n"                                                                          \
    "  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"                                    \
    " WHERE " LIBERACAO_PLANILHA_CORRESPONDE("L") "\n"                                                               \
    "   AND " EXISTE " (SELECT 1 FROM ORVEK_VEN.LIBERACAO_PRECO_PRODUTO D WHERE D.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO)\n" \
    " GROUP BY P.CODIGO_PRODUTO, P.DESCRICAO, L.SEQUENCIAL_PRODUTO, NVL(L.SEQUENCIAL_CONDICAO_PAGAMENTO, 0), NVL(L.VENDA_LIBERADA, 0)\n"

// Default products with their releases, default products without one (at the table's minimum
// price), and the other products released.
const char* const Q_Produtos =
    "SELECT /*PRG #6575*/ * FROM (\n" LIBERACAO_PLANILHA_AGREGADA("1", "EXISTS")
    "UNION ALL\n"
    "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, P.SEQUENCIAL_PRODUTO, :SEQUENCIAL_CONDICAO_PAGAMENTO SEQUENCIAL_CONDICAO_PAGAMENTO, 0 VENDA_LIBERADA,\n"
    "       ORVEK_VEN.PKG_TABELA_PRECO.PRECO_MINIMO(:SEQUENCIAL_TABELA_PRECO, P.SEQUENCIAL_PRODUTO, :CODIGO_EMPRESA, :CODIGO_CLIENTE,\n"
    "           :SEQUENCIAL_CONDICAO_PAGAMENTO, :DATA_INICIAL, P.SEQUENCIAL_LINHA,\n"
    "           (SELECT C.SEQUENCIAL_REGIAO_VENDA FROM ORVEK_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE),\n"
    "           :CODIGO_REPRESENTANTE) PRECO_ANTERIOR,\n"
    "       0.0 PRECO_LIBERADO, 0 ALTERA_COMISSAO, 0.0 COMISSAO, 0.0 PESO_MINIMO_LIBERACAO, 1 PADRAO\n"
    "  FROM ORVEK_VEN.LIBERACAO_PRECO_PRODUTO D\n"
    "  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = D.SEQUENCIAL_PRODUTO\n"
    " WHERE NOT EXISTS (SELECT 1 FROM ORVEK_VEN.LIBERACAO_PRECO L WHERE L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND "
    LIBERACAO_PLANILHA_CORRESPONDE("L") ")\n"
    "UNION ALL\n" LIBERACAO_PLANILHA_AGREGADA("0", "NOT EXISTS")
    ") ORDER BY TO_NUMBER(SUBSTR(ORVEK.SO_NUMERO(CODIGO_PRODUTO), 1, 50))";

// One product's release for the period: the matching releases take the values, or one is
// written; a released price of 0 writes nothing.
const char* const Q_Atualiza =
    "BEGIN /*PRG #6575*/\n"
    "  IF NVL(:PRECO_LIBERADO, 0) <> 0 THEN\n"
    "    UPDATE ORVEK_VEN.LIBERACAO_PRECO L\n"
    "       SET PRECO_ANTERIOR = :PRECO_ANTERIOR, PRECO_LIBERADO = :PRECO_LIBERADO,\n"
    "           PESO_MINIMO_LIBERACAO = CASE WHEN :REDE = 1 THEN NULL ELSE :PESO_MINIMO_LIBERACAO END,\n"
    "           DATA_VENCIMENTO = :DATA_INICIAL, DATA_VENCIMENTO_FINAL = :DATA_FINAL,\n"
    "           COMISSAO = :COMISSAO, ALTERA_COMISSAO = :ALTERA_COMISSAO, REDE = :REDE,\n"
    "           VENDA_LIBERADA = :VENDA_LIBERADA, LIBERADO_PRECO_FORA_ALCADA = :LIBERADO_PRECO_FORA_ALCADA\n"
    "     WHERE L.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND " LIBERACAO_PLANILHA_CORRESPONDE("L") ";\n"
    "    IF SQL%ROWCOUNT = 0 THEN\n"
    "      INSERT INTO ORVEK_VEN.LIBERACAO_PRECO\n"
    "        (ID_LIBERACAO_PRECO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, SEQUENCIAL_TABELA_PRECO,\n"
    "         SEQUENCIAL_CONDICAO_PAGAMENTO, SEQUENCIAL_PRODUTO, PRECO_ANTERIOR, PRECO_LIBERADO, DATA_VENCIMENTO,\n"
    "         DATA_VENCIMENTO_FINAL, COMISSAO, ALTERA_COMISSAO, VENDA_LIBERADA, LIBERADO_PRECO_FORA_ALCADA,\n"
    "         PESO_MINIMO_LIBERACAO, REDE)\n"
    "      VALUES\n"
    "        (:ID_LIBERACAO_PRECO, :CODIGO_EMPRESA, :CODIGO_CLIENTE, :CODIGO_REPRESENTANTE, :SEQUENCIAL_TABELA_PRECO,\n"
    "         CASE WHEN :SEQUENCIAL_CONDICAO_PAGAMENTO = 0 THEN NULL ELSE :SEQUENCIAL_CONDICAO_PAGAMENTO END,\n"
    "         :SEQUENCIAL_PRODUTO, :PRECO_ANTERIOR, :PRECO_LIBERADO, :DATA_INICIAL,\n"
    "         :DATA_FINAL, :COMISSAO, :ALTERA_COMISSAO, :VENDA_LIBERADA, :LIBERADO_PRECO_FORA_ALCADA,\n"
    "         CASE WHEN :REDE = 1 THEN NULL ELSE :PESO_MINIMO_LIBERACAO END, :REDE);\n"
    "    END IF;\n"
    "  END IF;\n"
    "  COMMIT;\n"
    "END;";

const char* const Q_Exclui = "DELETE /*PRG #6575*/ FROM ORVEK_VEN.LIBERACAO_PRECO L WHERE L.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND "
    LIBERACAO_PLANILHA_CORRESPONDE("L");

#undef LIBERACAO_PLANILHA_AGREGADA
#undef LIBERACAO_PLANILHA_CORRESPONDE

const char* const QEmpresa = R"SQL(SELECT /*PRG #6575*/ * FROM (
SELECT E.CODIGO_EMPRESA, '(' || TO_CHAR(E.CODIGO_EMPRESA, '09') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL
  FROM ORVEK_FIS.EMPRESA E
 WHERE ORVEK.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1
UNION ALL
SELECT 0 CODIGO_EMPRESA, '<Todas>' RAZAO_SOCIAL FROM DUAL)
ORDER BY 2)SQL";

const char* const Q_ProdutosPadrao = R"SQL(SELECT /*PRG #6575*/ D.ID_LIBERACAO_PRECO_PRODUTO, P.CODIGO_PRODUTO "Código", P.DESCRICAO "Descrição"
  FROM ORVEK_VEN.LIBERACAO_PRECO_PRODUTO D
  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = D.SEQUENCIAL_PRODUTO
 ORDER BY TO_NUMBER(SUBSTR(ORVEK.SO_NUMERO(P.CODIGO_PRODUTO), 1, 50)))SQL";

}  // namespace liberacao_preco_sql

namespace {

namespace sql = liberacao_preco_sql;

const char* const PesquisaRepresentante = R"SQL(SELECT /*PRG #6575*/ DISTINCT V.CODIGO_ENTIDADE "Código", V.FANTASIA "Fantasia", V.NOME "Razão Social", V.CPF_CNPJ "CNPJ"
  FROM ORVEK_VEN.V_ENTIDADE V
  JOIN ORVEK_FIN.REPRESENTANTE R ON R.ID_ENTIDADE = V.ID_ENTIDADE
  JOIN ORVEK_FIN.CLIENTE_REPRESENTANTE CR ON CR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE
 WHERE CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL
   AND (:CODIGO_CLIENTE = 0 OR CR.CODIGO_CLIENTE = :CODIGO_CLIENTE))SQL";

const char* const PesquisaCliente = R"SQL(SELECT /*PRG #6575*/ DISTINCT V.CODIGO_ENTIDADE "Código", V.FANTASIA "Fantasia", V.NOME "Razão Social", V.CPF_CNPJ "CNPJ"
  FROM ORVEK_VEN.V_ENTIDADE V
  JOIN ORVEK_FIN.CLIENTE C ON C.ID_ENTIDADE = V.ID_ENTIDADE
  JOIN ORVEK_FIN.CLIENTE_REPRESENTANTE CR ON CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE
 WHERE CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL)SQL";

const char* const PesquisaTabela = R"SQL(SELECT /*PRG #6575*/ T.NUMERO_TABELA "Número Tabela", T.DESCRICAO "Descrição"
  FROM ORVEK_VEN.TABELA_PRECO_REPRESENTANTE TR
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = TR.SEQUENCIAL_TABELA_PRECO
 WHERE TR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE
   AND NVL(T.CANCELADO, 0) <> 1
   AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA)SQL";

const char* const PesquisaProdutoNaoPadrao = R"SQL(SELECT /*PRG #6575*/ P.CODIGO_PRODUTO "Código", P.DESCRICAO "Descrição"
  FROM ORVEK_VEN.PRODUTO P
 WHERE NOT EXISTS (SELECT 1 FROM ORVEK_VEN.LIBERACAO_PRECO_PRODUTO D WHERE D.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO))SQL";

const char* const Q_Entidade = R"SQL(SELECT /*PRG #6575*/ E.ID_ENTIDADE, NVL(E.NOME_FANTASIA, E.NOME) FANTASIA,
       (SELECT R.CODIGO_REPRESENTANTE FROM ORVEK_FIN.REPRESENTANTE R WHERE R.ID_ENTIDADE = E.ID_ENTIDADE) CODIGO_REPRESENTANTE,
       (SELECT C.CODIGO_CLIENTE FROM ORVEK_FIN.CLIENTE C WHERE C.ID_ENTIDADE = E.ID_ENTIDADE) CODIGO_CLIENTE
  FROM ORVEK_VEN.ENTIDADE E
 WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE)SQL";

const char* const Q_RepresentantesCliente = R"SQL(SELECT /*PRG #6575*/ E.CODIGO_ENTIDADE
  FROM ORVEK_FIN.CLIENTE_REPRESENTANTE CR
  JOIN ORVEK_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = CR.CODIGO_REPRESENTANTE
  JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE
 WHERE CR.CODIGO_CLIENTE = :CODIGO_CLIENTE
   AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL
 ORDER BY E.CODIGO_ENTIDADE DESC)SQL";

const char* const Q_TabelaNumero = R"SQL(SELECT /*PRG #6575*/ T.SEQUENCIAL_TABELA_PRECO, T.NUMERO_TABELA, T.DESCRICAO, T.TIPO_PRECO, NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA
  FROM ORVEK_VEN.TABELA_PRECO T
 WHERE T.NUMERO_TABELA = :NUMERO_TABELA AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA)SQL";

const char* const Q_TabelaCliente = R"SQL(SELECT /*PRG #6575*/ T.SEQUENCIAL_TABELA_PRECO, T.NUMERO_TABELA, T.DESCRICAO, T.TIPO_PRECO, NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA
  FROM ORVEK_FIN.CLIENTE C
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = C.SEQUENCIAL_TABELA_PRECO
 WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE AND NVL(T.CANCELADO, 0) <> 1)SQL";

const char* const Q_PrimeiraTabelaRepresentante = R"SQL(SELECT /*PRG #6575*/ T.NUMERO_TABELA
  FROM ORVEK_VEN.TABELA_PRECO_REPRESENTANTE TR
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = TR.SEQUENCIAL_TABELA_PRECO
 WHERE TR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE AND NVL(T.CANCELADO, 0) <> 1 AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA
 ORDER BY T.NUMERO_TABELA)SQL";

const char* const Q_Condicao = R"SQL(SELECT /*PRG #6575*/ SEQUENCIAL_CONDICAO_PAGAMENTO, DESCRICAO
  FROM ORVEK_VEN.CONDICAO_PAGAMENTO
 WHERE CODIGO_CONDICAO_PAGAMENTO = :CODIGO_CONDICAO_PAGAMENTO)SQL";

const char* const Q_ProdutoCodigo = R"SQL(SELECT /*PRG #6575*/ P.SEQUENCIAL_PRODUTO, P.DESCRICAO,
       ORVEK_VEN.PKG_TABELA_PRECO.PRECO_MINIMO(:SEQUENCIAL_TABELA_PRECO, P.SEQUENCIAL_PRODUTO, :CODIGO_EMPRESA, :CODIGO_CLIENTE,
           :SEQUENCIAL_CONDICAO_PAGAMENTO, :DATA_INICIAL, P.SEQUENCIAL_LINHA,
           (SELECT C.SEQUENCIAL_REGIAO_VENDA FROM ORVEK_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE),
           :CODIGO_REPRESENTANTE) PRECO_MINIMO
  FROM ORVEK_VEN.PRODUTO P
 WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO)SQL";

// Per type of band, the lowest minimum and the highest maximum granted to the user.
const char* const Q_FaixasAgrupadas = R"SQL(SELECT /*PRG #6575*/ MIN(F.PERCENTUAL_MINIMO) PERCENTUAL_MINIMO, MAX(F.PERCENTUAL_MAXIMO) PERCENTUAL_MAXIMO, F.TIPO_FAIXA
  FROM ORVEK_VEN.FAIXA_LIBERACAO_PRECO F
  JOIN ORVEK_VEN.FAIXA_LIBERACAO_PRECO_USER U ON U.ID_FAIXA_LIBERACAO_PRECO = F.ID_FAIXA_LIBERACAO_PRECO
 WHERE TRIM(U.USUARIO) = TRIM(USER)
 GROUP BY F.TIPO_FAIXA
 ORDER BY 1)SQL";

const char* const kTodasRecusada =
    "Escolha uma empresa: com \"<Todas>\" as liberações são apenas consultadas, não gravadas nem excluídas.";

constexpr int kContendo = 3;
constexpr int kIniciado = 1;

[[noreturn]] void Recusa(const std::string& mensagem, ui::MsgDlgType tipo) {
    ui::MessageDlg(mensagem, tipo, ui::mbOK);
    throw core::Abort();
}

core::Variant V(double v) { return core::Variant(v); }

bool Editando(db::DataSet& d) { return d.State() == db::DataSetState::Edit || d.State() == db::DataSetState::Insert; }

TNumEdit* NovoNumEdit(ui::Component* dono, ui::Control* pai, const char* nome, int x, int y) {
    auto* e = new TNumEdit(dono, pai, nome);
    e->SetDecimals(0);
    e->SetShowSeparator(false);
    e->SetBounds(x, y, 80, 22);
    return e;
}

}  // namespace

// ---- The spreadsheet

TF_LiberacaoPrecoProduto::TF_LiberacaoPrecoProduto(ui::Component* owner) : TF_Single_Form5(owner, "F_LiberacaoPrecoProduto") {
    SetCaption("Planilha de Liberação");
    SetClientSize(900, 560);
    QEmpresa.Name = "QEmpresa";
    QEmpresa.SQL().setText(sql::QEmpresa);
    DS_Empresa = new ui::DataSource(this, "DS_Empresa", &QEmpresa);
    Q_Parametros.Name = "Q_Parametros";
    Q_Parametros.SQL().setText("SELECT /*PRG #6575*/ NVL(LIBERAR_PRECO_ACORDO_QTDE_NEG, 0) LIBERAR_PRECO_ACORDO_QTDE_NEG"
                               " FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    Q_Produtos.Name = "Q_Produtos";
    Q_Produtos.SQL().setText(sql::Q_Produtos);
    Q_Produtos.CachedUpdates = true;
    Q_Produtos.UpdateObject = &UPD_Produtos;
    UPD_Produtos.ModifySQL.setText("/* the rows are written by Q_Atualiza */");
    UPD_Produtos.InsertSQL.setText("/* the rows are written by Q_Atualiza */");
    UPD_Produtos.DeleteSQL.setText("/* the rows are written by Q_Atualiza */");
    DS_Produtos = new ui::DataSource(this, "DS_Produtos", &Q_Produtos);
    Q_Atualiza.Name = "Q_Atualiza";
    Q_Atualiza.SQL().setText(sql::Q_Atualiza);

    auto rotulo = [this](const char* nome, const std::string& texto, int x, int y, int w = 90) {
        auto* l = new ui::Label(this, this, nome, texto);
        l->SetBounds(x, y + 3, w, 16);
        return l;
    };
    rotulo("lblEmpresa", "Empresa", 8, 48);
    cbEmpresa = new ui::LookupComboBox(this, this, "cbEmpresa");
    cbEmpresa->SetBounds(110, 48, 360, 22);
    cbEmpresa->KeyField = "CODIGO_EMPRESA";
    cbEmpresa->ListField = "RAZAO_SOCIAL";
    cbEmpresa->SetListSource(DS_Empresa);
    rotulo("lblRepresentante", "Representante", 8, 74);
    NumEdit1 = NovoNumEdit(this, this, "NumEdit1", 110, 74);
    Label2 = rotulo("Label2", "", 196, 74, 300);
    rotulo("lblCliente", "Cliente", 8, 100);
    NumEdit2 = NovoNumEdit(this, this, "NumEdit2", 110, 100);
    Label5 = rotulo("Label5", "", 196, 100, 300);
    rotulo("lblTabela", "Tabela de Preço", 8, 126);
    NumEdit3 = NovoNumEdit(this, this, "NumEdit3", 110, 126);
    Label6 = rotulo("Label6", "", 196, 126, 300);
    rotulo("lblCondicao", "Condição", 8, 152);
    NumEdit4 = NovoNumEdit(this, this, "NumEdit4", 110, 152);
    Label9 = rotulo("Label9", "", 196, 152, 300);
    rotulo("lblData", "Data", 520, 74, 40);
    AdrockDateTimeEdit1 = new ui::DateEdit(this, this, "AdrockDateTimeEdit1");
    AdrockDateTimeEdit1->SetBounds(560, 74, 110, 22);
    rotulo("lblA", "a", 676, 74, 12);
    AdrockDateTimeEdit2 = new ui::DateEdit(this, this, "AdrockDateTimeEdit2");
    AdrockDateTimeEdit2->SetBounds(690, 74, 110, 22);
    CheckBox1 = new ui::CheckBox(this, this, "CheckBox1", "Rede");
    CheckBox1->SetBounds(560, 100, 80, 22);

    gbProdutos = new ui::GroupBox(this, this, "gbProdutos");
    gbProdutos->SetCaption(" Produtos ");
    gbProdutos->SetBounds(4, 182, 892, 350);
    B_Adiciona = new ui::SpeedButton(this, gbProdutos, "B_Adiciona", "+");
    B_Adiciona->SetBounds(8, 20, 26, 24);
    B_Exclui = new ui::SpeedButton(this, gbProdutos, "B_Exclui", "-");
    B_Exclui->SetBounds(8, 48, 26, 24);
    b_produtos = new ui::SpeedButton(this, gbProdutos, "b_produtos", "P");
    b_produtos->SetBounds(8, 76, 26, 24);
    b_produtos->SetHint("Produtos Padrão");
    cxGrid1 = new ui::Grid(this, gbProdutos, "cxGrid1");
    cxGrid1->SetBounds(40, 20, 846, 322);
    cxGrid1->SetDataSource(DS_Produtos);
    const struct {
        const char* nome;
        const char* campo;
        const char* titulo;
        int largura;
        bool somenteLeitura;
    } colunas[] = {
        {"colCodigo", "CODIGO_PRODUTO", "Código", 70, false},
        {"colDescricao", "DESCRICAO", "Descrição", 260, true},
        {"colPesoMinimo", "PESO_MINIMO_LIBERACAO", "Peso Mínimo", 90, false},
        {"colPrecoTabela", "PRECO_ANTERIOR", "Preço Tabela", 90, true},
        {"colPrecoLiberado", "PRECO_LIBERADO", "Preço Liberado", 90, false},
        {"colVendaLiberada", "VENDA_LIBERADA", "Forçar Venda Liberada", 120, false},
        {"colAlteraComissao", "ALTERA_COMISSAO", "Altera Comissão", 90, false},
        {"colComissao", "COMISSAO", "Comissão", 80, false},
    };
    for (const auto& c : colunas) cxGrid1->AddColumn(c.nome, c.campo, c.titulo, c.largura)->ReadOnly = c.somenteLeitura;
    pnlDica = new ui::Label(this, this, "pnlDica", "");
    pnlDica->SetBounds(8, 536, 880, 18);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Incluir1 = new ui::MenuItem(PopupMenu1, "Incluir1", "&Incluir", ui::TextToShortCut("Ctrl+Ins"));
    Excluir1 = new ui::MenuItem(PopupMenu1, "Excluir1", "&Excluir", ui::TextToShortCut("Ctrl+Del"));
    ProdutosPadrao1 = new ui::MenuItem(PopupMenu1, "ProdutosPadrao1", "&Produtos Padrão");
    Execute1 = new ui::MenuItem(PopupMenu3, "Execute1", "Execute", ui::TextToShortCut("F9"));
    ui::SetPopupMenu(cxGrid1, PopupMenu1);

    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    NumEdit1->OnExit = [this] { NumEdit1Exit(); };
    NumEdit2->OnExit = [this] { NumEdit2Exit(); };
    NumEdit3->OnExit = [this] { NumEdit3Exit(); };
    NumEdit4->OnExit = [this] { NumEdit4Exit(); };
    for (TNumEdit* e : {NumEdit1, NumEdit2, NumEdit3, NumEdit4})
        e->OnKeyDown = [this, e](ui::Word& key, ui::ShiftState) {
            if (key != ui::VK_F3) return;
            key = 0;
            F3(e);
        };
    AdrockDateTimeEdit2->OnExit = [this] { Execute(); };
    cbEmpresa->OnChange = [this] { Execute(); };
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    B_Adiciona->OnClick = [this] { B_AdicionaClick(); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(); };
    b_produtos->OnClick = [this] { b_produtosClick(); };
    Incluir1->OnClick = [this] { B_AdicionaClick(); };
    Excluir1->OnClick = [this] { B_ExcluiClick(); };
    ProdutosPadrao1->OnClick = [this] { b_produtosClick(); };
    Execute1->OnClick = [this] { Execute(); };
    B_Sair->OnClick = [this] { B_SairClick(); };
    Q_Produtos.AfterOpen = [this](db::DataSet&) { Q_ProdutosAfterOpen(); };
    Q_Produtos.AfterScroll = [this](db::DataSet&) { Q_ProdutosAfterScroll(); };
    Q_Produtos.BeforePost = [this](db::DataSet&) { Q_ProdutosBeforePost(); };
    Q_Produtos.AfterInsert = [](db::DataSet& d) {
        d.FieldByName("PADRAO").SetValue(V(0));
        d.FieldByName("ALTERA_COMISSAO").SetValue(V(0));
        d.FieldByName("VENDA_LIBERADA").SetValue(V(0));
    };
    // Tab or Enter released on the commission of a new row: the row is posted and the next one
    // begins at its first column.
    cxGrid1->OnKeyUp = [this](ui::Word& key, ui::ShiftState) {
        ui::GridColumn* c = cxGrid1->FocusedColumn();
        if ((key != ui::VK_TAB && key != ui::VK_RETURN) || !c || c->FieldName != "COMISSAO") return;
        if (Q_Produtos.State() != db::DataSetState::Insert) return;
        B_AdicionaClick();
        cxGrid1->SetFocusedColumn(cxGrid1->Columns(0));
    };
    cxGrid1->OnKeyDown = [this](ui::Word& key, ui::ShiftState) {
        ui::GridColumn* c = cxGrid1->FocusedColumn();
        if (key != ui::VK_F3 || !c || c->FieldName != "CODIGO_PRODUTO") return;
        key = 0;
        PesquisaProduto();
    };
    cxGrid1->OnFocusedColumnChanged = [this] {
        ui::GridColumn* c = cxGrid1->FocusedColumn();
        pnlDica->SetCaption(c && c->FieldName == "VENDA_LIBERADA"
                                ? "* Forçar Venda Liberada: A Venda para o produto ficará liberada independentemente de estar bloqueada na tabela de preço"
                                : "");
    };
}

TF_LiberacaoPrecoProduto::~TF_LiberacaoPrecoProduto() {
    Q_Produtos.AfterOpen = nullptr;
    Q_Produtos.AfterScroll = nullptr;
    Q_Produtos.BeforePost = nullptr;
    Q_Produtos.AfterInsert = nullptr;
}

double TF_LiberacaoPrecoProduto::EmpresaGrade() {
    const core::Variant k = cbEmpresa->KeyValue();
    return k.isNullOrEmpty() ? 0 : k.toDouble();
}

void TF_LiberacaoPrecoProduto::FormShow() {
    v_codigo_empresa = RetornaEmpresa().toDouble();
    const core::DateTime hoje = core::DateOf(RetornaDataServidor());
    AdrockDateTimeEdit1->SetDate(hoje);
    AdrockDateTimeEdit2->SetDate(hoje);
    QEmpresa.Close();
    QEmpresa.Open();
    cbEmpresa->Reload();
    cbEmpresa->SetKeyValue(V(v_codigo_empresa));
    Execute();
    if (cbEmpresa->CanFocus()) cbEmpresa->SetFocus();
    Q_Parametros.Close();
    Q_Parametros.ParamByName("CODIGO_EMPRESA") = V(EmpresaGrade());
    Q_Parametros.Open();
    pnlDica->SetCaption("");
}

void TF_LiberacaoPrecoProduto::Execute() {
    PostaPendente();
    Q_Produtos.Close();
    Q_Produtos.ParamByName("CODIGO_EMPRESA") = V(EmpresaGrade());
    Q_Produtos.ParamByName("CODIGO_REPRESENTANTE") = V(v_codigo_representante);
    Q_Produtos.ParamByName("CODIGO_CLIENTE") = V(v_codigo_cliente);
    Q_Produtos.ParamByName("SEQUENCIAL_TABELA_PRECO") = V(v_sequencial_tabela_preco);
    Q_Produtos.ParamByName("SEQUENCIAL_CONDICAO_PAGAMENTO") = V(v_sequencial_condicao_pagamento);
    Q_Produtos.ParamByName("DATA_INICIAL") = core::Variant(AdrockDateTimeEdit1->Date());
    Q_Produtos.ParamByName("DATA_FINAL") = core::Variant(AdrockDateTimeEdit2->Date());
    Q_Produtos.Open();
}

void TF_LiberacaoPrecoProduto::PostaPendente() {
    if (Q_Produtos.Active() && Editando(Q_Produtos)) Q_Produtos.Post();
}

void TF_LiberacaoPrecoProduto::Q_ProdutosAfterOpen() {
    const bool pronto = v_codigo_representante != 0 && v_codigo_cliente != 0 && v_sequencial_tabela_preco != 0;
    B_Adiciona->SetEnabled(pronto);
    Incluir1->SetEnabled(pronto);
    cxGrid1->SetEnabled(pronto);
    for (const char* campo : {"PRECO_ANTERIOR", "PRECO_LIBERADO", "COMISSAO"})
        if (db::Field* f = Q_Produtos.FindField(campo)) f->DisplayFormat = ",0.00";
    const int parametro = Q_Parametros.Active() && !Q_Parametros.IsEmpty() ? static_cast<int>(Q_Parametros.FieldByName("LIBERAR_PRECO_ACORDO_QTDE_NEG").AsInteger()) : 0;
    const bool variaPorUnidade = v_variacao_unidade_vendida == 1;
    const bool editavel = (!CheckBox1->Checked() && parametro == 1) || variaPorUnidade;
    if (db::Field* f = Q_Produtos.FindField("PESO_MINIMO_LIBERACAO")) {
        f->DisplayFormat = variaPorUnidade ? ",0" : ",0.000";
        f->OnChange = [this](db::Field&) { QuantidadePrevistaAlterada(); };
    }
    if (ui::GridColumn* c = cxGrid1->ColumnByFieldName("PESO_MINIMO_LIBERACAO")) {
        c->ReadOnly = !editavel;
        c->SetCaption(variaPorUnidade ? "Qtde Prevista" : "Peso Mínimo");
    }
    if (db::Field* f = Q_Produtos.FindField("CODIGO_PRODUTO")) f->OnChange = [this](db::Field&) { BuscaProdutoPlanilha(); };
    Q_ProdutosAfterScroll();
}

void TF_LiberacaoPrecoProduto::Q_ProdutosAfterScroll() {
    const bool pronto = v_codigo_representante != 0 && v_codigo_cliente != 0 && v_sequencial_tabela_preco != 0;
    const bool padrao = !Q_Produtos.IsEmpty() && Q_Produtos.FieldByName("PADRAO").AsInteger() == 1;
    B_Exclui->SetEnabled(pronto && !Q_Produtos.IsEmpty() && !padrao);
    Excluir1->SetEnabled(B_Exclui->Enabled());
}

void TF_LiberacaoPrecoProduto::CheckBox1Click() {
    const int parametro = Q_Parametros.Active() && !Q_Parametros.IsEmpty() ? static_cast<int>(Q_Parametros.FieldByName("LIBERAR_PRECO_ACORDO_QTDE_NEG").AsInteger()) : 0;
    if (ui::GridColumn* c = cxGrid1->ColumnByFieldName("PESO_MINIMO_LIBERACAO")) c->ReadOnly = CheckBox1->Checked() || parametro != 1;
}

// ---- Header

void TF_LiberacaoPrecoProduto::NumEdit1Exit() {
    v_codigo_representante = 0;
    db::Query e("Data_Base");
    e.SQL().setText(Q_Entidade);
    e.ParamByName("CODIGO_ENTIDADE") = V(NumEdit1->Value());
    e.Open();
    Label2->SetCaption("");
    if (e.IsEmpty()) return;
    v_codigo_representante = e.FieldByName("CODIGO_REPRESENTANTE").AsFloat();
    if (EntidadeAtiva(e.FieldByName("ID_ENTIDADE").AsFloat()) == 0) {
        v_codigo_representante = 0;
        Recusa("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::MsgDlgType::Error);
    }
    Label2->SetCaption(e.FieldByName("FANTASIA").AsString());
}

void TF_LiberacaoPrecoProduto::NumEdit2Exit() {
    v_codigo_cliente = 0;
    db::Query e("Data_Base");
    e.SQL().setText(Q_Entidade);
    e.ParamByName("CODIGO_ENTIDADE") = V(NumEdit2->Value());
    e.Open();
    Label5->SetCaption("");
    if (e.IsEmpty()) return;
    v_codigo_cliente = e.FieldByName("CODIGO_CLIENTE").AsFloat();
    Label5->SetCaption(e.FieldByName("FANTASIA").AsString());
    if (EntidadeAtiva(e.FieldByName("ID_ENTIDADE").AsFloat()) == 0) {
        v_codigo_cliente = 0;
        Recusa("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::MsgDlgType::Error);
    }
    db::Query r("Data_Base");
    r.SQL().setText(Q_RepresentantesCliente);
    r.ParamByName("CODIGO_CLIENTE") = V(v_codigo_cliente);
    r.Open();
    if (r.IsEmpty())
        Recusa("Atenção! O cliente informado não está parametrizado em nenhum Representante. Por favor, verifique!", ui::MsgDlgType::Error);
    NumEdit1->SetValue(r.FieldByName("CODIGO_ENTIDADE").AsFloat());
    NumEdit1Exit();
    db::Query t("Data_Base");
    t.SQL().setText(Q_PrimeiraTabelaRepresentante);
    t.ParamByName("CODIGO_REPRESENTANTE") = V(v_codigo_representante);
    t.ParamByName("CODIGO_EMPRESA") = V(EmpresaGrade());
    t.Open();
    if (!t.IsEmpty()) NumEdit3->SetValue(t.FieldByName("NUMERO_TABELA").AsFloat());
    NumEdit3Exit();
}

void TF_LiberacaoPrecoProduto::NumEdit3Exit() {
    v_sequencial_tabela_preco = 0;
    v_variacao_unidade_vendida = 0;
    db::Query t("Data_Base");
    t.SQL().setText(Q_TabelaNumero);
    t.ParamByName("NUMERO_TABELA") = V(NumEdit3->Value());
    t.ParamByName("CODIGO_EMPRESA") = V(EmpresaGrade());
    t.Open();
    if (t.IsEmpty()) {
        // No table of that number: the client's own table.
        t.Close();
        t.SQL().setText(Q_TabelaCliente);
        t.ParamByName("CODIGO_CLIENTE") = V(v_codigo_cliente);
        t.Open();
    }
    Label6->SetCaption("");
    if (t.IsEmpty()) return;
    v_sequencial_tabela_preco = t.FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat();
    v_variacao_unidade_vendida = t.FieldByName("VARIACAO_UNIDADE_VENDIDA").AsFloat();
    NumEdit3->SetValue(t.FieldByName("NUMERO_TABELA").AsFloat());
    Label6->SetCaption(t.FieldByName("DESCRICAO").AsString());
    const bool comCondicao = t.FieldByName("TIPO_PRECO").AsString() != "UN";
    NumEdit4->SetEnabled(comCondicao);
    if (!comCondicao) {
        NumEdit4->SetValue(0);
        Label9->SetCaption("");
        v_sequencial_condicao_pagamento = 0;
        Execute();
        return;
    }
    db::Query c("Data_Base");
    c.SQL().setText(
        "SELECT /*PRG #6575*/ CP.CODIGO_CONDICAO_PAGAMENTO FROM ORVEK_FIN.CLIENTE C"
        " JOIN ORVEK_FIN.CONDICAO_SITUACAO S ON S.SITUACAO = C.SITUACAO"
        " JOIN ORVEK_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO"
        " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE ORDER BY CP.CODIGO_CONDICAO_PAGAMENTO");
    c.ParamByName("CODIGO_CLIENTE") = V(v_codigo_cliente);
    c.Open();
    if (!c.IsEmpty()) NumEdit4->SetValue(c.FieldByName("CODIGO_CONDICAO_PAGAMENTO").AsFloat());
    NumEdit4Exit();
}

void TF_LiberacaoPrecoProduto::NumEdit4Exit() {
    v_sequencial_condicao_pagamento = 0;
    if (TiraEspacos(NumEdit4->Text()).empty() || !NumEdit4->Enabled()) return;
    db::Query c("Data_Base");
    c.SQL().setText(Q_Condicao);
    c.ParamByName("CODIGO_CONDICAO_PAGAMENTO") = V(NumEdit4->Value());
    c.Open();
    if (c.IsEmpty()) {
        ui::MessageBox("Condição não informada ou não cadastrada!", "Atenção", ui::MB_OK | ui::MB_ICONWARNING);
        if (NumEdit4->CanFocus()) NumEdit4->SetFocus();
        return;
    }
    const core::Variant condicao = c.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value();
    if (!liberacao_preco::CondicaoValidaParaTabela(v_codigo_cliente, v_sequencial_tabela_preco, condicao)) {
        Label9->SetCaption("");
        Recusa("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !", ui::MsgDlgType::Warning);
    }
    v_sequencial_condicao_pagamento = condicao.toDouble();
    Label9->SetCaption(c.FieldByName("DESCRICAO").AsString());
    Execute();
}

void TF_LiberacaoPrecoProduto::F3(TNumEdit* edit) {
    core::Variant valor;
    if (edit == NumEdit1) {
        F_PesquisaGlobal5->Open(PesquisaRepresentante, {{"CODIGO_CLIENTE", V(v_codigo_cliente)}}, 1, valor, "", pgWordSearch, kContendo, 2);
    } else if (edit == NumEdit2) {
        F_PesquisaGlobal5->Open(PesquisaCliente, {}, 1, valor, "", pgWordSearch, kContendo, 2);
    } else if (edit == NumEdit3) {
        F_PesquisaGlobal5->Open(PesquisaTabela, {{"CODIGO_REPRESENTANTE", V(v_codigo_representante)}, {"CODIGO_EMPRESA", V(EmpresaGrade())}}, 1,
                                valor, "", pgWordSearch, kContendo, 1);
    } else if (edit == NumEdit4 && edit->Enabled()) {
        F_PesquisaGlobal5->Open(liberacao_preco_sql::PesquisaCondicao,
                                {{"CODIGO_CLIENTE", V(v_codigo_cliente)}, {"SEQUENCIAL_TABELA_PRECO", V(v_sequencial_tabela_preco)}}, 2, valor, "",
                                pgWordSearch, kContendo, 1);
    }
    if (valor.isNullOrEmpty()) return;
    edit->SetValue(valor.toDouble());
    edit->OnExit();
}

// ---- Rows

void TF_LiberacaoPrecoProduto::B_AdicionaClick() {
    if (!B_Adiciona->Enabled()) return;
    PostaPendente();
    Q_Produtos.Append();
}

void TF_LiberacaoPrecoProduto::PesquisaProduto() {
    core::Variant codigo;
    F_PesquisaGlobal5->Open(PesquisaProdutoNaoPadrao, {}, 1, codigo, "", pgWordSearch, kIniciado, 2);
    if (codigo.isNullOrEmpty() || !Q_Produtos.Active()) return;
    if (!Editando(Q_Produtos)) {
        if (Q_Produtos.IsEmpty()) Q_Produtos.Append();
        else Q_Produtos.Edit();
    }
    // The field's change runs BuscaProdutoPlanilha.
    Q_Produtos.FieldByName("CODIGO_PRODUTO").SetValue(codigo);
}

void TF_LiberacaoPrecoProduto::BuscaProdutoPlanilha() {
    db::Query& q = Q_Produtos;
    if (!Editando(q) || q.FieldByName("CODIGO_PRODUTO").IsNull()) return;
    db::Query p("Data_Base");
    p.SQL().setText(Q_ProdutoCodigo);
    p.ParamByName("CODIGO_PRODUTO") = q.FieldByName("CODIGO_PRODUTO").Value();
    p.ParamByName("SEQUENCIAL_TABELA_PRECO") = V(v_sequencial_tabela_preco);
    p.ParamByName("CODIGO_EMPRESA") = V(EmpresaGrade());
    p.ParamByName("CODIGO_CLIENTE") = V(v_codigo_cliente);
    p.ParamByName("SEQUENCIAL_CONDICAO_PAGAMENTO") = V(v_sequencial_condicao_pagamento);
    p.ParamByName("DATA_INICIAL") = core::Variant(AdrockDateTimeEdit1->Date());
    p.ParamByName("CODIGO_REPRESENTANTE") = V(v_codigo_representante);
    p.Open();
    if (p.IsEmpty()) {
        ui::MessageDlg("Produto não encontrado!", ui::MsgDlgType::Error, ui::mbOK);
        q.FieldByName("CODIGO_PRODUTO").SetValue(core::Variant());
        try {
            q.Post();  // a row without a product cancels itself, silently
        } catch (const core::Abort&) {
        }
        return;
    }
    q.FieldByName("DESCRICAO").SetValue(p.FieldByName("DESCRICAO").Value());
    q.FieldByName("SEQUENCIAL_PRODUTO").SetValue(p.FieldByName("SEQUENCIAL_PRODUTO").Value());
    q.FieldByName("PRECO_ANTERIOR").SetValue(p.FieldByName("PRECO_MINIMO").Value());
    for (const char* campo : {"PRECO_LIBERADO", "COMISSAO", "ALTERA_COMISSAO"}) q.FieldByName(campo).SetValue(V(0));
}

void TF_LiberacaoPrecoProduto::QuantidadePrevistaAlterada() {
    db::Query& q = Q_Produtos;
    if (v_variacao_unidade_vendida != 1 || !Editando(q) || q.FieldByName("SEQUENCIAL_PRODUTO").IsNull()) return;
    const db::Field& f = q.FieldByName("PESO_MINIMO_LIBERACAO");
    const double quantidade = f.IsNull() ? 0 : f.AsFloat();
    auto preco = liberacao_preco::BuscaPrecoTabela(v_sequencial_tabela_preco, q.FieldByName("SEQUENCIAL_PRODUTO").AsFloat(),
                                                   v_sequencial_condicao_pagamento == 0 ? core::Variant() : V(v_sequencial_condicao_pagamento),
                                                   quantidade);
    if (preco) q.FieldByName("PRECO_ANTERIOR").SetValue(V(preco->preco));
}

void TF_LiberacaoPrecoProduto::ExigeEmpresa() {
    if (EmpresaGrade() == 0) Recusa(kTodasRecusada, ui::MsgDlgType::Warning);
}

void TF_LiberacaoPrecoProduto::Q_ProdutosBeforePost() {
    db::Query& q = Q_Produtos;
    if (q.FieldByName("CODIGO_PRODUTO").IsNull() || q.FieldByName("SEQUENCIAL_PRODUTO").IsNull()) {
        q.Cancel();
        throw core::Abort();
    }
    const double liberado = q.FieldByName("PRECO_LIBERADO").AsFloat();
    if (liberado == 0) {
        q.FieldByName("COMISSAO").SetValue(V(0));
        q.FieldByName("ALTERA_COMISSAO").SetValue(V(0));
        // Nothing is released: nothing to judge and nothing to write.
        return;
    }
    ExigeEmpresa();
    if (v_sequencial_condicao_pagamento != 0 &&
        !liberacao_preco::CondicaoValidaParaTabela(v_codigo_cliente, v_sequencial_tabela_preco, V(v_sequencial_condicao_pagamento)))
        Recusa("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !", ui::MsgDlgType::Warning);

    // Only the last group of bands (by minimum) decides.
    bool foraDaAlcada = false;
    if (auto reducao = liberacao_preco::CalculaReducao(q.FieldByName("PRECO_ANTERIOR").AsFloat(), liberado)) {
        db::Query f("Data_Base");
        f.SQL().setText(Q_FaixasAgrupadas);
        f.Open();
        std::vector<liberacao_preco::Faixa> ultima;
        if (!f.IsEmpty()) {
            f.Last();
            ultima.push_back({f.FieldByName("PERCENTUAL_MINIMO").AsFloat(), f.FieldByName("PERCENTUAL_MAXIMO").AsFloat(),
                              f.FieldByName("TIPO_FAIXA").AsString()});
        }
        const liberacao_preco::Avaliacao a = liberacao_preco::AvaliaFaixas(ultima, liberacao_preco::PermissaoForaFaixa(), *reducao, liberado);
        if (a.decisao == liberacao_preco::Decisao::Recusada) Recusa(a.mensagem, ui::MsgDlgType::Warning);
        foraDaAlcada = a.decisao == liberacao_preco::Decisao::ForaDasFaixas;
    }

    Q_Atualiza.Close();
    const std::pair<const char*, core::Variant> valores[] = {
        {"ID_LIBERACAO_PRECO", V(ProximaSequencia("ORVEK_VEN.SQ_LIBERACAO_PRECO"))},
        {"CODIGO_EMPRESA", V(EmpresaGrade())},
        {"CODIGO_REPRESENTANTE", V(v_codigo_representante)},
        {"CODIGO_CLIENTE", V(v_codigo_cliente)},
        {"SEQUENCIAL_TABELA_PRECO", V(v_sequencial_tabela_preco)},
        {"SEQUENCIAL_CONDICAO_PAGAMENTO", V(v_sequencial_condicao_pagamento)},
        {"SEQUENCIAL_PRODUTO", q.FieldByName("SEQUENCIAL_PRODUTO").Value()},
        {"PRECO_ANTERIOR", q.FieldByName("PRECO_ANTERIOR").Value()},
        {"PRECO_LIBERADO", V(liberado)},
        {"PESO_MINIMO_LIBERACAO", q.FieldByName("PESO_MINIMO_LIBERACAO").Value()},
        {"COMISSAO", q.FieldByName("COMISSAO").Value()},
        {"ALTERA_COMISSAO", q.FieldByName("ALTERA_COMISSAO").Value()},
        {"VENDA_LIBERADA", q.FieldByName("VENDA_LIBERADA").Value()},
        {"DATA_INICIAL", core::Variant(AdrockDateTimeEdit1->Date())},
        {"DATA_FINAL", core::Variant(AdrockDateTimeEdit2->Date())},
        {"REDE", V(CheckBox1->Checked() ? 1 : 0)},
        {"LIBERADO_PRECO_FORA_ALCADA", V(foraDaAlcada ? 1 : 0)},
    };
    for (const auto& [nome, valor] : valores) Q_Atualiza.ParamByName(nome) = valor;
    Q_Atualiza.ExecSQL();
}

void TF_LiberacaoPrecoProduto::B_ExcluiClick() {
    if (!B_Exclui->Enabled() || Q_Produtos.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    if (Q_Produtos.State() == db::DataSetState::Insert) Q_Produtos.Cancel();
    else if (Q_Produtos.State() == db::DataSetState::Edit) Q_Produtos.Post();
    ExigeEmpresa();
    db::Query d("Data_Base");
    d.SQL().setText(sql::Q_Exclui);
    const std::pair<const char*, core::Variant> valores[] = {
        {"SEQUENCIAL_PRODUTO", Q_Produtos.FieldByName("SEQUENCIAL_PRODUTO").Value()},
        {"CODIGO_EMPRESA", V(EmpresaGrade())},
        {"CODIGO_REPRESENTANTE", V(v_codigo_representante)},
        {"CODIGO_CLIENTE", V(v_codigo_cliente)},
        {"SEQUENCIAL_TABELA_PRECO", V(v_sequencial_tabela_preco)},
        {"SEQUENCIAL_CONDICAO_PAGAMENTO", V(v_sequencial_condicao_pagamento)},
        {"DATA_INICIAL", core::Variant(AdrockDateTimeEdit1->Date())},
        {"DATA_FINAL", core::Variant(AdrockDateTimeEdit2->Date())},
    };
    for (const auto& [nome, valor] : valores) d.ParamByName(nome) = valor;
    db::Database& base = Q_Produtos.GetDatabase();
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        d.ExecSQL();
        if (propria) base.Commit();
    } catch (...) {
        if (propria && base.InTransaction()) base.Rollback();
        throw;
    }
    Execute();
}

void TF_LiberacaoPrecoProduto::b_produtosClick() {
    F_LiberacaoPrecoProdutoPadrao = ui::CreateForm<TF_LiberacaoPrecoProdutoPadrao>(this);
    TF_LiberacaoPrecoProdutoPadrao* padrao = F_LiberacaoPrecoProdutoPadrao;
    try {
        padrao->ShowModal();
    } catch (...) {
        F_LiberacaoPrecoProdutoPadrao = nullptr;
        padrao->Free();
        throw;
    }
    F_LiberacaoPrecoProdutoPadrao = nullptr;
    padrao->Free();
    Execute();
}

void TF_LiberacaoPrecoProduto::B_SairClick() {
    PostaPendente();
    TF_Single_Form5::B_SairClick();
}

// ---- Default products

TF_LiberacaoPrecoProdutoPadrao::TF_LiberacaoPrecoProdutoPadrao(ui::Component* owner) : TF_Single_Form5(owner, "F_LiberacaoPrecoProdutoPadrao") {
    SetCaption("Produtos Padrão");
    SetClientSize(520, 420);
    Q_ProdutosPadrao.Name = "Q_ProdutosPadrao";
    Q_ProdutosPadrao.SQL().setText(sql::Q_ProdutosPadrao);
    DS_ProdutosPadrao = new ui::DataSource(this, "DS_ProdutosPadrao", &Q_ProdutosPadrao);
    B_Adiciona = new ui::SpeedButton(this, this, "B_Adiciona", "+");
    B_Adiciona->SetBounds(8, 48, 26, 24);
    B_Exclui = new ui::SpeedButton(this, this, "B_Exclui", "-");
    B_Exclui->SetBounds(8, 76, 26, 24);
    cxGrid1 = new ui::Grid(this, this, "cxGrid1");
    cxGrid1->SetBounds(40, 48, 472, 364);
    cxGrid1->SetReadOnly(true);
    cxGrid1->SetDataSource(DS_ProdutosPadrao);
    cxGrid1->AddColumn("colCodigo", "Código", "Código", 80);
    cxGrid1->AddColumn("colDescricao", "Descrição", "Descrição", 360);
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    B_Adiciona->OnClick = [this] { B_AdicionaClick(); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(); };
}

void TF_LiberacaoPrecoProdutoPadrao::FormShow() {
    Q_ProdutosPadrao.Close();
    Q_ProdutosPadrao.Open();
}

void TF_LiberacaoPrecoProdutoPadrao::B_AdicionaClick() {
    core::Variant codigo;
    F_PesquisaGlobal5->Open(PesquisaProdutoNaoPadrao, {}, 1, codigo, "", pgWordSearch, kIniciado, 2);
    if (codigo.isNullOrEmpty()) return;
    db::Query i("Data_Base");
    i.SQL().setText(
        "INSERT /*PRG #6575*/ INTO ORVEK_VEN.LIBERACAO_PRECO_PRODUTO (ID_LIBERACAO_PRECO_PRODUTO, SEQUENCIAL_PRODUTO)"
        " SELECT :ID, P.SEQUENCIAL_PRODUTO FROM ORVEK_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO");
    i.ParamByName("ID") = V(ProximaSequencia("ORVEK_VEN.SQ_LIBERACAO_PRECO_PRODUTO"));
    i.ParamByName("CODIGO_PRODUTO") = codigo;
    i.ExecSQL();
    FormShow();
}

void TF_LiberacaoPrecoProdutoPadrao::B_ExcluiClick() {
    if (Q_ProdutosPadrao.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    db::Query d("Data_Base");
    d.SQL().setText("DELETE /*PRG #6575*/ FROM ORVEK_VEN.LIBERACAO_PRECO_PRODUTO WHERE ID_LIBERACAO_PRECO_PRODUTO = :ID");
    d.ParamByName("ID") = Q_ProdutosPadrao.FieldByName("ID_LIBERACAO_PRECO_PRODUTO").Value();
    d.ExecSQL();
    FormShow();
}
