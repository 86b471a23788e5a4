// The item editor's shipping criteria, sales order, slaughter destination and indirect export.
#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "sales/items/U_DigitacaoPedidoDetalheProduto.h"
#include "sales/items/U_DigitacaoPedidoDetalheProdutoCriterioExpedicao.h"
#include "sales/items/U_DigitacaoPedidoDetalheProdutoExportacao.h"
#include "sales/rules/CriterioExpedicao.h"
#include "sales/rules/ReservaItemPedido.h"

using Criterios = TF_DigitacaoPedidoDetalheProduto;

namespace {

constexpr const char* Q_VisualizaCriterio = R"SQL(SELECT /*PRG# 271*/ NVL(VISUALIZA_CRITERIO_EXPEDICAO, 0)
  FROM ORVEK_RH.FUNCIONARIO
 WHERE USERNAME = USER)SQL";

constexpr const char* Q_Categoria = R"SQL(SELECT SUB_OPERACAO, NVL(VENDA_EXPORTACAO_INDIRETA, 0) VENDA_EXPORTACAO_INDIRETA
  FROM ORVEK_VEN.CATEGORIA_PEDIDO
 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :sequencial_categoria_pedido)SQL";

// The average weight of a stored unit item without one of its own.
constexpr const char* Q_PesoMedioItem = R"SQL(SELECT NVL(I.PESO_MEDIO_ESTOQUE, P.PESO_LIQUIDO)
  FROM ORVEK_VEN.ITEM_PEDIDO I
  JOIN ORVEK_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido)SQL";

constexpr const char* Q_PesquisaOrdemVenda = R"SQL(SELECT /*PRG# 271*/ OV.ID_ORDEM_VENDA "Código", OV.DESCRICAO "Descrição"
  FROM ORVEK_VEN.ORDEM_VENDA OV
 WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.ORDEM_VENDA_ITEM OI
                WHERE OI.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA
                  AND OI.SEQUENCIAL_PRODUTO = :sequencial_produto))SQL";

constexpr const char* Q_PesquisaDestinoAbate = R"SQL(SELECT /*PRG# 271*/ ID_DESTINO_ABATE "Código", DESCRICAO "Descrição", SIGLA "Sigla"
  FROM ORVEK_PEC.DESTINO_ABATE
 WHERE NVL(ATIVO,1) = 1)SQL";

double Numero(const core::Variant& v) { return v.isNullOrEmpty() ? 0.0 : v.toDouble(); }

// A unit item: the code ('U') while the item is edited, the word ('UN') as the item query shows it.
bool PorUnidade(db::Query& item) {
    const std::string tipo = item.FieldByName("TIPO_UNIDADE_MEDIDA").AsString();
    return tipo == "U" || tipo == "UN";
}

// A radio button of a group left without a choice (a lot criterion checks neither).
void Desmarca(ui::RadioButton* botao) {
    botao->setAutoExclusive(false);
    botao->setChecked(false);
    botao->setAutoExclusive(true);
}

void Avisa(const std::string& texto) {
    ui::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbYes);
    throw core::Abort();
}

// The criterion dialog lives for one add, change or delete.
struct DialogoCriterio {
    explicit DialogoCriterio(Criterios& editor) {
        F_DigitacaoPedidoDetalheProdutoCriterioExpedicao = ui::CreateForm<TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao>(
            &editor, editor.DS_CriterioExpedicao,
            [&editor] { return editor.RBDataProducao->Checked() || editor.RbDataValidade->Checked(); });
    }
    ~DialogoCriterio() {
        F_DigitacaoPedidoDetalheProdutoCriterioExpedicao->Free();
        F_DigitacaoPedidoDetalheProdutoCriterioExpedicao = nullptr;
    }
    TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao* operator->() const {
        return F_DigitacaoPedidoDetalheProdutoCriterioExpedicao;
    }
};

}  // namespace

