/*
 * Shows errors to the user in the database's wording and handles accounting errors apart.
 * Translate picks the path by the exception's text: most go straight to MostraMensagem, while
 * those containing CTB_ONLINE go to ProcessaContabilizacao, which lists the recorded
 * inconsistencies or, when there are none, falls back to MostraMensagem. That method overwrites
 * both the shown text and sMensagemTecnica, which the copy command reads later.
 */
#include "frame/U_Erro.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStyle>

#include "frame/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

TF_Erro* F_Erro = nullptr;

namespace {

constexpr const char* Q_Traducao = "select orvek.pkg_erro.mensagem_erro(:1) mensagem from dual";
constexpr const char* B_GravaInconsistencia =
    "BEGIN  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;";
constexpr const char* B_ZeraInconsistencia =
    "BEGIN  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
    "ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO;END;";

void Executa(const char* bloco) {
    db::Query q("Data_Base");
    q.SQL().add(bloco);
    q.ExecSQL();
}

}  // namespace

TF_Erro::TF_Erro(ui::Component* owner, std::string name) : ui::Form(owner, std::move(name)) {
    SetCaption("Mensagem");
    SetBorderStyle(ui::BorderStyle::None);
    SetColor(Qt::white);
    Position = ui::Position::ScreenCenter;
    SetClientSize(420, 220);

    // Created first and stretched over the form, so the controls that follow lie on top of it.
    Image1 = new ui::Image(this, this, "Image1");
    Image1->SetAlign(ui::Align::Client);
    Image2 = new ui::Image(this, this, "Image2");
    Image2->SetBounds(16, 16, 48, 48);
    Image2->SetPicture(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

    Memo1 = new ui::Memo(this, this, "Memo1");
    Memo1->SetBounds(76, 16, 328, 150);
    Memo1->SetReadOnly(true);
    Memo1->SetWordWrap(true);
    Memo1->setFrameShape(QFrame::NoFrame);

    SpeedButton1 = new ui::SpeedButton(this, this, "SpeedButton1", "&OK");
    SpeedButton1->SetBounds(330, 180, 75, 28);
    SpeedButton1->setCursor(Qt::PointingHandCursor);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Copiarinformaestcnicas1 = new ui::MenuItem(PopupMenu1, "Copiarinformaestcnicas1", "Copiar informações técnicas");
    Fechar1 = new ui::MenuItem(PopupMenu1, "Fechar1", "Fechar", ui::TextToShortCut("Enter"));
    ui::SetPopupMenu(Memo1, PopupMenu1);

    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    Fechar1->OnClick = [this] { SpeedButton1Click(); };
    Copiarinformaestcnicas1->OnClick = [this] { Copiarinformaestcnicas1Click(); };
}

void TF_Erro::Translate(ui::Component*, const std::exception& E) {
    const std::string mensagem = E.what();
    // The marker may stand anywhere in the text, but the search is case-sensitive.
    if (mensagem.find("CTB_ONLINE") == std::string::npos) {
        MostraMensagem(mensagem);
        return;
    }
    ProcessaContabilizacao(mensagem);
}

void TF_Erro::MostraMensagem(const std::string& mensagem) {
    sMensagemTecnica = mensagem;
    std::string texto;
    try {
        db::Query q("Data_Base");
        q.SQL().add(Q_Traducao);
        // The parameter is called "1" after the :1 in Q_Traducao.
        q.ParamByName("1").SetAsString(mensagem);
        q.Open();
        texto = q.FieldByName("MENSAGEM").AsString();
    } catch (const std::exception&) {
        // Without the server's wording (the session is gone, say) the raw text still tells
        // the user that something failed.
        texto = mensagem;
    }
    // The query can succeed and still bring no wording, and the box must not open blank.
    if (texto.empty()) texto = mensagem;
    Memo1->SetText(texto);
    ShowModal();
}

// The inconsistencies are recorded first, the list form then queries them, and once that has begun
// both ways out free the form and clear the records. With two rows found the user sees only the
// list; with none the list is not shown and the original message appears instead.
void TF_Erro::ProcessaContabilizacao(const std::string& mensagem) {
    Executa(B_GravaInconsistencia);
    bool mostrouLista = false;
    try {
        F_ProcessarContabilizacaoInconsistencia =
            ui::CreateForm<TF_ProcessarContabilizacaoInconsistencia>(ui::Application::Of(this));
        // Sets the global back to null when the form is freed. The catch block tests it because
        // CreateForm may throw before there is a form to free.
        F_ProcessarContabilizacaoInconsistencia->ClearOnFree(F_ProcessarContabilizacaoInconsistencia);
        // Close before Open forces a fresh read in case the query was already open.
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->Close();
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->Open();
        if (!F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->IsEmpty()) {
            mostrouLista = true;
            F_ProcessarContabilizacaoInconsistencia->ShowModal();
        }
    } catch (...) {
        if (F_ProcessarContabilizacaoInconsistencia) F_ProcessarContabilizacaoInconsistencia->Free();
        Executa(B_ZeraInconsistencia);
        throw;
    }
    F_ProcessarContabilizacaoInconsistencia->Free();
    // Cleared before the message box, which waits for the user, so the records do not stay in the
    // table meanwhile.
    Executa(B_ZeraInconsistencia);
    // With no inconsistency to list, the failure would otherwise go unreported.
    if (!mostrouLista) MostraMensagem(mensagem);
}

// Closes with the OK result: a modal run ends on the result itself (Close would turn it into
// Cancel).
void TF_Erro::SpeedButton1Click() {
    if (IsModal()) {
        SetModalResult(ui::mrOk);
        return;
    }
    Close();
}

// When the database gave no wording, both sections hold the same raw text.
std::string TF_Erro::InformacoesTecnicas() const {
    return "****** Mensagem Exibida ******\n" + Memo1->Text() + "\n\n****** Mensagem Técnica ******\n" +
           sMensagemTecnica;
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(InformacoesTecnicas()));
}
