#include "sales/release/U_LiberacaoPrecoDetalhe.h"

#include <QColor>
#include <optional>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "sales/release/U_LiberacaoPreco.h"
#include "sales/rules/LiberacaoPrecoRegras.h"

TF_LiberacaoPrecoDetalhe* F_LiberacaoPrecoDetalhe = nullptr;

namespace liberacao_preco_sql {

const char* const PesquisaRepresentante = R"SQL(SELECT /*PRG#295*/ V.CODIGO_ENTIDADE "Código", V.FANTASIA "Nome Fantasia"
  FROM ORVEK_VEN.V_ENTIDADE V
 WHERE EXISTS (SELECT 1 FROM ORVEK_FIN.REPRESENTANTE R WHERE R.ID_ENTIDADE = V.ID_ENTIDADE))SQL";

const char* const PesquisaCliente = R"SQL(SELECT /*PRG#295*/ DISTINCT V.CODIGO_ENTIDADE "Código", V.FANTASIA "Fantasia", V.NOME "Razão Social", V.CPF_CNPJ "CNPJ"
  FROM ORVEK_VEN.V_ENTIDADE V
  JOIN ORVEK_FIN.CLIENTE C ON C.ID_ENTIDADE = V.ID_ENTIDADE
  JOIN ORVEK_FIN.CLIENTE_REPRESENTANTE CR ON CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE
 WHERE CR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE
 ORDER BY 2)SQL";

const char* const PesquisaTabela = R"SQL(SELECT /*PRG#295*/ T.NUMERO_TABELA "Número Tabela", T.DESCRICAO "Descrição"
  FROM ORVEK_VEN.TABELA_PRECO_REPRESENTANTE TR
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = TR.SEQUENCIAL_TABELA_PRECO
 WHERE TR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE
   AND NVL(T.CANCELADO, 0) <> 1
   AND (:DESCENTRALIZADA = 0 OR T.CODIGO_EMPRESA = :CODIGO_EMPRESA))SQL";

// The conditions of the client's situation that the table admits by its price type.
#define LIBERACAO_CONDICOES_VALIDAS                                                                                            \
    "  FROM ORVEK_FIN.CLIENTE C\n"                                                                                             \
    "  JOIN ORVEK_FIN.CONDICAO_SITUACAO S ON S.SITUACAO = C.SITUACAO\n"                                                        \
    "  JOIN ORVEK_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO\n"           \
    "  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO\n"                                \
    " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"                                                                              \
    "   AND ((T.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM ORVEK_VEN.TABELA_PRECO_CONDICAO TC\n"                              \
    "                                          WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"                 \
    "                                            AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"  \
    "        OR (T.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_PRECO IP\n"                                      \
    "                                             WHERE IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"              \
    "                                               AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO))\n" \
    "        OR T.TIPO_PRECO = 'UN')\n"

const char* const PesquisaCondicao =
    "SELECT /*PRG#295*/ DISTINCT CP.DESCRICAO \"Descrição\", CP.CODIGO_CONDICAO_PAGAMENTO \"Código\"\n" LIBERACAO_CONDICOES_VALIDAS;

const char* const Q_CondicoesValidas =
    "SELECT /*PRG#295*/ DISTINCT CP.SEQUENCIAL_CONDICAO_PAGAMENTO, CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO\n" LIBERACAO_CONDICOES_VALIDAS
    "   AND (:SOMENTE_PRINCIPAL = 0 OR S.PRINCIPAL = 1)\n"
    " ORDER BY CP.CODIGO_CONDICAO_PAGAMENTO";

#undef LIBERACAO_CONDICOES_VALIDAS

const char* const PesquisaProduto = R"SQL(SELECT /*PRG#295*/ P.CODIGO_PRODUTO "Código", P.DESCRICAO "Descrição"
  FROM ORVEK_VEN.PRODUTO P
 WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_PRECO IP
                WHERE IP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
                  AND IP.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO))SQL";

}  // namespace liberacao_preco_sql

namespace {

namespace sql = liberacao_preco_sql;

const char* const Q_Entidade = R"SQL(SELECT /*PRG#295*/ ID_ENTIDADE, NVL(NOME_FANTASIA, NOME) FANTASIA
  FROM ORVEK_VEN.ENTIDADE
 WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE)SQL";

const char* const Q_RepresentanteEntidade =
    "SELECT /*PRG#295*/ CODIGO_REPRESENTANTE CODIGO FROM ORVEK_FIN.REPRESENTANTE WHERE ID_ENTIDADE = :ID_ENTIDADE";
const char* const Q_ClienteEntidade = "SELECT /*PRG#295*/ CODIGO_CLIENTE CODIGO FROM ORVEK_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE";

const char* const Q_TabelaCliente = R"SQL(SELECT /*PRG#295*/ T.SEQUENCIAL_TABELA_PRECO, T.NUMERO_TABELA, T.DESCRICAO
  FROM ORVEK_FIN.CLIENTE_TABELA_PRECO CT
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = CT.SEQUENCIAL_TABELA_PRECO
 WHERE CT.CODIGO_CLIENTE = :CODIGO_CLIENTE
   AND NVL(T.CANCELADO, 0) <> 1
   AND (:DESCENTRALIZADA = 0 OR T.CODIGO_EMPRESA = :CODIGO_EMPRESA)
 ORDER BY NVL(CT.PADRAO, 0) DESC, T.NUMERO_TABELA)SQL";

