// The routines of U_ORVEK that run on the session: the host's parameters, identity, clock,
// lookups, configuration, sequences and key lists.
#include <QImage>
#include <QString>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace {

constexpr const char* kDataBase = "Data_Base";

// One query on "Data_Base" for the length of a routine.
struct Consulta {
    db::Query q{kDataBase};
    explicit Consulta(std::initializer_list<std::string> linhas) {
        for (const auto& l : linhas) q.SQL().add(l);
    }
};

constexpr const char* Q_Sessao = "select * from orvek.orvek_session where name like '*BDE*%' order by n_value";
constexpr const char* D_Sessao = "delete orvek.orvek_session where name like '*BDE*%'";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// The lookup statement of RetornaValorCampo and RetornaRegistro, after the names' check.
void MontaBusca(db::Query& q, const std::string& tabela, const std::string& colunas,
                const std::string& colunaChave, const std::string& condicao) {
    ExigeIdentificador(tabela, "tabela");
    ExigeListaIdentificadores(colunas, "coluna");
    ExigeIdentificador(colunaChave, "coluna chave");
    q.SQL().add("SELECT " + colunas + " FROM " + tabela + " WHERE " + colunaChave + " = :1");
    if (!condicao.empty()) q.SQL().add("AND (" + condicao + ")");
}

}  // namespace

std::string LeParametrosSessao() {
    Consulta c{Q_Sessao};
    c.q.Open();
    std::string texto;
    for (; !c.q.Eof(); c.q.Next()) {
        texto += SubstituiTexto(c.q.FieldByName("NAME").AsString(), "*BDE*", "") + "=" +
                 c.q.FieldByName("C_VALUE").AsString() + "\n";
    }
    c.q.Close();
    c.q.SQL().clear();
    c.q.SQL().add(D_Sessao);
    c.q.ExecSQL();
    return texto;
}

std::string RetornaUsuario() {
    Consulta c{"select user from dual"};
    c.q.Open();
    return c.q.Fields(0).AsString();
}

std::int64_t RetornaCodigoUsuario() {
    Consulta c{"select uid codigo_user from dual"};
    c.q.Open();
    return c.q.FieldByName("CODIGO_USER").AsInteger();
}

core::Variant RetornaEmpresa() {
    Consulta c{"select ORVEK.PKG_ORVEK.Get_Empresa EMPRESA from dual"};
    c.q.Open();
    return core::Variant(static_cast<int>(c.q.FieldByName("EMPRESA").AsInteger()));
}

std::string RetornaNomeEmpresa(double empresa) {
    if (empresa <= 0) return "<Todas>";
    Consulta c{"select RAZAO_SOCIAL NOME from ORVEK_FIS.EMPRESA where Codigo_Empresa = :empresa"};
    c.q.ParamByName("empresa").SetAsFloat(empresa);
    c.q.Open();
    if (c.q.IsEmpty()) return {};
    return QString::fromStdString(c.q.FieldByName("NOME").AsString()).toUpper().toStdString();
}

std::unique_ptr<QImage> RetornaLogotipoEmpresa() {
    try {
        Consulta c{"select LOGOTIPO from ORVEK_FIS.EMPRESA where CODIGO_EMPRESA = ORVEK.PKG_ORVEK.GET_EMPRESA"};
        c.q.Open();
        if (c.q.IsEmpty() || c.q.FieldByName("LOGOTIPO").IsNull()) return nullptr;
        std::string bytes = c.q.FieldByName("LOGOTIPO").AsString();
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
            return nullptr;
        return image;
    } catch (const std::exception&) {
        // A logo is decoration: a report prints without it rather than fail.
        return nullptr;
    }
}

core::DateTime RetornaDataServidor() {
    Consulta c{"select sysdate Data from dual"};
    c.q.Open();
    return c.q.FieldByName("Data").AsDateTime();
}

