// The order editor's observation panel (four boxes under the pages, two of them by the sales
// parameters), its commission tab (the agent's current-account entries of the order) and the
// item grid's price-table columns.
#include <QEvent>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>

#include "frame/U_ORVEK.h"
#include "platform/core/Number.h"
#include "platform/ui/DBCtrls.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe_Apoio.h"

namespace {

// The entries of the order's agents, with the balance they leave: a credit ('C') adds, any other
// operation takes back.
constexpr const char* kQ_ItemComissao = R"SQL(SELECT CCA.DATA_CRIACAO,
       CCA.DATA DATA_LIBERACAO,
       EC.NOME,
       EC.OPERACAO,
       CCA.DOCUMENTO,
       CCA.SEQUENCIAL_TITULO_LIBERACAO,
       CCA.VALOR_BASE,
       CCA.ALIQUOTA_COMISSAO,
       CCA.VALOR VALOR_COMISSAO,
       SUM(CASE WHEN EC.OPERACAO = 'C' THEN CCA.VALOR ELSE -CCA.VALOR END) OVER () VALOR_COMISSAO_TOTAL
  FROM ORVEK_FIN.CONTA_CORRENTE_AGENTE CCA
  JOIN ORVEK_FIN.ESPECIE_COMISSAO EC ON EC.SEQUENCIAL_ESPECIE_COMISSAO = CCA.SEQUENCIAL_ESPECIE_COMISSAO
 WHERE CCA.SEQUENCIAL_PEDIDO = :sequencial_pedido
 ORDER BY CCA.DATA_CRIACAO, CCA.SEQUENCIAL_CONTA_CORRENTE_AGENTE)SQL";

constexpr int kAlturaObservacoes = 84;

// Calls back whenever the panel changes size (the window resized by the user).
class AoRedimensionar : public QObject {
public:
    AoRedimensionar(QWidget* painel, std::function<void()> ajusta) : QObject(painel), ajusta_(std::move(ajusta)) {
        painel->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) ajusta_();
        return false;
    }

private:
    std::function<void()> ajusta_;
};

}  // namespace

void TF_DigitacaoPedidoDetalhe::MontaObservacoes() {
    pnlObservacao = new ui::Panel(this, this, "pnlObservacao");
    pnlObservacao->SetHeight(kAlturaObservacoes);
    pnlObservacao->SetAlign(ui::Align::Bottom);
    auto caixa = [&](const char* nome, const char* titulo, const char* memo, const char* coluna, ui::GroupBox** gb) {
        *gb = new ui::GroupBox(this, pnlObservacao, nome, titulo);
        auto* m = new ui::DBMemo(this, *gb, memo);
        m->SetDataSource(DS_Observacoes);
        m->SetDataField(coluna);
        return m;
    };
    memoObservacaoPedido = caixa("gbObservacaoPedido", "Observação Pedido", "memoObservacaoPedido", "OBSERVACAO_PEDIDO", &gbObservacaoPedido);
    memoObservacaoNota = caixa("gbObservacaoNota", "Observação Nota", "memoObservacaoNota", "OBSERVACAO_NOTA", &gbObservacaoNota);
    memoObservacaoCorpoNota =
        caixa("gbObservacaoCorpoNota", "Observação Corpo Nota", "memoObservacaoCorpoNota", "OBSERVACAO_CORPO_NOTA", &gbObservacaoCorpoNota);
    memoObservacao = caixa("gbObservacaoFaturamento", "Observação Faturamento", "memoObservacao", "OBSERVACAO", &gbObservacaoFaturamento);
    AjustaObservacoes();
    new AoRedimensionar(pnlObservacao, [this] { AjustaObservacoes(); });
}

// The body-of-invoice and billing boxes by the sales parameters; each box takes the panel's
// width divided by the number of boxes the parameters allow for.
void TF_DigitacaoPedidoDetalhe::AjustaObservacoes() {
    db::Query& par = lista_.Parametros();
    auto parametro = [&](const char* coluna) -> int {
        if (!par.Active() || par.IsEmpty() || !par.FindField(coluna)) return 0;
        return par.FieldByName(coluna).IsNull() ? 0 : static_cast<int>(par.FieldByName(coluna).AsInteger());
    };
    const int corpo = parametro("PED_EXIBIR_OBS_CORPO");
    const int faturamento = parametro("PED_EXIBIR_OBS_FATURAMENTO");
    gbObservacaoCorpoNota->SetVisible(corpo == 1);
    gbObservacaoFaturamento->SetVisible(faturamento == 1);
    // A value other than 1 hides its box and takes no width, so the boxes always fill the panel.
    const int caixas = (corpo == 1 ? 1 : 0) + (faturamento == 1 ? 1 : 0) + 2;
    const int largura = pnlObservacao->Width() / caixas;
    const std::pair<ui::GroupBox*, ui::DBMemo*> ordem[] = {{gbObservacaoPedido, memoObservacaoPedido},
                                                           {gbObservacaoNota, memoObservacaoNota},
                                                           {gbObservacaoCorpoNota, memoObservacaoCorpoNota},
                                                           {gbObservacaoFaturamento, memoObservacao}};
    int x = 0;
    for (auto [gb, memo] : ordem) {
        gb->SetBounds(x, 0, largura, kAlturaObservacoes);
        memo->SetBounds(6, 18, largura - 12, kAlturaObservacoes - 24);
        if (!gb->isHidden()) x += largura;
    }
}

