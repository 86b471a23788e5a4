// The order editor's credit checks (credit, limit per order, limit per day), the rest of the
// credit box (colours, the outside bureau's logo, refresh and credit request) and the client
// occurrence.
#include <QByteArray>
#include <QPixmap>
#include <cmath>
#include <initializer_list>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/credit/U_Solicita_Alteracao_Limite_Credito.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

namespace {

// Orders of the emission day other than this one, of the client or of its whole network (head
// office and branches) when the network's limit applies; each item to the cent.
const char* const kPedidosDia =
    "SELECT /*PRG#270*/ NVL(SUM(ROUND(\n"
    "         CASE WHEN NVL(IT.EXPEDIDO, 0) = 1 THEN\n"
    "                CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' AND NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'\n"
    "                       THEN CASE WHEN NVL(IT.QUANTIDADE_PESO, 0) <> 0 THEN IT.QUANTIDADE_PESO ELSE IT.QUANTIDADE * PR.PESO_LIQUIDO END\n"
    "                     WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'\n"
    "                       THEN CASE WHEN NVL(IT.QUANTIDADE_EXPEDIDO, 0) <> 0 THEN IT.QUANTIDADE_EXPEDIDO ELSE IT.QUANTIDADE END\n"
    "                     ELSE CASE WHEN NVL(IT.QUANTIDADE_PESO, 0) <> 0 THEN IT.QUANTIDADE_PESO ELSE IT.QUANTIDADE END\n"
    "                END\n"
    "              ELSE\n"
    "                CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' AND NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'\n"
    "                       THEN IT.QUANTIDADE * NVL(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO)\n"
    "                     ELSE IT.QUANTIDADE END\n"
    "         END * IT.VALOR_UNITARIO, 2)), 0) VALOR_TOTAL\n"
    "  FROM ORVEK_VEN.PEDIDO P\n"
    "  JOIN ORVEK_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "  JOIN ORVEK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
    " WHERE P.SEQUENCIAL_PEDIDO <> :P_SEQUENCIAL_PEDIDO\n"
    "   AND P.DATA_EMISSAO = TRUNC(:P_DATA_EMISSAO)\n"
    "   AND NVL(P.SITUACAO, ' ') <> 'C'\n"
    "   AND ((NVL(:LIMITE_REDE, 0) = 0 AND P.CODIGO_CLIENTE = :P_CODIGO_CLIENTE)\n"
    "     OR (NVL(:LIMITE_REDE, 0) > 0 AND P.CODIGO_CLIENTE IN\n"
    "          (SELECT R.CODIGO_CLIENTE FROM ORVEK_FIN.CLIENTE R, ORVEK_FIN.CLIENTE X\n"
    "            WHERE X.CODIGO_CLIENTE = :P_CODIGO_CLIENTE\n"
    "              AND ((R.CGC_MATRIZ = X.CGC_MATRIZ AND R.CGC <> X.CGC_MATRIZ) OR R.CGC = X.CGC_MATRIZ))))";

const char* const kLogoAnaliseCredito =
    "SELECT /*PRG#270*/ T.ID_TIPO_ANALISE_CREDITO, T.SUPPLIER_LOGOTIPO\n"
    "  FROM ORVEK_FIN.CLIENTE C JOIN ORVEK_FIN.TIPO_ANALISE_CREDITO T ON T.ID_TIPO_ANALISE_CREDITO = C.FORMA_ANALISE_CREDITO\n"
    " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE AND C.FORMA_ANALISE_CREDITO = 2";

const char* const kValidaBotaoSolicitaCredito =
    "SELECT /*PRG#270*/ NVL(P.ATIVAR_CONTROLE_ANALI_CREDITO, 0) ATIVAR_CONTROLE_ANALI_CREDITO,\n"
    "       NVL((SELECT MAX(A.SOLICITAR_CREDITO) FROM ORVEK_VEN.PERMISSAO_ANALISE_CREDITO A\n"
    "             WHERE A.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND A.USUARIO = USER), 0) SOLICITAR_CREDITO\n"
    "  FROM ORVEK_VEN.PARAMETROS P\n"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

const QColor kMarinho(0, 0, 0x80);

// Money as the checks compare it: exact to the fourth decimal. A figure past any NUMBER(15,2)
// (a quantity typed beyond its column, which the database refuses when the item is written)
// has no exact form and is compared as it is.
constexpr double kMaiorValor = 1e14;

bool Acima(std::initializer_list<double> parcelas, core::Currency limite) {
    core::Currency soma;
    double binario = 0;
    bool exato = true;
    for (double p : parcelas) {
        binario += p;
        if (!(std::fabs(p) < kMaiorValor)) exato = false;
        if (exato) soma += core::Currency::fromDouble(p);
    }
    return exato ? soma > limite : binario > limite.toDouble();
}

}  // namespace