void Criterios::PreparaCriterios() {
    Q_CriterioExpedicao.Name = "Q_CriterioExpedicao";
    criterio_expedicao::PreparaCriterios(Q_CriterioExpedicao, Upd_CriterioExpedicao);
    Q_Peso.Name = "Q_Peso";
    Q_Peso.SQL().setText(criterio_expedicao::Q_Peso);
    Q_ItemPedidoExportacao.Name = "Q_ItemPedidoExportacao";
    criterio_expedicao::PreparaExportacao(Q_ItemPedidoExportacao, Upd_ItemPedidoExportacao);
    for (const char* campo : {"DATA_INICIAL", "DATA_FINAL"})
        if (ui::GridColumn* c = DBGrid1->ColumnByFieldName(campo)) c->DisplayFormat = "dd/mm/yyyy";
    if (ui::GridColumn* c = cxGridExportacao->ColumnByFieldName("QUANTIDADE_EXPORTADA")) {
        c->FooterKind = ui::SummaryKind::Sum;
        c->FooterFormat = " ,0.000;- ,0.000";
        cxGridExportacao->SetShowFooter(true);
    }
    if (ui::GridColumn* c = cxGridExportacao->ColumnByFieldName("DATA_ENTRADA")) c->DisplayFormat = "dd/mm/yyyy";
    // Taking the tabs down changes the current tab: the handler must not run on a form going away.
    // (The tab control itself is captured: the form may be past its own destructor by then.)
    FreeNotification([abas = PageControl1] { abas->OnChange = nullptr; });
}

// ---- Steps of the show handler

void Criterios::CriteriosAoMostrar() {
    const bool desativa = Q_Parametro_Funcionario.Active() && !Q_Parametro_Funcionario.IsEmpty() &&
                          Q_Parametro_Funcionario.FindField("PERMITE_DESATIVAR_VALIDACAO") &&
                          Numero(Q_Parametro_Funcionario.FieldByName("PERMITE_DESATIVAR_VALIDACAO").Value()) == 1;
    pnlDesativarValidacaoOrdemVenda->SetVisible(desativa);
    TabSheet1->SetTabVisible(true);
    TabSheet2->SetTabVisible(Numero(ValorConsulta(Q_VisualizaCriterio, {})) == 1);
    AtualizaCriterioExpedicao();
}

void Criterios::HabilitaCriteriosPorExpedido() {
    const bool livre = Numero(Item().FieldByName("EXPEDIDO").Value()) <= 0;
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBCheckBox1, lblOrdemVenda, DBEdit9, b_OrdemVenda, DBText9,
                                                              lblMercadoDestino, dbedtDestinoAbate, btnDestinoAbate, DBText15,
                                                              B_Adiciona, B_Altera, B_Exclui})
        c->SetEnabled(livre);
}

void Criterios::AtualizaCriterioExpedicao() {
    Q_CriterioExpedicao.Close();
    Q_CriterioExpedicao.ParamByName("sequencial_item_pedido") = Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value();
    Q_CriterioExpedicao.Open();
}

void Criterios::ConfiguraCriterioFIFO() {
    if (!Q_CriterioExpedicao.Active() || Q_CriterioExpedicao.IsEmpty()) {
        RBDataProducao->SetEnabled(true);
        RbDataValidade->SetEnabled(true);
    } else {
        RBDataProducao->SetEnabled(false);
        RbDataValidade->SetEnabled(false);
        const std::string criterio = Q_CriterioExpedicao.FieldByName("CRITERIO").AsString();
        if (criterio == "P") {
            RBDataProducao->SetChecked(true);
        } else if (criterio == "V") {
            RbDataValidade->SetChecked(true);
        } else {
            Desmarca(RBDataProducao);
            Desmarca(RbDataValidade);
        }
    }
    ConfiguraColunasCriterio();
}

void Criterios::ConfiguraColunasCriterio() {
    const bool porData = RBDataProducao->Checked() || RbDataValidade->Checked();
    DBGrid1->ColumnByFieldName("DATA_INICIAL")->SetVisible(porData);
    DBGrid1->ColumnByFieldName("DATA_FINAL")->SetVisible(porData);
    DBGrid1->ColumnByFieldName("QUANTIDADE")->SetVisible(!porData);
}

