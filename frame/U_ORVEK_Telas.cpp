// The routines of U_ORVEK on screens and records: enabling a container's controls, detecting
// an edited record, the order-category check and the check-box preferences.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdCtrls.h"

namespace {

enum class Acao { SomenteLeitura, Habilita, Nenhuma };

struct RegraClasse {
    const char* classe;
    Acao acao;
};

// Tested in this order; the first class that matches decides.
constexpr RegraClasse kRegras[] = {
    {"TEdit", Acao::SomenteLeitura},      {"TDBEdit", Acao::SomenteLeitura},
    {"TCustomEdit", Acao::Habilita},      {"TMemo", Acao::Habilita},
    {"TDBMemo", Acao::Habilita},          {"TMaskEdit", Acao::Habilita},
    {"TDBMaskEdit", Acao::Habilita},      {"TNumEdit", Acao::Habilita},
    {"TButton", Acao::Habilita},          {"TBitBtn", Acao::Habilita},
    {"TSpeedButton", Acao::Habilita},     {"TCustomRadioGroup", Acao::Habilita},
    {"TRadioGroup", Acao::Habilita},      {"TDBRadioGroup", Acao::Habilita},
    {"TCheckBox", Acao::Habilita},        {"TDBCheckBox", Acao::Habilita},
    {"TcxRadioGroup", Acao::Habilita},    {"TcxDBRadioGroup", Acao::Habilita},
    {"TcxDateEdit", Acao::Habilita},      {"TcxDBDateEdit", Acao::Habilita},
    {"TDBLookupComboBox", Acao::Habilita}, {"TcxGrid", Acao::Habilita},
    {"TcxDBCheckBox", Acao::Habilita},
    // The grid of the platform is control and view in one and reports its view's class; every
    // kind, the plain data grid too, so that no grid of a closed record stays editable.
    {"TcxGridDBTableView", Acao::Habilita}, {"TcxGridDBBandedTableView", Acao::Habilita},
    {"TDBGrid", Acao::Habilita},
};

Acao AcaoPara(ui::Control* c) {
    const std::string classe = c->ClassName();
    for (const auto& r : kRegras)
        if (classe == r.classe) return r.acao;
    // A descendant under a name of its own takes its ancestor's row.
    if (dynamic_cast<ui::Edit*>(c)) return Acao::SomenteLeitura;
    if (classe == "TToolButton") return Acao::Nenhuma;
    if (dynamic_cast<ui::Memo*>(c) || dynamic_cast<ui::Button*>(c) || dynamic_cast<ui::SpeedButton*>(c) ||
        dynamic_cast<ui::RadioGroup*>(c) || dynamic_cast<ui::CheckBox*>(c) || dynamic_cast<ui::DateEdit*>(c) ||
        dynamic_cast<ui::Grid*>(c))
        return Acao::Habilita;
    return Acao::Nenhuma;
}

// The platform's standard check boxes and their descendants; other check-box editors are not
// part of a preference.
bool EhCheckBoxPadrao(ui::Control* c) {
    if (!dynamic_cast<ui::CheckBox*>(c)) return false;
    const std::string classe = c->ClassName();
    return classe != "TDBCheckBox" && classe != "TcxCheckBox" && classe != "TcxDBCheckBox";
}

void ColetaCheckBoxes(ui::Control* grupo, std::vector<ui::CheckBox*>& out) {
    for (int i = 0; i < grupo->ControlCount(); ++i) {
        ui::Control* c = grupo->Controls(i);
        if (EhCheckBoxPadrao(c)) out.push_back(dynamic_cast<ui::CheckBox*>(c));
        if (c->ControlCount() > 0) ColetaCheckBoxes(c, out);
    }
}

constexpr const char* B_GravaPreferencia = R"(BEGIN
  UPDATE ORVEK.PREFERENCIA_USUARIO
     SET PREFERENCIA = :PREFERENCIA
   WHERE USERNAME = USER
     AND FORM = :FORM;
  IF SQL%ROWCOUNT = 0 THEN
    INSERT INTO ORVEK.PREFERENCIA_USUARIO (ID_PREFERENCIA_USUARIO, USERNAME, FORM, PREFERENCIA)
    VALUES (ORVEK.SQ_PREFERENCIA_USUARIO.NEXTVAL, USER, :FORM, :PREFERENCIA);
  END IF;
END;)";

