// The order editor's remaining header controls (export and remittance tabs, the return
// invoice's search, the freight combo, the delivery address box, the section's description)
// and the queries behind them.
#include "platform/ui/Keys.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace {

constexpr const char* kQ_Categoria = R"SQL(SELECT /*PRG#270*/ BLOQUEIO_POR_LIMITE, NECESSITA_APROVACAO, SUB_OPERACAO, GERAR_NOTA_REMESSA,
       INFORMAR_QTDE_AUX_MOV_ESTOQUE, UTILIZA_COTA_ESTOQUE
  FROM ORVEK_VEN.CATEGORIA_PEDIDO
 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO)SQL";

constexpr const char* kQ_Entidade = R"SQL(SELECT /*PRG#270*/ ID_ENTIDADE FROM ORVEK_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE)SQL";

constexpr const char* kQ_VerificaTabelaPrecoCliente = R"SQL(SELECT /*PRG#270*/ T.DESCRICAO "Descrição", T.NUMERO_TABELA "Número", T.descricao, T.sequencial_tabela_preco,
       T.numero_tabela, T.variacao_unidade_vendida, T.tipo_qtde_negociada
  FROM ORVEK_VEN.TABELA_PRECO T
  JOIN ORVEK_FIN.CLIENTE_TABELA_PRECO C ON C.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO
 WHERE C.CODIGO_CLIENTE = :codigo_cliente
 ORDER BY T.NUMERO_TABELA)SQL";

constexpr const char* kQ_LocalEntrega = R"SQL(SELECT /*PRG#270*/ CASE WHEN C.ENDERECO IS NULL THEN NULL ELSE 'Endereço: ' || C.ENDERECO || ' ' || C.NUMERO END ENDERECO_CLIENTE,
       CASE WHEN C.BAIRRO IS NULL THEN NULL ELSE 'Bairro: ' || C.BAIRRO END BAIRRO_CLIENTE,
       CASE WHEN C.CIDADE IS NULL THEN NULL ELSE 'Cidade: ' || C.CIDADE END CIDADE_CLIENTE,
       CASE WHEN C.CEP IS NULL THEN NULL ELSE 'Cep: ' || C.CEP END CEP_CLIENTE,
       CASE WHEN C.UF IS NULL THEN NULL ELSE 'UF: ' || C.UF END UF_CLIENTE,
       CASE WHEN :LOCAL_ENTREGA = 0 THEN NULL ELSE L.SEQUENCIAL_LOCAL_ENTREGA END SEQUENCIAL_LOCAL_ENTREGA,
       CASE WHEN :LOCAL_ENTREGA = 0 OR L.ENDERECO IS NULL THEN NULL ELSE 'Endereço: ' || L.ENDERECO || ' ' || L.NUMERO END ENDERECO_LOCAL_ENTREGA,
       CASE WHEN :LOCAL_ENTREGA = 0 OR L.BAIRRO IS NULL THEN NULL ELSE 'Bairro: ' || L.BAIRRO END BAIRRO_LOCAL_ENTREGA,
       CASE WHEN :LOCAL_ENTREGA = 0 OR L.CIDADE IS NULL THEN NULL ELSE 'Cidade: ' || L.CIDADE END CIDADE_LOCAL_ENTREGA,
       CASE WHEN :LOCAL_ENTREGA = 0 OR L.CEP IS NULL THEN NULL ELSE 'Cep: ' || L.CEP END CEP_LOCAL_ENTREGA,
       CASE WHEN :LOCAL_ENTREGA = 0 OR L.UF IS NULL THEN NULL ELSE 'UF: ' || L.UF END UF_LOCAL_ENTREGA,
       ORVEK_FIN.PKG_CLIENTE.RETORNA_LOCAL_ENTREGA(C.CODIGO_CLIENTE, L.SEQUENCIAL_LOCAL_ENTREGA) DESCRICAO_LOCAL_ENTREGA
  FROM ORVEK_FIN.CLIENTE C
  LEFT JOIN ORVEK_FIN.LOCAL_ENTREGA L ON L.CODIGO_CLIENTE = C.CODIGO_CLIENTE
       AND (:SEQUENCIAL_LOCAL_ENTREGA = 0 OR L.SEQUENCIAL_LOCAL_ENTREGA = :SEQUENCIAL_LOCAL_ENTREGA)
 WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE
 ORDER BY L.SEQUENCIAL_LOCAL_ENTREGA)SQL";

