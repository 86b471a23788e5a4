#include "sales/items/U_DigitacaoPedidoDetalheProdutoExportacao.h"

#include "frame/U_ORVEK.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_DigitacaoPedidoDetalheProdutoExportacao* F_DigitacaoPedidoDetalheProdutoExportacao = nullptr;

namespace {

// The balance of an entry invoice's material: bought, less what issued service invoices
// exported and what order items of orders not cancelled hold.
constexpr const char* kSaldo = R"SQL(IE.QUANTIDADE
       - NVL((SELECT SUM(X.QUANTIDADE_EXPORTADA)
                FROM ORVEK_MAT.ITEM_NOTA_EXPORTACAO X
                JOIN ORVEK_MAT.ITEM_NOTA_SERVICO S ON S.SEQUENCIAL_ITEM_NOTA_SERVICO = X.SEQUENCIAL_ITEM_NOTA_SERVICO
                JOIN ORVEK_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
               WHERE X.CODIGO_MATERIAL = IE.CODIGO_MATERIAL
                 AND X.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA
                 AND NS.SITUACAO = 'I'), 0)
       - NVL((SELECT SUM(EX.QUANTIDADE_EXPORTADA)
                FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO EX
                JOIN ORVEK_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = EX.SEQUENCIAL_ITEM_PEDIDO
                JOIN ORVEK_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO
               WHERE EX.CODIGO_MATERIAL = IE.CODIGO_MATERIAL
                 AND EX.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA
                 AND PE.SITUACAO <> 'C'), 0))SQL";

std::string PesquisaNotas() {
    return std::string(R"SQL(SELECT NE.SEQUENCIAL_NOTA_ENTRADA "Código", NE.DATA_ENTRADA "Data Entrada", NE.ESPECIE "Espécie",
       NE.SERIE "Série", NE.NOTA_ENTRADA "Documento", F.CODIGO_FORNECEDOR || '-' || F.RAZAO_SOCIAL "Fornecedor",
       IE.QUANTIDADE "Quantidade Compra", IE.CODIGO_UNIDADE_MEDIDA "Unidade Medida",
       )SQL") + kSaldo + R"SQL( "Saldo"
  FROM ORVEK_MAT.NOTA_ENTRADA NE
  JOIN ORVEK_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NE.ID_NOTA_FISCAL
  JOIN ORVEK_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA
  JOIN ORVEK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR
  JOIN ORVEK_VEN.PRODUTO P ON P.CODIGO_MATERIAL = IE.CODIGO_MATERIAL
 WHERE TRUNC(IE.CODIGO_NATUREZA_OPERACAO) IN (1501, 2501)
   AND P.CODIGO_PRODUTO = :codigo_produto
   AND )SQL" + kSaldo + R"SQL( > 0
   AND NOT EXISTS (SELECT 1 FROM ORVEK_VEN.ITEM_PEDIDO_EXPORTACAO JA
                    WHERE JA.SEQUENCIAL_ITEM_PEDIDO = :sequencial_item_pedido
                      AND JA.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA
                      AND JA.CODIGO_MATERIAL = IE.CODIGO_MATERIAL))SQL";
}

constexpr const char* kNotaEntrada = R"SQL(SELECT NE.NOTA_ENTRADA, NE.DATA_ENTRADA, NE.SERIE,
       F.CODIGO_FORNECEDOR || '-' || F.RAZAO_SOCIAL FORNECEDOR
  FROM ORVEK_MAT.NOTA_ENTRADA NE
  LEFT JOIN ORVEK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR
 WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada
   AND EXISTS (SELECT 1 FROM ORVEK_MAT.ITEM_ENTRADA IE
                WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA
                  AND TRUNC(IE.CODIGO_NATUREZA_OPERACAO) IN (1501, 2501)))SQL";

bool Editando(const db::DataSet& d) {
    return d.State() == db::DataSetState::Insert || d.State() == db::DataSetState::Edit;
}

}  // namespace