void Criterios::RBDataProducaoClick() { ConfiguraColunasCriterio(); }

void Criterios::RbDataValidadeClick() { ConfiguraColunasCriterio(); }

// ---- Adding, changing and deleting a criterion

void Criterios::b_adicionaClick() {
    if (Numero(Item().FieldByName("ID_CAMPANHA_FIFO").Value()) != 0)
        Avisa("Para a campanha FIFO o critério de Expedição será incluido automaticamente!");
    DialogoCriterio dialogo(*this);
    // The item exists in the database before its criteria are written.
    if (EmEdicao()) {
        Grava();
        Altera();
    }
    situacao_alteracao = 0;
    quantidade_pedido = criterio_expedicao::QuantidadeUnidades(Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat());
    dialogo->NovoRegistro(Q_CriterioExpedicao);
    AtualizaCriterioExpedicao();
}

void Criterios::b_alteraClick() {
    if (!Q_CriterioExpedicao.Active() || Q_CriterioExpedicao.IsEmpty()) return;
    if (Numero(Q_CriterioExpedicao.FieldByName("AUTOMATICO").Value()) == 1)
        Avisa("Critério de Expedição incluido automaticamente, não será possível Alterar !");
    DialogoCriterio dialogo(*this);
    if (EmEdicao()) {
        Grava();
        Altera();
    }
    quantidade_pedido = criterio_expedicao::QuantidadeUnidades(Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat());
    peso_anterior = static_cast<int>(reserva_item::Inteiro(Numero(Q_CriterioExpedicao.FieldByName("QUANTIDADE").Value())));
    situacao_alteracao = 1;
    dialogo->AlteraRegistro(Q_CriterioExpedicao);
}

void Criterios::B_ExcluiClick() {
    if (!Q_CriterioExpedicao.Active() || Q_CriterioExpedicao.IsEmpty()) return;
    if (Numero(Q_CriterioExpedicao.FieldByName("AUTOMATICO").Value()) == 1)
        Avisa("Critério de Expedição incluido automaticamente, não será possível Excluir !");
    DialogoCriterio dialogo(*this);
    try {
        dialogo->ExcluiRegistro(Q_CriterioExpedicao, true, 0);
    } catch (...) {
        AtualizaCriterioExpedicao();
        throw;
    }
    AtualizaCriterioExpedicao();
}

void Criterios::DBGrid1DblClick() { b_alteraClick(); }

void Criterios::Q_CriterioExpedicaoAfterInsert() {
    Q_CriterioExpedicao.FieldByName("ID_CRITERIO_EXPEDICAO") = core::Variant(ProximaSequencia("Orvek_Ven.SQ_Criterio_Expedicao"));
    Q_CriterioExpedicao.FieldByName("SEQUENCIAL_ITEM_PEDIDO") = Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value();
}

void Criterios::Q_CriterioExpedicaoBeforePost() {
    db::Query& c = Q_CriterioExpedicao;
    c.FieldByName("USUARIO_CRIACAO") = core::Variant(RetornaUsuario());
    if (F_DigitacaoPedidoDetalheProdutoCriterioExpedicao) F_DigitacaoPedidoDetalheProdutoCriterioExpedicao->TransfereDatas();
    const bool producao = RBDataProducao->Checked(), validade = RbDataValidade->Checked();
    if (producao || validade) {
        c.FieldByName("NUMERO_LOTE").Clear();
    } else {
        c.FieldByName("DATA_INICIAL").Clear();
        c.FieldByName("DATA_FINAL").Clear();
    }
    c.FieldByName("CRITERIO") = core::Variant(std::string(producao ? "P" : validade ? "V" : "L"));
    if (!PorUnidade(Item())) return;
    criterio_expedicao::ValidaQuantidadeCriterio(
        criterio_expedicao::SomaCriterios(Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat()), situacao_alteracao,
        peso_anterior, Numero(c.FieldByName("QUANTIDADE").Value()), quantidade_pedido);
}