// The company's modalities with its default marked, and the customer's own with his freight
// mark; NF-e layouts before version 4 know no modalities 3 and 4.
constexpr const char* kQ_ModalidadePadrao = R"SQL(SELECT /*PRG#270*/ X.CODIGO_MODALIDADE_FRETE, X.DESC_MODALIDADE, X.PADRAO, X.COBRAR_FRETE_VENDA
  FROM (SELECT M.CODIGO_MODALIDADE_FRETE, SUBSTR(M.CODIGO_MODALIDADE_FRETE || ' - ' || M.DESCRICAO, 1, 120) DESC_MODALIDADE,
               CASE WHEN M.CODIGO_MODALIDADE_FRETE = (SELECT P.FRETE_PADRAO FROM ORVEK_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)
                    THEN 1 ELSE 0 END PADRAO,
               0 COBRAR_FRETE_VENDA
          FROM ORVEK_FIS.MODALIDADE_FRETE_NFE M
         WHERE NOT EXISTS (SELECT 1 FROM ORVEK_FIN.CLIENTE C
                            WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE AND C.CODIGO_MODALIDADE_FRETE = M.CODIGO_MODALIDADE_FRETE)
        UNION ALL
        SELECT M.CODIGO_MODALIDADE_FRETE, SUBSTR(M.CODIGO_MODALIDADE_FRETE || ' - ' || M.DESCRICAO, 1, 120), 1, NVL(C.COBRAR_FRETE_VENDA, 0)
          FROM ORVEK_FIS.MODALIDADE_FRETE_NFE M
          JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_MODALIDADE_FRETE = M.CODIGO_MODALIDADE_FRETE
         WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE) X
 WHERE X.CODIGO_MODALIDADE_FRETE NOT IN (3, 4)
    OR SUBSTR(NVL((SELECT E.VERSAO_XML_NFE FROM ORVEK_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA), '0'), 1, 1) >= '4'
 ORDER BY X.PADRAO DESC, X.CODIGO_MODALIDADE_FRETE)SQL";

}  // namespace

