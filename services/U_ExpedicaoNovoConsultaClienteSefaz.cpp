/*
 * Checks the customers of a load list against the tax registry and leaves the verdict in public
 * fields for the caller. If the categories of the list's orders ask for the check, the form is
 * shown modally; showing resets it and the first activation runs the whole loop. For each order
 * the customer's current block is read first, then a company is looked up through the embedded
 * registry form, and the answer selects a fixed outcome that decides the texts stored, the block
 * and the coloured result line. Orders left unchecked can afterwards be released by a user with
 * the right, through a separate login.
 */
#include "services/U_ExpedicaoNovoConsultaClienteSefaz.h"

#include "frame/Rotinas.h"
#include "framework/U_ExpedicaoLogin.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/Busy.h"
#include "platform/ui/Dialogs.h"
#include "services/U_SEFAZ.h"

namespace {

// A category without a setting counts as 1, that is, as requiring the check: flags 1, 0 and null
// add up to 2, and any sum above zero opens the form.
constexpr const char* Q_ExigeConsulta = R"(SELECT /*PRG #9001*/ SUM(NVL(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 1)) QTDE
  FROM ORVEK_VEN.PEDIDO P
  JOIN ORVEK_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO
 WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)";

// For a list whose LOCAL_EXPEDICAO is 'M', only the orders marked 'L' are taken; for other lists,
// null included, the order's own place does not matter. The name is padded to 22 because it shares
// a table column with the customer number.
constexpr const char* Q_Pedidos = R"(SELECT /*PRG #9001*/ P.SEQUENCIAL_PEDIDO, P.CODIGO_EMPRESA, C.CODIGO_CLIENTE, C.CGC, C.UF,
       C.TIPO_PESSOA, RPAD(NVL(C.NOME_FANTAZIA, ' '), 22) NOME_FANTAZIA
  FROM ORVEK_VEN.PEDIDO P
  JOIN ORVEK_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
  JOIN ORVEK_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO
  JOIN ORVEK_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
 WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND NVL(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 1) = 1
   AND (NVL(R.LOCAL_EXPEDICAO, ' ') <> 'M' OR P.LOCAL_EXPEDICAO = 'L')
 ORDER BY P.SEQUENCIAL_PEDIDO)";

// Newest entry first, as only the first row is read; the id settles entries with the same DATA,
// which SYSDATE makes possible within one second.
constexpr const char* Q_SituacaoBloqueio = R"(SELECT /*PRG #9001*/ TIPO
  FROM ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE
 WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE
 ORDER BY DATA DESC, ID_HISTORICO_BLOQUEIO DESC)";

constexpr const char* I_Ocorrencia = R"(INSERT /*PRG #9001*/ INTO ORVEK_FIN.OCORRENCIA_CLIENTE
       (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, TIPO_CONSULTA, TIPO_OCORRENCIA, HISTORICO, DATA_CRIACAO,
        USUARIO, NOME_ARQUIVO, ARQUIVO)
VALUES (ORVEK_FIN.SQ_OCORRENCIA_CLIENTE.NEXTVAL, :CODIGO_CLIENTE, SYSDATE, :TIPO_CONSULTA, 0, :HISTORICO, SYSDATE,
        USER, :NOME_ARQUIVO, :ARQUIVO))";

// The new 'B' row becomes the customer's latest entry, so situacaoBloqueioCliente reports the
// customer as blocked from then on, even for a further order in the same run.
constexpr const char* I_Bloqueio = R"(INSERT /*PRG #9001*/ INTO ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE
       (ID_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, CODIGO_CLIENTE, USUARIO, TIPO_MOTIVO)
VALUES (ORVEK_FIN.SQ_HISTORICO_BLOQUEIO_CLIENTE.NEXTVAL, SYSDATE, 'NEGATIVADO - INATIVO NA SEFAZ', 'B', :CODIGO_CLIENTE,
        USER, 7))";

