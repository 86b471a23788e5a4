#include "sales/editor/U_DigitacaoPedidoDetalhesRedeLojas.h"

#include <string>

#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "sales/editor/U_DigitacaoPedidoDetalhe.h"

TF_DigitacaoPedidoDetalhesRedeLojas* F_DigitacaoPedidoDetalhesRedeLojas = nullptr;

namespace {

constexpr int kColunas = 50;

// The occupied columns of the order: for each n, the store of the first row that has one.
std::string SqlColunas() {
    std::string s;
    for (int n = 1; n <= kColunas; ++n) {
        const std::string c = "CODIGO_CLIENTE_" + std::to_string(n);
        s += std::string(n == 1 ? "" : " UNION ALL\n") + "SELECT MAX(D." + c + ") CODIGO_CLIENTE, " + std::to_string(n) +
             " COLUNA FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE D, ORVEK_VEN.ITEM_PEDIDO I"
             " WHERE I.SEQUENCIAL_ITEM_PEDIDO = D.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
    }
    return "SELECT CODIGO_CLIENTE, COLUNA FROM (\n" + s + ") WHERE CODIGO_CLIENTE IS NOT NULL";
}

std::string SqlRedesLojas() {
    return "SELECT X.*, DECODE(X.SITUACAO_CLIENTE, 'B', 'Bloqueado', 'Desbloqueado') DESCRICAO_SIT_CLIENTE FROM (\n"
           "SELECT /*PRG# 0263*/ CASE WHEN L.COLUNA IS NULL THEN 0 ELSE 1 END SELECIONADO,\n"
           "       CASE WHEN L.COLUNA IS NULL THEN 0 ELSE 1 END OLD_SELECAO,\n"
           "       (SELECT COUNT(*) FROM (" + SqlColunas() + ")) QTDE_ADICIONADA,\n"
           "       L.COLUNA, C.CODIGO_CLIENTE, C.CGC, C.NOME_FANTAZIA, C.RAZAO_SOCIAL,\n"
           "       NVL((SELECT H.TIPO FROM ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE H\n"
           "             WHERE H.ID_HISTORICO_BLOQUEIO = (SELECT MAX(H2.ID_HISTORICO_BLOQUEIO) FROM ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE H2\n"
           "                                               WHERE H2.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
           "                                                 AND H2.DATA = (SELECT MAX(H3.DATA) FROM ORVEK_FIN.HISTORICO_BLOQUEIO_CLIENTE H3\n"
           "                                                                 WHERE H3.CODIGO_CLIENTE = C.CODIGO_CLIENTE))), 'D') SITUACAO_CLIENTE\n"
           "  FROM ORVEK_FIN.CLIENTE C\n"
           "  LEFT JOIN (" + SqlColunas() + ") L ON L.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
           " WHERE C.CGC_MATRIZ = (SELECT NVL(O.CGC_MATRIZ, O.CGC) FROM ORVEK_FIN.CLIENTE O, ORVEK_VEN.PEDIDO P\n"
           "                        WHERE O.CODIGO_CLIENTE = P.CODIGO_CLIENTE AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)) X\n"
           " ORDER BY NVL(X.COLUNA, 999), X.RAZAO_SOCIAL, X.CODIGO_CLIENTE";
}

void Executa(const std::string& texto, const core::Variant& pedido, const core::Variant& loja = core::Variant()) {
    db::Query q("Data_Base");
    q.SQL().setText(texto);
    q.ParamByName("SEQUENCIAL_PEDIDO") = pedido;
    if (!loja.isNullOrEmpty()) q.ParamByName("CODIGO_CLIENTE") = loja;
    q.ExecSQL();
}

constexpr const char* kItensDoPedido =
    " WHERE SEQUENCIAL_ITEM_PEDIDO IN (SELECT SEQUENCIAL_ITEM_PEDIDO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)";

}  // namespace

