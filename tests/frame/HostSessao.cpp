#include "HostSessao.h"

#include "platform/db/oracle/Routines.h"

namespace framefixture {

using namespace db::oracle;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK.ORVEK_SESSION (NAME VARCHAR2(100), C_VALUE VARCHAR2(4000), N_VALUE NUMBER)",
    "CREATE TABLE ORVEK.CLAUSULA_IN (CHAVE NUMBER(5) NOT NULL, NUMERO NUMBER, CARACTER VARCHAR2(200), DATA DATE)",
    "CREATE TABLE ORVEK.CONFIG_ORVEK (CALCULO_FATURAMENTO VARCHAR2(20), EXIBE_TABELA_PRECO NUMBER(1))",
    "CREATE TABLE ORVEK.PREFERENCIA_USUARIO (ID_PREFERENCIA_USUARIO NUMBER(10) PRIMARY KEY,"
    " USERNAME VARCHAR2(30), FORM VARCHAR2(100), PREFERENCIA BLOB)",
    "CREATE SEQUENCE ORVEK.SQ_PREFERENCIA_USUARIO",
    "CREATE TABLE ORVEK_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(5) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(100),"
    " LOGOTIPO BLOB)",
    "CREATE TABLE ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA NUMBER(5), DATA DATE,"
    " CHAVE VARCHAR2(40), ESPECIE VARCHAR2(10), DOCUMENTO VARCHAR2(20), DESCRICAO_ERRO VARCHAR2(2000))",
    "CREATE TABLE ORVEK_VEN.ENTIDADE (ID_ENTIDADE NUMBER(10) PRIMARY KEY, ATIVA NUMBER(1))",
    "CREATE TABLE ORVEK_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO NUMBER(5) PRIMARY KEY,"
    " DESCRICAO VARCHAR2(40), ATIVA NUMBER(1))",
    "INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Modelo Ltda')",
    "INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial Sul')",
    "INSERT INTO ORVEK.CONFIG_ORVEK VALUES ('METODO_C', 1)",
    "INSERT INTO ORVEK_VEN.ENTIDADE VALUES (10, 1)",
    "INSERT INTO ORVEK_VEN.ENTIDADE VALUES (11, 0)",
    "INSERT INTO ORVEK_VEN.CATEGORIA_PEDIDO VALUES (1, 'Normal', 1)",
    "INSERT INTO ORVEK_VEN.CATEGORIA_PEDIDO VALUES (2, 'Antiga', 0)",
};

void AddIfMissing(Routine r) {
    if (Routines::Instance().find(r.name)) return;
    Routines::Instance().add(std::move(r));
}

Routine Procedure(std::string name, int args, std::function<void(Engine&, Args&)> body) {
    Routine r;
    r.name = std::move(name);
    r.kind = RoutineKind::Procedure;
    r.minArgs = r.maxArgs = args;
    r.call = [body](Engine& e, Args& a) {
        body(e, a);
        return core::Variant();
    };
    return r;
}

void RegisterStandIns() {
    Routine get;
    get.name = "ORVEK.PKG_ORVEK.GET_EMPRESA";
    get.call = [](Engine& e, Args&) { return core::Variant(e.session().company); };
    AddIfMissing(get);
    AddIfMissing(Procedure("ORVEK.PKG_ORVEK.SET_EMPRESA", 1,
                           [](Engine& e, Args& a) { e.session().company = a[0].toDouble(); }));
    AddIfMissing(Procedure("ORVEK.SET_NLS_PARAMETERS", 0, [](Engine&, Args&) {}));
    Routine erro;
    erro.name = "ORVEK.PKG_ERRO.MENSAGEM_ERRO";
    erro.minArgs = erro.maxArgs = 1;
    // The server's wording: the text without its "ORA-nnnnn: " prefix.
    erro.call = [](Engine&, Args& a) {
        std::string m = a[0].toString();
        if (m.rfind("ORA-", 0) == 0 && m.find(": ") != std::string::npos) m = m.substr(m.find(": ") + 2);
        return core::Variant(m);
    };
    AddIfMissing(erro);
    // These two are replaced unconditionally: the tests count their calls.
    Routines::Instance().add(Procedure("ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0,
                                       [](Engine&, Args&) { ChamadasContabeis().push_back("GRAVA"); }));
    Routines::Instance().add(Procedure("ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0,
                                       [](Engine&, Args&) { ChamadasContabeis().push_back("ZERA"); }));
}

}  // namespace

std::vector<std::string>& ChamadasContabeis() {
    static std::vector<std::string> chamadas;
    return chamadas;
}

HostSessao::HostSessao(const std::string& usuario) {
    RegisterStandIns();
    ChamadasContabeis().clear();
    auto c = std::make_shared<EmbeddedConnection>(":memory:");
    c->session().user = usuario;
    c->setAttribute("USER NAME", core::Variant(usuario));
    c->setAttribute("SESSION NAME", core::Variant("Default"));
    conexao = c;
    for (const char* s : kSchema) engine().run(s);
}

void HostSessao::run(const std::string& sql, Binds binds) { engine().run(sql, binds); }

core::Variant HostSessao::value(const std::string& sql, Binds binds) { return engine().value(sql, binds); }

int HostSessao::count(const std::string& table) {
    return static_cast<int>(value("SELECT COUNT(*) FROM " + table).toInt64());
}

void HostSessao::sessionRow(const std::string& name, const std::string& value, int order) {
    run("INSERT INTO ORVEK.ORVEK_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:N, :V, :O)",
        {{"N", core::Variant(name)}, {"V", core::Variant(value)}, {"O", core::Variant(order)}});
}

}  // namespace framefixture
