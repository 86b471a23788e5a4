// `TF_DigitacaoPedidoCorteProduto` ("Cortar Produto do Pedido"): takes quantity away from the
// order editor's current item (`Q_Item_Pedido`), recording how much, when, by whom and why. The
// texts show the item through the editor's data source; the cut is written at once in one block
// that commits itself, and the dialog closes.
#pragma once
#include <string>
#include <vector>

#include "frame/C_Form5.h"
#include "framework/NumEdit.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include "sales/release/PedidoDosCortes.h"

class TF_DigitacaoPedidoCorteProduto : public TF_Single_Form5 {
public:
    TF_DigitacaoPedidoCorteProduto(ui::Component* owner, PedidoDosCortes& editor);
    ~TF_DigitacaoPedidoCorteProduto() override;
    std::string ClassName() const override { return "TF_DigitacaoPedidoCorteProduto"; }

    ui::SpeedButton* btnCortarProduto;
    ui::MenuItem* CortarProduto1;
    ui::DBEdit* dbCodigoProduto;
    ui::DBEdit* dbNomeProduto;
    ui::DBEdit* dbQuantidade;
    ui::DBEdit* dbDescUnidade;
    ui::DBEdit* dbValorUnitario;
    ui::DBEdit* dbQuantidadeOriginal;
    ui::DBEdit* dbQuantidadeCortada;
    TNumEdit* nedtQtdeCortar;
    ui::Memo* memJustificativa;

    void FormShow();
    void btnCortarProdutoClick();
    void FormKeyUp(ui::Word& key, ui::ShiftState shift);

    // The reason's limit, in characters.
    static constexpr int kTamanhoJustificativa = 100;

private:
    PedidoDosCortes& editor_;
    // The item fields' own formats, given back when the dialog goes: the masks are the dialog's.
    struct Formato {
        std::string campo, exibicao, edicao;
    };
    std::vector<Formato> formatosItem_;
};

extern TF_DigitacaoPedidoCorteProduto* F_DigitacaoPedidoCorteProduto;

// The order editor's "Cortar Produto": the current item passes the editor's cut permission
// check, then the dialog runs modally (owner the editor) and is released.
void AbreCorteProduto(ui::Component* dono, PedidoDosCortes& editor);
