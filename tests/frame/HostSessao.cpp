#include "HostSessao.h"

namespace framefixture {

using namespace db::oracle;

namespace {

const char* const kRows[] = {
    "INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Modelo Ltda')",
    "INSERT INTO ORVEK_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial Sul')",
    "INSERT INTO ORVEK.CONFIG_ORVEK (CALCULO_FATURAMENTO) VALUES ('METODO_C')",
    "INSERT INTO ORVEK_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (10, 10, 'Ativa', 1)",
    "INSERT INTO ORVEK_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (11, 11, 'Inativa', 0)",
    "INSERT INTO ORVEK_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA) VALUES (1, 'Normal', 1)",
    "INSERT INTO ORVEK_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA) VALUES (2, 'Antiga', 0)",
};

}  // namespace

HostSessao::HostSessao(const std::string& usuario) {
    server::DatabaseOptions options;
    options.demoData = false;
    options.userPasswords = {{usuario, "senha-teste"}};
    banco = server::Database::Create(options);
    conexao = banco->connect(usuario);
    for (const char* s : kRows) engine().run(s);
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