constexpr const char* Q_Preferencia =
    "SELECT PREFERENCIA FROM ORVEK.PREFERENCIA_USUARIO WHERE USERNAME = USER AND FORM = :FORM";

// Writes the file owner-only; the folder is private already, this keeps a copy moved
// elsewhere private too.
void GravaArquivoPrivado(const std::string& caminho, const std::string& conteudo) {
    int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw core::Exception("Não foi possível gravar " + caminho + ": " + std::strerror(errno));
    std::size_t feito = 0;
    while (feito < conteudo.size()) {
        ssize_t n = ::write(fd, conteudo.data() + feito, conteudo.size() - feito);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            throw core::Exception("Não foi possível gravar " + caminho + ": " + std::strerror(errno));
        }
        feito += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

void HabilitaControles(ui::Control* container, bool habilita) {
    if (!container) return;
    for (int i = 0; i < container->ControlCount(); ++i) {
        ui::Control* c = container->Controls(i);
        if (c->ControlCount() > 0) HabilitaControles(c, habilita);
        switch (AcaoPara(c)) {
        case Acao::SomenteLeitura:
            if (auto* e = dynamic_cast<ui::Edit*>(c)) e->SetReadOnly(!habilita);
            break;
        case Acao::Habilita:
            c->SetEnabled(habilita);
            break;
        case Acao::Nenhuma:
            break;
        }
    }
}

bool RegistroAlterado(const db::DataSet* query) {
    if (!query || !query->Active()) return false;
    const db::DataSetState estado = query->State();
    if (query->IsEmpty() && estado != db::DataSetState::Insert) return false;
    for (int i = 0; i < query->FieldCount(); ++i) {
        const db::Field& f = query->Fields(i);
        if (f.DataType() == db::FieldType::Blob || f.DataType() == db::FieldType::Memo) {
            if (f.Modified()) return true;
            continue;
        }
        if (estado == db::DataSetState::Edit) {
            if (f.NewValue().toString() != f.OldValue().toString()) return true;
        } else if (estado == db::DataSetState::Insert) {
            if (!f.IsNull()) return true;
        }
    }
    return false;
}

bool CategoriaPedidoAtiva(double categoria) {
    if (categoria == 0) return true;
    db::Query q("Data_Base");
    q.SQL().add("select Ativa from orvek_ven.categoria_pedido where sequencial_categoria_pedido = :categoria");
    q.ParamByName("categoria").SetAsFloat(categoria);
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageBox("Categoria não cadastrada!", "Atenção", ui::MB_ICONWARNING);
        return false;
    }
    if (q.FieldByName("ATIVA").AsInteger() == 0) {
        ui::MessageBox("Atenção! Esta categoria está desativada!", "Atenção", ui::MB_ICONERROR);
        return false;
    }
    return true;
}

void GravaPreferenciaUsuario(const std::string& nomeFormulario, ui::Control* grupo) {
    std::vector<ui::CheckBox*> caixas;
    ColetaCheckBoxes(grupo, caixas);
    std::vector<PreferenciaCheckBox> estado;
    for (auto* c : caixas) estado.push_back({c->Name(), c->Checked()});

    db::Query q("Data_Base");
    q.SQL().setText(B_GravaPreferencia);
    q.ParamByName("FORM").SetAsString(nomeFormulario);
    q.ParamByName("PREFERENCIA").SetAsBlob(MontaIniPreferencia(estado));
    q.ExecSQL();
}

void CarregaPreferenciaUsuario(const std::string& nomeFormulario, ui::Control* grupo) {
    const std::string arquivo = ArquivoPreferencia(nomeFormulario);
    std::string conteudo;
    {
        db::Query q("Data_Base");
        q.SQL().add(Q_Preferencia);
        q.ParamByName("FORM").SetAsString(nomeFormulario);
        q.Open();
        if (!q.IsEmpty()) conteudo = q.FieldByName("PREFERENCIA").AsString();
    }
    GravaArquivoPrivado(arquivo, conteudo);

    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream lido;
    lido << in.rdbuf();
    const std::string ini = lido.str();

    std::vector<ui::CheckBox*> caixas;
    ColetaCheckBoxes(grupo, caixas);
    for (auto* c : caixas) {
        if (auto marcado = LeIniChecked(ini, c->Name())) c->SetChecked(*marcado);
    }
}
