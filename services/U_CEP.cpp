/*
 * Looks up a postal code at a web service and keeps the local city and postal-code tables supplied
 * with what it finds. A code in the form 99999-999 is sent without its hyphen; the first address
 * answered is checked, copied into Dados and then written to the tables where it is missing. The
 * search dialog reaches the same path: its button fills the in-memory rows behind the grid, and
 * after OK the code of the current row goes through the full lookup again. Both service calls
 * carry a hash of the installation key and a description of the database session.
 */
#include "services/U_CEP.h"

#include <cctype>

#include "frame/Rotinas.h"
#include "frame/U_ORVEK.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "services/Configuracao.h"
#include "services/WS_CEP.h"

namespace {

// A city is recognised by state and name alone, not by its municipal code, so a name spelled
// differently counts as another city and gets a row of its own.
constexpr const char* Q_Cidade = "select id_cidade from orvek_fin.cidade\nwhere uf = :uf\n  and descricao = :descricao";
constexpr const char* Q_CEP = "select cep from orvek_fin.cep\nwhere cep = :cep";
// ID_CIDADE stands twice among the values: a new city takes its sequence number as its CODIGO too.
constexpr const char* I_Cidade = R"(INSERT INTO ORVEK_FIN.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE)
VALUES (:ID_CIDADE, :ID_CIDADE, :DESCRICAO, :UF, :CODIGO_MUNICIPIO_IBGE))";
constexpr const char* I_CEP = R"(INSERT INTO ORVEK_FIN.CEP (CEP, LOGRADOURO, CODIGO_CIDADE, BAIRRO)
VALUES (:CEP, :LOGRADOURO, :CODIGO_CIDADE, :BAIRRO))";
// BANCO and CNPJ become part of the hashed key, so a change to the case, the cut at 100 or the
// digit filter changes what the service receives.
constexpr const char* Q_Chave = R"(SELECT UPPER(SUBSTR(SYS_CONTEXT('USERENV', 'DB_NAME'), 1, 100)) BANCO,
       SUBSTR(ORVEK.SO_NUMERO(E.CGC), 1, 100) CNPJ
  FROM ORVEK_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA = ORVEK.PKG_ORVEK.GET_EMPRESA)";
constexpr const char* Q_Info = R"(SELECT 'SR:' || SYS_CONTEXT('USERENV', 'SERVER_HOST') || ' CL:' || SYS_CONTEXT('USERENV', 'HOST')
       || ' DB:' || SYS_CONTEXT('USERENV', 'DB_NAME') || ' U:' || SYS_CONTEXT('USERENV', 'OS_USER')
       || ' UC:' || SYS_CONTEXT('USERENV', 'SESSION_USER') INFO
  FROM DUAL)";

// "74000000" -> "74000-000".
std::string ComTraco(const std::string& cep) { return cep.size() > 5 ? cep.substr(0, 5) + "-" + cep.substr(5) : cep; }

// Counts characters in UTF-8 text by skipping continuation bytes (binary 10xxxxxx): "São" has 4
// bytes but counts as 3. The limits in EnderecoInvalido are thus in characters, and accented names
// are not refused too early.
size_t Caracteres(const std::string& t) {
    size_t n = 0;
    for (unsigned char c : t) n += (c & 0xC0) != 0x80;
    return n;
}

// False for empty text, so a caller with an optional value must test for empty first, as
// EnderecoInvalido does with the municipal code.
bool SoDigitos(const std::string& t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

// What the tables take from an answer, checked before anything is written: the code of eight
// digits, the state of two letters, a city, texts within their columns, the municipal code
// empty or of seven digits. Empty when the address is fit; otherwise why it is not.
std::string EnderecoInvalido(const CepStruct& e) {
    const std::string& uf = e.uf.get();
    if (e.cep.get().size() != 8 || !SoDigitos(e.cep.get())) return "cep";
    // The casts are needed because std::isupper is undefined for negative values, which a plain
    // char holding an accented byte can have.
    if (uf.size() != 2 || !std::isupper(static_cast<unsigned char>(uf[0])) || !std::isupper(static_cast<unsigned char>(uf[1])))
        return "uf";
    // Finding no character other than a space covers both the empty name and the name made of
    // spaces only.
    if (e.nome_munic.get().find_first_not_of(' ') == std::string::npos || Caracteres(e.nome_munic.get()) > 100)
        return "nome_munic";
    if (Caracteres(e.endereco.get()) > 200) return "endereco";
    if (Caracteres(e.bairro.get()) > 100) return "bairro";
    if (!e.cod_munic.get().empty() && (e.cod_munic.get().size() != 7 || !SoDigitos(e.cod_munic.get())))
        return "cod_munic";
    return {};
}

}  // namespace

