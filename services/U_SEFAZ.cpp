/*
 * Looks up a taxpayer's registration and turns the answer into a small result code plus the fields
 * of XMLCadastro. ConsultaCNPJ clears the shared state, lets ConsultaCadastroEDoc fetch the answer
 * from the cache table or over HTTP, and then interprets the status, walking the blocks itself
 * when there are several registrations. In dialog use, cxButton1Click runs that same lookup, then
 * asks the postal code form for a second address, and b_confirmarClick writes the chosen one back
 * to XMLCadastro. Failures of the lookup travel as an empty status with a reason text, not as
 * exceptions to the caller.
 */
#include "services/U_SEFAZ.h"

#include <algorithm>

#include "frame/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "services/Configuracao.h"
#include "services/RespostaCadastro.h"
#include "services/U_CEP.h"

TF_SEFAZ* F_SEFAZ = nullptr;

namespace {

// The company comes from the database session through get_empresa, so the CodigoEmpresa handed to
// the lookups has no influence on which settings are read.
constexpr const char* Q_Parametros = R"(select e.cgc cnpj, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_usuario, p.edoc_senha
  from orvek_nfe.parametros p
  join orvek_fis.empresa e on e.codigo_empresa = p.codigo_empresa
 where p.codigo_empresa = orvek.pkg_orvek.get_empresa)";

// Subtracting 1 from sysdate means 24 hours, not the calendar day: at 15:00 an answer stored
// yesterday at 16:00 still counts and one from 14:00 does not.
constexpr const char* Q_Cache =
    "select xml from ORVEK.CACHE_CADASTRO where cnpj = :pCNPJ and uf = :pUF and data >= (sysdate - 1)";

// The purge works by whole days: run on the 10th at 15:00, it removes rows dated up to the 8th at
// 00:00. The second delete makes the new answer replace the earlier one for the same CNPJ and UF.
// The insert gives no value for data, so the table has to supply it, or Q_Cache would not find the
// row.
constexpr const char* B_GravaCache = R"(BEGIN
  DELETE FROM ORVEK.CACHE_CADASTRO WHERE data <= trunc(sysdate-2);
  DELETE FROM ORVEK.CACHE_CADASTRO WHERE cnpj = :pCNPJ AND uf = :pUF;
  INSERT INTO ORVEK.CACHE_CADASTRO (CNPJ, UF, XML) VALUES (:pCNPJ, :pUF, :pXML);
END;)";

constexpr const char* Q_Cidade = R"(select descricao from orvek_fin.cidade
 where codigo_municipio_ibge = :cMun
   and uf = :uf)";

constexpr const char* Q_InscricaoCliente = R"(select orvek.so_numero(c.inscricao_estadual) inscricao_estadual
  from orvek_fin.cliente c
 where orvek.so_numero(c.cgc) = orvek.so_numero(:cnpj))";

