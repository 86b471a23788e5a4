// The order editor's representative and sales team, the searches of the port, the return
// invoice and the remittance customer, the return invoice's exit and the default freight
// modality of a new order.
#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe_Apoio.h"

namespace {

using namespace detalhe_apoio;

// The team code as the order holds it: empty and "0" mean no team.
bool TemEquipe(db::Query& p) {
    const std::string e = p.FieldByName("CODIGO_EQUIPE_VENDA").AsString();
    return !e.empty() && e != "0";
}

}  // namespace

// ---- Representative

void TF_DigitacaoPedidoDetalhe::b_representanteClick() {
    if (DBEdit1->CanFocus()) SetActiveControl(DBEdit1);
    db::Query& p = Pedido();
    std::string sql;
    Binds binds;
    if (vFiltroDigitacao != "R") {
        sql =
            "SELECT /*PRG#270*/ DISTINCT E.CODIGO_ENTIDADE \"Código\", E.NOME_FANTASIA \"Nome Fantasia\", E.NOME \"Razão Social\"\n"
            "  FROM ORVEK_FIN.REPRESENTANTE R\n"
            "  JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
            "  JOIN ORVEK_VEN.EQUIPE_VENDA_MEMBRO M ON M.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
            "  JOIN ORVEK_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA\n"
            " WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.EQUIPE_VENDA_USUARIO U WHERE U.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA AND U.USERNAME = USER)\n";
        if (TemEquipe(p)) {
            sql += "   AND TO_CHAR(EV.CODIGO_EQUIPE_VENDA) = :CODIGO_EQUIPE_VENDA\n";
            binds.emplace_back("CODIGO_EQUIPE_VENDA", core::Variant(p.FieldByName("CODIGO_EQUIPE_VENDA").AsString()));
        }
    } else {
        sql =
            "SELECT /*PRG#270*/ DISTINCT E.CODIGO_ENTIDADE \"Código\", E.NOME_FANTASIA \"Nome Fantasia\"\n"
            "  FROM ORVEK_FIN.REPRESENTANTE R\n"
            "  JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
            "  JOIN ORVEK_FIN.REGIAO_REPRESENTANTE RR ON RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
            " WHERE EXISTS (SELECT 1 FROM ORVEK_FIN.REGIAO_USUARIO RU WHERE RU.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA";
        if (lista_.PermissaoUsuario().FieldByName("VISUALIZAR_PEDIDOS").AsInteger() == 0) sql += " AND RU.USUARIO = USER";
        sql += ")\n";
        if (Numero(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()) != 0) {
            sql += "   AND RR.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA\n";
            binds.emplace_back("SEQUENCIAL_REGIAO_VENDA", p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value());
        }
        if (!p.FieldByName("CODIGO_ENTIDADE_CLIENTE").IsNull()) {
            sql +=
                "   AND EXISTS (SELECT 1 FROM ORVEK_FIN.CLIENTE_REPRESENTANTE CR JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = CR.CODIGO_CLIENTE"
                " JOIN ORVEK_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE"
                " WHERE CR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE AND EC.CODIGO_ENTIDADE = :CODIGO_ENTIDADE_CLIENTE"
                " AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL)\n";
            binds.emplace_back("CODIGO_ENTIDADE_CLIENTE", Codigo(p.FieldByName("CODIGO_ENTIDADE_CLIENTE")));
        }
    }
    core::Variant codigo;
    F_PesquisaGlobal5->Open(sql, binds, 1, codigo, "", pgWordSearch, 3, 2);
    if (codigo.isNullOrEmpty()) return;
    if (!editando()) Altera();
    p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").SetValueByUser(codigo);
    DBEdit1Exit();
    if (vFiltroDigitacao != "R" || !p.FieldByName("CODIGO_ENTIDADE_CLIENTE").IsNull()) DBEdit4Exit();
}

