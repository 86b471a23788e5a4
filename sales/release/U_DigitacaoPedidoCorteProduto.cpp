#include "sales/release/U_DigitacaoPedidoCorteProduto.h"

#include <QTextCursor>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_DigitacaoPedidoCorteProduto* F_DigitacaoPedidoCorteProduto = nullptr;

namespace {

// The quantity goes first and outside the replication bracket; the cut's bookkeeping inside it.
// The recovered quantity is kept: it counts what earlier cuts already gave back, and zeroing it
// would offer those quantities for recovery a second time.
// Both writes are relative to what the row holds now, and the first only while every cut
// together stays within the original quantity: another desk's cut made after this dialog read
// the item is added to, never overwritten.
constexpr const char* kCortaItem = R"SQL(BEGIN
  UPDATE /*PRG #8960*/ ORVEK_VEN.ITEM_PEDIDO
     SET QUANTIDADE = CASE WHEN ROUND(QUANTIDADE - :CORTE, 3) < 0 THEN 0 ELSE ROUND(QUANTIDADE - :CORTE, 3) END
   WHERE SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO
     AND ROUND(NVL(QUANTIDADE_CORTE, 0) + :CORTE, 3) <= NVL(QUANTIDADE_ORIGINAL, 0);
  IF SQL%ROWCOUNT = 0 THEN
    RAISE_APPLICATION_ERROR(-20001, 'Operação não permitida! A Quantidade de Corte não pode ser maior que a Quantidade Original do item do pedido!');
  END IF;
  ORVEK.PKG_RPL.ENABLE_REPLICATION_MODE;
  BEGIN
    UPDATE /*PRG #8960*/ ORVEK_VEN.ITEM_PEDIDO
       SET DATA_CORTE = SYSDATE,
           USUARIO_CORTE = USER,
           QUANTIDADE_CORTE = ROUND(NVL(QUANTIDADE_CORTE, 0) + :CORTE, 3),
           JUSTIFICATIVA_CORTE = :JUSTIFICATIVA_CORTE,
           EXPEDIDO = CASE WHEN QUANTIDADE = 0 THEN 1 ELSE 0 END
     WHERE SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO;
    ORVEK.PKG_RPL.DISABLE_REPLICATION_MODE;
  EXCEPTION
    WHEN OTHERS THEN
      ORVEK.PKG_RPL.DISABLE_REPLICATION_MODE;
      RAISE;
  END;
  COMMIT;
END;)SQL";

std::string Aparado(const std::string& texto) {
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) return {};
    const auto fim = texto.find_last_not_of(" \t\r\n");
    return texto.substr(inicio, fim - inicio + 1);
}

}  // namespace

TF_DigitacaoPedidoCorteProduto::TF_DigitacaoPedidoCorteProduto(ui::Component* owner, PedidoDosCortes& editor)
    : TF_Single_Form5(owner, "F_DigitacaoPedidoCorteProduto"), editor_(editor) {
    SetCaption("Cortar Produto do Pedido");
    SetClientSize(560, 300);
    btnCortarProduto = AddToolBarButton("btnCortarProduto", "Cortar Produto");
    btnCortarProduto->SetWidth(100);
    btnCortarProduto->SetHint("Cortar Produto do Pedido");
    CortarProduto1 = new ui::MenuItem(PopupMenu3, "CortarProduto1", "Cortar Produto");

    ui::DataSource* item = editor_.FonteDosItens();
    int linha = 52;
    auto rotulo = [&](const char* nome, const char* texto) {
        auto* l = new ui::Label(this, this, nome, texto);
        l->SetBounds(12, linha + 3, 140, 18);
    };
    auto texto = [&](const char* nome, const char* campo, int x, int largura) {
        auto* e = new ui::DBEdit(this, this, nome);
        e->SetDataSource(item);
        e->SetDataField(campo);
        e->SetReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->SetBounds(x, linha, largura, 22);
        return e;
    };
    rotulo("lblProduto", "Produto");
    dbCodigoProduto = texto("dbCodigoProduto", "CODIGO_PRODUTO", 156, 70);
    dbNomeProduto = texto("dbNomeProduto", "NOME", 230, 318);
    linha += 28;
    rotulo("lblQuantidade", "Quantidade");
    dbQuantidade = texto("dbQuantidade", "QUANTIDADE", 156, 110);
    dbDescUnidade = texto("dbDescUnidade", "DESC_UNIDADE", 270, 90);
    linha += 28;
    rotulo("lblValorUnitario", "Valor Unitário");
    dbValorUnitario = texto("dbValorUnitario", "VALOR_UNITARIO", 156, 110);
    linha += 28;
    rotulo("lblQuantidadeOriginal", "Quantidade Original");
    dbQuantidadeOriginal = texto("dbQuantidadeOriginal", "QUANTIDADE_ORIGINAL", 156, 110);
    linha += 28;
    rotulo("lblQuantidadeCortada", "Quantidade Já Cortada");
    dbQuantidadeCortada = texto("dbQuantidadeCortada", "QUANTIDADE_CORTE", 156, 110);
    linha += 28;
    rotulo("lblQtdeCortar", "Quantidade à Cortar");
    nedtQtdeCortar = new TNumEdit(this, this, "nedtQtdeCortar");
    nedtQtdeCortar->SetShowSeparator(true);
    nedtQtdeCortar->SetBounds(156, linha, 110, 22);
    linha += 28;
    rotulo("lblJustificativa", "Justificativa");
    memJustificativa = new ui::Memo(this, this, "memJustificativa");
    memJustificativa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memJustificativa->SetBounds(156, linha, 392, 60);
    // At most the column's 100 characters, however they were typed or pasted.
    memJustificativa->OnChange = [this] {
        const QString texto = memJustificativa->toPlainText();
        if (texto.size() <= kTamanhoJustificativa) return;
        memJustificativa->setPlainText(texto.left(kTamanhoJustificativa));
        memJustificativa->moveCursor(QTextCursor::End);
    };

    ui::InheritedFirst(OnShow, [this] { FormShow(); });
    OnKeyUp = [this](ui::Word& key, ui::ShiftState shift) { FormKeyUp(key, shift); };
    btnCortarProduto->OnClick = [this] { btnCortarProdutoClick(); };
    CortarProduto1->OnClick = [this] { btnCortarProdutoClick(); };
}