constexpr const char* kEstados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                    "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Every one of the words removed, without regard to case.
std::string SemPalavras(std::string texto, std::initializer_list<const char*> palavras) {
    auto minusculas = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return t;
    };
    for (const char* p : palavras) {
        const std::string alvo = minusculas(p);
        for (size_t at; (at = minusculas(texto).find(alvo)) != std::string::npos;) texto.erase(at, alvo.size());
    }
    return texto;
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. "São" has 4
// bytes but counts as 3, so accented text is not measured as longer than it is.
size_t Caracteres(const std::string& t) {
    return static_cast<size_t>(std::count_if(t.begin(), t.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Splits after the fifth digit: "01310100" becomes "01310-100". Text of five characters or fewer
// comes back unchanged.
std::string ComTraco(const std::string& cep) { return cep.size() > 5 ? cep.substr(0, 5) + "-" + cep.substr(5) : cep; }

// A definite answer is 111 (one registration) or 112 (several); anything else is no answer.
constexpr int kSemResposta = 9;

}  // namespace

TF_SEFAZ::TF_SEFAZ(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Consulta Cadastro");
    SetClientSize(460, 250);
    SetBorderStyle(ui::BorderStyle::Dialog);
    LTipoDocumento = new ui::Label(this, this, "LTipoDocumento", "CNPJ");
    LTipoDocumento->SetBounds(8, 12, 60, 16);
    edDocumento = new ui::Edit(this, this, "edDocumento");
    edDocumento->SetBounds(70, 10, 180, 22);
    edDocumento->SetReadOnly(true);
    cmbUF = new ui::ComboBox(this, this, "cmbUF", ui::ComboStyle::DropDownList);
    cmbUF->SetBounds(260, 10, 60, 22);
    cmbUF->SetItems(std::vector<std::string>(std::begin(kEstados), std::end(kEstados)));
    cxButton1 = new ui::Button(this, this, "cxButton1", "&Prosseguir");
    cxButton1->SetBounds(330, 8, 120, 26);
    LProgresso = new ui::Label(this, this, "LProgresso");
    LProgresso->SetBounds(8, 42, 444, 16);
    Panel1 = new ui::Panel(this, this, "Panel1");
    // The panel fills the lower 186 of the 250 units of client height. Hiding it and shrinking the
    // form by its height leaves the 64 units that hold the query controls and the progress line.
    Panel1->SetBounds(0, 64, 460, 186);
    L_nome = new ui::Label(this, Panel1, "L_nome");
    L_nome->SetBounds(8, 8, 444, 16);
    R_endereco1 = new ui::RadioButton(this, Panel1, "R_endereco1");
    R_endereco1->SetBounds(8, 32, 444, 20);
    R_endereco1->SetChecked(true);
    R_endereco2 = new ui::RadioButton(this, Panel1, "R_endereco2");
    R_endereco2->SetBounds(8, 56, 444, 20);
    L_cep = new ui::Label(this, Panel1, "L_cep");
    L_cep->SetBounds(8, 84, 200, 16);
    b_confirmar = new ui::Button(this, Panel1, "b_confirmar", "C&onfirmar");
    b_confirmar->SetBounds(330, 150, 120, 26);

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
    cxButton1->OnClick = [this] { cxButton1Click(); };
    b_confirmar->OnClick = [this] { b_confirmarClick(); };
    cmbUF->OnKeyPress = [this](char16_t& key) { cmbUFKeyPress(key); };
}

TF_SEFAZ::~TF_SEFAZ() = default;

void TF_SEFAZ::FormCreate() {
    // Keeps the full height before FormShow shrinks the form; cxButton1Click needs it to open the
    // panel again.
    v_Height = height();
    _F_CEP = ui::CreateForm<TF_CEP>(this);
}

void TF_SEFAZ::FormDestroy() {
    // The pointer is cleared after the release so that F_CEP() does not hand out a form that is
    // gone.
    if (_F_CEP) _F_CEP->Free();
    _F_CEP = nullptr;
}

// Each showing starts collapsed, with the document that ConsultaNovoCNPJ stored beforehand; the
// address panel opens after a usable answer.
void TF_SEFAZ::FormShow() {
    LTipoDocumento->SetCaption(NomeDocumento());
    edDocumento->SetText(_Documento);
    SetClientSize(width(), v_Height - Panel1->height());
    Panel1->SetVisible(false);
}

// Zeroing the key discards the typed character, so typing does not alter the state picked from the
// list.
void TF_SEFAZ::cmbUFKeyPress(char16_t& key) { key = 0; }

std::string TF_SEFAZ::NomeDocumento() const {
    switch (_TipoDocumento) {
        case TTipoDocumentoConsulta::tdCNPJ: return "CNPJ";
        case TTipoDocumentoConsulta::tdIE: return "IE";
        case TTipoDocumentoConsulta::tdCPF: return "CPF";
    }
    return {};
}

// Drops the previous customer's data before a new lookup. _Documento must stay untouched here:
// cxButton1Click passes it by reference as the CNPJ argument, and clearing it would empty the
// number about to be queried.
void TF_SEFAZ::Inicializa(double CodigoEmpresa) {
    _CodigoEmpresa = CodigoEmpresa;
    XMLCadastro = TXMLCadastro{};
    _Resultado = -1;
}

bool TF_SEFAZ::FindString(const std::string& sSubString, const std::string& sString) {
    return sString.find(sSubString) != std::string::npos;
}

std::string TF_SEFAZ::GetValueTag(const std::string& sTag, const std::string& sXML) {
    return ValorTagCadastro(sTag, sXML);
}

std::vector<std::string> TF_SEFAZ::BlocosCadastro(const std::string& sXML) { return BlocosCadastroResposta(sXML); }

// Handling the waiting messages lets the label repaint between the blocking steps of a lookup.
// Handlers of other waiting events can run at this point too.
void TF_SEFAZ::Progresso(const std::string& texto) {
    LProgresso->SetCaption(texto);
    ui::Application::ProcessMessages();
}

// Returns an empty string when the table has no such municipality in that state.
std::string TF_SEFAZ::CidadePorMunicipio(const std::string& cMun, const std::string& uf) {
    db::Query q("Data_Base");
    q.SQL().setText(Q_Cidade);
    q.ParamByName("cMun").SetAsString(cMun);
    q.ParamByName("uf").SetAsString(uf);
    q.Open();
    return q.IsEmpty() ? std::string() : q.Fields(0).AsString();
}

// c.UF must be filled before the call, because the city lookup by municipal code also filters by
// state. Both callers set it from the same block first.
void TF_SEFAZ::EnderecoDoBloco(const std::string& bloco, TXMLCadastro& c) {
    c.Endereco = net::UrlDecode(GetValueTag("xLgr", bloco));
    const std::string complemento = net::UrlDecode(GetValueTag("xCpl", bloco));
    if (!complemento.empty()) c.Endereco += ", " + complemento;
    c.Numero = GetValueTag("nro", bloco);
    c.Bairro = net::UrlDecode(GetValueTag("xBairro", bloco));
    // Cleared first because XMLCadastro is reused from block to block: without this, a block
    // lacking xMun would keep the preceding block's city and skip the lookup by code.
    c.Cidade.clear();
    if (FindString("<xMun>", bloco)) c.Cidade = net::UrlDecode(GetValueTag("xMun", bloco));
    // A lone "-" counts as no city name, so the municipal code is tried in that case as well.
    if ((c.Cidade.empty() || c.Cidade == "-") && FindString("<cMun>", bloco))
        c.Cidade = CidadePorMunicipio(GetValueTag("cMun", bloco), c.UF);
}

// Reports through cadastro: SituacaoRetorno holds the answer's status, or is empty with the cause
// in MotivoRetorno. Errors while reading the settings or the cache arise outside the try block and
// reach the caller's handler instead.
void TF_SEFAZ::ConsultaCadastroEDoc(const std::string& CNPJ, const std::string& UF, TXMLCadastro& cadastro) {
    // 1. The manager's settings for the session's company.
    db::Query parametros("Data_Base");
    parametros.SQL().setText(Q_Parametros);
    parametros.Open();
    _SemParametros = parametros.IsEmpty();
    if (_SemParametros) {
        cadastro.SituacaoCadastro.clear();
        cadastro.SituacaoRetorno.clear();
        cadastro.MotivoRetorno = "Parametros NFE não configurado para a empresa";
        return;
    }
    const std::string cnpjEmpresa = parametros.FieldByName("cnpj").AsString();
    const std::string host = TiraEspacos(parametros.FieldByName("edoc_host").AsString());
    const std::string porta = parametros.FieldByName("edoc_porta").AsString();
    const std::string grupo = parametros.FieldByName("edoc_grupo").AsString();
    const std::string usuario = parametros.FieldByName("edoc_usuario").AsString();
    const std::string senha = parametros.FieldByName("edoc_senha").AsString();
    parametros.Close();
    // 2. A bare host is reached over http.
    const std::string base = (host.rfind("http", 0) == 0 ? host : "http://" + host) + ":" + porta;

    // 3. An answer younger than a day.
    std::string resposta;
    {
        db::Query cache("Data_Base");
        cache.SQL().setText(Q_Cache);
        cache.ParamByName("pCNPJ").SetAsString(CNPJ);
        cache.ParamByName("pUF").SetAsString(UF);
        cache.Open();
        // Stops at the first decisive row. Stored text that decides nothing is passed over, which
        // leaves resposta empty and leads to a fresh request.
        for (cache.First(); !cache.Eof() && resposta.empty(); cache.Next()) {
            const std::string xml = cache.Fields(0).AsString();
            if (RespostaDecisiva(xml)) resposta = xml;
        }
    }
    try {
        if (resposta.empty()) {
            // 4. The request; every value of the query is percent-encoded.
            const TConfiguracaoServicos& cfg = ConfiguracaoServicos();
            net::HttpSettings ajustes;
            ajustes.connectTimeoutMs = cfg.conexaoTimeoutMs;
            ajustes.timeoutMs = cfg.sefazTimeoutMs;
            ajustes.caFile = cfg.caFile;
            ajustes.plainHttpCredentialsAllowed = cfg.enderecosHttpComSenha;
            net::HttpRequest pedido;
            pedido.method = "GET";
            pedido.url = base + "/ManagerAPIWeb/nfe/conscad?grupo=" + net::UrlEncode(grupo) +
                         "&cnpj=" + net::UrlEncode(cnpjEmpresa) + "&CNPJConsCad=" + net::UrlEncode(CNPJ) +
                         "&UF=" + net::UrlEncode(UF);
            pedido.headers = {{"encode", "true"}, {"cnpj", cnpjEmpresa}, {"grupo", grupo}};
            pedido.userName = usuario;
            pedido.password = senha;
            net::HttpClient cliente(ajustes);
            net::HttpResponse r = cliente.send(pedido);
            // Thrown before the body is used, so an error page is neither cached nor parsed; the
            // catch below turns the message into MotivoRetorno.
            if (r.status < 200 || r.status > 299)
                throw core::Exception("HTTP/1.1 " + std::to_string(r.status) + " ao consultar o eDoc");
            resposta = r.body;
            // 5. Only a complete, short answer is kept: one that leaves the question open is
            // asked again next time.
            if (Caracteres(resposta) <= 4000 && RespostaDecisiva(resposta)) {
                db::Query grava("Data_Base");
                grava.SQL().setText(B_GravaCache);
                grava.ParamByName("pCNPJ").SetAsString(CNPJ);
                grava.ParamByName("pUF").SetAsString(UF);
                grava.ParamByName("pXML").SetAsString(resposta);
                grava.ExecSQL();
            }
        }
        cadastro.XML = resposta;
        // 6. The manager's own failure.
        if (FindString("EXCEPTION", resposta) || FindString("EspdManNFeException", resposta)) {
            cadastro.SituacaoCadastro.clear();
            cadastro.SituacaoRetorno.clear();
            // The longer word goes first. Since the removal ignores case, taking "EXCEPTION" out
            // first would leave "EspdManNFe" behind in the message.
            cadastro.MotivoRetorno = SemPalavras(resposta, {"EspdManNFeException", "EXCEPTION", "|", ";"});
            return;
        }
        // 7. The first registration.
        const std::string bloco = GetValueTag("infCad", resposta);
        cadastro.SituacaoCadastro = GetValueTag("cSit", bloco);
        cadastro.SituacaoRetorno = GetValueTag("cStat", resposta);
        cadastro.MotivoRetorno = GetValueTag("xMotivo", resposta);
        cadastro.Nome = net::UrlDecode(GetValueTag("xNome", bloco));
        cadastro.Fantasia = net::UrlDecode(GetValueTag("xFant", bloco));
        cadastro.CNPJ = GetValueTag("CNPJ", bloco);
        cadastro.IE = GetValueTag("IE", bloco);
        cadastro.UF = GetValueTag("UF", bloco);
        EnderecoDoBloco(bloco, cadastro);
        cadastro.CEP = SomenteNumeros(GetValueTag("CEP", bloco));
        cadastro.RegimeApuracao = GetValueTag("xRegApur", bloco);
        cadastro.CNAE = GetValueTag("CNAE", bloco);
    } catch (const std::exception& e) {
        // 8. Time-out, refused connection, an HTTP error, a cache that could not be written.
        cadastro.XML.clear();
        cadastro.SituacaoCadastro.clear();
        cadastro.SituacaoRetorno.clear();
        cadastro.MotivoRetorno = e.what();
    }
}

// Works in two stages: the answer is first collected in a local record, and only its XML, status
// and reason go to XMLCadastro. The registration data follow once the status shows that there is
// some, so after a failed lookup the fields of XMLCadastro hold no name or address.
int TF_SEFAZ::ConsultaCNPJ(double CodigoEmpresa, const std::string& CNPJ, const std::string& UF) {
    // 1.
    Progresso("Incializando variáveis de ambiente");
    Inicializa(CodigoEmpresa);
    _TipoDocumento = TTipoDocumentoConsulta::tdCNPJ;
    _Documento = CNPJ;
    Progresso("Manager eDoc Consultando Sefaz");
    // 2.
    TXMLCadastro cadastro;
    // Reset before the call so that a database error while reading the settings counts as a failed
    // lookup (9) and is not mistaken for missing settings from an earlier run (-1).
    _SemParametros = false;
    try {
        ConsultaCadastroEDoc(CNPJ, UF, cadastro);
        XMLCadastro.XML = cadastro.XML;
        Progresso("Analisando retorno");
        XMLCadastro.SituacaoRetorno = cadastro.SituacaoRetorno;
        XMLCadastro.MotivoRetorno = cadastro.MotivoRetorno;
        Progresso("Retorno: " + XMLCadastro.SituacaoRetorno + " - " + XMLCadastro.MotivoRetorno);
    } catch (const std::exception& e) {
        XMLCadastro.SituacaoRetorno.clear();
        XMLCadastro.MotivoRetorno = e.what();
        Progresso("Conexão com eDoc falhou");
    }
    // A plant without the manager's settings does not use the check: the customer counts as
    // exempt. Only a lookup that was tried and failed is "not consulted" (9).
    if (_SemParametros) return -1;
    // 3. One registration.
    if (XMLCadastro.SituacaoRetorno == "111") {
        const std::string xml = XMLCadastro.XML;
        XMLCadastro = cadastro;
        XMLCadastro.XML = xml;
        if (!XMLCadastro.CEP.empty()) XMLCadastro.CEP = ComTraco(XMLCadastro.CEP);
        L_nome->SetCaption(XMLCadastro.Nome);
        R_endereco1->SetCaption(XMLCadastro.Endereco + " " + XMLCadastro.Numero + " " + XMLCadastro.Bairro + " " +
                                XMLCadastro.Cidade + "-" + XMLCadastro.UF);
        L_cep->SetCaption(XMLCadastro.CEP);
        // Without the registration block or its situation the answer decides nothing.
        return SituacaoCadastro(XMLCadastro.SituacaoCadastro);
    }
    // 4. Several: the first active one, or the customer's own; otherwise the last one seen.
    if (XMLCadastro.SituacaoRetorno == "112") {
        // Stays empty when the CNPJ is not among the customers; the choice below then rests on the
        // active situation alone.
        std::string inscricao;
        {
            db::Query q("Data_Base");
            q.SQL().setText(Q_InscricaoCliente);
            q.ParamByName("cnpj").SetAsString(CNPJ);
            q.Open();
            if (!q.IsEmpty()) inscricao = q.Fields(0).AsString();
        }
        int resultado = kSemResposta;
        // The walk ends at whichever comes first, an active block or the customer's own. With
        // customer registration 123 and the blocks inactive 999, inactive 123, active 456, it
        // stops at the second and the result is not active. With the active block first, it would
        // stop there.
        for (const std::string& bloco : BlocosCadastro(XMLCadastro.XML)) {
            // A block without a definite situation says nothing about the customer.
            if (SituacaoCadastro(GetValueTag("cSit", bloco)) == 9) continue;
            XMLCadastro.SituacaoCadastro = GetValueTag("cSit", bloco);
            XMLCadastro.Nome = net::UrlDecode(GetValueTag("xNome", bloco));
            XMLCadastro.Fantasia = net::UrlDecode(GetValueTag("xFant", bloco));
            XMLCadastro.CNPJ = GetValueTag("CNPJ", bloco);
            XMLCadastro.IE = GetValueTag("IE", bloco);
            XMLCadastro.RegimeApuracao = GetValueTag("xRegApur", bloco);
            XMLCadastro.CNAE = GetValueTag("CNAE", bloco);
            XMLCadastro.UF = GetValueTag("UF", bloco);
            if (FindString("<ender>", bloco)) {
                EnderecoDoBloco(bloco, XMLCadastro);
                XMLCadastro.CEP = ComTraco(GetValueTag("CEP", bloco));
                L_nome->SetCaption(XMLCadastro.Nome);
                R_endereco1->SetCaption(XMLCadastro.Endereco + " " + XMLCadastro.Numero + " " + XMLCadastro.Bairro +
                                        " " + XMLCadastro.Cidade + "-" + XMLCadastro.UF);
                L_cep->SetCaption(XMLCadastro.CEP);
            }
            resultado = SituacaoCadastro(XMLCadastro.SituacaoCadastro);
            // The test for empty matters: without it, a block whose IE has no digits would equal a
            // missing customer registration and be taken as the customer's own.
            const bool doCliente = !inscricao.empty() && SomenteNumeros(XMLCadastro.IE) == inscricao;
            if (XMLCadastro.SituacaoCadastro == "1" || doCliente) break;
        }
        // Without any registration the answer says nothing about the customer.
        return resultado;
    }
    return kSemResposta;
}

// The inputs are stored before ShowModal because FormShow displays the document and the button
// handler starts the lookup from these fields. The result stays -1 when the dialog is closed
// without a lookup.
int TF_SEFAZ::ConsultaNovoCNPJ(double CodigoEmpresa, const std::string& CNPJ) {
    _CodigoEmpresa = CodigoEmpresa;
    _Documento = CNPJ;
    _TipoDocumento = TTipoDocumentoConsulta::tdCNPJ;
    _Resultado = -1;
    ShowModal();
    return _Resultado;
}

void TF_SEFAZ::cxButton1Click() {
    _Resultado = ConsultaCNPJ(_CodigoEmpresa, _Documento, cmbUF->Text());
    // Lets 0, 1 and -1 through. After -1 the record is still blank from Inicializa, so the empty
    // postal code skips the query below.
    if (_Resultado < 2) {
        Progresso("Validando CEP...");
        if (!XMLCadastro.CEP.empty()) {
            const int cep = _F_CEP->Consulta(XMLCadastro.CEP);
            if (cep == -1) {
                Progresso("CEP não encontrado!");
                R_endereco2->SetEnabled(false);
                R_endereco2->SetCaption("CEP não encontrado!");
                // 3 means that the registration was found but its postal code was not: the panel
                // still opens, with the registered address as the one to confirm.
                _Resultado = 3;
            } else if (cep == 0) {
                Progresso("Escolha o endereço e clique em \"Confirmar\".");
                const TDadosCEP& d = _F_CEP->Dados;
                R_endereco2->SetEnabled(true);
                R_endereco2->SetCaption(d.Endereco + " " + d.Bairro + " " + d.Municipio + "-" + d.UF);
                _Resultado = 0;
            } else {
                Progresso("Problema de comunicação com WebService CEP. Verifique sua conexão com a Internet e tente "
                          "consultar novamente.");
                // A failed postal code query turns the whole lookup into 9, so the user is asked
                // to try again even though the registry did answer.
                _Resultado = 9;
            }
        }
    }
    // These results leave an address to confirm, so the form grows back to its full height. The
    // others, -1 and 9 among them, lead to the question about a new query.
    if (_Resultado == 0 || _Resultado == 1 || _Resultado == 3) {
        SetClientSize(width(), v_Height);
        Panel1->SetVisible(true);
        b_confirmar->SetEnabled(true);
        return;
    }
    if (ui::MessageDlg("Deseja efetuar nova consulta?", ui::MsgDlgType::Confirmation, ui::mbYesNo) ==
        ui::mrYes) {
        // Answering yes keeps the dialog open at the state list, where another state can be tried
        // for the same document.
        if (cmbUF->CanFocus()) cmbUF->SetFocus();
        return;
    }
    SetModalResult(ui::mrCancel);
}

void TF_SEFAZ::b_confirmarClick() {
    if (R_endereco2->Checked()) {
        const TDadosCEP& d = _F_CEP->Dados;
        XMLCadastro.Endereco = d.Endereco;
        XMLCadastro.Bairro = d.Bairro;
        XMLCadastro.Cidade = d.Municipio;
        XMLCadastro.UF = d.UF;
        // The postal code data used here bring no house number, and the registered number belongs
        // to the other address, so it is cleared rather than combined with the new street.
        XMLCadastro.Numero.clear();
    }
    SetModalResult(ui::mrOk);
}