// Copies linhas into records when the dataset opens, so later changes to linhas show only after
// closing and opening again, which is the order B_LocalizaClick follows.
void TCDSCep::OpenCursor() {
    BeginFields();
    DefineColumn("Cep", db::FieldType::String, 9);
    DefineColumn("Endereco", db::FieldType::String, 100);
    DefineColumn("Bairro", db::FieldType::String, 100);
    DefineColumn("Municipio", db::FieldType::String, 100);
    DefineColumn("Uf", db::FieldType::String, 2);
    EndFields();
    for (const auto& l : linhas) {
        Record& r = NewRow();
        // Every slot starts as null; the loop below then fills the five defined here.
        r.values.resize(FieldCount(), core::Variant(core::Null));
        // Must keep the order of the DefineColumn calls: entry i goes to the slot of the i-th
        // column, and a swap would put texts under the wrong heading without any error.
        const std::string* valores[] = {&l.Cep, &l.Endereco, &l.Bairro, &l.Municipio, &l.Uf};
        for (size_t i = 0; i < 5; ++i) r.values[columnSlots()[i]] = core::Variant(*valores[i]);
    }
}

TF_CEP::TF_CEP(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Pesquisa CEP");
    SetClientSize(640, 420);
    auto rotulo = [this](const char* n, const char* t, int x, int y) {
        // The pointer is not kept; the label is fetched again by name on the next line, so each
        // name passed here must be unique in the form.
        new ui::Label(this, this, n, t);
        static_cast<ui::Label*>(FindComponent(n))->SetBounds(x, y, 90, 16);
    };
    rotulo("Label1", "Endereço", 8, 8);
    edtEnd = new ui::Edit(this, this, "edtEnd");
    edtEnd->SetBounds(8, 24, 300, 22);
    rotulo("Label2", "Bairro", 316, 8);
    edtBairro = new ui::Edit(this, this, "edtBairro");
    edtBairro->SetBounds(316, 24, 200, 22);
    rotulo("Label3", "Município", 8, 52);
    edtMunic = new ui::Edit(this, this, "edtMunic");
    edtMunic->SetBounds(8, 68, 300, 22);
    rotulo("Label4", "UF", 316, 52);
    edtUf = new ui::Edit(this, this, "edtUf");
    edtUf->SetBounds(316, 68, 40, 22);
    edtUf->SetMaxLength(2);
    rotulo("Label5", "Limitar ao máximo", 364, 52);
    spnLimite = new ui::Edit(this, this, "spnLimite");
    spnLimite->SetBounds(364, 68, 60, 22);
    spnLimite->SetText("30");
    for (ui::Edit* e : {edtEnd, edtBairro, edtMunic, edtUf}) e->SetCharCase(ui::CharCase::Upper);
    B_Localiza = new ui::Button(this, this, "B_Localiza", "&Localizar");
    B_Localiza->SetBounds(532, 66, 100, 26);

    DS = new ui::DataSource(this, "DS", &CDS);
    cxGrid1 = new ui::Grid(this, this, "cxGrid1");
    cxGrid1->SetBounds(8, 100, 624, 270);
    cxGrid1->SetDataSource(DS);
    cxGrid1->AddColumn("cxGrid1DBTableView1Cep", "Cep", "CEP", 80);
    cxGrid1->AddColumn("cxGrid1DBTableView1Endereco", "Endereco", "Endereco", 200);
    cxGrid1->AddColumn("cxGrid1DBTableView1Bairro", "Bairro", "Bairro", 120);
    cxGrid1->AddColumn("cxGrid1DBTableView1Municipio", "Municipio", "Municipio", 140);
    cxGrid1->AddColumn("cxGrid1DBTableView1Uf", "Uf", "UF", 40);
    cxGrid1->SetReadOnly(true);

    B_OK = new ui::Button(this, this, "B_OK", "&OK");
    B_OK->SetBounds(448, 384, 88, 26);
    B_Cancela = new ui::Button(this, this, "B_Cancela", "&Cancela");
    B_Cancela->SetBounds(544, 384, 88, 26);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    auto* localizar = new ui::MenuItem(PopupMenu1, "Localizar1", "&Localizar", ui::TextToShortCut("F3"));
    auto* ok = new ui::MenuItem(PopupMenu1, "OK1", "OK", ui::TextToShortCut("Enter"));
    auto* cancela = new ui::MenuItem(PopupMenu1, "Cancela1", "Cancela", ui::TextToShortCut("Esc"));
    ui::SetPopupMenu(this, PopupMenu1);

    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    // The shortcuts go through the buttons' Click instead of calling the handlers, so key, menu
    // and button share one path.
    localizar->OnClick = [this] { B_Localiza->Click(); };
    ok->OnClick = [this] { B_OK->Click(); };
    cancela->OnClick = [this] { B_Cancela->Click(); };
}

