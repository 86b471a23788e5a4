// The order editor's re-invoicing of returned goods: the items of a return-occurrence report
// still to be re-invoiced are copied into the order, which goes on a load list of the report.
// Only the order list's origin 'BO' offers it, and the report screens that set it live outside
// this system: the controls stay hidden otherwise.
#include <exception>
#include <string>

#include <cmath>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace {

const char* const kBoletimItens =
    "SELECT /*PRG# 8339*/ I.SEQUENCIAL_PRODUTO, I.OPERACAO, I.ID_BOLETIM_OCORRENCIA_DEV,\n"
    "       SUM(I.PESO) PESO_BO, MAX(I.VALOR_UNITARIO) VALOR_UNITARIO_BO, SUM(I.QUANTIDADE) QUANTIDADE_BO,\n"
    "       SUM(I.VALOR_TOTAL) VALOR_TOTAL_BO, NVL(MAX(I.CODIGO_UNIDADE_MEDIDA), 'KG') CODIGO_UNIDADE_MEDIDA_BO,\n"
    "       NVL(MAX(IT.TIPO_UNIDADE_MEDIDA), 'P') TIPO_UNIDADE_MEDIDA,\n"
    "       MAX(IT.QUANTIDADE_EXPEDIDO) QUANTIDADE_EXPEDIDO, MAX(IT.UNIDADE_MEDIDA_FATURAMENTO) UNIDADE_MEDIDA_FATURAMENTO,\n"
    "       MAX(IT.PERMITE_CARREGAR_PRODUCAO_DIA) PERMITE_CARREGAR_PRODUCAO_DIA, MAX(IT.QUANTIDADE_FATURAMENTO) QUANTIDADE_FATURAMENTO,\n"
    "       MAX(IT.VALOR_UNITARIO) VALOR_UNITARIO, MAX(IT.VALOR_UNITARIO_FATURAMENTO) VALOR_UNITARIO_FATURAMENTO,\n"
    "       MAX(IT.VALOR_UNITARIO_TABELA) VALOR_UNITARIO_TABELA, MAX(IT.SEQUENCIAL_PRODUTO_FATURAMENTO) SEQUENCIAL_PRODUTO_FATURAMENTO,\n"
    "       MAX(IT.MODO_EMBARQUE) MODO_EMBARQUE, MAX(PR.PESO_BRUTO) PESO_BRUTO, MAX(PR.QUANTIDADE_EMBALAGEM) QUANTIDADE_EMBALAGEM,\n"
    "       MAX(B.TIPO_REFATURAMENTO) TIPO_REFATURAMENTO,\n"
    "       NVL(MAX(PA.RASTREABILIDADE_REFATURAMENTO), 0) RASTREABILIDADE_REFATURAMENTO,\n"
    "       I.CLIENTE_DESTINO_REFATURAMENTO,\n"
    "       ORVEK_VEN.PESO_BRUTO_PRODUTO(I.SEQUENCIAL_PRODUTO, SUM(I.PESO), 0, SUM(I.QUANTIDADE)) QUANTIDADE_PESO_BRUTO_BO\n"
    "  FROM ORVEK_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I\n"
    "  JOIN ORVEK_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = I.ID_BOLETIM_OCORRENCIA_DEV\n"
    "  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN ORVEK_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
    "  LEFT JOIN ORVEK_VEN.PEDIDO PO ON PO.SEQUENCIAL_PEDIDO = IT.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN ORVEK_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = PO.CODIGO_EMPRESA\n"
    " WHERE I.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV\n"
    "   AND (I.CLIENTE_DESTINO_REFATURAMENTO = :CLIENTE_REFATURAMENTO OR I.CLIENTE_DESTINO_REFATURAMENTO IS NULL)\n"
    " GROUP BY I.SEQUENCIAL_PRODUTO, I.OPERACAO, I.ID_BOLETIM_OCORRENCIA_DEV, I.CLIENTE_DESTINO_REFATURAMENTO\n"
    " ORDER BY I.SEQUENCIAL_PRODUTO";