const char* const Q_TabelaRepresentante = R"SQL(SELECT /*PRG#295*/ T.SEQUENCIAL_TABELA_PRECO, T.NUMERO_TABELA, T.DESCRICAO
  FROM ORVEK_VEN.TABELA_PRECO_REPRESENTANTE TR
  JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = TR.SEQUENCIAL_TABELA_PRECO
 WHERE TR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE
   AND NVL(T.CANCELADO, 0) <> 1
   AND (:DESCENTRALIZADA = 0 OR T.CODIGO_EMPRESA = :CODIGO_EMPRESA))SQL";

// Companies number their tables each on its own (company 1 and company 2 may both have a
// table 100): a typed number names the table of the release's company, never another's.
const char* const Q_Tabela = R"SQL(SELECT /*PRG#295*/ SEQUENCIAL_TABELA_PRECO, DESCRICAO, TIPO_PRECO, NVL(VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA
  FROM ORVEK_VEN.TABELA_PRECO
 WHERE NUMERO_TABELA = :NUMERO_TABELA
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA
 ORDER BY SEQUENCIAL_TABELA_PRECO)SQL";

// The order hands over its table by key: the release is made for that very table.
const char* const Q_TabelaChave = R"SQL(SELECT /*PRG#295*/ SEQUENCIAL_TABELA_PRECO, DESCRICAO, TIPO_PRECO, NVL(VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA
  FROM ORVEK_VEN.TABELA_PRECO
 WHERE SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO)SQL";

const char* const Q_Condicao = R"SQL(SELECT /*PRG#295*/ SEQUENCIAL_CONDICAO_PAGAMENTO, DESCRICAO
  FROM ORVEK_VEN.CONDICAO_PAGAMENTO
 WHERE CODIGO_CONDICAO_PAGAMENTO = :CODIGO_CONDICAO_PAGAMENTO)SQL";

const char* const Q_Produto = R"SQL(SELECT /*PRG#295*/ SEQUENCIAL_PRODUTO, DESCRICAO
  FROM ORVEK_VEN.PRODUTO
 WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO)SQL";

const QColor kJanela(Qt::white);
const QColor kFaceBotao(0xF0, 0xF0, 0xF0);

[[noreturn]] void Recusa(const std::string& mensagem, ui::MsgDlgType tipo, ui::Control* foco = nullptr) {
    ui::MessageDlg(mensagem, tipo, ui::mbOK);
    if (foco && foco->CanFocus()) foco->SetFocus();
    throw core::Abort();
}

void Abre(db::Query& q, const char* texto, const std::vector<std::pair<std::string, core::Variant>>& binds) {
    q.Close();
    q.SQL().setText(texto);
    for (const auto& [nome, valor] : binds) q.ParamByName(nome) = valor;
    q.Open();
}

// A code typed as text: its number, or none when it is not one.
std::optional<double> Numero(const std::string& texto) {
    double v = 0;
    if (!core::TryStrToFloat(TiraEspacos(texto), v)) return std::nullopt;
    return v;
}

core::Variant Valor(double v) { return core::Variant(v); }
// A key handed over as 0 is no key.
core::Variant Chave(double v) { return v == 0 ? core::Variant() : core::Variant(v); }
// A code handed over as text: its number when it is one.
core::Variant Codigo(const std::string& texto) {
    if (TiraEspacos(texto).empty()) return core::Variant();
    if (std::optional<double> n = Numero(texto)) return core::Variant(*n);
    return core::Variant(texto);
}

}  // namespace

