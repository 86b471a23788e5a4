// TF_CEP ("Pesquisa CEP"): the postal-code lookup at the maker's service. Consulta finds the
// address of one code and copies its city and postal code into ORVEK_FIN.CIDADE and
// ORVEK_FIN.CEP; Pesquisa runs the form as a search dialog by street, district, city and state.
#pragma once
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

struct TDadosCEP {
    double IDCidade = 0;
    std::string CodigoMunicipio;
    std::string CEP;  // 99999-999
    std::string Endereco;
    std::string UF;
    std::string Municipio;
    std::string Bairro;
};

// The search results (the original's client dataset): Cep, Endereco, Bairro, Municipio, Uf.
class TCDSCep : public db::DataSet {
public:
    struct Linha {
        std::string Cep, Endereco, Bairro, Municipio, Uf;
    };
    std::vector<Linha> linhas;

protected:
    void OpenCursor() override;
};

class TF_CEP : public ui::Form {
public:
    TF_CEP(ui::Component* owner, std::string name = "F_CEP");
    ~TF_CEP() override;
    std::string ClassName() const override { return "TF_CEP"; }

    ui::Edit* edtEnd;
    ui::Edit* edtBairro;
    ui::Edit* edtMunic;
    ui::Edit* edtUf;
    ui::Edit* spnLimite;
    ui::Grid* cxGrid1;
    ui::Button* B_OK;
    ui::Button* B_Cancela;
    ui::Button* B_Localiza;
    ui::PopupMenu* PopupMenu1;
    TCDSCep CDS;
    ui::DataSource* DS;  // a component, so the grid lets it go safely when the form dies

    TDadosCEP Dados;

    // 0 found (Dados filled, tables synchronised), -1 not found or not a code "99999-999",
    // 9 the service or the database failed. Never raises.
    int Consulta(const std::string& pCEP);
    // -2 when not closed with OK; otherwise Consulta of the current row's code.
    int Pesquisa();
    void SincronizaTabelas();
    void Inicializa();

    void B_LocalizaClick();
    void B_OKClick();
    void B_CancelaClick();
};

// The authentication hash of the service: MD5 (32 upper-case hex digits) of the agreed prefix,
// the text and the agreed suffix.
std::string HashAutenticacaoCep(const std::string& texto);
// Upper-cased database name (100 characters at most), the current company's CNPJ digits (100 at
// most) and the service's one-character code.
std::string ChaveInstalacaoCep();
// "SR:<server> CL:<client> DB:<database> U:<os user> UC:<session user>".
std::string InfoSessaoCep();
