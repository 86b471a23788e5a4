// `TF_LiberacaoPrecoDetalhe`: the release editor ("Detalhes da Liberação de Preço") on the
// current row of the release list's `MainTable`. From an order it takes the order's data through
// one `TLiberacaoTelaPedido` and leaves only the released price, the forced sale, the cost and
// commission overrides and "Liberar Rede" to the user.
//
// `TCF_LiberacaoPrecoDetalhe` carries the layout only.
#pragma once
#include <string>
#include <vector>

#include "framework/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_LiberacaoPreco;

// What the order editor hands over for one release (dates are day numbers).
struct TLiberacaoTelaPedido {
    double CODIGO_CLIENTE = 0;  // the client's entity code
    double CODIGO_EMPRESA = 0;
    double CODIGO_REPRESENTANTE = 0;  // the agent's entity code
    double SEQUENCIAL_TABELA_PRECO = 0;
    std::string NUMERO_TABELA;
    double CODIGO_PRODUTO = 0;
    double PRECO_ANTERIOR = 0;
    double PRECO_LIBERADO = 0;
    double DATA = 0;
    double COMISSAO = 0;
    double ALTERA_COMISSAO = 0;
    double PRECO_CUSTO_ANTERIOR = 0;
    double PRECO_CUSTO_LIBERADO = 0;
    double ALTERA_PRECO_CUSTO = 0;
    double VENDA_LIBERADA = 0;
    double LIBERADO_PRECO_FORA_ALCADA = 0;
    double PESO_MINIMO_LIBERACAO = 0;
    double SEQUENCIAL_CONDICAO_PAGAMENTO = 0;
    std::string CODIGO_CONDICAO_PAGAMENTO;
    double SEQUENCIAL_ITEM_PEDIDO = 0;
};

namespace liberacao_preco_sql {
extern const char* const PesquisaRepresentante;
extern const char* const PesquisaCliente;
extern const char* const PesquisaTabela;
extern const char* const PesquisaCondicao;
extern const char* const PesquisaProduto;
extern const char* const Q_CondicoesValidas;
}  // namespace liberacao_preco_sql

class TCF_LiberacaoPrecoDetalhe : public TF_DetailGrid5 {
public:
    TCF_LiberacaoPrecoDetalhe(ui::Component* owner, std::string name, TF_LiberacaoPreco& lista);
    std::string ClassName() const override { return "TCF_LiberacaoPrecoDetalhe"; }

    db::Query Q_Entidade{"Data_Base"};
    ui::Panel* pnlDados;      // header data
    ui::Panel* pnlQuantidade; // planned quantity
    ui::Panel* pnlPrecos;     // prices
    ui::DBEdit* DBEdit3;  // CODIGO_ENTIDADE_REPRESENTANTE
    ui::SpeedButton* SpeedButton2;
    ui::DBEdit* DBEdit1;  // CODIGO_ENTIDADE_CLIENTE
    ui::SpeedButton* SpeedButton8;
    ui::DBCheckBox* ckhLiberarRede;
    ui::DBEdit* DBEdit5;  // "Número Tabela"
    ui::SpeedButton* SpeedButton3;
    ui::DBEdit* DBEdit6;  // CODIGO_CONDICAO_PAGAMENTO
    ui::SpeedButton* SpeedButton4;
    ui::DBEdit* DBEdit2;  // CODIGO_PRODUTO
    ui::SpeedButton* SpeedButton1;
    ui::DBEdit* DBDateEdit1;  // "Data"
    ui::DBEdit* DBEdit9;      // PESO_MINIMO_LIBERACAO
    ui::DBEdit* DBEditPrecoAnterior;
    ui::Label* lblPrecoLiberado;
    ui::DBEdit* DBEdit4;  // "Preço Liberado"
    ui::DBCheckBox* DBChk_VendaLiberada;
    ui::DBEdit* DBEditPrecoCustoAnterior;
    ui::DBEdit* DBEdit8;  // PRECO_CUSTO_LIBERADO
    ui::DBCheckBox* DBChk_AlteraPrecoCusto;
    ui::DBEdit* DBEdit7;  // COMISSAO
    ui::DBCheckBox* DBChk_AlteraComissao;
    ui::DBEdit* DBEditUsuario;
    ui::DBEdit* txtRepresentante;
    ui::DBEdit* txtCliente;
    ui::DBEdit* txtTabela;
    ui::DBEdit* txtCondicao;
    ui::DBEdit* txtProduto;

protected:
    TF_LiberacaoPreco& lista_;
};

class TF_LiberacaoPrecoDetalhe : public TCF_LiberacaoPrecoDetalhe {
public:
    TF_LiberacaoPrecoDetalhe(ui::Component* owner, TF_LiberacaoPreco& lista);
    std::string ClassName() const override { return "TF_LiberacaoPrecoDetalhe"; }

    bool Ativo = false;
    std::vector<TLiberacaoTelaPedido> vLiberacaoTelaPedido;

    void FormShow();
    void FormClose(ui::CloseAction& action);
    void CarregaLiberacaoTelaPedido();
    // Once the editor has opened: what the order handed over is the user's change (asked about
    // when leaving), not the screen's own opening.
    void MarcaEntregaDoPedido();
    void DBEdit3Exit();  // agent
    void DBEdit1Exit();  // client
    void DBEdit5Exit();  // table
    void DBEdit6Exit();  // condition
    void DBEdit2Exit();  // product
    void DataExit();     // date
    void DBEdit9Exit();  // planned quantity
    void DBEdit4Exit();  // released price
    void SpeedButton2Click();
    void SpeedButton8Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton1Click();
    void DBChk_AlteraComissaoClick();
    void DBChk_AlteraPrecoCustoClick();
    void SugereTabelaCondicao();
    void SugereTabelaPreco();
    void SugereCondicaoPagamento();
    void HabilitaCondicaoPagamento(bool habilitado);
    // The table the order names by its key, taken as the table exit takes a typed one.
    void TabelaDoPedido(double sequencialTabelaPreco);
    void ExibeQuantidadePrevista(bool exibe);

private:
    db::Query& Linha();
    bool Editando();
    // Enables, colours and focuses the override's edit, or disables it and zeroes its value.
    void AjustaAlteracao(ui::DBCheckBox* marca, ui::DBEdit* edit, const char* campo, bool foca);
    // The agent and client exits: the entity's row of `tabela` into `campoCodigo`.
    void ValidaEntidade(const char* campoEntidade, const char* tabela, const char* campoCodigo, const char* campoNome,
                        const std::string& naoCadastrado, const std::string& inativo, ui::DBEdit* edit);
    void Pesquisa(const char* sql, const std::vector<std::pair<std::string, core::Variant>>& binds, int colunaResultado,
                  int comparacao, int colunaPesquisa, ui::DBEdit* edit, const char* campo, void (TF_LiberacaoPrecoDetalhe::*saida)());
    void TravaCabecalho();
    // The found table into the row: key, description, condition and planned quantity.
    void TomaTabela(db::Query& t);
};

extern TF_LiberacaoPrecoDetalhe* F_LiberacaoPrecoDetalhe;
