// The header fields of the order editor: the customer with its checks against the
// representative and the region, the sales team, the descriptions beside the codes and the
// search keys.
#include <utility>
#include <vector>

#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace {

using Binds = std::vector<std::pair<std::string, core::Variant>>;

db::Query* Abre(db::Query& q, const std::string& texto, const Binds& binds) {
    q.Close();
    q.SQL().setText(texto);
    for (const auto& [nome, valor] : binds) q.ParamByName(nome) = valor;
    q.Open();
    return &q;
}

core::Variant Valor(const std::string& texto, const Binds& binds) {
    db::Query q("Data_Base");
    Abre(q, texto, binds);
    return q.IsEmpty() ? core::Variant() : q.Fields(0).Value();
}

// A code typed into an edit as a whole number, 0 when it is not one (the search statements take
// the representative as a number written by the program, never as typed text).
long long Inteiro(const core::Variant& v) {
    try {
        return v.isNullOrEmpty() ? 0 : static_cast<long long>(v.toDouble());
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

void TF_DigitacaoPedidoDetalhe::AtualizaDescricoes() {
    db::Query& p = Pedido();
    if (!p.Active()) return;
    auto t = [&](const char* c) { return p.FindField(c) ? p.FieldByName(c).AsString() : std::string(); };
    txtNomeRepresentante->SetCaption(t("NOME_FANTASIA_REPRESENTANTE"));
    txtNomeCliente->SetCaption(t("NOME_CLIENTE"));
    txtDescricaoCategoria->SetCaption(t("DESCRICAO_CATEGORIA"));
    txtDescricaoEquipe->SetCaption(t("DESCRICAO_EQUIPE_VENDA"));
    txtDescricaoTabela->SetCaption(t("DESCRICAO_TABELA_PRECO"));
    txtDescricaoCondicao->SetCaption(t("DESCRICAO_CONDICAO_PAGAMENTO"));
    txtDescricaoEspecie->SetCaption(t("DESCRICAO_ESPECIE_COBRANCA"));
    txtPedido->SetCaption("Pedido " + t("NUMERO_PEDIDO"));
    txtRegiaoVenda->SetCaption(t("REGIAO_VENDA"));
    // A new order's row does not carry its company's name yet.
    std::string empresa = t("RAZAO_SOCIAL_EMPRESA");
    if (empresa.empty() && !p.FieldByName("CODIGO_EMPRESA").IsNull())
        empresa = Valor("SELECT RAZAO_SOCIAL FROM ORVEK_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", p.FieldByName("CODIGO_EMPRESA").Value()}})
                      .toString();
    txtEmpresa->SetCaptionInWidth(empresa);
    auto data = [&](const char* c, const char* mascara) {
        db::Field* f = p.FindField(c);
        return f && !f->IsNull() ? core::FormatDateTime(mascara, f->AsDateTime()) : std::string();
    };
    txtDataEmissao->SetCaption(data("DATA_EMISSAO", "dd/mm/yyyy"));
    txtCriacao->SetCaption(data("CRIACAO", "dd/mm/yyyy hh:nn"));
}

void TF_DigitacaoPedidoDetalhe::CampoKeyDown(ui::SpeedButton* botao, ui::Word& key) {
    if (key != ui::VK_F3 || !botao->Enabled()) return;
    key = 0;
    botao->Click();
}

void TF_DigitacaoPedidoDetalhe::DBEdit4Enter() {
    vcodClienteAntigo = Pedido().FieldByName("CODIGO_ENTIDADE_CLIENTE").AsFloat();
}