void TF_DigitacaoPedidoDetalhe::DBEdit1Exit() {
    db::Query& p = Pedido();
    const core::Variant entidade = Codigo(p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE"));
    const bool verifica = !entidade.isNull() && Numero(entidade) != 0 && RegistroAlterado(&p) && !sair;
    const bool veTodas = lista_.PermissaoUsuario().FieldByName("VISUALIZAR_PEDIDOS").AsInteger() != 0;
    if (verifica && vFiltroDigitacao == "R") {
        const bool comRegiao = Numero(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()) != 0;
        std::string sql =
            "SELECT /*PRG#270*/ COUNT(*) FROM ORVEK_FIN.REPRESENTANTE R\n"
            "  JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
            "  JOIN ORVEK_FIN.REGIAO_REPRESENTANTE RR ON RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
            " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE\n"
            "   AND EXISTS (SELECT 1 FROM ORVEK_FIN.REGIAO_USUARIO RU WHERE RU.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA";
        if (!veTodas) sql += " AND RU.USUARIO = USER";
        sql += ")";
        Binds b{{"CODIGO_ENTIDADE", entidade}};
        if (comRegiao) {
            sql += "\n   AND RR.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA";
            b.emplace_back("SEQUENCIAL_REGIAO_VENDA", p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value());
        }
        if (Numero(ValorConsulta(sql, b)) == 0) {
            std::string texto;
            if (comRegiao && veTodas)
                texto = std::string("Este representante não está relacionado com a região de venda ou ") + "\r" +
                        "não há permissões na região de venda para o usuário ! ";
            else if (comRegiao)
                texto = std::string("Este representante não está relacionado com pelo a região de venda ou ") + "\r" +
                        "não há permissões nas região de venda para o usuário ! ";
            else
                texto = std::string("Este representante não está relacionado com pelo menos uma região de venda ou ") + "\r" +
                        "não há permissões nas regiões de venda para o usuário ! ";
            ui::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
            if (comRegiao && DBEdit1->CanFocus()) SetActiveControl(DBEdit1);
            throw core::Abort();
        }
    } else if (verifica && vFiltroDigitacao == "E") {
        std::string sql =
            "SELECT /*PRG#270*/ COUNT(*) FROM ORVEK_FIN.REPRESENTANTE R\n"
            "  JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
            "  JOIN ORVEK_VEN.EQUIPE_VENDA_MEMBRO M ON M.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
            "  JOIN ORVEK_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA\n"
            " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE\n"
            "   AND EXISTS (SELECT 1 FROM ORVEK_VEN.EQUIPE_VENDA_USUARIO U WHERE U.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA AND U.USERNAME = USER)";
        Binds b{{"CODIGO_ENTIDADE", entidade}};
        // The typed team code is bound, never written into the statement.
        if (TemEquipe(p)) {
            sql += "\n   AND TO_CHAR(EV.CODIGO_EQUIPE_VENDA) = :CODIGO_EQUIPE_VENDA";
            b.emplace_back("CODIGO_EQUIPE_VENDA", core::Variant(p.FieldByName("CODIGO_EQUIPE_VENDA").AsString()));
        }
        if (Numero(ValorConsulta(sql, b)) == 0) {
            ui::MessageDlg(std::string("Este representante não existe ou não está relacionado") + "\r" + "com a Equipe de Venda informada !",
                           ui::MsgDlgType::Warning, ui::mbOK);
            if (!vRepresentanteDigitando && DBEdit1->CanFocus()) SetActiveControl(DBEdit1);
            throw core::Abort();
        }
    }
    const bool podeEscrever = editando();
    if (!entidade.isNull() && Numero(entidade) != 0) {
        Abre(Q_Entidade, Q_Entidade.SQL().text(), {{"CODIGO_ENTIDADE", entidade}});
        if (podeEscrever) {
            db::Query r("Data_Base");
            Abre(r,
                 "SELECT /*PRG#270*/ R.CODIGO_REPRESENTANTE, R.VENDA_PADRAO, NVL(E.NOME_FANTASIA, E.NOME) FANTASIA"
                 "  FROM ORVEK_FIN.REPRESENTANTE R JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE"
                 " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE",
                 {{"CODIGO_ENTIDADE", entidade}});
            p.FieldByName("CODIGO_REPRESENTANTE") = r.IsEmpty() ? core::Variant() : r.FieldByName("CODIGO_REPRESENTANTE").Value();
            p.FieldByName("NOME_FANTASIA_REPRESENTANTE") = r.IsEmpty() ? core::Variant() : r.FieldByName("FANTASIA").Value();
            p.FieldByName("FORMA_PEDIDO") = r.IsEmpty() ? core::Variant() : r.FieldByName("VENDA_PADRAO").Value();
            if (vFiltroDigitacao == "E" && p.FieldByName("CODIGO_EQUIPE_VENDA").AsString().empty()) {
                const std::string equipe = RetornaEquipeVendaUsuario(Numero(p.FieldByName("CODIGO_REPRESENTANTE").Value()));
                p.FieldByName("CODIGO_EQUIPE_VENDA") = equipe.empty() ? core::Variant() : core::Variant(equipe);
                dbEquipeVendaExit();
            }
        }
    } else if (podeEscrever) {
        p.FieldByName("CODIGO_REPRESENTANTE") = core::Variant(core::Null);
        p.FieldByName("NOME_FANTASIA_REPRESENTANTE") = core::Variant(core::Null);
        p.FieldByName("FORMA_PEDIDO") = core::Variant(core::Null);
    }
    AtualizaDescricoes();
    Visualiza_Descontos();
    Agente_OK = Q_Entidade.Active() && !Q_Entidade.IsEmpty();
    if (Agente_OK && EntidadeAtiva(Q_Entidade.FieldByName("ID_ENTIDADE").AsFloat()) != 1) {
        ui::MessageDlg("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::MsgDlgType::Error,
                       ui::mbOK);
        throw core::Abort();
    }
}

// ---- Sales team

void TF_DigitacaoPedidoDetalhe::b_EquipeVendaClick() {
    if (dbEquipeVenda->CanFocus()) SetActiveControl(dbEquipeVenda);
    core::Variant codigo;
    F_PesquisaGlobal5->Open(
        "SELECT /*PRG#270*/ DISTINCT E.CODIGO_EQUIPE_VENDA \"Código\", E.DESCRICAO \"Descrição\"\n"
        "  FROM ORVEK_VEN.EQUIPE_VENDA E\n"
        " WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.EQUIPE_VENDA_USUARIO U WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER)\n"
        " ORDER BY 2",
        1, codigo, "", pgWordSearch, 1, 2);
    if (codigo.isNullOrEmpty()) return;
    if (!editando()) Altera();
    Pedido().FieldByName("CODIGO_EQUIPE_VENDA").SetValueByUser(codigo);
    dbEquipeVendaExit();
}

std::string TF_DigitacaoPedidoDetalhe::RetornaEquipeVendaUsuario(double codigoRepresentante) {
    db::Query q("Data_Base");
    Abre(q,
         "SELECT /*PRG#270*/ DISTINCT E.CODIGO_EQUIPE_VENDA FROM ORVEK_VEN.EQUIPE_VENDA E\n"
         " WHERE EXISTS (SELECT 1 FROM ORVEK_VEN.EQUIPE_VENDA_MEMBRO M WHERE M.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA"
         " AND (:CODIGO_REPRESENTANTE = 0 OR M.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE))\n"
         "   AND EXISTS (SELECT 1 FROM ORVEK_VEN.EQUIPE_VENDA_USUARIO U WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER)",
         {{"CODIGO_REPRESENTANTE", core::Variant(codigoRepresentante)}});
    return q.RecordCount() == 1 ? q.Fields(0).AsString() : std::string();
}

// ---- Port, return invoice and remittance customer

void TF_DigitacaoPedidoDetalhe::b_portoClick() {
    if (DBEdit14->CanFocus()) SetActiveControl(DBEdit14);
    core::Variant porto;
    F_PesquisaGlobal5->Open(
        "SELECT /*PRG#270*/ P.SEQUENCIAL_PORTO \"Código\", P.DESCRICAO \"Descrição\", P.UF \"UF\" FROM ORVEK_VEN.PORTO P ORDER BY 2", 1,
        porto, "", pgWordSearch, 1, 2);
    if (porto.isNullOrEmpty()) return;
    if (!editando()) Altera();
    Pedido().FieldByName("SEQUENCIAL_PORTO").SetValueByUser(porto);
    DBEdit14Exit();
}

namespace {
constexpr const char* kNotasDevolucao =
    "SELECT /*PRG#270*/ N.SEQUENCIAL_NOTA_ENTRADA \"Chave\", N.ESPECIE \"Espécie\", N.SERIE \"Série\", N.NUMERO_NOTA \"Documento\",\n"
    "       N.DATA_EMISSAO \"Data Emissão\", N.DATA_ENTRADA \"Data Entrada\", C.CODIGO_CLIENTE \"Código Cliente\",\n"
    "       C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ\"\n"
    "  FROM ORVEK_MAT.NOTA_ENTRADA N\n"
    "  JOIN ORVEK_MAT.CATEGORIA_NOTA_ENTRADA CN ON CN.ID_CATEGORIA_NOTA_ENTRADA = N.ID_CATEGORIA_NOTA_ENTRADA\n"
    "  JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
    " WHERE CN.SOLICITAR_BOLETIM_OCORRENCIA = 1\n"
    "   AND N.SITUACAO NOT IN ('F', 'C')\n"
    "   AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA\n";
}  // namespace

void TF_DigitacaoPedidoDetalhe::b_nota_devClick() {
    if (DBNotaDevolucao->CanFocus()) SetActiveControl(DBNotaDevolucao);
    core::Variant chave;
    F_PesquisaGlobal5->Open(std::string(kNotasDevolucao) + " ORDER BY N.DATA_ENTRADA DESC",
                            {{"CODIGO_EMPRESA", Pedido().FieldByName("CODIGO_EMPRESA").Value()}}, 1, chave, "", pgWordSearch, 3, 4);
    if (chave.isNullOrEmpty()) return;
    if (!editando()) Altera();
    Pedido().FieldByName("NOTA_DEVOLUCAO").SetValueByUser(chave);
    DBNotaDevolucaoExit();
}

void TF_DigitacaoPedidoDetalhe::DBNotaDevolucaoExit() {
    db::Query& p = Pedido();
    const core::Variant chave = Codigo(p.FieldByName("NOTA_DEVOLUCAO"));
    if (chave.isNull() || Numero(chave) == 0 || !editando()) return;
    db::Query n("Data_Base");
    Abre(n, std::string(kNotasDevolucao) + "   AND N.SEQUENCIAL_NOTA_ENTRADA = :CHAVE",
         {{"CODIGO_EMPRESA", p.FieldByName("CODIGO_EMPRESA").Value()}, {"CHAVE", chave}});
    if (n.IsEmpty()) {
        NotaDevolucao_Ok = false;
        ui::MessageDlg("Atenção! Nota de Devolução não está aberta ou não pertence ao cliente informado neste pedido! Por favor Verifique!",
                       ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    Escreve(p, "DESC_ENTRADA_DEV", core::Variant("Nota: " + n.FieldByName("Documento").AsString() + " Série: " + n.FieldByName("Série").AsString()));
    Escreve(p, "NRO_NOTA_DEV", n.FieldByName("Documento").Value());
    txtDescEntradaDev->SetCaption(p.FindField("DESC_ENTRADA_DEV") ? p.FieldByName("DESC_ENTRADA_DEV").AsString() : "");
    NotaDevolucao_Ok = true;
    AbrePrimeiroItem(false);
}

void TF_DigitacaoPedidoDetalhe::SpeedButton4Click() {
    if (DBEdit15->CanFocus()) SetActiveControl(DBEdit15);
    db::Query& p = Pedido();
    std::string sql =
        "SELECT /*PRG#270*/ DISTINCT C.CODIGO_CLIENTE \"Código\", NVL(E.NOME_FANTASIA, E.NOME) \"Fantasia\", E.NOME \"Razão Social\","
        " E.CPF_CNPJ \"CNPJ\"\n"
        "  FROM ORVEK_VEN.ENTIDADE E\n"
        "  JOIN ORVEK_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "  JOIN ORVEK_FIN.CLIENTE_REPRESENTANTE CR ON CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n";
    Binds binds;
    if (!p.FieldByName("CODIGO_REPRESENTANTE").IsNull()) {
        sql += " WHERE CR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL\n";
        binds.emplace_back("CODIGO_REPRESENTANTE", core::Variant(Numero(p.FieldByName("CODIGO_REPRESENTANTE").Value())));
    }
    sql += " ORDER BY 2";
    core::Variant codigo;
    F_PesquisaGlobal5->Open(sql, binds, 1, codigo, "", pgWordSearch, 3, 2);
    if (codigo.isNullOrEmpty()) return;
    if (!editando()) Altera();
    p.FieldByName("CODIGO_CLIENTE_REMESSA").SetValueByUser(codigo);
    DBEdit15Exit();
}

// ---- Freight

void TF_DigitacaoPedidoDetalhe::CarregaModalidadeFretePadrao() {
    db::Query& p = Pedido();
    Q_ModalidadePadrao.Close();
    Q_ModalidadePadrao.ParamByName("CODIGO_EMPRESA") = p.FieldByName("CODIGO_EMPRESA").Value();
    Q_ModalidadePadrao.ParamByName("CODIGO_CLIENTE") = p.FieldByName("CODIGO_CLIENTE").Value();
    Q_ModalidadePadrao.Open();
    dblkModalidadeFrete->Reload();
    if (Q_ModalidadePadrao.IsEmpty() || !inserindo()) return;
    Q_ModalidadePadrao.First();
    const core::Variant modalidade = Q_ModalidadePadrao.FieldByName("CODIGO_MODALIDADE_FRETE").Value();
    if (p.FieldByName("CODIGO_MODALIDADE_FRETE").AsString() != modalidade.toString()) p.FieldByName("CODIGO_MODALIDADE_FRETE") = modalidade;
    dblkModalidadeFrete->SetKeyValue(modalidade);
    dblkModalidadeFreteCloseUp();
    // The box has no read-only state of its own: it follows the customer's mark.
    const int cobrar = Q_ModalidadePadrao.FieldByName("COBRAR_FRETE_VENDA").AsInteger() == 1 ? 1 : 0;
    if (p.FieldByName("COBRAR_FRETE_VENDA").AsInteger() != cobrar) p.FieldByName("COBRAR_FRETE_VENDA") = core::Variant(cobrar);
    cxDBCheckBox1PropertiesChange();
}
