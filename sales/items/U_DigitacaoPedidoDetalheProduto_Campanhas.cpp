// The item editor's FIFO campaign, shipping form, auxiliary quantity and client references.
#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"

using Campanhas = TF_DigitacaoPedidoDetalheProduto;

namespace {

// Campaigns of the order's company valid on its emission date that list the product, for one
// of the order's agent and price table.
constexpr const char* Q_CampanhasOfertadas = R"SQL(SELECT /*PRG# 271*/ C.ID_CAMPANHA_FIFO
  FROM ORVEK_VEN.CAMPANHA_FIFO C
 WHERE C.CODIGO_EMPRESA = :codigo_empresa
   AND :date_referencia BETWEEN C.DATA_VIGENCIA_INICIAL AND C.DATA_VIGENCIA_FINAL
   AND EXISTS (SELECT 1 FROM ORVEK_VEN.CAMPANHA_FIFO_REPRESENTANTE CR
                 JOIN ORVEK_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = CR.CODIGO_REPRESENTANTE
                 JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE
                WHERE CR.ID_CAMPANHA_FIFO = C.ID_CAMPANHA_FIFO
                  AND E.CODIGO_ENTIDADE = :codigo_entidade_representante)
   AND EXISTS (SELECT 1 FROM ORVEK_VEN.CAMPANHA_FIFO_TABELA_PRECO CT
                 JOIN ORVEK_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = CT.SEQUENCIAL_TABELA_PRECO
                WHERE CT.ID_CAMPANHA_FIFO = C.ID_CAMPANHA_FIFO
                  AND T.NUMERO_TABELA = :numero_tabela)
   AND EXISTS (SELECT 1 FROM ORVEK_VEN.CAMPANHA_FIFO_ITEM CI
                 JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = CI.SEQUENCIAL_PRODUTO
                WHERE CI.ID_CAMPANHA_FIFO = C.ID_CAMPANHA_FIFO
                  AND P.CODIGO_PRODUTO = :codigo_produto))SQL";

constexpr const char* Q_CampanhaVigente = R"SQL(SELECT /*PRG# 271*/ 1
  FROM ORVEK_VEN.CAMPANHA_FIFO C
 WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.CAMPANHA_FIFO_ITEM CI
                 JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = CI.SEQUENCIAL_PRODUTO
                WHERE CI.ID_CAMPANHA_FIFO = C.ID_CAMPANHA_FIFO
                  AND P.CODIGO_PRODUTO = :codigo_produto)
   AND :data_emissao BETWEEN C.DATA_VIGENCIA_INICIAL AND C.DATA_VIGENCIA_FINAL
   AND C.CODIGO_EMPRESA = :codigo_empresa
   AND C.ID_CAMPANHA_FIFO = :id_campanha_fifo)SQL";

// The search lists campaigns of any agent and price table.
constexpr const char* Q_PesquisaCampanha = R"SQL(SELECT /*PRG# 271*/ C.ID_CAMPANHA_FIFO "Código", C.DESCRICAO "Descrição",
       C.DATA_VIGENCIA_INICIAL "Vigência Inicial", C.DATA_VIGENCIA_FINAL "Vigência Final"
  FROM ORVEK_VEN.CAMPANHA_FIFO C
 WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.CAMPANHA_FIFO_ITEM CI
                 JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = CI.SEQUENCIAL_PRODUTO
                WHERE CI.ID_CAMPANHA_FIFO = C.ID_CAMPANHA_FIFO
                  AND P.CODIGO_PRODUTO = :codigo_produto)
   AND :data_emissao BETWEEN C.DATA_VIGENCIA_INICIAL AND C.DATA_VIGENCIA_FINAL
   AND C.CODIGO_EMPRESA = :codigo_empresa
 ORDER BY C.DATA_VIGENCIA_INICIAL DESC)SQL";

constexpr const char* Q_BloqueiaFormaExpedicao =
    " SELECT BLOQUEIA_FORMA_EXPEDICAO FROM ORVEK_VEN.PARAMETROS \n  WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ";

constexpr const char* Q_UsuarioFormaExpedicao = R"SQL(SELECT COUNT(*)
  FROM ORVEK_VEN.USUARIO_FORMA_EXPEDICAO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND UPPER(USUARIO) = UPPER(USER))SQL";