// CDS is a member and is destroyed before the base form, while DS is a component owned by the
// form. Detaching it here keeps DS from pointing at a dataset that no longer exists.
TF_CEP::~TF_CEP() { DS->SetDataSet(nullptr); }

// Back to empty texts and a zero IDCidade, so a lookup that finds nothing does not leave the
// previous address behind.
void TF_CEP::Inicializa() { Dados = TDadosCEP{}; }

// The return value, not Dados, tells success: when SincronizaTabelas throws, the result is 9
// although Dados is already filled. Only the length and the hyphen are checked before the service
// is asked.
int TF_CEP::Consulta(const std::string& pCEP) {
    Inicializa();
    if (pCEP.size() != 9 || pCEP[5] != '-') return -1;
    try {
        // Skips the hyphen at index 5: "74000-000" gives "74000" + "000" = "74000000".
        const std::string cep = pCEP.substr(0, 5) + pCEP.substr(6);
        auto servico = GetIKLWCep();
        CepStructArray enderecos = servico->ConsultaCep(HashAutenticacaoCep(ChaveInstalacaoCep()), cep, InfoSessaoCep());
        if (enderecos.empty()) return -1;
        const CepStruct& e = *enderecos.front();
        // A malformed answer is a failure of the service: nothing of it is written.
        if (!EnderecoInvalido(e).empty()) return 9;
        Dados.CodigoMunicipio = e.cod_munic.get();
        Dados.CEP = ComTraco(e.cep.get());
        Dados.Endereco = e.endereco.get();
        Dados.UF = e.uf.get();
        Dados.Municipio = e.nome_munic.get();
        Dados.Bairro = e.bairro.get();
        SincronizaTabelas();
        return 0;
    } catch (const std::exception&) {
        return 9;
    }
}