constexpr const char* U_SituacaoSefaz = R"(UPDATE /*PRG #9001*/ ORVEK_VEN.PEDIDO SET
       SITUACAO_SEFAZ_EXPEDICAO = :SITUACAO_SEFAZ_EXPEDICAO
 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)";

constexpr const char* Q_Permissao = R"(SELECT f.libera_pedido_sem_sintegra, f.username
  FROM ORVEK_RH.FUNCIONARIO f
 WHERE f.username = TRIM(USER))";

constexpr const char* kSeparador = "+--------+-------------------------------+-----------------+------------+";
constexpr const char* kCabecalho = "| PEDIDO | CLIENTE                       | SITUAÇÃO SEFAZ  |  BLOQUEADO |";
constexpr const char* kConsultaAutomatica = "Consulta Automática Sefaz";
constexpr const char* kSemConexao =
    "Não foi possível efetuar a consulta na Sefaz no momento da Expedição por problemas com conexão na Internet.";

const QColor kPreto(Qt::black), kVerde(0, 128, 0), kVermelho(Qt::red);

// What one customer's line ends with and what it records, by the registry's answer.
struct Desfecho {
    // The registry answer that DesfechoDe compares with.
    int resposta;
    const char* historico;   // occurrence text
    const char* situacao;    // the order's SITUACAO_SEFAZ_EXPEDICAO
    const char* fimLinha;
    QColor cor;
    // Adds a block entry for the customer and makes the caller refuse the shipment.
    bool bloqueia;
    // Adds the order to qtdeNaoConsultado.
    bool naoConsultado;
};
// Each line ending must fill the last two columns of kSeparador, 17 and 12 characters, or the
// table loses its alignment. A state without a web service (2) is stored as 'H' and does not count
// as unchecked.
const Desfecho kDesfechos[] = {
    {0, kConsultaAutomatica, "H", " HABILITADO      |     NÃO    |", kVerde, false, false},
    {1, kConsultaAutomatica, "B", " BLOQUEADO       |     SIM    |", kVermelho, true, false},
    {-1, kConsultaAutomatica, "H", " ISENTO          |     NÃO    |", kVerde, false, false},
    {2, kConsultaAutomatica, "H", "UF sem Webservice|     NÃO    |", kVerde, false, false},
};
// 9 and anything else: the registry could not tell.
const Desfecho kNaoConsultado{9, kSemConexao, "N", " NAO CONSULTADO  |     NÃO    |", kPreto, false, true};

// An answer missing from the table falls to kNaoConsultado, so an unexpected code leads to the
// release of unchecked orders and never to 'H'.
const Desfecho& DesfechoDe(int resposta) {
    for (const auto& d : kDesfechos)
        if (d.resposta == resposta) return d;
    return kNaoConsultado;
}

// Records one lookup for the customer. With an answer, the file name is the registry number
// followed by day, month, year and ".xml", so two lookups on the same day share a name; without
// one, name and content are bound as empty variants.
void GravaOcorrenciaConsulta(double cliente, const std::string& historico, const std::string& cgc,
                             const std::string& resposta) {
    db::Query q("Data_Base");
    q.SQL().setText(I_Ocorrencia);
    q.ParamByName("CODIGO_CLIENTE").SetAsFloat(cliente);
    q.ParamByName("TIPO_CONSULTA").SetAsString("Z");
    q.ParamByName("HISTORICO").SetAsString(historico);
    if (resposta.empty()) {
        q.ParamByName("NOME_ARQUIVO").SetValue(core::Variant());
        q.ParamByName("ARQUIVO").SetValue(core::Variant());
    } else {
        q.ParamByName("NOME_ARQUIVO").SetAsString(cgc + core::FormatDateTime("ddmmyyyy", core::Date()) + ".xml");
        q.ParamByName("ARQUIVO").SetAsMemo(resposta);
    }
    q.ExecSQL();
}