const char* const kIncluirItem =
    "SELECT /*PRG# 8339*/ SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO,\n"
    "       TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA, EXPEDIDO, UNIDADE_MEDIDA_FATURAMENTO,\n"
    "       VALOR_UNITARIO_FATURAMENTO, QUANTIDADE_FATURAMENTO, SEQUENCIAL_PRODUTO_FATURAMENTO, VALOR_UNITARIO_TABELA,\n"
    "       QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO, QUANTIDADE_PESO_BRUTO, TRAVA_QTDE_ITEM_REFATURADO\n"
    "  FROM ORVEK_VEN.ITEM_PEDIDO\n"
    " WHERE SEQUENCIAL_PEDIDO = :P_SEQUENCIAL_PEDIDO";

const char* const kInsereItem =
    "INSERT INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO,\n"
    "       TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA, EXPEDIDO, UNIDADE_MEDIDA_FATURAMENTO,\n"
    "       VALOR_UNITARIO_FATURAMENTO, QUANTIDADE_FATURAMENTO, SEQUENCIAL_PRODUTO_FATURAMENTO, VALOR_UNITARIO_TABELA,\n"
    "       QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO, QUANTIDADE_PESO_BRUTO, TRAVA_QTDE_ITEM_REFATURADO)\n"
    "VALUES (:SEQUENCIAL_ITEM_PEDIDO, :SEQUENCIAL_PEDIDO, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :VALOR_UNITARIO,\n"
    "       :TIPO_UNIDADE_MEDIDA, :MODO_EMBARQUE, :PERMITE_CARREGAR_PRODUCAO_DIA, 1, :UNIDADE_MEDIDA_FATURAMENTO,\n"
    "       :VALOR_UNITARIO_FATURAMENTO, :QUANTIDADE_FATURAMENTO, :SEQUENCIAL_PRODUTO_FATURAMENTO, :VALOR_UNITARIO_TABELA,\n"
    "       ROUND(ROUND(:QUANTIDADE_EXPEDIDO)+0.499), :QUANTIDADE_PESO, :QUANTIDADE_PESO_BRUTO, :TRAVA_QTDE_ITEM_REFATURADO)";

// A plate of seven characters is written as "ABC 1234"; any other as it came.
core::Variant Placa(const core::Variant& placa) {
    if (placa.isNull()) return placa;
    const std::string p = TiraEspacos(placa.toString());
    if (p.size() != 7) return placa;
    return core::Variant(p.substr(0, 3) + " " + p.substr(3, 4));
}

std::string Texto(const std::exception& e) { return e.what(); }

// Runs `passo` in one transaction of "Data_Base", committed; on an error nothing stays and the
// error passes on with `prefixo` before its text.
template <class F>
void EmTransacao(db::Database& base, const std::string& prefixo, F passo) {
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        passo();
        if (propria) base.Commit();
    } catch (const core::Abort&) {
        if (propria && base.InTransaction()) base.Rollback();
        throw;
    } catch (const std::exception& e) {
        if (propria && base.InTransaction()) base.Rollback();
        throw core::Exception(prefixo + Texto(e));
    }
}

// A block that commits itself; a failure leaves nothing of it and passes on with `prefixo`
// before its text.
void BlocoComPrefixo(const std::string& prefixo, const char* bloco, const ValoresParametros& valores) {
    try {
        ExecutaComando(bloco, valores);
    } catch (const core::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw core::Exception(prefixo + Texto(e));
    }
}

}  // namespace

