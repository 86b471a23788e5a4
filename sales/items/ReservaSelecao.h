// `TF_ReservaSelecao`: what the box and pallet selection dialogs share. A list of the item's
// product that may still be reserved, ticked in memory only, a search box bound as a value, and
// buttons to tick or untick every row the grid shows; "&Reservar" is each dialog's own.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "framework/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"
#include "sales/rules/ReservaItemPedido.h"

class TF_ReservaSelecao : public TF_DetailGrid5 {
public:
    struct Coluna {
        const char* nome;
        const char* campo;
        const char* titulo;
        int largura;
    };
    // How one dialog differs from the other.
    struct Lista {
        const char* titulo;    // the caption
        const char* sql;       // the candidates, for :sequencial_produto
        const char* pesquisa;  // B_Pesquisa's caption
        const char* chave;     // the grid's key field
        const char* filtro;    // appended by a search, binding :word_search
        std::span<const Coluna> colunas;
    };

    TF_ReservaSelecao(ui::Component* owner, const std::string& name, reserva_item::Item item, const Lista& lista);

    db::Query Q_Selecao{"Data_Base"};
    db::UpdateSql Upd_Selecao;  // no statements: the marks are never stored
    ui::DataSource* DS_Selecao;
    ui::Grid* view_Selecao;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* B_Pesquisa;
    ui::Edit* Word_Search;
    std::string SQL_Original;

    void FormCreate();
    void FormKeyPress(char16_t& key);
    void B_PesquisaClick();
    void Word_SearchKeyDown(ui::Word& key, ui::ShiftState shift);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void MarcaSelecao(int marca);

    // Lists the candidates of the item's product.
    void AbreSelecao();

protected:
    // Refreshes the item editor's group, warns of what someone else reserved meanwhile (`aviso`
    // followed by the list) and closes.
    void Conclui(const std::vector<std::string>& recusados, const std::string& aviso);

    reserva_item::Item item_;

private:
    std::string chave_;
    std::string filtro_;
};

// Creates the dialog `T` owned by `owner` (it lives as long as its owner) into `global`, lists
// the candidates and shows it modally.
template <class T>
void AbreReservaSelecao(ui::Component* owner, const reserva_item::Item& item, T*& global) {
    global = ui::CreateForm<T>(owner, item);
    global->ClearOnFree(global);
    T& f = *global;
    f.AbreSelecao();
    f.ShowModal();
}
