// The order header record of the order list: new-order defaults, the posting rules run before
// every post of the header, the delivery-date limit after it, and the reserved invoice number.
#include <cctype>
#include <initializer_list>
#include <utility>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/list/U_DigitacaoPedido.h"
#include "sales/list/U_DigitacaoPedido_Sql.h"

namespace {

using Binds = std::initializer_list<std::pair<const char*, core::Variant>>;

// Runs a statement of the rules with its bound values and leaves it open.
void Abre(db::Query& q, const std::string& texto, Binds binds) {
    // The text goes in first, because the parameters bound next are those of this statement.
    q.SQL().setText(texto);
    for (const auto& [nome, valor] : binds) q.ParamByName(nome) = valor;
    q.Open();
}

// The same for a statement whose conditions were chosen: values it does not name are left out.
void AbreEscolhido(db::Query& q, const std::string& texto, Binds binds) {
    q.SQL().setText(texto);
    for (const auto& [nome, valor] : binds)
        if (auto* p = q.Params().FindParam(nome)) *p = valor;
    q.Open();
}

// Gives the first column of the first row, or a null value when there is no row, so a caller
// cannot tell a missing row from a null column. Further rows are ignored: where several can match,
// the statement's ORDER BY decides which one counts, as with the latest block history of a
// customer.
core::Variant Valor(const std::string& texto, Binds binds) {
    db::Query q("Data_Base");
    Abre(q, texto, binds);
    return q.IsEmpty() ? core::Variant() : q.Fields(0).Value();
}

// Only the presence of a row counts, not its content. A plain `SELECT COUNT(*)` must not be passed
// here: it returns a row even when the count is 0 and would make the answer true.
bool Existe(const std::string& texto, Binds binds) {
    db::Query q("Data_Base");
    Abre(q, texto, binds);
    return !q.IsEmpty();
}

// Runs through a query of its own, at once, and does not report how many rows were touched; a
// DELETE that finds nothing passes silently.
void Executa(const std::string& texto, Binds binds) {
    db::Query q("Data_Base");
    q.SQL().setText(texto);
    for (const auto& [nome, valor] : binds) q.ParamByName(nome) = valor;
    q.ExecSQL();
}

// Shows the reason and then throws, so no code after a call to it runs. Inside
// `MainTableBeforePost` the Abort is what stops the post, and the message is the only explanation
// the user gets.
[[noreturn]] void Recusa(const std::string& texto, ui::MsgDlgType tipo) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    throw core::Abort();
}