// The report's row on this load list follows the order; a first one is inserted.
constexpr const char* kRelacionaPedidoBoletim = R"SQL(BEGIN
  UPDATE /*PRG# 8339*/ ORVEK_VEN.BOLETIM_PEDIDO_REFATURADO
     SET SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
   WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV
     AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO;
  IF SQL%ROWCOUNT = 0 THEN
    INSERT /*PRG# 8339*/ INTO ORVEK_VEN.BOLETIM_PEDIDO_REFATURADO (ID_BOLETIM_PEDIDO_REFATURADO, ID_BOLETIM_OCORRENCIA_DEV,
           SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO)
    VALUES (ORVEK_VEN.SQ_BOLETIM_PEDIDO_REFATURADO.NEXTVAL, :ID_BOLETIM_OCORRENCIA_DEV, :SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO);
  END IF;
  COMMIT;
END;)SQL";

constexpr const char* kExcluiPedidoRefaturamento = R"SQL(BEGIN
  IF :PERMANECE_PENDENTE = 0 THEN
    UPDATE ORVEK_VEN.BOLETIM_OCORRENCIA_DEV SET PENDENTE_REFATURAMENTO = 0
     WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV;
  END IF;
  DELETE /*PRG# 8321*/ FROM ORVEK_VEN.BOLETIM_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;
  UPDATE ORVEK_VEN.ITEM_PEDIDO SET EXPEDIDO = 0, QUANTIDADE_EXPEDIDO = 0, QUANTIDADE_PESO = 0
   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;
  DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;
  DELETE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;
  COMMIT;
END;)SQL";

void TF_DigitacaoPedidoDetalhe::MontaRefaturamento() {
    gbAdicionaItensBO = new ui::Panel(this, tsProdutos, "gbAdicionaItensBO");
    gbAdicionaItensBO->SetBounds(980, 28, 30, 64);
    B_AdicionaItens = new ui::SpeedButton(this, gbAdicionaItensBO, "B_AdicionaItens");
    B_AdicionaItens->SetCaption("+");
    B_AdicionaItens->SetHint("Inclui Produto do Boletim de Ocorrência");
    B_AdicionaItens->SetBounds(2, 2, 26, 26);
    B_AdicionaItens->OnClick = [this] { B_AdicionaItensClick(); };
    b_Composicao = new ui::SpeedButton(this, gbAdicionaItensBO, "b_Composicao");
    b_Composicao->SetCaption("C");
    b_Composicao->SetHint("Inclui Produto Composição");
    b_Composicao->SetBounds(2, 32, 26, 26);
    b_Composicao->SetEnabled(false);
    b_Composicao->OnClick = [this] { b_ComposicaoClick(); };
    IncluirProdutoBoletim2 = new ui::MenuItem(PopupMenu5, "IncluirProdutoBoletim2", "Incluir Produto do Boletim Ocorrência");
    IncluirProdutoBoletim2->OnClick = [this] { B_AdicionaItensClick(); };
    IncluirProdutoComposicao2 = new ui::MenuItem(PopupMenu5, "IncluirProdutoComposicao2", "Incluir Produto Composição");
    IncluirProdutoComposicao2->OnClick = [this] { b_ComposicaoClick(); };
    MostraModoRefaturamento(false);

    Q_boletim_ocorrencia_dev_item.Name = "Q_boletim_ocorrencia_dev_item";
    Q_boletim_ocorrencia_dev_item.SQL().setText(kBoletimItens);
    Q_boletim_ocorrencia_dev_item.CachedUpdates = true;
    Q_IncluirItemRefaturamento.Name = "Q_IncluirItemRefaturamento";
    Q_IncluirItemRefaturamento.SQL().setText(kIncluirItem);
    Q_IncluirItemRefaturamento.CachedUpdates = true;
    Q_IncluirItemRefaturamento.UpdateObject = &UpdQ_Item_Refaturado;
    UpdQ_Item_Refaturado.SetDataSet(&Q_IncluirItemRefaturamento);
    UpdQ_Item_Refaturado.InsertSQL.setText(kInsereItem);
    Q_IncluirItemRefaturamento.BeforePost = [this](db::DataSet&) { Q_IncluirItemRefaturamentoBeforePost(); };
    Q_IncluirItemRefaturamento.AfterPost = [this](db::DataSet&) { Q_IncluirItemRefaturamentoAfterPost(); };
    Q_Composicao.Name = "Q_Composicao";
    Q_Composicao.SQL().setText(
        "SELECT /*PRG# 8339*/ C.SEQUENCIAL_PRODUTO_FILHO, C.QUANTIDADE FROM ORVEK_VEN.COMPOSICAO C"
        " WHERE C.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO ORDER BY C.SEQUENCIAL_PRODUTO_FILHO");
}

