// The rules behind a price release: the table price of a product, the payment conditions a
// client may take under a price table, and the user's authority bands that decide whether a
// price reduction may be released. The release list's save checks and the release editor's
// preview of "Preço Liberado" call them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/db/DataSet.h"

namespace liberacao_preco {

// A band granted to the user: bounds (inclusive) of the reduction, in percent of the previous
// price, or in money per unit for a 'V' band (any other type counts as a percentage band).
struct Faixa {
    double minimo = 0;
    double maximo = 0;
    std::string tipo;
};

// How much a release lowers the previous price; none when it keeps or raises it.
struct Reducao {
    double percentual = 0;
    double valor = 0;
};
std::optional<Reducao> CalculaReducao(double precoAnterior, double precoLiberado);

enum class Decisao { DentroDasFaixas, ForaDasFaixas, Recusada };
struct Avaliacao {
    Decisao decisao = Decisao::Recusada;
    std::string mensagem;  // the refusal's warning
};

// The band walk: the first band (by minimum) that covers the reduction accepts it; without a
// covering band the user's standing permission decides, and a refusal is worded after the
// type of the last band.
Avaliacao AvaliaFaixas(const std::vector<Faixa>& faixas, int permissaoForaFaixa, const Reducao& reducao, double precoLiberado);

// The bands granted to the database user, by minimum; PERMITE_PREC_FORA_FX_LIBERACAO of the
// user's employee row (0 without one).
std::vector<Faixa> LeFaixasUsuario();
int PermissaoForaFaixa();

// One row of the table prices' view and the table-condition row of the payment condition.
struct LinhaPrecoTabela {
    core::Variant preco, precoCusto, permiteDesconto, desconto, variacaoUnidadeVendida, vendaLiberada;
    core::Variant faixa[6];             // FAIXA1 .. FAIXA6
    core::Variant vlrDescontoFaixa[6];  // VLR_DESCONTO_FAIXA, VLR_DESCONTO_FAIXA2 .. 6
    double acrescimo = 0, precisao = 0, limiteDesconto = 0;
};
struct PrecoTabela {
    double preco = 0;
    double precoCusto = 0;
    core::Variant vendaLiberada;
};
// The table price of a row for a quantity.
PrecoTabela CalculaPrecoTabela(const LinhaPrecoTabela& linha, double quantidade);
// The lookup for a table, product, payment condition and quantity; none without a view row.
std::optional<PrecoTabela> BuscaPrecoTabela(double tabela, double produto, const core::Variant& condicao, double quantidade);

// Whether the payment condition is valid for the client (CODIGO_CLIENTE) under the table.
bool CondicaoValidaParaTabela(double cliente, double tabela, const core::Variant& condicao);

// The checks run when a release row is posted (the release list's MainTableBeforePost), on the
// row's fields as the list names them ("Preço Anterior", "Preço Liberado", "Número Tabela",
// "Usuário Liberação" ...). A failed check shows its message and aborts silently (core::Abort),
// leaving the row in editing. `tabelaPrecoDescentralizada`: price tables belong to companies.
// `foco` runs with the field a message is about ("SEQUENCIAL_PRODUTO", "Preço Liberado").
void VerificaLiberacao(db::DataSet& linha, bool tabelaPrecoDescentralizada,
                       const std::function<void(const std::string& campo)>& foco = {});

// The preview on leaving "Preço Liberado": the band evaluation as information only.
void PreviaFaixas(double precoAnterior, double precoLiberado);

}  // namespace liberacao_preco