double TF_DigitacaoPedidoDetalhe::FiguraCredito(const char* coluna) {
    // Without a client the reload leaves no row: no figures, as an empty box shows.
    if (!Q_Credito_Cliente.Active() || Q_Credito_Cliente.IsEmpty()) return 0;
    return Q_Credito_Cliente.FieldByName(coluna).AsFloat();
}

core::Currency TF_DigitacaoPedidoDetalhe::ValorCredito(const char* coluna) {
    if (!Q_Credito_Cliente.Active() || Q_Credito_Cliente.IsEmpty()) return {};
    return Q_Credito_Cliente.FieldByName(coluna).AsCurrency();
}

core::Currency TF_DigitacaoPedidoDetalhe::LimitePorPedido() {
    const core::Currency zero;
    const core::Currency cliente = ValorCredito("VALOR_LIMITE_PEDIDO");
    if (cliente > zero) return cliente;
    if (cliente < zero) return zero;
    const core::Currency rede = ValorCredito("VALOR_LIMITE_PEDIDO_REDE");
    return rede > zero ? rede : zero;
}

// The checks take the pending value as the callers hold it and compare in exact decimals: a sum
// of cents equal to the limit is not above it (1000.10 + 0.20 against 1000.30).
bool TF_DigitacaoPedidoDetalhe::UltrapassouLimiteCredito(bool atualizaItem, double valorPendente) {
    db::Query& p = Pedido();
    if (p.FieldByName("TIPO_ESPECIE_COBRANCA").AsString() == "CT") return false;
    const bool replicado = !vUtilizaLimiteCreditoRpl.isNullOrEmpty() && vUtilizaLimiteCreditoRpl.toDouble() == 1;
    // The replicated figures are reused while open; the live ones are read again each time.
    if (!Q_Credito_Cliente.Active() || !replicado) CarregaCreditoCliente();
    const core::Currency disponivel = ValorCredito("VALOR_DISPONIVEL");
    if (atualizaItem && Q_Item_Pedido.Active()) {
        const auto s = Q_Item_Pedido.State();
        if (s != db::DataSetState::Edit && s != db::DataSetState::Insert) Q_Item_Pedido.Edit();
        Q_Item_Pedido.FieldByName("LIMITE_CREDITO_CLIENTE") = core::Variant(disponivel.toDouble());
    }
    db::Query categoria("Data_Base");
    categoria.SQL().setText(
        "SELECT /*PRG#270*/ NVL(BLOQUEIO_POR_LIMITE, 0) BLOQUEIO_POR_LIMITE, NECESSITA_APROVACAO FROM ORVEK_VEN.CATEGORIA_PEDIDO"
        " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO");
    categoria.ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO") = p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value();
    categoria.Open();
    const bool categoriaBloqueia = !categoria.IsEmpty() && categoria.FieldByName("BLOQUEIO_POR_LIMITE").AsInteger() == 1;
    const bool clienteBloqueado = FiguraCredito("BLOQUEIO_LIMITE_CLIENTE") == 1;
    return categoriaBloqueia && clienteBloqueado && Acima({valorPendente}, disponivel);
}

bool TF_DigitacaoPedidoDetalhe::UltrapassouLimitePedido(double valorPendente) {
    db::Query& p = Pedido();
    if (p.FieldByName("TIPO_ESPECIE_COBRANCA").AsString() == "CT") return false;
    if (!Q_Credito_Cliente.Active()) CarregaCreditoCliente();
    // A failing read passes on: the save that asked stops with it.
    const core::Currency limite = LimitePorPedido();
    return limite > core::Currency() && Acima({p.FieldByName("VALOR_TOTAL").AsFloat(), valorPendente}, limite);
}