double TF_DigitacaoPedidoDetalhe::RetornaRomaneioBoletim(double idBoletim) {
    const core::Variant r = ValorConsulta(
        "SELECT BPR.SEQUENCIAL_ROMANEIO FROM ORVEK_VEN.BOLETIM_PEDIDO_REFATURADO BPR"
        " WHERE BPR.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV"
        "   AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = BPR.SEQUENCIAL_PEDIDO AND P.SITUACAO = 'F')"
        "   AND NOT EXISTS (SELECT 1 FROM ORVEK_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = BPR.SEQUENCIAL_PEDIDO AND N.SITUACAO = 'C')"
        " ORDER BY BPR.ID_BOLETIM_PEDIDO_REFATURADO",
        {{"ID_BOLETIM_OCORRENCIA_DEV", core::Variant(idBoletim)}});
    return r.isNullOrEmpty() ? 0 : r.toDouble();
}

void TF_DigitacaoPedidoDetalhe::GeraRomaneioRefaturamento(TBoletimRefaturamento& boletim, double pedido, double idBoletim) {
    db::Query& p = Pedido();
    double romaneio = RetornaRomaneioBoletim(idBoletim);
    if (romaneio == 0) {
        try {
            romaneio = ProximaSequencia("Orvek_Ven.SQ_Romaneio");
            ExecutaComando(
                "INSERT /*PRG# 8339*/ INTO ORVEK_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_SAIDA, SEQUENCIAL_REGIAO_VENDA, DATA,"
                " USUARIO_VISTO, LIBERADO, EXPEDIDO, UF_PLACA, CODIGO_VEICULO, PLACA_VEICULO, PLACA_CARRETA, PLACA_CARRETA2, NUMERO_LACRE,"
                " SEQUENCIAL_TRANSPORTADORA)"
                " VALUES (:SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA, :DATA_SAIDA, :SEQUENCIAL_REGIAO_VENDA, SYSDATE, :USUARIO_VISTO, 1, 1,"
                " :UF_PLACA, :CODIGO_VEICULO, :PLACA_VEICULO, :PLACA_CARRETA, :PLACA_CARRETA2, :NUMERO_LACRE, :SEQUENCIAL_TRANSPORTADORA)",
                {{"SEQUENCIAL_ROMANEIO", core::Variant(romaneio)},
                 {"CODIGO_EMPRESA", p.FieldByName("CODIGO_EMPRESA").Value()},
                 {"DATA_SAIDA", p.FieldByName("DATA_EMISSAO").Value()},
                 {"SEQUENCIAL_REGIAO_VENDA", p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()},
                 {"USUARIO_VISTO", core::Variant(RetornaUsuario())},
                 {"UF_PLACA", boletim.uf_placa},
                 {"CODIGO_VEICULO", boletim.codigo_veiculo},
                 {"PLACA_VEICULO", Placa(boletim.placa_veiculo)},
                 {"PLACA_CARRETA", Placa(boletim.placa_carreta)},
                 {"PLACA_CARRETA2", Placa(boletim.placa_carreta2)},
                 {"NUMERO_LACRE", boletim.numero_lacre},
                 {"SEQUENCIAL_TRANSPORTADORA", boletim.sequencial_transportadora}});
        } catch (const core::Abort&) {
            throw;
        } catch (const std::exception& e) {
            throw core::Exception("Problemas ao Gerar o Romaneio! \r" + Texto(e));
        }
    }
    if (romaneio > 0) {
        RelacionaPedidoBoletim(romaneio, pedido, idBoletim);
        try {
            ExecutaComando(
                "UPDATE /*PRG# 8339*/ ORVEK_VEN.PEDIDO SET FECHADO = 1, ORDEM_CARREGAMENTO = 0, SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"
                " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
                {{"SEQUENCIAL_ROMANEIO", core::Variant(romaneio)}, {"SEQUENCIAL_PEDIDO", core::Variant(pedido)}});
        } catch (const core::Abort&) {
            throw;
        } catch (const std::exception& e) {
            throw core::Exception("Problemas ao Relacionar o Pedido com o Romaneio! \r" + Texto(e));
        }
    }
}