TF_DigitacaoPedidoDetalhesRedeLojas::TF_DigitacaoPedidoDetalhesRedeLojas(ui::Component* owner)
    : TF_Single_Form5(owner, "F_DigitacaoPedidoDetalhesRedeLojas") {
    SetCaption("Redes Lojas");
    SetClientSize(760, 420);
    Q_RedesLojas.Name = "Q_RedesLojas";
    Q_RedesLojas.SQL().setText(SqlRedesLojas());
    Q_RedesLojas.CachedUpdates = true;
    Q_RedesLojas.UpdateObject = &UPD_RedesLojas;
    UPD_RedesLojas.SetDataSet(&Q_RedesLojas);
    DS_RedesLojas = new ui::DataSource(this, "DS_RedesLojas", &Q_RedesLojas);
    B_Adicionar = AddToolBarButton("B_Adicionar", "&Confirmar");
    B_Adicionar->SetHint("Adicionar Lojas Selecionadas");
    cxGridRedesLojas = new ui::Grid(this, this, "cxGridRedesLojas");
    cxGridRedesLojas->SetAlign(ui::Align::Client);
    cxGridRedesLojas->AddColumn("colSELECIONADO", "SELECIONADO", "", 30);
    for (const char* oculta : {"OLD_SELECAO", "COLUNA", "SITUACAO_CLIENTE"})
        cxGridRedesLojas->AddColumn(std::string("col") + oculta, oculta, oculta, 40)->SetVisible(false);
    struct Coluna {
        const char* campo;
        const char* titulo;
        int largura;
    };
    for (const Coluna& c : {Coluna{"CODIGO_CLIENTE", "Código", 60}, Coluna{"CGC", "CNPJ", 130}, Coluna{"NOME_FANTAZIA", "Fantasia", 160},
                            Coluna{"RAZAO_SOCIAL", "Razão Social", 220}, Coluna{"DESCRICAO_SIT_CLIENTE", "Situação", 100}})
        cxGridRedesLojas->AddColumn(std::string("col") + c.campo, c.campo, c.titulo, c.largura)->ReadOnly = true;
    cxGridRedesLojas->SetDataSource(DS_RedesLojas);
    cxGridRedesLojas->OnCustomDrawCell = [this](ui::GridCell& cell) { cxGridRedesLojasDBTVCustomDrawCell(cell); };
    Q_RedesLojas.AfterOpen = [this](db::DataSet& q) {
        q.FieldByName("SELECIONADO").OnValidate = [this](db::Field& f) { cxGridRedesLojasDBTVSELECIONADOPropertiesChange(f.AsInteger()); };
    };
    B_Adicionar->OnClick = [this] { B_AdicionarClick(); };
    ui::InheritedFirst(OnShow, [this] { FormShow(); });
}

void TF_DigitacaoPedidoDetalhesRedeLojas::FormShow() {
    Q_RedesLojas.Close();
    Q_RedesLojas.ParamByName("SEQUENCIAL_PEDIDO") = F_DigitacaoPedidoDetalhe->Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
    Q_RedesLojas.Open();
    qtdeAdicionada = Q_RedesLojas.IsEmpty() ? 0 : Q_RedesLojas.FieldByName("QTDE_ADICIONADA").AsInteger();
}

void TF_DigitacaoPedidoDetalhesRedeLojas::cxGridRedesLojasDBTVSELECIONADOPropertiesChange(int valor) {
    if (valor == 0) {
        --qtdeAdicionada;
        return;
    }
    if (Q_RedesLojas.FieldByName("SITUACAO_CLIENTE").AsString() == "B") {
        ui::MessageDlg("ATENÇÃO! O Cliente está Bloqueado. Por favor verifique.", ui::MsgDlgType::Error, ui::mbOK);
        throw core::Abort();
    }
    if (qtdeAdicionada + 1 > kColunas) {
        ui::MessageDlg("ATENÇÃO! É permitido selecionar apenas 50 Lojas para a distribuição. Por favor verifique.", ui::MsgDlgType::Error,
                       ui::mbOK);
        throw core::Abort();
    }
    ++qtdeAdicionada;
}