bool TF_DigitacaoPedidoDetalhe::UltrapassouLimiteDia(double valorPendente) {
    db::Query& p = Pedido();
    // The network's limit decides whose orders count: the figures are read before the day's sum.
    if (!Q_Credito_Cliente.Active()) CarregaCreditoCliente();
    Q_Pedidos_Dia.Close();
    if (Q_Pedidos_Dia.SQL().text().empty()) Q_Pedidos_Dia.SQL().setText(kPedidosDia);
    Q_Pedidos_Dia.ParamByName("P_CODIGO_CLIENTE") =
        Q_Cliente.Active() && !Q_Cliente.IsEmpty() ? Q_Cliente.FieldByName("CODIGO_CLIENTE").Value() : p.FieldByName("CODIGO_CLIENTE").Value();
    Q_Pedidos_Dia.ParamByName("P_SEQUENCIAL_PEDIDO") = p.FieldByName("SEQUENCIAL_PEDIDO").Value();
    const core::Variant emissao = p.FieldByName("DATA_EMISSAO").Value();
    Q_Pedidos_Dia.ParamByName("P_DATA_EMISSAO") =
        emissao.isNullOrEmpty() ? core::Variant() : core::Variant(core::DateOf(emissao.toDateTime()));
    Q_Pedidos_Dia.ParamByName("LIMITE_REDE") = core::Variant(FiguraCredito("VALOR_LIMITE_PEDIDO_REDE"));
    Q_Pedidos_Dia.Open();
    // The per-order limit stands for the day as well.
    const core::Currency limite = LimitePorPedido();
    const double outros = Q_Pedidos_Dia.FieldByName("VALOR_TOTAL").AsFloat();
    return limite > core::Currency() && Acima({outros, p.FieldByName("VALOR_TOTAL").AsFloat(), valorPendente}, limite);
}