// Works from Dados, which must be filled first, and writes IDCidade back into it. The city comes
// before the postal code because the postal-code row stores the city's number, whether just found
// or just created.
void TF_CEP::SincronizaTabelas() {
    db::Query cidade("Data_Base");
    cidade.SQL().setText(Q_Cidade);
    cidade.ParamByName("uf").SetAsString(Dados.UF);
    cidade.ParamByName("descricao").SetAsString(Dados.Municipio);
    cidade.Open();
    if (!cidade.IsEmpty()) {
        Dados.IDCidade = cidade.FieldByName("id_cidade").AsFloat();
    } else {
        Dados.IDCidade = ProximaSequencia("ORVEK_FIN.SQ_CIDADE");
        db::Query insere("Data_Base");
        insere.SQL().setText(I_Cidade);
        insere.ParamByName("ID_CIDADE").SetAsFloat(Dados.IDCidade);
        insere.ParamByName("DESCRICAO").SetAsString(Dados.Municipio);
        insere.ParamByName("UF").SetAsString(Dados.UF);
        const std::string ibge = SomenteNumeros(Dados.CodigoMunicipio);
        // An empty code is bound as an empty variant because std::stod throws on empty text. The
        // cut at 15 digits keeps the number within what a double holds exactly.
        if (ibge.empty()) insere.ParamByName("CODIGO_MUNICIPIO_IBGE").SetValue(core::Variant());
        else insere.ParamByName("CODIGO_MUNICIPIO_IBGE").SetAsFloat(std::stod(ibge.substr(0, 15)));
        insere.ExecSQL();
    }
    db::Query cep("Data_Base");
    cep.SQL().setText(Q_CEP);
    cep.ParamByName("cep").SetAsString(Dados.CEP);
    cep.Open();
    if (!cep.IsEmpty()) return;  // existing rows are never updated
    db::Query insere("Data_Base");
    insere.SQL().setText(I_CEP);
    insere.ParamByName("CEP").SetAsString(Dados.CEP);
    insere.ParamByName("LOGRADOURO").SetAsString(Dados.Endereco);
    insere.ParamByName("CODIGO_CIDADE").SetAsFloat(Dados.IDCidade);
    insere.ParamByName("BAIRRO").SetAsString(Dados.Bairro);
    insere.ExecSQL();
}

// OK without a search, or with no rows found, gives -1. The grid's codes already carry the hyphen
// from ComTraco, so they have the form Consulta demands.
int TF_CEP::Pesquisa() {
    if (ShowModal() != ui::mrOk) return -2;
    if (!CDS.Active() || CDS.IsEmpty()) return -1;
    return Consulta(CDS.FieldByName("Cep").AsString());
}

void TF_CEP::B_LocalizaClick() {
    auto servico = GetIKLWCep();
    int limite = 30;
    try {
        // Empty or non-numeric text makes std::stoi throw, and the limit stays at 30; "50x" is
        // read as 50.
        limite = std::stoi(spnLimite->Text());
    } catch (const std::exception&) {
    }
    CepStructArray enderecos =
        servico->ConsultaEndereco(HashAutenticacaoCep(ChaveInstalacaoCep()), edtEnd->Text(), edtBairro->Text(),
                                  edtMunic->Text(), edtUf->Text(), limite, InfoSessaoCep());
    // Reached only after the service has answered, so an exception from the call leaves the
    // earlier results in the grid.
    CDS.Close();
    CDS.linhas.clear();
    for (const auto& e : enderecos)
        CDS.linhas.push_back({ComTraco(e->cep.get()), e->endereco.get(), e->bairro.get(), e->nome_munic.get(), e->uf.get()});
    CDS.Open();
    if (cxGrid1->CanFocus()) cxGrid1->SetFocus();
}

void TF_CEP::B_OKClick() { SetModalResult(ui::mrOk); }

void TF_CEP::B_CancelaClick() { SetModalResult(ui::mrCancel); }

std::string HashAutenticacaoCep(const std::string& texto) {
    const TConfiguracaoServicos& cfg = ConfiguracaoServicos();
    return net::Md5Hex(cfg.cepHashPrefixo + texto + cfg.cepHashSufixo);
}

// The three parts are joined without separators, so their order and exact text are part of the
// key.
std::string ChaveInstalacaoCep() {
    db::Query q("Data_Base");
    q.SQL().setText(Q_Chave);
    q.Open();
    return q.FieldByName("BANCO").AsString() + q.FieldByName("CNPJ").AsString() + ConfiguracaoServicos().cepHashCodigo;
}

std::string InfoSessaoCep() {
    db::Query q("Data_Base");
    q.SQL().setText(Q_Info);
    q.Open();
    return q.FieldByName("INFO").AsString();
}