void TF_DigitacaoPedidoDetalhe::B_ClienteClick() {
    if (DBEdit4->CanFocus()) SetActiveControl(DBEdit4);
    db::Query& p = Pedido();
    const long long representante = Inteiro(p.FieldByName("CODIGO_REPRESENTANTE").Value());
    std::string sql =
        "SELECT /*PRG#270*/ DISTINCT V.CODIGO_ENTIDADE \"Código\", V.FANTASIA \"Fantasia\", V.NOME \"Razão Social\", V.CPF_CNPJ \"CNPJ\"\n"
        "  FROM ORVEK_VEN.V_ENTIDADE V, ORVEK_FIN.CLIENTE C, ORVEK_FIN.CLIENTE_REPRESENTANTE CR\n"
        " WHERE C.ID_ENTIDADE = V.ID_ENTIDADE AND CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n";
    const std::string ativosDoRepresentante =
        "   AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL AND CR.CODIGO_REPRESENTANTE = " + std::to_string(representante) + "\n";
    Binds binds;
    // By region with a representative, the chosen customer goes through the whole exit.
    bool pelaSaida = false;
    if (vFiltroDigitacao != "R") {
        if (!p.FieldByName("CODIGO_REPRESENTANTE").IsNull()) sql += ativosDoRepresentante;
    } else if (!p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").IsNull()) {
        pelaSaida = true;
        sql += ativosDoRepresentante;
        if (Inteiro(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()) != 0) {
            sql += "   AND C.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA\n";
            binds.emplace_back("SEQUENCIAL_REGIAO_VENDA", p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value());
        } else {
            LimpaClausulaIn(2);
            db::Query regioes("Data_Base");
            Abre(regioes, "SELECT DISTINCT SEQUENCIAL_REGIAO_VENDA FROM ORVEK_FIN.REGIAO_REPRESENTANTE WHERE CODIGO_REPRESENTANTE = :REP",
                 {{"REP", core::Variant(static_cast<double>(representante))}});
            if (regioes.IsEmpty()) InsereClausulaIn(2, core::Variant(0.0));
            for (regioes.First(); !regioes.Eof(); regioes.Next()) InsereClausulaIn(2, core::Variant(regioes.Fields(0).AsFloat()));
            sql += "   AND C.SEQUENCIAL_REGIAO_VENDA IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2)\n";
        }
    }
    sql += " ORDER BY 2";
    core::Variant codigo;
    F_PesquisaGlobal5->Open(sql, binds, 1, codigo, "", pgWordSearch, 3, 2);
    if (codigo.isNullOrEmpty()) return;
    if (!editando()) Altera();
    p.FieldByName("CODIGO_ENTIDADE_CLIENTE").SetValueByUser(codigo);
    if (pelaSaida) {
        DBEdit4Exit();
    } else {
        CarregaClienteRepresentante();
    }
}

