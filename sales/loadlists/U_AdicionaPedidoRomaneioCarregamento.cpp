/*
 * Adds orders to a load list together with a loading position, checks that their cost object fits,
 * and sends or leaves the finished list. Both ways of adding open or create the load list, gather
 * order keys in the shared include list and pass through the include override, which runs the cost
 * object check before the base writes anything. They then reread both queries, settle the loading
 * numbers and refresh the weight. The cost object check and the renumbering share the CLAUSULA_IN
 * rows under key 0, so one must finish with them before the other fills them.
 */
#include "sales/loadlists/U_AdicionaPedidoRomaneioCarregamento.h"

#include <algorithm>
#include <cstdio>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Number.h"
#include "platform/ui/Dialogs.h"
#include "sales/list/U_DigitacaoPedido.h"
#include "sales/loadlists/U_AdicionaPedidoRomaneio_Sql.h"

TF_AdicionaPedidoRomaneioCarregamento* F_AdicionaPedidoRomaneioCarregamento = nullptr;

namespace {

// Returns the orders that do not fit, so an empty result means the check passed. NVL turns a
// missing cost object into '0' on both sides: null matches null or '0', while null against '15' is
// a mismatch.
constexpr const char* Q_ObjetoCusto = R"SQL(SELECT /*PRG# 6544*/ P.SEQUENCIAL_PEDIDO
  FROM ORVEK_VEN.PEDIDO P
  JOIN ORVEK_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO
 WHERE P.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0)
   AND NVL(C.CODIGO_OBJETO_CUSTO, '0') <> NVL(:CODIGO_OBJETO_CUSTO, '0')
 ORDER BY P.SEQUENCIAL_PEDIDO)SQL";

// The SEQUENCIAL_ROMANEIO condition leaves out orders that the include skipped because another
// load list holds them, although their keys are still in CLAUSULA_IN.
constexpr const char* U_OrdemIncluidos = R"SQL(UPDATE /*PRG# 6544*/ ORVEK_VEN.PEDIDO
   SET ORDEM_CARREGAMENTO = :ORDEM_CARREGAMENTO
 WHERE SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM ORVEK.CLAUSULA_IN WHERE CHAVE = 0)
   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)SQL";

// For unit type 'P' the quantity is itself the weight; other items count gross weight times
// quantity. An item of 12.5 in 'P' plus 4 pieces of 2.25 gives 21.5. The outer NVL yields 0 when
// there are no items.
constexpr const char* Q_Peso = R"SQL(SELECT /*PRG# 6544*/ NVL(SUM(CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'P' THEN NVL(IT.QUANTIDADE, 0)
                                  ELSE NVL(PR.PESO_BRUTO, 0) * NVL(IT.QUANTIDADE, 0) END), 0) PESO
  FROM ORVEK_VEN.ITEM_PEDIDO IT
  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
  JOIN ORVEK_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = IT.SEQUENCIAL_PEDIDO
 WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)SQL";

constexpr const char* U_EnviaRomaneio = R"SQL(UPDATE /*PRG# 6544*/ ORVEK_VEN.ROMANEIO
   SET EXPEDIDO = 1,
       OBSERVACOES = :OBSERVACOES
 WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)SQL";

// Prints a key held as a double with no decimals or exponent, so 1234567 becomes "1234567" in
// messages and in the comma-separated key list.
std::string Chave(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

}  // namespace

// The base constructor has to create the controls and grid columns first; this one then adapts
// them. Columns are looked up by field name and skipped when absent.
TF_AdicionaPedidoRomaneioCarregamento::TF_AdicionaPedidoRomaneioCarregamento(ui::Component* owner, std::string name)
    : TF_AdicionaPedidoRomaneio(owner, std::move(name)) {
    SetCaption("-");
    chkMeusPedidos->SetVisible(false);
    grid_Romaneio->OnTitleClick = [this](ui::GridColumn* c) { CliqueTitulo(Q_Pedido_Romaneio, c); };
    // "Frete" shows CIF or FOB; no commission-type column on the left.
    for (ui::Grid* g : {grid_Pedidos, grid_Romaneio})
        if (ui::GridColumn* c = g->ColumnByFieldName("CODIGO_MODALIDADE_FRETE")) c->FieldName = "FRETE";
    if (ui::GridColumn* c = grid_Pedidos->ColumnByFieldName("DESCRICAO_COMPOSICAO")) c->SetVisible(false);
    // The left grid runs "Pedido", "Entrega", "Emissão".
    ui::GridColumn* emissao = grid_Pedidos->ColumnByFieldName("DATA_EMISSAO");
    ui::GridColumn* entrega = grid_Pedidos->ColumnByFieldName("DATA_ENTREGA");
    // Moves the emission column only when it stands before the delivery column; if the order is
    // already right, nothing changes.
    if (emissao && entrega && emissao->Index() < entrega->Index()) emissao->SetIndex(entrega->Index());
}