void Criterios::Q_CriterioExpedicaoAfterPost() { ConfiguraCriterioFIFO(); }

void Criterios::Q_CriterioExpedicaoAfterDelete() { ConfiguraCriterioFIFO(); }

void Criterios::Q_CriterioExpedicaoAfterOpen() {}

// ---- Indirect export

void Criterios::CriaDialogoExportacao() {
    F_DigitacaoPedidoDetalheProdutoExportacao =
        ui::CreateForm<TF_DigitacaoPedidoDetalheProdutoExportacao>(this, DS_ItemPedidoExportacao, &Item());
    F_DigitacaoPedidoDetalheProdutoExportacao->ClearOnFree(F_DigitacaoPedidoDetalheProdutoExportacao);
}

void Criterios::LiberaDialogoExportacao() {
    if (!F_DigitacaoPedidoDetalheProdutoExportacao) return;
    F_DigitacaoPedidoDetalheProdutoExportacao->Free();
    F_DigitacaoPedidoDetalheProdutoExportacao = nullptr;
}

void Criterios::validaQuantidadeExpIndireta() {
    if (!TabSheetExport->TabVisible() || !GroupBoxExp->isVisibleTo(TabSheetExport)) return;
    if (Numero(Pedido().FieldByName("FECHADO").Value()) != 0) return;
    db::Query& item = Item();
    const double sequencial = item.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
    const bool unidade = PorUnidade(item);
    double w = Numero(item.FieldByName("PESO_MEDIO").Value());
    if (unidade && w == 0)
        w = Numero(ValorConsulta(Q_PesoMedioItem, {{"sequencial_item_pedido", core::Variant(sequencial)}}));
    const double q = !unidade ? Numero(item.FieldByName("QUANTIDADE").Value())
                              : Numero(item.FieldByName("QUANTIDADE_ITEM").Value()) * w;
    const std::string mensagem = criterio_expedicao::MensagemExportacao(criterio_expedicao::QuantidadeExportada(sequencial), q);
    if (mensagem.empty()) return;
    ui::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
    FocaEditAposMensagem();
    throw core::Abort();
}

void Criterios::ConfiguraAbaExportacao() {
    GroupBoxExp->SetVisible(false);
    TabSheetExport->SetTabVisible(false);
    if (Numero(RetornaConfiguracao("UTILIZA_EXPORTACAO")) != 0) return;
    db::Query categoria("Data_Base");
    categoria.SQL().setText(Q_Categoria);
    categoria.ParamByName("sequencial_categoria_pedido") = Pedido().FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value();
    categoria.Open();
    if (categoria.IsEmpty() || categoria.FieldByName("SUB_OPERACAO").AsString() != "EXP") return;
    TabSheetExport->SetTabVisible(true);
    if (Numero(categoria.FieldByName("VENDA_EXPORTACAO_INDIRETA").Value()) != 1) return;
    GroupBoxExp->SetVisible(true);
    Q_ItemPedidoExportacao.Close();
    Q_ItemPedidoExportacao.ParamByName("sequencial_item_pedido") = Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value();
    Q_ItemPedidoExportacao.Open();
    AdrockDBRadioGroup2->SetItemIndex(1);
    AdrockDBRadioGroup2->SetEnabled(false);
}

void Criterios::PageControl1Change() {
    db::Query& item = Item();
    if (!PorUnidade(item)) {
        lblpesoexpr->SetCaption("Quilos");
        lblQuantExpt->SetCaption(core::FloatToStr(Numero(item.FieldByName("QUANTIDADE").Value())));
        return;
    }
    double w = Numero(item.FieldByName("PESO_MEDIO").Value());
    if (w == 0) {
        // The stored item's average weight is read: the item is saved first.
        if (EmEdicao()) {
            Grava();
            Altera();
            item.FieldByName("TIPO_UNIDADE_MEDIDA") = core::Variant(std::string("U"));
        }
        w = Numero(ValorConsulta(Q_PesoMedioItem,
                                 {{"sequencial_item_pedido", item.FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value()}}));
    }
    lblpesoexpr->SetCaption("Unidade");
    lblQuantExpt->SetCaption(core::FloatToStr(Numero(item.FieldByName("QUANTIDADE_ITEM").Value()) * w));
}