core::Variant RetornaValorCampo(const std::string& tabela, const std::string& coluna,
                                const std::string& colunaChave, const core::Variant& chave,
                                const std::string& condicao) {
    db::Query q(kDataBase);
    MontaBusca(q, tabela, coluna, colunaChave, condicao);
    q.ParamByName("1").SetAsString(chave.toString());
    q.Open();
    if (q.IsEmpty()) return core::Null;
    return q.Fields(0).Value();
}

std::unique_ptr<db::Params> RetornaRegistro(const std::string& tabela, const std::string& colunas,
                                            const std::string& colunaChave, const core::Variant& chave,
                                            const std::string& condicao) {
    db::Query q(kDataBase);
    MontaBusca(q, tabela, colunas, colunaChave, condicao);
    q.ParamByName("1").SetValue(chave);
    q.Open();
    if (q.IsEmpty()) return nullptr;
    auto params = std::make_unique<db::Params>();
    for (int i = 0; i < q.FieldCount(); ++i) {
        const db::Field& f = q.Fields(i);
        db::Param& p = params->CreateParam(f.FieldName(), f.DataType(), db::ParamType::InputOutput);
        p.SetValue(core::Variant(f.IsNull() ? std::string() : f.AsString()));
    }
    return params;
}

core::Variant ValorConsulta(const std::string& sql, const ValoresParametros& valores) {
    db::Query q("Data_Base");
    q.SQL().setText(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome) = valor;
    q.Open();
    return q.IsEmpty() ? core::Variant() : q.Fields(0).Value();
}

void ExecutaComando(const std::string& sql, const ValoresParametros& valores) {
    db::Query q("Data_Base");
    q.SQL().setText(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome) = valor;
    q.ExecSQL();
}

core::Variant RetornaConfiguracao(const std::string& coluna) {
    ExigeIdentificador(coluna, "coluna");
    Consulta c{"SELECT " + coluna + " FROM ORVEK.CONFIG_ORVEK"};
    c.q.Open();
    if (c.q.IsEmpty()) return core::Null;
    return c.q.Fields(0).Value();
}

int EntidadeAtiva(double idEntidade) {
    Consulta c{"select ativa from orvek_ven.entidade where id_entidade = :id_entidade"};
    c.q.ParamByName("id_entidade").SetAsFloat(idEntidade);
    c.q.Open();
    if (c.q.IsEmpty()) return 0;
    return static_cast<int>(c.q.FieldByName("ATIVA").AsInteger());
}

double ProximaSequencia(const std::string& sequencia) {
    const std::string nome(Trim(sequencia));
    try {
        ExigeIdentificador(nome, "sequence");
        Consulta c{"SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL"};
        c.q.Open();
        return c.q.FieldByName("SEQUENCIAL").AsFloat();
    } catch (const std::exception&) {
        throw core::Exception("Sequence " + nome + " não existe!");
    }
}

void LimpaClausulaIn(int chave) {
    // The table is the session's own: when it holds no other list, emptying it whole lets the
    // database drop its pages at once instead of deleting a long list row by row. Its lowest
    // and highest key say so from the index, without walking a long list (each asked alone:
    // asked together, they would walk the index).
    auto chaveExtrema = [](const char* sql) {
        Consulta c{sql};
        c.q.Open();
        const core::Variant v = c.q.Fields(0).Value();
        c.q.Close();
        return v;
    };
    const core::Variant menor = chaveExtrema("SELECT MIN(CHAVE) FROM ORVEK.CLAUSULA_IN");
    const bool so = menor.isNull() || (menor.toInt64() == chave && chaveExtrema("SELECT MAX(CHAVE) FROM ORVEK.CLAUSULA_IN").toInt64() == chave);
    Consulta c{so ? "DELETE FROM ORVEK.CLAUSULA_IN" : "DELETE ORVEK.CLAUSULA_IN WHERE CHAVE = :Chave"};
    if (!so) c.q.ParamByName("Chave").SetAsInteger(chave);
    c.q.ExecSQL();
}