TF_AdicionaPedidoRomaneioCarregamento::~TF_AdicionaPedidoRomaneioCarregamento() {
    // The global is cleared only when it points at this instance, so destroying a second instance
    // does not disturb the first.
    if (F_AdicionaPedidoRomaneioCarregamento == this) F_AdicionaPedidoRomaneioCarregamento = nullptr;
}

std::string TF_AdicionaPedidoRomaneioCarregamento::ModeloPedidos(bool porRegiao, bool filtroData) const {
    return romaneio_sql::ModeloPedidos({Tag(), porRegiao, filtroData, true});
}

std::string TF_AdicionaPedidoRomaneioCarregamento::SqlPedidoRomaneio() const { return romaneio_sql::PedidoRomaneio(Tag(), true); }

std::pair<core::DateTime, core::DateTime> TF_AdicionaPedidoRomaneioCarregamento::PeriodoLista() const {
    // Reads the dates straight from the order list's two fields, so that screen must exist when
    // this is called.
    return {core::StrToDate(F_DigitacaoPedido->Data->Text()), core::StrToDate(F_DigitacaoPedido->DataFinal->Text())};
}

// Returns true when every order fits the load list's cost object; otherwise it names the
// lowest-numbered order that does not and returns false. Rows the caller had under key 0 are lost,
// as they are cleared before and after.
bool TF_AdicionaPedidoRomaneioCarregamento::ValidaObjetoCusto(const std::vector<double>& pedidos, const std::string& romaneio) {
    LimpaClausulaIn(0);
    for (double p : pedidos) InsereClausulaIn(0, core::Variant(p));
    // The load list being built may not be written yet: its cost object is the screen's.
    std::string objeto;
    if (romaneio == sequencial_romaneio) {
        objeto = ObjetoCustoRomaneio();
    } else {
        const core::Variant v = ValorConsulta("SELECT CODIGO_OBJETO_CUSTO FROM ORVEK_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                                              {{"R", core::Variant(std::stod(romaneio))}});
        objeto = v.isNull() ? std::string() : v.toString();
    }
    db::Query q("Data_Base");
    q.SQL().setText(Q_ObjetoCusto);
    // An empty cost object is bound as null so that the query's NVL treats it as '0'.
    q.ParamByName("CODIGO_OBJETO_CUSTO") = objeto.empty() ? core::Variant() : core::Variant(objeto);
    q.Open();
    const bool ok = q.IsEmpty();
    // The key is read before the query is closed, for use in the message further down.
    const std::string pedido = ok ? std::string() : Chave(q.FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
    q.Close();
    LimpaClausulaIn(0);
    if (ok) return true;
    ui::MessageDlg("A categoria do pedido (" + pedido + ") não possui o mesmo objeto de custo do romaneio!", ui::MsgDlgType::Error, ui::mbOK);
    return false;
}

void TF_AdicionaPedidoRomaneioCarregamento::IncluiPedidosRomaneio(int quantidade, int ordemCarregamento) {
    // The requested quantity is capped at the list's length: 5 requested with 3 keys present takes
    // 3.
    std::vector<double> pedidos(sequencialPedidosIncluir.begin(),
                                sequencialPedidosIncluir.begin() + std::min<size_t>(static_cast<size_t>(quantidade), sequencialPedidosIncluir.size()));
    // A load list another desk sent or deleted is refused as such, before any other check.
    AlteraRomaneio([] {});
    // The empty change above has already ended any transaction it started, so the error message
    // does not wait inside it. Abort stops the add before the base include runs.
    if (!ValidaObjetoCusto(pedidos, sequencial_romaneio)) throw core::Abort();
    TF_AdicionaPedidoRomaneio::IncluiPedidosRomaneio(quantidade, ordemCarregamento);
}

// The include list, clausula_in and count are appended to here without being reset, so they must
// be empty on entry.
void TF_AdicionaPedidoRomaneioCarregamento::AdicionaSelecionados(const std::vector<double>& selecionados, const std::vector<double>& marchant,
                                                                 double focado) {
    // A Marchant order may only be added alone: one Marchant order as the whole selection passes,
    // one among three selected is refused, and a selection without any passes at whatever size.
    if (!(marchant.empty() || (marchant.size() == 1 && selecionados.size() == 1))) {
        ui::MessageDlg(kErroMarchant, ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    const bool novo = !RomaneioAberto();
    if (novo) {
        ordem = 1;
        sequencial_romaneio.clear();
        Q_Pedidos.Locate("SEQUENCIAL_PEDIDO", core::Variant(focado));
        if (!CriaRomaneio()) throw core::Abort();
        gbRomaneio->SetCaption(" Romaneio Número - " + sequencial_romaneio);
    } else {
        ReabreRomaneio();
        Q_Pedidos.Locate("SEQUENCIAL_PEDIDO", core::Variant(focado));
        // The load list was reopened just before, so this test sees its current rows. On the
        // candidates' side it looks at the focused order.
        if (!Q_Pedido_Romaneio.IsEmpty() && Q_Pedido_Romaneio.FieldByName("MARCHANT").AsFloat() > 0 &&
            Q_Pedidos.FieldByName("COMPOSICAO").AsString() == "R") {
            ui::MessageDlg("O Romaneio já possui um represente Marchant. Crie um novo Romaneio!! ", ui::MsgDlgType::Information, ui::mbOK);
            throw core::Abort();
        }
    }
    // Starts from the highest loading number and grows by one per order, and the final value goes
    // to the whole group: with a highest number of 4 and three orders added, all three are
    // included with 7.
    int contador = MaiorOrdemCarregamento();
    // In the candidates' order, not the selection's.
    for (Q_Pedidos.First(); !Q_Pedidos.Eof(); Q_Pedidos.Next()) {
        const double chave = Q_Pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat();
        if (std::find(selecionados.begin(), selecionados.end(), chave) == selecionados.end()) continue;
        clausula_in += (clausula_in.empty() ? "" : ",") + Chave(chave);
        sequencialPedidosIncluir.push_back(chave);
        ++contador;
        ++count;
    }
    // Copied so that the renumbering below does not depend on what the include leaves in the
    // member list.
    const std::vector<double> incluidos = sequencialPedidosIncluir;
    IncluiPedidosRomaneio(count, contador);
    ReabrePedidos();
    ReabreRomaneio();
    // A new load list is renumbered as a whole, while one opened in this session gets a number for
    // the added group only. When existe_romaneio is set, the numbers given by the include stay.
    if (!existe_romaneio && novo) {
        Renumera();
    } else if (!existe_romaneio) {
        // Everything just added takes the number of orders now on the load list.
        LimpaClausulaIn(0);
        // Filled only now because the cost object check inside the include clears these same key 0
        // rows.
        for (double p : incluidos) InsereClausulaIn(0, core::Variant(p));
        // Counted after the reread, so skipped orders do not raise it: 4 orders plus 3 selected
        // with one skipped gives 6, and the two added both take 6.
        const int quantidade = Q_Pedido_Romaneio.RecordCount();
        AlteraRomaneio([&] {
            db::Query q("Data_Base");
            q.SQL().setText(U_OrdemIncluidos);
            q.ParamByName("ORDEM_CARREGAMENTO") = core::Variant(quantidade);
            q.ParamByName("SEQUENCIAL_ROMANEIO") = core::Variant(std::stod(sequencial_romaneio));
            q.ExecSQL();
        });
        LimpaClausulaIn(0);
    }
    AtualizaPeso();
    EntraMontagem();
    // Reopened once more so the grid shows the loading numbers just written; the notice about
    // skipped orders comes after that.
    ReabreRomaneio();
    InformaIgnorados();
}

void TF_AdicionaPedidoRomaneioCarregamento::AdicionaTodos() {
    if (Q_Pedidos.Active() && !Q_Pedidos.IsEmpty() && Q_Pedidos.FieldByName("QTDE_MARCHANT").AsFloat() > 1) {
        ui::MessageDlg(kErroMarchant, ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    LimpaListaInclusao();
    ReabrePedidos();
    // Leaving here, before CriaRomaneio, means that no load list is started when there are no
    // candidates.
    if (Q_Pedidos.IsEmpty()) return;
    std::vector<double> todos;
    // The keys are copied out first, so the includes and rereads that follow cannot disturb the
    // walk through the candidates.
    for (Q_Pedidos.First(); !Q_Pedidos.Eof(); Q_Pedidos.Next()) todos.push_back(Q_Pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
    Q_Pedidos.First();
    // A new load list takes all orders in one include with a shared number, then Renumera. An open
    // one takes them one by one, each with its own position.
    if (!RomaneioAberto()) {
        sequencial_romaneio.clear();
        if (!CriaRomaneio()) throw core::Abort();
        gbRomaneio->SetCaption(" Romaneio Número - " + sequencial_romaneio);
        int contador = MaiorOrdemCarregamento();
        for (double chave : todos) {
            clausula_in += (clausula_in.empty() ? "" : ",") + Chave(chave);
            sequencialPedidosIncluir.push_back(chave);
            ++contador;
        }
        count = static_cast<int>(todos.size());
        IncluiPedidosRomaneio(count, contador);
        ReabrePedidos();
        ReabreRomaneio();
        if (!existe_romaneio) Renumera();
    } else {
        ordem_carregamento = MaiorOrdemCarregamento();
        try {
            for (double chave : todos) {
                ReabreRomaneio();
                int posicao = ordem_carregamento + 1;
                if (!existe_romaneio && !Q_Pedido_Romaneio.IsEmpty()) {
                    Q_Pedido_Romaneio.Last();
                    // The position follows the last row just reread: after 5 comes 6, then 7. If
                    // the order for 6 was skipped, the last row is still 5 and the next order
                    // takes 6, leaving no gap.
                    posicao = static_cast<int>(Q_Pedido_Romaneio.FieldByName("ORDEM_CARREGAMENTO").AsInteger()) + 1;
                }
                LimpaListaInclusao();
                sequencialPedidosIncluir.push_back(chave);
                count = 1;
                IncluiPedidosRomaneio(1, posicao);
                ordem_carregamento = posicao;
            }
        } catch (const core::Abort&) {
            // Orders included before the stop stay on the load list, so both sides are reread to
            // show them before the Abort goes on.
            ReabrePedidos();
            // Unless the screen left the load list (another desk sent or deleted it).
            if (!sequencial_romaneio.empty()) ReabreRomaneio();
            throw;
        }
        ReabrePedidos();
    }
    AtualizaPeso();
    EntraMontagem();
    ReabreRomaneio();
    InformaIgnorados();
}

void TF_AdicionaPedidoRomaneioCarregamento::Q_Pedido_RomaneioAfterOpen() {
    TF_AdicionaPedidoRomaneio::Q_Pedido_RomaneioAfterOpen();
    // Runs at each opening of the load list, so the exit button is available only while it holds
    // no orders.
    B_Sair->SetEnabled(Q_Pedido_Romaneio.IsEmpty());
}

// Opens no transaction of its own: it runs as a step of the send, after the load list was locked
// and checked.
void TF_AdicionaPedidoRomaneioCarregamento::PassosEnvio() {
    db::Query q("Data_Base");
    q.SQL().setText(U_EnviaRomaneio);
    q.ParamByName("OBSERVACOES") = core::Variant(edtObservacoes->Text());
    q.ParamByName("SEQUENCIAL_ROMANEIO") = core::Variant(std::stod(sequencial_romaneio));
    q.ExecSQL();
}

// Leaving action untouched lets the screen close; setting it to None keeps it open.
void TF_AdicionaPedidoRomaneioCarregamento::FechaTela(ui::CloseAction& action) {
    // Another desk sent or deleted it: nothing is left here to send or empty.
    if (!RomaneioAberto() || Q_Pedido_Romaneio.IsEmpty() || perdido_) return;
    // The user sends the load list or empties it first; when no order of it can be removed
    // (shipped lots, a route planner's load list the user may not change) and so the send is
    // the only way left, the user may also leave it as built, unsent.
    bool removivel = false;
    std::string roteirizador;
    if (PodeAlterarRoteirizado(sequencial_romaneio, roteirizador)) {
        // The loop moves the grid's cursor, so the current order is remembered and located again
        // afterwards.
        const core::Variant atual = Q_Pedido_Romaneio.FieldByName("SEQUENCIAL_PEDIDO").Value();
        for (Q_Pedido_Romaneio.First(); !Q_Pedido_Romaneio.Eof() && !removivel; Q_Pedido_Romaneio.Next())
            removivel = Q_Pedido_Romaneio.FieldByName("QDTE_EXPEDIDO").AsFloat() <= 0;
        Q_Pedido_Romaneio.Locate("SEQUENCIAL_PEDIDO", atual);
    }
    // One removable order is enough to refuse closing without a question: shipped quantities 3, 0
    // and 5 keep the screen open, while 3 and 5 lead to the question.
    if (removivel || !SaiMantendoRomaneio()) action = ui::CloseAction::None;
}

std::string TF_AdicionaPedidoRomaneioCarregamento::PesoRomaneio() {
    db::Query q("Data_Base");
    q.SQL().setText(Q_Peso);
    // sequencial_romaneio must hold a number here, since std::stod throws on empty text.
    q.ParamByName("SEQUENCIAL_ROMANEIO") = core::Variant(std::stod(sequencial_romaneio));
    q.Open();
    return core::FormatFloat("###,###,##0.000", q.FieldByName("PESO").AsFloat()) + " KG";
}
