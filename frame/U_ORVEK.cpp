#include "frame/U_ORVEK.h"

#include <filesystem>

#include "platform/core/Exceptions.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '#';
}

}  // namespace

std::string SubstituiTexto(std::string_view texto, std::string_view antigo, std::string_view novo) {
    if (antigo.empty()) return std::string(texto);
    std::string out;
    out.reserve(texto.size());
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = texto.find(antigo, pos);
        if (hit == std::string_view::npos) break;
        out.append(texto.substr(pos, hit - pos));
        out.append(novo);
        pos = hit + antigo.size();
    }
    out.append(texto.substr(pos));
    return out;
}

std::string JuntaLinhas(std::string_view texto) {
    std::string out;
    std::size_t pos = 0;
    while (pos <= texto.size()) {
        std::size_t end = texto.find('\n', pos);
        if (end == std::string_view::npos) end = texto.size();
        out.append(Trim(texto.substr(pos, end - pos)));
        out.push_back(' ');
        pos = end + 1;
    }
    return std::string(Trim(out));
}

std::string RetornaDiretorioTemporario() {
    std::string dir = std::filesystem::temp_directory_path().string();
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir;
}

std::int64_t ArredondaInteiro(core::Currency valor) {
    const std::int64_t raw = valor.raw();
    const std::int64_t inteiro = raw / core::Currency::kScale;  // toward zero
    const std::int64_t fracao = raw % core::Currency::kScale;   // negative for negative amounts
    return fracao >= 5000 ? inteiro + 1 : inteiro;
}

core::Variant IIf(const core::Variant& condicao, const core::Variant& seVerdadeiro,
                  const core::Variant& seFalso) {
    return condicao.toBool() ? seVerdadeiro : seFalso;
}

bool EhIdentificador(std::string_view nome) {
    if (nome.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = nome.find('.', start);
        std::string_view part = nome.substr(start, dot == std::string_view::npos ? nome.npos : dot - start);
        if (part.empty()) return false;
        for (char c : part)
            if (!IsNameChar(c)) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool EhListaIdentificadores(std::string_view nomes) {
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = nomes.find(',', start);
        std::string_view item = nomes.substr(start, comma == std::string_view::npos ? nomes.npos : comma - start);
        if (!EhIdentificador(Trim(item))) return false;
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

void ExigeIdentificador(std::string_view nome, std::string_view papel) {
    if (!EhIdentificador(nome))
        throw core::Exception("Nome inválido para " + std::string(papel) + ": " + std::string(nome));
}

void ExigeListaIdentificadores(std::string_view nomes, std::string_view papel) {
    if (!EhListaIdentificadores(nomes))
        throw core::Exception("Nome inválido para " + std::string(papel) + ": " + std::string(nomes));
}

std::string ColunaClausulaIn(const core::Variant& valor) {
    switch (valor.type()) {
    case core::VarType::Integer:
    case core::VarType::Int64:  // a key read from an integer column
    case core::VarType::Double:
    case core::VarType::Currency:
        return "NUMERO";
    case core::VarType::Date:
        return "DATA";
    case core::VarType::String:
        return "CARACTER";
    default:
        throw core::Exception("Tipo de dado inválido!");
    }
}

std::string ComandoInsereClausulaIn(const core::Variant& valor) {
    const std::string coluna = ColunaClausulaIn(valor);
    return "INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , " + coluna + (coluna == "DATA" ? " )" : " ) ") + "VALUES ( :CHAVE , :DADOS )";
}