TF_DigitacaoPedidoCorteProduto::~TF_DigitacaoPedidoCorteProduto() {
    db::Query& item = editor_.ItensDoPedido();
    for (const Formato& f : formatosItem_) {
        db::Field* campo = item.FindField(f.campo);
        if (!campo) continue;
        campo->DisplayFormat = f.exibicao;
        campo->EditFormat = f.edicao;
    }
}

void TF_DigitacaoPedidoCorteProduto::FormShow() {
    db::Query& item = editor_.ItensDoPedido();
    // The item query reads a weight item's unit as 'KG' (stored 'P'): either one is a weight.
    const std::string unidade = item.FieldByName("TIPO_UNIDADE_MEDIDA").AsString();
    const bool peso = unidade == "P" || unidade == "KG";
    const std::string mascara = peso ? "###,##0.000" : "###,##0";
    formatosItem_.clear();
    auto formata = [&](const char* campo, const std::string& mascara) {
        db::Field& f = item.FieldByName(campo);
        formatosItem_.push_back({campo, f.DisplayFormat, f.EditFormat});
        f.DisplayFormat = mascara;
        f.EditFormat = mascara;
    };
    for (const char* campo : {"QUANTIDADE", "QUANTIDADE_ORIGINAL", "QUANTIDADE_CORTE"}) formata(campo, mascara);
    formata("VALOR_UNITARIO", "###,##0.0000");
    item.Resync();
    nedtQtdeCortar->SetDecimals(peso ? 3 : 0);
    nedtQtdeCortar->SetText("");
}

void TF_DigitacaoPedidoCorteProduto::btnCortarProdutoClick() {
    if (!btnCortarProduto->Enabled()) return;
    db::Query& item = editor_.ItensDoPedido();
    const double corte = nedtQtdeCortar->Value();
    if (corte <= 0) {
        ui::MessageDlg("A quantidade à cortar deve ser maior que zero!", ui::MsgDlgType::Information, ui::mbOK);
        return;
    }
    const std::string justificativa = Aparado(memJustificativa->Text());
    if (justificativa.empty()) {
        ui::MessageDlg("A Justificativa deve ser preenchida!", ui::MsgDlgType::Information, ui::mbOK);
        memJustificativa->SetFocus();
        return;
    }
    // Quantities carry 3 decimals: compared as exact decimals, not as binary fractions. The cut
    // is written relative to what the row holds, so another desk's cut adds up.
    const core::Currency original = item.FieldByName("QUANTIDADE_ORIGINAL").AsCurrency();
    const core::Currency jaCortado = item.FieldByName("QUANTIDADE_CORTE").AsCurrency();
    const core::Currency cortado = core::Currency::fromDouble(ArredondaDecimais(3, corte));
    if (cortado > original - jaCortado) {
        ui::MessageDlg("Operação não permitida! A Quantidade de Corte não pode ser maior que a Quantidade Original do item do pedido!",
                       ui::MsgDlgType::Warning, ui::mbOK);
        return;
    }
    ExecutaComando(kCortaItem, {{"CORTE", core::Variant(ArredondaDecimais(3, corte))},
                                {"JUSTIFICATIVA_CORTE", core::Variant(justificativa)},
                                {"SEQUENCIAL_ITEM_PEDIDO", item.FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value()}});
    Close();
}

void TF_DigitacaoPedidoCorteProduto::FormKeyUp(ui::Word& key, ui::ShiftState) {
    if (key != ui::VK_RETURN && key != ui::VK_TAB) return;
    if (nedtQtdeCortar->Value() > 0 && !Aparado(memJustificativa->Text()).empty()) btnCortarProduto->Click();
}

void AbreCorteProduto(ui::Component* dono, PedidoDosCortes& editor) {
    db::Query& item = editor.ItensDoPedido();
    if (!item.Active() || item.IsEmpty()) return;
    if (!editor.ValidaCorteItem(item.FieldByName("SEQUENCIAL_ITEM_PEDIDO").Value())) return;
    auto* dialogo = ui::CreateForm<TF_DigitacaoPedidoCorteProduto>(dono, editor);
    F_DigitacaoPedidoCorteProduto = dialogo;
    try {
        dialogo->ShowModal();
    } catch (...) {
        F_DigitacaoPedidoCorteProduto = nullptr;
        dialogo->Free();
        throw;
    }
    F_DigitacaoPedidoCorteProduto = nullptr;
    dialogo->Free();
}