void TF_DigitacaoPedidoDetalhe::MostraModoRefaturamento(bool mostra) {
    gbAdicionaItensBO->SetVisible(mostra);
    IncluirProdutoBoletim2->SetVisible(mostra);
    IncluirProdutoComposicao2->SetVisible(mostra);
}

void TF_DigitacaoPedidoDetalhe::RelacionaPedidoBoletim(double romaneio, double pedido, double idBoletim) {
    BlocoComPrefixo("Problemas ao Relacionar o Pedido Refaturado ao Boletim de Ocorrência! \r", kRelacionaPedidoBoletim,
                    {{"ID_BOLETIM_OCORRENCIA_DEV", core::Variant(idBoletim)},
                     {"SEQUENCIAL_ROMANEIO", core::Variant(romaneio)},
                     {"SEQUENCIAL_PEDIDO", core::Variant(pedido)}});
}

void TF_DigitacaoPedidoDetalhe::ExcluiPedidoRefaturamento(TBoletimRefaturamento& boletim, double pedido) {
    BlocoComPrefixo("", kExcluiPedidoRefaturamento,
                    {{"SEQUENCIAL_PEDIDO", core::Variant(pedido)},
                     {"ID_BOLETIM_OCORRENCIA_DEV", core::Variant(boletim.idBoletim)},
                     {"PERMANECE_PENDENTE", core::Variant(boletim.permanecePendente ? 1 : 0)}});
    AtualizaSituacaoBoletim(boletim);
}

void TF_DigitacaoPedidoDetalhe::AtualizaSituacaoBoletim(TBoletimRefaturamento& boletim) {
    db::Query q("Data_Base");
    q.SQL().setText(
        "SELECT B.PENDENTE_REFATURAMENTO,"
        "       CASE WHEN NVL(B.REFATURAMENTO, 0) = 1 AND NVL(B.PENDENTE_REFATURAMENTO, 0) = 0 THEN 'SIM' ELSE 'NÃO' END DESC_RAFATURAMENTO"
        "  FROM ORVEK_VEN.BOLETIM_OCORRENCIA_DEV B WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :B");
    q.ParamByName("B") = core::Variant(boletim.idBoletim);
    q.Open();
    if (q.IsEmpty() || !boletim.cabecalho) return;
    const auto s = boletim.cabecalho->State();
    if (s != db::DataSetState::Edit && s != db::DataSetState::Insert) return;
    boletim.cabecalho->FieldByName("PENDENTE_REFATURAMENTO") = q.FieldByName("PENDENTE_REFATURAMENTO").Value();
    boletim.cabecalho->FieldByName("DESC_RAFATURAMENTO") = q.FieldByName("DESC_RAFATURAMENTO").Value();
}

