// Slip output: preview, print, PDF file and page images of a title's slip.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "bankslip/gbBancos.h"
#include "bankslip/gbPrepararBoleto.h"
#include "bankslip/gbTitulo.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PrivateDir.h"
#include "platform/print/Preview.h"
#include "platform/print/Printing.h"

namespace bankslip {

namespace {

// The form chosen for the title, filled by its preparation; shared, because the document that
// prints or previews it draws from it.
std::shared_ptr<FormBoleto> FormPreparado(TgbTitulo& t) {
    auto form = std::make_shared<FormBoleto>(ModeloDoTitulo(t));
    Preparar(t, *form);
    return form;
}

// The slip's pages as A4 pages that the form draws itself (in its 96-dpi pixels), so print and
// preview go through the print layer like every other print.
std::shared_ptr<const report::Document> DocumentoDoForm(std::shared_ptr<const FormBoleto> form) {
    auto doc = std::make_shared<report::Document>(210, 297, report::Orientation::Portrait, form->TituloRelatorio);
    constexpr double kMmPorPixel = 25.4 / 96;
    for (int pagina = 0; pagina < form->Paginas(); ++pagina) {
        report::Document::Op op;
        op.kind = report::Document::Op::Kind::Drawing;
        op.rect = QRectF(0, 0, FormBoleto::kLarguraPagina * kMmPorPixel, FormBoleto::kAlturaPagina * kMmPorPixel);
        op.drawing = doc->addDrawing({QSizeF(FormBoleto::kLarguraPagina, FormBoleto::kAlturaPagina),
                                      [form, pagina](QPainter& p) { form->Desenhar(p, pagina); }});
        doc->addPage().ops.push_back(op);
    }
    return doc;
}

print::PrintSettings AjusteBoletos() {
    print::PrintSettings ajuste;
    ajuste.kind = print::PrintKind::Boletos;
    return ajuste;
}

// Through the print dialog (the printer last chosen for slips offered first) and the print
// service; a refused or failed print throws to the caller, a cancelled dialog prints nothing.
void ImprimirForm(std::shared_ptr<const FormBoleto> form) { print::PrintDocument(*DocumentoDoForm(form), AjusteBoletos()); }

void VisualizarForm(std::shared_ptr<const FormBoleto> form) {
    print::PreviewDocument(DocumentoDoForm(form), AjusteBoletos());
}

// The PDF file: every page of the form on an A4 page at the form's own resolution.
void GravarPdf(QFile& arquivo, const FormBoleto& form) {
    QPdfWriter pdf(&arquivo);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(96);
    pdf.setTitle(QString::fromStdString(form.TituloRelatorio));
    pdf.setCreator("Corvanta");
    QPainter p;
    if (!p.begin(&pdf)) throw core::Exception("Não foi possível iniciar a impressão do boleto");
    for (int pagina = 0; pagina < form.Paginas(); ++pagina) {
        if (pagina > 0) pdf.newPage();
        form.Desenhar(p, pagina);
    }
    p.end();
}

// Only letters, digits, hyphen and underscore reach a file name.
std::string ParteSegura(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (std::isalnum(c) || c == '-' || c == '_') out += static_cast<char>(c);
    return out;
}

// The user's own slip folder under the temporary folder.
std::string PastaBoletos() {
    std::string pasta = QDir::tempPath().toStdString() + "/corvanta-boletos-" + std::to_string(getuid());
    core::EnsurePrivateDir(pasta);
    return pasta;
}

// Creates the file exclusively; a name taken within the same second gets a counter.
std::pair<int, std::string> CriarArquivoExclusivo(const std::string& pasta, const std::string& base) {
    for (int n = 0; n < 10000; ++n) {
        std::string caminho = pasta + "/" + base + (n ? "_" + std::to_string(n) : "") + ".pdf";
        int fd = open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return {fd, caminho};
        if (errno != EEXIST) throw core::Exception("Não foi possível criar o arquivo " + caminho + ": " + std::strerror(errno));
    }
    throw core::Exception("Não foi possível criar o arquivo do boleto em " + pasta);
}

}  // namespace

std::string NomeArquivoPDF(const TgbTitulo& t) {
    std::string carimbo;
    for (char c : core::FormatDateTime("ddddd tt", core::Now()))
        if (c >= '0' && c <= '9') carimbo += c;
    return "Tit" + ParteSegura(t.NossoNumero) + ParteSegura(t.NumeroDocumento) + carimbo;
}

void TgbTitulo::Visualizar() {
    GarantirAplicacao();
    VisualizarForm(FormPreparado(*this));
}

void TgbTitulo::Imprimir() {
    GarantirAplicacao();
    ImprimirForm(FormPreparado(*this));
}

std::string TgbTitulo::GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                                std::vector<std::string>& MensagemInstrucao) {
    (void)OrigemGeracao;  // the printer choice is the user's: the PDF never goes through a printer
    GarantirAplicacao();
    std::string pasta = PastaBoletos();
    std::string base = NomeArquivoPDF(*this);
    auto form = FormPreparado(*this);
    MensagemInstrucao.clear();
    if (auto* memo = form->Achar("txtInstrucoes")) MensagemInstrucao = memo->linhas;
    auto [fd, caminho] = CriarArquivoExclusivo(pasta, base);
    {
        QFile arquivo;
        if (!arquivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw core::Exception("Não foi possível gravar o arquivo " + caminho);
        }
        GravarPdf(arquivo, *form);
        arquivo.close();
        if (arquivo.error() != QFileDevice::NoError) throw core::Exception("Não foi possível gravar o arquivo " + caminho);
    }
    char op = Operacao.empty() ? '\0' : Operacao[0];
    if (op == 'I') ImprimirForm(form);
    else if (op == 'V') VisualizarForm(form);
    return caminho;
}

namespace {

QImage PretoEBranco(const QImage& imagem) {
    return imagem.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
}

}  // namespace

// Both images show the standard form, whatever the bank.
std::unique_ptr<QImage> TgbTitulo::ImagemBoleto() {
    FormBoleto form(ModeloBoleto::Padrao);
    PrepararBoleto(*this, form);
    QImage pagina(FormBoleto::kLarguraPagina, FormBoleto::kAlturaPagina, QImage::Format_RGB32);
    QPainter p(&pagina);
    form.Desenhar(p, 0);
    p.end();
    return std::make_unique<QImage>(PretoEBranco(pagina));
}

std::unique_ptr<QImage> TgbTitulo::ImagemFichaCompensacao() {
    FormBoleto form(ModeloBoleto::Padrao);
    PrepararBoleto(*this, form);
    // The cut follows where the compensation slip was laid out, whichever parts are enabled.
    const auto lugar = form.Disposicao("bandDetalhe");
    constexpr int kEsquerda = 35, kDireita = 762;
    const int w = FormBoleto::kLarguraPagina, h = FormBoleto::kAlturaPagina - lugar.topo;
    QImage ficha(w, h, QImage::Format_RGB32);
    // Columns 35-762 of the slip fill the image's width. The page is drawn at that scale rather
    // than its picture stretched, so the bars keep whole pixels and a scanner reads them.
    QPainter p(&ficha);
    p.scale(static_cast<double>(w) / (kDireita - kEsquerda), 1.0);
    p.translate(-kEsquerda, -lugar.topo);
    form.Desenhar(p, lugar.pagina);
    p.end();
    return std::make_unique<QImage>(PretoEBranco(ficha).convertToFormat(QImage::Format_RGB32));
}

}  // namespace bankslip