namespace {

// Runs one export-line operation after saving the item, then reads the item's lines again.
template <class F>
void OperacaoExportacao(Criterios& editor, F&& operacao) {
    if (!F_DigitacaoPedidoDetalheProdutoExportacao) editor.CriaDialogoExportacao();
    if (editor.EmEdicao()) {
        editor.Grava();
        editor.Altera();
    }
    auto reabre = [&editor] {
        editor.Q_ItemPedidoExportacao.Close();
        editor.Q_ItemPedidoExportacao.ParamByName("sequencial_item_pedido") =
            editor.Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value();
        editor.Q_ItemPedidoExportacao.Open();
    };
    try {
        operacao(*F_DigitacaoPedidoDetalheProdutoExportacao);
    } catch (...) {
        reabre();
        throw;
    }
    reabre();
}

}  // namespace

void Criterios::btnincluiNEEXPClick() {
    OperacaoExportacao(*this, [this](TF_DigitacaoPedidoDetalheProdutoExportacao& d) { d.NovoRegistro(Q_ItemPedidoExportacao); });
}

void Criterios::btnAlteraItemExpClick() {
    if (!Q_ItemPedidoExportacao.Active() || Q_ItemPedidoExportacao.IsEmpty()) return;
    OperacaoExportacao(*this, [this](TF_DigitacaoPedidoDetalheProdutoExportacao& d) { d.AlteraRegistro(Q_ItemPedidoExportacao); });
}

void Criterios::btnexcluiItemExpClick() {
    if (!Q_ItemPedidoExportacao.Active() || Q_ItemPedidoExportacao.IsEmpty()) return;
    OperacaoExportacao(*this,
                       [this](TF_DigitacaoPedidoDetalheProdutoExportacao& d) { d.ExcluiRegistro(Q_ItemPedidoExportacao, true, 0); });
}

void Criterios::Q_ItemPedidoExportacaoAfterInsert() {
    db::Query& e = Q_ItemPedidoExportacao;
    e.FieldByName("ID_ITEM_PEDIDO_EXPORTACAO") = core::Variant(ProximaSequencia("orvek_Ven.sq_item_pedido_exportacao"));
    e.FieldByName("SEQUENCIAL_ITEM_PEDIDO") = Item().FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value();
    e.FieldByName("CODIGO_MATERIAL") =
        RetornaValorCampo("ORVEK_VEN.PRODUTO", "CODIGO_MATERIAL", "SEQUENCIAL_PRODUTO", Item().FieldByName("SEQUENCIAL_PRODUTO").Value());
}

void Criterios::Q_ItemPedidoExportacaoAfterOpen() {
    Q_ItemPedidoExportacao.FieldByName("QUANTIDADE_EXPORTADA").DisplayFormat = "###,###0.000";
    Q_ItemPedidoExportacao.FieldByName("QUANTIDADE").DisplayFormat = "###,###0.000";
}

void Criterios::Q_ItemPedidoExportacaoBeforePost() {
    db::Query& e = Q_ItemPedidoExportacao;
    TF_DigitacaoPedidoDetalheProdutoExportacao* d = F_DigitacaoPedidoDetalheProdutoExportacao;
    auto recusa = [](const std::string& texto, ui::Control* foco) {
        ui::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK);
        if (foco && foco->CanFocus()) foco->SetFocus();
        throw core::Abort();
    };
    if (e.FieldByName("NUMERO_RE").AsString().find_first_not_of(' ') == std::string::npos)
        recusa("Atenção! É obrigatório informar o Número Registro de Exportação (R.E.)! Por favor verifique!",
               d ? d->DBEditRE : nullptr);
    if (Numero(e.FieldByName("QUANTIDADE_EXPORTADA").Value()) <= 0)
        recusa("Atenção! A quantidade exportada deve ser maior que zero! Por favor verifique!", d ? d->DBEditqtd : nullptr);
}