TF_DigitacaoPedidoDetalheProdutoExportacao::TF_DigitacaoPedidoDetalheProdutoExportacao(ui::Component* owner,
                                                                                       db::DataSource* fonte,
                                                                                       db::DataSet* item)
    : TF_DetailGrid5(owner, "F_DigitacaoPedidoDetalheProdutoExportacao"), fonte_(fonte), item_(item) {
    SetCaption("Detalhe Itens Exportação");
    SetClientSize(520, 250);
    auto rotulo = [this](const char* nome, const char* texto, int y) {
        (new ui::Label(this, this, nome, texto))->SetBounds(8, y + 2, 150, 18);
    };
    auto edit = [this, fonte](const char* nome, const char* campo, int y, int largura) {
        auto* e = new ui::DBEdit(this, this, nome);
        e->SetBounds(160, y, largura, 22);
        e->SetDataSource(fonte);
        e->SetDataField(campo);
        return e;
    };
    auto texto = [this, fonte](const char* nome, const char* campo, int y) {
        auto* t = new ui::DBText(this, this, nome);
        t->SetBounds(160, y + 2, 340, 18);
        t->SetDataSource(fonte);
        t->SetDataField(campo);
        return t;
    };
    rotulo("lblRE", "Número R.E.", 52);
    DBEditRE = edit("DBEditRE", "NUMERO_RE", 52, 160);
    rotulo("lblChaveNota", "Chave Nota de Entrada", 80);
    DBEditnota = edit("DBEditnota", "SEQUENCIAL_NOTA_ENTRADA", 80, 100);
    btnNE = new ui::SpeedButton(this, this, "btnNE", "...");
    btnNE->SetBounds(264, 80, 24, 22);
    rotulo("lblNota", "Nota de Entrada", 108);
    DBTextNota = texto("DBTextNota", "NOTA_ENTRADA", 108);
    rotulo("lblSerie", "Série", 130);
    DBTextSerie = texto("DBTextSerie", "SERIE", 130);
    rotulo("lblDataEntrada", "Data de Entrada", 152);
    DBTextDataEntrada = texto("DBTextDataEntrada", "DATA_ENTRADA", 152);
    rotulo("lblFornecedor", "Fornecedor", 174);
    DBTextFornecedor = texto("DBTextFornecedor", "FORNECEDOR", 174);
    rotulo("lblQtdExportada", "Quantidade Exportada", 200);
    DBEditqtd = edit("DBEditqtd", "QUANTIDADE_EXPORTADA", 200, 120);

    btnNE->OnClick = [this] { btnNEClick(); };
    DBEditnota->OnExit = [this] { DBEditnotaExit(); };
    DBEditnota->OnKeyDown = [this](ui::Word& key, ui::ShiftState shift) { DBEditnotaKeyDown(key, shift); };
}

void TF_DigitacaoPedidoDetalheProdutoExportacao::btnNEClick() {
    if (DBEditnota->CanFocus()) DBEditnota->SetFocus();
    core::Variant nota;
    // The product and the item are bound values, never text of the statement.
    F_PesquisaGlobal5->Open(PesquisaNotas(),
                            {{"codigo_produto", item_->FieldByName("CODIGO_PRODUTO").Value()},
                             {"sequencial_item_pedido", item_->FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value()}},
                            1, nota, "", pgSingle, 1, 2);
    if (nota.isNullOrEmpty()) return;
    db::DataSet* linha = fonte_->GetDataSet();
    if (!Editando(*linha)) linha->Edit();
    linha->FieldByName("SEQUENCIAL_NOTA_ENTRADA") = nota;
    DBEditnotaExit();
}

void TF_DigitacaoPedidoDetalheProdutoExportacao::DBEditnotaExit() {
    db::DataSet* linha = fonte_->GetDataSet();
    if (linha->FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull()) return;
    db::Query q("Data_Base");
    q.SQL().setText(kNotaEntrada);
    q.ParamByName("sequencial_nota_entrada") = linha->FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value();
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageDlg("Atenção, nota não encontrada no sistema ou já foi exportado todo o saldo deste item! Por favor verifique!",
                       ui::MsgDlgType::Warning, ui::mbOK);
        throw core::Abort();
    }
    if (!Editando(*linha)) linha->Edit();
    for (const char* campo : {"NOTA_ENTRADA", "DATA_ENTRADA", "SERIE", "FORNECEDOR"})
        linha->FieldByName(campo) = q.FieldByName(campo).Value();
}

void TF_DigitacaoPedidoDetalheProdutoExportacao::DBEditnotaKeyDown(ui::Word& key, ui::ShiftState) {
    if (key != ui::VK_F3) return;
    key = 0;
    btnNE->Click();
}