// A sequence name as it may be written into "SELECT <name>.NEXTVAL": an identifier, optionally
// qualified by its schema.
bool NomeSequenciaValido(const std::string& nome) {
    if (nome.empty() || nome.size() > 61) return false;
    int partes = 1;
    bool inicio = true;
    // `inicio` is true while a part has no character yet. "Orvek_Ven.SQ_Pedido" passes with two
    // parts. "A..B" fails at the second dot, "SQ." fails at the end because the last part is
    // empty, "1SQ" fails at its first character, and "A.B.C" fails with three parts.
    for (char c : nome) {
        if (c == '.') {
            if (inicio) return false;
            ++partes;
            inicio = true;
            continue;
        }
        // The cast is needed because `std::isalpha` and `std::isdigit` are undefined for negative
        // values, which accented letters have where `char` is signed.
        const bool letra = std::isalpha(static_cast<unsigned char>(c));
        if (inicio && !letra) return false;
        if (!letra && !std::isdigit(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#') return false;
        inicio = false;
    }
    return !inicio && partes <= 2;
}

}  // namespace

// Makes the local check available outside this unit, so that a sequence name can be tested
// elsewhere by the same rule that the insert applies.
bool SequenciaPedidoValida(const std::string& nome) { return NomeSequenciaValido(nome); }

void TF_DigitacaoPedido::MainTableNewRecord() {
    // The editor enables its agent-code edit for a new order; nothing here without an editor.
    if (F_DigitacaoPedidoDetalhe && F_DigitacaoPedidoDetalhe->NovoRegistro) F_DigitacaoPedidoDetalhe->NovoRegistro();
}

// Fills a new order with its defaults. The key is obtained first, since the later steps store it,
// and the sales region is checked after that, so an insert aborted for a bad region has already
// asked for its number. An exception on the way leaves the remaining fields unset.
void TF_DigitacaoPedido::MainTableAfterInsert() {
    Log.clear();
    auto campo = [this](const char* nome) -> db::Field& { return MainTable.FieldByName(nome); };
    const core::Variant empresa(EmpresaSelecionada());
    // The sequence can be set per company. When the parameter gives no text, the general sequence
    // on the next line is used.
    std::string sequencia = TiraEspacos(Valor("SELECT SQ_PEDIDO FROM ORVEK_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", {{"E", empresa}}).toString());
    if (sequencia.empty()) sequencia = "Orvek_Ven.SQ_Pedido";
    vExibirQtdeNegociadaMixProduto = 0;
    vQtdeNegociadaPorItem = 0;
    // The name comes from a table and is written into the statement: only an identifier goes.
    if (!NomeSequenciaValido(sequencia))
        throw core::Exception("O nome da sequência de pedidos \"" + sequencia +
                              "\" informado nos parâmetros comerciais não é válido! Verifique o parâmetro SQ_PEDIDO.");
    const double chave = ProximaSequencia(sequencia);
    campo("SEQUENCIAL_PEDIDO") = core::Variant(chave);
    campo("CODIGO_EMPRESA") = empresa;
    campo("USUARIO_DIGITACAO") = core::Variant(RetornaUsuario());
    const std::string regiao = RegVenda();
    double numeroRegiao = 0;
    // `std::stod` throws when the text does not begin with a number or the number is out of range,
    // so "" and "abc" both end in the warning. The later cast drops a fraction: "12.7" is stored
    // as region 12.
    try {
        numeroRegiao = std::stod(regiao);
    } catch (const std::exception&) {
        ui::MessageDlg("O valor \"" + regiao + "\" não é numérico! A pesquisa por \"Região de Venda\" aceita somente números.",
                       ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    campo("SEQUENCIAL_REGIAO_VENDA") = core::Variant(static_cast<std::int64_t>(numeroRegiao));
    if (vFiltro_digitacao_pedido == "E") {
        const std::string equipe = EqpVenda();
        // An empty code and "0" both mean that no team is selected. The "-" set as description is
        // a placeholder: `MainTableBeforePost` puts in the real one after checking the team.
        if (!equipe.empty() && equipe != "0") {
            campo("CODIGO_EQUIPE_VENDA") = core::Variant(equipe);
            campo("ID_EQUIPE_VENDA") =
                Valor("SELECT ID_EQUIPE_VENDA FROM ORVEK_VEN.EQUIPE_VENDA WHERE CODIGO_EQUIPE_VENDA = :C", {{"C", core::Variant(equipe)}});
            campo("DESCRICAO_EQUIPE_VENDA") = core::Variant("-");
        }
    }
    // The server's clock is read once and used for both values, so the arrival date and the
    // creation time cannot fall on different days around midnight.
    const core::DateTime agora = RetornaDataServidor();
    const core::DateTime hoje = core::DateOf(agora);
    campo("MERCADO") = core::Variant("I");
    campo("SITUACAO") = core::Variant("A");
    campo("DATA_CHEGADA") = core::Variant(hoje);
    campo("CRIACAO") = core::Variant(agora);
    core::DateTime inicio = hoje;
    // The issue date is the later of today and the date typed in `Data`. With today at 10 March, a
    // typed 15 March gives 15 March and a typed 1 March gives 10 March. Text that is not a date
    // counts as today, which is set again here in case the failed conversion changed `inicio`.
    if (!core::TryStrToDate(Data->Text(), inicio)) inicio = hoje;
    campo("DATA_EMISSAO") = core::Variant(hoje < inicio ? inicio : hoje);
    campo("PERCENTUAL_FATURAMENTO") = core::Variant(0);
    campo("PERCENTUAL_RECEBIMENTO") = core::Variant(0);
    // The visible order number starts out equal to the key.
    campo("NUMERO_PEDIDO") = core::Variant(chave);
    campo("ORDEM_CARREGAMENTO") = core::Variant(0);
    campo("REGIAO_VENDA") = core::Variant(lblPesquisa->Caption());
    campo("TIPO_FRETE") = core::Variant("C");
    // These start at 0 instead of null. `MainTableBeforePost` later compares several of them as
    // numbers, for instance `DISTRIBUICAO_REDE` against its old value.
    for (const char* n : {"DESCONTO_PROMOCIONAL", "DESCONTO_ESPECIAL", "DESCONTO_DUPLICATA", "PEDIDO_PLATAFORMA", "VALOR_FRETE",
                          "DISTRIBUICAO_REDE", "FECHADO", "COBRAR_FRETE_VENDA", "REENTREGA"})
        campo(n) = core::Variant(0);
    campo("SITUACAO_PED") = core::Variant("Incompleto");
    campo("CODIGO_MODALIDADE_FRETE") = Q_Empresa.FieldByName("CODIGO_MODALIDADE_FRETE").Value();
    campo("DESCRICAO_CARTAO_SITUACAO") = core::Variant("Aguardando geração do link.");
    MarcaOrigemRefaturamento();
    // Written at once, outside the header's transaction: it stays when the order is abandoned.
    if (v_controla_numeracao_pedido == 1)
        Executa(digitacao_pedido_sql::Q_OcorrenciaPedido, {{"SEQUENCIAL_PEDIDO", core::Variant(chave)}, {"CODIGO_EMPRESA", empresa}});
    verificaPedidoPedentes();
    verificaPedidoEntregaFutura();
}

// Arms the rules again: while `vSelecao` is not 0, both the checks before a post and the work
// after it are skipped.
void TF_DigitacaoPedido::MainTableBeforeEdit() { vSelecao = 0; }

// Used at insert and again in each checked post, ahead of a rule that reads `ORIGEM`. When
// `origem` is not "BO" the field keeps the value it has.
void TF_DigitacaoPedido::MarcaOrigemRefaturamento() {
    if (origem == "BO") MainTable.FieldByName("ORIGEM") = core::Variant("R");
}

void TF_DigitacaoPedido::MainTableAfterCancel() {
    // A notes row still being edited is cancelled first; only then are the cached changes of the
    // whole set discarded.
    if (Q_Observacoes.Active() && Q_Observacoes.State() != db::DataSetState::Browse) Q_Observacoes.Cancel();
    if (Q_Observacoes.Active()) Q_Observacoes.CancelUpdates();
}

// Frees the invoice number reserved for the order, so that no reservation is left behind for an
// order being deleted.
void TF_DigitacaoPedido::MainTableBeforeDelete() {
    Executa("DELETE FROM ORVEK_MAT.INUTILIZACAO_NFE WHERE SEQUENCIAL_PEDIDO = :P", {{"P", MainTable.FieldByName("SEQUENCIAL_PEDIDO").Value()}});
}

// Replaces the order's reservation: the old one is deleted, then the current number is inserted.
// Saving the same number twice therefore leaves one row, and a number that is empty or 0 just
// gives up the reservation.
void TF_DigitacaoPedido::geraRegistroNumeroReservado() {
    const core::Variant pedido = MainTable.FieldByName("SEQUENCIAL_PEDIDO").Value();
    const core::Variant numero = MainTable.FieldByName("NUMERO_RESERVADO_NOTA").Value();
    const core::Variant serie = MainTable.FieldByName("SERIE_RESERVADO_NOTA").Value();
    Executa("DELETE FROM ORVEK_MAT.INUTILIZACAO_NFE WHERE SEQUENCIAL_PEDIDO = :P", {{"P", pedido}});
    if (numero.isNullOrEmpty() || numero.toDouble() == 0) return;
    // Looks for the same series and number held by another order. The `MOTIVO` found there becomes
    // the explanation in the refusal.
    core::Variant motivo = Valor(
        "SELECT MOTIVO FROM ORVEK_MAT.INUTILIZACAO_NFE WHERE SERIE = :S AND NUMERO_INICIAL = :N AND SEQUENCIAL_PEDIDO <> :P",
        {{"S", serie}, {"N", numero}, {"P", pedido}});
    if (!motivo.isNull())
        Recusa("Numeração de Nota Fiscal Reservada não permitida! " + motivo.toString() + "! Verifique!", ui::MsgDlgType::Warning);
    // The reservation covers a single number, so :N fills both ends of the range: number 1500 is
    // stored as 1500 to 1500. The text bound to :M is what another order is shown when it asks for
    // this number.
    Executa("INSERT INTO ORVEK_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO, USUARIO_CRIACAO,"
            " DATA_CRIACAO, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO)"
            " VALUES (ORVEK_MAT.SQ_INUTILIZACAO_NFE.NEXTVAL, :S, :N, :N, :M, USER, SYSDATE, :E, :P)",
            {{"S", serie},
             {"N", numero},
             {"M", core::Variant("Numeração Reservada para o Pedido " + pedido.toString())},
             {"E", MainTable.FieldByName("CODIGO_EMPRESA").Value()},
             {"P", pedido}});
}

// Checks and completes the header before each post. A refusal is an Abort, so the first broken
// rule ends the run. The order of the steps matters: region, team, price table and payment
// condition keys are worked out from what the user entered, and the checks after them read those
// keys. A new rule belongs after the step that sets the fields it uses.
void TF_DigitacaoPedido::MainTableBeforePost() {
    if (vSelecao != 0 || validarGravacaoPedido != 1) return;
    // Without an open editor a default-built one takes its place, so the rules can read and write
    // `ed` without testing for null. What they write to it is gone when the method returns.
    TEditorCabecalho semEditor;
    TEditorCabecalho& ed = F_DigitacaoPedidoDetalhe ? *F_DigitacaoPedidoDetalhe : semEditor;
    if (ed.LeControles) ed.LeControles();
    // Whatever the rules decide, refused or not, the editor shows it.
    struct Mostra {
        TEditorCabecalho& ed;
        // Runs on a normal return and also while an Abort from a refusal is passing through. A
        // destructor does not let exceptions out by default, so an error thrown by
        // `MostraControles` would end the program.
        ~Mostra() {
            if (ed.MostraControles) ed.MostraControles();
        }
    } mostra{ed};
    auto f = [this](const char* nome) -> db::Field& { return MainTable.FieldByName(nome); };
    auto v = [this](const char* nome) { return MainTable.FieldByName(nome).Value(); };
    // Compares the texts of the current and the old value, so two values that print alike count as
    // unchanged whatever their types.
    auto mudou = [this](const char* nome) {
        db::Field& c = MainTable.FieldByName(nome);
        return c.Value().toString() != c.OldValue().toString();
    };
    const bool inserindo = MainTable.State() == db::DataSetState::Insert;
    const bool editando = MainTable.State() == db::DataSetState::Edit;
    const bool modoRegiao = vFiltro_digitacao_pedido == "R";
    const bool modoEquipe = vFiltro_digitacao_pedido == "E";
    // The permissions are loaded on first use. A user without a permission row gets 0 for both
    // rights, which leads to the strictest region checks below.
    if (!Q_VerificaPermissao.Active()) BuscaPermissaoUsuario();
    const std::int64_t visualizarPedidos = Q_VerificaPermissao.IsEmpty() ? 0 : Q_VerificaPermissao.FieldByName("VISUALIZAR_PEDIDOS").AsInteger();
    const std::int64_t visualizarRegioes = Q_VerificaPermissao.IsEmpty() ? 0 : Q_VerificaPermissao.FieldByName("VISUALIZAR_REGIOES").AsInteger();
    if (!Q_Parametros.Active()) Q_Parametros.Open();
    const core::Variant usuario(RetornaUsuario());

    // The category must be active.
    if ((inserindo || mudou("SEQUENCIAL_CATEGORIA_PEDIDO")) && !CategoriaPedidoAtiva(f("SEQUENCIAL_CATEGORIA_PEDIDO").AsFloat()))
        throw core::Abort();
    // Freight paid by the customer for modalities 1, 2 and 4.
    const std::int64_t modalidade = f("CODIGO_MODALIDADE_FRETE").AsInteger();
    f("TIPO_FRETE") = core::Variant(modalidade == 1 || modalidade == 2 || modalidade == 4 ? "F" : "C");
    // A new category needs an ICMS group for every product of the order.
    if (editando && !f("SEQUENCIAL_CATEGORIA_PEDIDO").IsNull() && mudou("SEQUENCIAL_CATEGORIA_PEDIDO")) {
        db::Query q("Data_Base");
        // TEM counts the entries of the product's ICMS group for the order's destination and the
        // new category. A product without a group matches nothing and also gets 0; the LEFT JOIN
        // keeps it in the list so that it can be reported.
        Abre(q,
             "SELECT PR.CODIGO_PRODUTO, PR.DESCRICAO, G.CODIGO,"
             " (SELECT COUNT(*) FROM ORVEK_VEN.ITEM_GRUPO_ICMS IG WHERE IG.ID_GRUPO_ICMS = PR.ID_GRUPO_ICMS"
             "   AND IG.DESTINO = :DESTINO AND IG.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA) TEM"
             " FROM ORVEK_VEN.ITEM_PEDIDO IT JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
             " LEFT JOIN ORVEK_VEN.GRUPO_ICMS G ON G.ID_GRUPO_ICMS = PR.ID_GRUPO_ICMS"
             " WHERE IT.SEQUENCIAL_PEDIDO = :PEDIDO ORDER BY IT.SEQUENCIAL_ITEM_PEDIDO",
             {{"DESTINO", v("CODIGO_REGIAO_UF")}, {"CATEGORIA", v("SEQUENCIAL_CATEGORIA_PEDIDO")}, {"PEDIDO", v("SEQUENCIAL_PEDIDO")}});
        std::string faltam, grupo;
        for (q.First(); !q.Eof(); q.Next()) {
            grupo = q.FieldByName("CODIGO").AsString();
            if (q.FieldByName("TEM").AsInteger() > 0) continue;
            if (!faltam.empty()) faltam += "\r";
            // All products lacking an entry are collected before refusing, one per line with the
            // description cut to 20 bytes, so the user can correct them in one go.
            faltam += q.FieldByName("CODIGO_PRODUTO").AsString() + " " + q.FieldByName("DESCRICAO").AsString().substr(0, 20);
        }
        if (!faltam.empty()) {
            ui::MessageBox("Operação cancelada! Os seguintes itens não possuem grupo de icms informado para a categoria " +
                               f("SEQUENCIAL_CATEGORIA_PEDIDO").AsString() + " e destino " + f("CODIGO_REGIAO_UF").AsString() +
                               "\rGrupo ICMS: " + grupo + "\rProdutos: \r" + faltam,
                           Caption(), ui::MB_ICONWARNING);
            throw core::Abort();
        }
    }
    // Postal code and city of the customer's entity and of the customer.
    if (!f("CODIGO_CLIENTE").IsNull()) {
        // The checks follow the chain from postal code to city to IBGE code, and each message
        // names the first missing link. The statements use LEFT JOIN for these steps, so a broken
        // link arrives as a null field and not as a missing row. An empty result passes, and with
        // several rows the last one is checked.
        auto confereCep = [](db::Query& q, const std::string& semCep, const std::string& semCidade) {
            if (q.IsEmpty()) return;
            q.Last();
            if (q.FieldByName("CEP").IsNull()) Recusa(semCep, ui::MsgDlgType::Warning);
            if (q.FieldByName("ID_CIDADE").IsNull())
                Recusa(semCidade + q.FieldByName("CEP").AsString(), ui::MsgDlgType::Warning);
            if (q.FieldByName("CODIGO_MUNICIPIO_IBGE").IsNull())
                Recusa("Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\rCidade: " +
                           q.FieldByName("ID_CIDADE").AsString() + " - " + q.FieldByName("NOME").AsString(),
                       ui::MsgDlgType::Warning);
        };
        db::Query entidade("Data_Base");
        Abre(entidade,
             "SELECT E.CEP, CE.CODIGO_CIDADE ID_CIDADE, CI.DESCRICAO NOME, CI.CODIGO_MUNICIPIO_IBGE FROM ORVEK_VEN.ENTIDADE E"
             " JOIN ORVEK_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE"
             " LEFT JOIN ORVEK_FIN.CEP CE ON CE.CEP = E.CEP LEFT JOIN ORVEK_FIN.CIDADE CI ON CI.ID_CIDADE = CE.CODIGO_CIDADE"
             " WHERE E.CODIGO_ENTIDADE = :CLIENTE",
             {{"CLIENTE", v("CODIGO_CLIENTE")}});
        confereCep(entidade, "Verifique o cadastro de entidade!\rCEP da entidade do cliente não informado!",
                   "Verifique o cadastro de CEP!\rCidade não informada para o CEP da entidade do cliente!\rCEP: ");
        db::Query cliente("Data_Base");
        Abre(cliente,
             "SELECT C.CEP, CE.CODIGO_CIDADE ID_CIDADE, CI.DESCRICAO NOME, CI.CODIGO_MUNICIPIO_IBGE FROM ORVEK_FIN.CLIENTE C"
             " LEFT JOIN ORVEK_FIN.CEP CE ON CE.CEP = C.CEP LEFT JOIN ORVEK_FIN.CIDADE CI ON CI.ID_CIDADE = CE.CODIGO_CIDADE"
             " WHERE C.CODIGO_CLIENTE = :CLIENTE",
             {{"CLIENTE", v("CODIGO_CLIENTE")}});
        confereCep(cliente, "Verifique o detalhe do cliente no cadastro de entidade!\rCEP do cliente não informado!",
                   "Verifique o cadastro de CEP!\rCidade não informada para o CEP do cliente!\rCEP: ");
    }
    // The customer's region when the order has none.
    if (f("SEQUENCIAL_REGIAO_VENDA").IsNull() || f("SEQUENCIAL_REGIAO_VENDA").AsFloat() == 0) {
        // Must run before the region rules further down, which read the field filled here. With no
        // region on the customer either, the order is refused.
        core::Variant regiao = Valor("SELECT SEQUENCIAL_REGIAO_VENDA FROM ORVEK_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C", {{"C", v("CODIGO_CLIENTE")}});
        if (regiao.isNullOrEmpty())
            Recusa(" Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o cliente ou informe uma região \r"
                   " na tela de seleção de pedidos.",
                   ui::MsgDlgType::Information);
        f("SEQUENCIAL_REGIAO_VENDA") = regiao;
    }
    // Reserved invoice number.
    if (ed.painelNumeroReservadoVisivel) {
        // The series is tested first because the reservation written next stores number and series
        // together. A series without a number is accepted and reserves nothing.
        if (f("NUMERO_RESERVADO_NOTA").AsFloat() > 0 && f("SERIE_RESERVADO_NOTA").IsNull())
            Recusa("O Campo Número Nota  Fiscal Reservado foi preenchido e o campo série está vazio! Por Favor Verifique!",
                   ui::MsgDlgType::Warning);
        geraRegistroNumeroReservado();
    }
    // Region allowed for the user.
    if (modoRegiao) {
        // A user who may see the orders only needs the region to exist; others must have it
        // assigned to them in `REGIAO_USUARIO`.
        const bool ok = visualizarPedidos != 0
                            ? Existe("SELECT 1 FROM ORVEK_FIN.REGIAO_VENDA WHERE SEQUENCIAL_REGIAO_VENDA = :R", {{"R", v("SEQUENCIAL_REGIAO_VENDA")}})
                            : Existe("SELECT 1 FROM ORVEK_FIN.REGIAO_USUARIO WHERE SEQUENCIAL_REGIAO_VENDA = :R AND USUARIO = USER",
                                     {{"R", v("SEQUENCIAL_REGIAO_VENDA")}});
        if (!ok) Recusa("Região de Venda não permitida para o usuário! ", ui::MsgDlgType::Error);
    }
    // Outside team mode the key is cleared, so no team remains from an earlier mode. In team mode
    // it is set again from the team code.
    if (!modoEquipe) f("ID_EQUIPE_VENDA") = core::Variant();
    if (modoEquipe) {
        if (f("CODIGO_EQUIPE_VENDA").IsNull())
            Recusa("Atenção! É Obrigatório informar a Equipe de Venda. Por favor verifique.", ui::MsgDlgType::Information);
        db::Query eq("Data_Base");
        // The join on the logged-in user answers two questions at once: whether the team exists
        // and whether the user belongs to it. The refusal below therefore names both causes.
        Abre(eq,
             "SELECT EV.ID_EQUIPE_VENDA, EV.DESCRICAO FROM ORVEK_VEN.EQUIPE_VENDA EV"
             " JOIN ORVEK_VEN.EQUIPE_VENDA_USUARIO EU ON EU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA AND EU.USERNAME = USER"
             " WHERE EV.CODIGO_EQUIPE_VENDA = :C",
             {{"C", v("CODIGO_EQUIPE_VENDA")}});
        if (eq.IsEmpty())
            Recusa("O usuário \"" + RetornaUsuario() + "\" não possui permissão de cadastro de pedidos\rna Equipe de Venda informada ou a "
                   "equipe de venda não existe.\r\rInforme uma Equipe de Venda válida!",
                   ui::MsgDlgType::Information);
        f("ID_EQUIPE_VENDA") = eq.FieldByName("ID_EQUIPE_VENDA").Value();
        f("DESCRICAO_EQUIPE_VENDA") = eq.FieldByName("DESCRICAO").Value();
        // The agent must be a member of that same team. The team code is bound as text, hence the
        // `TO_CHAR` on the column side of the comparison.
        if (!Existe("SELECT 1 FROM ORVEK_VEN.EQUIPE_VENDA_MEMBRO M"
                    " JOIN ORVEK_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA"
                    " JOIN ORVEK_VEN.EQUIPE_VENDA_USUARIO EU ON EU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA AND EU.USERNAME = USER"
                    " JOIN ORVEK_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = M.CODIGO_REPRESENTANTE"
                    " JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE"
                    " WHERE E.CODIGO_ENTIDADE = :AGENTE AND TO_CHAR(EV.CODIGO_EQUIPE_VENDA) = :EQUIPE",
                    {{"AGENTE", v("CODIGO_ENTIDADE_REPRESENTANTE")}, {"EQUIPE", core::Variant(f("CODIGO_EQUIPE_VENDA").AsString())}}))
            Recusa("Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !", ui::MsgDlgType::Warning);
    }
    codigo_agente = f("CODIGO_REPRESENTANTE").AsFloat();
    // A blocked customer (latest block history row) buys only by card.
    if (f("TIPO_ESPECIE_COBRANCA").AsString() != "CT") {
        // Only the newest row decides, with the higher id winning on equal dates. A "B" from 1
        // March followed by another type on 5 March no longer blocks, and a customer without
        // history passes.
        core::Variant tipo = Valor("SELECT TIPO FROM ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE = :C"
                                   " ORDER BY DATA DESC, ID_HISTORICO_BLOQUEIO DESC",
                                   {{"C", v("CODIGO_CLIENTE")}});
        if (tipo.toString() == "B") Recusa("Não é possível realizar esta operação com um Cliente Bloqueado!", ui::MsgDlgType::Error);
    }
    if (!Existe("SELECT 1 FROM ORVEK_FIN.CLIENTE_REPRESENTANTE WHERE CODIGO_CLIENTE = :C AND CODIGO_REPRESENTANTE = :R",
                {{"C", v("CODIGO_CLIENTE")}, {"R", v("CODIGO_REPRESENTANTE")}}))
        Recusa("Esse Cliente não é deste Representante!", ui::MsgDlgType::Error);
    // Price table key from its number.
    {
        // With decentralized tables the number is looked up only within the selected company.
        // Otherwise the lowest key with that number is taken, whatever its company. An unknown
        // number is stored as key 0.
        const bool descentralizada = Q_Parametros.FieldByName("TABELA_PRECO_DESCENTRALIZADA").AsInteger() == 1;
        core::Variant tabela =
            descentralizada
                ? Valor("SELECT SEQUENCIAL_TABELA_PRECO FROM ORVEK_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :N AND CODIGO_EMPRESA = :E"
                        " ORDER BY SEQUENCIAL_TABELA_PRECO",
                        {{"N", v("NUMERO_TABELA")}, {"E", core::Variant(EmpresaSelecionada())}})
                : Valor("SELECT SEQUENCIAL_TABELA_PRECO FROM ORVEK_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :N ORDER BY SEQUENCIAL_TABELA_PRECO",
                        {{"N", v("NUMERO_TABELA")}});
        f("SEQUENCIAL_TABELA_PRECO") = tabela.isNull() ? core::Variant(0) : tabela;
    }
    {
        // The latest occurrence by date gives the state of the table; anything but "B" passes,
        // including no occurrence at all. It depends on the key set just above.
        core::Variant situacao = Valor("SELECT SITUACAO FROM ORVEK_VEN.OCORRENCIA_TABELA_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T"
                                       " AND DATA = (SELECT MAX(DATA) FROM ORVEK_VEN.OCORRENCIA_TABELA_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T)",
                                       {{"T", v("SEQUENCIAL_TABELA_PRECO")}});
        if (situacao.toString() == "B") Recusa("Não é possível realizar esta operação com uma Tabela Bloqueada!", ui::MsgDlgType::Error);
    }
    // Applies while the editor's table button is enabled; `MainTableAfterPost` turns that off,
    // after which the table is no longer checked here. A link to either the agent or the customer
    // is enough.
    if (ed.botaoTabelaPrecoHabilitado && (inserindo || editando)) {
        const bool doAgente = Existe("SELECT 1 FROM ORVEK_VEN.TABELA_PRECO_REPRESENTANTE WHERE SEQUENCIAL_TABELA_PRECO = :T AND CODIGO_REPRESENTANTE = :R",
                                     {{"T", v("SEQUENCIAL_TABELA_PRECO")}, {"R", v("CODIGO_REPRESENTANTE")}});
        const bool doCliente = Existe("SELECT 1 FROM ORVEK_FIN.CLIENTE_TABELA_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T AND CODIGO_CLIENTE = :C",
                                      {{"T", v("SEQUENCIAL_TABELA_PRECO")}, {"C", v("CODIGO_CLIENTE")}});
        if (!doAgente && !doCliente) Recusa("Essa Tabela de Preço não pertence a este Representante!", ui::MsgDlgType::Warning);
    }
    // An unknown code gives a null key. It is not refused here, but the next check finds no row
    // for null and refuses it.
    f("SEQUENCIAL_CONDICAO_PAGAMENTO") = Valor("SELECT SEQUENCIAL_CONDICAO_PAGAMENTO FROM ORVEK_VEN.CONDICAO_PAGAMENTO WHERE CODIGO_CONDICAO_PAGAMENTO = :C",
                                               {{"C", v("CODIGO_CONDICAO_PAGAMENTO")}});
    // The condition is allowed through the customer's situation, not directly. A row with no
    // company holds for all of them, and a condition without instalments does not count.
    if (!Existe("SELECT 1 FROM ORVEK_FIN.CONDICAO_SITUACAO CS JOIN ORVEK_FIN.CLIENTE C ON C.SITUACAO = CS.SITUACAO"
                " WHERE C.CODIGO_CLIENTE = :CLIENTE AND CS.SEQUENCIAL_CONDICAO_PAGAMENTO = :CONDICAO"
                " AND (CS.CODIGO_EMPRESA IS NULL OR CS.CODIGO_EMPRESA = :EMPRESA)"
                " AND EXISTS (SELECT 1 FROM ORVEK_VEN.PARCELA_CONDICAO PC WHERE PC.SEQUENCIAL_CONDICAO_PAGAMENTO = CS.SEQUENCIAL_CONDICAO_PAGAMENTO)",
                {{"CLIENTE", v("CODIGO_CLIENTE")}, {"CONDICAO", v("SEQUENCIAL_CONDICAO_PAGAMENTO")}, {"EMPRESA", v("CODIGO_EMPRESA")}}))
        Recusa("Esta Condição de Pagamento não é autorizada para este Cliente!", ui::MsgDlgType::Error);
    if (!Existe("SELECT 1 FROM ORVEK_VEN.PARCELA_CONDICAO WHERE SEQUENCIAL_CONDICAO_PAGAMENTO = :C", {{"C", v("SEQUENCIAL_CONDICAO_PAGAMENTO")}}))
        Recusa("Esta Condição de Pagamento não possui parcelas cadastradas !", ui::MsgDlgType::Error);
    // Each price type has its own proof: 'CA' needs the condition listed for the table, 'CO' needs
    // at least one item price under it, and 'UN' accepts any condition. Other types match nothing
    // and are refused.
    if (!Existe("SELECT 1 FROM ORVEK_VEN.TABELA_PRECO TP WHERE TP.NUMERO_TABELA = :N"
                " AND ((TP.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM ORVEK_VEN.TABELA_PRECO_CONDICAO TC"
                "        WHERE TC.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = :C))"
                "   OR (TP.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_PRECO IP"
                "        WHERE IP.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_PRECO AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = :C))"
                "   OR TP.TIPO_PRECO = 'UN')",
                {{"N", v("NUMERO_TABELA")}, {"C", v("SEQUENCIAL_CONDICAO_PAGAMENTO")}}))
        Recusa("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !", ui::MsgDlgType::Warning);
    // Checked only while the parameter is 0. The species must be permitted for the payment
    // condition and also be linked to the customer or to the agent; `especie_pagamento_cliente` in
    // the editor decides which of these two links is required.
    if (Q_Parametros.FieldByName("BUSCA_ESPECIE_COBRANCA_VENDA").AsInteger() == 0) {
        const core::Variant especie = v("ID_ESPECIE_COBRANCA"), condicao = v("SEQUENCIAL_CONDICAO_PAGAMENTO");
        const bool permitida = Valor("SELECT ORVEK_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(:S, :C) FROM DUAL",
                                     {{"S", especie}, {"C", condicao}})
                                   .toInt64() == 1;
        if (ed.especie_pagamento_cliente != 0) {
            if (!Existe("SELECT 1 FROM ORVEK_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :C AND ID_ESPECIE_COBRANCA = :S",
                        {{"C", v("CODIGO_CLIENTE")}, {"S", especie}}) ||
                !permitida)
                Recusa("Essa Espécie Cobrança não é autorizada para este Cliente ou não permitida para a Condição de Pagamento!",
                       ui::MsgDlgType::Error);
        } else if (!Existe("SELECT 1 FROM ORVEK_FIN.ESPECIE_COBRANCA_REPRES WHERE CODIGO_REPRESENTANTE = :R AND ID_ESPECIE_COBRANCA = :S",
                           {{"R", v("CODIGO_REPRESENTANTE")}, {"S", especie}}) ||
                   !permitida) {
            Recusa("Essa Espécie Cobrança não é desse Representante ou não permitida para a Condição de Pagamento!", ui::MsgDlgType::Error);
        }
    }
    if (modoRegiao) {
        const core::Variant regiao = v("SEQUENCIAL_REGIAO_VENDA");
        // A region without any species listed accepts all of them; once it has a list, the order's
        // species must be on it.
        if (Existe("SELECT 1 FROM ORVEK_FIN.REGIAO_ESPECIE_COBRANCA WHERE SEQUENCIAL_REGIAO_VENDA = :R", {{"R", regiao}}) &&
            !Existe("SELECT 1 FROM ORVEK_FIN.REGIAO_ESPECIE_COBRANCA WHERE SEQUENCIAL_REGIAO_VENDA = :R AND ID_ESPECIE_COBRANCA = :S",
                    {{"R", regiao}, {"S", v("ID_ESPECIE_COBRANCA")}}))
            Recusa("Espécie de Cobrança não permitida para esta Região de Venda! ", ui::MsgDlgType::Error);
        auto agenteNaRegiao = [&] {
            return Existe("SELECT 1 FROM ORVEK_FIN.REGIAO_REPRESENTANTE RR JOIN ORVEK_FIN.REPRESENTANTE R"
                          " ON R.CODIGO_REPRESENTANTE = RR.CODIGO_REPRESENTANTE JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE"
                          " WHERE RR.SEQUENCIAL_REGIAO_VENDA = :R AND E.CODIGO_ENTIDADE = :A",
                          {{"R", regiao}, {"A", v("CODIGO_ENTIDADE_REPRESENTANTE")}});
        };
        auto regiaoDoUsuario = [&] {
            return Existe("SELECT 1 FROM ORVEK_FIN.REGIAO_USUARIO WHERE SEQUENCIAL_REGIAO_VENDA = :R AND USUARIO = TRIM(USER)", {{"R", regiao}});
        };
        // The lambdas query only when the conditions before them hold. A user who sees orders
        // needs the agent to belong to the region, and needs the region assigned only without the
        // right to see all regions. A user who does not see orders needs both, and gets one
        // message for either failure.
        if (visualizarPedidos != 0 && !agenteNaRegiao())
            Recusa("Este agente não é permitido para a região do cliente!", ui::MsgDlgType::Information);
        if (visualizarPedidos != 0 && visualizarRegioes == 0 && !regiaoDoUsuario())
            Recusa("Região de Venda não permitida para o usuário!\rUsuário sem permissão de visualizar todas as regiões de venda",
                   ui::MsgDlgType::Information);
        if (visualizarPedidos == 0 && (!agenteNaRegiao() || !regiaoDoUsuario()))
            Recusa("Este não é um agente válido ou \rRegião de Venda não permitida para o usuário! ", ui::MsgDlgType::Information);
    }
    // Category allowed for the agent or the customer, and for the order's company.
    {
        const std::int64_t filtro = Q_Parametros.FieldByName("FILTRO_CATEGORIA_PEDIDO").AsInteger();
        // `PERMISSAO_EMPRESA` 0 opens the category to all companies and 1 requires a row for the
        // order's company; any other value lets none through.
        const std::string empresa = " AND (CAT.PERMISSAO_EMPRESA = 0 OR (CAT.PERMISSAO_EMPRESA = 1 AND EXISTS (SELECT 1 FROM"
                                    " ORVEK_VEN.CATEGORIA_PEDIDO_EMPRESA CE WHERE CE.SEQUENCIAL_CATEGORIA_PEDIDO = CAT.SEQUENCIAL_CATEGORIA_PEDIDO"
                                    " AND CE.CODIGO_EMPRESA = :EMPRESA)))";
        const std::string doAgente = "EXISTS (SELECT 1 FROM ORVEK_VEN.CATEGORIA_PEDIDO_REPRESENTANTE CR WHERE"
                                     " CR.SEQUENCIAL_CATEGORIA_PEDIDO = CAT.SEQUENCIAL_CATEGORIA_PEDIDO AND CR.CODIGO_REPRESENTANTE = :AGENTE)";
        const std::string doCliente = "EXISTS (SELECT 1 FROM ORVEK_VEN.CATEGORIA_PEDIDO_CLIENTE CC WHERE"
                                      " CC.SEQUENCIAL_CATEGORIA_PEDIDO = CAT.SEQUENCIAL_CATEGORIA_PEDIDO AND CC.CODIGO_CLIENTE = :CLIENTE)";
        std::string condicao, mensagem;
        if (filtro == 0) {
            condicao = doAgente;
            mensagem = "Categoria de Pedido inválida para o Agente ou não permitida para a empresa do  Pedido!";
        } else if (filtro == 1) {
            condicao = doCliente;
            mensagem = "Categoria de Pedido inválida para o Cliente ou não permitida para a empresa do  Pedido!";
        } else {
            // 2 and 3, and any value the parameter should not hold, take either.
            condicao = "(" + doAgente + " OR " + doCliente + ")";
            mensagem = "Categoria de Pedido inválida para o Agente/Cliente! ou não permitida para a empresa do  Pedido!";
        }
        db::Query q("Data_Base");
        // The condition may lack one of the bound names: with filter 0 the text has no :CLIENTE,
        // with filter 1 no :AGENTE. `AbreEscolhido` skips the value that has no parameter, so the
        // same list of binds serves all cases.
        AbreEscolhido(q,
             "SELECT NVL(CAT.RETORNO_BENEF_TERCEIRO, 0) RETORNO_BENEF_TERCEIRO FROM ORVEK_VEN.CATEGORIA_PEDIDO CAT"
             " WHERE CAT.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA AND " + condicao + empresa,
             {{"CATEGORIA", v("SEQUENCIAL_CATEGORIA_PEDIDO")},
              {"AGENTE", v("CODIGO_REPRESENTANTE")},
              {"CLIENTE", v("CODIGO_CLIENTE")},
              {"EMPRESA", v("CODIGO_EMPRESA")}});
        if (q.IsEmpty()) Recusa(mensagem, ui::MsgDlgType::Information);
        const bool retornoTerceiro = q.FieldByName("RETORNO_BENEF_TERCEIRO").AsInteger() == 1;
        // The customer by its entity code, as the editor's customer edit holds it.
        if (!Existe("SELECT 1 FROM ORVEK_FIN.CLIENTE_REPRESENTANTE CR JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = CR.CODIGO_CLIENTE"
                    " JOIN ORVEK_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE WHERE E.CODIGO_ENTIDADE = :CLIENTE AND CR.CODIGO_REPRESENTANTE = :AGENTE",
                    {{"CLIENTE", v("CODIGO_ENTIDADE_CLIENTE")}, {"AGENTE", v("CODIGO_REPRESENTANTE")}}))
            Recusa("Este Cliente não pertence ao Agente informado! ", ui::MsgDlgType::Information);
        // A category marked as a return from a third party also needs a stock location tied to the
        // customer's entity.
        if (retornoTerceiro &&
            !Existe("SELECT 1 FROM ORVEK_MAT.V_ALMOXARIFADO WHERE ID_ENTIDADE_RELACIONADA = :E", {{"E", v("CODIGO_ENTIDADE_CLIENTE")}}))
            Recusa("Não existe almoxarifado cadastrado com o tipo 'Estoque de Terceiro' para o terceiro " + f("CODIGO_ENTIDADE_CLIENTE").AsString() +
                       " - " + f("RAZAO_SOCIAL_CLIENTE").AsString(),
                   ui::MsgDlgType::Error);
    }
    // For an order shipped or being shipped, the category may change only between two with the
    // same `GERA_CONSISTENCIA_ENTRADA`. Null counts as 0, so a change from null to 0 is accepted
    // and one from 0 to 1 is refused.
    if (editando && (f("SITUACAO_PED").AsString() == "Expedido" || f("SITUACAO_PED").AsString() == "Em Expedição") &&
        mudou("SEQUENCIAL_CATEGORIA_PEDIDO")) {
        const core::Variant antiga = f("SEQUENCIAL_CATEGORIA_PEDIDO").OldValue(), nova = v("SEQUENCIAL_CATEGORIA_PEDIDO");
        const std::string q = "SELECT NVL(GERA_CONSISTENCIA_ENTRADA, 0) FROM ORVEK_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C";
        if (Valor(q, {{"C", antiga}}).toInt64() != Valor(q, {{"C", nova}}).toInt64())
            Recusa("Não é permitido alterar a Categoria Pedido " + antiga.toString() + " para categoria " + nova.toString() +
                       ", pois divergem no parâmetro Gera Consistência Entrada.\rInforme uma categoria com o parâmetro Gera Consistência "
                       "Entrada, parametrizado conforme a categoria anterior, ou caso \rseja necessário gere um novo pedido com a categoria "
                       "desejada, e transfira as caixas expedidas pelo programa de \"Exportação Produtos Expedidos\".",
                   ui::MsgDlgType::Information);
    }
    // Credit limits: an error while reading a limit aborts the save with that error. Only a save
    // that adds to what the limits look at is checked: an order already above a limit can still
    // be reduced (an item deleted, a quantity lowered) and saved without other changes.
    const core::Variant totalAnterior = f("VALOR_TOTAL").OldValue();
    // An old total that is null counts as zero. With an old total of 500, a new total of 550 has
    // risen, while 500 and 450 have not and do not by themselves cause a limit check.
    const bool totalSubiu = f("VALOR_TOTAL").AsCurrency() > (totalAnterior.isNullOrEmpty() ? core::Currency() : totalAnterior.toCurrency());
    // The field is looked up first because the dataset may not have it; in that case the species
    // counts as unchanged.
    const bool mudouEspecie = MainTable.FindField("ID_ESPECIE_COBRANCA") && mudou("ID_ESPECIE_COBRANCA");
    const bool mudouLimitado = totalSubiu || mudou("CODIGO_CLIENTE") || mudou("SEQUENCIAL_CATEGORIA_PEDIDO");
    // A new order with total 0 skips the credit check, as it adds nothing yet.
    if ((inserindo && f("VALOR_TOTAL").AsFloat() != 0) || (editando && mudouLimitado)) {
        if (ed.UltrapassouLimiteCredito()) {
            ui::MessageBox("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !", ".:: Advertência ::.", ui::MB_ICONWARNING);
            throw core::Abort();
        }
    }
    // The limit per order is checked for every new order, even with total 0. It also reacts to a
    // change of species, which the credit limit above does not.
    if ((inserindo || (editando && (mudouLimitado || mudouEspecie))) && ed.UltrapassouLimitePedido()) {
        ui::MessageBox("Valor do Pedido Ultrapassou o limite por pedido do Cliente !", ".:: Advertência ::.", ui::MB_ICONWARNING);
        throw core::Abort();
    }
    // A ceiling of 0 means that there is none. The ceiling itself is allowed: with 10, a discount
    // of 10 passes and 10.5 is refused. The same holds for the two discounts below.
    if (ed.promocional_ate != 0 && f("DESCONTO_PROMOCIONAL").AsFloat() > ed.promocional_ate)
        Recusa("O desconto promocional informado é maior que o desconto promocional máximo permitido.", ui::MsgDlgType::Error);
    if (ed.especial_ate != 0 && f("DESCONTO_ESPECIAL").AsFloat() > ed.especial_ate)
        Recusa("O desconto especial informado é maior que o desconto especial máximo permitido.", ui::MsgDlgType::Error);
    if (ed.financeiro_ate != 0 && f("DESCONTO_DUPLICATA").AsFloat() > ed.financeiro_ate)
        Recusa("O desconto financeiro informado é maior que o desconto financeiro máximo permitido.", ui::MsgDlgType::Error);
    f("SEQUENCIAL_LOCAL_ENTREGA") = ed.localEntrega;
    // Commercial section of the customer.
    {
        // A section is kept only if the customer has sections, and then it must be one of them.
        // For a customer without sections the field is cleared, which removes what a previous
        // customer may have left. Having sections but choosing none is accepted.
        const bool temSecoes = Existe("SELECT 1 FROM ORVEK_VEN.SECAO_COMERCIAL_CLIENTE WHERE CODIGO_CLIENTE = :C", {{"C", v("CODIGO_CLIENTE")}});
        if (temSecoes && !f("ID_SECAO_COMERCIAL").IsNull()) {
            if (!Existe("SELECT 1 FROM ORVEK_VEN.SECAO_COMERCIAL_CLIENTE WHERE CODIGO_CLIENTE = :C AND ID_SECAO_COMERCIAL = :S",
                        {{"C", v("CODIGO_CLIENTE")}, {"S", v("ID_SECAO_COMERCIAL")}}))
                Recusa("Seção inválida para o cliente informado !", ui::MsgDlgType::Error);
        } else {
            f("ID_SECAO_COMERCIAL") = core::Variant();
        }
    }
    // SUFRAMA validity.
    {
        db::Query q("Data_Base");
        // The validity is cut to the day and compared with today's date, so the last day still
        // counts: a date of 10 March passes on the 10th and is refused on the 11th. The rule
        // applies only when the category validates SUFRAMA and the customer has a registration.
        Abre(q,
             "SELECT C.SUFRAMA, TRUNC(C.DATA_VALIDADE_SUFRAMA) VALIDADE, NVL(CAT.VALIDA_SUFRAMA, 0) VALIDA FROM ORVEK_FIN.CLIENTE C,"
             " ORVEK_VEN.CATEGORIA_PEDIDO CAT WHERE C.CODIGO_CLIENTE = :C AND CAT.SEQUENCIAL_CATEGORIA_PEDIDO = :CAT",
             {{"C", v("CODIGO_CLIENTE")}, {"CAT", v("SEQUENCIAL_CATEGORIA_PEDIDO")}});
        if (!q.IsEmpty() && q.FieldByName("VALIDA").AsInteger() == 1 && !q.FieldByName("SUFRAMA").IsNull() &&
            core::DateOf(RetornaDataServidor()) > q.FieldByName("VALIDADE").AsDateTime()) {
            // Set before the refusal, since `Recusa` does not return; the editor is refreshed
            // while the Abort leaves the method and can then show it.
            ed.Categoria_OK = false;
            Recusa("A data de validade SUFRAMA deste cliente venceu dia " + core::DateToStr(q.FieldByName("VALIDADE").AsDateTime()) +
                       "!\r\nAtualize o cadastro do Cliente ou escolha outra Categoria de Pedido que não valide clientes suframa.",
                   ui::MsgDlgType::Error);
        }
    }
    if (editando && !ed.modifica_item && f("PEDIDO_PLATAFORMA").AsInteger() == 1 && RetornaConfiguracao("UTILIZA_PEDIDO_PLATAFORMA").toString() == "1") {
        const core::Variant pedido = v("SEQUENCIAL_PEDIDO");
        // A grouping is left out of the count when the order it was grouped into has an invoice
        // with SITUACAO 'C'.
        if (Existe("SELECT 1 FROM ORVEK_VEN.ITEM_DISTRIBUICAO_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", {{"P", pedido}}) &&
            Valor("SELECT COUNT(*) FROM ORVEK_VEN.ITEM_DISTRIBUICAO_PEDIDO I JOIN ORVEK_VEN.DISTRIBUICAO_PEDIDO D"
                  " ON D.ID_DISTRIBUICAO_PEDIDO = I.ID_DISTRIBUICAO_PEDIDO WHERE I.SEQUENCIAL_PEDIDO = :P"
                  " AND NOT EXISTS (SELECT 1 FROM ORVEK_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = D.SEQUENCIAL_PEDIDO AND N.SITUACAO = 'C')",
                  {{"P", pedido}})
                    .toInt64() == 1)
            Recusa("Alteração não permitida! O Pedido já foi agrupado pelo programa de Agrupamento de Pedidos!", ui::MsgDlgType::Error);
    }
    if (editando && mudou("SITUACAO")) {
        db::Query q("Data_Base");
        Abre(q,
             "SELECT NF.SITUACAO FROM ORVEK_MAT.NOTA_SAIDA N JOIN ORVEK_NFE.NOTA_FISCAL NF ON NF.SEQUENCIAL_NOTA = N.SEQUENCIAL_NOTA_SAIDA"
             " WHERE N.SEQUENCIAL_PEDIDO = :P ORDER BY N.SEQUENCIAL_NOTA_SAIDA",
             {{"P", v("SEQUENCIAL_PEDIDO")}});
        // `SITUACAO` holds the value about to be saved, so only a change to "F" is refused here.
        // An order without invoices passes, and so does an invoice state of "D".
        if (!q.IsEmpty() && f("SITUACAO").AsString() == "F" && q.FieldByName("SITUACAO").AsString() != "D")
            Recusa("Alteração não permitida! O Pedido já foi faturado e a Nota Fiscal transmitida!", ui::MsgDlgType::Error);
    }
    if (ed.abaExportacaoVisivel && ed.temItens && !f("SEQUENCIAL_PORTO").IsNull() &&
        Valor("SELECT NVL(VENDA_EXPORTACAO_INDIRETA, 0) FROM ORVEK_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C",
              {{"C", v("SEQUENCIAL_CATEGORIA_PEDIDO")}})
                .toInt64() > 0 &&
        !Existe("SELECT 1 FROM ORVEK_VEN.PORTO WHERE SEQUENCIAL_PORTO = :P", {{"P", v("SEQUENCIAL_PORTO")}}))
        Recusa("ATENÇÃO: O campo Porto de Origem na aba Exportação precisa ser preenchido com um valor válido! Por favor verifique.",
               ui::MsgDlgType::Warning);
    // The customer's tax-registry situation.
    if (inserindo || (editando && (mudou("CODIGO_CLIENTE") || mudou("SEQUENCIAL_CATEGORIA_PEDIDO")))) {
        // When the lookup is not active for the category, the customer is recorded as "H" without
        // asking.
        if (!ativaConsultaSEFAZ(f("SEQUENCIAL_CATEGORIA_PEDIDO").AsFloat())) {
            f("SITUACAO_SINTEGRA") = core::Variant("H");
        } else {
            // The answer is stored and shown but does not stop the save here, not even "B". The
            // release button is enabled only for "N", and each answer other than "H" and "B" is
            // shown as a failed lookup.
            const std::string s = ConsultaSituacaoClienteSefaz(f("CODIGO_CLIENTE").AsFloat(), EmpresaSelecionada());
            f("SITUACAO_SINTEGRA") = core::Variant(s);
            ed.txtSituacaoConsultaSefaz = s == "H" ? "HABILITADO" : s == "B" ? "NÃO HABILITADO - VENDA BLOQUEADA!" : "Não foi possível consultar...";
            ed.btnHabilitaPedidoHabilitado = s == "N";
        }
    }
    MarcaOrigemRefaturamento();
    if (modoEquipe && f("ORIGEM").AsString() == "R" && f("CODIGO_EQUIPE_VENDA").IsNull())
        Recusa("Atenção! Informe a Equipe de Venda!", ui::MsgDlgType::Warning);
    // The fields tested here are the same six that are bound in the query. Adding an input to the
    // agreement means adding it in both places, or a change of that field would leave old
    // discounts on the order. The section has already been checked or cleared above, so its final
    // value is used.
    if (inserindo || (editando && (mudou("CODIGO_EMPRESA") || mudou("CODIGO_CLIENTE") || mudou("CODIGO_REPRESENTANTE") ||
                                   mudou("ID_ESPECIE_COBRANCA") || mudou("SEQUENCIAL_CONDICAO_PAGAMENTO") || mudou("ID_SECAO_COMERCIAL")))) {
        db::Query q("Data_Base");
        Abre(q, digitacao_pedido_sql::Q_AcordoComercial,
             {{"CODIGO_EMPRESA", v("CODIGO_EMPRESA")},
              {"CODIGO_CLIENTE", v("CODIGO_CLIENTE")},
              {"CODIGO_REPRESENTANTE", v("CODIGO_REPRESENTANTE")},
              {"ID_ESPECIE_COBRANCA", v("ID_ESPECIE_COBRANCA")},
              {"SEQUENCIAL_CONDICAO_PAGAMENTO", v("SEQUENCIAL_CONDICAO_PAGAMENTO")},
              {"ID_SECAO_COMERCIAL", v("ID_SECAO_COMERCIAL")}});
        // No matching agreement clears both fields, so discounts from an earlier customer or
        // condition do not remain.
        f("CONDICAO_DESCONTO_VALOR") = q.IsEmpty() ? core::Variant() : q.FieldByName("DESCONTO").Value();
        f("CONDICAO_DESCONTO_ACRESCER") = q.IsEmpty() ? core::Variant() : q.FieldByName("ACRESCIMO").Value();
    }
    if (f("NOTA_DEVOLUCAO").IsNull() && ed.painelNotaDevolucaoVisivel)
        Recusa("Atenção! Categoria utilizada exige que a nota de devolução seja informada! Por Favor verifique!", ui::MsgDlgType::Error);
    // The sector follows the region's current record on each checked save; with region 0 the
    // sector keeps its value.
    if (f("SEQUENCIAL_REGIAO_VENDA").AsFloat() != 0)
        f("SEQUENCIAL_SETOR_VENDA") =
            Valor("SELECT SEQUENCIAL_SETOR_VENDA FROM ORVEK_FIN.REGIAO_VENDA WHERE SEQUENCIAL_REGIAO_VENDA = :R", {{"R", v("SEQUENCIAL_REGIAO_VENDA")}});
    // When an edit turns the distribution from 1 to 0, the rows of the order's items are removed.
    // An insert is left out because it has no stored value to compare with.
    if (f("DISTRIBUICAO_REDE").AsInteger() == 0 && !inserindo && f("DISTRIBUICAO_REDE").OldValue().toInt64() == 1)
        Executa("DELETE FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO IN"
                " (SELECT SEQUENCIAL_ITEM_PEDIDO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P)",
                {{"P", v("SEQUENCIAL_PEDIDO")}});
    const std::int64_t layout = Q_Parametros.FieldByName("LAYOUT_EXPORTACAO_DADOS").AsInteger();
    if ((layout == 3 || layout == 5) && f("DATA_ENTREGA").IsNull()) {
        // Must come before the refusal, which does not return. It marks the delivery date in the
        // editor, and the same flag later makes `MainTableAfterPost` check the date against its
        // limit.
        ed.dataEntregaMarcada = true;
        Recusa("É necessário informar a data de entrega!", ui::MsgDlgType::Information);
    }
    // A null `ATIVA` counts as inactive. The callers skip the test when the customer or agent code
    // is 0.
    auto entidadeAtiva = [&](const char* campoEntidade) {
        return Valor("SELECT NVL(ATIVA, 0) FROM ORVEK_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :E", {{"E", v(campoEntidade)}}).toInt64() == 1;
    };
    if (f("CODIGO_CLIENTE").AsFloat() != 0 && !entidadeAtiva("CODIGO_ENTIDADE_CLIENTE"))
        Recusa("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::MsgDlgType::Error);
    if (f("CODIGO_REPRESENTANTE").AsFloat() != 0 && !entidadeAtiva("CODIGO_ENTIDADE_REPRESENTANTE"))
        Recusa("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::MsgDlgType::Error);
    // Only modalities 0 and 3 may charge freight to the customer: modality 2 with
    // `COBRAR_FRETE_VENDA` at 1 is refused, and with 0 it passes.
    if (modalidade != 0 && modalidade != 3 && f("COBRAR_FRETE_VENDA").AsInteger() == 1)
        Recusa("Atenção! Só é permitido cobrar frete do cliente caso a modalidade for ZERO ou TRÊS! ", ui::MsgDlgType::Error);
    (void)usuario;
}

// Finishes a post. The delivery limit is checked here, with the header already posted and the
// editor's `AposGravar` already called, so a refusal ends this method but comes after the post
// itself.
void TF_DigitacaoPedido::MainTableAfterPost() {
    if (vSelecao != 0 || validarGravacaoPedido != 1) {
        // A value of `vSelecao` that suppressed the rules serves for one post only; it is cleared
        // here so that the next one is checked.
        vSelecao = 0;
        return;
    }
    TF_EntryGrid5::MainTableAfterPost();
    // Once the header is posted its price table stays: the editor's table button goes off.
    if (F_DigitacaoPedidoDetalhe) F_DigitacaoPedidoDetalhe->botaoTabelaPrecoHabilitado = false;
    if (F_DigitacaoPedidoDetalhe && F_DigitacaoPedidoDetalhe->AposGravar) F_DigitacaoPedidoDetalhe->AposGravar();
    if (F_DigitacaoPedidoDetalhe && F_DigitacaoPedidoDetalhe->dataEntregaMarcada) {
        if (!Q_Parametros.Active()) Q_Parametros.Open();
        const std::int64_t dias = Q_Parametros.FieldByName("DIAS_MAXIMO_ENTREGA").AsInteger();
        const bool uteis = Q_Parametros.FieldByName("TIPO_DIAS_MAXIMO_ENTREGA").AsString() == "U";
        const core::DateTime emissao = core::DateOf(MainTable.FieldByName("DATA_EMISSAO").AsDateTime());
        // Calendar days are added directly: an issue date of 1 March and 10 days give a limit of
        // 11 March.
        core::DateTime limite = emissao + static_cast<double>(dias);
        if (uteis) {
            // For working days the count starts again from the issue date. Each pass adds one day
            // and takes the date the server function returns for the company; the next pass goes
            // on from that date, so days skipped by the function do not use up the allowance. With
            // 0 days the limit is the issue date itself.
            limite = emissao;
            for (std::int64_t i = 0; i < dias; ++i)
                limite = Valor("SELECT ORVEK_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(:E, :D) FROM DUAL",
                               {{"E", MainTable.FieldByName("CODIGO_EMPRESA").Value()}, {"D", core::Variant(limite + 1)}})
                             .toDateTime();
        }
        const core::DateTime entrega = core::DateOf(MainTable.FieldByName("DATA_ENTREGA").AsDateTime());
        // Both ends are allowed: with issue on 1 March and a limit of 11 March, those two days
        // pass, while 12 March and any day before the issue are refused. An empty delivery date is
        // not checked.
        if (!MainTable.FieldByName("DATA_ENTREGA").IsNull() && (entrega > limite || emissao > entrega)) {
            // Cleared here as well, because the exception skips the reset at the end of the
            // method.
            vSelecao = 0;
            Recusa("Data de Entrega ultrapassou o limite permitido de " + std::to_string(dias) + " dias" + (uteis ? " úteis" : "") +
                       "! Verificar o Parametro \"Dias Máximo Entrega\" nos cadastro de Parametro Comercial!",
                   ui::MsgDlgType::Error);
        }
    }
    vSelecao = 0;
}
