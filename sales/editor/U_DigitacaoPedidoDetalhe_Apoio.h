// Small helpers the order editor's header files share: opening a statement with its binds,
// reading a typed code, enabling a field with its search button, writing a column the order's
// row may not carry.
#pragma once
#include <QColor>
#include <exception>
#include <string>

#include "frame/U_ORVEK.h"
#include "platform/db/Query.h"
#include "platform/ui/Control.h"

namespace detalhe_apoio {

using Binds = ValoresParametros;

inline const QColor kMenu(0xF0, 0xF0, 0xF0);
inline const QColor kWindow(Qt::white);

inline void Abre(db::Query& q, const std::string& texto, const Binds& binds) {
    q.Close();
    q.SQL().setText(texto);
    // The category statements differ by filter: a value the chosen one does not take is left out.
    for (const auto& [nome, valor] : binds)
        if (q.Params().FindParam(nome)) q.ParamByName(nome) = valor;
    q.Open();
}

// A code as typed: the whole number it holds, 0 when it holds none.
inline double Numero(const core::Variant& v) {
    try {
        return v.isNullOrEmpty() ? 0 : v.toDouble();
    } catch (const std::exception&) {
        return 0;
    }
}

// A typed code as a bind: its number, or the text itself (which then matches nothing).
inline core::Variant Codigo(db::Field& f) {
    if (f.IsNull()) return {};
    try {
        return core::Variant(f.AsFloat());
    } catch (const std::exception&) {
        return core::Variant(f.AsString());
    }
}

inline void Habilita(ui::Control* edit, ui::Control* botao, bool habilita) {
    edit->SetEnabled(habilita);
    edit->SetColor(habilita ? kWindow : kMenu);
    botao->SetEnabled(habilita);
}

// A column the order's row may not carry (the list reads only what it shows).
inline void Escreve(db::Query& p, const char* coluna, const core::Variant& valor) {
    if (db::Field* f = p.FindField(coluna)) *f = valor;
}

}  // namespace detalhe_apoio
