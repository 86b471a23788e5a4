// UDeDadosParaJSON: the field maps between a collection title's dataset columns and the JSON
// fields of the bank-slip registration API, each with the JSON type its value is written in.
// Built when the library loads and freed when it unloads; nothing reads them yet.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : FNomeColunaDataSet(std::move(ANomeColunaDataSet)),
          FNomeColunaAPI(std::move(ANomeColunaAPI)),
          FTipoDoCampoJSON(ATipoDoCampoJSon) {}

    const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    void SetNomeColunaDataSet(std::string v) { FNomeColunaDataSet = std::move(v); }
    const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
    void SetNomeColunaAPI(std::string v) { FNomeColunaAPI = std::move(v); }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void SetTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

private:
    std::string FNomeColunaDataSet;
    std::string FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// A list of keys in insertion order, each owning its map entry (duplicates are not checked).
class TListaMapeamento {
public:
    void Add(std::string chave, std::unique_ptr<TDeDadosParaJSON> objeto) {
        itens_.emplace_back(std::move(chave), std::move(objeto));
    }
    int Count() const { return static_cast<int>(itens_.size()); }
    const std::string& Strings(int i) const { return itens_.at(static_cast<size_t>(i)).first; }
    TDeDadosParaJSON* Objects(int i) const { return itens_.at(static_cast<size_t>(i)).second.get(); }
    // Frees every entry's object (an entry without one is passed over).
    void LiberaObjetos() {
        for (auto& item : itens_) item.second.reset();
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TDeDadosParaJSON>>> itens_;
};

extern TListaMapeamento* MapeamentoTitulo;
extern TListaMapeamento* MapeamentoTipoImpressao;
extern TListaMapeamento* MapeamentoCedente;
extern TListaMapeamento* MapeamentoConta;
extern TListaMapeamento* MapeamentoConvenio;

// What the library's load and unload run; callable again (a second build replaces nothing).
void CriaMapeamentos();
void LiberaMapeamentos();
// Frees the list's objects and the list, and clears the variable; a missing list is ignored.
void LiberaListaMapeamento(TListaMapeamento*& lista);