void TF_DigitacaoPedidoDetalhe::MontaCamposCabecalho() {
    db::DataSource* ds = lista_.FontePedidos();
    Q_Categoria.Name = "Q_Categoria";
    Q_Categoria.SQL().setText(kQ_Categoria);
    Q_Categoria.AfterOpen = [this](db::DataSet&) { Q_CategoriaAfterOpen(); };
    Q_Cliente.AfterOpen = [this](db::DataSet&) { Q_ClienteAfterOpen(); };
    Q_Entidade.Name = "Q_Entidade";
    Q_Entidade.SQL().setText(kQ_Entidade);
    Q_VerificaTabelaPrecoCliente.Name = "Q_VerificaTabelaPrecoCliente";
    Q_VerificaTabelaPrecoCliente.SQL().setText(kQ_VerificaTabelaPrecoCliente);
    Q_LocalEntrega.Name = "Q_LocalEntrega";
    Q_LocalEntrega.SQL().setText(kQ_LocalEntrega);
    Q_ModalidadePadrao.Name = "Q_ModalidadePadrao";
    Q_ModalidadePadrao.SQL().setText(kQ_ModalidadePadrao);
    DS_LocalEntrega = new ui::DataSource(this, "DS_LocalEntrega", &Q_LocalEntrega);
    DS_ModalidadePadrao = new ui::DataSource(this, "DS_ModalidadePadrao", &Q_ModalidadePadrao);

    auto botao = [&](ui::Control* pai, const char* nome, int x, int y) {
        auto* b = new ui::SpeedButton(this, pai, nome);
        b->SetCaption("...");
        b->SetBounds(x, y, 22, 20);
        return b;
    };
    auto edit = [&](ui::Control* pai, const char* nome, const char* coluna, int x, int y, int largura) {
        auto* e = new ui::DBEdit(this, pai, nome);
        e->SetBounds(x, y, largura, 20);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        return e;
    };
    auto rotulo = [&](ui::Control* pai, const std::string& nome, const std::string& texto, int x, int y, int largura) {
        auto* l = new ui::Label(this, pai, nome, texto);
        l->SetBounds(x, y, largura, 16);
        return l;
    };

    // Section description, beside its code.
    txtDescricaoSecao = rotulo(pnlCabecalho, "txtDBEdit9", "", 218, 6 + 3 * 24 + 3, 160);

    // Return invoice: its search and the invoice's number and series.
    b_nota_dev = botao(pnlNotaDevolucao, "b_nota_dev", 238, 4);
    txtDescEntradaDev = rotulo(pnlNotaDevolucao, "txtDescEntradaDev", "", 264, 6, 200);

    // Reserved invoice number (companies of country 5860) and the registry box.
    pnlNumeroReservado = new ui::Panel(this, pnlCabecalho, "pnlNumeroReservado");
    pnlNumeroReservado->SetBounds(700, 104, 56, 28);
    rotulo(pnlNumeroReservado, "lblNumeroReservado", "Nº Res.", 4, 6, 50);
    pnlNumeroReservado->SetVisible(false);
    gbConsultaSefaz = new ui::GroupBox(this, pnlCabecalho, "gbConsultaSefaz", "Situação Cliente Sefaz");
    gbConsultaSefaz->SetBounds(760, 110, 210, 64);
    gbConsultaSefaz->SetFontBold(true);
    txtSituacaoConsultaSefaz->setParent(gbConsultaSefaz);
    txtSituacaoConsultaSefaz->SetBounds(8, 18, 196, 16);
    txtSituacaoConsultaSefaz->SetFontBold(true);
    txtSituacaoConsultaSefaz->SetFontColor(QColor(Qt::red));
    btnHabilitaPedido->setParent(gbConsultaSefaz);
    btnHabilitaPedido->SetBounds(8, 36, 130, 22);

    // Export and remittance tabs, shown by the category.
    rotulo(Tab_Exp, "lblPorto", "Porto de Origem", 8, 14, 110);
    DBEdit14 = edit(Tab_Exp, "DBEdit14", "SEQUENCIAL_PORTO", 120, 12, 70);
    b_porto = botao(Tab_Exp, "b_porto", 192, 12);
    txtDescricaoPorto = rotulo(Tab_Exp, "txtDescricaoPorto", "", 220, 14, 300);
    Tab_Exp->SetTabVisible(false);
    rotulo(tabRemessaContaOrdem, "lblClienteRemessa", "Cliente Remessa", 8, 14, 110);
    DBEdit15 = edit(tabRemessaContaOrdem, "DBEdit15", "CODIGO_CLIENTE_REMESSA", 120, 12, 70);
    SpeedButton4 = botao(tabRemessaContaOrdem, "SpeedButton4", 192, 12);
    txtRazaoClienteRemessa = rotulo(tabRemessaContaOrdem, "txtRazaoClienteRemessa", "", 220, 14, 300);
    tabRemessaContaOrdem->SetTabVisible(false);

    // Freight modality.
    rotulo(tsFrete, "lblModalidadeFrete", "Modalidade Frete", 340, 14, 110);
    dblkModalidadeFrete = new ui::LookupComboBox(this, tsFrete, "dblkModalidadeFrete");
    dblkModalidadeFrete->SetBounds(452, 12, 300, 22);
    dblkModalidadeFrete->KeyField = "CODIGO_MODALIDADE_FRETE";
    dblkModalidadeFrete->ListField = "DESC_MODALIDADE";
    dblkModalidadeFrete->SetListSource(DS_ModalidadePadrao);
    dblkModalidadeFrete->SetDataSource(ds);
    dblkModalidadeFrete->SetDataField("CODIGO_MODALIDADE_FRETE");

    // Delivery address: the customer's main address, or one of his delivery places.
    gbLocal = new ui::GroupBox(this, tabLocal, "gbLocal", "Local");
    gbLocal->SetBounds(8, 8, 420, 120);
    lb_endereco_cliente = rotulo(gbLocal, "lb_endereco_cliente", "", 8, 18, 400);
    lb_bairro_cliente = rotulo(gbLocal, "lb_bairro_cliente", "", 8, 36, 400);
    lb_cidade_cliente = rotulo(gbLocal, "lb_cidade_cliente", "", 8, 54, 400);
    lb_cep_cliente = rotulo(gbLocal, "lb_cep_cliente", "", 8, 72, 200);
    lb_uf_cliente = rotulo(gbLocal, "lb_uf_cliente", "", 8, 90, 200);
    check_enderecoprincipal = new ui::CheckBox(this, tabLocal, "check_enderecoprincipal", "Endereço Principal");
    check_enderecoprincipal->SetBounds(440, 8, 150, 20);
    check_outro = new ui::CheckBox(this, tabLocal, "check_outro", "Outro");
    check_outro->SetBounds(600, 8, 80, 20);
    DBLookupComboBox2 = new ui::LookupComboBox(this, tabLocal, "DBLookupComboBox2");
    DBLookupComboBox2->SetBounds(440, 34, 320, 22);
    DBLookupComboBox2->KeyField = "SEQUENCIAL_LOCAL_ENTREGA";
    DBLookupComboBox2->ListField = "ENDERECO_LOCAL_ENTREGA";
    DBLookupComboBox2->SetListSource(DS_LocalEntrega);
    DBLookupComboBox2->SetDataSource(ds);
    DBLookupComboBox2->SetDataField("SEQUENCIAL_LOCAL_ENTREGA");
    DBLookupComboBox2->SetEnabled(false);
    B_Local_Entrega = botao(tabLocal, "B_Local_Entrega", 764, 34);
    lb_bairro_local_entrega = rotulo(tabLocal, "lb_bairro_local_entrega", "", 440, 62, 320);
    lb_cidade_local_entrega = rotulo(tabLocal, "lb_cidade_local_entrega", "", 440, 80, 320);
    lb_cep_local_entrega = rotulo(tabLocal, "lb_cep_local_entrega", "", 440, 98, 160);
    lb_uf_local_entrega = rotulo(tabLocal, "lb_uf_local_entrega", "", 604, 98, 160);

    // Handlers.
    auto f3 = [this](ui::DBEdit* e, ui::SpeedButton* b) {
        e->OnKeyDown = [this, b](ui::Word& key, ui::ShiftState) { CampoKeyDown(b, key); };
    };
    B_Categoria->OnClick = [this] { B_CategoriaClick(); };
    DBEdit3->OnExit = [this] { DBEdit3Exit(); };
    B_TabelaPreco->OnClick = [this] { B_TabelaPrecoClick(); };
    DBEdit5->OnExit = [this] { DBEdit5Exit(); };
    B_CondicaoPagamento->OnClick = [this] { B_CondicaoPagamentoClick(); };
    DBEdit6->OnExit = [this] { DBEdit6Exit(); };
    B_EspeciePagamento->OnClick = [this] { B_EspeciePagamentoClick(); };
    b_representante->OnClick = [this] { b_representanteClick(); };
    DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    b_EquipeVenda->OnClick = [this] { b_EquipeVendaClick(); };
    b_porto->OnClick = [this] { b_portoClick(); };
    DBEdit14->OnExit = [this] { DBEdit14Exit(); };
    f3(DBEdit14, b_porto);
    b_nota_dev->OnClick = [this] { b_nota_devClick(); };
    DBNotaDevolucao->OnExit = [this] { DBNotaDevolucaoExit(); };
    f3(DBNotaDevolucao, b_nota_dev);
    SpeedButton4->OnClick = [this] { SpeedButton4Click(); };
    DBEdit15->OnExit = [this] { DBEdit15Exit(); };
    // The remittance customer's search opens with F3 even while its button is disabled.
    DBEdit15->OnKeyDown = [this](ui::Word& key, ui::ShiftState) {
        if (key != ui::VK_F3) return;
        key = 0;
        SpeedButton4Click();
    };
    dblkModalidadeFrete->OnCloseUp = [this] { dblkModalidadeFreteCloseUp(); };
    check_enderecoprincipal->OnClick = [this] { check_enderecoprincipalClick(); };
    check_outro->OnClick = [this] { check_outroClick(); };
    DBLookupComboBox2->OnCloseUp = [this] { DBLookupComboBox2CloseUp(); };
    DBLookupComboBox2->OnExit = [this] { DBLookupComboBox2Exit(); };
    B_Local_Entrega->OnClick = [this] { B_Local_EntregaClick(); };
    b_secao->OnClick = [this] { b_secaoClick(); };
    DBEdit9->OnExit = [this] { DBEdit9Exit(); };
}