TCF_LiberacaoPrecoDetalhe::TCF_LiberacaoPrecoDetalhe(ui::Component* owner, std::string name, TF_LiberacaoPreco& lista)
    : TF_DetailGrid5(owner, std::move(name)), lista_(lista) {
    SetCaption("Detalhes da Liberação de Preço");
    SetClientSize(640, 400);
    Q_Entidade.Name = "Q_Entidade";
    Q_Entidade.SQL().setText(::Q_Entidade);
    ui::DataSource* ds = lista.DS_MainTable;

    pnlDados = new ui::Panel(this, this, "pnlDados");
    pnlDados->SetBounds(0, 40, 640, 178);
    pnlQuantidade = new ui::Panel(this, this, "pnlQuantidade");
    pnlQuantidade->SetBounds(0, 218, 640, 30);
    pnlPrecos = new ui::Panel(this, this, "pnlPrecos");
    pnlPrecos->SetBounds(0, 248, 640, 150);

    auto rotulo = [this](ui::Control* pai, const char* nome, const std::string& texto, int x, int y, int w = 110) {
        auto* l = new ui::Label(this, pai, nome, texto);
        l->SetBounds(x, y + 3, w, 16);
        return l;
    };
    auto campo = [this, ds](ui::Control* pai, const char* nome, const char* coluna, int x, int y, int w, bool somenteLeitura = false) {
        auto* e = new ui::DBEdit(this, pai, nome);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        e->SetBounds(x, y, w, 22);
        if (somenteLeitura) {
            e->SetReadOnly(true);
            e->SetColor(kFaceBotao);
        }
        return e;
    };
    auto botao = [this](ui::Control* pai, const char* nome, int x, int y) {
        auto* b = new ui::SpeedButton(this, pai, nome, "...");
        b->SetBounds(x, y, 24, 22);
        return b;
    };
    auto marca = [this, ds](ui::Control* pai, const char* nome, const char* texto, const char* coluna, int x, int y, int w) {
        auto* c = new ui::DBCheckBox(this, pai, nome, texto);
        c->SetDataSource(ds);
        c->SetDataField(coluna);
        c->SetBounds(x, y, w, 22);
        return c;
    };

    rotulo(pnlDados, "lblRepresentante", "Representante", 8, 4);
    DBEdit3 = campo(pnlDados, "DBEdit3", "CODIGO_ENTIDADE_REPRESENTANTE", 120, 4, 80);
    SpeedButton2 = botao(pnlDados, "SpeedButton2", 202, 4);
    txtRepresentante = campo(pnlDados, "txtRepresentante", "Representante", 230, 4, 300, true);
    rotulo(pnlDados, "lblCliente", "Cliente", 8, 30);
    DBEdit1 = campo(pnlDados, "DBEdit1", "CODIGO_ENTIDADE_CLIENTE", 120, 30, 80);
    SpeedButton8 = botao(pnlDados, "SpeedButton8", 202, 30);
    txtCliente = campo(pnlDados, "txtCliente", "Cliente", 230, 30, 300, true);
    ckhLiberarRede = marca(pnlDados, "ckhLiberarRede", "Liberar Rede", "REDE", 540, 30, 96);
    rotulo(pnlDados, "lblTabela", "Tabela de Preço", 8, 56);
    DBEdit5 = campo(pnlDados, "DBEdit5", "Número Tabela", 120, 56, 80);
    SpeedButton3 = botao(pnlDados, "SpeedButton3", 202, 56);
    txtTabela = campo(pnlDados, "txtTabela", "Tabela Preço", 230, 56, 300, true);
    rotulo(pnlDados, "lblCondicao", "Condição", 8, 82);
    DBEdit6 = campo(pnlDados, "DBEdit6", "CODIGO_CONDICAO_PAGAMENTO", 120, 82, 80);
    SpeedButton4 = botao(pnlDados, "SpeedButton4", 202, 82);
    txtCondicao = campo(pnlDados, "txtCondicao", "Condição Pagamento", 230, 82, 300, true);
    rotulo(pnlDados, "lblProduto", "Produto", 8, 108);
    DBEdit2 = campo(pnlDados, "DBEdit2", "CODIGO_PRODUTO", 120, 108, 80);
    SpeedButton1 = botao(pnlDados, "SpeedButton1", 202, 108);
    txtProduto = campo(pnlDados, "txtProduto", "Produto", 230, 108, 300, true);
    rotulo(pnlDados, "lblData", "Data", 8, 134);
    DBDateEdit1 = campo(pnlDados, "DBDateEdit1", "Data", 120, 134, 100);

    rotulo(pnlQuantidade, "lblQuantidadePrevista", "Quantidade Prevista", 8, 4);
    DBEdit9 = campo(pnlQuantidade, "DBEdit9", "PESO_MINIMO_LIBERACAO", 120, 4, 100);

    rotulo(pnlPrecos, "lblPrecoAnterior", "Preço Anterior", 8, 4);
    DBEditPrecoAnterior = campo(pnlPrecos, "DBEditPrecoAnterior", "Preço Anterior", 120, 4, 100, true);
    lblPrecoLiberado = rotulo(pnlPrecos, "lblPrecoLiberado", "Preço Liberado", 240, 4, 100);
    DBEdit4 = campo(pnlPrecos, "DBEdit4", "Preço Liberado", 340, 4, 100);
    DBChk_VendaLiberada = marca(pnlPrecos, "DBChk_VendaLiberada", "Forçar Venda Liberada", "VENDA_LIBERADA", 460, 4, 170);
    DBChk_VendaLiberada->SetHint("A venda para o produto ficará liberada, independentemente de estar bloqueada na tabela de preços");
    rotulo(pnlPrecos, "lblPrecoCustoAnterior", "Preço Custo Anterior", 8, 30);
    DBEditPrecoCustoAnterior = campo(pnlPrecos, "DBEditPrecoCustoAnterior", "PRECO_CUSTO_ANTERIOR", 120, 30, 100, true);
    rotulo(pnlPrecos, "lblPrecoCustoLiberado", "Preço Custo Liberado", 232, 30, 108);
    DBEdit8 = campo(pnlPrecos, "DBEdit8", "PRECO_CUSTO_LIBERADO", 340, 30, 100);
    DBChk_AlteraPrecoCusto = marca(pnlPrecos, "DBChk_AlteraPrecoCusto", "Altera Preço Custo", "ALTERA_PRECO_CUSTO", 460, 30, 170);
    rotulo(pnlPrecos, "lblComissao", "Comissão", 240, 56, 100);
    DBEdit7 = campo(pnlPrecos, "DBEdit7", "COMISSAO", 340, 56, 100);
    DBChk_AlteraComissao = marca(pnlPrecos, "DBChk_AlteraComissao", "Altera Comissão", "ALTERA_COMISSAO", 460, 56, 170);
    rotulo(pnlPrecos, "lblUsuario", "Usuário Liberação", 8, 82);
    DBEditUsuario = campo(pnlPrecos, "DBEditUsuario", "Usuário Liberação", 120, 82, 160, true);
}