// ---- Sales order and slaughter destination

void Criterios::b_OrdemVendaClick() {
    if (DBEdit9->CanFocus()) DBEdit9->SetFocus();
    core::Variant ordem;
    F_PesquisaGlobal5->Open(Q_PesquisaOrdemVenda, {{"sequencial_produto", Item().FieldByName("SEQUENCIAL_PRODUTO").Value()}}, 1,
                            ordem, "", pgWordSearch, 3, 2);
    if (ordem.isNullOrEmpty()) return;
    if (!EmEdicao()) Altera();
    Item().FieldByName("ID_ORDEM_VENDA") = ordem;
    DBEdit9Exit();
}

void Criterios::DBEdit9Exit() {
    if (!EmEdicao()) return;
    db::Query& item = Item();
    const core::Variant descricao =
        item.FieldByName("ID_ORDEM_VENDA").IsNull()
            ? core::Variant()
            : RetornaValorCampo("ORVEK_VEN.ORDEM_VENDA", "DESCRICAO", "ID_ORDEM_VENDA", item.FieldByName("ID_ORDEM_VENDA").Value());
    item.FieldByName("DESC_ORDEM_VENDA") = core::Variant(descricao.isNullOrEmpty() ? std::string() : descricao.toString());
}

void Criterios::DBEdit9KeyDown(ui::Word& key, ui::ShiftState) {
    if (key != ui::VK_F3 || !b_OrdemVenda->Enabled()) return;
    key = 0;
    b_OrdemVenda->Click();
}

void Criterios::DBCheckBox2Click() {
    if (Numero(Item().FieldByName("EXPEDIDO").Value()) != 0) return;
    const bool desativada = DBCheckBox2->Checked();
    DBEdit9->SetEnabled(!desativada);
    DBText9->SetEnabled(!desativada);
    b_OrdemVenda->SetEnabled(!desativada);
    DBEdit9->SetColor(desativada ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    if (desativada && EmEdicao()) {
        Item().FieldByName("ID_ORDEM_VENDA").Clear();
        Item().FieldByName("DESC_ORDEM_VENDA").Clear();
    }
}

void Criterios::btnDestinoAbateClick() {
    if (dbedtDestinoAbate->CanFocus()) dbedtDestinoAbate->SetFocus();
    core::Variant destino;
    F_PesquisaGlobal5->Open(Q_PesquisaDestinoAbate, 1, destino, "", pgWordSearch, 3, 2);
    if (destino.isNullOrEmpty()) return;
    if (!EmEdicao()) Altera();
    Item().FieldByName("ID_DESTINO_ABATE") = destino;
    dbedtDestinoAbateExit();
}

void Criterios::dbedtDestinoAbateExit() {
    if (!EmEdicao()) return;
    db::Query& item = Item();
    if (item.FieldByName("ID_DESTINO_ABATE").IsNull()) {
        item.FieldByName("DESCRICAO_DESTINO_ABATE").Clear();
        return;
    }
    const core::Variant descricao = RetornaValorCampo("ORVEK_PEC.DESTINO_ABATE", "DESCRICAO", "ID_DESTINO_ABATE",
                                                      item.FieldByName("ID_DESTINO_ABATE").Value(), "NVL(ATIVO,1) = 1 ");
    if (descricao.isNullOrEmpty()) {
        ui::MessageDlg("Destino Abate não cadastrado ou inativo!", ui::MsgDlgType::Warning, ui::mbOK);
        item.FieldByName("ID_DESTINO_ABATE").Clear();
        throw core::Abort();
    }
    item.FieldByName("DESCRICAO_DESTINO_ABATE") = descricao;
}

void Criterios::dbedtDestinoAbateKeyDown(ui::Word& key, ui::ShiftState) {
    if (key != ui::VK_F3 || !btnDestinoAbate->Enabled()) return;
    key = 0;
    btnDestinoAbate->Click();
}
