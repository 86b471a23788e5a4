/*
 * Builds a small window that shows one customer's contact data in read-only edits. The constructor
 * only gives Q_Cliente its statement and ties the edits to it through DS_Cliente; it opens
 * nothing.
 */
#include "stock/U_ConsultaPedidosDetalheCliente.h"

#include "platform/ui/StdCtrls.h"
#include "stock/U_ConsultaEstoqueVendas_SQL.h"

TF_ConsultaPedidosDetalheCliente::TF_ConsultaPedidosDetalheCliente(ui::Component* owner, std::string name)
    : TF_Single_Form5(owner, std::move(name)) {
    SetCaption("Detalhes do Cliente");
    SetClientSize(460, 300);
    Position = ui::Position::ScreenCenter;
    Q_Cliente.Name = "Q_Cliente";
    Q_Cliente.DatabaseName = "Data_Base";
    Q_Cliente.SQL().setText(estoque::Q_Cliente);
    DS_Cliente = new ui::DataSource(this, "DS_Cliente", &Q_Cliente);
    struct Campo {
        const char* rotulo;
        const char* campo;
    };
    // Each campo must be a column of Q_Cliente, and the order here is the order of the edits in
    // Campos.
    constexpr Campo kCampos[] = {{"Contato", "CONTATO"}, {"Email", "E_MAIL"}, {"Endereço", "ENDERECO"},
                                 {"Bairro", "BAIRRO"},   {"Cidade", "CIDADE"}, {"UF", "UF"},
                                 {"Cep", "CEP"},         {"Fone", "FONE"},     {"Fax", "FAX"}};
    // Rows are 26 apart: the ninth starts at 40 + 8 * 26 = 248 and ends at 270, inside the
    // window's height of 300.
    int top = 40;
    for (const Campo& c : kCampos) {
        auto* l = new ui::Label(this, this, std::string("Label") + c.campo, c.rotulo);
        l->SetBounds(10, top + 4, 80, 14);
        auto* e = new ui::DBEdit(this, this, std::string("DBEdit") + c.campo);
        e->SetBounds(90, top, 360, 22);
        e->SetReadOnly(true);
        e->SetDataSource(DS_Cliente);
        e->SetDataField(c.campo);
        Campos.push_back(e);
        top += 26;
    }
}
