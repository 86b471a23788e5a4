// TF_ConsultaPedidosDetalheCliente: "Detalhes do Cliente", the contact data of an order's
// customer; the caller binds and opens Q_Cliente.
#pragma once
#include "frame/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DataLink.h"

class TF_ConsultaPedidosDetalheCliente : public TF_Single_Form5 {
public:
    TF_ConsultaPedidosDetalheCliente(ui::Component* owner, std::string name = "F_ConsultaPedidosDetalheCliente");
    std::string ClassName() const override { return "TF_ConsultaPedidosDetalheCliente"; }

    db::Query Q_Cliente;
    ui::DataSource* DS_Cliente;
    // Contato, Email, Endereço, Bairro, Cidade, UF, Cep, Fone, Fax.
    std::vector<ui::DBEdit*> Campos;
};