void TF_DigitacaoPedidoDetalhe::Q_Credito_ClienteAfterOpen() {
    for (const char* c : {"valor_limite_pedido_rede", "valor_limite_pedido", "valor_debito_total", "valor_credito_total", "valor_disponivel",
                          "valor_disponivel_exibicao", "valor_debito_financeiro", "valor_tolerancia_ctg", "valor_debito_pedidos_pendentes",
                          "VALOR_DEBITO_PED_EXIBICAO"})
        if (db::Field* f = Q_Credito_Cliente.FindField(c)) f->DisplayFormat = "#,###,###,##0.00";
    dbObsAtualizacaoLimiteCredito->SetFontColor(FiguraCredito("SITUACAO_ATUALIZACAO") != 0 ? QColor(Qt::black) : QColor(Qt::red));
    const QColor saldo = FiguraCredito("VALOR_DISPONIVEL") <= 0 ? QColor(Qt::red) : kMarinho;
    dbSaldoC->SetFontColor(saldo);
    dbSaldoR->SetFontColor(saldo);
    if (FiguraCredito("FORMA_ANALISE_CREDITO") == 2) {
        // Credit analysed by an outside bureau: its logo instead of the refresh and the request.
        pnlLogoAnaliseCredito->SetVisible(true);
        dbObsAtualizacaoLimiteCredito->SetVisible(false);
        btnAtualizaLimiteCredito->SetVisible(false);
        B_SolicitaCredito->SetVisible(false);
        Q_LogoAnaliseCredito.Close();
        Q_LogoAnaliseCredito.ParamByName("CODIGO_CLIENTE") = Q_Credito_Cliente.FieldByName("CODIGO_CLIENTE").Value();
        Q_LogoAnaliseCredito.Open();
        QPixmap logo;
        if (!Q_LogoAnaliseCredito.IsEmpty()) {
            const std::string bytes = Q_LogoAnaliseCredito.FieldByName("SUPPLIER_LOGOTIPO").AsString();
            logo.loadFromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
        imgFoto->SetPicture(logo);
        return;
    }
    pnlLogoAnaliseCredito->SetVisible(false);
    Q_LogoAnaliseCredito.Close();
    if (!vUtilizaLimiteCreditoRpl.isNullOrEmpty() && vUtilizaLimiteCreditoRpl.toDouble() == 1) {
        dbObsAtualizacaoLimiteCredito->SetVisible(true);
        btnAtualizaLimiteCredito->SetVisible(true);
    }
    Q_ValidaBotaoSolicitaCredito.Close();
    Q_ValidaBotaoSolicitaCredito.ParamByName("CODIGO_EMPRESA") = RetornaEmpresa();
    Q_ValidaBotaoSolicitaCredito.Open();
    const bool vazio = Q_ValidaBotaoSolicitaCredito.IsEmpty();
    // The hint follows the button's state before this run; the right to ask decides last.
    B_SolicitaCredito->SetHint(B_SolicitaCredito->Enabled() ? "Criar Solicitação de Crédito"
                                                            : "Você não possui permissão para Solicitar Crédito!");
    B_SolicitaCredito->SetVisible(!vazio && Q_ValidaBotaoSolicitaCredito.FieldByName("ATIVAR_CONTROLE_ANALI_CREDITO").AsInteger() == 1);
    B_SolicitaCredito->SetEnabled(!vazio && Q_ValidaBotaoSolicitaCredito.FieldByName("SOLICITAR_CREDITO").AsInteger() == 1);
}

void TF_DigitacaoPedidoDetalhe::Q_Credito_RedeAfterOpen(db::DataSet& rede) {
    for (const char* c : {"LIMITE_PEDIDO", "LIMITE_CREDITO", "LIMITE_DEBITO", "SALDO", "PEDIDOS_PENDENTES"})
        if (db::Field* f = rede.FindField(c)) f->DisplayFormat = "#,###,###,##0.00";
}

void TF_DigitacaoPedidoDetalhe::btnAtualizaLimiteCreditoClick() {
    if (ui::MessageBox("Deseja sincronizar os dados do cliente (Informações de Crédito) de acordo com a Matriz?", ".:: Atenção ::.",
                       ui::MB_ICONWARNING | ui::MB_YESNO) != ui::IDYES)
        return;
    if (TiraEspacos(Pedido().FieldByName("CODIGO_CLIENTE").AsString()).empty()) {
        ui::MessageBox("É necessário informar o cliente para poder atualizar a Situação !!", ".:: Advertência ::.", ui::MB_ICONWARNING);
        if (DBEdit4->CanFocus())
            DBEdit4->SetFocus();
        else
            pnlCabecalho->SetFocus();
        return;
    }
    if (vExecutouAtualizacaoLimiteCredCliente &&
        ui::MessageBox("O cliente deste pedido já atualizou os dados recentemente. Deseja realmente atualizar os dados novamente?",
                       ".:: Atenção ::.", ui::MB_ICONWARNING | ui::MB_YESNO) == ui::IDYES)
        vExecutouAtualizacaoLimiteCredCliente = false;
    CarregaCreditoCliente();
}

void TF_DigitacaoPedidoDetalhe::B_SolicitaCreditoClick() {
    db::Query& p = Pedido();
    if (p.FieldByName("CODIGO_ENTIDADE_CLIENTE").IsNull()) {
        ui::MessageDlg("É Necessário Selecionar um Cliente Para Solicitar Crédito", ui::MsgDlgType::Information, ui::mbOK);
        if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
        throw core::Abort();
    }
    SolicitaLimiteCreditoPedido(p.FieldByName("CODIGO_CLIENTE").AsFloat(), this);
}

void TF_DigitacaoPedidoDetalhe::RegistraOcorrenciaCliente(const std::string& historico, double codigoCliente) {
    // On the caller's transaction: the occurrence goes or stays with what the caller writes.
    ExecutaComando(
        "INSERT INTO ORVEK_FIN.OCORRENCIA_CLIENTE (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, TIPO_CONSULTA, TIPO_OCORRENCIA,"
        " HISTORICO, DATA_CRIACAO, USUARIO)"
        " VALUES (ORVEK_FIN.SQ_OCORRENCIA_CLIENTE.NEXTVAL, :CODIGO_CLIENTE, SYSDATE, 'O', 0, :HISTORICO, SYSDATE, USER)",
        {{"CODIGO_CLIENTE", core::Variant(codigoCliente)}, {"HISTORICO", core::Variant(historico)}});
}

void TF_DigitacaoPedidoDetalhe::LigaLimitesCabecalho() {
    Q_Pedidos_Dia.Name = "Q_Pedidos_Dia";
    Q_Pedidos_Dia.SQL().setText(kPedidosDia);
    Q_LogoAnaliseCredito.Name = "Q_LogoAnaliseCredito";
    Q_LogoAnaliseCredito.SQL().setText(kLogoAnaliseCredito);
    Q_ValidaBotaoSolicitaCredito.Name = "Q_ValidaBotaoSolicitaCredito";
    Q_ValidaBotaoSolicitaCredito.SQL().setText(kValidaBotaoSolicitaCredito);
    // The header's posting rules ask with nothing pending.
    cabecalho_.UltrapassouLimiteCredito = [this] { return UltrapassouLimiteCredito(false, 0); };
    cabecalho_.UltrapassouLimitePedido = [this] { return UltrapassouLimitePedido(0); };
}
