#include "server/Packages.h"
#include "server/PackagesEstoque.h"

#include <cctype>
#include <mutex>
#include "platform/db/oracle/Engine.h"
#include "platform/db/oracle/OraError.h"
#include "platform/db/oracle/Routines.h"

namespace server {
namespace {

using core::Variant;
using db::oracle::Args;
using db::oracle::Engine;
using db::oracle::Routine;
using db::oracle::RoutineKind;

// ---- ORVEK.PKG_ORVEK ----

Variant getEmpresa(Engine& e, Args&) { return Variant(static_cast<std::int64_t>(e.session().company)); }

Variant setEmpresa(Engine& e, Args& a) {
    if (a[0].isNull()) throw db::oracle::OraError(20001, "Empresa não informada!");
    Variant found = e.value("SELECT COUNT(*) FROM ORVEK_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", a[0]}});
    if (found.toInt64() == 0) throw db::oracle::OraError(20001, "Empresa " + a[0].toString() + " não cadastrada!");
    e.session().company = a[0].toDouble();
    return {};
}

Variant right(Engine& e, const char* column) {
    return e.value(std::string("SELECT ") + column + " FROM ORVEK.USUARIO WHERE USERNAME = USER");
}

// ---- ORVEK.PKG_ERRO ----

struct ErrorWording {
    int code;
    const char* text;
};

// Oracle's own errors in the words the screens show; application errors (20000-20999) carry
// their text already.
constexpr ErrorWording kErrorWordings[] = {
    {1, "Registro já cadastrado: já existe um registro com esta chave."},
    {54, "Registro em uso por outro usuário. Tente novamente em instantes."},
    {1017, "Usuário ou senha inválidos."},
    {1400, "Campo obrigatório não informado."},
    {1403, "Registro não encontrado."},
    {1407, "Campo obrigatório não informado."},
    {1422, "A consulta retornou mais de um registro."},
    {1722, "Número inválido."},
    {2291, "Registro relacionado não cadastrado."},
    {2292, "O registro não pode ser excluído: existem registros que dependem dele."},
};

Variant mensagemErro(Engine&, Args& a) {
    if (a[0].isNull()) return core::Null;
    std::string text = a[0].toString();
    auto at = text.find("ORA-");
    if (at == std::string::npos || at + 11 > text.size() || text.compare(at + 9, 2, ": ") != 0) return text;
    int code = std::atoi(text.substr(at + 4, 5).c_str());
    if (code >= 20000 && code <= 20999) {
        std::string rest = text.substr(at + 11);
        // The stack lines that follow ("ORA-06512: at ...") are for support, not for the user.
        auto next = rest.find("\nORA-");
        if (next != std::string::npos) rest = rest.substr(0, next);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
        return rest;
    }
    for (const auto& w : kErrorWordings)
        if (w.code == code) return std::string(w.text);
    return text;
}

// ---- ORVEK.SET_NLS_PARAMETERS, ORVEK.SO_NUMERO ----

Variant setNlsParameters(Engine& e, Args&) {
    auto& nls = e.session().nls;
    nls.dateFormat = "DD/MM/YYYY";
    nls.decimal = ',';
    nls.group = '.';
    nls.currency = "R$";
    nls.language = "BRAZILIAN PORTUGUESE";
    nls.territory = "BRAZIL";
    return {};
}

Variant soNumero(Engine&, Args& a) {
    if (a[0].isNull()) return core::Null;
    std::string digits;
    for (char c : a[0].toString())
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    return digits.empty() ? Variant(core::Null) : Variant(digits);
}

// ---- ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL ----

Variant gravaInconsistencia(Engine& e, Args&) {
    e.run("INSERT INTO ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
          " SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"
          " FROM ORVEK_FIS.INCONSISTENCIA_CONTABIL_PENDENTE WHERE USERNAME = USER");
    return {};
}

Variant zeraInconsistencia(Engine& e, Args&) {
    e.run("DELETE FROM ORVEK_FIS.INCONSISTENCIA_CONTABIL_PENDENTE WHERE USERNAME = USER");
    return {};
}

}  // namespace

void AddRoutine(const char* name, RoutineKind kind, int minArgs, int maxArgs, std::function<Variant(Engine&, Args&)> call) {
    Routine r;
    r.name = name;
    r.kind = kind;
    r.minArgs = minArgs;
    r.maxArgs = maxArgs;
    r.call = std::move(call);
    db::oracle::Routines::Instance().add(std::move(r));
}