void TF_DigitacaoPedidoDetalhesRedeLojas::cxGridRedesLojasDBTVCustomDrawCell(ui::GridCell& cell) {
    if (cell.selected) {
        cell.fontColor = QColor(Qt::white);
        cell.background = QColor(0x0A, 0x24, 0x6A);
        return;
    }
    cell.fontColor = cxGridRedesLojas->Value(cell.row, "SITUACAO_CLIENTE").toString() == "B" ? QColor(Qt::red) : QColor(Qt::black);
}

void TF_DigitacaoPedidoDetalhesRedeLojas::B_AdicionarClick() {
    GravaLojasSelecionadas();
    Close();
}

void TF_DigitacaoPedidoDetalhesRedeLojas::GravaLojasSelecionadas() {
    if (Q_RedesLojas.State() == db::DataSetState::Edit) Q_RedesLojas.Post();
    const core::Variant pedido = F_DigitacaoPedidoDetalhe->Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
    if (qtdeAdicionada == 0) {
        Executa(std::string("BEGIN\n  DELETE FROM ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE") + kItensDoPedido + ";\n  COMMIT;\nEND;", pedido);
        return;
    }
    Executa("BEGIN\n"
            "  MERGE INTO ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE D\n"
            "  USING (SELECT SEQUENCIAL_ITEM_PEDIDO FROM ORVEK_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO) I\n"
            "     ON (D.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)\n"
            "   WHEN NOT MATCHED THEN INSERT (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO)\n"
            "        VALUES (ORVEK_VEN.SQ_PEDIDO_DISTRIBUICAO_REDE.NEXTVAL, I.SEQUENCIAL_ITEM_PEDIDO);\n"
            "  COMMIT;\n"
            "END;",
            pedido);
    // The columns in use now; a newly chosen store takes the first free one.
    auto colunaDe = [&](const core::Variant& loja) {
        db::Query q("Data_Base");
        q.SQL().setText(SqlColunas() + " AND CODIGO_CLIENTE = :CODIGO_CLIENTE");
        q.ParamByName("SEQUENCIAL_PEDIDO") = pedido;
        q.ParamByName("CODIGO_CLIENTE") = loja;
        q.Open();
        return q.IsEmpty() ? 0 : q.FieldByName("COLUNA").AsInteger();
    };
    auto colunaLivre = [&] {
        db::Query q("Data_Base");
        q.SQL().setText(SqlColunas());
        q.ParamByName("SEQUENCIAL_PEDIDO") = pedido;
        q.Open();
        bool ocupada[kColunas + 1] = {};
        for (q.First(); !q.Eof(); q.Next()) ocupada[q.FieldByName("COLUNA").AsInteger()] = true;
        for (int n = 1; n <= kColunas; ++n)
            if (!ocupada[n]) return n;
        return 0;
    };
    for (Q_RedesLojas.First(); !Q_RedesLojas.Eof(); Q_RedesLojas.Next()) {
        const int antes = Q_RedesLojas.FieldByName("OLD_SELECAO").AsInteger();
        const int agora = Q_RedesLojas.FieldByName("SELECIONADO").AsInteger();
        const core::Variant loja = Q_RedesLojas.FieldByName("CODIGO_CLIENTE").Value();
        if (antes == 0 && agora == 1) {
            const int n = colunaLivre();
            if (n == 0) continue;  // the tick refused a 51st store; nothing to place
            const std::string s = std::to_string(n);
            // One statement, committed by the session on its own.
            Executa("UPDATE ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE SET CODIGO_CLIENTE_" + s + " = :CODIGO_CLIENTE, QUANTIDADE_" + s + " = NULL" +
                        kItensDoPedido,
                    pedido, loja);
        } else if (antes == 1 && agora == 0) {
            const int n = colunaDe(loja);
            if (n == 0) continue;
            const std::string s = std::to_string(n);
            // The store's quantities go with it: a later store in this column starts empty.
            Executa("UPDATE ORVEK_VEN.PEDIDO_DISTRIBUICAO_REDE SET CODIGO_CLIENTE_" + s + " = NULL, QUANTIDADE_" + s + " = NULL" + kItensDoPedido,
                    pedido);
        }
    }
}