namespace {

// Bound with its own type rather than as text: the stored value then never depends on the
// session's national-language settings reading "2,5" or "05/03/2026" back.
void BindDadoClausulaIn(db::Param& dados, const core::Variant& valor) {
    switch (valor.type()) {
    case core::VarType::Date:
        dados.SetAsDateTime(valor.toDateTime());
        break;
    case core::VarType::String:
        dados.SetAsString(valor.toString());
        break;
    case core::VarType::Integer:
    case core::VarType::Int64:
        // Exact: a key beyond a double's 53 bits must not become its neighbour.
        dados.SetAsInteger(valor.toInt64());
        break;
    default:
        dados.SetAsFloat(valor.toDouble());
        break;
    }
}

// Rows per statement of a list, the largest that fits first: every list is written by the same
// few statements, each translated and prepared once per session, whatever its length. Each is
// under SQLite's limit of 500 terms in a compound SELECT, and small enough that preparing it
// costs the first search little.
constexpr std::size_t kLotesClausulaIn[] = {100, 25, 5, 1};

// One statement writing n values of one column: each value a term of a UNION ALL, and the
// outer SELECT the one the column's type applies to, as it does to VALUES.
std::string ComandoInsereLoteClausulaIn(const std::string& coluna, std::size_t n) {
    std::string sql = "INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , " + coluna + " ) SELECT :CHAVE , V FROM ( ";
    for (std::size_t i = 0; i < n; ++i)
        sql += (i ? " UNION ALL SELECT :D" : "SELECT :D") + std::to_string(i) + (i ? " FROM DUAL" : " V FROM DUAL");
    return sql + " )";
}

}  // namespace

void InsereClausulaIn(int chave, const core::Variant& valor) {
    Consulta c{ComandoInsereClausulaIn(valor)};
    c.q.ParamByName("CHAVE").SetAsInteger(chave);
    BindDadoClausulaIn(c.q.ParamByName("DADOS"), valor);
    c.q.ExecSQL();
}

void InsereClausulaIn(int chave, const std::vector<core::Variant>& valores) {
    // Every value's column is known before anything runs: a refused value inserts nothing.
    std::vector<std::string> colunas;
    colunas.reserve(valores.size());
    for (const core::Variant& v : valores) colunas.push_back(ColunaClausulaIn(v));
    // One statement per batch, bound again for each: it is written anew only when the column
    // or the batch's size changes.
    db::Query lote{kDataBase};
    std::string coluna;
    std::size_t tamanho = 0;
    for (std::size_t i = 0; i < valores.size();) {
        std::size_t mesmaColuna = i + 1;
        while (mesmaColuna < valores.size() && mesmaColuna - i < kLotesClausulaIn[0] && colunas[mesmaColuna] == colunas[i]) ++mesmaColuna;
        std::size_t n = 1;
        for (std::size_t t : kLotesClausulaIn)
            if (t <= mesmaColuna - i) {
                n = t;
                break;
            }
        const std::size_t fim = i + n;
        if (colunas[i] != coluna || fim - i != tamanho) {
            coluna = colunas[i];
            tamanho = fim - i;
            lote.SQL().setText(ComandoInsereLoteClausulaIn(coluna, tamanho));
        }
        lote.ParamByName("CHAVE").SetAsInteger(chave);
        for (std::size_t k = i; k < fim; ++k) BindDadoClausulaIn(lote.Params().Items(static_cast<int>(k - i) + 1), valores[k]);
        lote.ExecSQL();
        i = fim;
    }
}

void SubstituiTextoSQL(db::Query& query, std::string_view antigo, std::string_view novo) {
    // Each line set re-reads the whole statement's parameters: only the lines that change are
    // set (a long statement has hundreds of lines and one or two markers).
    bool mudou = false;
    for (int i = 0; i < query.SQL().count(); ++i) {
        std::string linha = SubstituiTexto(query.SQL()[i], antigo, novo);
        if (linha == query.SQL()[i]) continue;
        query.SQL().set(i, std::move(linha));
        mudou = true;
    }
    if (!mudou && query.SQL().count() > 0) query.SQL().set(0, query.SQL()[0]);  // the statement is still set anew
}