TF_LiberacaoPrecoDetalhe::TF_LiberacaoPrecoDetalhe(ui::Component* owner, TF_LiberacaoPreco& lista)
    : TCF_LiberacaoPrecoDetalhe(owner, "F_LiberacaoPrecoDetalhe", lista) {
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    ui::InheritedFirst(OnOpened, [this] { MarcaEntregaDoPedido(); });
    auto baseClose = OnClose;
    OnClose = [this, baseClose](ui::CloseAction& action) {
        if (baseClose) baseClose(action);
        if (action != ui::CloseAction::None) FormClose(action);
    };
    DBEdit3->OnExit = [this] { DBEdit3Exit(); };
    DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    DBEdit5->OnExit = [this] { DBEdit5Exit(); };
    DBEdit6->OnExit = [this] { DBEdit6Exit(); };
    DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    DBDateEdit1->OnExit = [this] { DataExit(); };
    DBEdit9->OnExit = [this] { DBEdit9Exit(); };
    DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    SpeedButton2->OnClick = [this] { SpeedButton2Click(); };
    SpeedButton8->OnClick = [this] { SpeedButton8Click(); };
    SpeedButton3->OnClick = [this] { SpeedButton3Click(); };
    SpeedButton4->OnClick = [this] { SpeedButton4Click(); };
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    // F3 in a code edit opens its search while the search may run.
    const std::pair<ui::DBEdit*, ui::SpeedButton*> pesquisas[] = {
        {DBEdit3, SpeedButton2}, {DBEdit1, SpeedButton8}, {DBEdit5, SpeedButton3}, {DBEdit6, SpeedButton4}, {DBEdit2, SpeedButton1}};
    for (const auto& [edit, botao] : pesquisas)
        edit->OnKeyDown = [b = botao](ui::Word& key, ui::ShiftState) {
            if (key != ui::VK_F3 || !b->Enabled()) return;
            key = 0;
            b->Click();
        };
    DBChk_AlteraComissao->OnClick = [this] { DBChk_AlteraComissaoClick(); };
    DBChk_AlteraPrecoCusto->OnClick = [this] { DBChk_AlteraPrecoCustoClick(); };
}

db::Query& TF_LiberacaoPrecoDetalhe::Linha() { return lista_.MainTable; }