constexpr const char* kCodigoProdutoClienteAnterior = R"SQL(SELECT /*PRG# 271*/ I.CODIGO_PRODUTO_CLIENTE
  FROM ORVEK_VEN.ITEM_PEDIDO I
  JOIN ORVEK_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO
  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE PR.CODIGO_PRODUTO = :CODIGO_PRODUTO
   AND P.CODIGO_CLIENTE = :CODIGO_CLIENTE
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND P.SEQUENCIAL_PEDIDO <> :SEQUENCIAL_PEDIDO
   AND I.CODIGO_PRODUTO_CLIENTE IS NOT NULL
 ORDER BY P.SEQUENCIAL_PEDIDO DESC, I.SEQUENCIAL_ITEM_PEDIDO DESC)SQL";

double Numero(const core::Variant& v) { return v.isNullOrEmpty() ? 0.0 : v.toDouble(); }

bool Branco(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// The order's date as a date value, for a bind.
core::Variant DataEmissao(db::Query& pedido) { return core::Variant(pedido.FieldByName("DATA_EMISSAO").AsDateTime()); }

}  // namespace

void Campanhas::PreparaCampanhas() {
    Q_CodigoProdutoClienteAnterior.Name = "Q_CodigoProdutoClienteAnterior";
    Q_CodigoProdutoClienteAnterior.SQL().setText(kCodigoProdutoClienteAnterior);
    PnlItemPedidoCampanhaFIFO->SetVisible(false);
    ChkFormaExpedicaoOLD = AdrockDBRadioGroup2;
}

bool Campanhas::CampanhaVigente(const std::string& codigoProduto) {
    db::Query& p = Pedido();
    return !ValorConsulta(Q_CampanhaVigente, {{"codigo_produto", core::Variant(codigoProduto)},
                                              {"data_emissao", DataEmissao(p)},
                                              {"codigo_empresa", p.FieldByName("CODIGO_EMPRESA").Value()},
                                              {"id_campanha_fifo", Item().FieldByName("ID_CAMPANHA_FIFO").Value()}})
                .isNullOrEmpty();
}

// ---- Campaign

