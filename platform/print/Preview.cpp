#include "platform/print/Preview.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/report/PreviewWidget.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace print {

PreviewDialog::PreviewDialog(std::shared_ptr<const report::Document> document, std::optional<PrintSettings> printing,
                             QWidget* parent)
    : QDialog(parent), document_(std::move(document)), printing_(std::move(printing)) {
    const std::string& title = document_->title();
    setWindowTitle(QString::fromStdString(title.empty() ? "Visualização" : title));
    resize(1000, 760);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    viewer_ = new report::PreviewWidget(this);
    viewer_->setDocument(document_);
    if (printing_) {
        print_ = new QPushButton("Imprimir", this);
        QObject::connect(print_, &QPushButton::clicked, this, [this] { printClicked(); });
        buttons->addWidget(print_);
    }
    const std::pair<const char*, void (report::PreviewWidget::*)()> moves[] = {
        {"<< Primeira", &report::PreviewWidget::firstPage},
        {"< Anterior", &report::PreviewWidget::priorPage},
        {"Próxima >", &report::PreviewWidget::nextPage},
        {"Última >>", &report::PreviewWidget::lastPage}};
    for (const auto& [caption, move] : moves) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        QObject::connect(b, &QPushButton::clicked, viewer_, move);
        buttons->addWidget(b);
    }
    auto* close = new QPushButton("Fechar", this);
    QObject::connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    layout->addWidget(viewer_);
    viewer_->setZoomMode(report::PreviewWidget::ZoomMode::PageWidth);
}

void PreviewDialog::printClicked() {
    // A refused or failed print reaches the application's handler, which shows it; it never
    // unwinds through Qt's event loop.
    last_ = {};
    ui::Application::Dispatch(ui::Application::Current(), [this] { last_ = PrintDocument(*document_, *printing_); });
}

void PreviewDocument(std::shared_ptr<const report::Document> document, std::optional<PrintSettings> printing,
                     QWidget* parent) {
    ui::RequireDisplay("preview of \"" + document->title() + "\"");
    PreviewDialog dialog(std::move(document), std::move(printing), parent);
    dialog.exec();
}

}  // namespace print