bool TF_LiberacaoPrecoDetalhe::Editando() {
    const db::DataSetState s = Linha().State();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

// ---- Show and close

void TF_LiberacaoPrecoDetalhe::FormShow() {
    db::Query& q = Linha();
    const bool inserindo = q.State() == db::DataSetState::Insert;
    for (ui::DBEdit* e : {DBEdit3, DBEdit1, DBEdit5, DBEdit6, DBEdit2, DBEdit9, DBDateEdit1}) {
        e->SetReadOnly(!inserindo);
        e->SetEnabled(true);
        e->SetColor(inserindo ? kJanela : kFaceBotao);
    }
    for (ui::SpeedButton* b : {SpeedButton2, SpeedButton8, SpeedButton3, SpeedButton4, SpeedButton1}) b->SetEnabled(inserindo);

    Ativo = true;
    AjustaAlteracao(DBChk_AlteraComissao, DBEdit7, "COMISSAO", true);
    AjustaAlteracao(DBChk_AlteraPrecoCusto, DBEdit8, "PRECO_CUSTO_LIBERADO", true);
    ExibeQuantidadePrevista(q.FieldByName("VARIACAO_UNIDADE_VENDIDA").AsFloat() == 1);
    if (!vLiberacaoTelaPedido.empty()) CarregaLiberacaoTelaPedido();

    // A release made from an order item cannot be changed from the list.
    const bool doPedido = lista_.Visible() && !q.FieldByName("SEQUENCIAL_ITEM_PEDIDO").IsNull();
    for (ui::Panel* p : {pnlDados, pnlQuantidade, pnlPrecos}) p->SetEnabled(!doPedido);
    if (DBEdit3->CanFocus() && !DBEdit3->ReadOnly()) DBEdit3->SetFocus();
}

void TF_LiberacaoPrecoDetalhe::FormClose(ui::CloseAction&) { Ativo = false; }

void TF_LiberacaoPrecoDetalhe::AjustaAlteracao(ui::DBCheckBox* marca, ui::DBEdit* edit, const char* campo, bool foca) {
    if (marca->Checked()) {
        edit->SetEnabled(true);
        edit->SetColor(kJanela);
        if (foca && edit->CanFocus()) edit->SetFocus();
        return;
    }
    edit->SetEnabled(false);
    edit->SetColor(kFaceBotao);
    if (Editando()) Linha().FieldByName(campo).SetValue(Valor(0));
}

void TF_LiberacaoPrecoDetalhe::DBChk_AlteraComissaoClick() {
    if (Ativo) AjustaAlteracao(DBChk_AlteraComissao, DBEdit7, "COMISSAO", true);
}

void TF_LiberacaoPrecoDetalhe::DBChk_AlteraPrecoCustoClick() {
    if (Ativo) AjustaAlteracao(DBChk_AlteraPrecoCusto, DBEdit8, "PRECO_CUSTO_LIBERADO", true);
}

// ---- The order's data

void TF_LiberacaoPrecoDetalhe::MarcaEntregaDoPedido() {
    if (vLiberacaoTelaPedido.empty() || !Editando()) return;
    db::Query& q = Linha();
    // The user asked for the release from the order: every field the hand-over filled or changed
    // would be lost by leaving, as if typed.
    for (int i = 0; i < q.FieldCount(); ++i) {
        db::Field& f = q.Fields(i);
        if (f.Kind() != db::FieldKind::Data || f.ReadOnly || f.Calculated()) continue;
        const core::Variant agora = f.Value();
        const core::Variant lido = f.OldValue();
        if (agora.isNullOrEmpty() && lido.isNullOrEmpty()) continue;
        if (agora == lido && agora.type() == lido.type()) continue;
        f.SetValueByUser(agora);
    }
}

void TF_LiberacaoPrecoDetalhe::CarregaLiberacaoTelaPedido() {
    db::Query& q = Linha();
    const TLiberacaoTelaPedido& r = vLiberacaoTelaPedido.front();
    if (q.State() == db::DataSetState::Edit) {
        q.FieldByName("Preço Liberado").SetValue(Valor(r.PRECO_LIBERADO));
    } else if (q.State() == db::DataSetState::Insert) {
        q.FieldByName("CODIGO_EMPRESA").SetValue(Valor(r.CODIGO_EMPRESA));
        q.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").SetValue(Valor(r.CODIGO_REPRESENTANTE));
        DBEdit3Exit();
        q.FieldByName("CODIGO_ENTIDADE_CLIENTE").SetValue(Valor(r.CODIGO_CLIENTE));
        DBEdit1Exit();
        q.FieldByName("Número Tabela").SetValue(Codigo(r.NUMERO_TABELA));
        if (r.SEQUENCIAL_TABELA_PRECO > 0)
            TabelaDoPedido(r.SEQUENCIAL_TABELA_PRECO);
        else
            DBEdit5Exit();
        q.FieldByName("CODIGO_PRODUTO").SetValue(Valor(r.CODIGO_PRODUTO));
        DBEdit2Exit();
        q.FieldByName("Preço Anterior").SetValue(Valor(r.PRECO_ANTERIOR));
        q.FieldByName("Preço Liberado").SetValue(Valor(r.PRECO_LIBERADO));
        q.FieldByName("Data").SetValue(core::Variant(core::DateTime(r.DATA)));
        const std::pair<const char*, double> valores[] = {{"COMISSAO", r.COMISSAO},
                                                          {"ALTERA_COMISSAO", r.ALTERA_COMISSAO},
                                                          {"PRECO_CUSTO_ANTERIOR", r.PRECO_CUSTO_ANTERIOR},
                                                          {"PRECO_CUSTO_LIBERADO", r.PRECO_CUSTO_LIBERADO},
                                                          {"ALTERA_PRECO_CUSTO", r.ALTERA_PRECO_CUSTO},
                                                          {"VENDA_LIBERADA", r.VENDA_LIBERADA},
                                                          {"LIBERADO_PRECO_FORA_ALCADA", r.LIBERADO_PRECO_FORA_ALCADA},
};
        for (const auto& [campo, valor] : valores) q.FieldByName(campo).SetValue(Valor(valor));
        q.FieldByName("SEQUENCIAL_ITEM_PEDIDO").SetValue(Chave(r.SEQUENCIAL_ITEM_PEDIDO));
        if (!DBEdit6->ReadOnly()) {
            q.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").SetValue(Chave(r.SEQUENCIAL_CONDICAO_PAGAMENTO));
            q.FieldByName("CODIGO_CONDICAO_PAGAMENTO").SetValue(Codigo(r.CODIGO_CONDICAO_PAGAMENTO));
            DBEdit6Exit();
        }
        DataExit();
        if (pnlQuantidade->Visible()) q.FieldByName("PESO_MINIMO_LIBERACAO").SetValue(Valor(r.PESO_MINIMO_LIBERACAO));
        DBEdit9Exit();
        DBEdit4Exit();
        B_Novo->SetEnabled(false);
        Novo1->SetEnabled(false);
    }
    TravaCabecalho();
}

// From an order only the prices, the forced sale, the overrides and the network stay open.
void TF_LiberacaoPrecoDetalhe::TravaCabecalho() {
    for (ui::DBEdit* e : {DBEdit3, DBEdit1, DBEdit5, DBEdit6, DBEdit2, DBEdit9, DBDateEdit1}) {
        e->SetEnabled(false);
        e->SetColor(kFaceBotao);
    }
    for (ui::SpeedButton* b : {SpeedButton2, SpeedButton8, SpeedButton3, SpeedButton4, SpeedButton1}) b->SetEnabled(false);
    DBEdit4->SetEnabled(true);
    lblPrecoLiberado->SetEnabled(true);
    DBChk_VendaLiberada->SetEnabled(true);
}

// ---- Field exits

void TF_LiberacaoPrecoDetalhe::ValidaEntidade(const char* campoEntidade, const char* sqlCodigo, const char* campoCodigo,
                                              const char* campoNome, const std::string& naoCadastrado, const std::string& inativo,
                                              ui::DBEdit* edit) {
    db::Query& q = Linha();
    const db::Field& entidade = q.FieldByName(campoEntidade);
    if (entidade.IsNull() || entidade.AsFloat() == 0 || !RegistroAlterado(&q)) return;
    Abre(Q_Entidade, ::Q_Entidade, {{"CODIGO_ENTIDADE", entidade.Value()}});
    const core::Variant id = Q_Entidade.IsEmpty() ? core::Variant() : Q_Entidade.FieldByName("ID_ENTIDADE").Value();
    db::Query codigo("Data_Base");
    Abre(codigo, sqlCodigo, {{"ID_ENTIDADE", id}});
    if (codigo.IsEmpty()) Recusa(naoCadastrado, ui::MsgDlgType::Warning, edit);
    q.FieldByName(campoCodigo).SetValue(codigo.FieldByName("CODIGO").Value());
    q.FieldByName(campoNome).SetValue(Q_Entidade.FieldByName("FANTASIA").Value());
    if (EntidadeAtiva(id.toDouble()) == 0) Recusa(inativo, ui::MsgDlgType::Error);
}

void TF_LiberacaoPrecoDetalhe::DBEdit3Exit() {
    if (!Editando()) return;
    ValidaEntidade("CODIGO_ENTIDADE_REPRESENTANTE", Q_RepresentanteEntidade, "CODIGO_REPRESENTANTE", "Representante",
                   "Representante não cadastrado!",
                   "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", DBEdit3);
    SugereTabelaCondicao();
}

void TF_LiberacaoPrecoDetalhe::DBEdit1Exit() {
    if (!Editando()) return;
    ValidaEntidade("CODIGO_ENTIDADE_CLIENTE", Q_ClienteEntidade, "CODIGO_CLIENTE", "Cliente", "Cliente não cadastrado!",
                   "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", DBEdit1);
    SugereTabelaCondicao();
}

void TF_LiberacaoPrecoDetalhe::SugereTabelaCondicao() {
    db::Query& q = Linha();
    auto definido = [&](const char* campo) { return !q.FieldByName(campo).IsNull() && q.FieldByName(campo).AsFloat() != 0; };
    if (!definido("CODIGO_ENTIDADE_REPRESENTANTE") || !definido("CODIGO_ENTIDADE_CLIENTE")) return;
    SugereTabelaPreco();
    SugereCondicaoPagamento();
}

void TF_LiberacaoPrecoDetalhe::SugereTabelaPreco() {
    db::Query& q = Linha();
    const core::Variant descentralizada = Valor(lista_.TabelaPrecoDescentralizada() ? 1 : 0);
    auto toma = [&](db::Query& t) {
        q.FieldByName("SEQUENCIAL_TABELA_PRECO").SetValue(t.FieldByName("SEQUENCIAL_TABELA_PRECO").Value());
        q.FieldByName("Número Tabela").SetValue(t.FieldByName("NUMERO_TABELA").Value());
        q.FieldByName("Tabela Preço").SetValue(t.FieldByName("DESCRICAO").Value());
    };
    db::Query t("Data_Base");
    Abre(t, Q_TabelaCliente,
         {{"CODIGO_CLIENTE", q.FieldByName("CODIGO_CLIENTE").Value()},
          {"DESCENTRALIZADA", descentralizada},
          {"CODIGO_EMPRESA", q.FieldByName("CODIGO_EMPRESA").Value()}});
    if (!t.IsEmpty()) toma(t);
    if (!q.FieldByName("Número Tabela").IsNull() || q.FieldByName("CODIGO_REPRESENTANTE").IsNull()) return;
    // Among the agent's tables only a single one is a proposal.
    Abre(t, Q_TabelaRepresentante,
         {{"CODIGO_REPRESENTANTE", q.FieldByName("CODIGO_REPRESENTANTE").Value()},
          {"DESCENTRALIZADA", descentralizada},
          {"CODIGO_EMPRESA", q.FieldByName("CODIGO_EMPRESA").Value()}});
    if (t.RecordCount() == 1) toma(t);
}

void TF_LiberacaoPrecoDetalhe::SugereCondicaoPagamento() {
    db::Query& q = Linha();
    db::Query c("Data_Base");
    auto abre = [&](int somentePrincipal) {
        Abre(c, sql::Q_CondicoesValidas,
             {{"CODIGO_CLIENTE", q.FieldByName("CODIGO_CLIENTE").Value()},
              {"SEQUENCIAL_TABELA_PRECO", q.FieldByName("SEQUENCIAL_TABELA_PRECO").Value()},
              {"SOMENTE_PRINCIPAL", Valor(somentePrincipal)}});
    };
    auto toma = [&] {
        q.FieldByName("CODIGO_CONDICAO_PAGAMENTO").SetValue(c.FieldByName("CODIGO_CONDICAO_PAGAMENTO").Value());
        q.FieldByName("Condição Pagamento").SetValue(c.FieldByName("DESCRICAO").Value());
        q.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").SetValue(c.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value());
    };
    abre(0);
    if (c.RecordCount() == 1) {
        toma();
        return;
    }
    abre(1);
    if (!c.IsEmpty()) toma();
}

void TF_LiberacaoPrecoDetalhe::DBEdit5Exit() {
    if (!Editando()) return;
    db::Query& q = Linha();
    const std::string texto = TiraEspacos(q.FieldByName("Número Tabela").AsString());
    if (texto.empty() || texto == "0" || !RegistroAlterado(&q)) return;
    db::Query t("Data_Base");
    const std::optional<double> numero = Numero(texto);
    if (numero) Abre(t, Q_Tabela, {{"NUMERO_TABELA", Valor(*numero)}, {"CODIGO_EMPRESA", q.FieldByName("CODIGO_EMPRESA").Value()}});
    if (!numero || t.IsEmpty()) Recusa("Tabela de preço não cadastrada!", ui::MsgDlgType::Warning, DBEdit5);
    TomaTabela(t);
}

void TF_LiberacaoPrecoDetalhe::TabelaDoPedido(double sequencialTabelaPreco) {
    db::Query t("Data_Base");
    Abre(t, Q_TabelaChave, {{"SEQUENCIAL_TABELA_PRECO", Valor(sequencialTabelaPreco)}});
    if (t.IsEmpty()) Recusa("Tabela de preço não cadastrada!", ui::MsgDlgType::Warning, DBEdit5);
    TomaTabela(t);
}

void TF_LiberacaoPrecoDetalhe::TomaTabela(db::Query& t) {
    db::Query& q = Linha();
    q.FieldByName("SEQUENCIAL_TABELA_PRECO").SetValue(t.FieldByName("SEQUENCIAL_TABELA_PRECO").Value());
    q.FieldByName("Tabela Preço").SetValue(t.FieldByName("DESCRICAO").Value());
    HabilitaCondicaoPagamento(t.FieldByName("TIPO_PRECO").AsString() != "UN");
    ExibeQuantidadePrevista(t.FieldByName("VARIACAO_UNIDADE_VENDIDA").AsFloat() == 1);
}

void TF_LiberacaoPrecoDetalhe::HabilitaCondicaoPagamento(bool habilitado) {
    db::Query& q = Linha();
    if (!habilitado) {
        if (!Editando()) q.Edit();
        for (const char* campo : {"CODIGO_CONDICAO_PAGAMENTO", "Condição Pagamento", "SEQUENCIAL_CONDICAO_PAGAMENTO"})
            q.FieldByName(campo).SetValue(core::Variant());
    }
    DBEdit6->SetColor(habilitado ? kJanela : kFaceBotao);
    DBEdit6->SetReadOnly(!habilitado);
    SpeedButton4->SetEnabled(habilitado);
}

void TF_LiberacaoPrecoDetalhe::ExibeQuantidadePrevista(bool exibe) {
    pnlQuantidade->SetVisible(exibe);
    if (!Editando()) return;
    if (!exibe) Linha().FieldByName("PESO_MINIMO_LIBERACAO").SetValue(core::Variant());
    Linha().FieldByName("VARIACAO_UNIDADE_VENDIDA").SetValue(Valor(exibe ? 1 : 0));
}

void TF_LiberacaoPrecoDetalhe::DBEdit6Exit() {
    if (!Editando()) return;
    db::Query& q = Linha();
    if (q.FieldByName("CODIGO_CONDICAO_PAGAMENTO").AsString().empty()) {
        q.FieldByName("CODIGO_CONDICAO_PAGAMENTO").SetValue(core::Variant());
        return;
    }
    const std::string texto = TiraEspacos(q.FieldByName("CODIGO_CONDICAO_PAGAMENTO").AsString());
    if (!texto.empty() && texto != "0" && RegistroAlterado(&q)) {
        db::Query c("Data_Base");
        Abre(c, Q_Condicao, {{"CODIGO_CONDICAO_PAGAMENTO", q.FieldByName("CODIGO_CONDICAO_PAGAMENTO").Value()}});
        q.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").SetValue(c.IsEmpty() ? core::Variant() : c.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value());
        q.FieldByName("Condição Pagamento").SetValue(c.IsEmpty() ? core::Variant() : c.FieldByName("DESCRICAO").Value());
    }
    if (liberacao_preco::CondicaoValidaParaTabela(q.FieldByName("CODIGO_CLIENTE").AsFloat(), q.FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat(),
                                                  q.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value()))
        return;
    ui::MessageDlg("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !", ui::MsgDlgType::Warning, ui::mbOK);
    for (const char* campo : {"SEQUENCIAL_CONDICAO_PAGAMENTO", "Condição Pagamento", "CODIGO_CONDICAO_PAGAMENTO"})
        q.FieldByName(campo).SetValue(core::Variant());
    throw core::Abort();
}

void TF_LiberacaoPrecoDetalhe::DBEdit2Exit() {
    if (!Editando()) return;
    db::Query& q = Linha();
    const std::string texto = TiraEspacos(q.FieldByName("CODIGO_PRODUTO").AsString());
    if (!texto.empty()) {
        db::Query p("Data_Base");
        const std::optional<double> codigo = Numero(texto);
        if (codigo) Abre(p, Q_Produto, {{"CODIGO_PRODUTO", Valor(*codigo)}});
        if (!codigo || p.IsEmpty()) Recusa("Produto não cadastrado!", ui::MsgDlgType::Warning, DBEdit2);
        q.FieldByName("SEQUENCIAL_PRODUTO").SetValue(p.FieldByName("SEQUENCIAL_PRODUTO").Value());
        q.FieldByName("Produto").SetValue(p.FieldByName("DESCRICAO").Value());
    }
    DataExit();
}

void TF_LiberacaoPrecoDetalhe::DataExit() {
    db::Query& q = Linha();
    if (q.State() != db::DataSetState::Insert) return;
    if (q.FieldByName("SEQUENCIAL_TABELA_PRECO").IsNull() || q.FieldByName("SEQUENCIAL_PRODUTO").IsNull()) return;
    const double quantidade = pnlQuantidade->Visible() ? q.FieldByName("PESO_MINIMO_LIBERACAO").AsFloat() : 0;
    auto preco = liberacao_preco::BuscaPrecoTabela(q.FieldByName("SEQUENCIAL_TABELA_PRECO").AsFloat(), q.FieldByName("SEQUENCIAL_PRODUTO").AsFloat(),
                                                   q.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value(), quantidade);
    if (!preco) return;
    q.FieldByName("Preço Anterior").SetValue(Valor(preco->preco));
    q.FieldByName("PRECO_CUSTO_ANTERIOR").SetValue(Valor(preco->precoCusto));
    q.FieldByName("VENDA_LIBERADA").SetValue(preco->vendaLiberada);
}

void TF_LiberacaoPrecoDetalhe::DBEdit9Exit() { DataExit(); }

void TF_LiberacaoPrecoDetalhe::DBEdit4Exit() {
    db::Query& q = Linha();
    if (!q.Active()) return;
    liberacao_preco::PreviaFaixas(q.FieldByName("Preço Anterior").AsFloat(), q.FieldByName("Preço Liberado").AsFloat());
}

// ---- Searches

void TF_LiberacaoPrecoDetalhe::Pesquisa(const char* texto, const std::vector<std::pair<std::string, core::Variant>>& binds,
                                        int colunaResultado, int comparacao, int colunaPesquisa, ui::DBEdit* edit, const char* campo,
                                        void (TF_LiberacaoPrecoDetalhe::*saida)()) {
    if (edit->CanFocus()) edit->SetFocus();
    core::Variant valor;
    F_PesquisaGlobal5->Open(texto, binds, colunaResultado, valor, "", pgWordSearch, comparacao, colunaPesquisa);
    if (valor.isNullOrEmpty()) return;
    db::Query& q = Linha();
    if (!Editando()) q.Edit();
    q.FieldByName(campo).SetValue(valor);
    (this->*saida)();
}

namespace {
constexpr int kContendo = 3;
constexpr int kIniciado = 1;
}  // namespace

void TF_LiberacaoPrecoDetalhe::SpeedButton2Click() {
    Pesquisa(sql::PesquisaRepresentante, {}, 1, kContendo, 2, DBEdit3, "CODIGO_ENTIDADE_REPRESENTANTE", &TF_LiberacaoPrecoDetalhe::DBEdit3Exit);
}

void TF_LiberacaoPrecoDetalhe::SpeedButton8Click() {
    Pesquisa(sql::PesquisaCliente, {{"CODIGO_REPRESENTANTE", Linha().FieldByName("CODIGO_REPRESENTANTE").Value()}}, 1, kContendo, 2, DBEdit1,
             "CODIGO_ENTIDADE_CLIENTE", &TF_LiberacaoPrecoDetalhe::DBEdit1Exit);
}

void TF_LiberacaoPrecoDetalhe::SpeedButton3Click() {
    Pesquisa(sql::PesquisaTabela,
             {{"CODIGO_REPRESENTANTE", Linha().FieldByName("CODIGO_REPRESENTANTE").Value()},
              {"DESCENTRALIZADA", Valor(lista_.TabelaPrecoDescentralizada() ? 1 : 0)},
              {"CODIGO_EMPRESA", lista_.EmpresaSelecionada()}},
             1, kContendo, 1, DBEdit5, "Número Tabela", &TF_LiberacaoPrecoDetalhe::DBEdit5Exit);
}

void TF_LiberacaoPrecoDetalhe::SpeedButton4Click() {
    Pesquisa(sql::PesquisaCondicao,
             {{"CODIGO_CLIENTE", Linha().FieldByName("CODIGO_CLIENTE").Value()},
              {"SEQUENCIAL_TABELA_PRECO", Linha().FieldByName("SEQUENCIAL_TABELA_PRECO").Value()}},
             2, kContendo, 1, DBEdit6, "CODIGO_CONDICAO_PAGAMENTO", &TF_LiberacaoPrecoDetalhe::DBEdit6Exit);
}

void TF_LiberacaoPrecoDetalhe::SpeedButton1Click() {
    Pesquisa(sql::PesquisaProduto, {{"SEQUENCIAL_TABELA_PRECO", Linha().FieldByName("SEQUENCIAL_TABELA_PRECO").Value()}}, 1, kIniciado, 2,
             DBEdit2, "CODIGO_PRODUTO", &TF_LiberacaoPrecoDetalhe::DBEdit2Exit);
}