void TF_DigitacaoPedidoDetalhe::B_AdicionaItensClick() {
    if (!B_AdicionaItens->Enabled() || !vBoletim) return;
    db::Query& p = Pedido();
    const double idBoletim = vBoletim->idBoletim;
    if (editando()) {
        try {
            Grava();
        } catch (const std::exception&) {
            return;  // the save showed its own message
        }
        vBoletim->pedido = &p;
        p.Edit();
        const double pedido = p.FieldByName("SEQUENCIAL_PEDIDO").AsFloat();
        try {
            GeraRomaneioRefaturamento(*vBoletim, pedido, idBoletim);
        } catch (const std::exception& e) {
            ExcluiPedidoRefaturamento(*vBoletim, pedido);
            ui::MessageDlg("Não foi possível incluir o pedido. \r" + Texto(e), ui::MsgDlgType::Error, ui::mbOK);
            return;
        }
    }
    const std::string sintegra = p.FieldByName("SITUACAO_SINTEGRA").AsString();
    if (sintegra == "B") {
        ui::MessageDlg("Operação não permitida! O Cliente está com a Situação Bloqueado na Sefaz.", ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    if (sintegra == "N") {
        if (ui::MessageBox("Não foi possível consultar o Cliente na Sefaz.\rDeseja continuar a digitação do pedido?\rObs.: Pode ocasionar "
                           "problema ao enviar a nota para a Sefaz caso o cliente tenha restrição.",
                           "", ui::MB_YESNO) != ui::IDYES)
            throw core::Abort();
        if (!editando()) p.Edit();
        p.FieldByName("SITUACAO_SINTEGRA") = core::Variant(std::string("F"));
    }
    const core::Variant pedido = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
    db::Query& itens = Q_boletim_ocorrencia_dev_item;
    itens.Close();
    itens.ParamByName("ID_BOLETIM_OCORRENCIA_DEV") = core::Variant(idBoletim);
    itens.ParamByName("CLIENTE_REFATURAMENTO") = p.FieldByName("CODIGO_CLIENTE").Value();
    itens.Open();
    db::Query sp("Data_Base");
    sp.SQL().setText(
        "BEGIN ORVEK_VEN.PKG_BOLETIM_PEDIDO_REFATURADO.QUANTIDADEREFATURAMENTO(:p_id_boletim_ocorrencia, :p_sequencial_produto,"
        " :p_sequencial_pedido_refatura, :p_cliente_destino, :p_quantidade_refaturar, :p_peso_refaturar, :p_qtde_peso_bruto_refatura); END;");
    for (itens.First(); !itens.Eof(); itens.Next()) {
        auto linha = [&](const char* c) { return itens.FieldByName(c).Value(); };
        const core::Variant produto = linha("SEQUENCIAL_PRODUTO");
        const core::Variant permiteCarregar = ValorConsulta(
            "SELECT /*PRG #270*/ PERMITE_CARREGAR_PRODUCAO_DIA FROM ORVEK_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :P", {{"P", produto}});
        core::Variant jaTem;
        try {
            jaTem = RetornaValorCampo("ORVEK_VEN.ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PRODUTO", produto,
                                      "SEQUENCIAL_PEDIDO = " + std::to_string(static_cast<long long>(pedido.toDouble())));
        } catch (const std::exception&) {
            jaTem = core::Variant();
        }
        if (!jaTem.isNullOrEmpty()) continue;
        sp.ParamByName("p_id_boletim_ocorrencia") = core::Variant(idBoletim);
        sp.ParamByName("p_sequencial_produto") = produto;
        sp.ParamByName("p_sequencial_pedido_refatura") = core::Variant(0.0);
        sp.ParamByName("p_cliente_destino") = linha("CLIENTE_DESTINO_REFATURAMENTO");
        for (const char* saida : {"p_quantidade_refaturar", "p_peso_refaturar", "p_qtde_peso_bruto_refatura"}) {
            db::Param& s = sp.ParamByName(saida);
            s.Direction = db::ParamType::InputOutput;
            s = core::Variant(0.0);
        }
        sp.ExecSQL();
        const double quantidade = sp.ParamByName("p_quantidade_refaturar").Value().toDouble();
        const double peso = sp.ParamByName("p_peso_refaturar").Value().toDouble();
        if (quantidade <= 0 || peso <= 0) continue;
        db::Query& novo = Q_IncluirItemRefaturamento;
        try {
            if (!novo.Active()) {
                novo.ParamByName("P_SEQUENCIAL_PEDIDO") = pedido;
                novo.Open();
            }
            novo.Append();
            auto f = [&](const char* c) -> db::Field& { return novo.FieldByName(c); };
            f("SEQUENCIAL_ITEM_PEDIDO") = core::Variant(ProximaSequencia("ORVEK_VEN.SQ_ITEM_PEDIDO"));
            f("SEQUENCIAL_PEDIDO") = pedido;
            f("SEQUENCIAL_PRODUTO") = produto;
            const std::string unidade = itens.FieldByName("TIPO_UNIDADE_MEDIDA").AsString();
            f("QUANTIDADE") = core::Variant(unidade == "P" ? peso : quantidade);
            f("QUANTIDADE_PESO_BRUTO") = sp.ParamByName("p_qtde_peso_bruto_refatura").Value();
            for (const char* c : {"VALOR_UNITARIO", "VALOR_UNITARIO_TABELA", "TIPO_UNIDADE_MEDIDA", "UNIDADE_MEDIDA_FATURAMENTO",
                                  "VALOR_UNITARIO_FATURAMENTO", "SEQUENCIAL_PRODUTO_FATURAMENTO"})
                f(c) = linha(c);
            f("PERMITE_CARREGAR_PRODUCAO_DIA") = permiteCarregar;
            const bool rastreia = itens.FieldByName("RASTREABILIDADE_REFATURAMENTO").AsInteger() != 0;
            if (rastreia && itens.FieldByName("MODO_EMBARQUE").AsString() != "B") {
                f("MODO_EMBARQUE") = core::Variant(std::string("L"));
                f("TRAVA_QTDE_ITEM_REFATURADO") = core::Variant(1);
                f("QUANTIDADE_EXPEDIDO") = core::Variant(0.0);
                f("QUANTIDADE_PESO") = core::Variant(0.0);
            } else {
                f("MODO_EMBARQUE") = core::Variant(std::string("B"));
                f("TRAVA_QTDE_ITEM_REFATURADO") = core::Variant(0);
                f("QUANTIDADE_EXPEDIDO") = core::Variant(quantidade);
                f("QUANTIDADE_PESO") = core::Variant(peso);
            }
            if (itens.FieldByName("QUANTIDADE_FATURAMENTO").IsNull())
                f("QUANTIDADE_FATURAMENTO") = core::Variant();
            else
                f("QUANTIDADE_FATURAMENTO") =
                    itens.FieldByName("CODIGO_UNIDADE_MEDIDA_BO").AsString() != "KG" ? linha("QUANTIDADE_BO") : linha("PESO_BO");
            novo.Post();
        } catch (const std::exception&) {
            // A refused item (a credit check included) ends the copy; the items before it stay.
            if (novo.State() != db::DataSetState::Browse) novo.Cancel();
            novo.Close();
            novo.ParamByName("P_SEQUENCIAL_PEDIDO") = pedido;
            novo.Open();
            break;
        }
    }
    itens.First();
    if (!itens.IsEmpty() && itens.FieldByName("RASTREABILIDADE_REFATURAMENTO").AsInteger() == 0)
        ExecutaComando("UPDATE /*PRG #270*/ ORVEK_VEN.PEDIDO SET EXPEDIDO = 1 WHERE SEQUENCIAL_PEDIDO = :P", {{"P", pedido}});
    AbreItens();
}

void TF_DigitacaoPedidoDetalhe::b_ComposicaoClick() {
    if (!b_Composicao->Enabled() || !Q_Item_Pedido.Active() || Q_Item_Pedido.IsEmpty() ||
        Q_Item_Pedido.State() == db::DataSetState::Insert)
        return;
    db::Query& p = Pedido();
    if (editando()) {
        Grava();
        if (vBoletim) vBoletim->pedido = &p;
        p.Edit();
    }
    const core::Variant produto = Q_Item_Pedido.FieldByName("SEQUENCIAL_PRODUTO").Value();
    Q_Composicao.Close();
    Q_Composicao.ParamByName("SEQUENCIAL_PRODUTO") = produto;
    Q_Composicao.Open();
    if (Q_Composicao.IsEmpty()) {
        ui::MessageDlg("Este produto não possui composição!", ui::MsgDlgType::Information, ui::mbOK);
        throw core::Abort();
    }
    const core::Variant unidade = Q_boletim_ocorrencia_dev_item.Active() && !Q_boletim_ocorrencia_dev_item.IsEmpty()
                                      ? Q_boletim_ocorrencia_dev_item.FieldByName("TIPO_UNIDADE_MEDIDA").Value()
                                      : core::Variant();
    Q_Item_Pedido.Delete();
    for (Q_Composicao.First(); !Q_Composicao.Eof(); Q_Composicao.Next()) {
        const core::Variant filho = Q_Composicao.FieldByName("SEQUENCIAL_PRODUTO_FILHO").Value();
        ExecutaComando(
            "INSERT /*PRG# 8339*/ INTO ORVEK_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
            " VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA)"
            " SELECT ORVEK_VEN.SQ_ITEM_PEDIDO.NEXTVAL, :SEQUENCIAL_PEDIDO, :SEQUENCIAL_PRODUTO, 0, 0, :TIPO_UNIDADE_MEDIDA, 'B',"
            " PR.PERMITE_CARREGAR_PRODUCAO_DIA FROM ORVEK_VEN.PRODUTO PR WHERE PR.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO",
            {{"SEQUENCIAL_PEDIDO", p.FieldByName("SEQUENCIAL_PEDIDO").Value()},
             {"SEQUENCIAL_PRODUTO", filho},
             {"TIPO_UNIDADE_MEDIDA", unidade}});
    }
    AbreItens();
}

void TF_DigitacaoPedidoDetalhe::Q_IncluirItemRefaturamentoBeforePost() {
    db::Query& item = Q_IncluirItemRefaturamento;
    const double pendente =
        ArredondaValor(2, item.FieldByName("VALOR_UNITARIO").AsFloat() * item.FieldByName("QUANTIDADE").AsFloat());
    db::Query& p = Pedido();
    if (item.State() == db::DataSetState::Insert && pendente > 0) {
        Q_Credito_Cliente.Close();
        Q_Cliente.Close();
        Q_Cliente.SQL().setText(
            "SELECT /*PRG#270*/ C.*, E.CODIGO_ENTIDADE FROM ORVEK_FIN.CLIENTE C JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE"
            " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE");
        Q_Cliente.ParamByName("CODIGO_ENTIDADE") = p.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value();
        Q_Cliente.Open();
        auto recusa = [](const char* mensagem) {
            ui::MessageBox(mensagem, ".:: Advertência ::.", ui::MB_ICONWARNING);
            throw core::Abort();
        };
        // The row checked is this query's, not the item grid's: nothing is written into the grid.
        if (UltrapassouLimiteCredito(false, pendente)) recusa("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !");
        const bool porDia = !Q_Cliente.IsEmpty() && Q_Cliente.FieldByName("TIPO_LIMITE_PEDIDO").AsString() == "D";
        if (!porDia && UltrapassouLimitePedido(pendente)) recusa("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !");
        if (porDia && UltrapassouLimiteDia(pendente)) recusa("Valor do Pedido Ultrapassou o limite por Dia do Cliente !");
    }
    if (p.State() == db::DataSetState::Browse) p.Edit();
    // Added as decimals; a value past any money column is left for the database to refuse.
    const double total = p.FieldByName("VALOR_TOTAL").AsFloat();
    p.FieldByName("VALOR_TOTAL") =
        core::Variant(std::fabs(total) < 1e14 && std::fabs(pendente) < 1e14
                          ? (core::Currency::fromDouble(total) + core::Currency::fromDouble(pendente)).toDouble()
                          : total + pendente);
}

void TF_DigitacaoPedidoDetalhe::Q_IncluirItemRefaturamentoAfterPost() {
    if (Q_IncluirItemRefaturamento.UpdatesPending()) Q_IncluirItemRefaturamento.ApplyUpdates();
}
