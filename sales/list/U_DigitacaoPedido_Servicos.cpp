// Services of the order list that other screens call, the print-selection column and the item
// level of the grid.
#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/U_Login_Confirmacao.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/list/U_DigitacaoPedido.h"
#include "sales/list/U_DigitacaoPedidoCancelamento.h"

std::string TF_DigitacaoPedido::EqpVenda() const {
    if (ComboCampo->Text() != "Equipe de Venda") return "0";
    return TiraEspacos(Word_Search->Text());
}

std::string TF_DigitacaoPedido::RegVenda() const {
    const std::string texto = TiraEspacos(Word_Search->Text());
    if (ComboCampo->Text() == "Região de Venda" && !texto.empty()) return texto;
    return "0";
}

bool TF_DigitacaoPedido::ValidaTipoFretePedidoRomaneio(double romaneio) {
    if (!Q_Parametros.Active()) Q_Parametros.Open();
    if (Q_Parametros.FieldByName("VALIDAR_TIPO_FRETE_ROMANEIO").AsInteger() == 0) return true;
    db::Query q("Data_Base");
    q.SQL().setText("SELECT CODIGO_MODALIDADE_FRETE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO"
                    " GROUP BY CODIGO_MODALIDADE_FRETE");
    q.ParamByName("ROMANEIO") = core::Variant(romaneio);
    q.Open();
    if (q.RecordCount() <= 1) return true;
    ui::MessageBox("Atenção!\rNão podem ser misturados em um mesmo Romaneio pedidos com Modalidades de Frete diferentes. Verifique!",
                   "Atenção", ui::MB_ICONWARNING);
    return false;
}