void BloqueiaClienteSefaz(double cliente) {
    db::Query q("Data_Base");
    q.SQL().setText(I_Bloqueio);
    q.ParamByName("CODIGO_CLIENTE").SetAsFloat(cliente);
    q.ExecSQL();
}

void GravaSituacaoSefazPedido(const std::string& situacao, double pedido) {
    db::Query q("Data_Base");
    q.SQL().setText(U_SituacaoSefaz);
    q.ParamByName("SITUACAO_SEFAZ_EXPEDICAO").SetAsString(situacao);
    q.ParamByName("SEQUENCIAL_PEDIDO").SetAsFloat(pedido);
    q.ExecSQL();
}

// Going through an integer avoids the decimals std::to_string gives a double: 123 instead of
// "123.000000".
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

TF_ExpedicaoNovoConsultaClienteSefaz::TF_ExpedicaoNovoConsultaClienteSefaz(ui::Component* owner, std::string name)
    : TF_Single_Form5(owner, std::move(name)) {
    SetCaption("Consulta Cliente Sefaz");
    SetClientSize(620, 420);
    pnlTop = new ui::Panel(this, this, "pnlTop");
    pnlTop->SetBounds(0, 40, 620, 50);
    lblConsultandoRomaneio = new ui::Label(this, pnlTop, "lblConsultandoRomaneio");
    lblConsultandoRomaneio->SetBounds(8, 4, 600, 16);
    lblConsultandoRomaneio->SetFontBold(true);
    lblConsultandoRomaneio->SetFontColor(QColor(0, 0, 128));
    barraProgressoConsulta = new ui::ProgressBar(this, pnlTop, "barraProgressoConsulta");
    barraProgressoConsulta->SetBounds(8, 24, 604, 18);
    pnlCenter = new ui::Panel(this, this, "pnlCenter");
    pnlCenter->SetBounds(0, 90, 620, 330);
    redtResultado = new ui::RichEdit(this, pnlCenter, "redtResultado");
    redtResultado->SetBounds(4, 4, 612, 322);
    redtResultado->SetReadOnly(true);
    // The result table is built from padded text, so its columns line up only in a fixed-width
    // font.
    redtResultado->SetFont("Lucida Console", 9);

    // FormCreate, FormDestroy and FormShow each call the base form's version themselves before
    // doing their own work.
    OnCreate = [this] { FormCreate(); };
    OnDestroy = [this] { FormDestroy(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
}

// One registry form serves every lookup, so it has to exist before the first activation.
void TF_ExpedicaoNovoConsultaClienteSefaz::FormCreate() {
    TF_Single_Form5::FormCreate();
    F_SEFAZ_ = ui::CreateForm<TF_SEFAZ>(this, "F_SEFAZ_Expedicao");
}

void TF_ExpedicaoNovoConsultaClienteSefaz::FormDestroy() {
    TF_Single_Form5::FormDestroy();
    if (F_SEFAZ_) F_SEFAZ_->Free();
    // Cleared so that Sefaz() returns null afterwards rather than a pointer to a freed form.
    F_SEFAZ_ = nullptr;
}

void TF_ExpedicaoNovoConsultaClienteSefaz::FormShow() {
    TF_Single_Form5::FormShow();
    limpaResultado();
    // Re-arms the check: the next activation runs it once for this showing.
    consultou_ = false;
}

// Activation comes again whenever the window regains the focus; the customers are looked up
// once per showing, so no lookup or occurrence is repeated.
void TF_ExpedicaoNovoConsultaClienteSefaz::FormActivate() {
    if (consultou_) return;
    // Set before the lookups start, so an activation arriving while they run returns at once, and
    // one that ends in an exception is not started again by the next change of focus.
    consultou_ = true;
    executaConsultaSefaz();
}

// The list number is stored first because the lookups start from the activation event, which
// receives no arguments. When ShowModal returns, the public fields hold the verdict.
void TF_ExpedicaoNovoConsultaClienteSefaz::gerenciaConsultaClienteSefaz(double romaneio) {
    romaneioConsulta = romaneio;
    if (exigeConsultaSefaz(romaneio)) {
        ShowModal();
        return;
    }
    // No check is needed, so the verdict of an earlier list must not remain for the caller to
    // read.
    bloqueado = false;
    qtdeNaoConsultado = 0;
}

bool TF_ExpedicaoNovoConsultaClienteSefaz::exigeConsultaSefaz(double romaneio) {
    db::Query q("Data_Base");
    q.SQL().setText(Q_ExigeConsulta);
    q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(romaneio);
    q.Open();
    return q.Fields(0).AsFloat() > 0;
}

// The busy notice lasts as long as the lookups, however they end: the table of results that
// follows is the user's to read, not covered by it. A customer the user stops waiting for
// counts as not consulted.
void TF_ExpedicaoNovoConsultaClienteSefaz::executaConsultaSefaz() {
    ui::BusyOperation ocupado("Consultando a situação cadastral dos clientes do romaneio na Sefaz", true);
    consultaClientesRomaneio(romaneioConsulta);
}

// A customer without any history gives "N", which the caller treats as not blocked.
std::string TF_ExpedicaoNovoConsultaClienteSefaz::situacaoBloqueioCliente(double cliente) {
    db::Query q("Data_Base");
    q.SQL().setText(Q_SituacaoBloqueio);
    q.ParamByName("CODIGO_CLIENTE").SetAsFloat(cliente);
    q.Open();
    return q.IsEmpty() ? std::string("N") : q.Fields(0).AsString();
}

void TF_ExpedicaoNovoConsultaClienteSefaz::adicionaLinhaResultado(const std::string& texto, const QColor& cor,
                                                                  ui::FontStyle estilo) {
    redtResultado->AddLine(texto, cor, estilo);
}

void TF_ExpedicaoNovoConsultaClienteSefaz::limpaResultado() {
    barraProgressoConsulta->SetPosition(0);
    lblConsultandoRomaneio->SetCaption("");
    redtResultado->Clear();
}

// Goes through the orders one by one, so a customer with several orders may be looked up several
// times. An order ends in one of four ways: customer already blocked, not a company, lookup
// failed, or an outcome from the table.
void TF_ExpedicaoNovoConsultaClienteSefaz::consultaClientesRomaneio(double romaneio) {
    bloqueado = false;
    qtdeNaoConsultado = 0;
    sMsg.clear();
    db::Query pedidos("Data_Base");
    pedidos.SQL().setText(Q_Pedidos);
    pedidos.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(romaneio);
    pedidos.Open();
    // Possible even though the check was required, since this query also filters by shipping
    // place. The verdict stays at not blocked and none unchecked.
    if (pedidos.IsEmpty()) {
        adicionaLinhaResultado("NÃO EXISTEM PEDIDOS PARA CONSULTAR", kPreto);
        return;
    }
    barraProgressoConsulta->SetMax(pedidos.RecordCount());
    lblConsultandoRomaneio->SetCaption("Consultando o Romaneio... " + Inteiro(romaneio));
    adicionaLinhaResultado(kSeparador, kPreto);
    adicionaLinhaResultado(kCabecalho, kPreto);
    adicionaLinhaResultado(kSeparador, kPreto);
    // Collects the customers for the caller's message, separated by "\r". Duplicates are kept: if
    // customer 100 is blocked on one order and has a second, sMsg becomes "100\r100".
    auto bloqueia = [this](const std::string& cliente) {
        bloqueado = true;
        sMsg += (sMsg.empty() ? "" : "\r") + cliente;
    };
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next()) {
        barraProgressoConsulta->StepBy(1);
        const double pedido = pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat();
        const double cliente = pedidos.FieldByName("CODIGO_CLIENTE").AsFloat();
        const std::string cgc = pedidos.FieldByName("CGC").AsString();
        // The customer column takes 8 for the number, 1 for the hyphen and 22 for the name, the 31
        // characters kSeparador draws for it.
        const std::string linha = "|" + AlinhaDireita(Inteiro(pedido), 8) + "|" + AlinhaDireita(Inteiro(cliente), 8) +
                                  "-" + pedidos.FieldByName("NOME_FANTAZIA").AsString() + "|";
        // The registry is not asked again about a customer already blocked: no occurrence is
        // recorded and the order's situation stays as it was, but the shipment is refused.
        if (situacaoBloqueioCliente(cliente) == "B") {
            adicionaLinhaResultado(linha + " NAO CONSULTADO  |     SIM    |", kVermelho);
            bloqueia(Inteiro(cliente));
            continue;
        }
        // Only type "J" is looked up; other customers have the order marked 'H' at once, without
        // an occurrence.
        if (pedidos.FieldByName("TIPO_PESSOA").AsString() != "J") {
            GravaSituacaoSefazPedido("H", pedido);
            adicionaLinhaResultado(linha + " HABILITADO      |     NÃO    |", kVerde);
            continue;
        }
        int resposta;
        // Only the lookup is guarded. An exception from the database writes further down leaves
        // the loop and ends the whole check.
        try {
            resposta = F_SEFAZ_->ConsultaCNPJ(pedidos.FieldByName("CODIGO_EMPRESA").AsFloat(), cgc,
                                              pedidos.FieldByName("UF").AsString());
        } catch (const std::exception&) {
            // The order was not checked: it must go through the release of unchecked orders.
            adicionaLinhaResultado("***ERRO NA CONSULTA A SEFAZ***", kVermelho);
            qtdeNaoConsultado += 1;
            continue;
        }
        const Desfecho& d = DesfechoDe(resposta);
        // The XML belongs to the lookup just made on the shared form, so it has to be stored
        // before the next order's call. The result line is added only after the writes, so it
        // never shows an outcome that failed to be recorded.
        GravaOcorrenciaConsulta(cliente, d.historico, cgc, F_SEFAZ_->XMLCadastro.XML);
        if (d.bloqueia) BloqueiaClienteSefaz(cliente);
        GravaSituacaoSefazPedido(d.situacao, pedido);
        adicionaLinhaResultado(linha + d.fimLinha, d.cor);
        if (d.bloqueia) bloqueia(Inteiro(cliente));
        if (d.naoConsultado) qtdeNaoConsultado += 1;
    }
    adicionaLinhaResultado(kSeparador, kPreto);
}

// Two steps: the database user's own right is read first, then the login dialog decides. False
// means only that the login did not succeed; a missing right or an exception in the dialog ends in
// Abort instead.
bool TF_ExpedicaoNovoConsultaClienteSefaz::validarPedidosSemConsulta() {
    db::Query q("Data_Base");
    q.SQL().setText(Q_Permissao);
    q.Open();
    // A user without an employee row is treated like one whose right is not 1.
    if (q.IsEmpty() || q.Fields(0).AsInteger() != 1) {
        ui::MessageDlg("Usuário sem permissão para Liberar Romaneio", ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    q.Close();
    auto* login = ui::CreateForm<TF_ExpedicaoLogin>(this);
    // The shared pointer is set only while the dialog is open and is cleared on both ways out
    // before the form is freed.
    F_ExpedicaoLogin = login;
    bool conectou = false;
    try {
        login->ShowModal();
        // Must be read before Free, as the result lives in the login form.
        conectou = login->Conectou;
    } catch (...) {
        F_ExpedicaoLogin = nullptr;
        login->Free();
        // Whatever went wrong in the dialog reaches the caller as Abort, so the original exception
        // and its message are not passed on.
        throw core::Abort();
    }
    F_ExpedicaoLogin = nullptr;
    login->Free();
    return conectou;
}