// What the show handler prepares of these fields for the order being opened.
void TF_DigitacaoPedidoDetalhe::PreparaCabecalho() {
    db::Query& p = Pedido();
    const bool novo = inserindo();
    // The customer's state (a customer abroad shows the export tab), then the category's tabs.
    if (!novo) {
        double entidade = 0;
        try {
            entidade = DBEdit4->Text().empty() ? 0 : std::stod(DBEdit4->Text());
        } catch (const std::exception&) {
            entidade = 0;
        }
        db::Query uf("Data_Base");
        uf.SQL().setText("SELECT /*PRG#270*/ UF FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :p_codigo_cliente");
        uf.ParamByName("p_codigo_cliente") = core::Variant(entidade);
        uf.Open();
        vUf_Cliente = uf.IsEmpty() ? std::string() : uf.Fields(0).AsString();
    }
    Tab_Exp->SetTabVisible(vUf_Cliente == "EX");
    HabilitaAbasCategoria();
    // The sales-team field belongs to the team filter.
    const bool equipe = vFiltroDigitacao == "E";
    for (ui::Control* c : {static_cast<ui::Control*>(dbEquipeVenda), static_cast<ui::Control*>(b_EquipeVenda),
                           static_cast<ui::Control*>(txtDescricaoEquipe)})
        c->SetVisible(equipe);
    if (ui::Control* l = dynamic_cast<ui::Control*>(FindComponent("lbldbEquipeVenda"))) l->SetVisible(equipe);
    // Category: not on an invoiced order nor on one generated from another.
    const bool categoria = p.FieldByName("SITUACAO").AsString() != "F" && p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull();
    DBEdit3->SetEnabled(categoria);
    B_Categoria->SetEnabled(categoria);
    DBEdit3->SetColor(categoria ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    pnlNumeroReservado->SetVisible(false);
    if (novo) {
        tabRemessaContaOrdem->SetTabVisible(false);
    } else {
        Visualiza_Descontos();
        ExibeNumeroReservado();
    }
    // Delivery box, as the customer exit fills it.
    const bool semLocal = p.FieldByName("SEQUENCIAL_LOCAL_ENTREGA").IsNull();
    AbreLocalEntrega(core::Variant(0), semLocal ? 0 : 1);
    marcandoEndereco_ = true;
    check_enderecoprincipal->SetChecked(semLocal);
    check_outro->SetChecked(!semLocal);
    marcandoEndereco_ = false;
    DBLookupComboBox2->SetEnabled(!semLocal);
    B_Local_Entrega->SetEnabled(!semLocal);
    MostraLocalEntrega();
    // Re-invoicing is not this list's origin: the items' shipped quantity is not shown.
    if (lista_.origem != "BO")
        if (ui::GridColumn* c = cxGridItens->ColumnByFieldName("QUANTIDADE_EXPEDIDO")) c->SetVisible(false);
    try {
        gbConsultaSefaz->SetVisible(lista_.ativaConsultaSEFAZ(p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").AsFloat()));
    } catch (const std::exception&) {
        gbConsultaSefaz->SetVisible(false);
    }
    AjustaPainelSituacaoCliente();
    if (p.FieldByName("FECHADO").AsInteger() != 1) CarregaPrecoMinimoGrid();
    // Freight: a new order takes the customer's or the company's modality.
    CarregaModalidadeFretePadrao();
    dblkModalidadeFrete->SetKeyValue(p.FieldByName("CODIGO_MODALIDADE_FRETE").Value());
    if (p.FieldByName("FECHADO").AsInteger() != 1) dblkModalidadeFreteCloseUp();
    AjustaPaineisCabecalho();
    // The release button is for an order the registry could not check, whatever the editability.
    btnHabilitaPedido->SetEnabled(p.FieldByName("SITUACAO_SINTEGRA").AsString() == "N");
    if (PermiteGravarPedidoCliente()) {
        DBEdit12->SetReadOnly(false);
        DBEdit12->SetEnabled(true);
    }
    MostraSecao(editando() && Q_Cliente.Active() && !Q_Cliente.IsEmpty() && Q_Cliente.FindField("TEM_SECAO") &&
                Q_Cliente.FieldByName("TEM_SECAO").AsInteger() > 0);
    txtDescricaoSecao->SetCaption(p.FindField("DESCRICAO_SECAO_COMERCIAL") ? p.FieldByName("DESCRICAO_SECAO_COMERCIAL").AsString() : "");
    txtDescricaoPorto->SetCaption(p.FindField("DESCRICAO_PORTO") ? p.FieldByName("DESCRICAO_PORTO").AsString() : "");
    txtDescEntradaDev->SetCaption(p.FindField("DESC_ENTRADA_DEV") ? p.FieldByName("DESC_ENTRADA_DEV").AsString() : "");
    if (equipe && dbEquipeVenda->CanFocus()) {
        SetActiveControl(dbEquipeVenda);
    } else if (DBEdit1->CanFocus()) {
        SetActiveControl(DBEdit1);
    }
}

// The order list's posting rules see the editor through its header record: what the controls
// hold goes in before the rules, what the rules decide comes back to the controls.
void TF_DigitacaoPedidoDetalhe::LigaCabecalhoLista() {
    realiza_consulta = 1;
    btnHabilitaPedido->SetEnabled(false);
    btnHabilitaPedido->OnClick = [this] {
        lista_.btnHabilitaPedidoClick(cabecalho_);
        cabecalho_.MostraControles();
    };
    cabecalho_.LeControles = [this] {
        db::Query& p = Pedido();
        cabecalho_.especie_pagamento_cliente = especie_pagamento_cliente;
        cabecalho_.Categoria_OK = Categoria_OK;
        cabecalho_.painelNumeroReservadoVisivel = pnlNumeroReservado->isVisibleTo(this);
        cabecalho_.painelNotaDevolucaoVisivel = pnlNotaDevolucao->isVisibleTo(this);
        cabecalho_.abaExportacaoVisivel = Tab_Exp->TabVisible();
        cabecalho_.botaoTabelaPrecoHabilitado = B_TabelaPreco->isEnabled();
        cabecalho_.dataEntregaMarcada = CheckBox1->Checked();
        cabecalho_.temItens = Q_Item_Pedido.Active() && !Q_Item_Pedido.IsEmpty();
        // The place of the "Outro" box; the main address is no place.
        cabecalho_.localEntrega = check_outro->Checked() ? p.FieldByName("SEQUENCIAL_LOCAL_ENTREGA").Value() : core::Variant();
    };
    cabecalho_.MostraControles = [this] {
        // Runs while a refusal unwinds: it must not throw.
        try {
            Categoria_OK = cabecalho_.Categoria_OK;
            if (!cabecalho_.txtSituacaoConsultaSefaz.empty()) txtSituacaoConsultaSefaz->SetCaption(cabecalho_.txtSituacaoConsultaSefaz);
            btnHabilitaPedido->SetEnabled(Pedido().FieldByName("SITUACAO_SINTEGRA").AsString() == "N");
        } catch (const std::exception&) {
        }
    };
    cabecalho_.AposGravar = [this] {
        DBEdit5->SetEnabled(false);
        DBEdit5->SetColor(QColor(0xF0, 0xF0, 0xF0));
        B_TabelaPreco->SetEnabled(false);
        if (cabecalho_.dataEntregaMarcada) return;
        for (ui::Control* c : {static_cast<ui::Control*>(DBEdit1), static_cast<ui::Control*>(dbEquipeVenda),
                               static_cast<ui::Control*>(pnlCabecalho), static_cast<ui::Control*>(PageControl1)}) {
            if (!c->CanFocus()) continue;
            SetActiveControl(c);
            return;
        }
    };
    cabecalho_.NovoRegistro = [this] {
        DBEdit1->SetEnabled(true);
        vIndiceDolar = 0;
    };
}

void TF_DigitacaoPedidoDetalhe::MostraSecao(bool mostra) {
    for (ui::Control* c : {static_cast<ui::Control*>(DBEdit9), static_cast<ui::Control*>(b_secao), static_cast<ui::Control*>(txtDescricaoSecao)})
        c->SetVisible(mostra);
    if (ui::Control* l = dynamic_cast<ui::Control*>(FindComponent("lblDBEdit9"))) l->SetVisible(mostra);
}

// A customer with sections takes his table from the section; one without, from the table field.
void TF_DigitacaoPedidoDetalhe::Q_ClienteAfterOpen() {
    const bool linha = !Q_Cliente.IsEmpty();
    const int secoes = linha && Q_Cliente.FindField("TEM_SECAO") ? Q_Cliente.FieldByName("TEM_SECAO").AsInteger() : 0;
    if (editando()) MostraSecao(secoes > 0);
    if (inserindo()) {
        const bool tabela = secoes == 0;
        DBEdit5->SetEnabled(tabela);
        DBEdit5->SetColor(tabela ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
        B_TabelaPreco->SetEnabled(tabela);
    }
    vExigeInfPedidoCompraXML = linha && Q_Cliente.FindField("EXIGE_INF_PEDIDO_COMPRA_XML")
                                   ? static_cast<int>(Q_Cliente.FieldByName("EXIGE_INF_PEDIDO_COMPRA_XML").AsInteger())
                                   : 0;
}