// The result types the packages declare for the functions above and in the other
// package files: a query column that calls one takes this type, whatever value it returns.
struct ReturnType {
    const char* function;
    const char* type;
};
constexpr ReturnType kReturnTypes[] = {
    {"ORVEK.PKG_ORVEK.GET_EMPRESA", "NUMBER(10)"},
    {"ORVEK.PKG_ORVEK.GET_NO_INSERT", "NUMBER(1)"},
    {"ORVEK.PKG_ORVEK.GET_NO_UPDATE", "NUMBER(1)"},
    {"ORVEK.PKG_ORVEK.GET_NO_DELETE", "NUMBER(1)"},
    {"ORVEK.PKG_ERRO.MENSAGEM_ERRO", "VARCHAR2"},
    {"ORVEK.SO_NUMERO", "VARCHAR2"},
    {"ORVEK.PKG_RPL.GET_REPLICATION_MODE", "NUMBER(1)"},
    {"ORVEK.PERMISSAO_EMPRESA", "NUMBER(1)"},
    {"ORVEK_FIN.PKG_CLIENTE.RETORNA_LOCAL_ENTREGA", "VARCHAR2"},
    {"ORVEK_FIN.PKG_CLIENTE.RETORNA_NOME_CLIENTE", "VARCHAR2"},
    {"ORVEK_FIN.PKG_CLIENTE.LIMITE_CREDITO", "NUMBER"},
    {"ORVEK_FIN.PKG_CLIENTE.VALOR_DEBITO", "NUMBER"},
    {"ORVEK_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES", "NUMBER"},
    {"ORVEK_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA", "NUMBER(1)"},
    {"ORVEK_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO", "DATE"},
    {"ORVEK_FRO.DESCRICAO_EQUIPAMENTO", "VARCHAR2"},
    {"ORVEK_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO", "DATE"},
    {"ORVEK_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO", "NUMBER"},
    {"ORVEK_VEN.PKG_PEDIDO.VENCIMENTO_TITULOS", "VARCHAR2"},
    {"ORVEK_VEN.PKG_PEDIDO.VALIDAR_PEDIDO", "VARCHAR2"},
    {"ORVEK_VEN.PKG_PEDIDO.COMISSAO", "NUMBER"},
    {"ORVEK_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_PROMOCIONAL", "NUMBER"},
    {"ORVEK_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_PROMOCIONAL_ATE", "NUMBER"},
    {"ORVEK_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_ESPECIAL", "NUMBER"},
    {"ORVEK_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_ESPECIAL_ATE", "NUMBER"},
    {"ORVEK_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_FINANCEIRO", "NUMBER"},
    {"ORVEK_VEN.PKG_CONDICAO_DESCONTO.DESCONTO_FINANCEIRO_ATE", "NUMBER"},
    {"ORVEK_VEN.PESO_BRUTO_PRODUTO", "NUMBER"},
    {"ORVEK_VEN.CALCULA_PESO_ITENS_PEDIDO", "NUMBER"},
    {"ORVEK_VEN.PKG_ITEM_PRECO.CALCULA_FATOR", "NUMBER"},
    {"ORVEK_VEN.PKG_ITEM_PEDIDO.AGUARDANDO_LIBERACAO_PRECO", "NUMBER(10)"},
    {"ORVEK_VEN.PKG_ITEM_PEDIDO.PESO_MEDIO", "NUMBER"},
    {"ORVEK_VEN.PKG_ITEM_PEDIDO.VOLUMETOTALEXPEDIDO", "NUMBER"},
    {"ORVEK_VEN.PKG_TABELA_PRECO.VALOR_UNITARIO_TABELA", "NUMBER"},
    {"ORVEK_VEN.PKG_TABELA_PRECO.PRECO_MINIMO", "NUMBER"},
    {"ORVEK_VEN.PKG_DISPONIBILIDADE_PRODUTO.ESTOQUE_DISPONIVEL_COTA", "NUMBER"},
};

void InstallPackages() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddRoutine("ORVEK.PKG_ORVEK.GET_EMPRESA", RoutineKind::Function, 0, 0, getEmpresa);
        AddRoutine("ORVEK.PKG_ORVEK.SET_EMPRESA", RoutineKind::Procedure, 1, 1, setEmpresa);
        AddRoutine("ORVEK.PKG_ORVEK.GET_NO_INSERT", RoutineKind::Function, 0, 0, [](Engine& e, Args&) { return right(e, "NO_INSERT"); });
        AddRoutine("ORVEK.PKG_ORVEK.GET_NO_UPDATE", RoutineKind::Function, 0, 0, [](Engine& e, Args&) { return right(e, "NO_UPDATE"); });
        AddRoutine("ORVEK.PKG_ORVEK.GET_NO_DELETE", RoutineKind::Function, 0, 0, [](Engine& e, Args&) { return right(e, "NO_DELETE"); });
        AddRoutine("ORVEK.PKG_ERRO.MENSAGEM_ERRO", RoutineKind::Function, 1, 1, mensagemErro);
        AddRoutine("ORVEK.SET_NLS_PARAMETERS", RoutineKind::Procedure, 0, 0, setNlsParameters);
        AddRoutine("ORVEK.SO_NUMERO", RoutineKind::Function, 1, 1, soNumero);
        AddRoutine("ORVEK.PKG_RPL.ENABLE_REPLICATION_MODE", RoutineKind::Procedure, 0, 0, [](Engine& e, Args&) {
            e.session().replication = true;
            return Variant();
        });
        AddRoutine("ORVEK.PKG_RPL.DISABLE_REPLICATION_MODE", RoutineKind::Procedure, 0, 0, [](Engine& e, Args&) {
            e.session().replication = false;
            return Variant();
        });
        AddRoutine("ORVEK.PKG_RPL.GET_REPLICATION_MODE", RoutineKind::Function, 0, 0,
            [](Engine& e, Args&) { return Variant(e.session().replication ? 1 : 0); });
        AddRoutine("ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", RoutineKind::Procedure, 0, 0, gravaInconsistencia);
        AddRoutine("ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", RoutineKind::Procedure, 0, 0, zeraInconsistencia);
        InstallCardPaymentPackages();
        InstallPackagesCertificado();
        InstallPackagesPedido();
        InstallPackagesEditorPedido();
        InstallPackagesLimiteCredito();
        InstallPackagesLiberacao();
        InstallPackagesRomaneio();
        InstallPackagesItens();
        InstallPackagesTabelaPreco();
        InstallPackagesPrecoItem();
        InstallPackagesCabecalho();
        InstallPackagesItemEditor();
        InstallPackagesEditorCredito();
    });
    InstallPackagesEstoque();
    static std::once_flag declared;
    std::call_once(declared, [] {
        for (const ReturnType& r : kReturnTypes) db::oracle::Routines::Instance().declareReturns(r.function, r.type);
    });
}

}  // namespace server