bool TF_DigitacaoPedido::validaClienteInadimplenteRomaneio(double empresa, double cliente) {
    db::Query q("Data_Base");
    q.SQL().setText(
        "SELECT * FROM (SELECT C.CODIGO_CLIENTE, C.RAZAO_SOCIAL, T.NUMERO_TITULO DOCUMENTO, T.DATA_VENCIMENTO, T.VALOR"
        "  FROM ORVEK_FIN.TITULO_RECEBER T JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
        "  JOIN ORVEK_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA"
        " WHERE T.CODIGO_CLIENTE = :CLIENTE AND T.CODIGO_EMPRESA_LOCAL = :EMPRESA AND E.TIPO IN ('CO', 'CA')"
        "   AND T.DATA_BAIXA IS NULL AND T.DATA_VENCIMENTO < TRUNC(SYSDATE)"
        "   AND EXISTS (SELECT 1 FROM ORVEK_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :EMPRESA AND P.VALIDA_CLIENTE_DEV_ROMANEIO = 1)"
        " UNION ALL"
        " SELECT C.CODIGO_CLIENTE, C.RAZAO_SOCIAL, CH.NUMERO_CHEQUE, CH.DATA_VENCIMENTO, CH.VALOR"
        "  FROM ORVEK_FIN.CHEQUE_PRE CH JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = CH.CODIGO_CLIENTE"
        " WHERE CH.CODIGO_CLIENTE = :CLIENTE AND CH.CODIGO_EMPRESA = :EMPRESA AND CH.DATA_BAIXA IS NULL"
        "   AND EXISTS (SELECT 1 FROM ORVEK_FIN.MOVIMENTO_CHEQUE_PRE M JOIN ORVEK_FIN.MOTIVO_DEVOLUCAO MD"
        "     ON MD.ID_MOTIVO_DEVOLUCAO = M.ID_MOTIVO_DEVOLUCAO WHERE M.ID_CHEQUE_PRE = CH.ID_CHEQUE_PRE AND M.TIPO = 2)"
        "   AND EXISTS (SELECT 1 FROM ORVEK_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :EMPRESA AND P.VALIDA_CLIENTE_DEV_ROMANEIO = 1))"
        " ORDER BY DATA_VENCIMENTO");
    q.ParamByName("CLIENTE") = core::Variant(cliente);
    q.ParamByName("EMPRESA") = core::Variant(empresa);
    q.Open();
    if (q.IsEmpty()) {
        usuarioInclusaoRomaneio = RetornaUsuario();
        dataInclusaoRomaneio = RetornaDataServidor();
        return true;
    }
    const std::string pergunta = "O cliente \"" + q.FieldByName("CODIGO_CLIENTE").AsString() + " - " + q.FieldByName("RAZAO_SOCIAL").AsString() +
                                 "\" possui título vencido desde " + core::DateToStr(q.FieldByName("DATA_VENCIMENTO").AsDateTime()) +
                                 ". Confirma a inclusão deste pedido no Romaneio?";
    if (ui::MessageBox(pergunta, ".:Aviso:.", ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return false;
    auto* login = ui::CreateForm<TF_Login_Confirmacao>(this);
    bool ok = false;
    try {
        login->ShowModal();
        if (login->conectou) {
            if (login->permiteClienteDevRomaneio()) {
                ok = true;
                usuarioInclusaoRomaneio = login->current_user;
                dataInclusaoRomaneio = RetornaDataServidor();
            } else {
                ui::MessageBox("O usuário informado não possue permissão para incluir Cliente Inadimplente na Montagem de Romaneio!",
                               ".:Aviso:.", ui::MB_ICONERROR);
            }
        }
    } catch (...) {
        login->Free();
        throw core::Abort();
    }
    login->Free();
    return ok;
}

void TF_DigitacaoPedido::verificaPedidoTemRoteirizador(int empresa, int pedido, TRetornoPedido& retorno) {
    db::Query q("Data_Base");
    q.SQL().setText("SELECT ID_RETORNO_ROTEIRIZADOR, ID_RETORNO_ROTEIRIZADOR_PEDIDO FROM ORVEK_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"
                    " WHERE SEQUENCIAL_PEDIDO = :PEDIDO AND CODIGO_EMPRESA = :EMPRESA ORDER BY ID_RETORNO_ROTEIRIZADOR_PEDIDO");
    q.ParamByName("PEDIDO") = core::Variant(pedido);
    q.ParamByName("EMPRESA") = core::Variant(empresa);
    q.Open();
    retorno = {};
    if (q.IsEmpty()) return;
    retorno.idRoteirizador = static_cast<int>(q.FieldByName("ID_RETORNO_ROTEIRIZADOR").AsInteger());
    retorno.idRoteirizadorPedido = static_cast<int>(q.FieldByName("ID_RETORNO_ROTEIRIZADOR_PEDIDO").AsInteger());
}

void TF_DigitacaoPedido::MarcaTodosPedidos(int valor) {
    if (!MainTable.Active() || MainTable.IsEmpty()) return;
    std::vector<std::pair<core::Variant, int>> mudancas;
    for (int r : RegistrosMostrados())
        if (view_Pedido->Value(r, "SELECIONA").toInt64() != valor) mudancas.push_back({view_Pedido->Value(r, "SEQUENCIAL_PEDIDO"), valor});
    GravaSelecao(mudancas);
}

void TF_DigitacaoPedido::InverteSelecaoPedidos() {
    if (!MainTable.Active() || MainTable.IsEmpty()) return;
    std::vector<std::pair<core::Variant, int>> mudancas;
    for (int r : RegistrosMostrados())
        mudancas.push_back({view_Pedido->Value(r, "SEQUENCIAL_PEDIDO"), view_Pedido->Value(r, "SELECIONA").toInt64() == 1 ? 0 : 1});
    GravaSelecao(mudancas);
}

// Posts each order's new tick and gives the list its current row back, failure or not.
void TF_DigitacaoPedido::GravaSelecao(const std::vector<std::pair<core::Variant, int>>& mudancas) {
    const db::Bookmark posicao = MainTable.GetBookmark();
    MainTable.DisableControls();
    auto restaura = [&] {
        vSelecao = 0;
        if (MainTable.BookmarkValid(posicao)) MainTable.GotoBookmark(posicao);
        MainTable.EnableControls();
    };
    try {
        for (const auto& [chave, valor] : mudancas) {
            if (!MainTable.Locate("SEQUENCIAL_PEDIDO", chave)) continue;
            vSelecao = 1;
            MainTable.Edit();
            vSelecao = 1;
            MainTable.FieldByName("SELECIONA") = core::Variant(valor);
            MainTable.Post();
        }
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

int TF_DigitacaoPedido::QuantidadePedidosMarcados() const {
    int n = 0;
    for (int r : RegistrosMostrados())
        if (view_Pedido->Value(r, "SELECIONA").toString() == "1") ++n;
    return n;
}

void TF_DigitacaoPedido::CarregaItensPedidos() {
    if (!MainTable.Active() || MainTable.IsEmpty()) {
        Q_ItemPedido.Close();
        return;
    }
    MainTable.DisableControls();
    try {
        LimpaClausulaIn(2);
        std::vector<core::Variant> chaves;
        chaves.reserve(static_cast<std::size_t>(MainTable.RecordCount()));
        db::Field& pedido = MainTable.FieldByName("SEQUENCIAL_PEDIDO");
        for (MainTable.First(); !MainTable.Eof(); MainTable.Next()) chaves.push_back(ChavePedido(pedido.Value()));
        InsereClausulaIn(2, chaves);
        Q_ItemPedido.Close();
        Q_ItemPedido.SQL().setText(SqlItemPedido);
        SubstituiTextoSQL(Q_ItemPedido, "/*FILTRO*/", " AND IT.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 2) ");
        Q_ItemPedido.ParamByName("CODIGO_EMPRESA") = core::Variant(EmpresaSelecionada());
        Q_ItemPedido.Open();
        MainTable.First();
    } catch (...) {
        MainTable.EnableControls();
        throw;
    }
    MainTable.EnableControls();
}

void TF_DigitacaoPedido::B_CancelaClick() {
    if (!MainTable.Active() || MainTable.IsEmpty()) return;
    if (ui::MessageDlg("Deseja cancelar o pedido selecionado ?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    const core::Variant pedido = MainTable.FieldByName("SEQUENCIAL_PEDIDO").Value();
    Q_VerificaBoletimOcorrencia.Close();
    Q_VerificaBoletimOcorrencia.ParamByName("SEQUENCIAL_PEDIDO") = pedido;
    Q_VerificaBoletimOcorrencia.Open();
    if (!Q_VerificaBoletimOcorrencia.IsEmpty()) {
        ui::MessageDlg("Não é possivel Cancelar o Pedido " + pedido.toString() + ", ele esta vinculado ao Boletim de Ocorrencia " +
                           Q_VerificaBoletimOcorrencia.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").AsString(),
                       ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    if (MainTable.FieldByName("CONDICAO_PEDIDO").AsString() != "FATURADO") {
        Cancela_Pedido(pedido.toDouble());
        AtualizaPedidos();
        return;
    }
    Q_Nota_Saida.Close();
    Q_Nota_Saida.ParamByName("SEQUENCIAL_PEDIDO") = pedido;
    Q_Nota_Saida.Open();
    if (Q_Nota_Saida.FieldByName("QUANTIDADE").AsInteger() > 0) {
        ui::MessageDlg("É necessário cancelar a(s) nota(s) referente(s) a este pedido! ", ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    if (ui::MessageDlg("Confirma o cancelamento do pedido?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    Cancela_Pedido(pedido.toDouble());
    AtualizaPedidos();
}

void TF_DigitacaoPedido::Cancela_Pedido(double pedido) {
    TRetornoPedido retorno;
    verificaPedidoTemRoteirizador(static_cast<int>(MainTable.FieldByName("CODIGO_EMPRESA").AsInteger()),
                                  static_cast<int>(MainTable.FieldByName("SEQUENCIAL_PEDIDO").AsInteger()), retorno);
    if (retorno.idRoteirizador > 0 &&
        ui::MessageDlg("O pedido que está tentando cancelar está vinculado ao roteirizador " + std::to_string(retorno.idRoteirizador) +
                           ", deseja realmente cancelar o pedido?",
                       ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        throw core::Abort();
    auto* dialogo = ui::CreateForm<TF_DigitacaoPedidoCancelamento>(nullptr);
    dialogo->pedido = pedido;
    try {
        dialogo->ShowModal();
    } catch (...) {
        dialogo->Free();
        throw;
    }
    dialogo->Free();
}

void TF_DigitacaoPedido::AtualizaPedidos() {
    const core::Variant chave = MainTable.Active() && !MainTable.IsEmpty() ? MainTable.FieldByName("SEQUENCIAL_PEDIDO").Value() : core::Variant();
    MainTable.Close();
    MainTable.Open();
    if (!chave.isNull()) MainTable.Locate("SEQUENCIAL_PEDIDO", chave);
}

namespace {

// The search dialog over a statement; the code chosen becomes the search text.
void PesquisaCodigo(TF_DigitacaoPedido& lista, const std::string& sql) {
    if (lista.Word_Search->CanFocus()) lista.Word_Search->SetFocus();
    core::Variant codigo;
    F_PesquisaGlobal5->Open(sql, 1, codigo, "", pgWordSearch, 1, 2);
    if (codigo.isNullOrEmpty()) return;
    lista.Word_Search->SetText(codigo.toString());
    lista.Word_SearchExit();
}

}  // namespace

void TF_DigitacaoPedido::btnPesquisaClienteClick() {
    const bool razao = Q_Empresa.Active() && Q_Empresa.FieldByName("TIPO_NOME_CLIENTE").AsString() == "R";
    PesquisaCodigo(*this, std::string("SELECT DISTINCT C.CODIGO_CLIENTE \"Código\", ") +
                              (razao ? " C.RAZAO_SOCIAL \"Razão Social\" " : " C.NOME_FANTAZIA \"Nome Fantasia\" ") +
                              "  FROM  ORVEK_FIN.CLIENTE C ");
}

void TF_DigitacaoPedido::btnPesqEquipeVendasClick() {
    PesquisaCodigo(*this, "SELECT DISTINCT EV.CODIGO_EQUIPE_VENDA \"Código\", EV.DESCRICAO \"Descrição\""
                          "  FROM ORVEK_VEN.EQUIPE_VENDA EV"
                          "  JOIN ORVEK_VEN.EQUIPE_VENDA_USUARIO EU ON EU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA AND EU.USERNAME = USER"
                          " ORDER BY EV.DESCRICAO");
}

void TF_DigitacaoPedido::btnPesqRegiaoVendaClick() {
    BuscaPermissaoUsuario();
    const bool todas = Q_VerificaPermissao.FieldByName("VISUALIZAR_PEDIDOS").AsInteger() != 0;
    PesquisaCodigo(*this, std::string("SELECT 0 \"Código\", '< Todas >' \"Nome\" FROM DUAL UNION "
                                      "SELECT DISTINCT R.SEQUENCIAL_REGIAO_VENDA \"Código\", R.NOME \"Nome\" FROM ORVEK_FIN.REGIAO_VENDA R") +
                              (todas ? "" : " JOIN ORVEK_FIN.REGIAO_USUARIO RU ON RU.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA"
                                            " AND RU.USUARIO = USER"));
}

void TF_DigitacaoPedido::Word_SearchExit() {
    const std::string campo = ComboCampo->Text();
    const std::string texto = TiraEspacos(Word_Search->Text());
    // Every lookup binds the code; a text that is no code simply finds nothing.
    auto consulta = [](const std::string& sql, const core::Variant& codigo) {
        db::Query q("Data_Base");
        q.SQL().setText(sql);
        q.ParamByName("CODIGO") = codigo;
        q.Open();
        return q.IsEmpty() ? std::string() : q.Fields(0).AsString();
    };
    if (campo == "Cliente") {
        if (texto.empty()) {
            lblPesquisa->SetCaption("");
            return;
        }
        const bool razao = Q_Empresa.Active() && Q_Empresa.FieldByName("TIPO_NOME_CLIENTE").AsString() == "R";
        lblPesquisa->SetCaption(consulta(std::string("SELECT ") + (razao ? "RAZAO_SOCIAL" : "NOME_FANTAZIA") +
                                             " FROM ORVEK_FIN.CLIENTE WHERE TO_CHAR(CODIGO_CLIENTE) = :CODIGO",
                                         core::Variant(texto)));
    } else if (campo == "Equipe de Venda") {
        lblPesquisa->SetCaption(consulta("SELECT EV.DESCRICAO FROM ORVEK_VEN.EQUIPE_VENDA EV JOIN ORVEK_VEN.EQUIPE_VENDA_USUARIO EU"
                                         " ON EU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA AND EU.USERNAME = USER"
                                         " WHERE TO_CHAR(EV.CODIGO_EQUIPE_VENDA) = :CODIGO",
                                         core::Variant(SomenteNumeros(texto))));
    } else if (campo == "Região de Venda") {
        BuscaPermissaoUsuario();
        if (Q_VerificaPermissao.FieldByName("VISUALIZAR_PEDIDOS").AsInteger() != 0)
            lblPesquisa->SetCaption(consulta("SELECT NOME FROM ORVEK_FIN.REGIAO_VENDA WHERE TO_CHAR(SEQUENCIAL_REGIAO_VENDA) = :CODIGO",
                                             core::Variant(texto)));
        else if (!texto.empty())
            lblPesquisa->SetCaption(consulta("SELECT R.NOME FROM ORVEK_FIN.REGIAO_VENDA R JOIN ORVEK_FIN.REGIAO_USUARIO RU"
                                             " ON RU.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA AND RU.USUARIO = USER"
                                             " WHERE TO_CHAR(R.SEQUENCIAL_REGIAO_VENDA) = :CODIGO",
                                             core::Variant(RegVenda())));
        else
            lblPesquisa->SetCaption("");
    }
}

void TF_DigitacaoPedido::cxButton1Click() {
    if (ui::MessageDlg("Deseja salvar as personalização de filtros da tela?", ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    GravaPreferenciaUsuario(ClassName(), gbSituacoes);
}

void TF_DigitacaoPedido::Registra_Log_Orvek(std::string& log, const std::string& acao, const std::string& formulario) {
    if (RetornaConfiguracao("ATIVA_LOG_AUDITORIA").toInt64() == 0) {
        try {
            db::Query q("Data_Base");
            q.SQL().setText("BEGIN INSERT INTO ORVEK.LOG_ORVEK (USUARIO, DATA, FORM, ACTION, OBSERVACAO)"
                            " VALUES (USER, SYSDATE, :FORM, :ACAO, :OBSERVACAO); COMMIT; END;");
            q.ParamByName("FORM") = core::Variant(formulario);
            q.ParamByName("ACAO") = core::Variant(acao);
            q.ParamByName("OBSERVACAO") = core::Variant(log);
            q.ExecSQL();
        } catch (const core::DatabaseError&) {
            // The audit log never stops the user's work.
        }
    }
    log.clear();
}

namespace {

void ExecutaEComita(const std::string& bloco, std::initializer_list<std::pair<const char*, double>> binds) {
    db::Query q("Data_Base");
    q.SQL().setText(bloco);
    for (const auto& [nome, valor] : binds) q.ParamByName(nome) = core::Variant(valor);
    q.ExecSQL();
}

}  // namespace

void TF_DigitacaoPedido::excluiPedido(double empresa, double pedido) {
    ExecutaEComita("BEGIN DELETE FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P; COMMIT; END;", {{"P", pedido}});
    ExecutaEComita("BEGIN DELETE FROM ORVEK_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = :P; COMMIT; END;", {{"P", pedido}});
    ExecutaEComita("BEGIN DELETE FROM ORVEK_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P AND CODIGO_EMPRESA = :E; COMMIT; END;",
                   {{"P", pedido}, {"E", empresa}});
}

void TF_DigitacaoPedido::excluiIntegracao(double, double pedido) {
    ExecutaEComita("BEGIN DELETE FROM ORVEK_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = :P; COMMIT; END;", {{"P", pedido}});
}

void TF_DigitacaoPedido::excluiPedidoRoteirizador(double empresa, double idRetornoRoteirizadorPedido) {
    ExecutaEComita("BEGIN DELETE FROM ORVEK_VEN.RETORNO_ROTEIRIZADOR_PEDIDO WHERE ID_RETORNO_ROTEIRIZADOR_PEDIDO = :R"
                   " AND CODIGO_EMPRESA = :E; COMMIT; END;",
                   {{"R", idRetornoRoteirizadorPedido}, {"E", empresa}});
}

void TF_DigitacaoPedido::visualizaPedido(bool ativa) { VisualizaPedidoSomente = ativa; }

void TF_DigitacaoPedido::setFiltroDigitacaoPedido(const std::string& tipo) { vFiltro_digitacao_pedido = tipo; }