void TF_DigitacaoPedidoDetalhe::CarregaClienteRepresentante() {
    db::Query& p = Pedido();
    if (p.FieldByName("CODIGO_ENTIDADE_CLIENTE").IsNull() || !RegistroAlterado(&p) || sair) return;
    const core::Variant entidade(static_cast<double>(Inteiro(p.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value())));
    Abre(Q_Entidade, Q_Entidade.SQL().text(), {{"CODIGO_ENTIDADE", entidade}});
    db::Query c("Data_Base");
    Abre(c,
         "SELECT /*PRG#270*/ C.CODIGO_CLIENTE, ORVEK_FIN.PKG_CLIENTE.RETORNA_NOME_CLIENTE(C.CODIGO_CLIENTE, :CODIGO_EMPRESA) NOME, E.UF,"
         " C.SEQUENCIAL_REGIAO_VENDA"
         "  FROM ORVEK_VEN.ENTIDADE E LEFT JOIN ORVEK_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE"
         " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE",
         {{"CODIGO_ENTIDADE", entidade}, {"CODIGO_EMPRESA", p.FieldByName("CODIGO_EMPRESA").Value()}});
    if (c.IsEmpty()) return;
    const core::Variant cliente = c.FieldByName("CODIGO_CLIENTE").Value();
    p.FieldByName("CODIGO_CLIENTE") = cliente;
    p.FieldByName("NOME_CLIENTE") = c.FieldByName("NOME").Value();
    vUf_Cliente = c.FieldByName("UF").AsString();
    // The region: kept for the customer the edit was entered with, else the customer's own.
    const bool mesmoCliente = vcodClienteAntigo == entidade.toDouble();
    if (!(Inteiro(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()) != 0 && mesmoCliente)) {
        const core::Variant regiao = c.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value();
        if (regiao.isNull()) {
            ui::MessageDlg(std::string(" Este cliente não tem uma região de venda cadastrada.") + "\r" +
                               " Cadastre uma região para o cliente ou informe uma região " + "\r" + " na tela de seleção de pedidos.",
                           ui::MsgDlgType::Information, ui::mbOK);
            throw core::Abort();
        }
        p.FieldByName("SEQUENCIAL_REGIAO_VENDA") = regiao;
        p.FieldByName("REGIAO_VENDA") = Valor("SELECT NOME FROM ORVEK_FIN.REGIAO_VENDA WHERE SEQUENCIAL_REGIAO_VENDA = :R", {{"R", regiao}});
    }
    AtualizaDescricoes();
    // The representatives of the customer who serve the order's region, where users work.
    const std::string candidatos =
        "SELECT /*PRG#270*/ DISTINCT EC.CODIGO_ENTIDADE ENTIDADE_CLIENTE, ER.CODIGO_ENTIDADE ENTIDADE_REPRESENTANTE\n"
        "  FROM ORVEK_FIN.CLIENTE_REPRESENTANTE CR\n"
        "  JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = CR.CODIGO_CLIENTE\n"
        "  JOIN ORVEK_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE\n"
        "  JOIN ORVEK_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = CR.CODIGO_REPRESENTANTE\n"
        "  JOIN ORVEK_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE\n"
        " WHERE CR.CODIGO_CLIENTE = :CODIGO_CLIENTE AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL\n";
    auto recusa = [&](std::initializer_list<ui::Control*> focos) {
        ui::MessageDlg("Não existe Representante relacionado com este cliente!", ui::MsgDlgType::Warning, ui::mbOK);
        for (ui::Control* f : focos)
            if (f->CanFocus()) {
                SetActiveControl(f);
                break;
            }
        throw core::Abort();
    };
    auto preenche = [&](db::Query& q) {
        p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE") = q.FieldByName("ENTIDADE_REPRESENTANTE").Value();
        DBEdit1Exit();
        DBEdit4Exit();
    };
    db::Query r("Data_Base");
    const bool comRegiao = Inteiro(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()) != 0;
    if (comRegiao) {
        Abre(r,
             candidatos +
                 "   AND EXISTS (SELECT 1 FROM ORVEK_FIN.REGIAO_REPRESENTANTE RR WHERE RR.CODIGO_REPRESENTANTE = CR.CODIGO_REPRESENTANTE"
                 " AND RR.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA"
                 " AND EXISTS (SELECT 1 FROM ORVEK_FIN.REGIAO_USUARIO RU WHERE RU.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA))",
             {{"CODIGO_CLIENTE", cliente}, {"SEQUENCIAL_REGIAO_VENDA", p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()}});
        if (r.IsEmpty()) recusa({DBEdit4, pnlCabecalho});
        if (!DBEdit1->Text().empty() && r.RecordCount() == 1) preenche(r);
        return;
    }
    // Without a region the customer's links alone decide.
    Abre(r, candidatos, {{"CODIGO_CLIENTE", cliente}});
    if (r.IsEmpty()) recusa({DBEdit4, dbEquipeVenda, pnlCabecalho, PageControl1});
    if (r.RecordCount() == 1) preenche(r);
}

