#include "framework/SearchCondition.h"

#include <QString>

#include "framework/SqlMarkers.h"

namespace framework {

namespace {

std::string Trim(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed().toStdString();
}

std::string Upper(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

std::string Lower(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

}  // namespace

const std::vector<std::string>& SearchComparisons5() {
    static const std::vector<std::string> list{"Iniciado", "Finalizado", "Contendo", "=", "<",
                                               "<=", ">", ">=", "<>"};
    return list;
}

const std::vector<std::string>& SearchComparisons2() {
    static const std::vector<std::string> list{"Contendo", "Iniciado", "Finalizado", "=", "<",
                                               "<=", ">", ">=", "<>"};
    return list;
}

Predicate Predicado(std::string_view comparison, std::string_view value) {
    const std::string param = ":" + std::string(kSearchParam);
    const std::string v = Trim(value);
    if (comparison == "Contendo") return {"LIKE " + param, "%" + v + "%"};
    if (comparison == "Iniciado") return {"LIKE " + param, v + "%"};
    if (comparison == "Finalizado") return {"LIKE " + param, "%" + v};
    // Operators only from the list; anything else compares for equality.
    static const char* const kOperators[] = {"=", "<", "<=", ">", ">=", "<>"};
    for (const char* op : kOperators)
        if (comparison == op) return {std::string(op) + " " + param, v};
    return {"= " + param, v};
}

SearchCondition BuildSearchCondition(std::string_view field, SearchCase casing,
                                     std::string_view comparison, std::string_view text) {
    std::string column = QuoteField(field);
    std::string value(text);
    switch (casing) {
        case SearchCase::Upper:
            column = "Upper(" + column + ")";
            value = Upper(value);
            break;
        case SearchCase::Lower:
            column = "Lower(" + column + ")";
            value = Lower(value);
            break;
        case SearchCase::Identical:
            break;
    }
    Predicate p = Predicado(comparison, value);
    return {"WHERE " + column + " " + p.sql, p.value};
}

std::string WordSearchValue(int choice, std::string_view text) {
    const std::string v = Upper(Trim(text));
    switch (choice) {
        case 0: return "%" + v + "%";
        case 1: return v + "%";
        default: return "%" + v;
    }
}

}  // namespace framework
