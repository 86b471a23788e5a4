// TF_SEFAZ ("Consulta Cadastro"): the state taxpayer-registry lookup through the e-document
// manager's HTTP API, with the answers kept a day in ORVEK.CACHE_CADASTRO. Kept hidden by its
// callers, which call ConsultaCNPJ and read XMLCadastro; ConsultaNovoCNPJ runs it as a dialog
// (the state chosen from a list, the registered address or the postal code's).
//
// ConsultaCNPJ's result: 0 registration found and active, 1 found and not active, 9 no
// definite answer (no manager settings for the company, time-out, refused connection, HTTP
// error, an exception answer, a several-registrations answer without any, an unknown status).
// A failed lookup is never reported as an active registration.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"

class TF_CEP;

struct TXMLCadastro {
    std::string XML;
    std::string SituacaoRetorno;
    std::string MotivoRetorno;
    std::string SituacaoCadastro;
    std::string Nome;
    std::string Fantasia;
    std::string CNPJ;
    std::string IE;
    std::string Endereco;
    std::string Numero;
    std::string Bairro;
    std::string Cidade;
    std::string CEP;
    std::string UF;
    std::string RegimeApuracao;
    std::string CNAE;
};

enum class TTipoDocumentoConsulta { tdCNPJ = 0, tdIE = 1, tdCPF = 2 };

class TF_SEFAZ : public ui::Form {
public:
    TF_SEFAZ(ui::Component* owner, std::string name = "F_SEFAZ");
    ~TF_SEFAZ() override;
    std::string ClassName() const override { return "TF_SEFAZ"; }

    ui::Label* LTipoDocumento;
    ui::Edit* edDocumento;
    ui::ComboBox* cmbUF;
    ui::Label* LProgresso;
    ui::Button* cxButton1;
    ui::Panel* Panel1;
    ui::Label* L_nome;
    ui::RadioButton* R_endereco1;
    ui::RadioButton* R_endereco2;
    ui::Label* L_cep;
    ui::Button* b_confirmar;

    TXMLCadastro XMLCadastro;

    int ConsultaCNPJ(double CodigoEmpresa, const std::string& CNPJ, const std::string& UF);
    int ConsultaNovoCNPJ(double CodigoEmpresa, const std::string& CNPJ);
    void Inicializa(double CodigoEmpresa);
    std::string NomeDocumento() const;

    static bool FindString(const std::string& sSubString, const std::string& sString);
    // The text between the first "<tag>" and the first "</tag>"; empty when either is missing.
    static std::string GetValueTag(const std::string& sTag, const std::string& sXML);
    // The contents of the answer's "<infCad>" ... "</infCad>" elements in order; the walk ends
    // where no further closing tag follows.
    static std::vector<std::string> BlocosCadastro(const std::string& sXML);

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void cxButton1Click();
    void b_confirmarClick();
    void cmbUFKeyPress(char16_t& key);

    TF_CEP* F_CEP() const { return _F_CEP; }

private:
    void ConsultaCadastroEDoc(const std::string& CNPJ, const std::string& UF, TXMLCadastro& cadastro);
    void Progresso(const std::string& texto);
    std::string CidadePorMunicipio(const std::string& cMun, const std::string& uf);
    // Fills the address of one registration block (the city by its municipal code when needed).
    void EnderecoDoBloco(const std::string& bloco, TXMLCadastro& cadastro);

    double _CodigoEmpresa = 0;
    TTipoDocumentoConsulta _TipoDocumento = TTipoDocumentoConsulta::tdCNPJ;
    std::string _Documento;
    int _Resultado = -1;
    // The company has no e-document manager settings: the registry check is not in use.
    bool _SemParametros = false;
    TF_CEP* _F_CEP = nullptr;
    int v_Height = 0;
};

extern TF_SEFAZ* F_SEFAZ;