void Campanhas::ReferenciaClienteECampanhaSaidaProduto() {
    db::Query& item = Item();
    db::Query& p = Pedido();
    // The client's own product code, from its latest other order with this product.
    if (Editor().vExigeInfPedidoCompraXML == 1 && !Branco(Codigo_Produto->Text()) && Branco(edtCodigoProdutoCliente->Text())) {
        db::Query& q = Q_CodigoProdutoClienteAnterior;
        q.Close();
        q.ParamByName("CODIGO_PRODUTO") = item.FieldByName("CODIGO_PRODUTO").Value();
        q.ParamByName("CODIGO_CLIENTE") = p.FieldByName("CODIGO_CLIENTE").Value();
        q.ParamByName("CODIGO_EMPRESA") = p.FieldByName("CODIGO_EMPRESA").Value();
        q.ParamByName("SEQUENCIAL_PEDIDO") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
        q.Open();
        if (!q.IsEmpty()) {
            if (!EmEdicao()) Altera();
            item.FieldByName("CODIGO_PRODUTO_CLIENTE") = q.FieldByName("CODIGO_PRODUTO_CLIENTE").Value();
        }
        q.Close();
    }

    if (item.FieldByName("CODIGO_PRODUTO").IsNull()) {
        PnlItemPedidoCampanhaFIFO->SetVisible(false);
        return;
    }
    const bool oferta = !ValorConsulta(Q_CampanhasOfertadas,
                                       {{"codigo_entidade_representante", p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").Value()},
                                        {"numero_tabela", p.FieldByName("NUMERO_TABELA").Value()},
                                        {"codigo_produto", item.FieldByName("CODIGO_PRODUTO").Value()},
                                        {"date_referencia", DataEmissao(p)},
                                        {"codigo_empresa", p.FieldByName("CODIGO_EMPRESA").Value()}})
                            .isNullOrEmpty();
    if (oferta) {
        PnlItemPedidoCampanhaFIFO->SetVisible(true);
        if (edtI_CamanhaFIFO->CanFocus()) edtI_CamanhaFIFO->SetFocus();
        return;
    }
    PnlItemPedidoCampanhaFIFO->SetVisible(false);
    if (!item.FieldByName("ID_CAMPANHA_FIFO").IsNull()) {
        if (!EmEdicao()) Altera();
        item.FieldByName("ID_CAMPANHA_FIFO").Clear();
    }
}

void Campanhas::B_CampanhaClick() {
    if (edtI_CamanhaFIFO->CanFocus()) edtI_CamanhaFIFO->SetFocus();
    db::Query& p = Pedido();
    core::Variant campanha;
    F_PesquisaGlobal5->SetCaption("Pesquisa Campanha FIFO");
    // Product, date and company are bound: the date as a date, whatever the short date format.
    try {
        F_PesquisaGlobal5->Open(Q_PesquisaCampanha,
                                {{"codigo_produto", Item().FieldByName("CODIGO_PRODUTO").Value()},
                                 {"data_emissao", DataEmissao(p)},
                                 {"codigo_empresa", p.FieldByName("CODIGO_EMPRESA").Value()}},
                                1, campanha, "", pgWordSearch, 3, 2);
    } catch (...) {
        F_PesquisaGlobal5->SetCaption("Pesquisa");
        throw;
    }
    F_PesquisaGlobal5->SetCaption("Pesquisa");
    if (campanha.isNullOrEmpty()) return;
    if (!EmEdicao()) Altera();
    Item().FieldByName("ID_CAMPANHA_FIFO") = campanha;
    edtI_CamanhaFIFOExit();
}

void Campanhas::edtI_CamanhaFIFOKeyDown(ui::Word& key, ui::ShiftState) {
    if (key != ui::VK_F3) return;
    key = 0;
    B_Campanha->Click();
}

void Campanhas::edtI_CamanhaFIFOExit() {
    if (!EmEdicao()) return;
    db::Query& item = Item();
    FValorDescontoFIFO = 0;
    if (!Q_CondicaoDesconto.SQL().text().empty()) {
        Q_CondicaoDesconto.Close();
        Q_CondicaoDesconto.Open();
    }
    const double campanha = Numero(item.FieldByName("ID_CAMPANHA_FIFO").Value());
    if (campanha != 0) {
        const core::Variant descricao =
            RetornaValorCampo("ORVEK_VEN.CAMPANHA_FIFO", "DESCRICAO", "ID_CAMPANHA_FIFO", item.FieldByName("ID_CAMPANHA_FIFO").Value());
        if (!descricao.isNullOrEmpty()) {
            if (!CampanhaVigente(item.FieldByName("CODIGO_PRODUTO").AsString())) {
                ui::MessageDlg("Data de vigência da campanha " + item.FieldByName("ID_CAMPANHA_FIFO").AsString() +
                                   " está fora da data de emissão deste pedido!",
                               ui::MsgDlgType::Warning, ui::mbOK);
                if (edtI_CamanhaFIFO->CanFocus()) edtI_CamanhaFIFO->SetFocus();
                throw core::Abort();
            }
            item.FieldByName("DESCRICAO_CAMPANHA") = descricao;
            item.FieldByName("VALOR_UNITARIO") = core::Variant(RetornaPrecoItem(item.FieldByName("CODIGO_PRODUTO").AsString()));
        } else if (edtI_CamanhaFIFO->CanFocus()) {
            ui::MessageDlg("Não foi localizado Campanha. Por favor verifique.", ui::MsgDlgType::Warning, ui::mbOK);
            item.FieldByName("DESCRICAO_CAMPANHA").Clear();
            edtI_CamanhaFIFO->SetFocus();
            throw core::Abort();
        }
    } else {
        item.FieldByName("DESCRICAO_CAMPANHA") = core::Variant(std::string());
    }
    if (item.FieldByName("CODIGO_PRODUTO").IsNull()) return;
    const core::Variant produto =
        RetornaValorCampo("ORVEK_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", item.FieldByName("CODIGO_PRODUTO").Value());
    if (!produto.isNullOrEmpty()) AbreDisponibilidade(produto, item.FieldByName("ID_CAMPANHA_FIFO").Value());
}

void Campanhas::CampanhaAoMostrar() {
    if (Numero(Item().FieldByName("ID_CAMPANHA_FIFO").Value()) <= 0) return;
    edtI_CamanhaFIFO->SetEnabled(false);
    B_Campanha->SetEnabled(false);
    DBEdit3->SetEnabled(false);
    if (Numero(Pedido().FieldByName("FECHADO").Value()) == 1) DBEdit2->SetEnabled(false);
    PnlItemPedidoCampanhaFIFO->SetVisible(true);
}

// ---- Shipping form

int Campanhas::RetornaBloqueiaFormaExpedicao(double codigoEmpresa) {
    return static_cast<int>(Numero(ValorConsulta(Q_BloqueiaFormaExpedicao, {{"CODIGO_EMPRESA", core::Variant(codigoEmpresa)}})));
}

bool Campanhas::PermiteAlterarFormaExpedicao() {
    db::Query& p = Pedido();
    const double empresa = Numero(p.FieldByName("CODIGO_EMPRESA").Value());
    if (RetornaBloqueiaFormaExpedicao(empresa) == 1)
        return Numero(ValorConsulta(Q_UsuarioFormaExpedicao, {{"CODIGO_EMPRESA", core::Variant(empresa)}})) > 0;
    const core::Variant bloqueia = p.FindField("BLOQUEIA_FORMA_EXPEDICAO")
                                       ? p.FieldByName("BLOQUEIA_FORMA_EXPEDICAO").Value()
                                       : RetornaValorCampo("ORVEK_VEN.PEDIDO", "BLOQUEIA_FORMA_EXPEDICAO", "SEQUENCIAL_PEDIDO",
                                                           p.FieldByName("SEQUENCIAL_PEDIDO").Value());
    return Numero(bloqueia) == 0;
}

// Only ever locks: a choice an earlier step locked (an existing item, a return invoice) stays locked.
void Campanhas::HabilitaFormaExpedicao() {
    if (Lista().ProcessoSimplificadoExpedicaoManual || !PermiteAlterarFormaExpedicao()) AdrockDBRadioGroup2->SetEnabled(false);
}

void Campanhas::FormaExpedicaoPadraoProduto(const std::string& tipoMaterial, const std::string& formaExpedicaoPadrao) {
    db::Field& modo = Item().FieldByName("MODO_EMBARQUE");
    if (tipoMaterial == "S" || Lista().ProcessoSimplificadoExpedicaoManual) {
        AdrockDBRadioGroup2->SetEnabled(false);
        modo = core::Variant(std::string("B"));
        return;
    }
    const bool exportacaoIndireta = TabSheetExport->TabVisible() && GroupBoxExp->isVisibleTo(TabSheetExport);
    // An ordinary product opens the choice again that a service material typed before it locked;
    // the user's right decides next (HabilitaFormaExpedicao). Indirect export keeps it manual.
    AdrockDBRadioGroup2->SetEnabled(!exportacaoIndireta);
    modo = core::Variant(std::string(exportacaoIndireta ? "B" : formaExpedicaoPadrao == "L" ? "L" : "B"));
}

void Campanhas::AdrockDBRadioGroup2Click() {
    if (AdrockDBRadioGroup2->ItemIndex() == 0) {
        pnlItemPedidoQtdeAuxiliar->SetVisible(false);
        return;
    }
    if (AdrockDBRadioGroup2->ItemIndex() != 1) return;
    if (Lista().ProcessoSimplificadoExpedicaoManual) {
        AdrockDBRadioGroup2->SetEnabled(false);
        return;
    }
    if (Editor().vExigeInfQtdeAuxiliar == 1) pnlItemPedidoQtdeAuxiliar->SetVisible(true);
}

void Campanhas::PaineisClienteQtdeAuxiliarAoMostrar() {
    pnlProdutoCliente->SetVisible(Editor().vExigeInfPedidoCompraXML == 1);
    pnlItemPedidoQtdeAuxiliar->SetVisible(Editor().vExigeInfQtdeAuxiliar == 1 && Item().FieldByName("MODO_EMBARQUE").AsString() == "B");
}