void TF_DigitacaoPedidoDetalhe::DBEdit4Exit() {
    db::Query& p = Pedido();
    if (!editando()) return;
    if (DBEdit4->Text().empty() && p.FieldByName("CODIGO_ENTIDADE_CLIENTE").IsNull()) {
        p.FieldByName("CODIGO_CLIENTE") = core::Variant(core::Null);
        p.FieldByName("NOME_CLIENTE") = core::Variant(core::Null);
        return;
    }
    // Letters in a code are a bad code, not a database error.
    try {
        (void)p.FieldByName("CODIGO_ENTIDADE_CLIENTE").AsFloat();
    } catch (const std::exception&) {
        ui::MessageDlg("Este Cliente não é deste Representante!", ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    if (p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").IsNull() && RegistroAlterado(&p)) CarregaClienteRepresentante();
    vcodClienteNovo = p.FieldByName("CODIGO_ENTIDADE_CLIENTE").AsFloat();
    const bool alterado = RegistroAlterado(&p);
    if (!p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").IsNull() && !p.FieldByName("CODIGO_ENTIDADE_CLIENTE").IsNull() && alterado) {
        const Binds b{{"REP", p.FieldByName("CODIGO_REPRESENTANTE").Value()}, {"ENT", p.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value()}};
        const std::string vinculo =
            "SELECT /*PRG#270*/ COUNT(*) FROM ORVEK_FIN.CLIENTE_REPRESENTANTE CR, ORVEK_FIN.CLIENTE C, ORVEK_VEN.ENTIDADE E"
            " WHERE CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE AND C.ID_ENTIDADE = E.ID_ENTIDADE AND CR.CODIGO_REPRESENTANTE = :REP"
            " AND E.CODIGO_ENTIDADE = :ENT AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL";
        if (vFiltroDigitacao != "R") {
            if (Valor(vinculo, b).toInt64() == 0) {
                ui::MessageDlg("Este Cliente não é deste Representante!", ui::MsgDlgType::Warning, ui::mbOK);
                if (DBEdit4->CanFocus()) SetActiveControl(DBEdit4);
                throw core::Abort();
            }
        } else {
            const double regiao = p.FieldByName("SEQUENCIAL_REGIAO_VENDA").AsFloat();
            bool ok;
            if (regiao != 0 && vcodClienteAntigo == vcodClienteNovo) {
                Binds r = b;
                r.emplace_back("REG", p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value());
                ok = Valor(vinculo + " AND C.SEQUENCIAL_REGIAO_VENDA = :REG", r).toInt64() > 0;
            } else {
                LimpaClausulaIn(2);
                db::Query regioes("Data_Base");
                Abre(regioes, "SELECT DISTINCT SEQUENCIAL_REGIAO_VENDA FROM ORVEK_FIN.REGIAO_REPRESENTANTE WHERE CODIGO_REPRESENTANTE = :REP",
                     {{"REP", p.FieldByName("CODIGO_REPRESENTANTE").Value()}});
                if (regioes.IsEmpty()) InsereClausulaIn(2, core::Variant(0.0));
                for (regioes.First(); !regioes.Eof(); regioes.Next()) InsereClausulaIn(2, core::Variant(regioes.Fields(0).AsFloat()));
                ok = Valor(vinculo + " AND C.SEQUENCIAL_REGIAO_VENDA IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2)", b).toInt64() > 0;
            }
            if (!ok) {
                ui::MessageDlg("Este Cliente não é deste Representante ou o Cliente não pertence a Região de Venda informada!",
                               ui::MsgDlgType::Warning, ui::mbOK);
                p.FieldByName("CODIGO_ENTIDADE_CLIENTE") = core::Variant(core::Null);
                if (DBEdit4->CanFocus()) SetActiveControl(DBEdit4);
                throw core::Abort();
            }
        }
        if (!sair) {
            p.FieldByName("ID_ESPECIE_COBRANCA") = core::Variant(core::Null);
            db::Query c("Data_Base");
            Abre(c,
                 "SELECT /*PRG#270*/ E.ID_ENTIDADE, C.CODIGO_CLIENTE, E.UF,"
                 " ORVEK_FIN.PKG_CLIENTE.RETORNA_NOME_CLIENTE(C.CODIGO_CLIENTE, :CODIGO_EMPRESA) NOME,"
                 " NVL(C.EXIGE_INF_PEDIDO_COMPRA_XML, 0) EXIGE_INF_PEDIDO_COMPRA_XML, C.SEQUENCIAL_REGIAO_VENDA"
                 "  FROM ORVEK_VEN.ENTIDADE E LEFT JOIN ORVEK_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE"
                 " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE",
                 {{"CODIGO_ENTIDADE", p.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value()},
                  {"CODIGO_EMPRESA", p.FieldByName("CODIGO_EMPRESA").Value()}});
            p.FieldByName("CODIGO_CLIENTE") = c.IsEmpty() ? core::Variant(core::Null) : c.FieldByName("CODIGO_CLIENTE").Value();
            p.FieldByName("NOME_CLIENTE") = c.IsEmpty() ? core::Variant(core::Null) : c.FieldByName("NOME").Value();
            vUf_Cliente = c.IsEmpty() ? std::string() : c.FieldByName("UF").AsString();
            vExigeInfPedidoCompraXML = c.IsEmpty() ? 0 : c.FieldByName("EXIGE_INF_PEDIDO_COMPRA_XML").AsInteger();
            Cliente_OK = true;
            const bool mesmoCliente = vcodClienteAntigo == vcodClienteNovo;
            if (!(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").AsFloat() != 0 && mesmoCliente)) {
                const core::Variant regiao = c.IsEmpty() ? core::Variant() : c.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value();
                if (regiao.isNull()) {
                    ui::MessageDlg(std::string(" Este cliente não tem uma região de venda cadastrada.") + "\r" +
                                       " Cadastre uma região para o cliente ou informe uma região " + "\r" + " na tela de seleção de pedidos.",
                                   ui::MsgDlgType::Information, ui::mbOK);
                    throw core::Abort();
                }
                p.FieldByName("SEQUENCIAL_REGIAO_VENDA") = regiao;
                p.FieldByName("REGIAO_VENDA") = Valor("SELECT NOME FROM ORVEK_FIN.REGIAO_VENDA WHERE SEQUENCIAL_REGIAO_VENDA = :R", {{"R", regiao}});
            }
            Visualiza_Descontos();
            PropoeTermosCliente();
        }
        AjustaQuantidadeNegociadaMix();
    }
    pnlSituacaoPagamento->SetVisible(p.FieldByName("TIPO_ESPECIE_COBRANCA").AsString() == "CT");
    Visualiza_Descontos();
    if (vcodClienteAntigo != vcodClienteNovo) {
        vExecutouAtualizacaoLimiteCredCliente = false;
        CarregaModalidadeFretePadrao();
    }
    if (Cliente_OK) {
        const core::Variant entidade = RetornaValorCampo("ORVEK_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", p.FieldByName("CODIGO_CLIENTE").Value());
        if (!entidade.isNull() && EntidadeAtiva(entidade.toDouble()) != 1) {
            ui::MessageDlg("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::MsgDlgType::Error,
                           ui::mbOK);
            throw core::Abort();
        }
    }
    AtualizaDescricoes();
    ExibeLimitesRede();
    CarregaCreditoCliente();
}

// The typed team code goes to the statement as a bound value, never as text of the statement.
void TF_DigitacaoPedidoDetalhe::dbEquipeVendaExit() {
    db::Query& p = Pedido();
    if (!editando() || p.FieldByName("CODIGO_EQUIPE_VENDA").IsNull() || !RegistroAlterado(&p)) return;
    db::Query q("Data_Base");
    Abre(q,
         "SELECT /*PRG#270*/ E.DESCRICAO, E.ID_EQUIPE_VENDA FROM ORVEK_VEN.EQUIPE_VENDA E"
         " WHERE TO_CHAR(E.CODIGO_EQUIPE_VENDA) = :CODIGO AND EXISTS (SELECT 1 FROM ORVEK_VEN.EQUIPE_VENDA_USUARIO U"
         " WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER)",
         {{"CODIGO", core::Variant(p.FieldByName("CODIGO_EQUIPE_VENDA").AsString())}});
    p.FieldByName("DESCRICAO_EQUIPE_VENDA") = q.IsEmpty() ? core::Variant(core::Null) : q.FieldByName("DESCRICAO").Value();
    p.FieldByName("ID_EQUIPE_VENDA") = q.IsEmpty() ? core::Variant(core::Null) : q.FieldByName("ID_EQUIPE_VENDA").Value();
    AtualizaDescricoes();
}

void TF_DigitacaoPedidoDetalhe::DBEdit11Exit() {
    db::Query& p = Pedido();
    if (!editando() || p.FieldByName("ID_ESPECIE_COBRANCA").IsNull()) return;
    const core::Variant especie = p.FieldByName("ID_ESPECIE_COBRANCA").Value();
    const core::Variant condicao = p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value();
    if (condicao.toDouble() > 0) {
        db::Query q("Data_Base");
        Abre(q,
             "SELECT /*PRG#270*/ DESCRICAO, TIPO, VALOR_MINIMO_PARCELA, NVL(VALIDA_MINIMO_PARCELAS, 0) VALIDA_MINIMO_PARCELAS"
             "  FROM ORVEK_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :ESPECIE"
             "   AND ORVEK_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(ID_ESPECIE_COBRANCA, :CONDICAO) = 1",
             {{"ESPECIE", especie}, {"CONDICAO", condicao}});
        if (q.IsEmpty()) {
            ui::MessageDlg("Essa Espécie Cobrança não localizada ou não permitida para a Condição de Pagamento!", ui::MsgDlgType::Warning,
                           ui::mbOK);
            p.FieldByName("DESCRICAO_ESPECIE_COBRANCA") = core::Variant(core::Null);
            p.FieldByName("DESCR_VALOR_MIN_PARCELA") = core::Variant(core::Null);
            throw core::Abort();
        }
        p.FieldByName("DESCRICAO_ESPECIE_COBRANCA") = q.FieldByName("DESCRICAO").Value();
        p.FieldByName("TIPO_ESPECIE_COBRANCA") = q.FieldByName("TIPO").Value();
        p.FieldByName("DESCR_VALOR_MIN_PARCELA") =
            core::Variant(q.FieldByName("VALIDA_MINIMO_PARCELAS").AsString() == "1"
                              ? core::FormatFloat(",0.00", q.FieldByName("VALOR_MINIMO_PARCELA").AsFloat())
                              : std::string("Não há"));
    }
    if (ParametroVenda("BUSCA_ESPECIE_COBRANCA_VENDA") == 0) {
        if (especie_pagamento_cliente != 0) {
            if (Valor("SELECT COUNT(*) FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :C AND ID_ESPECIE_COBRANCA = :S",
                      {{"C", p.FieldByName("CODIGO_CLIENTE").Value()}, {"S", especie}})
                    .toInt64() == 0) {
                ui::MessageDlg("Essa Espécie Cobrança não é autorizada para este Cliente!", ui::MsgDlgType::Warning, ui::mbOK);
                throw core::Abort();
            }
        } else if (Valor("SELECT COUNT(*) FROM ORVEK_FIN.ESPECIE_COBRANCA_REPRES WHERE CODIGO_REPRESENTANTE = :R AND ID_ESPECIE_COBRANCA = :S",
                         {{"R", p.FieldByName("CODIGO_REPRESENTANTE").Value()}, {"S", especie}})
                       .toInt64() == 0) {
            ui::MessageDlg("Essa Espécie Cobrança não é deste Representante!", ui::MsgDlgType::Warning, ui::mbOK);
            throw core::Abort();
        }
    }
    EspeciePagamento_OK = true;
    pnlSituacaoPagamento->SetVisible(p.FieldByName("TIPO_ESPECIE_COBRANCA").AsString() == "CT");
    if (p.FieldByName("TIPO_ESPECIE_COBRANCA").AsString() == "CT" && p.FieldByName("DESCRICAO_CARTAO_SITUACAO").AsString().empty())
        p.FieldByName("DESCRICAO_CARTAO_SITUACAO") = core::Variant(std::string("Aguardando geração do link."));
    txtSituacaoPagamento->SetCaption(p.FieldByName("DESCRICAO_CARTAO_SITUACAO").AsString());
    AtualizaDescricoes();
    AjustaPainelSituacaoCliente();
    AbrePrimeiroItem(true);
    if (CheckBox1->CanFocus()) SetActiveControl(CheckBox1);
}

bool TF_DigitacaoPedidoDetalhe::alterarPedido() {
    db::Query& p = Pedido();
    const std::string& origem = lista_.origem;
    if (!p.FieldByName("SEQUENCIAL_PEDIDO_ORIGEM").IsNull()) return false;
    if (p.FieldByName("FECHADO").AsInteger() == 1) return false;
    if (p.FieldByName("SITUACAO_PED").AsString() == "Faturado") return false;
    if (p.FieldByName("PEDIDO_REFATURADO").AsInteger() == 1 && origem != "BO") return false;
    const std::string condicao = p.FieldByName("CONDICAO_PEDIDO").AsString();
    if (condicao == "FATURADO") return false;
    if (condicao == "CANCELADO" && !DistribuicaoRedeGerada()) return false;
    if (origem != "CA" && origem != "BO") return false;
    // The seal is the load list's: read it there when the order row does not carry it.
    if (const db::Field* lacre = p.FindField("NUMERO_LACRE")) return lacre->IsNull();
    return ValorConsulta("SELECT NUMERO_LACRE FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                         {{"R", p.FieldByName("SEQUENCIAL_ROMANEIO").Value()}})
        .toString()
        .empty();
}

void TF_DigitacaoPedidoDetalhe::VerificaOrdemTransferencia(double pedido) {
    v_gerado_automatico_ordem_transferencia =
        Valor("SELECT COUNT(*) FROM ORVEK_PCP.ORDEM_TRANSFERENCIA WHERE TRANSF_SEQUENCIAL_PEDIDO = :P", {{"P", core::Variant(pedido)}})
            .toInt64() > 0;
}

void TF_DigitacaoPedidoDetalhe::BloqueiaPedidoTransferencia() {
    if (!v_gerado_automatico_ordem_transferencia) return;
    HabilitaControles(this, false);
    B_Sair->SetEnabled(true);
    ui::MessageDlg("Pedido Gerado Automaticamente através do processo de Ordem de Transferência. Somente é permitido visualizar os dados",
                   ui::MsgDlgType::Information, ui::mbOK);
}