void TF_DigitacaoPedidoDetalhe::MontaComissao() {
    Q_ItemComissao.Name = "Q_ItemComissao";
    Q_ItemComissao.SQL().setText(kQ_ItemComissao);
    Q_ItemComissao.CachedUpdates = true;
    Q_ItemComissao.AfterOpen = [this](db::DataSet&) {
        for (const char* c : {"VALOR_BASE", "ALIQUOTA_COMISSAO", "VALOR_COMISSAO"})
            Q_ItemComissao.FieldByName(c).DisplayFormat = "###,###0.00";
    };
    DS_ItemComissao = new ui::DataSource(this, "DS_ItemComissao", &Q_ItemComissao);
    cxGridComissao = new ui::Grid(this, tsComissao, "cxGridComissao");
    cxGridComissao->SetAlign(ui::Align::Client);
    cxGridComissao->SetReadOnly(true);
    cxGridComissao->SetShowFooter(true);
    struct Coluna {
        const char *campo, *titulo;
        int largura;
    };
    static constexpr Coluna colunas[] = {{"DATA_CRIACAO", "Data Criação", 100},
                                         {"DATA_LIBERACAO", "Data Liberação", 100},
                                         {"NOME", "Espécie", 220},
                                         {"OPERACAO", "Operação", 70},
                                         {"DOCUMENTO", "Documento", 120},
                                         {"SEQUENCIAL_TITULO_LIBERACAO", "Título Liberação", 110},
                                         {"VALOR_BASE", "Valor Base", 110},
                                         {"ALIQUOTA_COMISSAO", "Aliquota (%)", 90},
                                         {"VALOR_COMISSAO", "Valor Comissão", 110}};
    for (const Coluna& c : colunas) {
        ui::GridColumn* coluna = cxGridComissao->AddColumn(std::string("cxGridComissaoDBTV") + c.campo, c.campo, c.titulo, c.largura);
        if (std::string(c.campo).rfind("VALOR", 0) == 0 || std::string(c.campo) == "ALIQUOTA_COMISSAO")
            coluna->SetAlignment(ui::Alignment::Right);
    }
    // The footer under the value is the balance the query gives (the same on every row).
    cxGridComissao->OnGetFooterText = [this](ui::GridColumn& coluna, std::string& texto) {
        if (coluna.FieldName != "VALOR_COMISSAO") return;
        texto.clear();
        if (!Q_ItemComissao.Active() || Q_ItemComissao.IsEmpty()) return;
        const core::Variant total = Q_ItemComissao.ValueAt(0, Q_ItemComissao.FieldByName("VALOR_COMISSAO_TOTAL"));
        if (!total.isNullOrEmpty()) texto = core::FormatFloat("###,##0.00", total.toDouble());
    };
    cxGridComissao->SetDataSource(DS_ItemComissao);
}

void TF_DigitacaoPedidoDetalhe::AbreComissao() {
    Q_ItemComissao.Close();
    Q_ItemComissao.ParamByName("sequencial_pedido") =
        Q_Item_Pedido.Active() && !Q_Item_Pedido.IsEmpty() ? Q_Item_Pedido.FieldByName("SEQUENCIAL_PEDIDO").Value() : core::Variant(core::Null);
    Q_ItemComissao.Open();
    cxGridComissao->Invalidate();
}

void TF_DigitacaoPedidoDetalhe::AjustaColunasTabelaPreco() {
    const bool multiTabela = detalhe_apoio::Numero(RetornaConfiguracao("MULTI_TABELA_APP_PEDIDO")) == 1;
    for (const char* nome : {"cxGridItensDBTVNUMERO_TABELA", "cxGridItensDBTVDESCRICAO_TABELA"})
        for (int i = 0; i < cxGridItens->ColumnCount(); ++i)
            if (cxGridItens->Columns(i)->Name() == nome) cxGridItens->Columns(i)->SetVisible(multiTabela);
    cxGridItens->SetBestFit(!multiTabela);
}
